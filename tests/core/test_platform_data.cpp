/*
 * Checks the platform type and name, the conversion from hex to the base58 alphabet behind short
 * IDs, and the device ID. The device ID is made once, kept in the preferences store under
 * "web_uuid", and made anew only when that entry is cleared.
 */
#include "core_home.h"

#include "app/core/platform_data.h"

#include <stdexcept>

namespace {

TEST(PlatformDataTest, PlatformOnLinux)
{
    EXPECT_EQ(PlatformData::GetPlatformType(), 7);
    EXPECT_EQ(PlatformData::GetPlatformString(), QStringLiteral("linux"));
}

TEST(PlatformDataTest, BaseConversionCases)
{
    const AnyBaseConverter converter(QString::fromLatin1(ShortUuid::kHexAlphabet),
                                     QString::fromLatin1(ShortUuid::kBase58Alphabet));
    // A number of only zero digits converts to a single zero digit, which in the target alphabet
    // is "1".
    EXPECT_EQ(converter.convert(QString(32, QLatin1Char('0'))), QStringLiteral("1"));
    EXPECT_EQ(converter.convert(QString(31, QLatin1Char('0')) + "f"), QStringLiteral("g"));
    // Thirty-two f digits are 2^128 − 1, and 58^21 < 2^128 < 58^22, so the result needs exactly 22
    // digits.
    EXPECT_EQ(converter.convert(QString(32, QLatin1Char('f'))).size(), 22);
    EXPECT_EQ(converter.convert(QStringLiteral("3a")), QStringLiteral("21")); // 58 = "21"
    // An empty string passes validation, and only characters outside the source alphabet fail, as
    // the 'g' does here.
    EXPECT_TRUE(converter.isValid(QString()));
    EXPECT_FALSE(converter.isValid(QStringLiteral("12g")));
    try {
        converter.convert(QStringLiteral("xyz"));
        FAIL() << "no exception";
    } catch (const std::invalid_argument &error) {
        EXPECT_STREQ(error.what(),
                     "Number \"xyz\" contains of non-alphabetic digits (0123456789abcdef)");
    }
    const QString id = ShortUuid::shortv4();
    EXPECT_GE(id.size(), 1);
    // 22 is the width worked out above for 32 hex digits; shorter results are allowed because
    // leading zero digits drop out.
    EXPECT_LE(id.size(), 22);
    for (QChar c : id)
        EXPECT_TRUE(QString::fromLatin1(ShortUuid::kBase58Alphabet).contains(c));
}

class PlatformDeviceIdTest : public CoreHomeTest
{
};

TEST_F(PlatformDeviceIdTest, DeviceIdIsMadeOnceAndKept)
{
    startMainWindow();
    const QString first = PlatformData::GetDiriveID();
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(UserDefault::GetStringForKey(QStringLiteral("web_uuid")), first);

    // Resetting both singletons marks a restart, so the second start must read the ID back from
    // the store instead of making a new one.
    Global::resetForTest();
    UserDefault::resetForTest();
    startMainWindow();
    EXPECT_EQ(PlatformData::GetDiriveID(), first);

    UserDefault::SetStringForKey(QStringLiteral("web_uuid"), QString());
    // With the stored entry cleared, Init makes a fresh ID, which must differ from the first.
    PlatformData::Init();
    EXPECT_FALSE(PlatformData::GetDiriveID().isEmpty());
    EXPECT_NE(PlatformData::GetDiriveID(), first);
    EXPECT_FALSE(PlatformData::strOSVersion.isEmpty());
}

} // namespace
