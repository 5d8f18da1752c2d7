// The FISCPER lists of the QX0900 request (gen_view.h), at the bottom of
// the folder beside the fields: the field table (qxgen.cc) and the
// presentation hook (request/defaults.cc) both use them.
#include "gen_view.h"

namespace qxgen {
namespace {

// FISCPER: the opening balance (0), periods 1 to 13 (texts 9270 to 9283),
// the adjustment period 14 and the closing period 15 (9303, 9304). A year
// of 12 periods offers every entry but 13.
struct FiscPerList {
  int16_t values[16] = {};
  uint16_t texts[16] = {};
};
constexpr FiscPerList MakeFiscPerList(int periods) {
  FiscPerList l;
  int i = 0;
  for (int p = 0; p <= periods; ++p, ++i) {
    l.values[i] = static_cast<int16_t>(p);
    l.texts[i] = static_cast<uint16_t>(9270 + p);
  }
  l.values[i] = 14;
  l.texts[i++] = 9303;
  l.values[i] = 15;
  l.texts[i] = 9304;
  return l;
}
constexpr FiscPerList kFiscPer12Data = MakeFiscPerList(12);
constexpr FiscPerList kFiscPer13Data = MakeFiscPerList(13);
}  // namespace

const tmpl::EditRecord kFiscPer13 = {'L', 15, 0, kFiscPer12Data.values, kFiscPer12Data.texts};
const tmpl::EditRecord kFiscPer14 = {'L', 16, 0, kFiscPer13Data.values, kFiscPer13Data.texts};

}  // namespace qxgen
