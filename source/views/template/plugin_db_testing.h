// Test support for tests that drive a test view's module on a database
// (table layer, records, stamps, two-table and build-variant tests;
// included by *_test.cc only).
//
// ViewModule loads a test view's module through dlopen and resolves its
// two entry points; PluginDbTest gives each test a fresh data directory in
// a temporary folder, a session and a company link on it, and drives view
// operations through the module's rotoEntry.
#ifndef TEMPLATE_PLUGIN_DB_TESTING_H
#define TEMPLATE_PLUGIN_DB_TESTING_H

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host/alloc.h"
#include "host/link.h"
#include "host/message.h"
#include "host/roto.h"
#include "host/session.h"
#include "instance.h"

namespace tmpl::testing {

// A view module loaded once per process by its file name in the plug-in
// directory.
struct ViewModule {
  void* handle = nullptr;
  host::EntryPoint identify = nullptr;
  host::EntryPoint roto = nullptr;

  static const ViewModule& Get(const std::string& file) {
    static std::map<std::string, ViewModule> loaded;
    auto it = loaded.find(file);
    if (it != loaded.end()) return it->second;
    ViewModule m;
    m.handle = dlopen((std::string(KLV_PLUGIN_DIR) + "/" + file).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m.handle != nullptr) {
      m.identify = reinterpret_cast<host::EntryPoint>(dlsym(m.handle, host::kIdentifyEntryName));
      m.roto = reinterpret_cast<host::EntryPoint>(dlsym(m.handle, host::kRotoEntryName));
    }
    return loaded.emplace(file, m).first->second;
  }
};

class PluginDbTest : public ::testing::Test {
 protected:
  // The module the fixture drives; set by the derived fixture.
  explicit PluginDbTest(const char* file) : file_(file) {}

  void SetUp() override {
    module_ = &ViewModule::Get(file_);
    ASSERT_NE(module_->roto, nullptr) << file_ << ": " << dlerror();
    static std::atomic<int> counter{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("klv_views_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    std::string error;
    previousDir_ = host::dbDirectory();
    ASSERT_EQ(host::dbCreateDirectory(dir_.string(), &error), 0) << error;
    session_ = NewSession("TESTER");
    ASSERT_EQ(host::lnkOpen(session_, "SAMLTD", true, &link_), 0);
  }

  void TearDown() override {
    host::memFailAt(0);
    for (host::SessionId s : sessions_) {
      host::lnkCloseSession(s);
      host::sessionClose(s);
    }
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

  int16_t Roto(host::RotoRequest* r) { return module_->roto(r, host::kRotoHeaderSize); }
  int16_t Identify(host::RotoRequest* r) { return module_->identify(r, host::kRotoHeaderSize); }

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

  // InstanceOpen for `session` on `link` with `flags`; *status receives the
  // answer.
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
  int16_t Get(ViewInstance* v, int32_t field, void* buf, int32_t size) {
    host::RotoRequest r{};
    r.op = host::OP_GET;
    r.lpv = v;
    r.lField = field;
    r.lpArg1 = buf;
    r.lParam = size;
    return Roto(&r);
  }
  // The text field's value without trailing blanks.
  std::string GetText(ViewInstance* v, int32_t field, int32_t size) {
    std::string s(static_cast<size_t>(size), '\0');
    EXPECT_EQ(Get(v, field, s.data(), size), 0);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }

  int16_t Order(ViewInstance* v, int32_t key) {
    host::RotoRequest r{};
    r.op = host::OP_ORDER;
    r.lpv = v;
    r.lParam = key;
    return Roto(&r);
  }
  int16_t Browse(ViewInstance* v, const char* filter, bool ascending = true) {
    host::RotoRequest r{};
    r.op = host::OP_BROWSE;
    r.lpv = v;
    r.lpArg1 = const_cast<char*>(filter);
    r.wParam = ascending ? 1 : 0;
    return Roto(&r);
  }
  int16_t FilterDelete(ViewInstance* v, const char* filter, int32_t flags) {
    host::RotoRequest r{};
    r.op = host::OP_FILTER_DELETE;
    r.lpv = v;
    r.lpArg1 = const_cast<char*>(filter);
    r.lField = flags;
    return Roto(&r);
  }
  // Operation 12: the 32-bit answer, or -1 when the operation failed.
  int32_t Dirty(ViewInstance* v) {
    host::RotoRequest r{};
    r.op = host::OP_DIRTY;
    r.lpv = v;
    int32_t out = -1;
    r.lpArg1 = &out;
    return Roto(&r) == 0 ? out : -1;
  }

  // The message numbers on the session's message stack.
  std::vector<int32_t> MessageNumbers() {
    std::vector<int32_t> out;
    for (const host::Message& m : host::msgAll(session_)) out.push_back(m.number);
    return out;
  }

  const char* file_;
  const ViewModule* module_ = nullptr;
  std::filesystem::path dir_;
  std::string previousDir_;
  host::SessionId session_ = 0;
  host::LinkId link_ = 0;
  std::vector<host::SessionId> sessions_;
};

}  // namespace tmpl::testing

#endif  // TEMPLATE_PLUGIN_DB_TESTING_H
