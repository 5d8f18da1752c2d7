// The upgrade steps and their runner (upgrade.h).
//
// Map:
//   version table        kFirstSteps, FirstUpgradeStep, VersionBefore
//   field definitions    Field, the step 3 page-range family
//   the steps            kStep1 .. kFinal, kUpgradeSteps
//   running them         AddMissingFields, RunChange, RunUpgrade
#include "upgrade.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/message.h"
#include "template/messages.h"
#include "template/table_layer.h"

namespace qxinit {
namespace {

using host::FieldEntry;
using host::kTypeInt16;
using host::kTypeText;

// --- version table -----------------------------------------------------------

struct FirstStep {
  // Three characters and a NUL. VersionBefore copies all four bytes, so the caller's buffer ends
  // NUL-terminated, while lookups compare only the first three.
  char version[4];
  int16_t level;
  // The step to start from. Several rows can share one: step 6 for 65A/3, 66A/0 and 67A/0, and
  // step 15 for 68A/4 through 69A/3.
  int step;
};

// Stored version and level -> first step. The first row naming a step is
// the one written when that step is next.
constexpr FirstStep kFirstSteps[] = {
    {"64A", 0, 1},  {"64A", 1, 2},  {"65A", 0, 3},  {"65A", 1, 4},  {"65A", 2, 5},  {"65A", 3, 6},
    {"66A", 0, 6},  {"67A", 0, 6},  {"67A", 1, 7},  {"67A", 2, 8},  {"67A", 3, 9},  {"67A", 4, 10},
    {"68A", 0, 11}, {"68A", 1, 12}, {"68A", 2, 13}, {"68A", 3, 14}, {"68A", 4, 15}, {"69A", 0, 15},
    {"69A", 1, 15}, {"69A", 2, 15}, {"69A", 3, 15},
};

// --- field definitions -------------------------------------------------------

constexpr FieldEntry Field(const char* name, uint16_t offset, uint16_t size, uint16_t type) {
  FieldEntry f{};
  // Names are fixed-width and space-padded with no terminator, and a longer name is cut at 10
  // characters.
  for (int i = 0; i < 10; ++i) f.name[i] = ' ';
  for (int i = 0; i < 10 && name[i] != '\0'; ++i) f.name[i] = name[i];
  f.offset = offset;
  f.wLength = size;
  f.type = type;
  // Every entry built here is an integer or a text, so none has decimal places.
  f.decimals = 0;
  return f;
}
// A 2-byte, 16-bit integer field at `offset`.
constexpr FieldEntry Int(const char* name, uint16_t offset) {
  return Field(name, offset, 2, kTypeInt16);
}
// A text field of `size` bytes at `offset`.
constexpr FieldEntry Text(const char* name, uint16_t offset, uint16_t size) {
  return Field(name, offset, size, kTypeText);
}

// The 45 page-range fields of step 3, 2 bytes apart from `first`:
// PRINTPG1..10, PRNTPGFR1..10, PRNTPGTO1..10, PRNTCPG1..5, PRNTCPFR1..5,
// PRNTCPTO1..5.
constexpr int kPageFields = 45;
// Fields are numbered from 1 within each family, but n counts across all families, so the offsets
// run on without gaps. With first 2576, PRINTPG1 is at 2576, PRINTPG10 at 2594, PRNTPGFR1 at 2596,
// and PRNTCPTO5, the 45th, at 2664.
constexpr std::array<FieldEntry, kPageFields> PageFields(uint16_t first) {
  struct Family {
    const char* prefix;
    int count;
  };
  constexpr Family kFamilies[] = {{"PRINTPG", 10}, {"PRNTPGFR", 10}, {"PRNTPGTO", 10},
                                  {"PRNTCPG", 5},  {"PRNTCPFR", 5},  {"PRNTCPTO", 5}};
  std::array<FieldEntry, kPageFields> out{};
  int n = 0;
  for (const Family& f : kFamilies) {
    for (int i = 1; i <= f.count; ++i) {
      // Ten name characters plus a NUL. The longest names here, PRNTPGFR10 and PRNTPGTO10, fill
      // all ten.
      char name[11] = {};
      int len = 0;
      while (f.prefix[len] != '\0') {
        name[len] = f.prefix[len];
        ++len;
      }
      // Only i == 10 reaches this and writes the "1" of "10". The next line writes the units
      // digit.
      if (i >= 10) name[len++] = static_cast<char>('0' + i / 10);
      name[len++] = static_cast<char>('0' + i % 10);
      out[n] = Int(name, static_cast<uint16_t>(first + 2 * n));
      ++n;
    }
  }
  return out;
}

// --- the steps -----------------------------------------------------------------

using C = UpgradeChange;

// Three 250-byte texts lie end to end at 3196, 3446 and 3696. The last ends at 3946, where step 5
// puts SWAMOUNT.
constexpr FieldEntry kRowFormulas[] = {Text("FORMULA1", 3196, 250), Text("FORMULA2", 3446, 250),
                                       Text("FORMULA3", 3696, 250)};
// FORMULA5 is only 24 bytes, so it ends at 3666, where step 3 puts SWINCNONP.
constexpr FieldEntry kColFormulas[] = {Text("FORMULA1", 2642, 250), Text("FORMULA2", 2892, 250),
                                       Text("FORMULA3", 3142, 250), Text("FORMULA4", 3392, 250),
                                       Text("FORMULA5", 3642, 24)};
// The last member of each change is the anchor, the stored field the new ones are placed after.
constexpr C kStep1[] = {{C::kAddFields, "QXROWD", kRowFormulas, 3, "NUMDECIMAL"},
                        {C::kAddFields, "QXCOLD", kColFormulas, 5, "BDRBGBLU10"}};

// Tables that are already gone are skipped by RunChange, so running this step again does no harm.
constexpr C kStep2[] = {{C::kDropTable, "QXHDR6", nullptr, 0, nullptr},
                        {C::kDropTable, "QXHDR7", nullptr, 0, nullptr},
                        {C::kDropTable, "QXHDR8", nullptr, 0, nullptr},
                        {C::kDropTable, "QXHDR9", nullptr, 0, nullptr},
                        {C::kDropTable, "QXHDR10", nullptr, 0, nullptr}};

constexpr FieldEntry kColNonPosting[] = {Int("SWINCNONP", 3666)};
constexpr FieldEntry kReptCube[] = {Int("SWCUBE", 3785)};
// Two blocks of 45 page fields, 90 bytes each, computed at compile time. Their data() pointers
// stay valid because the arrays have static storage.
constexpr auto kRept2Pages = PageFields(2576);
constexpr auto kHead2Pages = PageFields(2498);
// Anchors can be fields an earlier step adds, such as FORMULA5 from step 1 here, so the steps rely
// on running in order.
constexpr C kStep3[] = {{C::kCreateView, "QX0410", nullptr, 0, nullptr},
                        {C::kDropTable, "QXLINE", nullptr, 0, nullptr},
                        {C::kCreateView, "QX0400", nullptr, 0, nullptr},
                        {C::kAddFields, "QXCOLD", kColNonPosting, 1, "FORMULA5"},
                        {C::kAddFields, "QXREPT", kReptCube, 1, "CUSTCOL16"},
                        {C::kAddFields, "QXREPT2", kRept2Pages.data(), kPageFields, "TXTINTRP10"},
                        {C::kAddFields, "QXHEAD2", kHead2Pages.data(), kPageFields, "TXTINTRP10"}};

// SWETYPE follows SWCUBE (3785 + 2 = 3787), and FILENAME follows it at 3789. 3789 + 120 = 3909 is
// where step 9 puts AUDITINFO.
constexpr FieldEntry kReptExport[] = {Int("SWETYPE", 3787), Text("FILENAME", 3789, 120)};
constexpr FieldEntry kGroupExport[] = {Int("SWETYPE", 501), Int("SWSINGLE", 124),
                                       Text("FILENAME", 126, 120)};
constexpr C kStep4[] = {{C::kAddFields, "QXREPT", kReptExport, 2, "SWCUBE"},
                        {C::kAddFields, "QXRPGH", kGroupExport, 3, "COLLATE"}};

// Anchored after FORMULA3, which step 1 added.
constexpr FieldEntry kRowAmount[] = {Int("SWAMOUNT", 3946)};
constexpr C kStep5[] = {{C::kAddFields, "QXROWD", kRowAmount, 1, "FORMULA3"}};

// 547 + 2 = 549, where step 10 puts SWCONTENTS after WEBMETHOD.
constexpr FieldEntry kGroupWeb[] = {Int("WEBMETHOD", 547)};
constexpr C kStep6[] = {{C::kAddFields, "QXRPGH", kGroupWeb, 1, "COLLATE"}};

// Carries no fields or anchor, because RunChange hands this kind to SyncAccountExtension with the
// run alone.
constexpr C kStep7[] = {{C::kSyncAccounts, "GL0110", nullptr, 0, nullptr}};

// 3948 follows SWAMOUNT (3946 + 2), and 3948 + 12 = 3960 is where step 9 puts SUPRAUDT.
constexpr FieldEntry kRowColSet[] = {Text("COLSETID", 3948, 12)};
constexpr C kStep8[] = {{C::kAddFields, "QXROWD", kRowColSet, 1, "SWAMOUNT"}};

constexpr FieldEntry kRowAudit[] = {Int("SUPRAUDT", 3960)};
constexpr FieldEntry kReptAudit[] = {Int("AUDITINFO", 3909)};
constexpr FieldEntry kHeadAudit[] = {Int("SWAUDTINFO", 2610)};
constexpr FieldEntry kLineAudit[] = {Int("SUPRAUDT", 1369)};
// Each change adds one audit field to a different table. Since the step runs in one transaction, a
// failure in any of them undoes the others.
constexpr C kStep9[] = {{C::kAddFields, "QXROWD", kRowAudit, 1, "COLSETID"},
                        {C::kAddFields, "QXREPT", kReptAudit, 1, "FILENAME"},
                        {C::kAddFields, "QXHEAD", kHeadAudit, 1, "SWRPTOPTNS"},
                        {C::kAddFields, "QXLINE", kLineAudit, 1, "NOZERO"}};

constexpr FieldEntry kGroupContents[] = {Int("SWCONTENTS", 549)};
constexpr C kStep10[] = {{C::kAddFields, "QXRPGH", kGroupContents, 1, "WEBMETHOD"}};

// Dropping and then creating remakes the view's tables in their current layout, because creating
// alone makes only the tables that are missing.
constexpr C kStep11[] = {{C::kDropView, "QX0410", nullptr, 0, nullptr},
                         {C::kCreateView, "QX0410", nullptr, 0, nullptr}};

// All three views are dropped before any of them is made again.
constexpr C kStep12[] = {{C::kDropView, "QX0400", nullptr, 0, nullptr},
                         {C::kDropView, "QX0405", nullptr, 0, nullptr},
                         {C::kDropView, "QX0410", nullptr, 0, nullptr},
                         {C::kCreateView, "QX0400", nullptr, 0, nullptr},
                         {C::kCreateView, "QX0405", nullptr, 0, nullptr},
                         {C::kCreateView, "QX0410", nullptr, 0, nullptr}};

// QX0420 is only created here, and step 14 drops and remakes it.
constexpr C kStep13[] = {{C::kDropView, "QX0400", nullptr, 0, nullptr},
                         {C::kDropView, "QX0410", nullptr, 0, nullptr},
                         {C::kCreateView, "QX0400", nullptr, 0, nullptr},
                         {C::kCreateView, "QX0410", nullptr, 0, nullptr},
                         {C::kCreateView, "QX0420", nullptr, 0, nullptr}};

constexpr C kStep14[] = {{C::kDropView, "QX0420", nullptr, 0, nullptr},
                         {C::kCreateView, "QX0420", nullptr, 0, nullptr}};

// The options' SMTP port takes every port, 1 to 65535: 32 bits where
// every level before 69A level 4 has 16. Only the record layout changes;
// the stored ports read as before.
constexpr FieldEntry kOptionsPort[] = {Field("EMAILPORT", 0, 4, host::kTypeInt32)};

// What every older level lacks: the options' port widened, then the output
// views dropped and made again in this order.
constexpr C kFinal[] = {{C::kWidenFields, "QXOPT", kOptionsPort, 1, nullptr},
                        {C::kDropView, "QX0400", nullptr, 0, nullptr},
                        {C::kDropView, "QX0401", nullptr, 0, nullptr},
                        {C::kDropView, "QX0405", nullptr, 0, nullptr},
                        {C::kDropView, "QX0410", nullptr, 0, nullptr},
                        {C::kDropView, "QX0411", nullptr, 0, nullptr},
                        {C::kDropView, "QX0412", nullptr, 0, nullptr},
                        {C::kDropView, "QX0413", nullptr, 0, nullptr},
                        {C::kDropView, "QX0414", nullptr, 0, nullptr},
                        {C::kDropView, "QX0415", nullptr, 0, nullptr},
                        {C::kDropView, "QX0420", nullptr, 0, nullptr},
                        {C::kCreateView, "QX0400", nullptr, 0, nullptr},
                        {C::kCreateView, "QX0401", nullptr, 0, nullptr},
                        {C::kCreateView, "QX0405", nullptr, 0, nullptr},
                        {C::kCreateView, "QX0410", nullptr, 0, nullptr},
                        {C::kCreateView, "QX0411", nullptr, 0, nullptr},
                        {C::kCreateView, "QX0412", nullptr, 0, nullptr},
                        {C::kCreateView, "QX0413", nullptr, 0, nullptr},
                        {C::kCreateView, "QX0414", nullptr, 0, nullptr},
                        {C::kCreateView, "QX0415", nullptr, 0, nullptr},
                        {C::kCreateView, "QX0420", nullptr, 0, nullptr}};

// --- running them ----------------------------------------------------------------

host::Status Report(ActivationRun& run, host::Status s) {
  // Hands the failing status to the table layer's error report, with the run's view description,
  // link and session, and returns whatever that gives back.
  return tmpl::dbError(*run.desc, run.link, run.session, s);
}

// Reads at most n bytes, since stored names may have no terminator, then strips trailing spaces.
// This lets padded stored names compare equal to padded entries.
std::string Trimmed(const char* p, size_t n) {
  std::string s(p, strnlen(p, n));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The field names of stored table `name` (*names empty, *missing true
// when the table does not exist).
host::Status StoredFieldNames(ActivationRun& run, const char* name, std::vector<std::string>* names,
                              bool* missing) {
  // Both outputs are reset first, so a failure or a missing table never leaves names from an
  // earlier call.
  names->clear();
  *missing = false;
  host::TableSpec spec{};
  std::memset(spec.name, ' ', sizeof spec.name);
  std::memcpy(spec.name, name, strnlen(name, sizeof spec.name));
  host::TableInfo info{};
  // The probe supplies the record length, the counts and the key 0 layout that tblOpen needs in
  // the spec.
  host::Status s = host::tblProbe(run.link, &spec, &info);
  if (s == host::DB_TABLE_MISSING) {
    *missing = true;
    return host::VIEW_OK;
  }
  if (s != host::VIEW_OK) return Report(run, s);
  spec.recordLength = info.recordLength;
  spec.fieldCount = info.fieldCount;
  spec.keyCount = info.keyCount;
  spec.kind = host::kTableStored;
  spec.key0Segments = info.key0Segments;
  host::TableHandle h = 0;
  s = host::tblOpen(run.link, &spec, 0, &h);
  if (s != host::VIEW_OK) return Report(run, s);
  std::vector<FieldEntry> fields(info.fieldCount);
  uint16_t count = 0;
  s = host::tblFields(run.link, h, fields.data(), info.fieldCount, &count);
  // The table is closed before the status is checked, so the handle is released on failure too.
  host::tblClose(run.link, h);
  if (s != host::VIEW_OK) return Report(run, s);
  for (uint16_t i = 0; i < count; ++i)
    names->push_back(Trimmed(fields[i].name, sizeof fields[i].name));
  return host::VIEW_OK;
}

// Adds the fields of `c` that the table does not have yet.
host::Status AddMissingFields(ActivationRun& run, const UpgradeChange& c) {
  std::vector<std::string> names;
  bool missing = false;
  // A missing table gets no special handling here: names stay empty, every field counts as absent,
  // and the add below fails.
  host::Status s = StoredFieldNames(run, c.name, &names, &missing);
  if (s != host::VIEW_OK) return s;
  std::vector<FieldEntry> add;
  // Compares trimmed names and leaves out any field already stored, so running a step again adds
  // nothing. Example: once step 8 has committed, COLSETID is found and skipped.
  for (int i = 0; i < c.count; ++i) {
    const std::string name = Trimmed(c.fields[i].name, sizeof c.fields[i].name);
    bool present = false;
    for (const std::string& n : names) present = present || n == name;
    if (!present) add.push_back(c.fields[i]);
  }
  // With nothing to add, the host is not called at all.
  if (add.empty()) return host::VIEW_OK;
  // A missing table is refused here with its name, like any other failure.
  s = host::tblAddFields(run.link, c.name, static_cast<int>(add.size()), add.data(), c.anchor);
  return s == host::VIEW_OK ? s : Report(run, s);
}

// Widens the fields of `c` that are narrower than their entries; a field
// of that type already is left as it is.
host::Status WidenFields(ActivationRun& run, const UpgradeChange& c) {
  // Only each entry's name and type go to the host, not its offset or length. The loop stops at
  // the first failure, which is reported.
  for (int i = 0; i < c.count; ++i) {
    const std::string name = Trimmed(c.fields[i].name, sizeof c.fields[i].name);
    const host::Status s = host::tblWidenField(run.link, c.name, name.c_str(), c.fields[i].type);
    if (s != host::VIEW_OK) return Report(run, s);
  }
  return host::VIEW_OK;
}

// Dispatches on the change's kind, and the view kinds look their view up by ID through EntryOf. A
// kind outside the enumeration gets VIEW_REFUSED.
host::Status RunChange(ActivationRun& run, const UpgradeChange& c) {
  switch (c.kind) {
    case UpgradeChange::kAddFields: return AddMissingFields(run, c);
    case UpgradeChange::kWidenFields: return WidenFields(run, c);
    case UpgradeChange::kDropTable: {
      const host::Status s = host::tblDropByName(run.link, c.name);
      // A missing table counts as dropped, so a step that already ran can run again.
      return s == host::VIEW_OK || s == host::DB_TABLE_MISSING ? host::VIEW_OK : Report(run, s);
    }
    case UpgradeChange::kCreateView: return CreateViewTables(run, EntryOf(c.name));
    case UpgradeChange::kDropView: return DropViewTables(run, EntryOf(c.name));
    case UpgradeChange::kSyncAccounts: return SyncAccountExtension(run);
  }
  return host::VIEW_REFUSED;
}

// One step in one file transaction of the activation view, a level of its
// link: all its changes or none. The table layer reports a failing begin
// or commit.
host::Status RunStep(ActivationRun& run, const UpgradeStep& step) {
  // If begin fails, the function returns at once with nothing to roll back.
  host::Status s = tmpl::fileTransBegin(run.view);
  if (s != host::VIEW_OK) return s;
  host::Status merged = host::VIEW_OK;
  for (size_t i = 0; i < step.count; ++i) {
    s = RunChange(run, step.changes[i]);
    // Only errors stop the step. Other non-OK statuses are merged into the step's result, and the
    // next change runs.
    if (host::isError(s)) {
      // Undoes every change of the step, so the tables stay as they were before it.
      tmpl::fileTransRollback(run.view);
      return s;
    }
    merged = host::mergeStatus(merged, s);
  }
  s = tmpl::fileTransCommit(run.view);
  // A failing commit is returned in place of the merged warnings.
  if (s != host::VIEW_OK) return s;
  return merged;
}

}  // namespace

// Entry i is step i + 1. RunUpgrade selects steps by number, not by index, so a test array with
// the same numbering behaves the same.
const UpgradeStep kUpgradeSteps[kFinalStep] = {
    {1, kStep1, std::size(kStep1)},          {2, kStep2, std::size(kStep2)},
    {3, kStep3, std::size(kStep3)},          {4, kStep4, std::size(kStep4)},
    {5, kStep5, std::size(kStep5)},          {6, kStep6, std::size(kStep6)},
    {7, kStep7, std::size(kStep7)},          {8, kStep8, std::size(kStep8)},
    {9, kStep9, std::size(kStep9)},          {10, kStep10, std::size(kStep10)},
    {11, kStep11, std::size(kStep11)},       {12, kStep12, std::size(kStep12)},
    {13, kStep13, std::size(kStep13)},       {14, kStep14, std::size(kStep14)},
    {kFinalStep, kFinal, std::size(kFinal)},
};

// The current version and level answer kNoStep before the table is searched. Otherwise the first
// row matching both the three characters and the level gives the step. Example: "67A", 2 gives 8,
// while "66A", 1 is in no row and gives kUnknownVersion.
int FirstUpgradeStep(const char* version, int16_t level) {
  if (std::memcmp(version, kDataVersion, 3) == 0 && level == kDataLevel) return kNoStep;
  for (const FirstStep& f : kFirstSteps)
    if (std::memcmp(version, f.version, 3) == 0 && level == f.level) return f.step;
  return kUnknownVersion;
}

// Starts from the current version and level, which remain when no row names `step`, as happens for
// kFinalStep + 1. Otherwise the first row naming the step wins: step 6 gives 65A level 3, and step
// 15 gives 68A level 4.
void VersionBefore(int step, char version[4], int16_t* level) {
  std::memcpy(version, kDataVersion, 4);
  *level = kDataLevel;
  for (const FirstStep& f : kFirstSteps) {
    if (f.step == step) {
      std::memcpy(version, f.version, 4);
      *level = f.level;
      return;
    }
  }
}

host::Status RunUpgrade(ActivationRun& run, const char* version, int16_t level,
                        const UpgradeStep* steps, size_t stepCount) {
  const int first = FirstUpgradeStep(version, level);
  if (first == kUnknownVersion) {
    char text[200];
    // %.3s prints at most three characters, so a version with no terminator still prints only its
    // three characters.
    std::snprintf(text, sizeof text,
                  "The company's product data are at version %.3s level %d, which this release "
                  "cannot upgrade (it upgrades 64A level 0 to %s level %d). Nothing was changed.",
                  version, level, kDataVersion, kDataLevel);
    // The message is posted and VIEW_REFUSED returned before any transaction or record write.
    host::msgPostText(run.session, 3, text);
    return host::VIEW_REFUSED;
  }
  // Data that is already current runs no step and writes nothing.
  if (first == kNoStep) return host::VIEW_OK;
  host::Status merged = host::VIEW_OK;
  for (size_t i = 0; i < stepCount; ++i) {
    const UpgradeStep& step = steps[i];
    // Steps before the first one are skipped. With 67A level 2, first is 8, so steps 8 to 14 and
    // the final step run.
    if (step.number < first) continue;
    host::Status s = RunStep(run, step);
    if (host::isError(s)) return s;
    merged = host::mergeStatus(merged, s);
    char next[4];
    int16_t nextLevel = 0;
    // After step 8 this writes 67A level 3, the row whose first step is 9, and after step 9 it
    // writes 67A level 4. After the final step it writes the current version. A run that fails in
    // step 10 therefore leaves 67A/4 and resumes at step 10.
    VersionBefore(step.number + 1, next, &nextLevel);
    s = WriteAppRecord(run, "QX", next, nextLevel);
    // If this write fails, the step stays committed but the record still names it, so the next run
    // starts with that step again.
    if (host::isError(s)) return s;
  }
  return merged;
}

}  // namespace qxinit
