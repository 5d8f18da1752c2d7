// Text numbers (application QX) of the messages of the column set commands
// and checks. The texts are in resources/qx.txt.
#ifndef DESIGN_COLUMN_MESSAGES_H
#define DESIGN_COLUMN_MESSAGES_H

#include <cstdint>

namespace qxdesign::cold {

// The calculation order found a circle. No argument.
inline constexpr int32_t kMsgCircular = 4560;
// %s column, %s the column it names: no such column in the set.
inline constexpr int32_t kMsgMissingColumn = 4561;
// %s column, %s the text it names: not a column code.
inline constexpr int32_t kMsgNotAColumnCode = 4562;
// %s the code given to an insert or delete: not a column code.
inline constexpr int32_t kMsgBadColumnId = 4563;
// Insert refused: the set already has its last column (%s).
inline constexpr int32_t kMsgSetFull = 4564;
// Delete refused: %s column to delete, %s a column that refers to it.
inline constexpr int32_t kMsgColumnReferenced = 4565;
// %s: the column to delete does not exist.
inline constexpr int32_t kMsgNoSuchColumn = 4566;
// Insert refused: %s a column whose reference to the last column (%s) could not move.
inline constexpr int32_t kMsgRefersToLast = 4567;
// %s: the column whose formula would outgrow its field after the shift.
inline constexpr int32_t kMsgFormulaTooLong = 4568;
// %s: the column given twice in the set.
inline constexpr int32_t kMsgDuplicateColumn = 4569;

// The record check of calculation columns (%s the column).
inline constexpr int32_t kMsgNoOperands = 4570;
inline constexpr int32_t kMsgFromBlank = 4571;
inline constexpr int32_t kMsgToBlank = 4572;
inline constexpr int32_t kMsgPercentBlank = 4573;
inline constexpr int32_t kMsgPercentOfBlank = 4574;

}  // namespace qxdesign::cold

#endif  // DESIGN_COLUMN_MESSAGES_H
