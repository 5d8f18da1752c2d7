// Test support for the template's tests (included by *_test.cc only).
//
// QxTestPlugin loads the test view's module libqxtest.so through dlopen and
// resolves its two exported entry points; TemplateTest gives each test a
// fresh host session and remembers the allocator's live count.
#ifndef TEMPLATE_TESTING_H
#define TEMPLATE_TESTING_H

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/alloc.h"
#include "host/message.h"
#include "host/roto.h"
#include "host/session.h"
#include "host/text.h"
#include "instance.h"

namespace tmpl::testing {

inline const char* kPluginPath = KLV_PLUGIN_DIR "/libqxtest.so";

// The test view's module, loaded once per process.
struct QxTestPlugin {
  void* handle = nullptr;
  host::EntryPoint identify = nullptr;
  host::EntryPoint roto = nullptr;

  static QxTestPlugin& Get() {
    static QxTestPlugin p = Load();
    return p;
  }

 private:
  static QxTestPlugin Load() {
    QxTestPlugin p;
    p.handle = dlopen(kPluginPath, RTLD_NOW | RTLD_LOCAL);
    if (p.handle == nullptr) return p;
    p.identify = reinterpret_cast<host::EntryPoint>(dlsym(p.handle, host::kIdentifyEntryName));
    p.roto = reinterpret_cast<host::EntryPoint>(dlsym(p.handle, host::kRotoEntryName));
    return p;
  }
};

// A request record with the common fields set.
// A request on the test link (link 1, the company link the test
// environment prepares, see table_env_test.cc).
inline constexpr uint32_t kTestLink = 1;
inline host::RotoRequest Request(int32_t op, void* lpv = nullptr) {
  host::RotoRequest r{};
  r.op = op;
  r.lpv = lpv;
  r.wParam = kTestLink;
  return r;
}

// Formats a resource message text the way the host fills its %s slots.
inline std::string Formatted(int32_t number, std::vector<std::string> args) {
  std::string fmt = host::textGet(host::kAppQX, number), out;
  size_t next = 0;
  for (size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] == '%' && i + 1 < fmt.size() && fmt[i + 1] == 's') {
      if (next < args.size()) out += args[next];
      ++next;
      ++i;
    } else if (fmt[i] == '%' && i + 1 < fmt.size() && fmt[i + 1] == '%') {
      out += '%';
      ++i;
    } else {
      out += fmt[i];
    }
  }
  return out;
}

class TemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plugin_ = &QxTestPlugin::Get();
    ASSERT_NE(plugin_->handle, nullptr) << dlerror();
    ASSERT_NE(plugin_->roto, nullptr);
    ASSERT_NE(plugin_->identify, nullptr);
    session_ = host::sessionOpen("TESTER", "SAMLTD");
    ASSERT_NE(session_, 0u);
    baseline_ = host::memLiveCount();
  }
  void TearDown() override {
    host::memFailAt(0);
    host::sessionClose(session_);
  }

  int16_t Roto(host::RotoRequest* r, int32_t size = host::kRotoHeaderSize) {
    return plugin_->roto(r, size);
  }
  int16_t Identify(host::RotoRequest* r, int32_t size = host::kRotoHeaderSize) {
    return plugin_->identify(r, size);
  }

  // Opens an instance through InstanceOpen with `flags` and a host view
  // handle; fails the test on an error.
  ViewInstance* Open(int32_t flags = 0, intptr_t hostView = 0x5157) {
    host::RotoRequest r = Request(host::OP_INSTANCE_OPEN);
    r.lParam = session_;
    r.wParam = 1;
    r.lField = flags;
    r.lpArg1 = reinterpret_cast<void*>(hostView);
    int16_t s = Roto(&r);
    EXPECT_EQ(s, 0);
    return static_cast<ViewInstance*>(r.lpv);
  }

  int16_t Close(ViewInstance* v) {
    host::RotoRequest r = Request(host::OP_CLOSE, v);
    return Roto(&r);
  }

  int16_t Put(ViewInstance* v, int32_t field, const void* value, int32_t size) {
    host::RotoRequest r = Request(host::OP_PUT, v);
    r.lField = field;
    r.lpArg1 = const_cast<void*>(value);
    r.lParam = size;
    return Roto(&r);
  }

  int16_t PutText(ViewInstance* v, int32_t field, const std::string& text) {
    return Put(v, field, text.c_str(), static_cast<int32_t>(text.size()));
  }

  int16_t Get(ViewInstance* v, int32_t field, void* buf, int32_t size) {
    host::RotoRequest r = Request(host::OP_GET, v);
    r.lField = field;
    r.lpArg1 = buf;
    r.lParam = size;
    return Roto(&r);
  }

  int16_t Subscribe(ViewInstance* v, host::NotifyCallback cb, intptr_t context, int32_t flags = 0) {
    host::RotoRequest r = Request(host::OP_INSTANCE_NOTIFY, v);
    r.lpArg1 = reinterpret_cast<void*>(cb);
    r.lpArg2 = reinterpret_cast<void*>(context);
    r.lField = flags;
    return Roto(&r);
  }

  std::vector<host::Message> Messages() { return host::msgAll(session_); }

  QxTestPlugin* plugin_ = nullptr;
  host::SessionId session_ = 0;
  int64_t baseline_ = 0;
};

}  // namespace tmpl::testing

#endif  // TEMPLATE_TESTING_H
