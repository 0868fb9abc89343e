#pragma once
// Where the protected preferences (the login token, the quick-login password) are kept: the
// system keyring, never a file. Behind an interface so that tests can run with a private
// secret service or with none.

#include <QtCore/QString>

#include <memory>

class SecretStore
{
public:
    virtual ~SecretStore() = default;
    // True with the value ("" when the key has none); false with the reason when the keyring
    // cannot be reached.
    virtual bool read(const QString &key, QString *value, QString *error) = 0;
    // An empty value removes the key.
    virtual bool write(const QString &key, const QString &value, QString *error) = 0;
};

// The desktop's secret service through QtKeychain, under the service name "Tessaly".
std::unique_ptr<SecretStore> makeSystemSecretStore();
// A store that is never available: nothing is kept.
std::unique_ptr<SecretStore> makeUnavailableSecretStore();
