/*
 * Reports which platform the build targets, gathers device details from QSysInfo and keeps an id
 * for this installation. Init fills the four static fields and must run before they or GetDiriveID
 * are read. The id comes from the preference "web_uuid" when it is there; otherwise
 * ShortUuid::shortv4 makes one and Init stores it. shortv4 passes the 32 hex digits of a random
 * UUID to AnyBaseConverter, which rewrites a digit string from one alphabet into another by
 * repeated division.
 */
#include "app/core/platform_data.h"

#include "app/core/user_default.h"

#include <QtCore/QSysInfo>
#include <QtCore/QUuid>

#include <stdexcept>
#include <vector>

QString PlatformData::strUUID;
QString PlatformData::strModel;
QString PlatformData::strBrand;
QString PlatformData::strOSVersion;

int PlatformData::GetPlatformType()
{
#if defined(Q_OS_WIN)
    return 0;
#elif defined(Q_OS_MACOS)
    return 3;
#elif defined(Q_OS_ANDROID)
    return 1;
#elif defined(Q_OS_IOS)
    return 2;
#else
    return 7;
#endif
}

// Android is tested before Linux because Qt also defines Q_OS_LINUX for Android builds.
QString PlatformData::GetPlatformString()
{
#if defined(Q_OS_ANDROID)
    return QStringLiteral("android");
#elif defined(Q_OS_IOS)
    return QStringLiteral("ios");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macOS");
#elif defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("linux");
#else
    return QStringLiteral("unknow");
#endif
}

void PlatformData::Init()
{
    strModel = QSysInfo::currentCpuArchitecture();
    strBrand = QSysInfo::productType();
    strOSVersion = QSysInfo::prettyProductName();
    // Reusing the stored id keeps it the same across runs; an empty stored text counts as no id.
    const QString stored = UserDefault::GetStringForKey(QStringLiteral("web_uuid"));
    if (!stored.isEmpty()) {
        strUUID = stored;
        return;
    }
    strUUID = ShortUuid::shortv4();
    UserDefault::SetStringForKey(QStringLiteral("web_uuid"), strUUID);
}

AnyBaseConverter::AnyBaseConverter(QString sourceAlphabet, QString targetAlphabet)
    : m_source(std::move(sourceAlphabet)), m_target(std::move(targetAlphabet))
{
}

bool AnyBaseConverter::isValid(const QString &number) const
{
    for (QChar c : number) {
        if (!m_source.contains(c))
            return false;
    }
    return true;
}

QString AnyBaseConverter::convert(const QString &number) const
{
    if (!isValid(number)) {
        throw std::invalid_argument(
            (QStringLiteral("Number \"") + number
             + QStringLiteral("\" contains of non-alphabetic digits (") + m_source
             + QStringLiteral(")"))
                .toStdString());
    }
    const int fromBase = int(m_source.size());
    const int toBase = int(m_target.size());
    std::vector<int> digits;
    digits.reserve(std::size_t(number.size()));
    for (QChar c : number)
        digits.push_back(int(m_source.indexOf(c)));
    // The do-while runs at least once, so an empty or all-zero input gives the target alphabet's
    // first character.
    std::size_t length = digits.size();
    QString result;
    do {
        int remainder = 0;
        std::size_t newLength = 0;
        // Each pass divides the whole number by toBase, writes the quotient over digits in place
        // and keeps the remainder as the next lower target digit. For hex "ff": the first pass
        // gives 255 = 4·58 + 23, leaving quotient [4] and digit 23; the second pass leaves no
        // quotient and digit 4, so the result is target digits 4 then 23.
        for (std::size_t i = 0; i < length; ++i) {
            remainder = remainder * fromBase + digits[i];
            if (remainder >= toBase) {
                digits[newLength++] = remainder / toBase;
                remainder %= toBase;
            } else if (newLength > 0) {
                digits[newLength++] = 0;
            }
        }
        length = newLength;
        result.prepend(m_target.at(remainder));
    } while (length != 0);
    return result;
}

QString ShortUuid::shortv4()
{
    // Lowercased to match kHexAlphabet and stripped of dashes, which leaves only hex digits.
    const QString hex = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().remove(
        QLatin1Char('-'));
    return AnyBaseConverter(QString::fromLatin1(kHexAlphabet), QString::fromLatin1(kBase58Alphabet))
        .convert(hex);
}
