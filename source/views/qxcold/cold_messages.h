// Text numbers (application QX) of the messages of QX0121's own checks.
// The texts are in resources/qx.txt.
#ifndef QXCOLD_COLD_MESSAGES_H
#define QXCOLD_COLD_MESSAGES_H

#include <cstdint>

namespace qxcold {

// %s the value put.
inline constexpr int32_t kMsgBadFunction = 5243;
// %s the value put: not a period code 1..60 in a column of amounts.
inline constexpr int32_t kMsgBadPeriodCode = 5244;
// %s the number, %s the period code, %s the numbers it takes ("1-12").
inline constexpr int32_t kMsgBadPeriodNumber = 5245;
// %s the value put.
inline constexpr int32_t kMsgBadDesignator = 5246;
inline constexpr int32_t kMsgDesignatorBlank = 5247;
// %s the value put.
inline constexpr int32_t kMsgBadCurrencyType = 5248;
inline constexpr int32_t kMsgCurrencyTypeBlank = 5249;
// %s the value put.
inline constexpr int32_t kMsgBadPrintControl = 5250;
inline constexpr int32_t kMsgBadBorderColour = 5251;
// %s the currency code.
inline constexpr int32_t kMsgNoSuchCurrency = 5252;
// %s the segment number.
inline constexpr int32_t kMsgBadSegmentNumber = 5253;
// A number for a period code that takes none, %s the code.
inline constexpr int32_t kMsgPeriodNumberNone = 5266;
// %s the value put.
inline constexpr int32_t kMsgBadCompanyRef = 5267;
// A column of one company (COYREFTYPE 1) whose ORGID is blank.
inline constexpr int32_t kMsgCompanyBlank = 5268;
// %s COLFROM, %s COLTO of a range calculation that runs backwards.
inline constexpr int32_t kMsgRangeBackwards = 5269;
// %s the ORGID of a column of one company that names no company.
inline constexpr int32_t kMsgNoSuchCompany = 5270;

}  // namespace qxcold

#endif  // QXCOLD_COLD_MESSAGES_H
