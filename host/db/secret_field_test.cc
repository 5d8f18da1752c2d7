// Secret text fields: sealed in the stored column, opened into the record
// image, never named by a filter or a key.
#include <sqlite3.h>

#include <string>

#include "host/browse.h"
#include "host/record.h"
#include "host/table.h"
#include "test_fixture.h"

namespace host::dbtest {
namespace {

// CODE (key), the audit stamp, PSWD (secret, 20 bytes), NOTE (10 bytes).
struct SecretTable {
  std::vector<FieldEntry> fields = {
      field("CODE", 0, 4, kTypeText),     field("AUDTDATE", 4, 5, kTypeDate),
      field("AUDTTIME", 9, 5, kTypeTime), field("AUDTUSER", 14, 8, kTypeText),
      field("AUDTORG", 22, 6, kTypeText), field("PSWD", 28, 20, kTypeText, kFieldSecret),
      field("NOTE", 48, 10, kTypeText)};
  TableSpec ts = spec("SECRETS", 58, 7, 1, 1);
};

std::vector<uint8_t> SecretImage(const std::string& code, const std::string& pswd) {
  std::vector<uint8_t> r(58, ' ');
  memcpy(r.data(), code.data(), code.size());
  memset(&r[4], 0, 10);  // empty date and time
  memcpy(&r[28], pswd.data(), pswd.size());
  return r;
}

std::string Stored(const std::filesystem::path& db, const char* code) {
  sqlite3* raw = nullptr;
  std::string out = "(none)";
  if (sqlite3_open((db / "SAMINC.db").c_str(), &raw) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    const std::string sql = std::string("SELECT PSWD FROM SECRETS WHERE CODE = '") + code + "'";
    if (sqlite3_prepare_v2(raw, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
  }
  sqlite3_close(raw);
  return out;
}

TEST_F(DbTest, SecretFieldIsSealedAtRestAndOpenedOnRead) {
  SecretTable t;
  const uint16_t keys[] = {0, 1, 0};
  ASSERT_EQ(tblCreate(link_, &t.ts, t.fields.data(), keys), 0);
  TableHandle h = 0;
  ASSERT_EQ(tblOpen(link_, &t.ts, 0, &h), 0);
  std::vector<uint8_t> r = SecretImage("A", "hunter2-secret");
  ASSERT_EQ(tblInsert(link_, h, r.data(), r.size()), 0);
  std::vector<uint8_t> blankOne = SecretImage("B", "");
  ASSERT_EQ(tblInsert(link_, h, blankOne.data(), blankOne.size()), 0);

  const std::string stored = Stored(dir_, "A");
  EXPECT_EQ(stored.rfind("S1:", 0), 0u) << "sealed";
  EXPECT_GT(stored.size(), 20u) << "the sealed text is kept whole";
  EXPECT_EQ(stored.find("hunter2"), std::string::npos);
  EXPECT_EQ(Stored(dir_, "B"), "") << "a blank secret stays empty";

  std::vector<uint8_t> back = SecretImage("A", "");
  ASSERT_EQ(tblRead(link_, h, 0, back.data(), back.size()), 0);
  EXPECT_EQ(std::string(back.begin() + 28, back.begin() + 48),
            std::string("hunter2-secret") + std::string(6, ' '));

  // A sealed text changed at rest reads as blanks, never as garbage.
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ / "SAMINC.db").c_str(), &raw), SQLITE_OK);
  std::string damaged = stored;
  damaged[damaged.size() - 2] = damaged[damaged.size() - 2] == 'A' ? 'B' : 'A';
  const std::string update = "UPDATE SECRETS SET PSWD = '" + damaged + "' WHERE CODE = 'A'";
  ASSERT_EQ(sqlite3_exec(raw, update.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);
  ASSERT_EQ(tblRead(link_, h, 0, back.data(), back.size()), 0);
  EXPECT_EQ(std::string(back.begin() + 28, back.begin() + 48), std::string(20, ' '));

  // No filter may name it, whatever it guesses.
  uint32_t n = 0;
  EXPECT_NE(tblFilterCount(link_, h, "PSWD = \"hunter2-secret\"", &n), 0);
  EXPECT_NE(tblFilterCount(link_, h, "PSWD = \"guess\"", &n), 0);
  EXPECT_EQ(tblFilterCount(link_, h, "NOTE = \"\"", &n), 0);
  EXPECT_EQ(n, 2u);
}

TEST_F(DbTest, NoKeyMayHoldASecretField) {
  SecretTable t;
  t.ts = spec("SECKEY", 58, 7, 2, 1);
  const uint16_t keys[] = {0, 1, 0, 1, 1, 5};  // key 1 on PSWD
  EXPECT_NE(tblCreate(link_, &t.ts, t.fields.data(), keys), 0);
  // The same key on the field without the flag is a key like any other.
  t.fields[5].decimals = 0;
  EXPECT_EQ(tblCreate(link_, &t.ts, t.fields.data(), keys), 0);
}

}  // namespace
}  // namespace host::dbtest
