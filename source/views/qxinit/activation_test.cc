// The activation stages on the sample installation, driven through the
// runtime: a fresh activation, running it again, a company whose QXAMF the
// account view made already, deactivation (also of a view whose tables are
// only partly there), a new activation that keeps existing data, and one
// that fails part-way and leaves nothing of itself.
#include "activation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/apprec.h"
#include "host/message.h"
#include "host/runtime.h"
#include "host/table.h"
#include "init_testing.h"
#include "init_view.h"

namespace qxinit::testing {
namespace {

class ActivationTest : public tmpl::testing::SampleInstallTest {
 protected:
  static void SetUpTestSuite() {
    SetUpInstallation("qxinit_act", ProductViews(), {}, {"SAMINC", "SAMLTD", "SAMEUR"});
  }

  // One run in company c of the suite.
  struct Company {
    Company(int c) : org(companies_[c]), link(links_[c]), views(session_, link) {
      EXPECT_EQ(host::apprOpen(session_, org, &apprec), 0);
      run.desc = &kView;
      run.session = session_;
      run.link = link;
      run.apprec = apprec;
      run.views = &views;
    }
    ~Company() { host::apprClose(apprec); }
    host::Status Activate() {
      host::Status s = NewActivation(run);
      if (!host::isError(s)) s = WriteAppRecords(run);
      return s;
    }
    // Every table of entries first..last exists (all) / none does.
    bool AllPresent(int first, int last) {
      for (int e = first; e <= last; ++e) {
        bool all = false, any = false;
        if (ProbeViewTables(run, e, &all, &any) != 0 || !all) return false;
      }
      return true;
    }
    bool NonePresent(int first, int last) {
      for (int e = first; e <= last; ++e) {
        bool all = false, any = true;
        if (ProbeViewTables(run, e, &all, &any) != 0 || any) return false;
      }
      return true;
    }
    const char* org;
    host::LinkId link;
    DirectSubviews views;
    host::AppRecHandle apprec = 0;
    ActivationRun run;
  };

  int16_t OptionsUnits(host::LinkId link) {
    View v = Open("QX0001", link);
    int16_t units = -1;
    EXPECT_EQ(host::viewInit(v.rvh, v.view), 0);
    EXPECT_EQ(host::viewRead(v.rvh, v.view), 0);
    EXPECT_EQ(host::viewGet(v.rvh, v.view, 10, &units, sizeof units), 0);
    return units;
  }
};

// The tables of every view, the predefined records, QXAMF one row per
// account, both application records; no error message. Running it again
// changes nothing and posts nothing.
TEST_F(ActivationTest, FreshActivationMakesEverythingAndRunningItAgainChangesNothing) {
  Company co(0);
  ASSERT_TRUE(co.NonePresent(0, kEntryAccounts));
  EXPECT_EQ(AppRecordText(session_, "QX", co.org), "");

  ASSERT_EQ(co.Activate(), 0) << ::testing::PrintToString(TakeMessageTexts());
  EXPECT_TRUE(Errors(TakeMessages()).empty());
  EXPECT_TRUE(co.AllPresent(0, kEntryAccounts));
  const int64_t accounts = RowCount(co.link, "GLAMF");
  ASSERT_GT(accounts, 0);
  EXPECT_EQ(RowCount(co.link, "QXAMF"), accounts);
  EXPECT_EQ(RowCount(co.link, "QXOPT"), 1);
  EXPECT_EQ(RowCount(co.link, "QXMSG"), 1);   // DEFAULT
  EXPECT_GE(RowCount(co.link, "QXROWH"), 3);  // BS, IS, SCF
  EXPECT_GE(RowCount(co.link, "QXCOLH"), 1);
  EXPECT_GE(RowCount(co.link, "QXREPT"), 1);
  EXPECT_EQ(RowCount(co.link, "QXLINE"), 0);
  EXPECT_EQ(AppRecordText(session_, "QX", co.org), "69A/4");
  EXPECT_EQ(AppRecordText(session_, "GL", co.org), "69A/4");

  const char* counted[] = {"QXAMF", "QXOPT", "QXMSG", "QXROWH", "QXROWD", "QXCOLH", "QXREPT"};
  std::vector<int64_t> before;
  for (const char* t : counted) before.push_back(RowCount(co.link, t));
  ASSERT_EQ(co.Activate(), 0);
  EXPECT_TRUE(TakeMessages().empty());
  for (size_t i = 0; i < std::size(counted); ++i)
    EXPECT_EQ(RowCount(co.link, counted[i]), before[i]) << counted[i];
  EXPECT_EQ(AppRecordText(session_, "QX", co.org), "69A/4");
}

// A company prepared as `company create` does it (the account view's
// tables made and filled first) activates without a single error: the
// accounts that have their QXAMF row are skipped.
TEST_F(ActivationTest, CompanyWithAccountExtensionActivatesWithoutErrors) {
  Company co(1);
  host::RvHandle rvh = 0;
  ASSERT_EQ(host::rvLoad(session_, host::viewIdFromText("GL0110"), &rvh), 0);
  ASSERT_EQ(host::viewCreate(rvh, session_, co.link), 0);
  host::rvRelease(rvh);
  const int64_t accounts = RowCount(co.link, "GLAMF");
  ASSERT_EQ(RowCount(co.link, "QXAMF"), accounts);
  TakeMessages();

  ASSERT_EQ(co.Activate(), 0);
  EXPECT_TRUE(Errors(TakeMessages()).empty());
  EXPECT_EQ(RowCount(co.link, "QXAMF"), accounts);
  EXPECT_TRUE(co.AllPresent(0, kEntryAccounts));
}

// Deactivation drops every product table, also the one left of a view
// whose tables are only partly there; QXAMF, the accounts and the GL
// record stay; the QX record goes. Deactivating again posts nothing, and
// activating again makes everything anew.
TEST_F(ActivationTest, DeactivationDropsEveryProductTableAndActivationMakesThemAgain) {
  Company co(1);
  ASSERT_EQ(co.Activate(), 0);
  TakeMessages();
  // QX0401 keeps two tables: leave only one of them.
  ASSERT_EQ(host::tblDropByName(co.link, "QXHEAD2"), 0);
  ASSERT_TRUE(TableExists(co.link, "QXHEAD"));

  ASSERT_EQ(Deactivate(co.run), 0);
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_TRUE(co.NonePresent(0, kProductViews - 1));
  EXPECT_FALSE(TableExists(co.link, "QXHEAD"));
  EXPECT_TRUE(TableExists(co.link, "QXAMF"));
  EXPECT_TRUE(TableExists(co.link, "GLAMF"));
  EXPECT_EQ(AppRecordText(session_, "QX", co.org), "");
  EXPECT_EQ(AppRecordText(session_, "GL", co.org), "69A/4");

  ASSERT_EQ(Deactivate(co.run), 0);
  EXPECT_TRUE(TakeMessages().empty());

  ASSERT_EQ(co.Activate(), 0);
  EXPECT_TRUE(Errors(TakeMessages()).empty());
  EXPECT_TRUE(co.AllPresent(0, kEntryAccounts));
  EXPECT_EQ(RowCount(co.link, "QXAMF"), RowCount(co.link, "GLAMF"));
  EXPECT_EQ(AppRecordText(session_, "QX", co.org), "69A/4");
}

// A new activation in a company where some views' tables exist makes only
// the missing ones and keeps the data of the others.
TEST_F(ActivationTest, NewActivationKeepsExistingTablesAndTheirData) {
  Company co(2);
  ASSERT_EQ(co.Activate(), 0);
  // The options record changed by a user; the totals view's tables gone.
  View opt = Open("QX0001", co.link);
  ASSERT_EQ(host::viewInit(opt.rvh, opt.view), 0);
  ASSERT_EQ(host::viewRead(opt.rvh, opt.view), 0);
  const int16_t centimetres = 2;
  ASSERT_EQ(host::viewPut(opt.rvh, opt.view, 10, &centimetres, sizeof centimetres, true), 0);
  ASSERT_EQ(host::viewUpdate(opt.rvh, opt.view), 0);
  ASSERT_EQ(DropViewTables(co.run, EntryOf("QX0405")), 0);
  ASSERT_FALSE(co.AllPresent(EntryOf("QX0405"), EntryOf("QX0405")));
  // The record says not active: the next run is a new activation.
  host::AppRecord rec{};
  std::memcpy(rec.app, "QX", 2);
  std::memcpy(rec.seq, "00", 2);
  std::memcpy(rec.product, "QX", 2);
  ASSERT_EQ(host::apprDelete(co.apprec, &rec), 0);
  TakeMessages();

  ASSERT_EQ(co.Activate(), 0);
  EXPECT_TRUE(Errors(TakeMessages()).empty());
  EXPECT_TRUE(co.AllPresent(0, kEntryAccounts));
  EXPECT_EQ(OptionsUnits(co.link), centimetres);
  EXPECT_EQ(RowCount(co.link, "QXOPT"), 1);
}

// A new activation that fails part-way leaves nothing of itself: here the
// report specifications' second table stands alone, so that their create
// is refused after the views before them were made; those are gone again
// and the table that was there stays.
TEST_F(ActivationTest, NewActivationThatFailsLeavesNothingOfItself) {
  Company co(2);
  ASSERT_EQ(co.Activate(), 0);
  const int specs = EntryOf("QX0190");
  for (int e = 0; e < kProductViews; ++e) {
    if (e == specs) continue;
    ASSERT_EQ(DropViewTables(co.run, e), 0) << kSubviewIds[e];
  }
  ASSERT_EQ(host::tblDropByName(co.link, "QXREPT"), 0);
  ASSERT_TRUE(TableExists(co.link, "QXREPT2"));
  ASSERT_TRUE(co.NonePresent(0, specs - 1));
  TakeMessages();

  EXPECT_TRUE(host::isError(NewActivation(co.run)));
  EXPECT_FALSE(Errors(TakeMessages()).empty());
  EXPECT_TRUE(co.NonePresent(0, specs - 1));
  EXPECT_FALSE(TableExists(co.link, "QXREPT"));
  EXPECT_TRUE(TableExists(co.link, "QXREPT2"));
}

}  // namespace
}  // namespace qxinit::testing
