#pragma once
// Which platform the terminal runs on, and the device id that names this installation to the
// servers: a short random text made once and kept in the preference "web_uuid".

#include <QtCore/QString>

class PlatformData
{
public:
    // Windows 0, macOS 3, Android 1, iOS 2, others 7.
    static int GetPlatformType();
    static QString GetPlatformString();
    // Fills the fields; needs the preferences store open.
    static void Init();
    static QString GetDiriveID() { return strUUID; }

    static QString strUUID;
    static QString strModel;
    static QString strBrand;
    static QString strOSVersion;
};

// Digit strings from one alphabet to another, by repeated long division.
class AnyBaseConverter
{
public:
    AnyBaseConverter(QString sourceAlphabet, QString targetAlphabet);
    // Throws std::invalid_argument on a digit outside the source alphabet.
    QString convert(const QString &number) const;
    bool isValid(const QString &number) const;

private:
    QString m_source;
    QString m_target;
};

class ShortUuid
{
public:
    static constexpr const char *kHexAlphabet = "0123456789abcdef";
    static constexpr const char *kBase58Alphabet =
        "123456789abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ";
    // A random version-4 UUID in base 58: at most 22 characters.
    static QString shortv4();
};
