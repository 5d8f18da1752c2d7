// The view registry: VIEWREG in system.db, the in-process views, and the
// refusal of module names that leave the plug-in directory.
#include <sqlite3.h>

#include <fstream>

#include "runtime_testing.h"

namespace host {
namespace {

using RegistryTest = RuntimeTest;

// View ids made from six-character text; kGL0001 is only ever used as the base view of kGL0110.
constexpr uint32_t kGL0110 = viewIdFromText("GL0110");
constexpr uint32_t kGL0001 = viewIdFromText("GL0001");
constexpr uint32_t kQX0120 = viewIdFromText("QX0120");

// An entry point that exists but answers VIEW_NOT_SUPPORTED to every request, for tests that need
// a valid entry without a working view.
int16_t noEntry(RotoRequest*, int32_t) { return VIEW_NOT_SUPPORTED; }

// The VIEWREG row of `id` as "MODULE|BASEVIEW", read with SQL directly.
std::string rowOf(const std::string& dir, const char* id) {
  sqlite3* db = nullptr;
  // Stays "(none)" when system.db cannot be opened or no VIEWREG row matches the id.
  std::string row = "(none)";
  if (sqlite3_open_v2((dir + "/system.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
      SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT MODULE, BASEVIEW FROM VIEWREG WHERE VIEWID = ?1", -1, &st,
                       nullptr);
    sqlite3_bind_text(st, 1, id, -1, SQLITE_STATIC);
    if (sqlite3_step(st) == SQLITE_ROW) {
      // The two columns are joined with "|", so a view registered with base 0 is expected to read
      // back as "MODULE|".
      row = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + "|" +
            reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    }
    sqlite3_finalize(st);
  }
  // Called even when the open failed, because sqlite3_open_v2 can hand back a handle on failure;
  // closing a null handle does nothing.
  sqlite3_close(db);
  return row;
}

TEST_F(RegistryTest, RoundTripThroughSystemDb) {
  ASSERT_EQ(rvRegister(session_, kGL0110, "libqxamf.so", kGL0001), 0);
  ASSERT_EQ(rvRegister(session_, kQX0120, "libqxcolh.so", 0), 0);
  EXPECT_EQ(rowOf(dir_, "GL0110"), "libqxamf.so|GL0001");
  EXPECT_EQ(rowOf(dir_, "QX0120"), "libqxcolh.so|");

  // A fresh attachment (and a repeated create) reads the same rows back.
  rvRegistryDetach();
  // Create runs again on a directory that already holds a registry and must succeed without losing
  // the rows written above.
  ASSERT_EQ(rvRegistryCreate(session_, dir_), 0);
  ASSERT_EQ(rvRegistryAttach(dir_), 0);
  ViewRegistration reg;
  ASSERT_EQ(rvLookup(kGL0110, &reg), 0);
  EXPECT_EQ(reg.viewId, kGL0110);
  EXPECT_EQ(reg.module, "libqxamf.so");
  EXPECT_EQ(reg.baseViewId, kGL0001);
  // False because this entry comes from system.db, not from registerStaticView.
  EXPECT_FALSE(reg.inProcess);
  ASSERT_EQ(rvLookup(kQX0120, &reg), 0);
  EXPECT_EQ(reg.baseViewId, 0u);

  // Registering again replaces the row.
  ASSERT_EQ(rvRegister(session_, kQX0120, "libother.so", 0), 0);
  ASSERT_EQ(rvLookup(kQX0120, &reg), 0);
  EXPECT_EQ(reg.module, "libother.so");

  EXPECT_EQ(rvUnregister(kQX0120), 0);
  EXPECT_EQ(rvLookup(kQX0120, &reg), HOST_VIEW_UNKNOWN);
  // Unregistering a row that is already gone answers DB_NOT_FOUND, not the HOST_VIEW_UNKNOWN that
  // lookup gives.
  EXPECT_EQ(rvUnregister(kQX0120), DB_NOT_FOUND);
}

TEST_F(RegistryTest, RefusesModuleNamesOutsideThePluginDirectory) {
  // Each name has a separator, is or contains "..", is absolute, or is empty; each must get the
  // same refusal and message.
  const char* bad[] = {"../libx.so", "sub/libx.so", "/usr/lib/libx.so", "..", "lib..so", ""};
  for (const char* name : bad) {
    msgClear(session_);
    EXPECT_EQ(rvRegister(session_, kQX0120, name, 0), HOST_BAD_ARGUMENT) << name;
    EXPECT_NE(messages().find("not a plain file name"), std::string::npos) << name;
    ViewRegistration reg;
    // The lookup stays unknown, so a refused name writes no row.
    EXPECT_EQ(rvLookup(kQX0120, &reg), HOST_VIEW_UNKNOWN) << name;
  }
  // 256 plain characters are refused too, so length is checked as well as content.
  EXPECT_FALSE(rvModuleNameValid(std::string(256, 'a')));
  EXPECT_TRUE(rvModuleNameValid("libqxrowh.so"));
}

TEST_F(RegistryTest, RefusesMalformedViewIds) {
  EXPECT_EQ(rvRegister(session_, 0, "libx.so", 0), HOST_BAD_ARGUMENT);
  // A malformed base view id is refused like a zero view id, and neither reaches VIEWREG.
  EXPECT_EQ(rvRegister(session_, kQX0120, "libx.so", 12345), HOST_BAD_ARGUMENT);
  EXPECT_EQ(rowOf(dir_, "QX0120"), "(none)");
  // A static view needs both entry points; a null identify entry is refused.
  EXPECT_EQ(registerStaticView(kQX0120, nullptr, noEntry), HOST_BAD_ARGUMENT);
}

TEST_F(RegistryTest, AttachRefusesADirectoryWithoutRegistry) {
  rvRegistryDetach();
  EXPECT_EQ(rvRegistryAttach(dir_ + "/missing"), HOST_IO_ERROR);
  // A failed attach leaves no directory attached.
  EXPECT_EQ(rvRegistryDir(), "");
  // A system.db without VIEWREG is no registry either.
  std::filesystem::create_directory(dir_ + "/other");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ + "/other/system.db").c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "CREATE TABLE X (A INTEGER)", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  // A system.db without VIEWREG fails the attach, and with nothing attached rvRegister reports the
  // missing data directory.
  EXPECT_EQ(rvRegistryAttach(dir_ + "/other"), HOST_IO_ERROR);
  EXPECT_EQ(rvRegister(session_, kQX0120, "libx.so", 0), HOST_IO_ERROR);
  EXPECT_NE(messages().find("no data directory"), std::string::npos);
}

TEST_F(RegistryTest, CreateReportsADirectoryThatCannotBeMade) {
  // A plain file named "plain" blocks creating "plain/data" beneath it.
  std::ofstream(dir_ + "/plain") << "x";
  EXPECT_EQ(rvRegistryCreate(session_, dir_ + "/plain/data"), HOST_IO_ERROR);
  EXPECT_NE(messages().find("Cannot create the data directory"), std::string::npos);
}

TEST_F(RegistryTest, RegisteredModuleTakesOverAnInProcessView) {
  ASSERT_EQ(registerStaticView(kGL0110, noEntry, noEntry), 0);
  ViewRegistration reg;
  ASSERT_EQ(rvLookup(kGL0110, &reg), 0);
  EXPECT_TRUE(reg.inProcess);

  // The VIEWREG row takes precedence over the in-process entry for the same id.
  ASSERT_EQ(rvRegister(session_, kGL0110, "libqxamf.so", kGL0001), 0);
  ASSERT_EQ(rvLookup(kGL0110, &reg), 0);
  EXPECT_FALSE(reg.inProcess);
  EXPECT_EQ(reg.module, "libqxamf.so");

  // Without a data directory only the in-process view is left.
  rvRegistryDetach();
  // With no registry attached, lookup falls back to the in-process entry.
  ASSERT_EQ(rvLookup(kGL0110, &reg), 0);
  EXPECT_TRUE(reg.inProcess);
  unregisterStaticView(kGL0110);
  // Once the static entry is removed no source is left, so lookup answers HOST_VIEW_UNKNOWN.
  EXPECT_EQ(rvLookup(kGL0110, &reg), HOST_VIEW_UNKNOWN);
}

}  // namespace
}  // namespace host
