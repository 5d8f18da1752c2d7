// The predefined row sets every company starts with: a balance sheet (BS),
// an income statement (IS) and a statement of cash flows (SCF), built on
// the account group categories (GRPCAT 10..210). The data only: the views
// write it when their tables are created.
//
// The sets differ from the sets as first drawn up, so that the statements
// are right on any chart of accounts:
//   BS 280 "Non-Current Liability Rows" selects GRPCAT 100 to 110 (was = 100):
//          category 110, other liabilities, carries balance-sheet accounts;
//          without it the balance sheet does not balance.
//   SCF 200 "Net Cash Flow from Operating Activities" adds row 100, the net
//          income, first: without it the three activity totals do not add
//          up to the change in cash (row 290).
//   Accounts without a group category (GRPCAT 0: no account group, a group
//          that does not exist, or a group without a category) are on the
//          statements too, split by account type: income statement
//          accounts (ACCTTYPE "I") count into the net income, every other
//          account into the balance sheet. Without this the balance sheet
//          does not balance and the change in cash does not reconcile as
//          soon as one such account has a balance. The rows added for it:
//            BS 210 "Unclassified accounts" (GRPCAT 0, ACCTTYPE not "I"),
//              raw signed like the asset rows, in Total Assets (220);
//            IS 220 "Unclassified income and expenses" (GRPCAT 0, ACCTTYPE
//              "I"), in Net Income (230);
//            SCF 190 "Unclassified accounts" (as BS 210), in the operating
//              cash flow (200);
//          and BS 330 "Profit / Loss" and SCF 100 "Net Income (Loss)" take
//          the GRPCAT 0 accounts of type "I" besides categories 140 to 210.
//          The rows after each added row moved down by one line (SEQNO
//          +1000, ROWID +10), the references with them.
#ifndef QXROWH_PREDEFINED_H
#define QXROWH_PREDEFINED_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qxrowh {

// One header: ID, description; every header gets the seven custom colours.
struct PredefinedHeader {
  const char* rowSetId;
  const char* desc;
};

inline constexpr int kPredefinedColours = 7;
// CUSTCOL1..CUSTCOL7: red in the low byte, then green, then blue.
inline constexpr int32_t kPredefinedColour[kPredefinedColours] = {
    5194300, 6905176, 15526118, 16315892, 16764108, 14120960, 2656255};

// A value for one field of QX0111 (view field number): a text when `text`
// is not null, else the 16-bit number.
struct FieldValue {
  int32_t field = 0;  // 0 ends a list
  int16_t number = 0;
  const char* text = nullptr;
};

// Formatting macros of a row.
inline constexpr uint8_t kStyleSubtotal = 0x1;   // INDENTCHRS 2, BLNKLINAFT 1, TXTFNTSTYL 1,
                                                 // CUR/PER LINETOP 1 and LINEBOT 1
inline constexpr uint8_t kStyleHighlight = 0x2;  // background 16 (236, 236, 255) on the row
                                                 // and in all four sections

inline constexpr int kMaxListRows = 7;
inline constexpr int kMaxExtras = 8;

// One row: what the table of the sets says; everything not named keeps the
// new-record default of QX0111.
struct PredefinedRow {
  const char* rowSetId;
  int32_t seqNo;
  const char* rowId;
  int16_t type;
  const char* desc;                     // nullptr: blank
  int16_t catSelType = -1;              // -1 no selection; else SELTYPE1 (0 range, 1 equal)
  int16_t catFrom = 0, catTo = 0;       // GRPCATFR1, GRPCATTO1
  const char* selCrit = nullptr;        // SELCRIT1, the selection criteria (nullptr: none)
  int16_t selCritOp = 0;                // SELCRITOP: 0 AND, 1 OR with the selection
  const char* list[kMaxListRows] = {};  // ROW1.. of a list calculation
  const char* rangeFrom = nullptr;      // ROWFROM, ROWTO of a range calculation
  const char* rangeTo = nullptr;
  const char* baseRow = nullptr;       // BASEROW
  int16_t consolBy = 0;                // CONSOLBY of account rows
  int16_t noZero = 0;                  // NOZERO
  int16_t curRevSign = 0;              // CURREVSIGN
  uint8_t styles = 0;                  // kStyle* bits
  FieldValue extras[kMaxExtras] = {};  // further formatting, in order
};

// The three headers, in insertion order.
const PredefinedHeader* PredefinedHeaders(size_t* count);

// The 60 rows, in insertion order (BS, IS, SCF; each by SEQNO).
const PredefinedRow* PredefinedRows(size_t* count);

// Every field value a row sets but SEQNO (a 32-bit number: the caller
// takes row.seqNo), in this order: ROWSETID, ROWID, DESC, TYPE, the
// selection (SELECTBY1 4, SELTYPE1, GRPCATFR1, GRPCATTO1), the criteria
// (SELCRITOP, SELCRIT1) where the row has them, CALCTYPE and its rows
// (ROW1.. or ROWFROM, ROWTO), BASEROW, CONSOLBY, NOZERO, CURREVSIGN, the
// macros' fields, then the extras. Written in this order, a later
// value for the same field wins.
std::vector<FieldValue> PredefinedRowFields(const PredefinedRow& row);

// Writes row `row` into a QXROWD record image (kStoredRecordLength bytes
// of qxrowd, already holding the new-record defaults): ROWSETID and SEQNO,
// then every value of PredefinedRowFields at its field's offset (texts
// blank-padded to the field's size, numbers as 16-bit little-endian).
// Fields the row does not name keep what the image holds.
void WritePredefinedRow(const PredefinedRow& row, unsigned char* image);

}  // namespace qxrowh

#endif  // QXROWH_PREDEFINED_H
