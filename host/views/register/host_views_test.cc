// The host's views read through the view runtime and their real plug-ins,
// on a data directory holding the sample installation: a table of (view,
// key, field, value) with the field numbers the product uses, and the
// behaviours the product relies on (browse filters, the verified put of a
// missing segment value, the sequence increment inside a transaction, the
// zero-based organisation fields).
#include "host_views.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/date.h"
#include "host/decimal.h"
#include "host/link.h"
#include "host/message.h"
#include "host/roto.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host/table.h"
#include "host/tables/gl_tables.h"
#include "samples/generator.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// The sample data directory, written once for the whole suite.
class HostViewsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("KLV_PLUGIN_DIR", KLV_PLUGIN_DIR, 1);
    dir_ = new fs::path(fs::temp_directory_path() / ("klv_host_views_" + std::to_string(getpid())));
    fs::remove_all(*dir_);
    why_ = new std::string;
    status_ = dbCreateDirectory(dir_->string());
    session_ = sessionOpen("ADMIN", "SAMINC");
    if (status_ == 0) status_ = rvRegistryCreate(session_, dir_->string());
    if (status_ == 0) status_ = rvRegistryAttach(dir_->string());
    if (status_ == 0) status_ = samples::generateSamples(session_, why_);
    if (status_ == 0) status_ = registerHostViews(session_, why_);
  }
  static void TearDownTestSuite() {
    lnkCloseSession(session_);
    sessionClose(session_);
    rvRegistryDetach();
    fs::remove_all(*dir_);
    delete dir_;
    delete why_;
  }
  void SetUp() override { ASSERT_EQ(status_, 0) << *why_; }
  void TearDown() override {
    for (auto& [rvh, view] : open_) viewClose(rvh, view);
    open_.clear();
    msgClear(session_);
  }

  // A link to company `org`, or to the system database for "".
  LinkId Link(const std::string& org) {
    LinkId link = 0;
    Status st =
        org.empty() ? lnkSystem(session_, &link) : lnkOpen(session_, org.c_str(), false, &link);
    EXPECT_EQ(st, 0) << org;
    return link;
  }

  struct Open {
    RvHandle rvh = 0;
    ViewHandle view = 0;
  };
  Open OpenView(const char* id, const std::string& org) {
    Open o;
    Status st =
        viewOpenById(session_, viewIdFromText(id), Link(org), 0, nullptr, 0, &o.rvh, &o.view);
    EXPECT_EQ(st, 0) << id << " on " << org;
    if (st == 0) open_.push_back({o.rvh, o.view});
    return o;
  }

  // Puts `text` into field n, padded to the field's size (texts), or
  // converted from digits (numbers and dates).
  static Status Put(const Open& o, int32_t n, const std::string& text, bool verify) {
    uint16_t t[4] = {};
    Status st = viewType(o.rvh, o.view, n, t);
    if (st != 0) return st;
    std::vector<unsigned char> buf(t[1], 0);
    switch (t[0]) {
      case kTypeText:
        std::memset(buf.data(), ' ', buf.size());
        std::memcpy(buf.data(), text.data(), std::min(text.size(), buf.size()));
        break;
      case kTypeInt16: {
        const int16_t v = static_cast<int16_t>(std::stoi(text));
        std::memcpy(buf.data(), &v, sizeof v);
        break;
      }
      case kTypeDecimal: decFromText(buf.data(), t[1], t[2], text.c_str()); break;
      default: ADD_FAILURE() << "no conversion for field " << n;
    }
    return viewPut(o.rvh, o.view, n, buf.data(), t[1], verify);
  }

  // Field n as text: texts right-trimmed, numbers in digits, dates as
  // yyyymmdd. *status gets the get's status.
  static std::string Get(const Open& o, int32_t n, Status* status = nullptr) {
    uint16_t t[4] = {};
    Status st = viewType(o.rvh, o.view, n, t);
    std::vector<unsigned char> buf(st == 0 ? t[1] : 1, 0);
    if (st == 0) st = viewGet(o.rvh, o.view, n, buf.data(), t[1]);
    if (status != nullptr) *status = st;
    if (st != 0) return "<status " + std::to_string(st) + ">";
    switch (t[0]) {
      case kTypeText: {
        std::string s(reinterpret_cast<char*>(buf.data()), buf.size());
        return s.substr(0, s.find_last_not_of(' ') + 1);
      }
      case kTypeBytes: return std::to_string(buf[0]);
      case kTypeInt16: {
        int16_t v = 0;
        std::memcpy(&v, buf.data(), sizeof v);
        return std::to_string(v);
      }
      case kTypeDecimal: return decToText(buf.data(), t[1], t[2]);
      case kTypeDate: {
        int32_t d = 0;
        dateUnpack(buf.data(), &d);
        return std::to_string(d);
      }
      default: return "<type " + std::to_string(t[0]) + ">";
    }
  }

  static fs::path* dir_;
  static std::string* why_;
  static Status status_;
  static SessionId session_;
  std::vector<std::pair<RvHandle, ViewHandle>> open_;
};

fs::path* HostViewsTest::dir_ = nullptr;
std::string* HostViewsTest::why_ = nullptr;
Status HostViewsTest::status_ = 0;
SessionId HostViewsTest::session_ = 0;

// One field of one record: the key fields put (unverified) before a read,
// or none for the views reached by init and read.
struct Case {
  const char* view;
  const char* org;  // "" the system database
  std::vector<std::pair<int32_t, std::string>> key;
  int32_t field;
  const char* expected;
};

TEST_F(HostViewsTest, FieldsReadByTheNumbersTheProductUses) {
  const Case cases[] = {
      // company profile
      {"CS0001", "SAMINC", {{1, "SAMINC"}}, 2, "Sample Industries Inc."},
      {"CS0001", "SAMINC", {{1, "SAMINC"}}, 3, "100 Harbour Street"},
      {"CS0001", "SAMINC", {{1, "SAMINC"}}, 7, "Portland"},
      {"CS0001", "SAMINC", {{1, "SAMINC"}}, 16, "Dana Whitfield"},
      {"CS0001", "SAMINC", {{1, "SAMINC"}}, 21, "USD"},
      {"CS0001", "SAMLTD", {{1, "SAMLTD"}}, 9, "M5V 2T6"},
      {"CS0001", "SAMLTD", {{1, "SAMLTD"}}, 14, "416-555-0188"},
      {"CS0001", "SAMLTD", {{1, "SAMLTD"}}, 21, "CAD"},
      {"CS0001", "SAMEUR", {{1, "SAMEUR"}}, 19, "13"},
      {"CS0001", "SAMEUR", {{1, "SAMEUR"}}, 20, "4"},
      // fiscal calendar: starts in 5..17, ends in 18..30
      {"CS0002", "SAMINC", {{1, "2024"}}, 2, "12"},
      {"CS0002", "SAMINC", {{1, "2024"}}, 5, "20240101"},
      {"CS0002", "SAMINC", {{1, "2024"}}, 6, "20240201"},
      {"CS0002", "SAMINC", {{1, "2024"}}, 19, "20240229"},
      {"CS0002", "SAMINC", {{1, "2024"}}, 29, "20241231"},
      {"CS0002", "SAMINC", {{1, "2024"}}, 30, "0"},
      {"CS0002", "SAMEUR", {{1, "2024"}}, 18, "20240128"},
      {"CS0002", "SAMEUR", {{1, "2024"}}, 17, "20241202"},
      {"CS0002", "SAMEUR", {{1, "2024"}}, 30, "20241231"},
      // rate types and currency tables on the system database
      {"CS0004", "", {{1, "SP"}}, 2, "Spot rate"},
      {"CS0004", "", {{1, "AV"}}, 2, "Average rate"},
      {"CS0005", "", {{1, "CAD"}, {2, "AV"}}, 3, "CAD Average rate"},
      // currencies on the system database
      {"CS0003", "", {{1, "JPY"}}, 4, "0"},
      {"CS0003", "", {{1, "EUR"}}, 2, "Euro"},
      // sequence, reached by init and read
      {"CS0020", "SAMINC", {}, 2, "1"},
      // G/L options, reached by init and read
      {"GL0005", "SAMINC", {}, 7, "000001"},
      {"GL0005", "SAMINC", {}, 35, "SP"},
      {"GL0005", "SAMLTD", {}, 2, "Marie Tremblay"},
      // segment values
      {"GL0021", "SAMINC", {{1, "000001"}, {2, "1000"}}, 3, "Cash - operating"},
      {"GL0021", "SAMINC", {{1, "000002"}, {2, "200"}}, 3, "Sales"},
      {"GL0021", "SAMINC", {{1, "000002"}, {2, "400"}}, 3, ""},
      // account segments
      {"GL0022", "SAMINC", {{1, "000002"}}, 3, "2"},
      {"GL0022", "SAMINC", {{1, "000002"}}, 4, "Department"},
      {"GL0022", "SAMINC", {{1, "000003"}}, 5, "2"},
      // account groups
      {"GL0055", "SAMINC", {{1, "TAXPAY"}}, 2, "Taxes payable"},
      {"GL0055", "SAMINC", {{1, "TAXPAY"}}, 3, "095"},
      {"GL0055", "SAMINC", {{1, "TAXPAY"}}, 4, "90"},
      {"GL0055", "SAMINC", {{1, "INCTAX"}}, 4, "210"},
      // accounts, through GL0110 as clients open them, and GL0001
      {"GL0110", "SAMINC", {{1, "1000"}}, 3, "Cash - operating"},
      {"GL0110", "SAMINC", {{1, "1000"}}, 4, "B"},
      {"GL0110", "SAMINC", {{1, "1000"}}, 5, "1"},
      {"GL0110", "SAMINC", {{1, "1000"}}, 16, "CASH"},
      {"GL0110", "SAMINC", {{1, "1000"}}, 22, "1000"},
      {"GL0110", "SAMINC", {{1, "1000"}}, 23, "1000"},
      {"GL0110", "SAMINC", {{1, "1000"}}, 33, "1000"},
      {"GL0110", "SAMINC", {{1, "1000"}}, 34, "010"},
      {"GL0110", "SAMINC", {{1, "3900"}}, 4, "R"},
      {"GL0110", "SAMINC", {{1, "3900"}}, 5, "2"},
      {"GL0001", "SAMINC", {{1, "1090"}}, 15, "1"},
      // users
      {"AS0020", "", {{0, "SAMLTD"}}, 1, "Sample Trading Ltd."},
      {"AS0020", "", {{0, "SAMLTD"}}, 2, "1"},
      {"AS0020", "", {{0, "KLVSYS"}}, 2, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.view) + " " + c.org + " field " + std::to_string(c.field));
    Open o = OpenView(c.view, c.org);
    if (o.view == 0) continue;
    if (c.key.empty()) {
      ASSERT_EQ(viewInit(o.rvh, o.view), 0);
    } else {
      for (const auto& [field, text] : c.key) ASSERT_EQ(Put(o, field, text, false), 0);
    }
    ASSERT_EQ(viewRead(o.rvh, o.view), 0);
    EXPECT_EQ(Get(o, c.field), c.expected);
  }
}

// Every registered view loads, answers identify 1 with a build of "42A" or
// later, and names itself for pseudo-field 999999998 (composite opens ask).
TEST_F(HostViewsTest, EveryViewLoadsAndNamesItself) {
  for (const HostViewModule& m : hostViewModules()) {
    SCOPED_TRACE(m.viewId);
    const std::string org = m.viewId[0] == 'A' || (std::string(m.viewId) >= "CS0003" &&
                                                   std::string(m.viewId) <= "CS0006")
                                ? ""
                                : "SAMINC";
    Open o = OpenView(m.viewId, org);
    ASSERT_NE(o.view, 0u);
    char version[3] = {};
    unsigned char date[5] = {};
    ASSERT_EQ(rvTemplateVersion(o.rvh, version, date), 0);
    EXPECT_GE(std::string(version, 3), "42A");
    char name[10];
    char description[64];
    EXPECT_EQ(viewName(o.rvh, o.view, 999999998, name, description), 0);
  }
}

// Registering the host views again keeps an extension that took GL0110
// over, and restores the plain registrations.
TEST_F(HostViewsTest, RegistrationKeepsTheAccountExtension) {
  const uint32_t gl0110 = viewIdFromText("GL0110");
  const uint32_t gl0001 = viewIdFromText("GL0001");
  ASSERT_EQ(rvRegister(session_, gl0110, "libext.so", gl0001), 0);
  ASSERT_EQ(rvRegister(session_, gl0001, "libother.so", 0), 0);
  ASSERT_EQ(registerHostViews(session_), 0);
  ViewRegistration reg;
  ASSERT_EQ(rvLookup(gl0110, &reg), 0);
  EXPECT_EQ(reg.module, "libext.so");
  EXPECT_EQ(reg.baseViewId, gl0001);
  ASSERT_EQ(rvLookup(gl0001, &reg), 0);
  EXPECT_EQ(reg.module, "libgl0001.so");
  // Back to the plain account view for the other tests.
  ASSERT_EQ(rvRegister(session_, gl0110, "libgl0001.so", 0), 0);
}

// Filters by field name, as the product builds them.
TEST_F(HostViewsTest, BrowseFiltersByName) {
  struct BrowseCase {
    const char* view;
    const char* org;
    const char* filter;
    int32_t field;
    std::vector<std::string> expected;
  };
  const BrowseCase cases[] = {
      {"GL0022", "SAMINC", "STATUSACTV = 1", 1, {"000001", "000002", "000003"}},
      {"AS0020", "", "ORGTYPE = 1", 0, {"SAMEUR", "SAMINC", "SAMLTD"}},
      {"AS0020",
       "",
       "ORGTYPE = 1 AND ORGID >= \"SAMINC\" AND ORGID <= \"SAMLTD\"",
       0,
       {"SAMINC", "SAMLTD"}},
      {"GL0021", "SAMINC", "IDSEG = \"000003\" AND SEGVAL >= \"02\"", 2, {"02", "03"}},
      {"GL0110", "SAMINC", "ROLLUPSW = 1", 1, {"1090", "6099"}},
      {"GL0500", "SAMINC", "LOCATION = 0", 2, {"COSTCTR", "PROJECT", "REGION"}},
  };
  for (const BrowseCase& c : cases) {
    SCOPED_TRACE(std::string(c.view) + " " + c.filter);
    Open o = OpenView(c.view, c.org);
    ASSERT_NE(o.view, 0u);
    ASSERT_EQ(viewBrowse(o.rvh, o.view, c.filter, true), 0);
    std::vector<std::string> got;
    while (viewFetch(o.rvh, o.view) == 0) got.push_back(Get(o, c.field));
    EXPECT_EQ(got, c.expected);
  }
}

// GL0021: a get before any record gives blanks with status 0, and a
// verified put of a value that does not exist succeeds (Exists says no).
TEST_F(HostViewsTest, SegmentValuesAcceptMissingValues) {
  Open o = OpenView("GL0021", "SAMINC");
  ASSERT_NE(o.view, 0u);
  Status st = -1;
  EXPECT_EQ(Get(o, 3, &st), "");
  EXPECT_EQ(st, 0);
  ASSERT_EQ(Put(o, 1, "000001", true), 0);
  ASSERT_EQ(Put(o, 2, "ZZZZ", true), 0);
  int32_t exists = -1;
  ASSERT_EQ(viewExists(o.rvh, o.view, &exists), 0);
  EXPECT_EQ(exists, 0);
  ASSERT_EQ(Put(o, 2, "1000", true), 0);
  ASSERT_EQ(viewExists(o.rvh, o.view, &exists), 0);
  EXPECT_EQ(exists, 1);
}

// CS0020: the next number is read, incremented and updated inside the
// caller's transaction; a rolled back increment leaves the number as it was.
TEST_F(HostViewsTest, SequenceIncrementsInsideTheCallersTransaction) {
  const LinkId link = Link("SAMLTD");
  RvHandle rvh = 0;
  ViewHandle view = 0;
  ASSERT_EQ(viewOpenById(session_, viewIdFromText("CS0020"), link, 0, nullptr, 0, &rvh, &view), 0);
  open_.push_back({rvh, view});
  Open o{rvh, view};
  auto increment = [&](bool commit) {
    int16_t level = 0;
    uint32_t id = 0;
    ASSERT_EQ(lnkBeginTrans(link, &level, &id), 0);
    ASSERT_EQ(viewInit(rvh, view), 0);
    ASSERT_EQ(viewReadLock(rvh, view), 0);
    const int64_t next = std::stoll(Get(o, 2));
    ASSERT_EQ(Put(o, 2, std::to_string(next + 1), true), 0);
    ASSERT_EQ(viewUpdate(rvh, view), 0);
    if (commit) {
      ASSERT_EQ(lnkCommitTrans(link, &level, id), 0);
    } else {
      ASSERT_EQ(lnkRollbackTrans(link, &level, id), 0);
    }
  };
  auto current = [&] {
    EXPECT_EQ(viewInit(rvh, view), 0);
    EXPECT_EQ(viewRead(rvh, view), 0);
    return Get(o, 2);
  };
  const int64_t before = std::stoll(current());
  increment(true);
  EXPECT_EQ(current(), std::to_string(before + 1));
  increment(false);
  EXPECT_EQ(current(), std::to_string(before + 1));
}

// AS0003: a user inserted through the view reads back by USERID.
TEST_F(HostViewsTest, UsersInsertAndRead) {
  {
    Open o = OpenView("AS0003", "");
    ASSERT_NE(o.view, 0u);
    ASSERT_EQ(viewInit(o.rvh, o.view), 0);
    const std::pair<int32_t, const char*> fields[] = {
        {1, "TESTER"}, {2, "Terry Tester"}, {3, "terry@example.com"}, {5, "555-0199"}};
    for (const auto& [n, text] : fields) ASSERT_EQ(Put(o, n, text, true), 0) << n;
    ASSERT_EQ(viewInsert(o.rvh, o.view), 0);
  }
  Open o = OpenView("AS0003", "");
  ASSERT_EQ(Put(o, 1, "TESTER", false), 0);
  ASSERT_EQ(viewRead(o.rvh, o.view), 0);
  EXPECT_EQ(Get(o, 2), "Terry Tester");
  EXPECT_EQ(Get(o, 3), "terry@example.com");
  EXPECT_EQ(Get(o, 4), "");
  EXPECT_EQ(Get(o, 5), "555-0199");
  ASSERT_EQ(viewDelete(o.rvh, o.view), 0);
  ASSERT_EQ(Put(o, 1, "TESTER", false), 0);
  EXPECT_EQ(viewRead(o.rvh, o.view), DB_NOT_FOUND);
}

// AS0020 numbers its fields from 0: field 0 is ORGID, and the field beyond
// the last one is no field.
TEST_F(HostViewsTest, OrganisationFieldsStartAtZero) {
  Open o = OpenView("AS0020", "");
  ASSERT_NE(o.view, 0u);
  uint16_t type[4] = {};
  ASSERT_EQ(viewType(o.rvh, o.view, 0, type), 0);
  EXPECT_EQ(type[1], 6);  // ORGID
  ASSERT_EQ(viewType(o.rvh, o.view, 1, type), 0);
  EXPECT_EQ(type[1], 60);  // ORGDESC
  EXPECT_TRUE(isError(viewType(o.rvh, o.view, 5, type)));
  uint16_t segments = 0;
  int32_t fields[16] = {};
  char name[32];
  ASSERT_EQ(viewKey(o.rvh, o.view, 0, name, &segments, fields), 0);
  ASSERT_EQ(segments, 1);
  EXPECT_EQ(fields[0], 0);
  // A multi-field get takes the same numbers.
  ASSERT_EQ(Put(o, 0, "SAMEUR", true), 0);
  ASSERT_EQ(viewRead(o.rvh, o.view), 0);
  const int32_t block[] = {0, 4};
  const uint16_t sizes[] = {6, 3};
  char data[9] = {};
  ASSERT_EQ(viewBlockGet(o.rvh, o.view, 2, block, sizes, data), 0);
  EXPECT_EQ(std::string(data, 9), "SAMEUREUR");
}

// GL0031: the key block (fields 1..8) selects a set of year field 2 +
// field 7; a missing set is not found; the stored amounts are readable.
TEST_F(HostViewsTest, FiscalSetKeyBlock) {
  Open o = OpenView("GL0031", "SAMINC");
  ASSERT_NE(o.view, 0u);
  auto key = [&](const char* acct, const char* year, const char* dsg, int16_t offset) {
    EXPECT_EQ(Put(o, 1, acct, true), 0);
    EXPECT_EQ(Put(o, 2, year, true), 0);
    EXPECT_EQ(Put(o, 3, dsg, true), 0);
    EXPECT_EQ(Put(o, 4, "USD", true), 0);
    EXPECT_EQ(Put(o, 5, "F", true), 0);
    EXPECT_EQ(Put(o, 6, "", true), 0);
    EXPECT_EQ(Put(o, 7, std::to_string(offset), true), 0);
    EXPECT_EQ(Put(o, 8, "3", true), 0);
    EXPECT_EQ(Put(o, 228, "0", true), 0);
  };
  key("1000", "2024", "A", 0);
  ASSERT_EQ(viewRead(o.rvh, o.view), 0);
  const std::string open2024 = Get(o, 10);
  const std::string net2024 = Get(o, 13);  // NETPERD3
  key("1000", "2023", "A", 0);
  ASSERT_EQ(viewRead(o.rvh, o.view), 0);
  const std::string open2023 = Get(o, 10);
  const std::string net2023 = Get(o, 13);
  ASSERT_NE(open2023 + net2023, open2024 + net2024);
  // The year offset reads 2023 while field 2 keeps the caller's year.
  key("1000", "2024", "A", -1);
  ASSERT_EQ(viewRead(o.rvh, o.view), 0);
  EXPECT_EQ(Get(o, 10), open2023);
  EXPECT_EQ(Get(o, 13), net2023);
  EXPECT_EQ(Get(o, 2), "2024");
  EXPECT_EQ(Get(o, 7), "-1");
  EXPECT_EQ(Get(o, 8), "3");
  // A rollup account has no sets; an unknown designator neither.
  key("1090", "2024", "A", 0);
  EXPECT_NE(viewRead(o.rvh, o.view), 0);
  key("1000", "2024", "X", 0);
  EXPECT_NE(viewRead(o.rvh, o.view), 0);
  uint16_t type[4] = {};
  EXPECT_TRUE(isError(viewType(o.rvh, o.view, 100, type)));
  EXPECT_EQ(viewType(o.rvh, o.view, 227, type), 0);
}

// GL0031 amounts by period code (field 1000 + 100 x code + n), checked
// against the stored opening balance and net changes the same view reads.
class FiscalAmountsTest : public HostViewsTest {
 protected:
  void SetUp() override {
    HostViewsTest::SetUp();
    o_ = OpenView("GL0031", "SAMINC");
    ASSERT_NE(o_.view, 0u);
  }
  // GL0031 on SAMEUR (13 periods, functional currency EUR) instead.
  void UseSameur() {
    o_ = OpenView("GL0031", "SAMEUR");
    ASSERT_NE(o_.view, 0u);
    currency_ = "EUR";
  }
  // Puts the key block; true when the set of year + offset exists.
  bool Key(const char* acct, int year, const char* dsg, int offset, int period,
           const char* dsg2 = "") {
    EXPECT_EQ(Put(o_, 1, acct, true), 0);
    EXPECT_EQ(Put(o_, 2, std::to_string(year), true), 0);
    EXPECT_EQ(Put(o_, 3, dsg, true), 0);
    EXPECT_EQ(Put(o_, 4, currency_, true), 0);
    EXPECT_EQ(Put(o_, 5, "F", true), 0);
    EXPECT_EQ(Put(o_, 6, dsg2, true), 0);
    EXPECT_EQ(Put(o_, 7, std::to_string(offset), true), 0);
    EXPECT_EQ(Put(o_, 8, std::to_string(period), true), 0);
    return viewRead(o_.rvh, o_.view) == 0;
  }
  // A packed field of the current key as thousandths.
  int64_t Value(int32_t field) {
    unsigned char buf[10] = {};
    EXPECT_EQ(viewGet(o_.rvh, o_.view, field, buf, sizeof buf), 0) << field;
    int64_t v = 0;
    EXPECT_EQ(decToScaled64(buf, sizeof buf, &v), 0);
    return v;
  }
  int64_t Amount(int code, int n = 0) { return Value(1000 + 100 * code + n); }
  // Stored opening balance and net change of period i of a set.
  int64_t OpenBal(const char* acct, int year, const char* dsg = "A") {
    EXPECT_TRUE(Key(acct, year, dsg, 0, 1));
    return Value(10);
  }
  int64_t Net(const char* acct, int year, int from, int to, const char* dsg = "A") {
    EXPECT_TRUE(Key(acct, year, dsg, 0, 1));
    int64_t sum = 0;
    for (int i = from; i <= to; ++i) sum += Value(10 + i);
    return sum;
  }
  Open o_;
  const char* currency_ = "USD";
};

TEST_F(FiscalAmountsTest, KindsAndRanges) {
  const char* acct = "1000";
  struct Case {
    const char* what;
    int code, n, offset, period;
    int64_t expected;
  };
  const Case cases[] = {
      {"17 opening balance", 17, 0, 0, 3, OpenBal(acct, 2024)},
      {"18 net change of the period", 18, 0, 0, 3, Net(acct, 2024, 3, 3)},
      {"1 balance at period 3", 1, 0, 0, 3, OpenBal(acct, 2024) + Net(acct, 2024, 1, 3)},
      {"16 net change to date", 16, 0, 0, 3, Net(acct, 2024, 1, 3)},
      {"1 with year offset -1", 1, 0, -1, 3, OpenBal(acct, 2023) + Net(acct, 2023, 1, 3)},
      {"19 in period 1: period 12 of 2023", 19, 0, 0, 1, Net(acct, 2023, 12, 12)},
      {"38 the last twelve periods", 38, 0, 0, 3, Net(acct, 2023, 4, 12) + Net(acct, 2024, 1, 3)},
      {"41 periods 1 to 15", 41, 0, 0, 3, Net(acct, 2024, 1, 15)},
      {"15 balance at the last regular period", 15, 0, 0, 3,
       OpenBal(acct, 2024) + Net(acct, 2024, 1, 12)},
      {"20 n=5: period 5", 20, 5, 0, 3, Net(acct, 2024, 5, 5)},
      {"59 net change to date", 59, 0, 0, 3, Net(acct, 2024, 1, 3)},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Key(acct, 2024, "A", c.offset, c.period)) << c.what;
    EXPECT_EQ(Amount(c.code, c.n), c.expected) << c.what;
  }
}

// Averages round half away from zero to the 3 decimals.
TEST_F(FiscalAmountsTest, Averages) {
  const char* acct = "1000";
  const int64_t n1 = Net(acct, 2024, 1, 1), n2 = Net(acct, 2024, 2, 2), n3 = Net(acct, 2024, 3, 3);
  const int64_t ob = OpenBal(acct, 2024);
  auto rounded = [](int64_t a, int64_t b) {
    const int64_t q = (std::llabs(a) * 2 + b) / (2 * b);
    return a < 0 ? -q : q;
  };
  ASSERT_TRUE(Key(acct, 2024, "A", 0, 3));
  EXPECT_EQ(Amount(57), rounded(n1 + n2 + n3, 3));
  EXPECT_EQ(Amount(55), rounded(3 * ob + 3 * n1 + 2 * n2 + n3, 3));
}

// The second designator "P" adds the provisional set; a missing year
// counts as zero.
TEST_F(FiscalAmountsTest, ProvisionalAndMissingSets) {
  const char* acct = "1000";
  const int64_t actual = Net(acct, 2026, 12, 12);
  const int64_t provisional = Net(acct, 2026, 12, 12, "P");
  ASSERT_NE(provisional, 0);
  ASSERT_TRUE(Key(acct, 2026, "A", 0, 12, "P"));
  EXPECT_EQ(Amount(18), actual + provisional);
  ASSERT_TRUE(Key(acct, 2026, "A", 0, 12));
  EXPECT_EQ(Amount(18), actual);
  // 2023 is the first year: the twelve periods before period 3 of 2023 hold
  // only 2023's periods 1..3.
  const int64_t first = Net(acct, 2023, 1, 3);
  ASSERT_TRUE(Key(acct, 2023, "A", 0, 3));
  EXPECT_EQ(Amount(38), first);
}

// Trial balance through the view: the balances of every account with a
// set sum to zero for every period of the year.
TEST_F(FiscalAmountsTest, BalancesOfAllAccountsSumToZero) {
  Open accounts = OpenView("GL0110", "SAMINC");
  ASSERT_NE(accounts.view, 0u);
  std::vector<std::string> ids;
  ASSERT_EQ(viewBrowse(accounts.rvh, accounts.view, "", true), 0);
  while (viewFetch(accounts.rvh, accounts.view) == 0) ids.push_back(Get(accounts, 1));
  ASSERT_GT(ids.size(), 100u);
  for (int period : {1, 6, 12}) {
    int64_t total = 0;
    int64_t absolute = 0;
    int sets = 0;
    for (const std::string& id : ids) {
      if (!Key(id.c_str(), 2025, "A", 0, period)) continue;
      ++sets;
      const int64_t b = Amount(1);
      total += b;
      absolute += std::llabs(b);
    }
    EXPECT_GT(sets, 100) << period;
    EXPECT_GT(absolute, 0) << period;
    EXPECT_EQ(total, 0) << "period " << period;
  }
}

// SAMEUR keeps 13 periods with four in quarter 4: quarter codes by number
// reach period 13, quarters of the report period do not exist (zero).
TEST_F(FiscalAmountsTest, ThirteenPeriodCalendar) {
  ASSERT_NO_FATAL_FAILURE(UseSameur());
  const char* acct = "1000";
  const int64_t q4 = Net(acct, 2024, 10, 13);
  const int64_t year = OpenBal(acct, 2024) + Net(acct, 2024, 1, 13);
  ASSERT_TRUE(Key(acct, 2024, "A", 0, 5));
  EXPECT_EQ(Amount(24, 4), q4);
  EXPECT_EQ(Amount(15), year);
  EXPECT_EQ(Amount(22), 0);
}

// One instance keeps its table handles from one amount get to the next:
// each get still reads the tables as they are. A set written by another
// connection between two gets changes the amount, another key block reads
// its own set, and the sets table dropped and made again under the
// instance answers an error while it is gone and the amounts again after.
TEST_F(FiscalAmountsTest, AmountsFollowTheTablesBetweenGets) {
  const char* acct = "1000";
  const int64_t net2024 = Net(acct, 2024, 3, 3);
  const int64_t net2023 = Net(acct, 2023, 3, 3);
  const LinkId other = Link("SAMINC");
  const std::string where =
      " WHERE ACCTID = '1000' AND FSCSYR = '2024' AND FSCSDSG = 'A' AND FSCSCURN = 'USD' AND "
      "FSCSCURTYP = 'F'";
  ASSERT_TRUE(Key(acct, 2024, "A", 0, 3));
  ASSERT_EQ(Amount(18), net2024);
  ASSERT_EQ(sqlExecute(other, ("UPDATE GLAFS SET NETPERD3 = NETPERD3 + 1250" + where).c_str()), 0);
  EXPECT_EQ(Amount(18), net2024 + 1250);
  ASSERT_TRUE(Key(acct, 2024, "A", -1, 3));
  EXPECT_EQ(Amount(18), net2023);
  ASSERT_EQ(sqlExecute(other, ("UPDATE GLAFS SET NETPERD3 = NETPERD3 - 1250" + where).c_str()), 0);
  ASSERT_TRUE(Key(acct, 2024, "A", 0, 3));
  EXPECT_EQ(Amount(18), net2024);

  ASSERT_EQ(sqlExecute(other, "CREATE TABLE glafs_kept AS SELECT * FROM GLAFS"), 0);
  ASSERT_EQ(tblDropByName(other, "GLAFS"), 0);
  unsigned char buf[10] = {};
  EXPECT_TRUE(isError(viewGet(o_.rvh, o_.view, 1000 + 100 * 18, buf, sizeof buf)));
  const tables::TableLayout& t = tables::glFiscalSets();
  ASSERT_EQ(tblCreate(other, &t.spec(), t.fields().data(), t.keyWords().data()), 0);
  ASSERT_EQ(sqlExecute(other, "INSERT INTO GLAFS SELECT * FROM glafs_kept"), 0);
  ASSERT_EQ(sqlExecute(other, "DROP TABLE glafs_kept"), 0);
  EXPECT_EQ(Amount(18), net2024);
}

// The calendar shape is the company profile's at each get: SAMEUR's
// quarter 4 by number ends at period 13, and at period 12 while its
// profile, written between two gets, says twelve periods.
TEST_F(FiscalAmountsTest, CalendarShapeFollowsTheProfileBetweenGets) {
  ASSERT_NO_FATAL_FAILURE(UseSameur());
  const char* acct = "1000";
  const int64_t thirteen = Net(acct, 2024, 10, 13);
  const int64_t twelve = Net(acct, 2024, 10, 12);
  ASSERT_NE(thirteen, twelve);
  ASSERT_TRUE(Key(acct, 2024, "A", 0, 5));
  ASSERT_EQ(Amount(24, 4), thirteen);
  const LinkId other = Link("SAMEUR");
  ASSERT_EQ(sqlExecute(other, "UPDATE CSCOM SET PERDFSC = 12"), 0);
  EXPECT_EQ(Amount(24, 4), twelve);
  ASSERT_EQ(sqlExecute(other, "UPDATE CSCOM SET PERDFSC = 13"), 0);
  EXPECT_EQ(Amount(24, 4), thirteen);
}

// The key block as the product puts it: one verified block of nine fields.
TEST_F(FiscalAmountsTest, KeyBlockPutAsOneBlock) {
  const int64_t expected = OpenBal("1000", 2024) + Net("1000", 2024, 1, 4);
  const int32_t fields[] = {1, 2, 3, 4, 5, 6, 7, 8, 228};
  const uint16_t sizes[] = {45, 4, 1, 3, 1, 1, 2, 2, 2};
  std::string data(45, ' ');
  data.replace(0, 4, "1000");
  data += "2025AUSDF ";
  const int16_t words[] = {-1, 4, 0};
  data.append(reinterpret_cast<const char*>(words), sizeof words);
  ASSERT_EQ(viewBlockPut(o_.rvh, o_.view, 9, fields, sizes, data.data(), true), 0);
  ASSERT_EQ(viewRead(o_.rvh, o_.view), 0);
  EXPECT_EQ(Amount(1), expected);
}

TEST_F(FiscalAmountsTest, AmountFieldsAreDecimals) {
  uint16_t type[4] = {};
  ASSERT_EQ(viewType(o_.rvh, o_.view, 1000 + 100 * 18, type), 0);
  EXPECT_EQ(type[0], kTypeDecimal);
  EXPECT_EQ(type[1], 10);
  EXPECT_EQ(type[2], 3);
  EXPECT_TRUE(isError(viewType(o_.rvh, o_.view, 1000 + 100 * 61, type)));
}

}  // namespace
}  // namespace host
