#pragma once
// Typed preferences of the window. Each window loads its own copy of the store at start and
// reads from it; only the main window writes, into one JSON file in the writable directory
// (atomically). A secondary window forwards each write to the main window as the window message
// "setDefault" and keeps its own copy unchanged. The login token and the quick-login password
// live in the system keyring, never in the file. Static members only.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class SecretStore;

class UserDefault
{
public:
    // How this window reaches the main window; set before Init by the window start (and by
    // tests). Without one the window counts as the main window.
    struct WindowLink
    {
        std::function<bool()> isMainWindow;
        std::function<void(const QString &op, const QVariantMap &data)> emitToMainWindow;
    };
    static void setWindowLink(WindowLink link);
    // The keyring to use; the system's secret service when none is set before Init.
    static void setSecretStore(std::unique_ptr<SecretStore> store);

    // Opens the store (once); false with the reason when the file cannot be read.
    static bool Init(QString *error = nullptr);
    static bool isOpen();
    // Reads the file again, for a window that must see the main window's later writes.
    static bool Reload(QString *error = nullptr);

    static bool GetBoolForKey(const QString &key);
    static std::int64_t GetIntForKey(const QString &key);
    static QString GetStringForKey(const QString &key, const QString &strDefault = QString());
    static QStringList GetStringListForKey(const QString &key);
    static std::optional<QString> GetStringListForKey2Tag(const QString &key, int tag);

    static void SetBoolForKey(const QString &key, bool value);
    static void SetIntForKey(const QString &key, std::int64_t value);
    static void SetDoubleForKey(const QString &key, double value);
    static void SetStringForKey(const QString &key, const QString &value);
    static void SetStringListForKey(const QString &key, const QStringList &value);

    // The main window's handler of a child's "setDefault" message {key, type, data}: stores it
    // with the setter named by type. False (nothing stored) for an unknown type or data of the
    // wrong kind.
    static bool applyForwardedWrite(const QVariantMap &message);

    // Whether the protected values can be kept in this run.
    static bool protectedStoreAvailable();
    // Keys held in the keyring instead of the file.
    static bool isProtectedKey(const QString &key);
    // The store's file.
    static QString storeFilePath();

    // Closes the store and forgets link and keyring, for tests.
    static void resetForTest();
};
