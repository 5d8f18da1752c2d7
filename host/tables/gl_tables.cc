// Compact descriptions of the G/L tables. Comments give the view field
// numbers the product relies on.
#include "gl_tables.h"

namespace host::tables {

namespace {

constexpr FieldRun kAccounts[] = {
    text("ACCTID", kAccountIdSize),  //  1 account number, segments unformatted
    text("ACCTSTRUCT", 6),           //  2 account structure code
    text("ACCTDESC", 60),            //  3
    text("ACCTTYPE", 1),             //  4 I income statement, B balance sheet, R retained earnings
    text("ACCTBAL", 1),              //  5 normal balance: "1" debit, "2" credit
    int16("ACTIVESW"),               //  6 1 active
    int16("CONSLDSW"),               //  7 consolidate postings
    int16("QTYSW"),                  //  8 quantities kept
    text("UOM", 6),                  //  9 unit of measure of the quantities
    int16("ALLOCSW"),                // 10 allocations allowed
    int16("MCSW"),                   // 11 multicurrency account
    int16("CTRLACCTSW"),             // 12 control account of a subledger
    text("SRCELDGID", 2),            // 13 subledger of a control account
    text("CLOSEACCT", kAccountIdSize),  // 14 retained-earnings account the year-end close credits
    int16("ROLLUPSW"),                  // 15 1 rollup account (members in GLRLUP)
    text("ACCTGRPCOD", 12),             // 16 account group
    int16("SEGCOUNT"),                  // 17 segments in the account number
    date("CREATEDATE"),                 // 18 first day the account takes postings
    date("INACTDATE"),                  // 19 day it was made inactive (0 when active)
    text("DEFCURNCOD", 3),              // 20 default currency of a multicurrency account
    text("CLOSESEGID", 6),              // 21 segment closed by (blank: whole account)
    text("ACCTFMTTD", kAccountIdSize),  // 22 account number with segment delimiters
    family(text("ACSEGVAL", kSegmentValueSize), kMaxSegments, 2),  // 23..32
    text("ACCTSEGVAL", kSegmentValueSize),  // 33 value of the account segment
    text("ACCTGRPSCD", 12),                 // 34 sort code of the account group
};
constexpr KeyRun kAccountKeys[] = {
    {kKeyDuplicates, {"ACCTGRPCOD", nullptr}},
    {kKeyDuplicates, {"ACCTFMTTD", nullptr}},
};

constexpr FieldRun kSegments[] = {
    text("IDSEG", 6),               // 1 segment number "000001".."000010"
    text("SEGNAME", 20),            // 2 short name
    {"SEGTYPE", kTypeBytes, 1, 0},  // 3 1 the account segment, 2 any other
    text("SEGDESC", 60),            // 4
    decimal("SEGLENGTH", 4, 0),     // 5 characters, at most 15
    int16("STATUSACTV"),            // 6 1 in use
    int16("CLOSESW"),               // 7 retained earnings kept by this segment
};

constexpr FieldRun kSegmentValues[] = {
    text("IDSEG", 6),                   // 1
    text("SEGVAL", kSegmentValueSize),  // 2
    text("SEGVALDESC", 60),             // 3
    text("CLOSEACCT", kAccountIdSize),  // 4 retained-earnings account of this value
};

constexpr FieldRun kAccountGroups[] = {
    text("ACCTGRPCOD", 12),  // 1
    text("ACCTGRPDES", 60),  // 2
    text("ACCTGRPSCD", 12),  // 3 sort code
    int16("GRPCOD"),         // 4 group category 10, 20 .. 210
};

constexpr FieldRun kOptions[] = {
    text("OPTIONID", 2),    //  1 key of the one record ("GL")
    text("CONTACT", 60),    //  2
    text("PHONENBR", 30),   //  3
    text("FAX", 30),        //  4
    int16("MULTICURSW"),    //  5
    int16("QTYSW"),         //  6 quantities kept
    text("ACCTSEG", 6),     //  7 segment holding the account number, "000001".."000010"
    text("SEGDELIM", 1),    //  8 delimiter of formatted account numbers
    int16("SEGCOUNT"),      //  9 segments in use
    int16("ACCTLEN"),       // 10 length of the formatted account number
    int16("YRSHIST"),       // 11 years of fiscal sets kept
    text("LASTCLOSED", 4),  // 12 last fiscal year closed
    text("OLDESTYR", 4),    // 13 oldest fiscal year held
    text("CURYEAR", 4),     // 14 current fiscal year
    text("RETEARNACT", kAccountIdSize),            // 15 default retained-earnings account
    text("DEFSTRUCT", 6),                          // 16 default account structure
    int16("LOCKBUDGET"),                           // 17 budgets locked
    text("RNDACCT", kAccountIdSize),               // 18 rounding account of currency translation
    text("RPTCUR", 3),                             // 19 reporting currency (designators R and T)
    int16("BUDGETSETS"),                           // 20 budget sets in use (1..5)
    int16("PROVPOSTSW"),                           // 21 provisional posting allowed
    int16("QTYDEC"),                               // 22 decimals of quantities
    family(text("SEGNAME", 20), kMaxSegments, 2),  // 23..32 names of segments 1..10
    decimal("BATCHNEXT", 10, 0),                   // 33 next batch number
    decimal("POSTSEQNXT", 10, 0),                  // 34 next posting sequence
    text("DFLRATETYP", 2),                         // 35 default rate type
};

constexpr FieldRun kFiscalSets[] = {
    text("ACCTID", kAccountIdSize),  // 1
    text("FSCSYR", 4),               // 2 fiscal year
    text("FSCSDSG", 1),              // 3 designator: A P Q O R T, budgets 1..5
    text("FSCSCURN", 3),             // 4 currency
    text("FSCSCURTYP", 1),           // 5 F functional, S source
    int16("SCURNDEC"),               // 6 decimals of the currency
    decimal("OPENBAL", 10, 3),       // 7 balance at the start of the year
    family(decimal("NETPERD", 10, 3), kFiscalSetPeriods, 0),  // 8..22 net change of periods 1..15
};

constexpr FieldRun kOptFieldLocations[] = {
    int16("LOCATION"),     // 1 where the optional field is used
    text("OPTFIELD", 12),  // 2 its name
    text("OPTFDESC", 60),  // 3
};

constexpr FieldRun kRollups[] = {
    text("ACCTID", kAccountIdSize),    // 1 the rollup account
    text("MEMBERID", kAccountIdSize),  // 2 an account it rolls up
};

}  // namespace

const TableLayout& glAccounts() {
  static const TableLayout t({"GLAMF", 1, kAccounts, kAccountKeys});
  return t;
}
const TableLayout& glSegments() {
  static const TableLayout t({"GLSEG", 1, kSegments, {}});
  return t;
}
const TableLayout& glSegmentValues() {
  static const TableLayout t({"GLASV", 2, kSegmentValues, {}});
  return t;
}
const TableLayout& glAccountGroups() {
  static const TableLayout t({"GLACGRP", 1, kAccountGroups, {}});
  return t;
}
const TableLayout& glOptions() {
  static const TableLayout t({"GLOPT", 1, kOptions, {}});
  return t;
}
const TableLayout& glFiscalSets() {
  static const TableLayout t({"GLAFS", 5, kFiscalSets, {}});
  return t;
}
const TableLayout& glOptFieldLocations() {
  static const TableLayout t({"GLOFL", 2, kOptFieldLocations, {}});
  return t;
}
const TableLayout& glRollups() {
  static const TableLayout t({"GLRLUP", 2, kRollups, {}});
  return t;
}

}  // namespace host::tables
