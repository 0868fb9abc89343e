// The packet codec: the bytes of every field kind, the three string forms, reads past the end,
// counts larger than what remains, the login-body scrambling and received native blocks.
#include "app/net/msg_packet.h"
#include "native/net/net_exports.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QtEndian>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

// Runs the writer on a fresh packet and returns the bytes it produced.
QByteArray written(const std::function<void(MsgPacket &)> &write)
{
    MsgPacket p;
    write(p);
    return p.getUint8Content();
}

// A packet positioned to read the given bytes from the start.
MsgPacket reading(const QByteArray &bytes)
{
    MsgPacket p;
    p.initWithByteData(bytes);
    return p;
}

// A block as the native library hands it over: both parts from the C allocator.
ReceiveData *nativeBlock(const QByteArray &bytes, std::uint16_t socketId)
{
    // Both parts come from malloc, matching the std::free they receive. An empty block still gets
    // a one-byte allocation so that data is never null while length is 0.
    auto *rd = static_cast<ReceiveData *>(std::malloc(sizeof(ReceiveData)));
    rd->length = static_cast<std::int32_t>(bytes.size());
    rd->data = static_cast<std::uint8_t *>(std::malloc(bytes.isEmpty() ? 1 : bytes.size()));
    if (!bytes.isEmpty())
        std::memcpy(rd->data, bytes.constData(), bytes.size());
    rd->socketId = socketId;
    return rd;
}

struct WriteCase
{
    const char *name;
    std::function<void(MsgPacket &)> write;
    const char *bytes;
};

// The expected bytes trace as follows. 10021 is written as 25 27. writeString keeps only the low
// byte of each UTF-16 unit, so 中 (U+4E2D) becomes count 1, byte 2d. writeUTFString counts the
// three UTF-8 bytes. writeCharByString writes the first character, or 0 when there is none.
TEST(Codec, EveryFieldKindIsWrittenLittleEndian)
{
    const QString chinese = QString::fromUtf8("中");
    const WriteCase cases[] = {
        {"opcode", [](MsgPacket &p) { p.initSendMsg(10021); }, "2527"},
        {"u8", [](MsgPacket &p) { p.writeUint8(0xFE); }, "fe"},
        {"i8", [](MsgPacket &p) { p.writeInt8(-2); }, "fe"},
        {"bool", [](MsgPacket &p) { p.writeBoolean(true); p.writeBoolean(false); }, "0100"},
        {"u16", [](MsgPacket &p) { p.writeUint16(0x1234); }, "3412"},
        {"i16", [](MsgPacket &p) { p.writeInt16(-2); }, "feff"},
        {"u32", [](MsgPacket &p) { p.writeUint32(0x12345678); }, "78563412"},
        {"i32", [](MsgPacket &p) { p.writeInt32(-1); }, "ffffffff"},
        {"u64", [](MsgPacket &p) { p.writeUint64(0x0102030405060708ull); }, "0807060504030201"},
        {"i64", [](MsgPacket &p) { p.writeInt64(-2); }, "feffffffffffffff"},
        {"f64", [](MsgPacket &p) { p.writeFloat64(1.0); }, "000000000000f03f"},
        {"string", [](MsgPacket &p) { p.writeString(QStringLiteral("AB")); }, "02004142"},
        {"string keeps the low byte", [&](MsgPacket &p) { p.writeString(chinese); }, "01002d"},
        {"empty string", [](MsgPacket &p) { p.writeString(QString()); }, "0000"},
        {"255 string", [](MsgPacket &p) { p.write255String(QStringLiteral("AB")); }, "024142"},
        {"utf string", [&](MsgPacket &p) { p.writeUTFString(chinese); }, "0300e4b8ad"},
        {"char of a text", [](MsgPacket &p) { p.writeCharByString(QStringLiteral("B7")); }, "42"},
        {"char of nothing", [](MsgPacket &p) { p.writeCharByString(QString()); }, "00"},
        {"raw bytes", [](MsgPacket &p) { p.writeBytes("KEY"); }, "4b4559"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(written(c.write).toHex(), QByteArray(c.bytes)) << c.name;
}

// 300 characters fill a one-byte count at 255, and 70000 fill a u16 count at 65535. 30000
// three-byte characters make 90000 UTF-8 bytes, which are cut to 21845 whole characters, exactly
// 65535 bytes.
TEST(Codec, CountsAlwaysMatchTheBytesThatFollow)
{
    // A count cut to its field's width would leave bytes the reader takes for the next field.
    const QByteArray long255 = written([](MsgPacket &p) { p.write255String(QString(300, 'x')); });
    EXPECT_EQ(long255.size(), 1 + 255);
    EXPECT_EQ(static_cast<unsigned char>(long255[0]), 255);

    const QByteArray long16 = written([](MsgPacket &p) { p.writeString(QString(70000, 'y')); });
    EXPECT_EQ(long16.size(), 2 + 65535);
    MsgPacket back = reading(long16);
    EXPECT_EQ(back.readString().size(), 65535);
    EXPECT_TRUE(back.isReadEnd());

    // UTF-8 is cut at a whole character.
    const QByteArray utf = written([](MsgPacket &p) { p.writeUTFString(QString(30000, QChar(0x4E2D))); });
    MsgPacket utfBack = reading(utf);
    EXPECT_EQ(utfBack.readUTFString(), QString(21845, QChar(0x4E2D)));
}

// The reads follow the writes in the same order, and isReadEnd confirms nothing is left over.
TEST(Codec, EveryFieldKindReadsBack)
{
    MsgPacket p;
    p.initSendMsg(714);
    p.writeUint8(200);
    p.writeInt8(-100);
    p.writeBoolean(true);
    p.writeUint16(65000);
    p.writeInt16(-30000);
    p.writeUint32(4000000000u);
    p.writeInt32(-2000000000);
    p.writeUint64(18000000000000000000ull);
    p.writeInt64(-9000000000000000000ll);
    p.writeFloat64(-2.5);
    p.writeString(QStringLiteral("au2406.SHF"));
    p.writeUTFString(QString::fromUtf8("黄金"));
    MsgPacket r = reading(p.getUint8Content());
    EXPECT_EQ(r.getOpcode(), 714);
    EXPECT_EQ(r.readUint8(), 200);
    EXPECT_EQ(r.readInt8(), -100);
    EXPECT_TRUE(r.readBoolean());
    EXPECT_EQ(r.readUint16(), 65000);
    EXPECT_EQ(r.readInt16(), -30000);
    EXPECT_EQ(r.readUint32(), 4000000000u);
    EXPECT_EQ(r.readInt32(), -2000000000);
    EXPECT_EQ(r.readUint64(), 18000000000000000000ull);
    EXPECT_EQ(r.readInt64(), -9000000000000000000ll);
    EXPECT_EQ(r.readFloat64(), -2.5);
    EXPECT_EQ(r.readString(), QStringLiteral("au2406.SHF"));
    EXPECT_EQ(r.readUTFString(), QString::fromUtf8("黄金"));
    EXPECT_TRUE(r.isReadEnd());
}

// With 01 02 left, the 4- and 8-byte reads give 0 and consume nothing; the u16 then takes both
// bytes. After that every read finds the end, and a missing string count means an empty string.
TEST(Codec, TypedReadsPastTheEndGiveZeroAndConsumeNothing)
{
    MsgPacket r = reading(hex("0102"));
    EXPECT_EQ(r.readUint32(), 0u) << "4 bytes wanted, 2 remain";
    EXPECT_EQ(r.remaining(), 2);
    EXPECT_EQ(r.readInt64(), 0);
    EXPECT_EQ(r.readFloat64(), 0.0);
    EXPECT_EQ(r.readUint16(), 0x0201);
    EXPECT_EQ(r.readUint8(), 0);
    EXPECT_FALSE(r.readBoolean());
    EXPECT_EQ(r.readString(), QString()) << "a missing count reads as 0";
    EXPECT_EQ(r.readUTFString(), QString());
}

struct StringCase
{
    const char *name;
    QByteArray bytes;
    std::function<QString(MsgPacket &)> read;
    QString expected;
    qsizetype left;
};

// In these cases a first byte of 02 is a one-byte count, while 85 01 and 80 00 are two-byte counts
// of 133 and 0. readCharToString(3) takes three bytes and leaves the fourth.
TEST(Codec, StringFormsWithEachCountVariant)
{
    const QByteArray body133(133, 'z');
    const StringCase cases[] = {
        {"u16 count", hex("0200414243"), [](MsgPacket &p) { return p.readString(); },
         QStringLiteral("AB"), 1},
        {"u16 count zero", hex("000041"), [](MsgPacket &p) { return p.readString(); }, QString(), 1},
        {"u16 count, byte above 0x7f is one character", hex("0100e9"),
         [](MsgPacket &p) { return p.readString(); }, QString(QChar(0xE9)), 0},
        {"utf8", hex("0300e4b8ad"), [](MsgPacket &p) { return p.readUTFString(); },
         QString::fromUtf8("中"), 0},
        {"one-byte count", hex("024142ff"), [](MsgPacket &p) { return p.readCString2(); },
         QStringLiteral("AB"), 1},
        {"two-byte count", hex("8501") + body133, [](MsgPacket &p) { return p.readCString2(); },
         QString(133, 'z'), 0},
        {"two-byte count zero", hex("8000"), [](MsgPacket &p) { return p.readCString2(); },
         QString(), 0},
        {"zero count", hex("0041"), [](MsgPacket &p) { return p.readCString2(); }, QString(), 1},
        {"fixed count", hex("41424344"), [](MsgPacket &p) { return p.readCharToString(3); },
         QStringLiteral("ABC"), 1},
    };
    for (const auto &c : cases) {
        MsgPacket p = reading(c.bytes);
        EXPECT_EQ(c.read(p), c.expected) << c.name;
        EXPECT_EQ(p.remaining(), c.left) << c.name;
    }
}

// Each case asks for more than the four bytes hold. ff ff is a u16 count of 65535, and
// readCharToString(4) followed by readChar runs one past the end. The u32 element count takes all
// four bytes, leaving none for even one 8-byte record.
TEST(Codec, ACountLargerThanTheRemainderThrowsAndAllocatesNothing)
{
    const std::pair<const char *, std::function<void(MsgPacket &)>> cases[] = {
        {"u16 count", [](MsgPacket &p) { p.readString(); }},
        {"utf8 count", [](MsgPacket &p) { p.readUTFString(); }},
        {"one-or-two-byte count", [](MsgPacket &p) { p.readCString2(); }},
        {"fixed count", [](MsgPacket &p) { p.readCharToString(5000); }},
        {"single char after the end", [](MsgPacket &p) { p.readCharToString(4); p.readChar(); }},
        {"element count", [](MsgPacket &p) { p.requireCount(p.readUint32(), 8); }},
    };
    for (const auto &[name, read] : cases) {
        // ff ff ... claims a long string (or 0xffffffff records) behind three bytes.
        MsgPacket p = reading(hex("ffff7f41"));
        EXPECT_THROW(read(p), ByteReadError) << name;
    }
    // Count 2 followed by c3 28, which is not valid UTF-8, so decoding must throw rather than
    // return text.
    MsgPacket bad = reading(hex("0200c328"));
    EXPECT_THROW(bad.readUTFString(), ByteReadError) << "malformed UTF-8";
    // Count 2 leaves four bytes, exactly enough for two 2-byte records.
    MsgPacket fits = reading(hex("0200000041424344"));
    EXPECT_NO_THROW(fits.requireCount(fits.readUint32(), 2)) << "2 records of 2 bytes fit";
}

// randEncryption appends a 4-byte number and scrambles the rest. Both randDecrypt and
// initWithResponse with true must restore the plain body and its length. An empty key leaves bytes
// unscrambled, and input under 4 bytes comes back unchanged.
TEST(Codec, LoginBodyScramblingRoundTrips)
{
    MsgPacket body;
    body.writeString(QStringLiteral("user@example"));
    body.writeUint32(77);
    const QByteArray plain = body.getUint8Content();
    body.randEncryption();
    const QByteArray sent = body.getUint8Content();
    ASSERT_EQ(sent.size(), plain.size() + 4);
    EXPECT_NE(sent.left(plain.size()), plain);
    // The last 4 bytes carry the per-message number in the clear: a random part plus the time.
    const qint32 number = qFromLittleEndian<qint32>(sent.constData() + plain.size());
    // Only a lower bound is checked, 60 seconds before now, since the number also holds a random
    // part.
    EXPECT_GE(number, QDateTime::currentSecsSinceEpoch() - 60);
    EXPECT_EQ(MsgPacket::randDecrypt(sent), plain);

    MsgPacket answer;
    answer.initWithResponse(sent, true);
    EXPECT_EQ(answer.length(), plain.size());
    EXPECT_EQ(answer.readString(), QStringLiteral("user@example"));
    EXPECT_EQ(answer.readUint32(), 77u);

    MsgPacket unkeyed;
    unkeyed.writeUint16(5);
    unkeyed.encryption(QString());
    EXPECT_FALSE(unkeyed.isScrambled());
    EXPECT_EQ(unkeyed.getUint8Content(), hex("0500"));
    EXPECT_EQ(MsgPacket::randDecrypt(hex("010203")), hex("010203")) << "too short to carry a key";
}

// 62 ea is 60002 little-endian, read both as the opcode and as the socket id. The u16 status is 1;
// after that the block is exhausted and the u32 read gives 0.
TEST(Codec, ReceivedBlocksReadInPlaceAndAreFreedOnce)
{
    // A status pseudo-message: the socket id where the opcode would be, then the status.
    MsgPacket status(nativeBlock(hex("62ea0100"), 60002));
    EXPECT_EQ(status.socketId(), 60002);
    EXPECT_EQ(status.getOpcode(), 60002);
    EXPECT_EQ(status.readUint16(), 1);
    EXPECT_EQ(status.readUint32(), 0u);
    status.destroy();
    status.destroy(); // the second call has nothing left to free

    // A zero-length block still builds a packet, and its opcode reads as 0.
    MsgPacket empty(nativeBlock(QByteArray(), 30001));
    EXPECT_EQ(empty.getOpcode(), 0) << "an empty block still yields a packet";

    MsgPacket out;
    out.initSendMsg(10020);
    out.writeUint32(1000);
    // getContent returns memory the caller releases with std::free. 10020 is written as 24 27 and
    // 1000 as e8 03 00 00, six bytes in all.
    std::uint8_t *content = out.getContent();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(out.length(), 6);
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(content), 6), hex("2427e8030000"));
    std::free(content);
}

} // namespace
