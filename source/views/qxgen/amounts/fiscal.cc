// The fiscal sets and their translation for the account rows (fiscal.h).
#include "amounts/fiscal.h"
#include "template/messages.h"

namespace qxgen::amounts {

// Turns a ledger column's settings into fiscal-set reads and translated amounts for one account
// row. FiscalDesignators, KeyYear and YearText build the set key; FiscalSets browses GL0031 on the
// first ask for a key and keeps every account's sets in the company's AmountCache. SetAmount reads
// that cache and pulls other years' sets through a callback as the period code's range needs them,
// while ViewAmount puts the key into GL0031 and gets one field. Both translation stages share
// ConvertKept's cached money changers, and LineKeys derives a line's sort and group-by keys from
// CONSOLBY and SORTORD.
bool FiscalDesignators(char designator, char curType, int16_t rptType, char* dsg, char* dsg2) {
  const bool reporting = curType == 'R';
  *dsg2 = ' ';
  switch (designator) {
    case '0':
      if (rptType == 0) {
        *dsg = reporting ? 'R' : 'A';
      } else {
        *dsg = reporting ? 'T' : 'A';
        *dsg2 = reporting ? ' ' : 'P';
      }
      return true;
    case 'A': *dsg = reporting ? 'R' : 'A'; return true;
    case 'P': *dsg = reporting ? 'T' : 'P'; return true;
    // 'Q' becomes 'O' once the request has an RPTTYPE; 'U' maps to 'Q' whatever the report type.
    case 'Q': *dsg = rptType != 0 ? 'O' : 'Q'; return true;
    case 'U': *dsg = 'Q'; return true;
    case 'O': *dsg = 'O'; return true;
    case '1':
    case '2':
    case '3':
    case '4':
    case '5': *dsg = designator; return true;
    // Any other designator names no set and leaves *dsg as it was.
    default: return false;
  }
}

std::string KeyYear(const std::string& put, int16_t offset) {
  // Zero-filled so that a put shorter than four characters still ends in a terminator for sscanf.
  char text[5] = {};
  std::memcpy(text, put.data(), put.size() < 4 ? put.size() : 4);
  int y = 0;
  // Worked case: "2023" with offset -1 gives "2022"; "2023" with 8000 would pass 9999 and returns
  // "2023" unchanged, as do offset 0 and a year that does not parse.
  if (offset == 0 || std::sscanf(text, "%4d", &y) != 1 || y + offset < 1 || y + offset > 9999)
    return put;
  char shifted[16];
  std::snprintf(shifted, sizeof shifted, "%04d", y + offset);
  return shifted;
}

std::string YearText(int year) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d", year);
  std::string out(text);
  // %04d pads to at least four digits and resize cuts to exactly four: 7 gives "0007", 12345 gives
  // "1234".
  out.resize(4, ' ');
  return out;
}

host::Status FiscalSets(RowContext& r, const AmountCache::SetKey& key,
                        const AmountCache::SetTable** out) {
  // A hit returns the kept table; std::map nodes do not move, so the pointer stays valid for the
  // company's pass.
  if (auto it = r.k.sets.find(key); it != r.k.sets.end()) {
    *out = &it->second;
    return host::VIEW_OK;
  }
  const auto& [year, dsg, cur, type] = key;
  const std::string filter = "FSCSYR = " + tmpl::FilterQuote(year) +
                             " AND FSCSDSG = " + tmpl::FilterQuote(std::string(1, dsg)) +
                             " AND FSCSCURN = " + tmpl::FilterQuote(cur) +
                             " AND FSCSCURTYP = " + tmpl::FilterQuote(std::string(1, type));
  tmpl::CompositeSlot sets{};
  host::RunningStatus s;
  if (!s.Ok(CompanyView(r.v, r.c, "GL0031", &sets)) ||
      !s.Ok(GEN_TRACED("qxgen4", tmpl::viewExtendedRecordClear(sets))) ||
      !s.Ok(GEN_TRACED("qxgen4", tmpl::viewExtendedBrowse(sets, filter.c_str(), true))))
    return s;
  AmountCache::SetTable table;
  // The message count before the fetches goes to NameStoredValue with the status when a fetch
  // fails.
  const int keep = host::msgCount(r.v->hpib);
  for (;;) {
    const host::Status f = tmpl::viewExtendedFetch(sets);
    // VIEW_END ends the browse normally; only an error stops it, while a warning stays in s and
    // the loop goes on.
    if (f == host::VIEW_END) break;
    if (!s.Ok(f)) return GEN_TRACED("qxgen4", NameStoredValue(r.v, r.c, "GL0031", keep, s));
    SetFields got;
    if (!s.Ok(GEN_TRACED("qxgen4", GetSetFields(sets, &got)))) return s;
    host::FiscalYearSet set;
    // Each 10-byte decimal is converted in turn; the first failure skips the remaining periods and
    // ends the read with that status. NETPERD1 onward land in net[1] onward.
    host::RunningStatus d(host::decToScaled(got.amounts[0], 10, &set.opening));
    for (int i = 1; i <= host::kFiscalSetNetPeriods && !d.Failed(); ++i)
      d.Merge(host::decToScaled(got.amounts[i], 10, &set.net[i]));
    if (!s.Ok(d)) return GEN_TRACED("qxgen4", d);
    // Keyed by trimmed account ID, the form SetAmount looks up; emplace keeps the first set if an
    // ID repeats.
    table.emplace(Trimmed(got.acct, sizeof got.acct), set);
  }
  *out = &r.k.sets.emplace(key, std::move(table)).first->second;
  return s;
}

host::Status SetAmount(RowContext& r, const ColumnPlan& p, const std::string& acct, bool* exists,
                       unsigned char amount[10]) {
  *exists = false;
  host::RunningStatus s;
  // The key's own table and the padded currency are found on the column's first account and kept
  // in the plan for its later accounts and range reads.
  if (p.own == nullptr) {
    p.paddedCur = Padded(p.currency, 3);
    if (!s.Ok(FiscalSets(r, {p.keyYear, p.dsg, p.paddedCur, p.keyCurType}, &p.own))) return s;
  }
  const AmountCache::SetTable* own = p.own;
  // An account without a set in the key's own table gets no amount: *exists stays false and
  // nothing is computed.
  if (own->find(acct) == own->end()) return s;
  *exists = true;
  struct Ask {
    RowContext* r;
    const ColumnPlan* p;
    const std::string* acct;
    host::RunningStatus* s;
  } ask{&r, &p, &acct, &s};
  // Called for each year and designator the period code's range needs: tables already looked up
  // for the column are reused, others are read once and remembered in p.range. An account missing
  // from a set adds nothing; otherwise its opening and net periods add into *into.
  const host::FiscalSetSource source = [a = &ask](int year, char d, host::FiscalYearSet* into) {
    const AmountCache::SetTable* t = nullptr;
    for (const ColumnPlan::RangeSets& known : a->p->range)
      if (known.year == year && known.dsg == d) t = known.table;
    if (t == nullptr) {
      // Only an error stops the amount; a warning of the read is the
      // account's status at the end, as the key's own set's is.
      if (!a->s->Ok(FiscalSets(*a->r, {YearText(year), d, a->p->paddedCur, a->p->keyCurType}, &t)))
        return static_cast<host::Status>(*a->s);
      a->p->range.push_back({year, d, t});
    }
    const auto it = t->find(*a->acct);
    if (it == t->end()) return host::Status{0};
    into->opening += it->second.opening;
    for (int i = 1; i <= host::kFiscalSetNetPeriods; ++i) into->net[i] += it->second.net[i];
    return host::Status{0};
  };
  // The field becomes an offset from period field (0, 0) and is split by 100; an offset of 305,
  // say, passes 3 and 5.
  const int field = p.amountField - host::periodAmountField(0, 0);
  const host::FiscalAmountKey key{p.amountYear, r.c.fiscPeriod, p.dsg, p.dsg2};
  const host::CalendarShape shape{r.c.profile.periods, r.c.profile.q4};
  return s.Merge(GEN_TRACED(
      "qxgen4", host::fiscalPeriodAmount(shape, key, field / 100, field % 100, source, amount)));
}

host::Status ViewAmount(RowContext& r, const tmpl::CompositeSlot& sets, const ColumnPlan& p,
                        const Account& a, bool* exists, unsigned char amount[10]) {
  *exists = false;
  int16_t period = r.c.fiscPeriod, offset = p.yearOffset, roll = p.rollup;
  // Each key part is copied into a local buffer because the block puts from these addresses; the
  // account ID goes at its full 45 characters, untrimmed.
  char cur[3], dsgBuf[1] = {p.dsg}, dsg2Buf[1] = {p.dsg2}, typeBuf[1] = {p.keyCurType};
  std::memcpy(cur, Padded(p.currency, 3).data(), 3);
  std::string yearBuf = p.year;
  char id[45];
  std::memcpy(id, a.id, sizeof id);
  tmpl::FieldBlock* b = tmpl::BLOCKLIB_pBegin(tmpl::RvhOf(sets), tmpl::ViewOf(sets));
  tmpl::BLOCKLIB_Field(b, kFsAcct, id, sizeof id);
  tmpl::BLOCKLIB_Field(b, kFsYear, yearBuf.data(), 4);
  tmpl::BLOCKLIB_Field(b, kFsDsg, dsgBuf, 1);
  tmpl::BLOCKLIB_Field(b, kFsCur, cur, 3);
  tmpl::BLOCKLIB_Field(b, kFsCurType, typeBuf, 1);
  tmpl::BLOCKLIB_Field(b, kFsDsg2, dsg2Buf, 1);
  tmpl::BLOCKLIB_Field(b, kFsYearOff, &offset, 2);
  tmpl::BLOCKLIB_Field(b, kFsPeriod, &period, 2);
  tmpl::BLOCKLIB_Field(b, kFsRollup, &roll, 2);
  host::RunningStatus s;
  int32_t there = 0;
  const int keep = host::msgCount(r.v->hpib);
  if (!s.Ok(GEN_TRACED_AS("qxgen4", "BLOCKLIB_errDoPut(lpBlock, 1)",
                          tmpl::BLOCKLIB_errDoPut(b, true))))
    return s;
  // A failed existence check goes through NameStoredValue with the message count taken before the
  // put.
  if (!s.Ok(GEN_TRACED("qxgen4", tmpl::viewExtendedExists(sets, &there))))
    return NameStoredValue(r.v, r.c, "GL0031", keep, s);
  // No set at the key: *exists stays false, amount is untouched, and the put's status is returned.
  if (there == 0) return s;
  *exists = true;
  return s.Merge(GEN_TRACED_AS(
      "qxgen4",
      "viewExtendedGet (FRFISC->rvh, FRFISC->view, lpv->QXCOLD.IDXFRFISC, FRFISC_AMOUNT, 10)",
      tmpl::viewExtendedGet(sets, p.amountField, amount, 10)));
}

std::string NoRateMessage(const RowContext& r, const std::string& from,
                          const host::RateRecord& found, int result) {
  const std::string fault = host::rateLookupFault(found, result, r.c.rateDate);
  // An empty fault means no rate at all, named by rate type and currency; any other fault is
  // reported with the company's ORGID.
  if (fault.empty()) return Format(kMsgNoRate, r.c.id.rateType, from);
  return "Incorrect Procedure. Company " + r.c.id.orgId + ": " + fault + ".";
}

host::Status TranslateToFunctional(RowContext& r, const std::string& from, const std::string& to,
                                   unsigned char amount[10]) {
  // Stage 1's key names currencies, rate date and rate type, so each combination gets one changer
  // for the company's pass.
  const std::string key =
      "1|" + from + "|" + to + "|" + std::to_string(r.c.rateDate) + "|" + r.c.id.rateType;
  const auto lookUp = [&](host::MoneyChanger* mc) -> host::Status {
    host::RateRecord found;
    int result = host::kRateNone;
    const host::Status look = host::curMoneychangeLookupRate(mc, r.c.id.rateType, &found, &result);
    // A lookup error is returned as it is; a lookup that succeeds without kRateFound posts the
    // reason and gives kNoRate, which makes ConvertKept free the changer.
    if (look != 0 || result == host::kRateFound) return GEN_TRACED("qxgen4", look);
    host::msgPostText(r.v->hpib, tmpl::kSeverityError, NoRateMessage(r, from, found, result));
    return kNoRate;
  };
  return ConvertKept(r, key, from, to, lookUp, amount);
}

host::Status TranslateToReport(RowContext& r, const std::string& from, const std::string& to,
                               unsigned char amount[10]) {
  const unsigned char* rate = tmpl::FieldData(r.v, kRateExch, r.v->images);
  const int16_t oper = tmpl::RecordInt16(r.v, kRateOp);
  std::string key = "2|" + from + "|" + to + "|" + std::to_string(r.c.rateDate) + "|" +
                    std::to_string(oper) + "|";
  // The eight raw bytes of RATEEXCH and the operator are in stage 2's key, so another rate never
  // reuses a changer set with a different one.
  key.append(reinterpret_cast<const char*>(rate), 8);
  const auto setRate = [&](host::MoneyChanger* mc) -> host::Status {
    return GEN_TRACED_AS("qxgen4",
                         "curMoneychangeSetCompositeRate (lpMonChgr, lpr->rateexch, lpr->rateop)",
                         host::curMoneychangeSetCompositeRate(mc, rate, oper));
  };
  return ConvertKept(r, key, from, to, setRate, amount);
}

host::Status LineKeys(RowContext& r, const RowdRow& row, const Account& a,
                      const RowContext::Group& group, std::string* sortBy, AccountLine* line) {
  const int32_t consolBy = row.Int(RowdId("CONSOLBY"));
  const int32_t sortOrd = row.Int(RowdId("SORTORD"));
  std::string sort;
  // Only CONSOLBY 0 or 1, one line per account, takes a sort key from SORTORD; otherwise it stays
  // blank, padded to 60.
  if (consolBy == 0 || consolBy == 1) {
    switch (sortOrd) {
      case 0: sort = Str(a.id, 45); break;
      case 1: sort = Str(a.desc, 60); break;
      case 2: sort = Str(a.grpCod, 12); break;
      case 3: sort = Str(a.grpScd, 12); break;
      default:
        // SORTORD 4..13 pick segment values 1..10: 4 gives segVal[0], 13 gives segVal[9].
        if (sortOrd >= 4 && sortOrd <= 13) sort = Str(a.segVal[sortOrd - 4], 15);
        break;
    }
  }
  *sortBy = Padded(sort, 60);
  std::string rest;
  host::Status s = host::VIEW_OK;
  line->groupDesc.clear();
  switch (consolBy) {
    case 0:
    case 1:
      // Per-account lines group by sort key plus account ID, so accounts with equal sort values
      // stay apart.
      rest = *sortBy + Str(a.id, 45);
      line->groupDesc = Trimmed(a.desc, 60);
      break;
    case 2:
      rest = Str(a.grpCod, 12);
      line->groupDesc = group.desc;
      break;
    case 3:
      rest = Str(a.grpScd, 12) + Str(a.grpCod, 12);
      line->groupDesc = group.desc;
      break;
    case 4:
      rest = Padded(r.c.id.orgId, 6);
      s = CompanyDesc(r, &line->groupDesc);
      break;
    // An empty rest puts all of the row's accounts into one line, described by the row's DESC.
    case 5: line->groupDesc = row.Text(RowdId("DESC")); break;
    default:
      if (consolBy >= 6 && consolBy <= 15) {
        // CONSOLBY 6..15 name segments 1..10: 6 groups by segVal[0] and describes it from segment
        // 1.
        const int seg = consolBy - 5;
        rest = Str(a.segVal[seg - 1], 15);
        s = SegValueDesc(r, seg, rest, &line->groupDesc);
      }
      break;
  }
  // Section number and row sequence go into the key, so lines group only within their row.
  line->groupBy = GroupByKey(r.c.sectNo, r.rowSeq, rest);
  return s;
}

}  // namespace qxgen::amounts
