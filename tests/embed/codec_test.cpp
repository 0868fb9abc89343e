/*
 * Checks StandardMethodCodec from the outside. Values of each supported kind must survive encode
 * then decode with an equal value and the same meta type. A few kinds are widened or normalised on
 * the way, while kinds with no wire form and nesting deeper than kMaxDepth are refused when
 * encoding. Malformed, truncated or corrupted byte strings must be refused when decoding, with an
 * error text. The method-call and envelope tests build on the same message encoding and check that
 * it round-trips and that bad input is refused.
 */
#include <limits>
#include <ostream>

#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QVariant>
#include <QtCore/QVariantHash>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include "embed/standard_method_codec.h"

namespace {

using embed::StandardMethodCodec;

// A named case for the round-trip suite; PrintTo makes gtest print the name instead of trying to
// print the QVariant.
struct RoundTrip {
  const char* name;
  QVariant value;
  friend void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }
};

// Wraps the text "leaf" in depth single-element lists: nested(0) is "leaf" and nested(2) is
// [["leaf"]], so the depth equals the number of list levels around the leaf.
QVariant nested(int depth) {
  QVariant v = QStringLiteral("leaf");
  for (int i = 0; i < depth; ++i) v = QVariantList{v};
  return v;
}

class EmbedCodecRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// Comparing metaType as well as value matters because QVariant equality can hold across types, for
// example an int 7 and a qlonglong 7, which would hide a codec that widens.
TEST_P(EmbedCodecRoundTrip, ComesBackEqualAndSameType) {
  const StandardMethodCodec codec;
  const QVariant& in = GetParam().value;
  QString error;
  const auto bytes = codec.encodeMessage(in, &error);
  // encodeMessage returns an empty optional on failure and fills error, so the message explains
  // why the encode failed.
  ASSERT_TRUE(bytes) << error.toStdString();
  const auto out = codec.decodeMessage(*bytes, &error);
  ASSERT_TRUE(out) << error.toStdString();
  EXPECT_EQ(out->metaType(), in.metaType());
  EXPECT_EQ(*out, in);
}

// Every byte value 0 to 255 once, in order, so any byte the codec mishandles shows up as a
// mismatch.
const QByteArray kAllBytes = [] {
  QByteArray b;
  for (int i = 0; i < 256; ++i) b.append(char(i));
  return b;
}();

// The cases cover the limits of each integer width, an empty and a large text and byte array,
// non-ASCII text with a character outside the basic plane, empty and nested containers, a map with
// an empty key and a null value, and nesting at exactly kMaxDepth. The last argument names each
// test instance after the case.
INSTANTIATE_TEST_SUITE_P(
    Values, EmbedCodecRoundTrip,
    ::testing::Values(
        RoundTrip{"null", QVariant()}, RoundTrip{"true", QVariant(true)},
        RoundTrip{"false", QVariant(false)}, RoundTrip{"int_zero", QVariant(0)},
        RoundTrip{"int_min", QVariant(std::numeric_limits<int>::min())},
        RoundTrip{"int_max", QVariant(std::numeric_limits<int>::max())},
        RoundTrip{"int64_max", QVariant(std::numeric_limits<qlonglong>::max())},
        RoundTrip{"int64_min", QVariant(std::numeric_limits<qlonglong>::min())},
        RoundTrip{"int64_small", QVariant(qlonglong(7))},
        RoundTrip{"double", QVariant(-1234.5e-300)},
        RoundTrip{"double_inf", QVariant(std::numeric_limits<double>::infinity())},
        RoundTrip{"text_empty", QVariant(QString(""))},
        RoundTrip{"text_chinese", QVariant(QStringLiteral("网络连接不可用 \U0001F600"))},
        RoundTrip{"text_big", QVariant(QString(100000, QChar(u'中')))},
        RoundTrip{"bytes_empty", QVariant(QByteArray(""))},
        RoundTrip{"bytes_every_value", QVariant(kAllBytes)},
        RoundTrip{"bytes_big", QVariant(QByteArray(1 << 20, '\xff'))},
        RoundTrip{"list_empty", QVariant(QVariantList{})},
        RoundTrip{"map_empty", QVariant(QVariantMap{})},
        RoundTrip{"list_mixed", QVariant(QVariantList{1, qlonglong(2), 3.5, QStringLiteral("x"),
                                                      QVariant(), true, QByteArray("\0z", 2)})},
        RoundTrip{"map_nested",
                  QVariant(QVariantMap{
                      {QStringLiteral("key"), QStringLiteral("main")},
                      {QStringLiteral("index"), 0},
                      {QStringLiteral(""), QVariant()},
                      {QStringLiteral("size"),
                       QVariantMap{{QStringLiteral("width"), 744.0},
                                   {QStringLiteral("height"), 502.0}}},
                      {QStringLiteral("list"), QVariantList{QVariantMap{}, QVariantList{}}}})},
        RoundTrip{"deepest_allowed", nested(StandardMethodCodec::kMaxDepth)}),
    [](const ::testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

// Kinds with no wire form of their own come back as a wider or more general kind: 4000000000 does
// not fit an int, so the uint returns as a qlonglong; a QStringList returns as a list; a hash
// returns as a map with the same entries; and a float returns as a double.
TEST(EmbedCodec, WidensOrNormalisesTheTypesWithoutTheirOwnWireForm) {
  const StandardMethodCodec codec;
  // The lambda dereferences both optionals, so it is only used on values the codec is expected to
  // accept.
  auto roundTrip = [&](const QVariant& v) { return *codec.decodeMessage(*codec.encodeMessage(v)); };
  EXPECT_EQ(roundTrip(QVariant(uint(4000000000u))), QVariant(qlonglong(4000000000LL)));
  EXPECT_EQ(roundTrip(QVariant(QStringList{"a", "b"})), QVariant(QVariantList{"a", "b"}));
  EXPECT_EQ(roundTrip(QVariant(QVariantHash{{"b", 2}, {"a", 1}})),
            QVariant(QVariantMap{{"a", 1}, {"b", 2}}));
  EXPECT_EQ(roundTrip(QVariant(1.5f)).metaType().id(), QMetaType::Double);
}

// A QDateTime is refused whether it is at the top or nested in a map inside a list. The largest
// qulonglong is refused because it does not fit a signed 64-bit value, and kMaxDepth plus one list
// levels is one more than the deepest_allowed round-trip case.
TEST(EmbedCodec, RefusesWhatItCannotCarry) {
  const StandardMethodCodec codec;
  QString error;
  EXPECT_FALSE(codec.encodeMessage(QDateTime::currentDateTimeUtc(), &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(codec.encodeMessage(QVariantList{1, QVariantMap{{"t", QDateTime()}}}));
  EXPECT_FALSE(codec.encodeMessage(QVariant(std::numeric_limits<qulonglong>::max())));
  EXPECT_FALSE(codec.encodeMessage(nested(StandardMethodCodec::kMaxDepth + 1)));
}

// A named malformed input; like RoundTrip, PrintTo shows only the name.
struct BadBytes {
  const char* name;
  QByteArray bytes;
  friend void PrintTo(const BadBytes& c, std::ostream* os) { *os << c.name; }
};

class EmbedCodecBadBytes : public ::testing::TestWithParam<BadBytes> {};

TEST_P(EmbedCodecBadBytes, DecodeGivesAnError) {
  const StandardMethodCodec codec;
  QString error;
  EXPECT_FALSE(codec.decodeMessage(GetParam().bytes, &error));
  EXPECT_FALSE(error.isEmpty());
  // The same bytes must also be refused when read as a method call, so the call decoder cannot be
  // more lenient than the message decoder.
  EXPECT_FALSE(codec.decodeMethodCall(GetParam().bytes));
}

// Builds depth repetitions of one byte followed by a zero byte. The too_deep case uses it with
// 100000, which the decoder is expected to refuse with an error.
QByteArray deepLists(int depth) { return QByteArray(depth, '\x08') + QByteArray(1, '\0'); }

// Each case is named after the flaw it carries: a truncated field, a size or count larger than the
// remaining bytes, invalid UTF-8, an over-long size field, a duplicate map key, or bytes left over
// after a complete value.
INSTANTIATE_TEST_SUITE_P(
    Malformed, EmbedCodecBadBytes,
    ::testing::Values(
        BadBytes{"empty", QByteArray()}, BadBytes{"unknown_tag", QByteArray("\x7f", 1)},
        BadBytes{"int32_short", QByteArray("\x03\x01\x02", 3)},
        BadBytes{"int64_short", QByteArray("\x04\x01\x02\x03\x04", 5)},
        BadBytes{"double_short", QByteArray("\x05\x00", 2)},
        BadBytes{"text_longer_than_message", QByteArray("\x06\x05""ab", 4)},
        BadBytes{"text_bad_utf8", QByteArray("\x06\x02\xc3\x28", 4)},
        BadBytes{"bytes_huge_size", QByteArray("\x07\xff\xff\xff\xff\x07", 6)},
        BadBytes{"size_too_many_bytes", QByteArray("\x07\x80\x80\x80\x80\x80\x01", 7)},
        BadBytes{"list_count_lies", QByteArray("\x08\xff\xff\xff\x07\x00", 6)},
        BadBytes{"list_truncated", QByteArray("\x08\x03\x00\x00", 4)},
        BadBytes{"map_count_lies", QByteArray("\x09\xff\xff\x03", 4)},
        BadBytes{"map_duplicate_key", QByteArray("\x09\x02\x01k\x00\x01k\x01", 8)},
        BadBytes{"map_key_truncated", QByteArray("\x09\x01\x05k", 4)},
        BadBytes{"trailing_bytes", QByteArray("\x00\x00", 2)},
        BadBytes{"too_deep", deepLists(100000)}),
    [](const ::testing::TestParamInfo<BadBytes>& info) { return std::string(info.param.name); });

// A method call round-trips with its name and its arguments map unchanged. The second part builds
// a call-shaped input from two encoded messages whose first is the integer 5 instead of a text
// name, and expects it to be refused. A lone name with no argument message is refused as well.
TEST(EmbedCodec, MethodCallRoundTripAndRejectsANonTextName) {
  const StandardMethodCodec codec;
  const embed::MethodCall call{QStringLiteral("create"),
                               QVariantMap{{"key", "chart2"}, {"data", "{}"}}};
  const auto decoded = codec.decodeMethodCall(*codec.encodeMethodCall(call));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->method, call.method);
  EXPECT_EQ(decoded->arguments, call.arguments);

  const QByteArray intName = *codec.encodeMessage(5) + *codec.encodeMessage(QVariant());
  EXPECT_FALSE(codec.decodeMethodCall(intName));
  EXPECT_FALSE(codec.decodeMethodCall(*codec.encodeMessage(QStringLiteral("only a name"))));
}

// An empty QByteArray result survives as a QByteArray. An error keeps its code, message and
// details, and an empty message decodes as empty. A not-implemented answer is distinguished from a
// missing handler.
TEST(EmbedCodec, EnvelopesCarrySuccessErrorAndNotImplemented) {
  const StandardMethodCodec codec;
  const auto ok = codec.decodeEnvelope(*codec.encodeSuccessEnvelope(QByteArray()));
  ASSERT_TRUE(ok.isSuccess());
  EXPECT_EQ(ok.value(), QVariant(QByteArray()));

  const auto err = codec.decodeEnvelope(
      *codec.encodeErrorEnvelope({"E1", "went wrong", QVariantMap{{"n", 1}}}));
  ASSERT_TRUE(err.isError());
  EXPECT_EQ(err.error().code, "E1");
  EXPECT_EQ(err.error().message, "went wrong");
  EXPECT_EQ(err.error().details, QVariant(QVariantMap{{"n", 1}}));

  const auto noMessage = codec.decodeEnvelope(*codec.encodeErrorEnvelope({"E2", {}, {}}));
  ASSERT_TRUE(noMessage.isError());
  EXPECT_TRUE(noMessage.error().message.isEmpty());

  const auto notImpl = codec.decodeEnvelope(codec.encodeNotImplemented());
  EXPECT_TRUE(notImpl.isNotImplemented());
  EXPECT_FALSE(notImpl.isMissingHandler());
}

// Each malformed envelope, whether truncated, with a trailing byte, or otherwise invalid, becomes
// an error result with code kBadMessage rather than a failed optional. This lets callers treat
// every reply the same way.
TEST(EmbedCodec, BadEnvelopesDecodeToBadMessageErrors) {
  const StandardMethodCodec codec;
  const QByteArray success = *codec.encodeSuccessEnvelope(QVariantList{1, 2, 3});
  const QByteArray error = *codec.encodeErrorEnvelope({"c", "m", {}});
  for (const QByteArray& bytes :
       {QByteArray("\x02\x00", 2), success.left(success.size() - 1), success + '\0',
        error.left(error.size() - 1), QByteArray("\x01\x03\0\0\0\0\0\0", 8)}) {
    const auto r = codec.decodeEnvelope(bytes);
    ASSERT_TRUE(r.isError()) << bytes.toHex().toStdString();
    EXPECT_EQ(r.error().code, embed::error_codes::kBadMessage);
  }
}

// Every proper prefix, from zero bytes up to one byte short, must be refused. This only holds if
// the decoder checks the remaining length before each field, including the counts of the nested
// list and map.
TEST(EmbedCodec, EveryTruncationOfAValidMessageIsRefused) {
  const StandardMethodCodec codec;
  const QByteArray full = *codec.encodeMessage(QVariantMap{
      {"a", QVariantList{1, qlonglong(2), 3.0, "four", QByteArray("five")}}, {"b", true}});
  for (qsizetype n = 0; n < full.size(); ++n)
    EXPECT_FALSE(codec.decodeMessage(full.left(n))) << "prefix of " << n << " bytes";
}

}  // namespace

namespace {

// Every single-byte corruption of a rich message must decode to a value or to an error, and
// never read outside the message (run under the sanitizers to see the difference).
TEST(EmbedCodec, SingleByteCorruptionsNeverCrash) {
  const StandardMethodCodec codec;
  const QByteArray full = *codec.encodeMethodCall(
      {QStringLiteral("create"),
       QVariantMap{{"key", "chart2"},
                   {"size", QVariantMap{{"width", 744.0}, {"height", 502.0}}},
                   {"data", QByteArray(40, 'x')},
                   {"list", QVariantList{1, qlonglong(-2), true, QVariant(), "中文"}}}});
  // Counts the corruptions that still decoded, so the final check shows the loop did not just
  // reject everything.
  int decoded = 0;
  for (qsizetype i = 0; i < full.size(); ++i) {
    // Each position is overwritten in turn with seven byte values, giving seven variants per byte
    // of the encoded call.
    for (const char b : {'\x00', '\x01', '\x08', '\x09', '\x7f', '\x80', '\xff'}) {
      QByteArray bytes = full;
      bytes[i] = b;
      QString error;
      if (codec.decodeMethodCall(bytes, &error)) ++decoded;
      else EXPECT_FALSE(error.isEmpty());
      // The envelope decoder gets the same bytes and its result is ignored: it only has to return
      // without reading outside the buffer.
      codec.decodeEnvelope(bytes);
    }
  }
  EXPECT_GT(decoded, 0);  // some corruptions only change a value, and those still decode
}

}  // namespace
