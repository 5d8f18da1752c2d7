// What the column layout and the cube share (set_columns.h).
#include "layout/set_columns.h"

namespace qxgen::layout {

// Divides the thousandths-of-a-twip measure by kTwip with rounding. A result outside the int32
// range posts kMsgNotLong and refuses, leaving *out untouched.
host::Status ToLong(tmpl::ViewInstance* v, Milli m, int32_t* out) {
  const Milli whole = DivRound(m, kTwip);
  if (whole < INT32_MIN || whole > INT32_MAX) {
    PostError(v, kMsgNotLong);
    return host::VIEW_REFUSED;
  }
  *out = static_cast<int32_t>(whole);
  return host::VIEW_OK;
}

host::Status ToTwips(tmpl::ViewInstance* v, const std::vector<unsigned char>* packed, int32_t units,
                     Milli* out) {
  *out = 0;
  // A missing value or one that is not kPackedBytes long is not an error: it yields 0 and VIEW_OK.
  if (packed == nullptr || packed->size() != work::kPackedBytes) return host::VIEW_OK;
  unsigned char factor[10] = {}, twips[10] = {};
  Milli m = 0;
  host::RunningStatus s;
  // Page units 1 means inches (1440.000 twips per inch); any other value means centimetres
  // (566.929 twips per cm). The product keeps 3 decimals, so 2.500 inches gives 3600.000 twips,
  // read back as m = 3600000. The && chain stops at the first failing step.
  const bool read = s.Ok(host::decFromScaled(factor, 10, units == 1 ? 1440000 : 566929)) &&
                    s.Ok(host::decMul(twips, 10, 3, packed->data(), 10, 3, factor, 10, 3)) &&
                    s.Ok(host::decToScaled64(twips, 10, &m));
  // A conversion failure and a result beyond ±kMaxMeasure both post the same kMsgNotLong message
  // and refuse.
  if (!read || m > kMaxMeasure || m < -kMaxMeasure) {
    PostError(v, kMsgNotLong);
    return host::VIEW_REFUSED;
  }
  *out = m;
  return host::VIEW_OK;
}

host::Status CheckMeasure(tmpl::ViewInstance* v, const std::string& where, const char* field,
                          const std::vector<unsigned char>* packed) {
  // As in ToTwips, an absent or wrongly sized value passes unchecked.
  if (packed == nullptr || packed->size() != work::kPackedBytes) return host::VIEW_OK;
  const std::string fault = qxdesign::ColumnMeasureFault(where, field, packed->data());
  if (fault.empty()) return host::VIEW_OK;
  PostError(v, fault);
  // A measure fault is reported as a check failure, unlike the refusal ToTwips returns for an
  // out-of-range value.
  return host::VIEW_CHECK_FAILED;
}

host::Status CheckMeasures(tmpl::ViewInstance* v, const SetColumn& c) {
  const std::string where = qxdesign::ColumnPlace(c.setId, c.code);
  host::RunningStatus s;
  // The short-circuit means at most one measure fault is posted per column: the first in the order
  // width, extra spacing, x position.
  s.Ok(CheckMeasure(v, where, "COLWIDTH", &c.width)) &&
      s.Ok(CheckMeasure(v, where, "COLEXTSPAC", &c.extra)) &&
      s.Ok(CheckMeasure(v, where, "COLXPOS", &c.xpos));
  return s;
}

const ReptFields& Rept() {
  // The field numbers are looked up by name only on the first call. The function-local static then
  // serves every later call.
  static const ReptFields f = [] {
    const auto n = [](std::string_view name) {
      return FieldNumber(qxdesign::DesignView::kRept, name);
    };
    return ReptFields{n("REPTDEFID"), n("COLSETID"), n("PAGESIZE"),  n("ORIENTATN"),
                      n("UDHORIZ"),   n("UDVERT"),   n("SWMARGINS"), n("MGNLEFT"),
                      n("MGNRIGHT"),  n("MGNTOP"),   n("MGNBOTTOM"), n("SWCUBE")};
  }();
  return f;
}

const ColhFields& Colh() {
  static const ColhFields f = [] {
    const auto n = [](std::string_view name) {
      return FieldNumber(qxdesign::DesignView::kColh, name);
    };
    return ColhFields{n("COLSETID"), n("COLWCTRL"), n("COLWIDTH"), n("SWXPOS"), n("COLXPOS")};
  }();
  return f;
}

host::Status ReadColumns(tmpl::ViewInstance* v, work::WorkDb& db, const work::WorkCatalogue& cat,
                         const std::string& setId, std::vector<SetColumn>* out) {
  out->clear();
  constexpr WorkTableId kT = WorkTableId::kCold;
  constexpr work::ColumnFamily hdrTo = work::Numbered<kT>("HDRTO", kHeadingLines),
                               bgCol = work::Numbered<kT>("BDRBGCOL", kHeadingLines),
                               bgRed = work::Numbered<kT>("BDRBGRED", kHeadingLines),
                               bgGrn = work::Numbered<kT>("BDRBGGRN", kHeadingLines),
                               bgBlu = work::Numbered<kT>("BDRBGBLU", kHeadingLines);
  // The set id is fitted to 12 characters to match the stored COLSETID. An empty id stays empty.
  const std::string key = setId.empty() ? std::string() : fitField(setId, 12);
  return work::ForEachPrintableColumn(db, cat[kT], key, [&](const work::RowBuffer& row) {
    SetColumn c;
    c.setId = row.Text(Cold("COLSETID"));
    c.code = row.Full(Cold("COLID"));
    c.number = qxdesign::ColumnNumber(c.code);
    // A COLID that ColumnNumber rates below 1 makes this row's callback return a check failure
    // after posting the set and the first 3 characters of the id.
    if (c.number < 1) {
      PostError(v, Format(kMsgBadColumnId, c.setId.c_str(), Trimmed(c.code.data(), 3).c_str()));
      return host::Status{host::VIEW_CHECK_FAILED};
    }
    c.function = row.Int(Cold("FUNCTION"));
    c.fieldName = row.Int(Cold("FIELDNAME"));
    c.fieldHash = row.Int(Cold("FIELDHASH"));
    c.printCtrl = row.Int(Cold("PRINTCTRL"));
    c.colWCtrl = row.Int(Cold("COLWCTRL"));
    c.swXPos = row.Int(Cold("SWXPOS"));
    c.width = PackedAt(row, Cold("COLWIDTH"));
    c.extra = PackedAt(row, Cold("COLEXTSPAC"));
    c.xpos = PackedAt(row, Cold("COLXPOS"));
    // Heading lines are numbered from 1 for the column families (HDRTO1…) but stored from index 0
    // in the per-line arrays.
    for (int n = 1; n <= kHeadingLines; ++n) {
      const size_t i = static_cast<size_t>(n - 1);
      const std::string to = row.Full(hdrTo.At(n));
      c.spanTo[i] = qxdesign::ColumnNumber(to);
      // Only kNotAColumn is rejected here; any other result of ColumnNumber is stored as the span
      // end.
      if (c.spanTo[i] == qxdesign::kNotAColumn) {
        PostError(v, Format(kMsgBadSpan, Trimmed(c.code.data(), 3).c_str(), c.setId.c_str(), n,
                            Trimmed(to.data(), 3).c_str()));
        return host::Status{host::VIEW_CHECK_FAILED};
      }
      c.bgIndex[i] = row.Int(bgCol.At(n));
      c.bgRed[i] = row.Int(bgRed.At(n));
      c.bgGreen[i] = row.Int(bgGrn.At(n));
      c.bgBlue[i] = row.Int(bgBlu.At(n));
    }
    out->push_back(std::move(c));
    return host::Status{host::VIEW_OK};
  });
}

host::Status SetsInTable(work::WorkDb& db, std::vector<std::string>* out) {
  out->clear();
  return work::ForEachColumnSetId(db, [&](std::string_view id) {
    // Ids are stored padded, so trailing padding is trimmed before they are collected.
    out->push_back(Trimmed(id.data(), id.size()));
    return host::Status{host::VIEW_OK};
  });
}

namespace {

// A packed measure in thousandths of its unit, past 64 bits the largest
// of its sign; 0 when missing or no number.
int64_t Thousandths(const std::vector<unsigned char>* packed) {
  // Overflow saturates by sign instead of failing, so an oversized margin still gives
  // pageSetupFault a value that fails its checks. Other decode errors give 0.
  if (packed == nullptr || packed->size() != work::kPackedBytes) return 0;
  const int size = static_cast<int>(packed->size());
  int64_t x = 0;
  const host::Status s = host::decToScaled64(packed->data(), size, &x);
  if (s == host::HOST_OVERFLOW)
    return host::decSign(packed->data(), size) < 0 ? INT64_MIN : INT64_MAX;
  return host::isError(s) ? 0 : x;
}

}  // namespace

// The page is described in thousandths of the report's unit, with the same per-unit twip factor
// that ToTwips uses. pageSetupFault judges it, and its text is posted with the report id.
host::Status CheckPage(const GenRun& run) {
  const DefinitionRecord& r = run.defs.rept;
  const bool inches = run.defs.pageUnits == 1;
  host::PageSetup page;
  page.paper = r.Int(Rept().pageSize);
  page.orientation = r.Int(Rept().orientation);
  page.ownMargins = r.Int(Rept().swMargins) != 0;
  page.userWidth = Thousandths(r.Raw(Rept().udHoriz));
  page.userHeight = Thousandths(r.Raw(Rept().udVert));
  page.left = Thousandths(r.Raw(Rept().mgnLeft));
  page.right = Thousandths(r.Raw(Rept().mgnRight));
  page.top = Thousandths(r.Raw(Rept().mgnTop));
  page.bottom = Thousandths(r.Raw(Rept().mgnBottom));
  page.unitTwipsMilli = inches ? 1440000 : 566929;
  page.unitName = inches ? "inches" : "centimetres";
  const std::string fault = host::pageSetupFault(page);
  if (fault.empty()) return host::VIEW_OK;
  PostError(run.v, Format(kMsgNoRoom, r.Text(Rept().reptId).c_str(), fault.c_str()));
  return host::VIEW_CHECK_FAILED;
}

host::Status PageWidth(const GenRun& run, Milli* out) {
  tmpl::ViewInstance* v = run.v;
  const DefinitionRecord& r = run.defs.rept;
  const int32_t units = run.defs.pageUnits;
  const int paper = r.Int(Rept().pageSize);
  const int orientation = r.Int(Rept().orientation);
  Milli width = 0;
  host::RunningStatus s;
  // The whole page setup is validated before any width is derived from it.
  if (!s.Ok(CheckPage(run))) return s;
  // User-defined paper takes its width from UDHORIZ. Any other paper is looked up by size and
  // orientation, and an unknown pair is a check failure.
  if (paper == host::kPaperUser) {
    if (!s.Ok(GEN_TRACED("qxgen4", ToTwips(v, r.Raw(Rept().udHoriz), units, &width)))) return s;
  } else {
    host::PaperSize p{};
    if (!host::paperSize(paper, orientation, &p)) {
      PostError(v, Format(kMsgBadPaper, r.Text(Rept().reptId).c_str(), paper, orientation));
      return host::VIEW_CHECK_FAILED;
    }
    width = p.widthMilli;
  }
  // With own margins, both side margins are converted and subtracted. Otherwise the default side
  // margins, given in twips, are scaled by kTwip to match.
  if (r.Int(Rept().swMargins) != 0) {
    Milli left = 0, right = 0;
    if (!s.Ok(GEN_TRACED("qxgen4", ToTwips(v, r.Raw(Rept().mgnLeft), units, &left))) ||
        !s.Ok(GEN_TRACED("qxgen4", ToTwips(v, r.Raw(Rept().mgnRight), units, &right))))
      return s;
    width -= left + right;
  } else {
    width -= host::kDefaultSideMarginsTwips * kTwip;
  }
  *out = width - 345 * kTwip - 75 * kTwip;
  return s;
}

host::Status DescriptionColumn(const GenRun& run, DescColumn* out) {
  tmpl::ViewInstance* v = run.v;
  const DefinitionRecord& h = run.defs.colh;
  const int32_t units = run.defs.pageUnits;
  *out = DescColumn{};
  // Any nonzero COLWCTRL or SWXPOS marks the description column's width or position as fixed. Only
  // fixed measures are checked and converted.
  out->fixedWidth = h.Int(Colh().colWCtrl) != 0;
  out->fixedPos = h.Int(Colh().swXPos) != 0;
  host::RunningStatus s;
  const std::string where = "The description column of column set " + h.Text(Colh().colSetId);
  // A fixed measure is validated before conversion, so a faulty value posts a check failure rather
  // than being converted.
  if ((out->fixedWidth && !s.Ok(CheckMeasure(v, where, "COLWIDTH", h.Raw(Colh().colWidth)))) ||
      (out->fixedPos && !s.Ok(CheckMeasure(v, where, "COLXPOS", h.Raw(Colh().colXPos)))))
    return GEN_TRACED("qxgen4", s);
  if (out->fixedWidth) s.Merge(ToTwips(v, h.Raw(Colh().colWidth), units, &out->width));
  // The position is converted only if the width conversion did not fail, so at most one conversion
  // error is posted.
  if (!s.Failed() && out->fixedPos) s.Merge(ToTwips(v, h.Raw(Colh().colXPos), units, &out->xpos));
  return GEN_TRACED("qxgen4", s);
}

}  // namespace qxgen::layout
