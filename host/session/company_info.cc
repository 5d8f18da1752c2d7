// HostSession::companyMulticurrency and readCompanyProfile: the company
// information the runner and the admin console ask of the company link
// (host/host_session.h).
#include <cstring>
#include <memory>
#include <vector>

#include "host/host_session.h"
#include "host/message.h"
#include "host/record.h"
#include "host/tables/cs_tables.h"

namespace host {

Status HostSession::companyMulticurrency(bool* multicurrency) {
  // The flag is cleared before the other checks, so every return after a non-null argument leaves
  // false unless the switch is read as on.
  if (multicurrency == nullptr) return HOST_BAD_ARGUMENT;
  *multicurrency = false;
  if (session_ == 0) return HOST_BAD_HANDLE;
  const tables::TableLayout& t = tables::csCompany();
  TableHandle h = 0;
  Status st = tblOpen(companyLink_, &t.spec(), 0, &h);
  if (st != 0) {
    msgPostText(session_, 3,
                "the company profile of " + company_ + " cannot be opened (status " +
                    std::to_string(st) + ")");
    return st;
  }
  // A blank record carries only the ORGID key, truncated to the field's width, and tblRead finds
  // the profile by that key.
  std::vector<char> rec(t.recordLength(), ' ');
  const FieldEntry& org = t.field("ORGID");
  std::memcpy(rec.data() + org.offset, company_.data(),
              std::min<size_t>(company_.size(), org.wLength));
  st = tblRead(companyLink_, h, 0, rec.data(), rec.size());
  if (st == 0) {
    int16_t sw = 0;
    std::memcpy(&sw, rec.data() + t.field("MULTICURSW").offset, sizeof sw);
    *multicurrency = sw != 0;
  } else if (st != DB_NOT_FOUND) {
    msgPostText(session_, 3,
                "the company profile of " + company_ + " cannot be read (status " +
                    std::to_string(st) + ")");
  }
  // Once the open succeeded, the handle is closed on both the read's success and its failure.
  tblClose(companyLink_, h);
  return st;
}

Status HostSession::readCompanyProfile(std::unique_ptr<HostView>* out) {
  if (out == nullptr) return HOST_BAD_ARGUMENT;
  // Clearing first means a failure leaves *out null, even if it held a view before.
  out->reset();
  std::unique_ptr<HostView> profile;
  Status st = openView("CS0001", companyLink_, &profile);
  if (!isError(st)) st = profile->init();
  if (!isError(st)) st = profile->put("ORGID", company_);
  if (!isError(st)) st = profile->read();
  // The view is handed over only when every step succeeded. A read's DB_NOT_FOUND leaves *out
  // null, as the company_info test shows.
  if (!isError(st)) *out = std::move(profile);
  return st;
}

}  // namespace host
