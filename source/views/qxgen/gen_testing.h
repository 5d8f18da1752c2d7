// Test support for generation runs on the sample installation (included by
// *_test.cc only): what a company needs before QX0900 reports on it.
#ifndef QXGEN_GEN_TESTING_H
#define QXGEN_GEN_TESTING_H

#include <cstring>
#include <string>
#include <vector>

#include "host/apprec.h"
#include "host/link.h"
#include "host/session.h"
#include "host/status.h"
#include "host/users.h"

namespace qxgen::testing {

// Writes (or rewrites) the product's application record of `org` at
// `version` ("69A"), as the data activation does.
inline host::Status SetActivation(host::SessionId s, const char* org, const char* version) {
  host::AppRecHandle h = 0;
  host::Status st = host::apprOpen(s, org, &h);
  if (st != 0) return st;
  host::AppRecord rec{};
  std::memcpy(rec.app, "QX", 2);
  std::memcpy(rec.seq, "00", 2);
  std::memcpy(rec.product, "QX", 2);
  st = host::apprRead(h, &rec);
  std::memcpy(rec.version, version, 3);
  rec.level = 3;
  if (st == 0) st = host::apprUpdate(h, &rec);
  else st = host::apprInsertOwn(h, &rec);
  host::apprClose(h);
  return st;
}

// Removes the product's application record of `org`.
inline host::Status RemoveActivation(host::SessionId s, const char* org) {
  host::AppRecHandle h = 0;
  host::Status st = host::apprOpen(s, org, &h);
  if (st != 0) return st;
  host::AppRecord rec{};
  std::memcpy(rec.app, "QX", 2);
  std::memcpy(rec.seq, "00", 2);
  std::memcpy(rec.product, "QX", 2);
  st = host::apprDelete(h, &rec);
  host::apprClose(h);
  return st;
}

// The session's user made an administrator of the installation (the
// samples write no users), and `companies` activated at the current
// version.
inline host::Status PrepareGeneration(host::SessionId s,
                                      const std::vector<const char*>& companies) {
  host::LinkId system = 0;
  host::Status st = host::lnkSystem(s, &system);
  if (st == 0) st = host::usersCreateTables(system);
  if (st == 0 && !host::userExists(system, host::sessionUser(s)))
    st = host::userAdd(system, host::sessionUser(s), "Administrator", "gen-test-pw1", true);
  for (const char* org : companies)
    if (st == 0) st = SetActivation(s, org, "69A");
  return st;
}

}  // namespace qxgen::testing

#endif  // QXGEN_GEN_TESTING_H
