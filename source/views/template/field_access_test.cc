// Field get and put through the field test view QX9961: normalisation,
// conversions, checks, pseudo-fields, the entity tag, the put hook and the
// block operations.
#include "field_access.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "field_info.h"
#include "field_testing.h"
#include "host/date.h"
#include "host/decimal.h"
#include "messages.h"

namespace tmpl::testing {
namespace {

// Records the FIELD_VALUE notifications of an instance.
struct ValueRecorder {
  std::vector<intptr_t> fields;
  static int16_t Callback(intptr_t context, int32_t reason, uint32_t, intptr_t info, intptr_t,
                          intptr_t, intptr_t) {
    if (reason == host::FIELD_VALUE)
      reinterpret_cast<ValueRecorder*>(context)->fields.push_back(info);
    return 0;
  }
};

class FieldAccessTest : public FieldViewTest {
 protected:
  int16_t Subscribe(ViewInstance* v, ValueRecorder* rec) {
    host::RotoRequest r = Req(host::OP_INSTANCE_NOTIFY, v);
    r.lpArg1 = reinterpret_cast<void*>(&ValueRecorder::Callback);
    r.lpArg2 = rec;
    return Roto(&r);
  }
  static std::vector<unsigned char> Packed(const char* text, int size, int dec) {
    std::vector<unsigned char> p(static_cast<size_t>(size));
    EXPECT_EQ(host::decFromText(p.data(), size, dec, text), 0) << text;
    return p;
  }
  std::string Amount(ViewInstance* v, int32_t field) {
    unsigned char p[10];
    EXPECT_EQ(Get(v, field, p, sizeof p), 0);
    return host::decToText(p, 10, 2);
  }
};

TEST_F(FieldAccessTest, PutNormalisesToTheFieldAndGetConvertsToTheCaller) {
  ViewInstance* v = Open();
  ASSERT_NE(v, nullptr);
  const struct {
    int32_t field;
    std::string input;
    int32_t getSize;
    std::string stored;  // what a get of getSize bytes gives
  } texts[] = {
      {qxtfld::kName, "AB", 20, "AB" + std::string(18, ' ')},
      {qxtfld::kName, std::string(25, 'x'), 20, std::string(20, 'x')},
      {qxtfld::kName, std::string("AB\0CD", 5), 20, "AB" + std::string(18, ' ')},
      {qxtfld::kName, "Widget", 24, "Widget" + std::string(18, ' ')},  // longer buffer: blanks
      {qxtfld::kName, "Widget", 3, "Wid"},
      {qxtfld::kCode, "ab1", 8, "AB1     "},  // the edit mask's form
      {qxtfld::kGrade, "B", 1, "B"},
  };
  for (const auto& c : texts) {
    SCOPED_TRACE(c.input);
    ASSERT_EQ(PutText(v, c.field, c.input), 0);
    EXPECT_EQ(GetText(v, c.field, c.getSize), c.stored);
  }

  // A 6-byte decimal put into the 10-byte field keeps its value; a get into
  // a 6-byte buffer answers the 6-byte form; a value too large for the
  // caller's size is refused, never cut.
  auto six = Packed("1234.56", 6, 2);
  ASSERT_EQ(Put(v, qxtfld::kAmount, six.data(), 6), 0);
  EXPECT_EQ(Amount(v, qxtfld::kAmount), "1234.56");
  unsigned char small[6];
  ASSERT_EQ(Get(v, qxtfld::kAmount, small, sizeof small), 0);
  EXPECT_EQ(host::decToText(small, 6, 2), "1234.56");
  auto big = Packed("12345678901234.00", 10, 2);
  ASSERT_EQ(Put(v, qxtfld::kAmount, big.data(), 10), 0);
  unsigned char two[2] = {0x77, 0x77};
  EXPECT_EQ(Get(v, qxtfld::kAmount, two, sizeof two), host::VIEW_BAD_SIZE);
  EXPECT_EQ(two[0], 0x77);
  // A 10-byte value put into a field it does not fit (here a 6-byte
  // buffer's worth of digits into 2 bytes is the get side; the put side is
  // the date field, 5 bytes).
  auto huge = Packed("1234567890123", 10, 0);
  EXPECT_EQ(Put(v, qxtfld::kStartDate, huge.data(), 10), host::VIEW_CHECK_FAILED);
  EXPECT_EQ(OnlyMessage().number, kMsgBadMask);

  int16_t kind = 3;
  ASSERT_EQ(PutValue(v, qxtfld::kKind, kind), 0);
  EXPECT_EQ(GetValue<int16_t>(v, qxtfld::kKind), 3);
  EXPECT_EQ(Close(v), 0);
}

TEST_F(FieldAccessTest, RefusedPutsAnswerTheirStatusMessageAndChangeNothing) {
  ViewInstance* v = Open();
  ASSERT_NE(v, nullptr);
  unsigned char badDate[5];
  ASSERT_EQ(host::decFromText(badDate, 5, 0, "20241345"), 0);
  const std::string refText = "Invalid Input. Reference cannot start with X.";
  const struct {
    const char* what;
    int32_t field;
    std::string value;
    bool verify;
    host::Status status;
    int32_t message;  // message number; 0 with a text: the view's own
    std::string text;
  } cases[] = {
      {"field 0", 0, "zz", false, host::VIEW_BAD_FIELD, kMsgFieldIndex, ""},
      {"past N", qxtfld::kFieldCount + 1, "zz", false, host::VIEW_BAD_FIELD, kMsgFieldIndex, ""},
      {"constant 1 has no put", kPseudoOne, "zz", false, host::VIEW_BAD_FIELD, kMsgFieldIndex, ""},
      {"not enabled", qxtfld::kDisabled, "zz", false, host::VIEW_NOT_ENABLED, kMsgNotEnabled, ""},
      {"not editable", qxtfld::kLocked, "zz", false, host::VIEW_NOT_EDITABLE, kMsgNotEditable, ""},
      {"calculated", qxtfld::kTotal, "zz", false, host::VIEW_NOT_EDITABLE, kMsgNotEditable, ""},
      {"mask", qxtfld::kCode, "A-1", true, host::VIEW_CHECK_FAILED, kMsgBadMask, ""},
      // A refused list value names the allowed values with their meanings;
      // a text field's as the characters a put gives.
      {"list", qxtfld::kKind, std::string("\x07\x00", 2), true, host::VIEW_CHECK_FAILED,
       kMsgNotInListValues,
       "QX9961: the value of field \"Kind\" is not one of its allowed values; KIND takes 1 "
       "Asset, 2 Liability, 3 Equity."},
      {"text list", qxtfld::kGrade, "Z", true, host::VIEW_CHECK_FAILED, kMsgNotInListValues,
       "QX9961: the value of field \"Grade\" is not one of its allowed values; GRADE takes A "
       "Grade A, B Grade B, C Grade C."},
      {"date", qxtfld::kStartDate, std::string(reinterpret_cast<char*>(badDate), 5), true,
       host::VIEW_CHECK_FAILED, kMsgBadDate, ""},
      {"callback", qxtfld::kRef, "XYZ", true, host::VIEW_CHECK_FAILED, 0, refText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool valid = c.field >= 1 && c.field <= qxtfld::kFieldCount;
    std::string before;
    if (valid && c.field != qxtfld::kDisabled) {
      before.resize(FieldDef(*v->desc, c.field).wLength);
      std::memcpy(before.data(), FieldData(v, c.field, v->images), before.size());
    }
    const uint32_t word = valid ? v->attribs[c.field] : 0;
    EXPECT_EQ(PutText(v, c.field, c.value, c.verify), c.status);
    const host::Message m = OnlyMessage();
    EXPECT_EQ(m.number, c.message);
    if (!c.text.empty()) {
      EXPECT_EQ(m.text, c.text);
    }
    if (!before.empty()) {
      EXPECT_EQ(
          std::string(reinterpret_cast<char*>(FieldData(v, c.field, v->images)), before.size()),
          before);
    }
    if (valid) {
      EXPECT_EQ(v->attribs[c.field], word);
    }
    EXPECT_EQ(v->recordChanged, 0);
    EXPECT_EQ(v->call.valueChanged, 0);
  }

  // Without the verify flag the same values are stored unchecked.
  EXPECT_EQ(PutText(v, qxtfld::kGrade, "Z"), 0);
  EXPECT_EQ(PutText(v, qxtfld::kCode, "A-1"), 0);
  EXPECT_EQ(GetText(v, qxtfld::kCode, 8), "A-1     ");
  EXPECT_TRUE(Messages().empty());
  // A get of field 0 answers 1000, not 1142.
  char buf[4];
  EXPECT_EQ(Get(v, 0, buf, 4), host::VIEW_REFUSED);
  EXPECT_EQ(OnlyMessage().number, kMsgFieldIndex);
  EXPECT_EQ(Get(v, qxtfld::kDisabled, buf, 4), host::VIEW_NOT_ENABLED);
  EXPECT_EQ(OnlyMessage().number, kMsgNotEnabled);
  EXPECT_EQ(Close(v), 0);
}

TEST_F(FieldAccessTest, AnInstanceWithoutValidationTakesUncheckedValues) {
  ViewInstance* v = Open(0x100);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(PutText(v, qxtfld::kCode, "A-1", true), 0);
  EXPECT_EQ(PutText(v, qxtfld::kGrade, "Z", true), 0);
  EXPECT_EQ(PutText(v, qxtfld::kRef, "XYZ", true), 0);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(Close(v), 0);
}

TEST_F(FieldAccessTest, SameValueFiresNothingAndARefusingHookRestoresThePreviousValue) {
  ViewInstance* v = Open();
  ASSERT_NE(v, nullptr);
  ValueRecorder rec;
  ASSERT_EQ(Subscribe(v, &rec), 0);

  ASSERT_EQ(PutText(v, qxtfld::kName, "Same"), 0);
  EXPECT_EQ(rec.fields, (std::vector<intptr_t>{qxtfld::kName}));
  ASSERT_EQ(Op(v, host::OP_INIT), 0);
  rec.fields.clear();
  // The stored value again: no mark, no notification.
  ASSERT_EQ(PutText(v, qxtfld::kName, ""), 0);
  EXPECT_EQ(v->attribs[qxtfld::kName] & kAttrChanged, 0u);
  EXPECT_EQ(v->recordChanged, 0);
  EXPECT_TRUE(rec.fields.empty());

  // The put hook keeps TOTAL = 2 x AMOUNT.
  auto seven = Packed("7.00", 10, 2);
  ASSERT_EQ(Put(v, qxtfld::kAmount, seven.data(), 10), 0);
  EXPECT_EQ(Amount(v, qxtfld::kTotal), "14.00");
  EXPECT_EQ(rec.fields, (std::vector<intptr_t>{qxtfld::kAmount, qxtfld::kTotal}));
  ASSERT_EQ(Op(v, host::OP_INIT), 0);
  ASSERT_EQ(Put(v, qxtfld::kAmount, seven.data(), 10), 0);
  rec.fields.clear();

  // A negative amount is refused by the hook after it was stored: the
  // record keeps 7.00 and its dependants, nothing is notified, and the
  // marks are as before the put.
  v->attribs[qxtfld::kAmount] &= ~kAttrChanged;
  v->recordChanged = 0;
  v->verified = 1;
  auto minus = Packed("-5.00", 10, 2);
  EXPECT_EQ(Put(v, qxtfld::kAmount, minus.data(), 10), host::VIEW_CHECK_FAILED);
  EXPECT_EQ(OnlyMessage().text, "Invalid Input. Amount cannot be negative.");
  EXPECT_EQ(Amount(v, qxtfld::kAmount), "7.00");
  EXPECT_EQ(Amount(v, qxtfld::kTotal), "14.00");
  EXPECT_EQ(v->attribs[qxtfld::kAmount] & kAttrChanged, 0u);
  EXPECT_EQ(v->recordChanged, 0);
  EXPECT_EQ(v->verified, 1);
  EXPECT_TRUE(rec.fields.empty());
  EXPECT_EQ(Close(v), 0);
}

// A packed value is stored in the host's form whatever form it came in,
// and a put is a change exactly when the value differs from the stored one
// (the view refuses negative amounts, so the signs are those of zero and
// positive values).
TEST_F(FieldAccessTest, PackedPutsStoreTheHostsFormAndChangeOnlyOnANewValue) {
  ViewInstance* v = Open();
  ASSERT_NE(v, nullptr);
  auto withSign = [](std::vector<unsigned char> p, unsigned char sign) {
    p.back() = static_cast<unsigned char>((p.back() & 0xF0) | sign);
    return p;
  };
  const auto seven = Packed("7.00", 10, 2);
  const auto eight = Packed("8.00", 10, 2);
  const auto zero = Packed("0", 10, 2);
  const struct {
    const char* what;
    std::vector<unsigned char> stored;  // the field's value before the put
    std::vector<unsigned char> put;
    std::vector<unsigned char> after;  // the field's bytes after the put
    bool changed;
  } cases[] = {
      {"the same bytes", seven, seven, seven, false},
      {"the same value signed 0xF", seven, withSign(seven, 0xF), seven, false},
      {"minus zero over zero", zero, withSign(zero, 0xD), zero, false},
      {"all-zero bytes over zero", zero, std::vector<unsigned char>(10, 0), zero, false},
      {"a new value", seven, eight, eight, true},
      {"a new value signed 0xF", seven, withSign(eight, 0xF), eight, true},
      {"zero over a value", seven, std::vector<unsigned char>(10, 0), zero, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Put(v, qxtfld::kAmount, c.stored.data(), 10), 0);
    v->attribs[qxtfld::kAmount] &= ~kAttrChanged;
    v->recordChanged = 0;
    ASSERT_EQ(Put(v, qxtfld::kAmount, c.put.data(), 10), 0);
    unsigned char got[10];
    ASSERT_EQ(Get(v, qxtfld::kAmount, got, sizeof got), 0);
    EXPECT_EQ(std::vector<unsigned char>(got, got + 10), c.after);
    EXPECT_EQ((v->attribs[qxtfld::kAmount] & kAttrChanged) != 0, c.changed);
    EXPECT_EQ(v->recordChanged != 0, c.changed);
  }
  EXPECT_EQ(Close(v), 0);
}

TEST_F(FieldAccessTest, ANewValueInACurrentKeyFieldDropsTheBrowsePosition) {
  ViewInstance* v = Open();
  ASSERT_NE(v, nullptr);
  v->attribs[qxtfld::kCode] |= kAttrOrderKey;  // CODE is key 0, the current order
  auto positioned = [&] {
    v->fetchPositioned = 1;
    v->firstFetch = 0;
    v->located = 1;
    v->locked = 1;
  };
  positioned();
  ASSERT_EQ(PutText(v, qxtfld::kName, "Not a key"), 0);
  EXPECT_EQ(v->fetchPositioned, 1);
  EXPECT_EQ(v->located, 1);
  ASSERT_EQ(PutText(v, qxtfld::kCode, ""), 0);  // the value it holds: no change
  EXPECT_EQ(v->fetchPositioned, 1);
  ASSERT_EQ(PutText(v, qxtfld::kCode, "K2"), 0);
  EXPECT_EQ(v->fetchPositioned, 0);
  EXPECT_EQ(v->firstFetch, 1);
  EXPECT_EQ(v->located, 0);
  EXPECT_EQ(v->locked, 0);
  EXPECT_EQ(Close(v), 0);
}

TEST_F(FieldAccessTest, PseudoFieldsAndTheEntityTag) {
  ViewInstance* v = Open();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(GetValue<uint16_t>(v, kPseudoOne), 1);
  EXPECT_EQ(GetValue<int32_t>(v, kPseudoWord994), 1);
  EXPECT_EQ(GetValue<uint16_t>(v, kPseudoWord993), 1);
  EXPECT_EQ(GetValue<uint16_t>(v, kPseudoWord997), 0);
  EXPECT_EQ(GetValue<uint16_t>(v, kPseudoUnposted), 0);
  EXPECT_EQ(PutValue<uint16_t>(v, kPseudoWord997, 5), 0);
  EXPECT_EQ(GetValue<uint16_t>(v, kPseudoWord997), 5);
  EXPECT_EQ(PutValue<int32_t>(v, kPseudoWord994, -9), 0);
  EXPECT_EQ(GetValue<int32_t>(v, kPseudoWord994), -9);
  // Buffers smaller than the word are refused both ways.
  unsigned char one[1] = {0x55};
  EXPECT_EQ(Get(v, kPseudoWord994, one, 1), host::VIEW_BAD_SIZE);
  EXPECT_EQ(Put(v, kPseudoWord993, one, 1), host::VIEW_BAD_SIZE);
  EXPECT_EQ(one[0], 0x55);
  EXPECT_EQ(GetValue<uint16_t>(v, kPseudoWord993), 1);
  // The table holds no bytes beyond the definition: a get of the extension
  // fills the caller's buffer with zeros and reads nothing else.
  unsigned char ext[4] = {1, 2, 3, 4};
  EXPECT_EQ(Get(v, kPseudoExtension, ext, sizeof ext), 0);
  EXPECT_EQ(std::vector<unsigned char>(ext, ext + 4), std::vector<unsigned char>(4, 0));
  EXPECT_EQ(Put(v, kPseudoExtension, ext, sizeof ext), 0);
  EXPECT_TRUE(Messages().empty());

  // The tag: a seven-digit time gets one leading zero, a five-letter user
  // three blanks; a put takes a differing tag over.
  const std::string tag =
      "20240315"
      "01234567"
      "ALICE   "
      "ORG1  ";
  ASSERT_EQ(tag.size(), 30u);
  EXPECT_EQ(v->recordChanged, 0);
  ASSERT_EQ(PutText(v, kPseudoEtag, tag), 0);
  EXPECT_EQ(v->recordChanged, 1);
  EXPECT_EQ(GetText(v, kPseudoEtag, 30), tag);
  v->recordChanged = 0;
  ASSERT_EQ(PutText(v, kPseudoEtag, tag), 0);
  EXPECT_EQ(v->recordChanged, 0) << "the same tag changes nothing";
  // A tag whose time is not a number is refused and changes nothing.
  EXPECT_EQ(PutText(v, kPseudoEtag,
                    "20240315"
                    "0123X567"
                    "BOB     "
                    "ORG2  "),
            host::VIEW_CHECK_FAILED);
  EXPECT_EQ(GetText(v, kPseudoEtag, 30), tag);

  char buf[30];
  for (int32_t size : {29, 31}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(Get(v, kPseudoEtag, buf, size), host::VIEW_BAD_SIZE);
    const host::Message m = OnlyMessage();
    EXPECT_EQ(m.number, kMsgEtagSize);
    EXPECT_NE(m.text.find("ETAG"), std::string::npos);
    EXPECT_EQ(Put(v, kPseudoEtag, tag.data(), size == 29 ? 29 : 30),
              size == 29 ? host::VIEW_BAD_SIZE : 0);
    if (size == 29) {
      EXPECT_EQ(OnlyMessage().number, kMsgEtagSize);
    }
  }
  EXPECT_EQ(Close(v), 0);
}

TEST_F(FieldAccessTest, BlockPutStopsAtTheFirstFailingFieldAndBlockGetReadsBack) {
  ViewInstance* v = Open();
  ASSERT_NE(v, nullptr);
  const int32_t fields[] = {qxtfld::kName, qxtfld::kKind, qxtfld::kCode};
  const uint16_t sizes[] = {5, 2, 3};
  unsigned char data[10];
  std::memcpy(data, "Alpha", 5);
  const int16_t kind = 2;
  std::memcpy(data + 5, &kind, 2);
  std::memcpy(data + 7, "c01", 3);
  host::RotoRequest r = Req(host::OP_BLOCK_PUT, v);
  r.lParam = 3;
  r.lpArg1 = const_cast<int32_t*>(fields);
  r.lpArg2 = const_cast<uint16_t*>(sizes);
  r.lpArg3 = data;
  r.wParam = 1;
  ASSERT_EQ(Roto(&r), 0);

  const int32_t back[] = {qxtfld::kCode, qxtfld::kName, qxtfld::kKind};
  const uint16_t backSizes[] = {8, 20, 2};
  unsigned char out[30];
  r = Req(host::OP_BLOCK_GET, v);
  r.lParam = 3;
  r.lpArg1 = const_cast<int32_t*>(back);
  r.lpArg2 = const_cast<uint16_t*>(backSizes);
  r.lpArg3 = out;
  ASSERT_EQ(Roto(&r), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 28), "C01     Alpha" + std::string(15, ' '));
  int16_t kindBack = 0;
  std::memcpy(&kindBack, out + 28, 2);
  EXPECT_EQ(kindBack, 2);

  // NAME is put, DISABLED refuses, KIND is never reached.
  const int32_t failing[] = {qxtfld::kName, qxtfld::kDisabled, qxtfld::kKind};
  const uint16_t failingSizes[] = {4, 4, 2};
  unsigned char second[10];
  std::memcpy(second, "BetaXXXX", 8);
  const int16_t three = 3;
  std::memcpy(second + 8, &three, 2);
  r = Req(host::OP_BLOCK_PUT, v);
  r.lParam = 3;
  r.lpArg1 = const_cast<int32_t*>(failing);
  r.lpArg2 = const_cast<uint16_t*>(failingSizes);
  r.lpArg3 = second;
  EXPECT_EQ(Roto(&r), host::VIEW_NOT_ENABLED);
  EXPECT_EQ(OnlyMessage().number, kMsgNotEnabled);
  EXPECT_EQ(GetText(v, qxtfld::kName, 4), "Beta");
  EXPECT_EQ(GetValue<int16_t>(v, qxtfld::kKind), 2);

  r.lParam = -1;
  EXPECT_EQ(Roto(&r), host::VIEW_BAD_SIZE);
  EXPECT_EQ(Close(v), 0);
}

TEST_F(FieldAccessTest, AllocationFailureOfAPutLeavesTheFieldAndLeaksNothing) {
  ViewInstance* v = Open();
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(PutText(v, qxtfld::kName, "Kept"), 0);
  const int64_t live = host::memLiveCount();
  int16_t s = -1;
  for (int64_t n = 1; n <= 10 && s != 0; ++n) {
    SCOPED_TRACE(n);
    host::memFailAt(n);
    s = PutText(v, qxtfld::kCode, "zz9");
    host::memFailAt(0);
    if (s == 0) break;  // the put needs fewer allocations than n
    EXPECT_EQ(s, host::VIEW_NO_MEMORY);
    EXPECT_EQ(OnlyMessage().number, kMsgNoMemory);
    EXPECT_EQ(GetText(v, qxtfld::kCode, 8), std::string(8, ' '));
    EXPECT_EQ(host::memLiveCount(), live);
  }
  EXPECT_EQ(s, 0);
  EXPECT_EQ(GetText(v, qxtfld::kCode, 8), "ZZ9     ");
  EXPECT_EQ(Close(v), 0);
  EXPECT_EQ(host::memLiveCount(), baseline_);
}

}  // namespace
}  // namespace tmpl::testing
