// Stored tables of the host's General Ledger (company database).
//
//   GLAMF    accounts                 (views GL0001, GL0110)
//   GLSEG    account segments         (GL0022)
//   GLASV    segment values           (GL0021)
//   GLACGRP  account groups           (GL0055)
//   GLOPT    G/L options, one record  (GL0005)
//   GLAFS    fiscal sets              (GL0031)
//   GLOFL    optional-field locations (GL0500, may be empty)
//   GLRLUP   members of rollup accounts
//
// Field order is the view field order (view field n = table field n with
// the audit stamp skipped), so the views over these tables stay thin.
#ifndef HOST_TABLES_GL_TABLES_H
#define HOST_TABLES_GL_TABLES_H

#include "layout_def.h"

namespace host::tables {

// Each call returns the one layout of its table, built on first use.
const TableLayout& glAccounts();
const TableLayout& glSegments();
const TableLayout& glSegmentValues();
const TableLayout& glAccountGroups();
const TableLayout& glOptions();
const TableLayout& glFiscalSets();
const TableLayout& glOptFieldLocations();
const TableLayout& glRollups();

// Periods a fiscal set holds net changes for: 1..13 regular, 14
// adjustment, 15 closing.
inline constexpr int kFiscalSetPeriods = 15;
inline constexpr int kAdjustmentPeriod = 14;
inline constexpr int kClosingPeriod = 15;

// Account segments a chart may use, and their widths.
inline constexpr int kMaxSegments = 10;
inline constexpr int kSegmentValueSize = 15;
inline constexpr int kAccountIdSize = 45;

}  // namespace host::tables

#endif  // HOST_TABLES_GL_TABLES_H
