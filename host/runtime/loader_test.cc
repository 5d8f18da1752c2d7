// The loader: each check with its message, reference counts, the build a
// plug-in answers, in-process views and the base of an extension.
#include <sqlite3.h>

#include <fstream>

#include "host/date.h"
#include "runtime_testing.h"

namespace host {
namespace {

using LoaderTest = RuntimeTest;

constexpr uint32_t kQX9992 = viewIdFromText("QX9992");

// Points the loader at a private plug-in directory holding `files` (copies
// of the build's plug-ins under their own names) and a file that is no
// shared object.
class LoaderFailureTest : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    plugins_ = dir_ + "/plugins";
    std::filesystem::create_directory(plugins_);
    for (const char* f : {"librawview.so", "librawview_noroto.so", "librawview_badid.so"}) {
      std::filesystem::copy_file(std::string(KLV_PLUGIN_DIR) + "/" + f, plugins_ + "/" + f);
    }
    std::ofstream(plugins_ + "/libtext.so") << "this is not a shared object\n";
    std::filesystem::create_directory(plugins_ + "/libdir.so");
    setenv("KLV_PLUGIN_DIR", plugins_.c_str(), 1);
  }
  std::string plugins_;
};

struct FailureCase {
  const char* module;  // registered for QX9992
  Status status;
  const char* message;  // part of the posted message
};

TEST_F(LoaderFailureTest, EachCheckFailsWithItsMessageAndLeavesNothingLoaded) {
  const FailureCase cases[] = {
      {"libmissing.so", HOST_MODULE_MISSING, "does not exist"},
      {"libdir.so", HOST_MODULE_MISSING, "does not exist"},
      {"libtext.so", HOST_MODULE_LOAD, "does not load"},
      {"librawview_noroto.so", HOST_MODULE_ENTRY, "does not export the entry point rotoEntry"},
      {"librawview_badid.so", HOST_MODULE_IDENTIFY, "does not identify itself"},
  };
  for (const FailureCase& c : cases) {
    msgClear(session_);
    ASSERT_EQ(rvRegister(session_, kQX9992, c.module, 0), 0);
    RvHandle rvh = 12345;
    EXPECT_EQ(rvLoad(session_, kQX9992, &rvh), c.status) << c.module;
    EXPECT_EQ(rvh, 0u) << c.module;
    EXPECT_EQ(rvLoadedCount(), 0) << c.module;
    const std::string text = messages();
    EXPECT_EQ(msgCount(session_), 1) << text;
    EXPECT_NE(text.find("View QX9992: "), std::string::npos) << text;
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    EXPECT_NE(text.find(plugins_ + "/" + c.module), std::string::npos) << text;
  }
  // The files themselves are not held open: a good module still loads.
  RvHandle rvh = 0;
  ASSERT_EQ(rvLoad(session_, kRawId, &rvh), 0);
  rvRelease(rvh);
}

TEST_F(LoaderTest, UnregisteredViewAndBadModuleName) {
  RvHandle rvh = 0;
  EXPECT_EQ(rvLoad(session_, kQX9992, &rvh), HOST_VIEW_UNKNOWN);
  EXPECT_NE(messages().find("View QX9992: the view is not registered"), std::string::npos);

  // A row written past rvRegister (by hand) is still checked at load.
  msgClear(session_);
  std::string cmd = "UPDATE VIEWREG SET MODULE='../lib/librawview.so' WHERE VIEWID='QX9991'";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ + "/system.db").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, cmd.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  EXPECT_EQ(rvLoad(session_, kRawId, &rvh), HOST_MODULE_NAME);
  EXPECT_NE(messages().find("is not a plain file name"), std::string::npos);
  EXPECT_EQ(rvLoadedCount(), 0);
}

TEST_F(LoaderTest, ReferenceCountsShareOneRecord) {
  RvHandle a = 0, b = 0;
  ASSERT_EQ(rvLoad(session_, kRawId, &a), 0);
  ASSERT_EQ(rvLoad(session_, kRawId, &b), 0);
  EXPECT_EQ(a, b);
  EXPECT_EQ(rvRefCount(a), 2);
  EXPECT_EQ(rvLoadedCount(), 1);

  // An open instance holds a reference of its own.
  ViewHandle view = 0;
  ASSERT_EQ(viewOpen(a, session_, 1, &view), 0);
  EXPECT_EQ(rvRefCount(a), 3);
  rvRelease(a);
  rvRelease(b);
  EXPECT_EQ(rvRefCount(a), 1);
  EXPECT_EQ(getInt(a, view, 1), 0);
  EXPECT_EQ(viewClose(a, view), 0);

  // The last reference unloads; the handle is then stale and ignored.
  EXPECT_EQ(rvRefCount(a), 0);
  EXPECT_EQ(rvLoadedCount(), 0);
  rvRelease(a);
  EXPECT_EQ(rvViewId(a), 0u);
  char version[3];
  EXPECT_EQ(rvTemplateVersion(a, version, nullptr), HOST_BAD_HANDLE);
}

TEST_F(LoaderTest, BuildLevelAndDescription) {
  RvHandle rvh = 0;
  ASSERT_EQ(rvLoad(session_, kRawId, &rvh), 0);
  char version[3] = {};
  unsigned char date[5] = {};
  ASSERT_EQ(rvTemplateVersion(rvh, version, date), 0);
  EXPECT_EQ(std::string(version, 3), "63A");
  int32_t ymd = 0;
  ASSERT_EQ(dateUnpack(date, &ymd), 0);
  EXPECT_EQ(ymd, 20140815);

  char level[4] = {};
  EXPECT_EQ(rvIdentify(rvh, session_, ID_LEVEL, level, 3, nullptr), 0);
  EXPECT_STREQ(level, "56A");
  char text[8];
  EXPECT_EQ(rvIdentify(rvh, session_, ID_DESCRIPTION, text, sizeof text, nullptr), 0);
  EXPECT_STREQ(text, "Raw tes");
  EXPECT_EQ(rvIdentify(rvh, session_, 99, text, sizeof text, nullptr), VIEW_NOT_SUPPORTED);
  rvRelease(rvh);
}

TEST_F(LoaderTest, PluginThatDoesNotAnswerItsBuildStillLoads) {
  ASSERT_EQ(rvRegister(session_, kQX9992, "librawview_old.so", 0), 0);
  RvHandle rvh = 0;
  ASSERT_EQ(rvLoad(session_, kQX9992, &rvh), 0);
  char version[3] = {'4', '1', 'A'};
  EXPECT_EQ(rvTemplateVersion(rvh, version, nullptr), VIEW_NOT_SUPPORTED);
  EXPECT_EQ(std::string(version, 3), "41A");  // the caller's preset stays
  rvRelease(rvh);
}

TEST_F(LoaderTest, ExtensionServesTheAccountViewOverItsBase) {
  // GL0110 resolves to the extension module; its base is GL0001.
  const uint32_t gl0110 = viewIdFromText("GL0110"), gl0001 = viewIdFromText("GL0001");
  ASSERT_EQ(rvRegister(session_, gl0110, "librawview.so", gl0001), 0);
  RvHandle rvh = 0;
  ASSERT_EQ(rvLoad(session_, gl0110, &rvh), 0);
  EXPECT_EQ(rvViewId(rvh), gl0110);
  EXPECT_EQ(rvBaseView(rvh), gl0001);
  RvHandle raw = 0;
  ASSERT_EQ(rvLoad(session_, kRawId, &raw), 0);
  EXPECT_NE(raw, rvh);
  EXPECT_EQ(rvBaseView(raw), 0u);
  rvRelease(raw);
  rvRelease(rvh);
}

// An in-process view whose identifyEntry loads its own ID again: the loop
// is refused instead of recursing.
int16_t loopingIdentify(RotoRequest* r, int32_t) {
  RvHandle rvh = 0;
  Status s = rvLoad(static_cast<SessionId>(reinterpret_cast<uintptr_t>(r->lpv)),
                    viewIdFromText("GL0005"), &rvh);
  return s == 0 ? 0 : s;
}
int16_t plainRoto(RotoRequest*, int32_t) { return VIEW_NOT_SUPPORTED; }

TEST_F(LoaderTest, InProcessViewsAndLoops) {
  const uint32_t gl0005 = viewIdFromText("GL0005");
  ASSERT_EQ(registerStaticView(gl0005, loopingIdentify, plainRoto), 0);
  RvHandle rvh = 0;
  EXPECT_EQ(rvLoad(session_, gl0005, &rvh), HOST_MODULE_IDENTIFY);
  EXPECT_NE(messages().find("already being loaded"), std::string::npos);
  EXPECT_EQ(rvLoadedCount(), 0);
  unregisterStaticView(gl0005);
}

}  // namespace
}  // namespace host
