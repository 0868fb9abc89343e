/*
 * Wraps OpenSSL for two text ciphers that share one context deleter and one Base64 gate. The
 * legacy path runs text as UTF-8 through AES-128-ECB with PKCS#7 padding under a process-wide
 * 16-byte key, which is fixed on first use and can be replaced later. The sealed path lays out
 * nonce, cipher text and tag in one buffer with AES-256-GCM. installationKey reads a 32-byte key
 * from a SecretStore, or makes and writes one there when the store has none.
 */
#include "app/core/aes_text.h"

#include "app/core/secure_store.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace AesText {
namespace {

// Built-in default of the legacy text key; a deployment replaces it through the environment.
constexpr char kDefaultLegacyKey[] = "Tessaly#Cache#16";

// An environment value is taken only when it is exactly 16 bytes long; any other length falls back
// to 16 bytes of the built-in literal.
QByteArray initialLegacyKey()
{
    const QByteArray fromEnv = qgetenv("TESSALY_TEXT_AES_KEY");
    if (fromEnv.size() == 16)
        return fromEnv;
    return QByteArray(kDefaultLegacyKey, 16);
}

// The function-local static is initialised once, on the first call, so the environment is read
// only then; setLegacyKey writes through this same reference.
QByteArray &currentLegacyKey()
{
    static QByteArray key = initialLegacyKey();
    return key;
}

// Deleter for the unique_ptr, so every early return below frees the cipher context.
struct CtxFree {
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

// Without an IV, EVP_CipherInit_ex sets up both directions, chosen by `encrypt`.
std::optional<QByteArray> ecb(const QByteArray &in, const QByteArray &key, bool encrypt)
{
    if (key.size() != 16)
        return std::nullopt;
    Ctx ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return std::nullopt;
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, k, nullptr, encrypt ? 1 : 0) != 1)
        return std::nullopt;
    // Padding adds at most one block, so 16 extra bytes suffice: 5 plain bytes give 16 cipher
    // bytes, and 16 plain bytes give 32.
    QByteArray out(in.size() + 16, Qt::Uninitialized);
    int len1 = 0;
    int len2 = 0;
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o, &len1, reinterpret_cast<const unsigned char *>(in.constData()),
            static_cast<int>(in.size())) != 1)
        return std::nullopt;
    // When decrypting, this step checks and strips the PKCS#7 padding, and it fails on bad
    // padding.
    if (EVP_CipherFinal_ex(ctx.get(), o + len1, &len2) != 1)
        return std::nullopt;
    // Shrinks the buffer to the bytes the two steps actually wrote.
    out.resize(len1 + len2);
    return out;
}

// Accepts only the standard alphabet with a length that is a multiple of 4. Whitespace, line
// breaks and the URL-safe characters '-' and '_' are refused here. The position of '=' is left to
// the decoder's abort-on-error flag.
bool isStrictBase64(const QString &text)
{
    if (text.isEmpty() || text.size() % 4 != 0)
        return false;
    for (QChar c : text) {
        const bool ok = (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+')
            || c == QLatin1Char('/') || c == QLatin1Char('=');
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

QByteArray legacyKey()
{
    return currentLegacyKey();
}

bool setLegacyKey(const QByteArray &key)
{
    if (key.size() != 16)
        return false;
    currentLegacyKey() = key;
    return true;
}

QString EncryptionAES(const QString &text)
{
    return EncryptionAES(text, currentLegacyKey());
}

QString EncryptionAES(const QString &text, const QByteArray &key16)
{
    const auto cipher = ecb(text.toUtf8(), key16, true);
    // A cipher failure or a key that is not 16 bytes gives an empty string.
    return cipher ? QString::fromLatin1(cipher->toBase64()) : QString();
}

std::optional<QString> DecryptionAES(const QString &base64)
{
    return DecryptionAES(base64, currentLegacyKey());
}

std::optional<QString> DecryptionAES(const QString &base64, const QByteArray &key16)
{
    if (!isStrictBase64(base64))
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(),
        QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // ECB cipher text is whole 16-byte blocks, so an empty or ragged decode is refused before any
    // cipher work.
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() % 16 != 0)
        return std::nullopt;
    const auto plain = ecb(*decoded, key16, false);
    if (!plain)
        return std::nullopt;
    return QString::fromUtf8(*plain);
}

QByteArray generateKey()
{
    QByteArray key(kGcmKeySize, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(key.data()), kGcmKeySize) != 1)
        return {};
    return key;
}

QByteArray seal(const QByteArray &plain, const QByteArray &key32)
{
    if (key32.size() != kGcmKeySize)
        return {};
    // GCM adds no padding, so the cipher text is exactly as long as the plain text, and the tag
    // goes right after it.
    QByteArray out(kGcmNonceSize + plain.size() + kGcmTagSize, Qt::Uninitialized);
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    // The fresh nonce is written straight into the output's first 12 bytes, and the next init step
    // reads it from there.
    if (RAND_bytes(o, kGcmNonceSize) != 1)
        return {};
    Ctx ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return {};
    const auto *k = reinterpret_cast<const unsigned char *>(key32.constData());
    // The cipher is chosen first and the nonce length set before key and nonce are given; this
    // order is needed for a nonce length other than the default.
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kGcmNonceSize, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, k, o) != 1)
        return {};
    int len = 0;
    int fin = 0;
    // Empty plain text skips the update step; the output is then nonce and tag only, 28 bytes.
    if (!plain.isEmpty()
        && EVP_EncryptUpdate(ctx.get(), o + kGcmNonceSize, &len,
               reinterpret_cast<const unsigned char *>(plain.constData()),
               static_cast<int>(plain.size())) != 1)
        return {};
    if (EVP_EncryptFinal_ex(ctx.get(), o + kGcmNonceSize + len, &fin) != 1)
        return {};
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kGcmTagSize,
            o + kGcmNonceSize + plain.size()) != 1)
        return {};
    return out;
}

std::optional<QByteArray> open(const QByteArray &sealed, const QByteArray &key32)
{
    // Anything shorter than nonce plus tag cannot be a sealed message; a 33-byte input leaves 5
    // cipher bytes.
    if (key32.size() != kGcmKeySize || sealed.size() < kGcmNonceSize + kGcmTagSize)
        return std::nullopt;
    const auto *in = reinterpret_cast<const unsigned char *>(sealed.constData());
    const int cipherLen = static_cast<int>(sealed.size()) - kGcmNonceSize - kGcmTagSize;
    Ctx ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return std::nullopt;
    const auto *k = reinterpret_cast<const unsigned char *>(key32.constData());
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kGcmNonceSize, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, k, in) != 1)
        return std::nullopt;
    QByteArray plain(cipherLen, Qt::Uninitialized);
    auto *p = reinterpret_cast<unsigned char *>(plain.data());
    int len = 0;
    if (cipherLen > 0
        && EVP_DecryptUpdate(ctx.get(), p, &len, in + kGcmNonceSize, cipherLen) != 1)
        return std::nullopt;
    // The tag is an input of the final step; a mismatch fails it.
    QByteArray tag = sealed.right(kGcmTagSize);
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kGcmTagSize, tag.data()) != 1)
        return std::nullopt;
    int fin = 0;
    // The plain bytes are returned only after this step has compared the tag; any earlier output
    // is discarded on failure.
    if (EVP_DecryptFinal_ex(ctx.get(), p + len, &fin) != 1)
        return std::nullopt;
    return plain;
}

QString sealText(const QString &text, const QByteArray &key32)
{
    const QByteArray sealed = seal(text.toUtf8(), key32);
    // An empty result from seal, whatever the cause, becomes an empty string.
    return sealed.isEmpty() ? QString() : QString::fromLatin1(sealed.toBase64());
}

std::optional<QString> openText(const QString &base64, const QByteArray &key32)
{
    if (!isStrictBase64(base64))
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(),
        QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const auto plain = open(*decoded, key32);
    if (!plain)
        return std::nullopt;
    return QString::fromUtf8(*plain);
}

QByteArray installationKey(SecretStore &store, const QString &name, QString *error)
{
    QString stored;
    if (!store.read(name, &stored, error))
        return {};
    // An empty stored value means no key yet. A non-empty value that does not decode to exactly 32
    // bytes is reported rather than replaced, so existing sealed data is not orphaned.
    if (!stored.isEmpty()) {
        const auto decoded = QByteArray::fromBase64Encoding(stored.toLatin1(),
            QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        if (decoded && decoded.decoded.size() == kGcmKeySize)
            return *decoded;
        if (error)
            *error = QStringLiteral("stored key is malformed");
        return {};
    }
    const QByteArray key = generateKey();
    if (key.isEmpty()) {
        if (error)
            *error = QStringLiteral("no random bytes for a new key");
        return {};
    }
    // When the write fails, the new key is dropped and empty is returned, so the caller never
    // seals with a key the store does not hold.
    if (!store.write(name, QString::fromLatin1(key.toBase64()), error))
        return {};
    return key;
}

} // namespace AesText
