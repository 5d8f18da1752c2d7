// Test support for the table layer and record operation tests (included
// by *_test.cc only).
//
// RecordTest loads the record test view's module libqxtrec.so through
// dlopen and gives each test a fresh data directory in a temporary folder,
// a session and a company link on it. Helpers drive the view's operations
// through its rotoEntry and look at the stored table through the host's
// own table calls.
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
#include "qxtrec_view.h"

namespace tmpl::testing {

inline const char* kRecordPluginPath = KLV_PLUGIN_DIR "/libqxtrec.so";

struct QxTrecPlugin {
  void* handle = nullptr;
  host::EntryPoint roto = nullptr;

  static QxTrecPlugin& Get() {
    static QxTrecPlugin p = Load();
    return p;
  }

 private:
  static QxTrecPlugin Load() {
    QxTrecPlugin p;
    p.handle = dlopen(kRecordPluginPath, RTLD_NOW | RTLD_LOCAL);
    if (p.handle != nullptr)
      p.roto = reinterpret_cast<host::EntryPoint>(dlsym(p.handle, host::kRotoEntryName));
    return p;
  }
};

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

class RecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plugin_ = &QxTrecPlugin::Get();
    ASSERT_NE(plugin_->roto, nullptr) << dlerror();
    static std::atomic<int> counter{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("klv_records_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    std::string error;
    previousDir_ = host::dbDirectory();
    ASSERT_EQ(host::dbCreateDirectory(dir_.string(), &error), 0) << error;
    session_ = NewSession("TESTER");
    ASSERT_EQ(host::lnkOpen(session_, "SAMLTD", true, &link_), 0);
    gAnswerReason = -1;
    gAnswerStatus = 0;
    baseline_ = host::memLiveCount();
  }

  void TearDown() override {
    host::memFailAt(0);
    for (host::SessionId s : sessions_) {
      host::lnkCloseSession(s);
      host::sessionClose(s);
    }
    // Later tests find the data directory as this one found it.
    if (!previousDir_.empty()) host::dbSetDirectory(previousDir_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  host::SessionId NewSession(const std::string& user, int32_t date = 20250115) {
    host::SessionId s = host::sessionOpen(user, "SAMLTD");
    host::sessionSetDate(s, date);
    sessions_.push_back(s);
    return s;
  }

  int16_t Roto(host::RotoRequest* r) { return plugin_->roto(r, host::kRotoHeaderSize); }

  int16_t Op(int32_t op, ViewInstance* v) {
    host::RotoRequest r{};
    r.op = op;
    r.lpv = v;
    return Roto(&r);
  }

  // Operation 28 or 32 for `session` on `link`.
  int16_t TableOp(int32_t op, host::SessionId session, host::LinkId link) {
    host::RotoRequest r{};
    r.op = op;
    r.lParam = session;
    r.wParam = link;
    return Roto(&r);
  }
  int16_t Create() { return TableOp(host::OP_CREATE, session_, link_); }

  // InstanceOpen for `session` on `link`; *status receives the answer.
  ViewInstance* OpenOn(host::SessionId session, host::LinkId link, int16_t* status,
                       int32_t flags = 0) {
    host::RotoRequest r{};
    r.op = host::OP_INSTANCE_OPEN;
    r.lParam = session;
    r.wParam = link;
    r.lField = flags;
    *status = Roto(&r);
    return static_cast<ViewInstance*>(r.lpv);
  }
  ViewInstance* Open() {
    int16_t s = 0;
    ViewInstance* v = OpenOn(session_, link_, &s);
    EXPECT_EQ(s, 0);
    return v;
  }

  int16_t Close(ViewInstance* v) { return Op(host::OP_CLOSE, v); }

  int16_t Put(ViewInstance* v, int32_t field, const void* value, int32_t size) {
    host::RotoRequest r{};
    r.op = host::OP_PUT;
    r.lpv = v;
    r.lField = field;
    r.lpArg1 = const_cast<void*>(value);
    r.lParam = size;
    return Roto(&r);
  }
  int16_t PutText(ViewInstance* v, int32_t field, const std::string& text) {
    return Put(v, field, text.c_str(), static_cast<int32_t>(text.size()));
  }
  int16_t PutInt16(ViewInstance* v, int32_t field, int16_t value) {
    return Put(v, field, &value, sizeof value);
  }
  int16_t Get(ViewInstance* v, int32_t field, void* buf, int32_t size) {
    host::RotoRequest r{};
    r.op = host::OP_GET;
    r.lpv = v;
    r.lField = field;
    r.lpArg1 = buf;
    r.lParam = size;
    return Roto(&r);
  }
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

  QxTrecPlugin* plugin_ = nullptr;
  std::filesystem::path dir_;
  std::string previousDir_;
  host::SessionId session_ = 0;
  host::LinkId link_ = 0;
  int64_t baseline_ = 0;
  std::vector<host::SessionId> sessions_;
};

}  // namespace tmpl::testing

#endif  // TEMPLATE_RECORDS_TESTING_H
