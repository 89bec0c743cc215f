/*
 * Checks the byte-order helpers against hand-written byte tables. A typed test runs one body over
 * both integer widths. Each Width bundles its eight load and store functions with a table of
 * cases. Every row gives one number as little-endian and big-endian bytes and as its signed and
 * unsigned readings, so each load and each store is checked in both orders from one row. Two
 * further tests cover unaligned access inside a larger buffer and the rules for loading and
 * storing fixed text fields.
 */
#include "platform/base/byte_order.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace veltrano {
namespace {

using Bytes = std::vector<uint8_t>;

// Each row holds the value's bytes in both orders and both readings of those same bytes. For
// example, the 16-bit bytes FE FF little-endian read as -2 signed and 0xFFFE unsigned.
template <typename Signed, typename Unsigned>
struct Case {
  Bytes le;
  Bytes be;
  Signed value;
  Unsigned unsigned_value;
};

// One integer width: its functions and its table of cases.
template <typename Row, auto kRows, auto kLoadLe, auto kLoadLeU, auto kLoadBe, auto kLoadBeU, auto kStoreLe,
          auto kStoreLeU, auto kStoreBe, auto kStoreBeU>
struct Width {
  // The table comes from a function because a std::vector cannot be a non-type template argument.
  // Each call builds the rows afresh.
  static std::vector<Row> Cases() { return kRows(); }
  static constexpr auto load_le = kLoadLe;
  static constexpr auto load_le_u = kLoadLeU;
  static constexpr auto load_be = kLoadBe;
  static constexpr auto load_be_u = kLoadBeU;
  static constexpr auto store_le = kStoreLe;
  static constexpr auto store_le_u = kStoreLeU;
  static constexpr auto store_be = kStoreBe;
  static constexpr auto store_be_u = kStoreBeU;
};

using Row16 = Case<int16_t, uint16_t>;
// The rows cover the edges: zero, a mixed pattern that shows the byte order, the largest positive
// value, the smallest negative value, and -1 and -2, where the signed and unsigned readings
// differ.
std::vector<Row16> Rows16() {
  return {
      {{0x00, 0x00}, {0x00, 0x00}, 0, 0},
      {{0x34, 0x12}, {0x12, 0x34}, 0x1234, 0x1234},
      {{0xFF, 0x7F}, {0x7F, 0xFF}, 32767, 32767},
      {{0x00, 0x80}, {0x80, 0x00}, -32768, 0x8000},
      {{0xFF, 0xFF}, {0xFF, 0xFF}, -1, 0xFFFF},
      {{0xFE, 0xFF}, {0xFF, 0xFE}, -2, 0xFFFE},
  };
}

using Row32 = Case<int32_t, uint32_t>;
// -2147483647 - 1 spells the smallest int32 without a literal that would overflow int. -1000 is
// 0xFFFFFC18, stored little-endian as 18 FC FF FF.
std::vector<Row32> Rows32() {
  return {
      {{0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x00, 0x00}, 0, 0},
      {{0x78, 0x56, 0x34, 0x12}, {0x12, 0x34, 0x56, 0x78}, 0x12345678, 0x12345678},
      {{0xFF, 0xFF, 0xFF, 0x7F}, {0x7F, 0xFF, 0xFF, 0xFF}, 2147483647, 0x7FFFFFFF},
      {{0x00, 0x00, 0x00, 0x80}, {0x80, 0x00, 0x00, 0x00}, -2147483647 - 1, 0x80000000},
      {{0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}, -1, 0xFFFFFFFF},
      {{0x18, 0xFC, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFC, 0x18}, -1000, 0xFFFFFC18},
  };
}

using Width16 = Width<Row16, Rows16, LoadLe16, LoadLeU16, LoadBe16, LoadBeU16, StoreLe16, StoreLeU16, StoreBe16,
                      StoreBeU16>;
using Width32 = Width<Row32, Rows32, LoadLe32, LoadLeU32, LoadBe32, LoadBeU32, StoreLe32, StoreLeU32, StoreBe32,
                      StoreBeU32>;

template <typename Width>
class ByteOrderWidthTest : public testing::Test {};
using Widths = testing::Types<Width16, Width32>;
TYPED_TEST_SUITE(ByteOrderWidthTest, Widths);

TYPED_TEST(ByteOrderWidthTest, LoadsAndStoresBothOrders) {
  using W = TypeParam;
  for (const auto& c : W::Cases()) {
    // The trace names the value of the row that failed.
    SCOPED_TRACE(c.value);
    EXPECT_EQ(W::load_le(c.le.data()), c.value);
    EXPECT_EQ(W::load_le_u(c.le.data()), c.unsigned_value);
    EXPECT_EQ(W::load_be(c.be.data()), c.value);
    EXPECT_EQ(W::load_be_u(c.be.data()), c.unsigned_value);

    // The output starts filled with 0xAA, so a byte a store skipped would show. Storing the signed
    // value and then the unsigned value into the same buffer shows that both write the same bytes.
    Bytes out(c.le.size(), 0xAA);
    W::store_le(out.data(), c.value);
    EXPECT_EQ(out, c.le);
    W::store_le_u(out.data(), c.unsigned_value);
    EXPECT_EQ(out, c.le);
    W::store_be(out.data(), c.value);
    EXPECT_EQ(out, c.be);
    W::store_be_u(out.data(), c.unsigned_value);
    EXPECT_EQ(out, c.be);
  }
}

TEST(ByteOrderTest, UnalignedAccessTouchesOnlyItsField) {
  Bytes buffer(7, 0xAA);
  // -2 at offset 1 becomes FE FF FF FF, and 0x0102 big-endian at offset 5 becomes 01 02. Byte 0
  // keeps 0xAA, showing that a store at an odd address writes exactly its own width.
  StoreLe32(buffer.data() + 1, -2);
  StoreBe16(buffer.data() + 5, 0x0102);
  EXPECT_EQ(buffer, (Bytes{0xAA, 0xFE, 0xFF, 0xFF, 0xFF, 0x01, 0x02}));
  EXPECT_EQ(LoadLe32(buffer.data() + 1), -2);
  EXPECT_EQ(LoadBe16(buffer.data() + 5), 0x0102);
}

TEST(ByteOrderTest, LoadFixedTextStopsAtNulOrFieldEnd) {
  struct Case {
    Bytes field;
    std::string text;
  };
  // The empty field reaches the size-0 early return. The last case shows that bytes above 0x7F are
  // copied as they are, not converted.
  const Case cases[] = {
      {{'S', 'o', 0, 'x', 'y'}, "So"},     // bytes after the NUL are not text
      {{'F', 'u', 'l', 'l'}, "Full"},      // no NUL at all: the whole field
      {{0, 'a', 'b'}, ""},                 // empty text
      {{}, ""},                            // empty field
      {{0xE6, 0xF8, 0xE5, 0}, "\xE6\xF8\xE5"},  // 8-bit bytes kept as they are
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The pointer, span and char view entry points must all return the same text.
    EXPECT_EQ(LoadFixedText(c.field.data(), c.field.size()), c.text);
    EXPECT_EQ(LoadFixedText(std::span<const uint8_t>(c.field)), c.text);
    EXPECT_EQ(FixedTextView(reinterpret_cast<const char*>(c.field.data()), c.field.size()), c.text);
  }
}

TEST(ByteOrderTest, StoreFixedTextKeepsTerminatorAndClearsRest) {
  struct Case {
    std::string_view text;
    Bytes field;  // a 5-byte field after the store
    size_t written;
  };
  // Each case uses a five-byte field. "abcd" fills size - 1 and still gets its terminator, while
  // "abcdefg" is cut to 4 bytes. The default-constructed view has a null data pointer, which the
  // length check keeps away from memcpy.
  const Case cases[] = {
      {"ab", {'a', 'b', 0, 0, 0}, 2},
      {"abcd", {'a', 'b', 'c', 'd', 0}, 4},
      {"abcdefg", {'a', 'b', 'c', 'd', 0}, 4},  // cut to size - 1
      {"", {0, 0, 0, 0, 0}, 0},
      {std::string_view(), {0, 0, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The byte field is prefilled with 0xAA and the char array with 'x', so the expected trailing
    // NULs prove the rest of the field is cleared.
    Bytes field(5, 0xAA);
    EXPECT_EQ(StoreFixedText(field.data(), field.size(), c.text), c.written);
    EXPECT_EQ(field, c.field);
    std::array<char, 5> chars;
    chars.fill('x');
    EXPECT_EQ(StoreFixedText(chars.data(), chars.size(), c.text), c.written);
    EXPECT_EQ(Bytes(chars.begin(), chars.end()), c.field);
  }
  uint8_t untouched = 0xAA;
  // A size of 0 writes nothing and returns 0, so the single byte keeps 0xAA.
  EXPECT_EQ(StoreFixedText(&untouched, 0, "abc"), 0u);
  EXPECT_EQ(untouched, 0xAA);
}

}  // namespace
}  // namespace veltrano
