// Test support for the activation tests: the sample installation with
// every view of the product registered (SampleInstallTest::ProductViews)
// and no product table made yet, and the subview table served straight
// from the runtime.
#ifndef QXINIT_INIT_TESTING_H
#define QXINIT_INIT_TESTING_H

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "activation.h"
#include "host/apprec.h"
#include "host/browse.h"
#include "host/message.h"
#include "host/table.h"
#include "init_view.h"
#include "template/open.h"
#include "template/sample_install_testing.h"

namespace qxinit::testing {

// The subview table through the runtime: load by ID, open by ID with no
// flags; everything released when it goes.
class DirectSubviews final : public Subviews {
 public:
  explicit DirectSubviews(host::SessionId s, host::LinkId link) : s_(s), link_(link) {}
  ~DirectSubviews() override {
    for (int e = 0; e < kSubviewCount; ++e) {
      Close(e);
      if (loaded_[e] != 0) host::rvRelease(loaded_[e]);
    }
  }
  host::Status Load(int e, host::RvHandle* rvh) override {
    if (loaded_[e] == 0) {
      const host::Status s = host::rvLoad(s_, host::viewIdFromText(kSubviewIds[e]), &loaded_[e]);
      if (s != 0) return host::VIEW_CANNOT_LOAD;
    }
    *rvh = loaded_[e];
    return 0;
  }
  host::Status Open(int e, host::RvHandle* rvh, host::ViewHandle* view) override {
    if (views_[e] == 0) {
      const host::Status s = host::viewOpenById(s_, host::viewIdFromText(kSubviewIds[e]), link_, 0,
                                                nullptr, 0, &rvhs_[e], &views_[e]);
      if (s != 0) return s;
    }
    *rvh = rvhs_[e];
    *view = views_[e];
    return 0;
  }
  void Close(int e) override {
    if (views_[e] != 0) host::viewClose(rvhs_[e], views_[e]);
    views_[e] = 0;
    rvhs_[e] = 0;
  }

 private:
  host::SessionId s_;
  host::LinkId link_;
  host::RvHandle loaded_[kSubviewCount] = {};
  host::RvHandle rvhs_[kSubviewCount] = {};
  host::ViewHandle views_[kSubviewCount] = {};
};

// An instance of the activation view on `link`, opened in this process
// (its file transactions hold the upgrade's steps); closed when it goes.
class ActivationInstance {
 public:
  ActivationInstance(host::SessionId s, host::LinkId link) {
    void* out = nullptr;
    status_ = tmpl::OpenBody(kView, 0, s, static_cast<uint16_t>(link), 0, nullptr, 0, &out);
    v_ = static_cast<tmpl::ViewInstance*>(out);
  }
  ~ActivationInstance() {
    if (v_ != nullptr) tmpl::genClose(v_);
  }
  ActivationInstance(const ActivationInstance&) = delete;
  ActivationInstance& operator=(const ActivationInstance&) = delete;
  host::Status status() const { return status_; }
  tmpl::ViewInstance* get() const { return v_; }

 private:
  host::Status status_ = 0;
  tmpl::ViewInstance* v_ = nullptr;
};

// Whether stored table `name` exists on `link`.
inline bool TableExists(host::LinkId link, const char* name) {
  host::TableSpec spec{};
  std::memset(spec.name, ' ', sizeof spec.name);
  std::memcpy(spec.name, name, strnlen(name, sizeof spec.name));
  host::TableInfo info{};
  return host::tblProbe(link, &spec, &info) == 0;
}

// The application record of `app` in the session's company: "" when there
// is none, else "VVV/L".
inline std::string AppRecordText(host::SessionId s, const char* app, const char* org = nullptr) {
  host::AppRecHandle h = 0;
  if (host::apprOpen(s, org, &h) != 0) return "cannot open";
  host::AppRecord rec{};
  std::memcpy(rec.app, app, 2);
  std::memcpy(rec.seq, "00", 2);
  std::memcpy(rec.product, "QX", 2);
  const host::Status st = host::apprRead(h, &rec);
  host::apprClose(h);
  if (st == host::DB_NOT_FOUND) return "";
  if (st != 0) return "error " + std::to_string(st);
  return std::string(rec.version, 3) + "/" + std::to_string(rec.level);
}

// Opens stored table `name` with its stored description; 0 with *h and
// *info, else the probe's or the open's status.
inline host::Status OpenStored(host::LinkId link, const char* name, host::TableHandle* h,
                               host::TableInfo* info) {
  host::TableSpec spec{};
  std::memset(spec.name, ' ', sizeof spec.name);
  std::memcpy(spec.name, name, strnlen(name, sizeof spec.name));
  host::Status s = host::tblProbe(link, &spec, info);
  if (s != 0) return s;
  spec.recordLength = info->recordLength;
  spec.fieldCount = info->fieldCount;
  spec.keyCount = info->keyCount;
  spec.kind = host::kTableStored;
  spec.key0Segments = info->key0Segments;
  return host::tblOpen(link, &spec, 0, h);
}

// The rows of stored table `name`, or -1 when it cannot be counted.
inline int64_t RowCount(host::LinkId link, const char* name) {
  host::TableHandle h = 0;
  host::TableInfo info{};
  if (OpenStored(link, name, &h, &info) != 0) return -1;
  uint32_t count = 0;
  const host::Status s = host::tblFilterCount(link, h, "", &count);
  host::tblClose(link, h);
  return s == 0 ? static_cast<int64_t>(count) : -1;
}

// The stored fields of table `name` (empty when it does not exist).
inline std::vector<host::FieldEntry> StoredFields(host::LinkId link, const char* name) {
  host::TableHandle h = 0;
  host::TableInfo info{};
  if (OpenStored(link, name, &h, &info) != 0) return {};
  std::vector<host::FieldEntry> fields(info.fieldCount);
  uint16_t count = 0;
  host::tblFields(link, h, fields.data(), info.fieldCount, &count);
  host::tblClose(link, h);
  fields.resize(count);
  return fields;
}

inline std::string FieldName(const host::FieldEntry& f) {
  std::string n(f.name, strnlen(f.name, sizeof f.name));
  while (!n.empty() && n.back() == ' ') n.pop_back();
  return n;
}

// The error messages (severity 3) among `messages`, as texts.
inline std::vector<std::string> Errors(const std::vector<host::Message>& messages) {
  std::vector<std::string> out;
  for (const host::Message& m : messages)
    if (m.severity == 3) out.push_back(m.text);
  return out;
}

}  // namespace qxinit::testing

#endif  // QXINIT_INIT_TESTING_H
