// The status mapping table of host/statusmap.h.
#include "host/statusmap.h"

#include <gtest/gtest.h>

#include "host/roto.h"

namespace host {
namespace {

// Names which of the five mappings a table row runs through.
enum class Map { kOp, kView, kDatabase, kFilterExt, kFilterDb };

struct Case {
  Map map;
  Status in;
  Status out;
};

// Calls the chosen mapping with a fixed op, link or filter op. Each mapping shown ignores that
// argument, so the rows test statuses alone.
Status apply(Map map, Status in) {
  switch (map) {
    case Map::kOp: return rvMapOpStatus(OP_FETCH, in);
    case Map::kView: return rvMapViewErrorToExtended(OP_DELETE, in);
    case Map::kDatabase: return rvMapDatabaseErrorToExtended(1, in);
    case Map::kFilterExt: return rvMapFilterErrorToExtended(131, in);
    case Map::kFilterDb: return rvMapFilterErrorToDatabase(137, in);
  }
  // Reached only for a value outside the enumerators; it also gives every path a return.
  return -1;
}

TEST(StatusMap, Table) {
  const Case cases[] = {
      {Map::kOp, 0, 0},
      {Map::kOp, 10, 10},
      {Map::kOp, 1021, 1021},
      {Map::kOp, -20, -20},
      {Map::kView, 0, 0},
      {Map::kView, 121, 121},
      {Map::kView, 1024, 1024},
      {Map::kView, 32766, 32766},
      // The database mapping: end of table becomes end of browse, the
      // other database conditions stay apart, nothing becomes 1024.
      {Map::kDatabase, 0, 0},
      {Map::kDatabase, 10, 10},
      {Map::kDatabase, 121, 1021},
      {Map::kDatabase, 119, 119},
      {Map::kDatabase, 122, 122},
      {Map::kDatabase, 124, 124},
      {Map::kDatabase, 127, 127},
      {Map::kDatabase, 32766, 32766},
      {Map::kDatabase, 1024, 1000},
      {Map::kFilterExt, 32764, 32764},
      {Map::kFilterExt, 150, 150},
      {Map::kFilterExt, 0, 0},
      {Map::kFilterDb, 32764, 32766},
      {Map::kFilterDb, 154, 154},
      {Map::kFilterDb, 0, 0},
  };
  // The message names the map by its number and gives the input, so a failing row can be found.
  for (const Case& c : cases) {
    EXPECT_EQ(apply(c.map, c.in), c.out) << "map " << static_cast<int>(c.map) << " in " << c.in;
  }
}

TEST(StatusMap, DatabaseMappingNeverAnswersVerificationFailed) {
  // Walks every 16-bit value. Since VIEW_VERIFY_FAILED itself is renamed and the rest pass
  // through, this holds as long as the end-of-table rename does not yield it either.
  for (int s = -32768; s <= 32767; ++s) {
    ASSERT_NE(rvMapDatabaseErrorToExtended(3, static_cast<Status>(s)), VIEW_VERIFY_FAILED) << s;
  }
}

}  // namespace
}  // namespace host
