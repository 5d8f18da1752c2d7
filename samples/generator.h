// The sample installation and the large-ledger generator.
//
// Both write one installation through a RowSink: the system database
// (organisations, currencies, rate types, currency tables, rates) and per
// company its profile, fiscal calendar, sequence, G/L options, segments,
// segment values, account groups, accounts, rollup members and fiscal
// sets. Everything is computed from the company's seed: the same call
// writes the same rows, in the same order, on every run.
//
// The ledger (fiscal sets):
// - designators A (actual), 1 and 2 (budgets), P (provisional postings of
//   the last two periods of the last year), Q (quantities of the accounts
//   that keep them); the large ledger writes A and budget 1 only;
// - currency type F in the functional currency for every set; SAMLTD also
//   keeps its foreign-currency cash account in USD (type S, designator A);
// - money sets are balanced: for every year, designator and period 1..15
//   the net changes of the functional sets sum to zero, and so do the
//   opening balances (the operating-cash account takes each period's
//   balancing amount);
// - every year but the last is closed: period 15 reverses each income
//   statement account's net change of periods 1..14 and credits the total
//   to retained earnings, and the next year's opening balance of every
//   account is its opening balance plus the net changes of periods 1..15
//   (income statement accounts therefore open at zero);
// - rollup accounts and the dormant account have no fiscal sets; an
//   account opened later has none for the years before.
#ifndef KLV_SAMPLES_GENERATOR_H
#define KLV_SAMPLES_GENERATOR_H

#include <cstdint>
#include <string>

#include "host/session.h"
#include "host/status.h"
#include "row_sink.h"

namespace host::samples {

// The audit stamp of the generated rows, for sinks that store the Row's
// stamp (LinkSink, the benchmark's raw sink). The host table layer
// (TableSink) stamps rows itself.
struct StampOptions {
  int32_t date = 20260101;           // AUDTDATE of every generated row
  int32_t time = 0;                  // AUDTTIME
  std::string user = "ADMIN";        // AUDTUSER
  std::string systemOrg = "KLVSYS";  // ORGID of the system database
};

// The sample installation: SAMINC (USD, 12 periods), SAMLTD (CAD, 12
// periods), SAMEUR (EUR, 13 periods, quarter 4 with four periods), fiscal
// years 2023 to 2026, about 150 accounts each.
Status writeSamples(RowSink& sink, const StampOptions& stamp, std::string* why);

struct LedgerSize {
  int companies = 3;    // LG0001 ... (functional currencies USD, CAD, EUR in turn)
  int accounts = 2000;  // accounts per company (at least 8)
  int years = 4;
  int firstYear = 2023;
  bool systemData = true;  // also write the system database (organisations, currencies, rates)
};

// A large installation of `size` for benchmarks, same generator.
Status writeLargeLedger(RowSink& sink, const LedgerSize& size, const StampOptions& stamp,
                        std::string* why);

// Writes the sample installation into the current data directory through
// the host table layer on the links of session `s` (TableSink): the rows
// carry the session's audit stamp. The system rows and companies must not
// exist yet: a key that exists fails with DB_KEY_EXISTS, the database
// being written is rolled back, databases committed before stay. The
// company databases are written before the system database, whose
// organisation rows therefore name only companies whose data is stored;
// the system rows are tried (and rolled back) before anything is written,
// so a run into an installation that has them changes nothing. `why` (may
// be nullptr) says where it failed.
Status generateSamples(SessionId s, std::string* why);

}  // namespace host::samples

#endif  // KLV_SAMPLES_GENERATOR_H
