// Application records: the activation's read / insert / update / delete
// cycle, per company.
#include "host/apprec.h"
#include "test_fixture.h"

namespace host::dbtest {
namespace {

// A blank-filled record with SEQ "00", product "QX" and level 0. key("QX") is therefore QX's own
// record, and key("GL") belongs to another application.
AppRecord key(const char* app) {
  AppRecord r;
  memset(&r, ' ', sizeof r);
  memcpy(r.app, app, 2);
  memcpy(r.seq, "00", 2);
  memcpy(r.product, "QX", 2);
  r.level = 0;
  return r;
}

TEST_F(DbTest, ApplicationRecordsFollowTheActivationCycle) {
  AppRecHandle h = 0;
  ASSERT_EQ(apprOpen(session_, nullptr, &h), 0);
  AppRecord qx = key("QX"), gl = key("GL");
  EXPECT_EQ(apprRead(h, &qx), DB_NOT_FOUND);
  memcpy(qx.version, "69A", 3);
  qx.level = 3;
  // QX's application equals its product, so apprInsertOther refuses it. GL's differs, so
  // apprInsertOwn refuses that one below.
  EXPECT_EQ(apprInsertOther(h, &qx), HOST_BAD_ARGUMENT);  // QX's own record
  ASSERT_EQ(apprInsertOwn(h, &qx), 0);
  // HOSTDATA begins with the session date, which the fixture's session gives as 20240315.
  EXPECT_EQ(std::string(qx.host, 8), "20240315");
  // The second insert has the same key, so the table refuses it.
  EXPECT_EQ(apprInsertOwn(h, &qx), DB_KEY_EXISTS);
  memcpy(gl.version, "69A", 3);
  gl.level = 3;
  EXPECT_EQ(apprInsertOwn(h, &gl), HOST_BAD_ARGUMENT);
  ASSERT_EQ(apprInsertOther(h, &gl), 0);

  AppRecord back = key("QX");
  ASSERT_EQ(apprRead(h, &back), 0);
  EXPECT_EQ(std::string(back.version, 3), "69A");
  EXPECT_EQ(+back.level, 3);
  memcpy(back.version, "70A", 3);
  back.level = 4;
  ASSERT_EQ(apprUpdate(h, &back), 0);
  AppRecord again = key("QX");
  ASSERT_EQ(apprRead(h, &again), 0);
  EXPECT_EQ(std::string(again.version, 3), "70A");
  // The update rewrote only VERSION and LEVEL, so the date set by the insert remains.
  EXPECT_EQ(std::string(again.host, 8), "20240315");  // host fields kept

  // Another company has records of its own.
  AppRecHandle other = 0;
  // ORGID is part of the key, so a handle for "OTHER" finds none of the first company's rows.
  ASSERT_EQ(apprOpen(session_, "OTHER", &other), 0);
  AppRecord o = key("QX");
  EXPECT_EQ(apprRead(other, &o), DB_NOT_FOUND);
  EXPECT_EQ(apprDelete(other, &o), DB_NOT_FOUND);
  ASSERT_EQ(apprClose(other), 0);

  ASSERT_EQ(apprDelete(h, &again), 0);
  EXPECT_EQ(apprRead(h, &again), DB_NOT_FOUND);
  AppRecord g = key("GL");
  EXPECT_EQ(apprRead(h, &g), 0);  // deactivation keeps GL's record
  ASSERT_EQ(apprClose(h), 0);
  // Closing removed the id from the map, so a second close cannot find it.
  EXPECT_EQ(apprClose(h), HOST_BAD_HANDLE);
}

}  // namespace
}  // namespace host::dbtest
