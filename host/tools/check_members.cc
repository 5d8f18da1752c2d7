// klvadmin check: the other companies a company's records consolidate
// (check_members.h).
#include "check_members.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace klvadmin {
namespace {

// A header view and its lines view, opened on the company link and
// composed both ways, so that a read of a header positions the lines on
// its own.
struct HeaderLines {
  std::unique_ptr<host::HostView> head, lines;
};

bool OpenPair(host::HostSession& hs, const char* head, const char* lines, HeaderLines* out) {
  return !host::isError(hs.openView(head, hs.companyLink(), &out->head)) &&
         !host::isError(hs.openView(lines, hs.companyLink(), &out->lines)) &&
         !host::isError(out->head->compose({out->lines.get()})) &&
         !host::isError(out->lines->compose({out->head.get()}));
}

// Calls `each` with every record `v` finds by `filter`, until the end or
// a fetch that fails.
void EachRecord(host::HostView* v, const std::string& filter,
                const std::function<void(host::HostView*)>& each) {
  if (host::isError(v->recordClear()) || host::isError(v->browse(filter))) return;
  while (v->fetch() == 0) each(v);
}

// Calls `each` with the lines view on every line `lineFilter` finds of
// every header of `pair`, the headers keyed by `keyField`.
void EachLine(HeaderLines& pair, const char* keyField, const std::string& lineFilter,
              const std::function<void(host::HostView*)>& each) {
  std::vector<std::string> keys;
  EachRecord(pair.head.get(), "", [&](host::HostView* h) {
    std::string key;
    if (!host::isError(h->get(keyField, &key))) keys.push_back(key);
  });
  for (const std::string& key : keys) {
    if (host::isError(pair.head->put(keyField, key)) || host::isError(pair.head->read())) continue;
    EachRecord(pair.lines.get(), lineFilter, each);
  }
}

std::string Field(host::HostView* v, const char* name) {
  std::string value;
  v->get(name, &value);
  while (!value.empty() && value.back() == ' ') value.pop_back();
  return value;
}

}  // namespace

std::vector<std::string> ConsolidatedCompanies(host::HostSession& hs, const std::string& org) {
  std::vector<std::string> all;
  std::set<std::string> named;
  if (host::isError(hs.organisations(&all))) {
    hs.clearErrors();
    return {};
  }
  const std::set<std::string> companies(all.begin(), all.end());
  // One company, or the companies from `from` to `to` (a blank end open).
  const auto one = [&](const std::string& id) {
    if (companies.count(id) != 0) named.insert(id);
  };
  const auto range = [&](const std::string& from, const std::string& to) {
    for (const std::string& id : all)
      if (id >= from && (to.empty() || id <= to)) named.insert(id);
  };
  HeaderLines groups;
  if (OpenPair(hs, "QX0010", "QX0011", &groups))
    EachLine(groups, "GROUPID", "", [&](host::HostView* l) { one(Field(l, "ORGID")); });
  HeaderLines columns;
  if (OpenPair(hs, "QX0120", "QX0121", &columns)) {
    EachLine(columns, "COLSETID", "COYREFTYPE = 1", [&](host::HostView* l) {
      if (Field(l, "COYRANGE") == "1") range(Field(l, "ORGID"), Field(l, "ORGIDTO"));
      else one(Field(l, "ORGID"));
    });
  }
  std::unique_ptr<host::HostView> data;
  if (!host::isError(hs.openView("QX0130", hs.companyLink(), &data))) {
    EachRecord(data.get(), "SORTBY = 3 AND SWCOYGRP = 0",
               [&](host::HostView* d) { range(Field(d, "COYFROM"), Field(d, "COYTO")); });
  }
  hs.clearErrors();
  named.erase(org);
  return std::vector<std::string>(named.begin(), named.end());
}

}  // namespace klvadmin
