// Test support for the field operation tests (included by *_test.cc only).
//
// FieldViewTest loads the field test view QX9961 (libqxtfld.so) through
// dlopen, opens a company link of its own in the tests' data directory
// (table_env_test.cc sets it), creates the view's table through operation
// 28 once per process, and registers a small lookup view QX9962 in process:
// its records are the codes in LookupTable(), field 1 the code and field 2
// the 16-bit status.
#ifndef TEMPLATE_FIELD_TESTING_H
#define TEMPLATE_FIELD_TESTING_H

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host/alloc.h"
#include "host/link.h"
#include "host/message.h"
#include "host/roto.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host/text.h"
#include "instance.h"
#include "tests/plugins/qxtfld/qxtfld_view.h"

namespace tmpl::testing {

// The directory comes from the KLV_PLUGIN_DIR macro at compile time.
inline const char* kFieldPluginPath = KLV_PLUGIN_DIR "/libqxtfld.so";

struct FieldPlugin {
  void* handle = nullptr;
  host::EntryPoint roto = nullptr;

  static FieldPlugin& Get() {
    // The function-local static loads the plugin once per process and never unloads it. If dlopen
    // or dlsym fails, roto stays null, and SetUp's assert reports dlerror().
    static FieldPlugin p = Load();
    return p;
  }

 private:
  static FieldPlugin Load() {
    FieldPlugin p;
    // RTLD_NOW resolves every symbol at load time. RTLD_LOCAL keeps the plugin's symbols out of
    // the global namespace.
    p.handle = dlopen(kFieldPluginPath, RTLD_NOW | RTLD_LOCAL);
    if (p.handle != nullptr)
      p.roto = reinterpret_cast<host::EntryPoint>(dlsym(p.handle, host::kRotoEntryName));
    return p;
  }
};

// --- the lookup view QX9962 ----------------------------------------------------

// Code (6 characters, blank-padded) -> status.
inline std::map<std::string, int16_t>& LookupTable() {
  // One map is shared by all instances; SetUp replaces its contents before every test.
  static std::map<std::string, int16_t> table;
  return table;
}

// The state of one lookup instance: the current code, blank-padded, and the status found by the
// last successful read.
struct LookupRecord {
  char code[6];
  int16_t status;
};

// Number of lookup instances open (the test view must close what it opens).
inline int& LookupOpen() {
  // Counts up on each open and down on each close. TearDown expects it back at 0.
  static int open = 0;
  return open;
}

inline int16_t LookupIdentify(host::RotoRequest* r, int32_t size) {
  if (r == nullptr || size < host::kRotoHeaderSize) return host::VIEW_BAD_SIZE;
  char* text = reinterpret_cast<char*>(r->lParam);
  // Answers build and level only when lParam points to a buffer whose size in lField holds 3
  // characters. It writes 3 characters and no terminator.
  if ((r->op == host::ID_BUILD || r->op == host::ID_LEVEL) && text != nullptr && r->lField >= 3) {
    std::memcpy(text, r->op == host::ID_BUILD ? "63A" : "56A", 3);
    return host::VIEW_OK;
  }
  return host::VIEW_NOT_SUPPORTED;
}

inline int16_t LookupRoto(host::RotoRequest* r, int32_t size) {
  if (r == nullptr || size < host::kRotoHeaderSize) return host::VIEW_BAD_SIZE;
  // rec is meaningless for the open operations, which replace lpv instead of reading it.
  auto* rec = static_cast<LookupRecord*>(r->lpv);
  switch (r->op) {
    case host::OP_OPEN:
    case host::OP_INSTANCE_OPEN:
      // The record belongs to the instance through lpv until OP_CLOSE deletes it.
      r->lpv = new LookupRecord{{' ', ' ', ' ', ' ', ' ', ' '}, 0};
      ++LookupOpen();
      return host::VIEW_OK;
    case host::OP_CLOSE:
      delete rec;
      --LookupOpen();
      return host::VIEW_OK;
    case host::OP_PUT: {
      if (r->lField != 1) return host::VIEW_BAD_FIELD;
      const char* in = static_cast<const char*>(r->lpArg1);
      std::memset(rec->code, ' ', sizeof rec->code);
      // Copies at most 6 characters, stopping early at lParam or a NUL; the rest stays blank.
      // Example: "GRP1" becomes "GRP1  ", the form of the table's keys.
      for (int i = 0; i < 6 && i < r->lParam && in[i] != '\0'; ++i) rec->code[i] = in[i];
      return host::VIEW_OK;
    }
    case host::OP_READ: {
      auto it = LookupTable().find(std::string(rec->code, 6));
      // A missing code leaves the status from the previous read in place.
      if (it == LookupTable().end()) return host::DB_NOT_FOUND;
      rec->status = it->second;
      return host::VIEW_OK;
    }
    case host::OP_GET:
      // Only field 2, the status, can be read, and the buffer needs at least 2 bytes for it.
      if (r->lField != 2 || r->lParam < 2) return host::VIEW_REFUSED;
      std::memcpy(r->lpArg1, &rec->status, 2);
      return host::VIEW_OK;
    default: return host::VIEW_NOT_SUPPORTED;
  }
}

// --- the fixture -----------------------------------------------------------------------

class FieldViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plugin_ = &FieldPlugin::Get();
    ASSERT_NE(plugin_->roto, nullptr) << dlerror();
    // A data directory of this test's own; the one in use before comes back
    // at the end.
    previousDir_ = host::dbDirectory();
    // The pid and the per-process counter keep each test's directory apart. Any leftover directory
    // with that name is removed first.
    dir_ = std::filesystem::temp_directory_path() /
           ("klv_fields_" + std::to_string(::getpid()) + "_" + std::to_string(++counter_));
    std::filesystem::remove_all(dir_);
    std::string error;
    ASSERT_EQ(host::dbCreateDirectory(dir_.string(), &error), 0) << error;
    session_ = host::sessionOpen("TESTER", "FLDTST");
    ASSERT_NE(session_, 0u);
    ASSERT_EQ(host::lnkOpen(session_, "FLDTST", true, &link_), 0);
    // Creates the view's table in the new directory, using the session in lParam and the link in
    // wParam.
    host::RotoRequest r = Req(host::OP_CREATE);
    r.lParam = static_cast<intptr_t>(session_);
    r.wParam = link_;
    ASSERT_EQ(Roto(&r), 0);
    ASSERT_EQ(host::registerStaticView(host::viewIdFromText(qxtfld::kLookupViewId), LookupIdentify,
                                       LookupRoto),
              0);
    LookupTable() = {{"GRP1  ", 1}, {"OLD   ", 0}};
    // Recorded only after all setup allocations, so the count taken here includes them.
    baseline_ = host::memLiveCount();
  }

  void TearDown() override {
    host::memFailAt(0);
    // A view that opens lookup instances must close every one before the test ends.
    EXPECT_EQ(LookupOpen(), 0) << "lookup instances left open";
    host::unregisterStaticView(host::viewIdFromText(qxtfld::kLookupViewId));
    host::lnkCloseSession(session_);
    host::sessionClose(session_);
    // The previous data directory is restored only when one was set.
    if (!previousDir_.empty()) host::dbSetDirectory(previousDir_);
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    std::filesystem::remove_all(dir_, ec);
  }

  static host::RotoRequest Req(int32_t op, void* lpv = nullptr) {
    host::RotoRequest r{};
    r.op = op;
    r.lpv = lpv;
    return r;
  }

  // Every call passes only the header size as the request size.
  int16_t Roto(host::RotoRequest* r) { return plugin_->roto(r, host::kRotoHeaderSize); }

  ViewInstance* Open(int32_t flags = 0) {
    host::RotoRequest r = Req(host::OP_INSTANCE_OPEN);
    r.lParam = static_cast<intptr_t>(session_);
    r.wParam = link_;
    r.lField = flags;
    // EXPECT rather than ASSERT, so a failed open still returns whatever the view left in lpv,
    // which callers check against null.
    EXPECT_EQ(Roto(&r), 0);
    return static_cast<ViewInstance*>(r.lpv);
  }

  int16_t Close(ViewInstance* v) {
    host::RotoRequest r = Req(host::OP_CLOSE, v);
    return Roto(&r);
  }

  // An operation with no arguments (10, 13, -10200 ...); lField as given.
  int16_t Op(ViewInstance* v, int32_t op, int32_t lField = 0) {
    host::RotoRequest r = Req(op, v);
    r.lField = lField;
    return Roto(&r);
  }

  int16_t Put(ViewInstance* v, int32_t field, const void* value, int32_t size,
              bool verify = false) {
    host::RotoRequest r = Req(host::OP_PUT, v);
    r.lField = field;
    r.lpArg1 = const_cast<void*>(value);
    r.lParam = size;
    // The verify flag travels in wParam as 1 or 0, and the value's size in lParam.
    r.wParam = verify ? 1 : 0;
    return Roto(&r);
  }

  int16_t PutText(ViewInstance* v, int32_t field, const std::string& text, bool verify = false) {
    // Passes the text's length without its NUL.
    return Put(v, field, text.c_str(), static_cast<int32_t>(text.size()), verify);
  }

  template <typename T>
  int16_t PutValue(ViewInstance* v, int32_t field, T value, bool verify = false) {
    return Put(v, field, &value, sizeof value, verify);
  }

  int16_t Get(ViewInstance* v, int32_t field, void* buf, int32_t size) {
    host::RotoRequest r = Req(host::OP_GET, v);
    r.lField = field;
    r.lpArg1 = buf;
    r.lParam = size;
    return Roto(&r);
  }

  std::string GetText(ViewInstance* v, int32_t field, int32_t size) {
    // The '?' fill exposes any byte the view does not write.
    std::string out(static_cast<size_t>(size), '?');
    EXPECT_EQ(Get(v, field, out.data(), size), 0);
    return out;
  }

  template <typename T>
  T GetValue(ViewInstance* v, int32_t field) {
    T out{};
    EXPECT_EQ(Get(v, field, &out, sizeof out), 0);
    return out;
  }

  std::vector<host::Message> Messages() { return host::msgAll(session_); }
  void ClearMessages() { host::msgClear(session_); }

  // The one message posted since the last clear (fails the test otherwise).
  host::Message OnlyMessage() {
    auto msgs = Messages();
    EXPECT_EQ(msgs.size(), 1u);
    host::msgClear(session_);
    // Messages are cleared whatever their count, so a wrong count fails only once. With no
    // message, a default Message is returned.
    return msgs.empty() ? host::Message{} : msgs[0];
  }

  FieldPlugin* plugin_ = nullptr;
  host::SessionId session_ = 0;
  host::LinkId link_ = 0;
  int64_t baseline_ = 0;
  std::filesystem::path dir_;
  std::string previousDir_;
  // One counter is shared by every test in the process; together with the pid it names each
  // directory.
  static inline int counter_ = 0;
};

}  // namespace tmpl::testing

#endif  // TEMPLATE_FIELD_TESTING_H
