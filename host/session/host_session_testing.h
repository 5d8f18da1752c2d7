// The fixture of the HostSession tests (host_session_test.cc,
// host_view_test.cc, company_info_test.cc, user_store_test.cc):
// SessionTest, the scratch installation of session_testing.h, and the
// browse test view QX9974 opened on a session's company link.
#ifndef HOST_SESSION_HOST_SESSION_TESTING_H
#define HOST_SESSION_HOST_SESSION_TESTING_H

#include <gtest/gtest.h>

#include <memory>

#include "host/host_session.h"
#include "session_testing.h"

namespace host::testing {

using SessionTest = InstallationTest;

// Signs `hs` on and opens QX9974 on the company link.
inline std::unique_ptr<HostView> OpenBrowseView(HostSession& hs) {
  std::unique_ptr<HostView> v;
  EXPECT_EQ(hs.openView("QX9974", hs.companyLink(), &v), 0)
      << ::testing::PrintToString(hs.errors());
  return v;
}

}  // namespace host::testing

#endif  // HOST_SESSION_HOST_SESSION_TESTING_H
