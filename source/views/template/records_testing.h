// Test support for the table layer and record operation tests (included
// by *_test.cc only).
//
// RecordTest is the database fixture of plugin_db_testing.h on the record
// test view's module libqxtrec.so, with helpers that drive the view's
// operations and look at the stored table through the host's own table
// calls.
#ifndef TEMPLATE_RECORDS_TESTING_H
#define TEMPLATE_RECORDS_TESTING_H

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/alloc.h"
#include "host/date.h"
#include "host/decimal.h"
#include "host/link.h"
#include "host/message.h"
#include "host/record.h"
#include "host/roto.h"
#include "host/session.h"
#include "host/table.h"
#include "instance.h"
#include "plugin_db_testing.h"
#include "tests/plugins/qxtrec/qxtrec_view.h"

namespace tmpl::testing {

// One notification as a subscriber saw it.
struct Seen {
  int32_t reason;
  intptr_t info;
  bool operator==(const Seen&) const = default;
};

// The subscriber of the tests: records every notification into the
// vector its context points to, and answers gAnswerStatus for
// gAnswerReason.
inline int32_t gAnswerReason = -1;
inline int16_t gAnswerStatus = 0;

inline int16_t Recorder(intptr_t context, int32_t reason, uint32_t, intptr_t info, intptr_t,
                        intptr_t, intptr_t) {
  reinterpret_cast<std::vector<Seen>*>(context)->push_back({reason, info});
  return reason == gAnswerReason ? gAnswerStatus : 0;
}

class RecordTest : public PluginDbTest {
 protected:
  RecordTest() : PluginDbTest("libqxtrec.so") {}

  void SetUp() override {
    PluginDbTest::SetUp();
    gAnswerReason = -1;
    gAnswerStatus = 0;
    baseline_ = host::memLiveCount();
  }

  int16_t PutInt16(ViewInstance* v, int32_t field, int16_t value) {
    return Put(v, field, &value, sizeof value);
  }
  // The field's bytes as they are, trailing blanks kept.
  std::string GetText(ViewInstance* v, int32_t field, int32_t size) {
    std::string s(static_cast<size_t>(size), '\0');
    EXPECT_EQ(Get(v, field, s.data(), size), 0);
    return s;
  }

  // The yyyymmdd of the date at `offset` in the instance's image.
  int32_t ImageDate(ViewInstance* v, uint16_t offset) {
    int32_t ymd = -1;
    EXPECT_EQ(host::dateUnpack(v->images[0] + offset, &ymd), 0);
    return ymd;
  }

  int16_t Exists(ViewInstance* v, int32_t* out) {
    host::RotoRequest r{};
    r.op = host::OP_EXISTS;
    r.lpv = v;
    r.lpArg1 = out;
    return Roto(&r);
  }

  int16_t Subscribe(ViewInstance* v, std::vector<Seen>* seen) {
    host::RotoRequest r{};
    r.op = host::OP_INSTANCE_NOTIFY;
    r.lpv = v;
    r.lpArg1 = reinterpret_cast<void*>(&Recorder);
    r.lpArg2 = seen;
    return Roto(&r);
  }

  // Puts the key and reads the record: the read's status.
  int16_t ReadCode(ViewInstance* v, const std::string& code) {
    EXPECT_EQ(PutText(v, qxtrec::kCode, code), 0);
    return Op(host::OP_READ, v);
  }

  // Fills a record's data fields and inserts it.
  int16_t InsertRecord(ViewInstance* v, const std::string& code, const std::string& descr,
                       const std::string& category = "GEN") {
    EXPECT_EQ(PutText(v, qxtrec::kCode, code), 0);
    EXPECT_EQ(PutText(v, qxtrec::kDescr, descr), 0);
    EXPECT_EQ(PutText(v, qxtrec::kCategory, category), 0);
    return Op(host::OP_INSERT, v);
  }

  // The stored table, read through the host's own calls: the description of
  // the record with key `code`, or "" when there is none.
  std::string StoredDescr(const std::string& code) {
    host::TableSpec spec = *qxtrec::kView.tables[0].spec;
    host::TableHandle h = 0;
    if (host::tblOpen(link_, &spec, 0, &h) != 0) return "<no table>";
    unsigned char rec[qxtrec::kRecordLength];
    std::memset(rec, ' ', sizeof rec);
    std::memcpy(rec + qxtrec::kOffCode, code.data(), code.size());
    std::string out;
    if (host::tblRead(link_, h, 0, rec, sizeof rec) == 0) {
      out.assign(reinterpret_cast<char*>(rec + qxtrec::kOffDescr), 30);
      out.erase(out.find_last_not_of(' ') + 1);
    }
    host::tblClose(link_, h);
    return out;
  }

  bool TableExists(host::LinkId link) {
    host::TableSpec spec = *qxtrec::kView.tables[0].spec;
    host::TableInfo info{};
    return host::tblProbe(link, &spec, &info) == 0;
  }

  int16_t TransLevel() {
    int16_t level = -1;
    EXPECT_EQ(host::lnkGetTransLevel(link_, &level), 0);
    return level;
  }

  bool Posted(int32_t number) {
    for (const host::Message& m : host::msgAll(session_))
      if (m.number == number) return true;
    return false;
  }

  int64_t baseline_ = 0;
};

}  // namespace tmpl::testing

#endif  // TEMPLATE_RECORDS_TESTING_H
