// identifyEntry through the test view's real module, FormatVersion, and the
// exported symbols of every view module.
#include <dlfcn.h>
#include <elf.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "host/date.h"
#include "identify.h"
#include "testing.h"
#include "tests/plugins/qxtest/qxtest_view.h"

namespace tmpl::testing {
namespace {

class IdentifyTest : public TemplateTest {};

constexpr char kFill = '#';

struct IdentifyCase {
  const char* what;
  int32_t op;
  int32_t lField;  // buffer size the caller claims
  host::Status status;
  const char* written;  // bytes expected at the start of the buffer (nullptr: none)
  size_t writtenLen;
};

TEST_F(IdentifyTest, RequestsAnswerTheirTable) {
  const IdentifyCase cases[] = {
      {"build", host::ID_BUILD, 3, 0, "63A", 3},
      {"build, 2-byte buffer", host::ID_BUILD, 2, host::VIEW_BAD_SIZE, nullptr, 0},
      {"level", host::ID_LEVEL, 16, 0, "56A", 3},
      {"level, 2-byte buffer", host::ID_LEVEL, 2, host::VIEW_BAD_SIZE, nullptr, 0},
      {"table names, 7 bytes", host::ID_TABLE_NAMES, 7, host::VIEW_BAD_SIZE, nullptr, 0},
      {"table names, 8 bytes", host::ID_TABLE_NAMES, 8, 0, "QXTEST  ", 8},
      {"table names, 16 bytes", host::ID_TABLE_NAMES, 16, 0, "QXTEST  ", 8},
      {"table names, negative size", host::ID_TABLE_NAMES, -1, host::VIEW_BAD_SIZE, nullptr, 0},
      {"request 3", 3, 16, host::VIEW_NOT_SUPPORTED, nullptr, 0},
      {"request 99", 99, 16, host::VIEW_NOT_SUPPORTED, nullptr, 0},
  };
  for (const IdentifyCase& c : cases) {
    SCOPED_TRACE(c.what);
    char buf[32];
    std::memset(buf, kFill, sizeof buf);
    unsigned char date[8];
    std::memset(date, 0xEE, sizeof date);
    host::RotoRequest r = Request(c.op, reinterpret_cast<void*>(uintptr_t{session_}));
    r.lParam = reinterpret_cast<intptr_t>(buf);
    r.lField = c.lField;
    r.lpArg1 = date;
    EXPECT_EQ(Identify(&r), c.status);
    EXPECT_EQ(std::memcmp(buf, c.written ? c.written : "", c.writtenLen), 0);
    for (size_t i = c.writtenLen; i < sizeof buf; ++i) ASSERT_EQ(buf[i], kFill) << "byte " << i;
    if (c.op == host::ID_BUILD && c.status == 0) {
      unsigned char want[host::kDateSize];
      ASSERT_EQ(host::datePack(want, 20140815), 0);
      EXPECT_EQ(std::memcmp(date, want, sizeof want), 0);
      EXPECT_EQ(date[host::kDateSize], 0xEE);
    } else {
      EXPECT_EQ(date[0], 0xEE) << "date written without a build answer";
    }
  }
}

TEST_F(IdentifyTest, DescriptionLoadsTextBaseCutToTheBuffer) {
  const std::string full = host::textGet(host::kAppQX, 9990);
  ASSERT_FALSE(full.empty());
  char buf[64];
  host::RotoRequest r = Request(host::ID_DESCRIPTION, reinterpret_cast<void*>(uintptr_t{session_}));
  r.lParam = reinterpret_cast<intptr_t>(buf);
  r.lField = sizeof buf;
  EXPECT_EQ(Identify(&r), 0);
  EXPECT_EQ(std::string(buf), full);

  std::memset(buf, kFill, sizeof buf);
  r.lField = 5;
  EXPECT_EQ(Identify(&r), 0);
  EXPECT_EQ(std::string(buf), full.substr(0, 4));
  EXPECT_EQ(buf[5], kFill);

  r.lField = 0;
  EXPECT_EQ(Identify(&r), host::VIEW_BAD_SIZE);
}

TEST_F(IdentifyTest, TableCountIsOneStoredTable) {
  uint16_t count = 0xBEEF;
  host::RotoRequest r = Request(host::ID_TABLE_COUNT);
  r.lpArg1 = &count;
  EXPECT_EQ(Identify(&r), 0);
  EXPECT_EQ(count, 1);
  r.lpArg1 = nullptr;
  EXPECT_EQ(Identify(&r), host::VIEW_BAD_SIZE);
}

TEST_F(IdentifyTest, ShortOrMissingRecordOrBufferIsRefused) {
  char buf[8];
  std::memset(buf, kFill, sizeof buf);
  host::RotoRequest r = Request(host::ID_LEVEL);
  r.lParam = reinterpret_cast<intptr_t>(buf);
  r.lField = sizeof buf;
  EXPECT_EQ(Identify(&r, host::kRotoHeaderSize - 1), host::VIEW_BAD_SIZE);
  EXPECT_EQ(Identify(nullptr, host::kRotoHeaderSize), host::VIEW_BAD_SIZE);
  EXPECT_EQ(buf[0], kFill);
  r.lParam = 0;  // no buffer
  EXPECT_EQ(Identify(&r), host::VIEW_BAD_SIZE);
  r.op = host::ID_BUILD;
  r.lParam = reinterpret_cast<intptr_t>(buf);
  r.lpArg1 = nullptr;  // no date buffer: nothing written at all
  EXPECT_EQ(Identify(&r), host::VIEW_BAD_SIZE);
  EXPECT_EQ(buf[0], kFill);
}

TEST(FormatVersion, ThreeCharactersNoTerminator) {
  const struct {
    uint16_t value;
    const char* text;
  } cases[] = {{0x63A, "63A"}, {0x56A, "56A"}, {0x68A, "68A"}, {0x41F, "41F"}, {0x000, "007"}};
  for (const auto& c : cases) {
    char out[4] = {'#', '#', '#', '#'};
    FormatVersion(c.value, out);
    EXPECT_EQ(std::string(out, 3), c.text);
    EXPECT_EQ(out[3], '#');
  }
}

// The names of the defined global symbols in a shared object's dynamic
// symbol table (what `nm -D --defined-only` lists as exports).
std::set<std::string> DefinedDynamicSymbols(const char* path) {
  // Read in one block: a module of the sanitizer build is some megabytes,
  // which a character iterator in this unoptimised file takes seconds over.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::string file(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
  in.seekg(0);
  if (!in.read(file.data(), static_cast<std::streamsize>(file.size()))) file.clear();
  std::set<std::string> names;
  if (file.size() < sizeof(Elf64_Ehdr)) return names;
  Elf64_Ehdr eh;
  std::memcpy(&eh, file.data(), sizeof eh);
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64)
    return names;
  auto section = [&](size_t i) {
    Elf64_Shdr sh;
    std::memcpy(&sh, file.data() + eh.e_shoff + i * eh.e_shentsize, sizeof sh);
    return sh;
  };
  for (size_t i = 0; i < eh.e_shnum; ++i) {
    Elf64_Shdr sh = section(i);
    if (sh.sh_type != SHT_DYNSYM) continue;
    Elf64_Shdr strtab = section(sh.sh_link);
    for (size_t off = 0; off + sizeof(Elf64_Sym) <= sh.sh_size; off += sizeof(Elf64_Sym)) {
      Elf64_Sym sym;
      std::memcpy(&sym, file.data() + sh.sh_offset + off, sizeof sym);
      const int bind = ELF64_ST_BIND(sym.st_info);
      if (sym.st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK)) continue;
      names.insert(std::string(file.data() + strtab.sh_offset + sym.st_name));
    }
  }
  return names;
}

// What every view module exports, as one table: the symbols that must be
// present (the entry points, and the field block calls where the module
// offers the library) and those that must be absent (the template's and the
// view's own functions and data, which another module could otherwise bind
// to). A module without a row is a plain view module: both entry points,
// nothing else; an activation module adds the six activation entry points.
// Every module in the plug-in directory is checked against its row both in
// its dynamic symbol table (nothing beyond the present set) and through the
// loader (every present symbol found, every absent one not).
const std::set<std::string> kEntryPoints = {"identifyEntry", "rotoEntry"};
const std::set<std::string> kBlockLibrary = {
    "BLOCKLIB_Cancel",   "BLOCKLIB_Field",    "BLOCKLIB_Separate", "BLOCKLIB_SuppressCancel",
    "BLOCKLIB_errDoGet", "BLOCKLIB_errDoPut", "BLOCKLIB_pBegin",   "BLOCKLIB_pReplicate"};
const char* const kMustBeAbsent[] = {
    "templateRoto",
    "_ZN4tmpl12templateRotoERKNS_14ViewDescriptorEPN4host11RotoRequestEi",
    "_ZN6qxtest5kViewE",
    "_ZN6qxdata5kViewE",
};

// The data activation entry points of an activation module.
const std::set<std::string> kActivation = {"activateValidateParams",
                                           "activateCheckPrerequisites",
                                           "activateCheckCompatibility",
                                           "activateSetup",
                                           "activateInvoke",
                                           "activateCleanup"};

struct ModuleExports {
  const char* file;
  bool entryPoints;               // identifyEntry and rotoEntry, or identifyEntry only
  bool blockLibrary;              // the field block calls
  bool activation = false;        // the six activation entry points
  const char* lacking = nullptr;  // an activation entry point the module leaves out
};
const ModuleExports kExportRows[] = {
    {"libqxcolh.so", true, true},
    {"libqxcoyd.so", true, true},
    {"libqxdata.so", true, true},
    {"libqxgen.so", true, true},
    {"libqxrecd.so", true, true},
    {"libqxrpgd.so", true, true},
    {"libqxrowd.so", true, true},
    {"libqxrowh.so", true, true},
    {"libqxtcmp.so", true, true},
    // The loader's test module that lacks its operation entry.
    {"librawview_noroto.so", false, false},
    // The product's activation view.
    {"libqxinit.so", true, false, true},
    // The activation driver's test modules.
    {"libqxtact.so", true, false, true},
    {"libqxtact_leaves.so", true, false, true},
    {"libqxtact_noinvoke.so", true, false, true, "activateInvoke"},
};

std::set<std::string> MustBePresent(const std::string& file) {
  std::set<std::string> present = kEntryPoints;
  for (const ModuleExports& row : kExportRows) {
    if (file != row.file) continue;
    if (!row.entryPoints) present = {"identifyEntry"};
    if (row.blockLibrary) present.insert(kBlockLibrary.begin(), kBlockLibrary.end());
    if (row.activation) present.insert(kActivation.begin(), kActivation.end());
    if (row.lacking != nullptr) present.erase(row.lacking);
  }
  return present;
}

TEST(ModuleExports, EveryModuleExportsItsRowAndNothingElse) {
  std::set<std::string> modules;
  for (const auto& entry : std::filesystem::directory_iterator(KLV_PLUGIN_DIR)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("lib", 0) != 0 || entry.path().extension() != ".so" || name == "libqxhost.so")
      continue;
    modules.insert(name);
    SCOPED_TRACE(name);
    const std::set<std::string> present = MustBePresent(name);
    EXPECT_EQ(DefinedDynamicSymbols(entry.path().c_str()), present);
    void* h = dlopen(entry.path().c_str(), RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE(h, nullptr) << dlerror();
    for (const std::string& symbol : present) {
      EXPECT_NE(dlsym(h, symbol.c_str()), nullptr) << symbol;
    }
    // Absent: the fixed list, and every entry point or field block call
    // outside the module's row.
    std::set<std::string> absent(std::begin(kMustBeAbsent), std::end(kMustBeAbsent));
    absent.insert(kEntryPoints.begin(), kEntryPoints.end());
    absent.insert(kBlockLibrary.begin(), kBlockLibrary.end());
    absent.insert(kActivation.begin(), kActivation.end());
    for (const std::string& symbol : present) absent.erase(symbol);
    for (const std::string& symbol : absent) {
      EXPECT_EQ(dlsym(h, symbol.c_str()), nullptr) << symbol;
    }
    dlclose(h);
  }
  // Every row names a module that was built: a renamed module cannot leave
  // its row behind unchecked.
  for (const ModuleExports& row : kExportRows) EXPECT_EQ(modules.count(row.file), 1u) << row.file;
  EXPECT_GT(modules.size(), std::size(kExportRows));
}

}  // namespace
}  // namespace tmpl::testing

namespace tmpl::testing {
namespace {

// Request 6 by the number of stored tables: the names that fit are written,
// 1081 when not all fit; a view without stored tables writes nothing and
// refuses only a negative size.
TEST(IdentifyTableNames, ByStoredTableCount) {
  host::TableSpec second = *qxtest::kView.tables[0].spec;
  std::memcpy(second.name, "QXTEST2 ", 8);
  const TableDef two[] = {qxtest::kView.tables[0],
                          {&second, qxtest::kView.tables[0].fields, nullptr, 0}};
  ViewDescriptor none = qxtest::kView, pair = qxtest::kView;
  none.storedTableCount = 0;
  pair.tables = two;
  pair.tableCount = 2;
  pair.storedTableCount = 2;
  const struct {
    const ViewDescriptor* d;
    int32_t size;
    host::Status status;
    const char* written;
  } cases[] = {
      {&none, 0, 0, ""},
      {&none, 16, 0, ""},
      {&none, -1, host::VIEW_BAD_SIZE, ""},
      {&pair, 12, host::VIEW_BAD_SIZE, "QXTEST  "},
      {&pair, 16, 0, "QXTEST  QXTEST2 "},
      {&pair, 24, 0, "QXTEST  QXTEST2 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    char buf[32];
    std::memset(buf, '#', sizeof buf);
    host::RotoRequest r = Request(host::ID_TABLE_NAMES);
    r.lParam = reinterpret_cast<intptr_t>(buf);
    r.lField = c.size;
    EXPECT_EQ(templateIdentify(*c.d, &r, host::kRotoHeaderSize), c.status);
    const size_t n = std::strlen(c.written);
    EXPECT_EQ(std::string(buf, n), c.written);
    EXPECT_EQ(buf[n], '#');
  }
}

}  // namespace
}  // namespace tmpl::testing
