#pragma once
// Text ciphers of the terminal.
// - EncryptionAES / DecryptionAES: AES-128-ECB with PKCS#7 and Base64, kept only for data that
//   other programs exchange in this form. Its key is a deployment setting: the built-in default
//   is replaced by the environment variable TESSALY_TEXT_AES_KEY (16 ASCII characters) or by
//   setLegacyKey. The key is never logged.
// - sealText / openText: AES-256-GCM with a random 96-bit nonce per message and a 128-bit tag,
//   for data only this program reads (the futures cache). The 32-byte key belongs to the
//   installation and is kept by the caller (the secure store); generateKey makes a new one.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

class SecretStore;

namespace AesText {

// The legacy 16-byte key currently in use.
QByteArray legacyKey();
// Replaces the legacy key for this process; a key that is not 16 bytes is refused (false).
bool setLegacyKey(const QByteArray &key);

QString EncryptionAES(const QString &text);
QString EncryptionAES(const QString &text, const QByteArray &key16);
// Empty optional for text that is not Base64, a cipher text that is not whole blocks, or bad
// padding (as a rule a wrong key). Malformed UTF-8 becomes U+FFFD.
std::optional<QString> DecryptionAES(const QString &base64);
std::optional<QString> DecryptionAES(const QString &base64, const QByteArray &key16);

inline constexpr int kGcmKeySize = 32;
inline constexpr int kGcmNonceSize = 12;
inline constexpr int kGcmTagSize = 16;

// 32 random bytes from the system's generator; empty when the generator fails.
QByteArray generateKey();
// nonce | cipher text | tag; empty on a bad key size or a cipher failure.
QByteArray seal(const QByteArray &plain, const QByteArray &key32);
// The plain bytes, or nothing when the data was altered, is truncated or the key differs.
std::optional<QByteArray> open(const QByteArray &sealed, const QByteArray &key32);
// Base64 forms for text kept in the preferences store.
QString sealText(const QString &text, const QByteArray &key32);
std::optional<QString> openText(const QString &base64, const QByteArray &key32);

// The installation's key under the given name in the keyring, made and kept there on first
// use. Empty (with the reason) when the keyring cannot be reached: the caller then keeps
// nothing rather than storing data under a key that would be lost.
QByteArray installationKey(SecretStore &store, const QString &name, QString *error = nullptr);

} // namespace AesText
