// Charts of accounts: the invented sample chart and the large charts of
// the ledger generator, built from one compact table of account bases.
//
// Segments: 1 account (4 characters), 2 department (3), 3 region (2).
// ACCTID is the segment values one after another; ACCTFMTTD joins them
// with "-".
#ifndef KLV_SAMPLES_CHART_H
#define KLV_SAMPLES_CHART_H

#include <cstdint>
#include <string>
#include <vector>

namespace host::samples {

// What the ledger generator does with an account.
enum class Role : uint8_t {
  Normal,    // postings of its own
  Plug,      // takes the balancing amount of every period (operating cash)
  Retained,  // receives the year-end close (type R)
  Rollup,    // rolls up other accounts; no fiscal sets of its own
  Dormant,   // inactive, never posted
};

struct AccountGroup {
  const char* code;  // ACCTGRPCOD
  const char* desc;
  const char* sort;  // ACCTGRPSCD
  int16_t category;  // GRPCOD 10..210
};

// One account number of the chart before splitting by department/region.
struct AccountBase {
  const char* acct;  // account segment value
  const char* desc;
  const char* group;  // "" no group; a code missing from the groups on purpose
  char type;          // 'B', 'I', 'R'
  char normal;        // '1' debit, '2' credit
  char split;         // 'A' alone, 'D' by department, 'R' by region (sales department), 'F' both
  int32_t scale;      // typical change of one period, whole currency units; sign = usual direction
  Role role;
  int16_t firstYear;  // 0, or the first fiscal year with postings
  int16_t lastYear;   // 0, or the last fiscal year with postings (then inactive)
  bool quantities;    // quantities kept (designator Q)
};

struct SegmentValue {
  const char* value;
  const char* desc;  // may be ""
};

struct Account {
  std::string id;         // ACCTID
  std::string formatted;  // ACCTFMTTD
  std::string seg[3];     // account, department, region ("" when not used)
  std::string desc;
  std::string structure;  // "A", "AD" or "ADR"
  const AccountBase* base;
  std::vector<int> members;  // rollup: indexes of the accounts it rolls up
};

// The compact tables.
const std::vector<AccountGroup>& accountGroups();
const std::vector<AccountBase>& accountBases();
const std::vector<SegmentValue>& departments();  // the sample's, one of them unused
const std::vector<SegmentValue>& regions();      // the sample's, one of them unused

// Descriptions of the group categories 10..210 (host/account_groups.h,
// the names the generator writes).
const char* categoryText(int category);

// The sample chart: every base split as its table says (about 150
// accounts), rollups with their members.
std::vector<Account> sampleChart();

// A chart of exactly `count` accounts (at least 8) for the large-ledger
// generator: the plug, retained-earnings and the other bases repeated over
// departments 100.. and regions 01.. until the count is reached. Every
// group category has accounts once count >= the number of bases.
std::vector<Account> largeChart(int count);

}  // namespace host::samples

#endif  // KLV_SAMPLES_CHART_H
