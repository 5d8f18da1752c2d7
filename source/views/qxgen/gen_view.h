// QX0900, the report generator's process view (deliverable QXGEN): one
// request record, never stored, whose Process runs a generation (command
// 0) or deletes a run's output (command 1).
//
//   view fields   request record QXGEN (2198 bytes, no key)
//   1..13         TYPE, REPTDEFID(+D), GROUPID(+D), FISCYR, FISCPER,
//                 RPTTYPE and the switches passed to the page headers
//   14..24        currencies and the exchange rate
//   25..38        sorting, account, group and company ranges
//   39..50        delivery
//   51..120       SEGnID, SEGnTYPE, SEGnDESC, SEGnLEN, SEGnFROM, SEGnTO,
//                 SEGnSWCON of segment n = 1..10 at 51 + 7 (n - 1)
//   121, 122      SEQNO (run number), PROCESSCMD
//
// Labels are texts 9003 + n (PROCESSCMD 9137); masks 9203..9251, lists
// 9252..9302 (application QX). The 48 composites (the generator's whole
// host surface) are all opened on demand; Slots names them.
//
// Process needs every right of QXREPORTER (an inquiry-only user is refused
// with the rights message and 1060). The view traces (kViewTrace): failed
// checks, notifications and filter texts go to the host trace.
#ifndef QXGEN_GEN_VIEW_H
#define QXGEN_GEN_VIEW_H

#include <cstdint>

#include "template/descriptor.h"

namespace qxgen {

inline constexpr char kViewId[] = "QX0900";
inline constexpr int32_t kTextBase = 9000;
inline constexpr uint16_t kRecordLength = 2198;
inline constexpr int kSegments = 10;

enum Field : int32_t {
  kType = 1,
  kReptDefId = 2,
  kReptDefIdD = 3,
  kGroupId = 4,
  kGroupIdD = 5,
  kFiscYr = 6,
  kFiscPer = 7,
  kRptType = 8,
  kSwConsol = 9,
  kSwRptOptns = 10,
  kSwDrillDn = 11,
  kSwAudtInfo = 12,
  kSwPageNos = 13,
  kCurnCodeFc = 14,
  kCurnCodeFd = 15,
  kCurnCode = 16,
  kCurnCodeD = 17,
  kRateType = 18,
  kRateTypeD = 19,
  kRateExch = 20,
  kSwRate = 21,
  kRateDate = 22,
  kRateOp = 23,
  kCurnDec = 24,
  kSortBy = 25,
  kSortBySeg = 26,
  kAcctFrom = 27,
  kAcctTo = 28,
  kSwSortCode = 29,
  kGroupFrom = 30,
  kGroupTo = 31,
  kGrpSortFr = 32,
  kGrpSortTo = 33,
  kSwCoyGrp = 34,
  kCoyFrom = 35,
  kCoyTo = 36,
  kCoyGroup = 37,
  kSwTrnslate = 38,
  kDelMethod = 39,
  kEmailMsgId = 40,
  kSwEType = 41,
  kRecipient = 42,
  kRecGroup = 43,
  kFormat = 44,
  kSwSingle = 45,
  kSwContents = 46,
  kFileName = 47,
  kPrintDir = 48,
  kNoCopies = 49,
  kCollate = 50,
  kSeg1Id = 51,  // segment n's seven fields at 51 + 7 (n - 1)
  kSeqNo = 121,
  kProcessCmd = 122,
  kFieldCount = 122,
};

// The fields of segment n (1..10).
constexpr int32_t SegId(int n) { return kSeg1Id + 7 * (n - 1); }
constexpr int32_t SegType(int n) { return SegId(n) + 1; }
constexpr int32_t SegDesc(int n) { return SegId(n) + 2; }
constexpr int32_t SegLen(int n) { return SegId(n) + 3; }
constexpr int32_t SegFrom(int n) { return SegId(n) + 4; }
constexpr int32_t SegTo(int n) { return SegId(n) + 5; }
constexpr int32_t SegSwCon(int n) { return SegId(n) + 6; }

// The composite slots by the names the generator uses; the unnamed ones by
// their view.
enum Slot : int32_t {
  CSSEQN = 0,     // CS0020 run numbers (written)
  GLABK = 1,      // GL0022 account segments
  QXLINE = 2,     // QX0400 report lines (written)
  QXREPT = 3,     // QX0190 report specifications
  QXROWH = 4,     // QX0110
  QXROWD = 5,     // QX0111
  QXCOLH = 6,     // QX0120
  QXCOLD = 7,     // QX0121
  QXDATA = 8,     // QX0130 data definitions
  FRAMF = 9,      // GL0110 accounts
  FRFISC = 10,    // GL0031 fiscal-set amounts
  kGL0050 = 11,   // GL0050
  GLACGRP = 12,   // GL0055 account groups
  GLASV = 13,     // GL0021 segment values
  kGL0001 = 14,   // GL0001
  GLOPT = 15,     // GL0005 G/L options
  kQXLINE2 = 16,  // QX0400, second report-lines slot (written)
  kQXROWD2 = 17,  // QX0111, second row-details slot
  GLASV1 = 18,    // GL0021 segment values of separate segments 1..4: 18..21
  QXHEAD = 22,    // QX0401 page headers (written)
  QXHDR1 = 23,    // QX0411..QX0415 column headings (written): 23..27
  CSFSC = 28,     // CS0002 fiscal calendars
  CSCOM = 29,     // CS0001 company profile
  QXCOYH = 30,    // QX0010 company group headers
  QXCOYD = 31,    // QX0011 company group members
  QXRPGH = 32,    // QX0020 report groups
  kCS0004 = 33,   // CS0004 rate types (system database)
  kCS0005 = 34,   // CS0005 currency tables (system database)
  ASORGS = 35,    // AS0020 organisations (system database)
  QXCOYH2 = 36,   // QX0010, second handle
  QXCOYD2 = 37,   // QX0011, second handle
  kQX0030 = 38,   // QX0030 e-mail messages
  kQX0040 = 39,   // QX0040 recipient groups
  kQX0035 = 40,   // QX0035 recipients
  QXOPT = 41,     // QX0001 options
  QXTTLS = 42,    // QX0405 group totals (written)
  QXROWD3 = 43,   // QX0111, third handle (row calculations)
  QXCUBE = 44,    // QX0410 cube (written)
  GLASV_GL = 45,  // GL0021, second segment-values slot
  GLOPT2 = 46,    // GL0005, second handle
  QXINFO = 47,    // QX0420 last cube per report (written)
  kSlotCount = 48,
};

// TYPE: one report specification, or a report group.
inline constexpr int16_t kTypeSpec = 0;
inline constexpr int16_t kTypeGroup = 1;

// DELMETHOD values that need delivery fields.
inline constexpr int16_t kDeliverFile = 3;
inline constexpr int16_t kDeliverEmail = 4;

// PROCESSCMD values.
inline constexpr int16_t kCmdGenerate = 0;
inline constexpr int16_t kCmdDeleteRun = 1;
inline constexpr int16_t kCmdNothing5 = 5;
inline constexpr int16_t kCmdNothing6 = 6;

// The label text of PROCESSCMD (every other field's is kTextBase + 3 + n).
inline constexpr uint16_t kProcessCmdLabel = 9137;

// The view's descriptor: every hook wired in (qxgen.cc, the top of the
// folder).
extern const tmpl::ViewDescriptor kView;

// --- message texts ---------------------------------------------------------

// The message stack's severity of the generator's warnings (its errors
// take the template's, tmpl::kSeverityError).
inline constexpr int kSeverityWarning = 2;

// Process and the run (run/run.h, run/run_steps.h).
inline constexpr char kMsgCancelled[] = "Print run cancelled by user.";
inline constexpr char kMsgBadCommand[] =
    "Invalid input. Process command %d is not one of 0 (generate), 1 (delete a run), 5 or 6.";
inline constexpr char kMsgNoSequence[] = "Internal Error. Could not get a sequence number.";

// The request's field checks (request/request.h).
inline constexpr char kMsgInvalidInput[] = "Invalid input.";
inline constexpr char kMsgFiscalYearBlank[] = "Invalid input. Fiscal Year cannot be blank.";
inline constexpr char kMsgFiscalYearMissing[] = "Invalid input. Fiscal Year %s does not exist.";
inline constexpr char kMsgRateNotPositive[] =
    "Invalid Input. The exchange rate can not be zero or negative.";
inline constexpr char kMsgRateOutsideSpread[] =
    "Warning. The exchange rate entered lies outside the spread specified in the currency "
    "tables.";

// The put hooks and the record check (request/request.h).
inline constexpr char kMsgNoRate[] =
    "Exchange rate information does not exist for this Rate Type and Date. \n\nCheck that you "
    "specified correct currency information, or add the rate information you need in the "
    "Currency window in Common Services.";
inline constexpr char kMsgRateOverflow[] = "Currency conversion overflow.";
inline constexpr char kMsgFileNameBlank[] = "Invalid input. File Name cannot be blank.";
inline constexpr char kMsgFolderBlank[] = "Invalid input. Destination Folder cannot be blank.";
inline constexpr char kMsgMessageBlank[] = "Invalid input. E-mail Message ID cannot be blank.";
inline constexpr char kMsgRecipientBlank[] = "Invalid input. E-mail Recipient ID cannot be blank.";
inline constexpr char kMsgRecGroupBlank[] =
    "Invalid input. E-mail Recipient Group ID cannot be blank.";

// A company that cannot be reported, and a column set that names no
// column (run/company.cc, run/definitions.cc).
inline constexpr char kMsgNotActivated[] =
    "Incorrect procedure. You must activate KLV in company %s before you can report on it.";
inline constexpr char kMsgOldVersion[] =
    "Incorrect procedure. Incompatible version of KLV active in company %s.";
inline constexpr char kMsgNoAccess[] = "Incorrect procedure. User %s may not use company %s.";
inline constexpr char kMsgNoProfile[] = "Incorrect procedure. Company %s has no company profile.";
inline constexpr char kMsgPeriods[] =
    "Incorrect procedure. Company %s has %d fiscal periods a year; only 12 or 13 can be reported.";
inline constexpr char kMsgBadCalendar[] = "Incorrect procedure. %s";
inline constexpr char kMsgNoPeriodOfDate[] =
    "Incorrect procedure. The fiscal calendar of company %s has no period holding %s.";
inline constexpr char kMsgNoReportPeriod[] =
    "Incorrect procedure. Fiscal year %s period %d is not in the calendar of company %s.";
inline constexpr char kMsgSyncFailed[] =
    "Incorrect procedure. The accounts of company %s could not be brought in step (status %d).";
// The same when the company's file could not be written, with the cause
// in the user's words (host/runs.h lnkWriteProblem).
inline constexpr char kMsgSyncRefused[] =
    "The accounts of company %s cannot be brought in step: %s";
inline constexpr char kMsgBadColumn[] = "Invalid column ID \"%s\" in column set %s.";

// The two FISCPER lists: 0..12, 14 and 15 for a year of 12 periods; 0..13,
// 14 and 15 for one of 13.
extern const tmpl::EditRecord kFiscPer13;
extern const tmpl::EditRecord kFiscPer14;

}  // namespace qxgen

#endif  // QXGEN_GEN_VIEW_H
