// Text ciphers: the legacy ECB form against vectors made by the openssl command line, and the
// authenticated form's refusal of altered data.
#include "app/core/aes_text.h"
#include "app/core/secure_store.h"

#include <QtCore/QMap>

#include <gtest/gtest.h>

namespace {

// One known pair: the plain text, and its expected base64 cipher text under the built-in key.
struct EcbVector
{
    const char *plain;
    const char *base64;
};

// printf '%s' TEXT | openssl enc -aes-128-ecb -K <hex of the built-in key> -nosalt | base64
const EcbVector kBuiltInKeyVectors[] = {
    {"", "GbHlC11BbB6k3f61Sfe0Hg=="},
    {"hello", "cwb0G3YgjV4ez38sUowYjg=="},
    {"期货缓存{\"a\":1}", "8JXO7Lu2AATtX1lVf2g8mZznvTsyMDtfU5Ql+m3QSl8="},
    {"0123456789abcdef", "fh9jIhqrG44YLAf1vgclOhmx5QtdQWwepN3+tUn3tB4="}, // a whole padding block
};

// Each vector is checked both ways: encrypting must give the exact base64, and decrypting it must
// give back the plain text.
TEST(AesEcb, MatchesReferenceVectorsWithTheBuiltInKey)
{
    for (const auto &v : kBuiltInKeyVectors) {
        const QString plain = QString::fromUtf8(v.plain);
        EXPECT_EQ(AesText::EncryptionAES(plain), QLatin1String(v.base64)) << v.plain;
        const auto back = AesText::DecryptionAES(QLatin1String(v.base64));
        ASSERT_TRUE(back.has_value()) << v.plain;
        EXPECT_EQ(*back, plain);
    }
}

// The key can be passed per call or set as the default. Both ways must give the same cipher text
// for the same key.
TEST(AesEcb, KeyIsASettingAndOnlyItsOwnKeyReadsTheText)
{
    const QByteArray other("0123456789ABCDEF");
    EXPECT_EQ(AesText::EncryptionAES(QStringLiteral("hello"), other),
              QStringLiteral("HUPNWx1NbRqp0LvIsBtNsQ=="));
    // The built-in key is saved so it can be restored at the end, since the default key is shared
    // by later cases.
    const QByteArray original = AesText::legacyKey();
    ASSERT_TRUE(AesText::setLegacyKey(other));
    EXPECT_EQ(AesText::EncryptionAES(QStringLiteral("hello")), QStringLiteral("HUPNWx1NbRqp0LvIsBtNsQ=="));
    EXPECT_FALSE(AesText::DecryptionAES(QStringLiteral("cwb0G3YgjV4ez38sUowYjg==")).has_value())
        << "a wrong key shows as bad padding";
    // A five-byte key is refused, and the default is left as it was.
    EXPECT_FALSE(AesText::setLegacyKey("short"));
    ASSERT_TRUE(AesText::setLegacyKey(original));
}

// Every malformed input must end as an empty optional, whether it fails at base64 decoding, at the
// block length or at the padding.
TEST(AesEcb, BadInputIsAnErrorNotACrash)
{
    const char *bad[] = {
        "",                          // nothing to decode
        "not base64!",               // alphabet
        "cwb0G3YgjV4ez38sUowYj",     // length not a multiple of four
        "aGVsbG8=",                  // five bytes: not whole blocks
        "AAAAAAAAAAAAAAAAAAAAAA==",  // one block, padding garbage
    };
    for (const char *text : bad)
        EXPECT_FALSE(AesText::DecryptionAES(QLatin1String(text)).has_value()) << text;
    // Encrypting with a seven-byte key gives an empty string rather than cipher text.
    EXPECT_TRUE(AesText::EncryptionAES(QStringLiteral("x"), QByteArray("bad key")).isEmpty());
}

TEST(AesGcm, RoundTripsAndDetectsEveryAlteration)
{
    const QByteArray key = AesText::generateKey();
    ASSERT_EQ(key.size(), AesText::kGcmKeySize);
    // Both the empty string and non-ASCII text must survive sealing and opening as text.
    for (const QString &text : {QString(), QStringLiteral("期货 cache {\"x\":[1,2]}")}) {
        const QString sealed = AesText::sealText(text, key);
        ASSERT_FALSE(sealed.isEmpty());
        const auto opened = AesText::openText(sealed, key);
        ASSERT_TRUE(opened.has_value());
        EXPECT_EQ(*opened, text);
    }

    const QByteArray plain("futures positions");
    const QByteArray sealed = AesText::seal(plain, key);
    // The sealed bytes are the nonce, then the cipher text, then the tag. The cipher text is as
    // long as the plain text.
    ASSERT_EQ(sealed.size(), plain.size() + AesText::kGcmNonceSize + AesText::kGcmTagSize);
    EXPECT_NE(AesText::seal(plain, key).left(AesText::kGcmNonceSize), sealed.left(AesText::kGcmNonceSize))
        << "a fresh nonce per message";
    // Flip one bit in the nonce, the cipher text and the tag.
    for (int at : {0, AesText::kGcmNonceSize + 2, int(sealed.size()) - 1}) {
        QByteArray tampered = sealed;
        tampered[at] = char(tampered[at] ^ 0x01);
        EXPECT_FALSE(AesText::open(tampered, key).has_value()) << "byte " << at;
    }
    // Dropping one byte, or keeping only the nonce, must also fail to open.
    EXPECT_FALSE(AesText::open(sealed.left(sealed.size() - 1), key).has_value());
    EXPECT_FALSE(AesText::open(sealed.left(AesText::kGcmNonceSize), key).has_value());
    // A freshly generated key cannot open data sealed under another key.
    EXPECT_FALSE(AesText::open(sealed, AesText::generateKey()).has_value());
    EXPECT_FALSE(AesText::open(sealed, QByteArray(16, 'k')).has_value());
    // Sealing with the same 16 'k' bytes gives an empty result, so they are refused as a key.
    EXPECT_TRUE(AesText::seal(plain, QByteArray(16, 'k')).isEmpty());
    EXPECT_FALSE(AesText::openText(QStringLiteral("%%%"), key).has_value());
}

// A keyring kept in memory. Setting available to false makes every read and write fail with an
// error.
class MemorySecrets : public SecretStore
{
public:
    bool available = true;
    QMap<QString, QString> values;
    bool read(const QString &key, QString *value, QString *error) override
    {
        if (!available) {
            *error = QStringLiteral("no keyring");
            return false;
        }
        *value = values.value(key);
        return true;
    }
    bool write(const QString &key, const QString &value, QString *error) override
    {
        if (!available) {
            *error = QStringLiteral("no keyring");
            return false;
        }
        values[key] = value;
        return true;
    }
};

TEST(AesGcm, InstallationKeyIsMadeOnceAndKeptInTheKeyring)
{
    MemorySecrets secrets;
    // The first call finds nothing stored, so it makes a key and writes it under the given name.
    const QByteArray first = AesText::installationKey(secrets, QStringLiteral("futures-cache"));
    ASSERT_EQ(first.size(), AesText::kGcmKeySize);
    EXPECT_EQ(AesText::installationKey(secrets, QStringLiteral("futures-cache")), first);

    // The stored value is replaced with text that cannot be a valid key.
    secrets.values[QStringLiteral("futures-cache")] = QStringLiteral("garbage");
    QString error;
    // The damaged key gives an empty result rather than a new key.
    EXPECT_TRUE(AesText::installationKey(secrets, QStringLiteral("futures-cache"), &error).isEmpty());
    EXPECT_EQ(secrets.values[QStringLiteral("futures-cache")], QStringLiteral("garbage"))
        << "a damaged key is reported, not replaced";

    // With the keyring unavailable, the name "other" cannot be read, so an empty key and a
    // non-empty error come back.
    secrets.available = false;
    EXPECT_TRUE(AesText::installationKey(secrets, QStringLiteral("other"), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
