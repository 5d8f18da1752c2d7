// libFuzzer target for the filter compiler: any input text either compiles
// or answers a filter status; a compiled filter evaluates, renders, reduces
// and pushes down to SQL without fault, and its rendered text compiles
// again to a filter with the same verdict on a fixed record. Carried over
// to a second field list by filterBind (and to its own), it gives exactly
// what compiling its rendered text against that list gives: the same tree
// node for node, or the same error to the character.
#include <strings.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "filter_sql.h"
#include "filter_tree.h"
#include "host/decimal.h"
#include "host/filter.h"
#include "host/filter_range.h"
#include "host/table.h"

namespace {

struct Def {
  const char* name;
  uint16_t type, size, dec;
  bool stored;
};
const Def kDefs[] = {
    {"ROWSETID", host::kTypeText, 12, 0, true}, {"SEQNO", host::kTypeInt32, 4, 0, true},
    {"TYPE", host::kTypeInt16, 2, 0, true},     {"AMOUNT", host::kTypeDecimal, 10, 2, true},
    {"SWACTV", host::kTypeBool, 2, 0, false},   {"DATEV", host::kTypeDate, 5, 0, true},
    {"RATE", host::kTypeReal, 8, 0, true},      {"FLAGS", host::kTypeBytes, 1, 0, true},
    {"DIGITS", host::kTypeBytes, 4, 0, true},   {"BIG", host::kTypeInt64, 8, 0, true},
};
constexpr int kCount = sizeof kDefs / sizeof kDefs[0];

bool lookup(void*, const char* name, size_t len, host::FilterField* out) {
  for (int i = 0; i < kCount; ++i) {
    if (strlen(kDefs[i].name) == len && memcmp(kDefs[i].name, name, len) == 0) {
      *out = host::FilterField{i + 1, kDefs[i].type, kDefs[i].size, kDefs[i].dec, kDefs[i].stored};
      return true;
    }
  }
  return false;
}

struct Record {
  std::vector<std::string> v;
  Record() {
    for (const Def& d : kDefs) v.emplace_back(d.size, d.type == host::kTypeText ? ' ' : '\0');
    memcpy(v[0].data(), "BS", 2);
    int32_t seq = 1000;
    memcpy(v[1].data(), &seq, 4);
    host::decFromText(v[3].data(), 10, 2, "-12.50");
    host::decFromText(v[5].data(), 5, 0, "20240229");
  }
};

const void* get(void* ctx, int32_t id) {
  Record* r = static_cast<Record*>(ctx);
  return id >= 1 && id <= kCount ? r->v[id - 1].data() : nullptr;
}

bool name(void*, int32_t id, std::string* out) {
  if (id < 1 || id > kCount) return false;
  *out = kDefs[id - 1].name;
  return true;
}

// The second list: other numbers, names in any case, ROWSETID shorter,
// AMOUNT with three decimals, TYPE a text, SEQNO missing, RATE called
// "OR" (a keyword) and BIG "B G" (not a bare word).
const Def kOther[] = {
    {"ROWSETID", host::kTypeText, 6, 0, true},   {"TYPE", host::kTypeText, 3, 0, true},
    {"AMOUNT", host::kTypeDecimal, 10, 3, true}, {"SWACTV", host::kTypeBool, 2, 0, true},
    {"DATEV", host::kTypeDate, 5, 0, true},      {"OR", host::kTypeReal, 8, 0, true},
    {"FLAGS", host::kTypeBytes, 1, 0, true},     {"DIGITS", host::kTypeBytes, 2, 0, true},
    {"B G", host::kTypeInt64, 8, 0, true},
};

bool otherLookup(void*, const char* name, size_t len, host::FilterField* out) {
  for (size_t i = 0; i < sizeof kOther / sizeof kOther[0]; ++i) {
    const Def& d = kOther[i];
    if (strlen(d.name) == len && strncasecmp(d.name, name, len) == 0) {
      *out = host::FilterField{static_cast<int32_t>(i + 20), d.type, d.size, d.dec, d.stored};
      return true;
    }
  }
  return false;
}

// The names the first list renders for the second.
bool otherName(void*, int32_t id, std::string* out) {
  if (id < 1 || id > kCount) return false;
  *out = id == 7 ? "or" : id == 10 ? "B G" : kDefs[id - 1].name;
  return true;
}

bool sameNode(const host::db::FilterNode& a, const host::db::FilterNode& b) {
  if (a.kind != b.kind || a.op != b.op || a.value != b.value || a.canon != b.canon ||
      a.quoted != b.quoted || a.kids.size() != b.kids.size() || a.field.id != b.field.id ||
      a.field.type != b.field.type || a.field.size != b.field.size ||
      a.field.decimals != b.field.decimals || a.field.stored != b.field.stored)
    return false;
  for (size_t i = 0; i < a.kids.size(); ++i)
    if (!sameNode(*a.kids[i], *b.kids[i])) return false;
  return true;
}

// filterBind(f) against `lookup` must answer as compiling f's rendering.
void checkBind(const host::Filter* f, host::FilterNameFn names, host::FilterLookupFn lookup) {
  std::string text;
  host::FilterError wantErr;
  host::Filter* want = nullptr;
  host::Status ws = host::filterRender(f, names, nullptr, &text);
  if (ws == 0) ws = host::filterCompile(text.c_str(), lookup, nullptr, &want, &wantErr);
  else wantErr = host::FilterError{ws, 0, ""};
  host::Filter* got = nullptr;
  host::FilterError err;
  host::Status gs = host::filterBind(f, names, nullptr, lookup, nullptr, &got, &err);
  if (gs != ws) abort();
  if (gs == 0) {
    if (host::filterIsEmpty(got) != host::filterIsEmpty(want)) abort();
    if (!host::filterIsEmpty(got) && !sameNode(*got->root, *want->root)) abort();
  } else if (got != nullptr || err.status != wantErr.status || err.position != wantErr.position ||
             err.detail != wantErr.detail || err.field != wantErr.field) {
    abort();
  }
  host::filterFree(got);
  host::filterFree(want);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);  // NUL ends the text, as for callers
  host::Filter* f = nullptr;
  host::FilterError err;
  host::Status st = host::filterCompile(text.c_str(), lookup, nullptr, &f, &err);
  if (st != 0) {
    if (f != nullptr || err.position < 0 || static_cast<size_t>(err.position) > size) abort();
    return 0;
  }
  Record rec;
  host::Status verdict = host::filterEvaluate(f, get, &rec);
  if (verdict != 0 && verdict != host::FILTER_NO_MATCH) abort();

  std::string rendered;
  if (host::filterRender(f, name, nullptr, &rendered) != 0) abort();
  host::Filter* again = nullptr;
  host::Status st2 = host::filterCompile(rendered.c_str(), lookup, nullptr, &again, nullptr);
  if (st2 != 0) {
    // Rendering wraps every condition and AND/OR group in parentheses, so
    // a text near the nesting limit may come back just over it, and one
    // near the length limit just longer than it; nothing else is refused.
    size_t opens = 0;
    for (char c : rendered) opens += c == '(';
    const bool deeper = st2 == host::FILTER_TOO_DEEP && opens > 200;
    const bool longer = st2 == host::FILTER_TOO_LONG && rendered.size() > 65535;
    if (!deeper && !longer) abort();
  } else if (host::filterEvaluate(again, get, &rec) != verdict) {
    abort();
  }

  host::Filter* reduced = host::filterReduce(f);
  if (reduced == nullptr || !host::filterRefersOnlyStored(reduced)) abort();
  if (verdict == 0 && host::filterEvaluate(reduced, get, &rec) != 0) abort();  // a relaxation

  checkBind(f, name, lookup);
  checkBind(f, otherName, otherLookup);
  checkBind(reduced, otherName, otherLookup);

  std::string where;
  std::vector<host::db::SqlValue> params;
  bool complete = true;
  host::db::filterToSql(
      f, [](int32_t id) { return std::string(kDefs[id - 1].name); }, &where, &params, &complete);
  const int32_t key[] = {1, 2, 3};
  host::filterKeyPrefix(f, key, 3);

  // The record lies in exactly one key range when the filter takes it, in
  // none when it does not.
  const int ranges = host::filterRangeCount(f, key, 3);
  int in = 0;
  for (int r = 0; r < ranges; ++r) {
    host::Filter* narrowed = nullptr;
    if (host::filterRangeStart(f, key, 3, true, static_cast<uint16_t>(r), &narrowed) != 0) abort();
    if (host::filterEvaluate(narrowed, get, &rec) == 0) ++in;
    host::filterFree(narrowed);
  }
  if (in != (verdict == 0 ? 1 : 0)) abort();

  host::filterFree(reduced);
  host::filterFree(again);
  host::filterFree(f);
  return 0;
}
