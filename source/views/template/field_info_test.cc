// Field information operations through the field test view QX9961.
#include "field_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "field_testing.h"
#include "host/table.h"
#include "messages.h"

namespace tmpl::testing {
namespace {

using qxtfld::Field;

class FieldInfoTest : public FieldViewTest {
 protected:
  std::string Text(int32_t id) { return host::textGet(host::kAppQX, id); }
  std::string Padded(const std::string& s, size_t width) {
    return (s + std::string(width, ' ')).substr(0, width);
  }
};

// Runs five operations on every field of the view and checks each answer against the row for that
// field in the table below.
TEST_F(FieldInfoTest, EveryFieldAnswersItsNameTypeLabelAndStartingAttributes) {
  ViewInstance* v = Open();
  ASSERT_NE(v, nullptr);
  const struct {
    int32_t field;
    const char* name;
    uint16_t type, size, dec;
    uint32_t attribs;  // the definition's flags XOR 6, key 0 marked 0x80
  } fields[] = {
      {qxtfld::kCode, "CODE      ", host::kTypeText, 8, 0, 0x86},
      {qxtfld::kName, "NAME      ", host::kTypeText, 20, 0, 0x06},
      {qxtfld::kKind, "KIND      ", host::kTypeInt16, 2, 0, 0x06},
      {qxtfld::kGrade, "GRADE     ", host::kTypeText, 1, 0, 0x06},
      {qxtfld::kStartDate, "STARTDATE ", host::kTypeDate, 5, 0, 0x06},
      {qxtfld::kAmount, "AMOUNT    ", host::kTypeDecimal, 10, 2, 0x06},
      {qxtfld::kRef, "REF       ", host::kTypeText, 6, 0, 0x06},
      {qxtfld::kStatus, "STATUS    ", host::kTypeInt16, 2, 0, 0x06},
      {qxtfld::kLink, "LINK      ", host::kTypeText, 6, 0, 0x06},
      {qxtfld::kDisabled, "DISABLED  ", host::kTypeText, 4, 0, 0x04},   // 0x2 ^ 6: not enabled
      {qxtfld::kLocked, "LOCKED    ", host::kTypeText, 4, 0, 0x02},     // 0x4 ^ 6: read-only
      {qxtfld::kTotal, "TOTAL     ", host::kTypeDecimal, 10, 2, 0x12},  // 0x14 ^ 6
  };
  // Ties the table to kFieldCount, so a field added to the view without a matching row here fails
  // to compile.
  static_assert(sizeof fields / sizeof fields[0] == qxtfld::kFieldCount);
  for (const auto& f : fields) {
    SCOPED_TRACE(f.name);
    // Operation 5 by position.
    host::RotoRequest r = Req(host::OP_FIELD, v);
    // The name comes back as exactly 10 blank-padded characters with no terminator, so it is
    // compared through std::string(name, 10).
    char name[10];
    int32_t number = 0;
    // OP_FIELD takes a position in lParam, not lField, and answers the field's number through
    // lpArg2. The check that number equals f.field shows that positions and field numbers
    // coincide.
    r.lParam = f.field;
    r.lpArg1 = name;
    r.lpArg2 = &number;
    ASSERT_EQ(Roto(&r), 0);
    EXPECT_EQ(number, f.field);
    EXPECT_EQ(std::string(name, 10), f.name);

    // Each word is prefilled with 9, so a word the view never writes cannot pass. The fourth word
    // must come back as 0.
    uint16_t type[4] = {9, 9, 9, 9};
    r = Req(host::OP_TYPE, v);
    r.lField = f.field;
    r.lpArg1 = type;
    ASSERT_EQ(Roto(&r), 0);
    EXPECT_EQ(type[0], f.type);
    EXPECT_EQ(type[1], f.size);
    EXPECT_EQ(type[2], f.dec);
    EXPECT_EQ(type[3], 0);

    uint32_t word = 0;
    r = Req(host::OP_ATTRIBS, v);
    r.lField = f.field;
    r.lpArg1 = &word;
    ASSERT_EQ(Roto(&r), 0);
    // A segment of the current order's key (0x8) always reads enabled and
    // editable; CODE may carry it.
    EXPECT_EQ(word & ~kAttrOrderKey, f.attribs | ((word & kAttrOrderKey) ? 6u : 0u));

    // OP_NAME fills a 10-character name and a 32-character label. The label is text kTextBase + 2
    // + field number, blank-padded to 32 by Padded.
    char name24[10], label[32];
    r = Req(host::OP_NAME, v);
    r.lField = f.field;
    r.lpArg1 = name24;
    r.lpArg2 = label;
    ASSERT_EQ(Roto(&r), 0);
    EXPECT_EQ(std::string(name24, 10), f.name);
    EXPECT_EQ(std::string(label, 32), Padded(Text(qxtfld::kTextBase + 2 + f.field), 32));

    // Prefilled with 7, so a 1 can only come from the view writing it.
    int32_t exists = 7;
    r = Req(host::OP_FIELD_EXISTS, v);
    r.lField = f.field;
    r.lpArg1 = &exists;
    ASSERT_EQ(Roto(&r), 0);
    EXPECT_EQ(exists, 1);
  }
  // A full pass over valid fields posts no message at all.
  EXPECT_EQ(Messages().size(), 0u);
  EXPECT_EQ(Close(v), 0);
}

TEST_F(FieldInfoTest, InvalidNumbersAnswerTheirStatusAndMessage) {
  ViewInstance* v = Open();
  ASSERT_NE(v, nullptr);
  // Field numbers run from 1 to kFieldCount, so 0 lies just below the range and past lies just
  // above it.
  const int32_t past = qxtfld::kFieldCount + 1;
  const struct {
    int32_t op;
    int32_t number;
    host::Status status;
    int32_t message;  // 0: none
  } cases[] = {
      {host::OP_FIELD, 0, host::VIEW_BAD_POSITION, kMsgPosition},
      {host::OP_FIELD, past, host::VIEW_BAD_POSITION, kMsgPosition},
      {host::OP_ATTRIBS, 0, host::VIEW_BAD_FIELD, kMsgFieldIndex},
      {host::OP_ATTRIBS, past, host::VIEW_BAD_FIELD, kMsgFieldIndex},
      {host::OP_TYPE, 0, host::VIEW_BAD_FIELD, kMsgFieldIndex},
      {host::OP_TYPE, past, host::VIEW_BAD_FIELD, kMsgFieldIndex},
      {host::OP_NAME, 0, host::VIEW_BAD_FIELD, kMsgFieldIndex},
      {host::OP_NAME, past, host::VIEW_BAD_FIELD, kMsgFieldIndex},
      {host::OP_FIELD_NAME, past, host::VIEW_BAD_FIELD, kMsgFieldIndex},
      {host::OP_PRESENTATION, past, host::VIEW_BAD_FIELD, kMsgFieldIndex},
      {host::OP_KEY, 1, host::VIEW_BAD_KEY, kMsgKeyIndex},
      {host::OP_KEY, -1, host::VIEW_BAD_KEY, kMsgKeyIndex},
      {host::OP_FIELD_EXISTS, 0, host::VIEW_OK, 0},
      {host::OP_FIELD_EXISTS, past, host::VIEW_OK, 0},
  };
  for (const auto& c : cases) {
    // The trace names the operation and the number, since one loop runs every row.
    SCOPED_TRACE(std::to_string(c.op) + " / " + std::to_string(c.number));
    char buf[64] = {};
    int32_t word = 7;
    uint16_t count = 0;
    host::RotoRequest r = Req(c.op, v);
    // The number goes in both lField and lParam, because OP_FIELD reads its position from lParam
    // while the other operations read lField.
    r.lField = c.number;
    r.lParam = c.number;
    // OP_FIELD_EXISTS writes its int32 answer through lpArg1. Every other operation gets the
    // 64-byte buffer there.
    r.lpArg1 = c.op == host::OP_FIELD_EXISTS ? static_cast<void*>(&word) : buf;
    // OP_FIELD answers an int32 number through lpArg2. The other operations get a 16-bit count
    // slot in that argument.
    r.lpArg2 = c.op == host::OP_FIELD ? static_cast<void*>(&word) : static_cast<void*>(&count);
    r.lpArg4 = buf;
    // OP_PRESENTATION gets no mask buffer in lpArg1, as in the summary calls of
    // PresentationSummaryAndData.
    if (c.op == host::OP_PRESENTATION) r.lpArg1 = nullptr;
    EXPECT_EQ(Roto(&r), c.status);
    if (c.message == 0) {
      EXPECT_EQ(Messages().size(), 0u);
      // Only OP_FIELD_EXISTS rows reach this branch. An out-of-range number answers VIEW_OK and
      // overwrites the prefilled 7 with 0 rather than posting a message.
      EXPECT_EQ(word, 0);  // genFieldExists: not a field
    } else {
      // OnlyMessage also clears the session's messages, so each row starts with none.
      EXPECT_EQ(OnlyMessage().number, c.message);
    }
  }
  EXPECT_EQ(Close(v), 0);
}

TEST_F(FieldInfoTest, ViewNameKeyAndFieldNameSizes) {
  ViewInstance* v = Open();
  ASSERT_NE(v, nullptr);
  char name[10], description[32];
  host::RotoRequest r = Req(host::OP_NAME, v);
  // kPseudoView in lField names the view itself: its name is all blanks and its description is
  // text kTextBase.
  r.lField = kPseudoView;
  r.lpArg1 = name;
  r.lpArg2 = description;
  ASSERT_EQ(Roto(&r), 0);
  EXPECT_EQ(std::string(name, 10), std::string(10, ' '));
  EXPECT_EQ(std::string(description, 32), Padded(Text(qxtfld::kTextBase), 32));

  char keyName[32];
  uint16_t segments = 0;
  int32_t keyFields[kMaxViewKeySegments] = {};
  r = Req(host::OP_KEY, v);
  r.lParam = 0;
  r.lpArg1 = keyName;
  r.lpArg2 = &segments;
  r.lpArg3 = keyFields;
  ASSERT_EQ(Roto(&r), 0);
  // Key 0's name is text kTextBase + 2. It has one segment, CODE, which agrees with CODE's 0x80
  // key-0 mark in the first test.
  EXPECT_EQ(std::string(keyName, 32), Padded(Text(qxtfld::kTextBase + 2), 32));
  EXPECT_EQ(segments, 1);
  EXPECT_EQ(keyFields[0], qxtfld::kCode);

  // genFieldName: size 0 writes no description, 1 a single NUL, more the
  // label cut to size - 1.
  const std::string label = Text(qxtfld::kTextBase + 2 + qxtfld::kRef);
  // The label must be longer than 4 characters, so that size 5 really cuts it.
  ASSERT_GT(label.size(), 4u);
  // Example: size 5 expects the first 4 characters of the label, then a NUL. Size 40 expects the
  // whole label when it is shorter than 40 characters.
  for (int32_t size : {0, 1, 5, 40}) {
    SCOPED_TRACE(size);
    char out[40];
    // The '#' fill makes every byte the view leaves untouched visible.
    std::memset(out, '#', sizeof out);
    r = Req(host::OP_FIELD_NAME, v);
    r.lField = qxtfld::kRef;
    r.lpArg1 = name;
    r.lpArg2 = out;
    // lParam bounds the description written through lpArg2. The 10-character name goes to lpArg1
    // whatever the size.
    r.lParam = size;
    ASSERT_EQ(Roto(&r), 0);
    EXPECT_EQ(std::string(name, 10), "REF       ");
    if (size == 0) {
      EXPECT_EQ(out[0], '#');
    } else if (size == 1) {
      EXPECT_EQ(out[0], '\0');
      EXPECT_EQ(out[1], '#');
    } else {
      EXPECT_EQ(std::string(out), label.substr(0, static_cast<size_t>(size) - 1));
    }
  }
  EXPECT_EQ(Close(v), 0);
}

TEST_F(FieldInfoTest, PresentationSummaryAndData) {
  ViewInstance* v = Open();
  ASSERT_NE(v, nullptr);
  const std::string kinds[] = {Text(qxtfld::kTextKindList), Text(qxtfld::kTextKindList + 1),
                               Text(qxtfld::kTextKindList + 2)};
  const std::string mask = Text(qxtfld::kTextCodeMask);
  // The mask is pinned to a known text, so its 5 bytes with the NUL fit the 16-byte maskOut used
  // below.
  ASSERT_EQ(mask, "%-8N");

  // With only lpArg4 set, the view writes a 5-byte summary: a kind letter, then two unaligned
  // uint16s, which u16 reads with memcpy.
  auto summary = [&](int32_t field, char* out) {
    host::RotoRequest r = Req(host::OP_PRESENTATION, v);
    r.lField = field;
    r.lpArg4 = out;
    return Roto(&r);
  };
  auto u16 = [](const char* p) {
    uint16_t x;
    std::memcpy(&x, p, 2);
    return x;
  };
  char s[5] = {};
  ASSERT_EQ(summary(qxtfld::kKind, s), 0);
  EXPECT_EQ(s[0], 'L');
  EXPECT_EQ(u16(s + 1), 3);
  // For a list ('L'), the second uint16 is the bytes needed for all texts, each with its NUL: the
  // three lengths plus 3. For the mask ('M') it is mask.size() + 1 = 5.
  EXPECT_EQ(u16(s + 3), kinds[0].size() + kinds[1].size() + kinds[2].size() + 3);
  ASSERT_EQ(summary(qxtfld::kCode, s), 0);
  EXPECT_EQ(s[0], 'M');
  EXPECT_EQ(u16(s + 1), 1);
  EXPECT_EQ(u16(s + 3), mask.size() + 1);
  std::memset(s, '#', sizeof s);
  ASSERT_EQ(summary(qxtfld::kName, s), 0);
  EXPECT_EQ(s[0], ' ');
  // A field with no presentation answers a blank letter and leaves the rest of the buffer
  // untouched.
  EXPECT_EQ(s[1], '#');  // no count without a presentation

  auto data = [&](int32_t field, char* maskOut, int16_t* values, uint16_t* count, char* texts,
                  int32_t size) {
    host::RotoRequest r = Req(host::OP_PRESENTATION, v);
    r.lField = field;
    r.lpArg1 = maskOut;
    r.lpArg2 = values;
    r.lpArg3 = count;
    r.lpArg4 = texts;
    r.lParam = size;
    return Roto(&r);
  };
  int16_t values[3] = {};
  uint16_t count = 0;
  char texts[64];
  // The texts are packed back to back, each ending in a NUL, which is why the second text starts
  // at kinds[0].size() + 1.
  ASSERT_EQ(data(qxtfld::kKind, nullptr, values, &count, texts, sizeof texts), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(values[0], 1);
  EXPECT_EQ(values[2], 3);
  EXPECT_EQ(std::string(texts), kinds[0]);
  EXPECT_EQ(std::string(texts + kinds[0].size() + 1), kinds[1]);

  // Texts that run out of room end the list early; never a value past it.
  int16_t few[3] = {-1, -1, -1};
  // The room is the first text, its NUL and two more bytes. The list stops at two entries, and
  // few[2] keeps its -1.
  const int32_t room = static_cast<int32_t>(kinds[0].size()) + 3;
  ASSERT_EQ(data(qxtfld::kKind, nullptr, few, &count, texts, room), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(few[2], -1);

  char maskOut[16];
  ASSERT_EQ(data(qxtfld::kCode, maskOut, nullptr, nullptr, nullptr, sizeof maskOut), 0);
  EXPECT_EQ(std::string(maskOut), mask);

  // A mask asked of a list, values asked of a mask: 1000, nothing written.
  std::memset(maskOut, '#', sizeof maskOut);
  // Asking the wrong form of presentation answers VIEW_REFUSED, writes nothing and posts no
  // message.
  EXPECT_EQ(data(qxtfld::kKind, maskOut, nullptr, nullptr, nullptr, sizeof maskOut),
            host::VIEW_REFUSED);
  EXPECT_EQ(maskOut[0], '#');
  EXPECT_EQ(data(qxtfld::kCode, nullptr, values, &count, texts, sizeof texts), host::VIEW_REFUSED);
  EXPECT_EQ(Messages().size(), 0u);

  // Unlike VIEW_REFUSED, a not-enabled field is refused with its own status and posts exactly one
  // message.
  EXPECT_EQ(summary(qxtfld::kDisabled, s), host::VIEW_NOT_ENABLED);
  EXPECT_EQ(OnlyMessage().number, kMsgNotEnabled);
  EXPECT_EQ(Close(v), 0);
}

TEST_F(FieldInfoTest, CurrentKeyFieldReadsEditableAndInitKeepsKeyMarks) {
  ViewInstance* v = Open();
  ASSERT_NE(v, nullptr);
  // LOCKED is read-only by definition; as a segment of the current order's
  // key it reads enabled and editable all the same.
  v->attribs[qxtfld::kLocked] |= kAttrOrderKey;
  uint32_t word = 0;
  host::RotoRequest r = Req(host::OP_ATTRIBS, v);
  r.lField = qxtfld::kLocked;
  r.lpArg1 = &word;
  ASSERT_EQ(Roto(&r), 0);
  // The word must be exactly these three bits: LOCKED's own read-only state does not show through.
  EXPECT_EQ(word, kAttrOrderKey | kAttrEnabled | kAttrEditable);
  v->attribs[qxtfld::kLocked] &= ~kAttrOrderKey;

  // A changing put marks the field; initialisation clears the change marks
  // and keeps the key-0 mark.
  ASSERT_EQ(PutText(v, qxtfld::kCode, "K1"), 0);
  // A put that changes the value sets the field's changed bit and the record-level recordChanged
  // flag.
  EXPECT_TRUE(v->attribs[qxtfld::kCode] & kAttrChanged);
  EXPECT_EQ(v->recordChanged, 1);
  ASSERT_EQ(Op(v, host::OP_INIT), 0);
  EXPECT_EQ(v->attribs[qxtfld::kCode] & (kAttrChanged | kAttrKey0), kAttrKey0);
  EXPECT_EQ(v->recordChanged, 0);
  EXPECT_EQ(Close(v), 0);
}

// The filter compiler's callbacks have no view operation of their own.
TEST_F(FieldInfoTest, FilterCallbacksNameFieldsByTheFilterContextsTable) {
  ViewInstance* v = Open();
  ASSERT_NE(v, nullptr);
  char name[10];
  v->call.filterContext = 1;  // the calculated table
  // filterContext selects which table gives the names: 1 the calculated table, 0 the stored one.
  ASSERT_EQ(FilterFieldName(v, qxtfld::kTotal, name, nullptr), 0);
  EXPECT_EQ(std::string(name, 10), "TOTAL     ");
  v->call.filterContext = 0;  // the stored table: its entry at TOTAL's index
  ASSERT_EQ(FilterFieldName(v, qxtfld::kTotal, name, nullptr), 0);
  // In the stored table, TOTAL's index reads that table's entry at the same index, which the test
  // expects to be CODE.
  EXPECT_EQ(std::string(name, 10), "CODE      ");
  EXPECT_EQ(FilterFieldName(v, qxtfld::kFieldCount + 1, name, nullptr), host::VIEW_BAD_FIELD);
  EXPECT_EQ(OnlyMessage().number, kMsgFieldIndex);

  uint16_t count = 9;
  int32_t fields[kMaxViewKeySegments] = {};
  // The key callback answers key 1 with status 0, a count of 0 and no message. OP_KEY refuses the
  // same key with a message.
  EXPECT_EQ(KeyCallback(v, 1, nullptr, &count, fields), 0);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(Messages().empty());
  ASSERT_EQ(KeyCallback(v, 0, nullptr, &count, fields), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(fields[0], qxtfld::kCode);
  EXPECT_EQ(Close(v), 0);
}

}  // namespace
}  // namespace tmpl::testing
