/*
 * Implements the two SecretStore variants: one backed by the system keyring through QtKeychain,
 * and one that refuses every call. Each keychain call builds a job on the stack and runs it to its
 * end through runJob. runJob blocks in a local event loop for at most 20 seconds. A missing entry
 * is not an error: reading it gives an empty value, and deleting it succeeds.
 */
#include "app/core/secure_store.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

#include <qt6keychain/keychain.h>

namespace {

constexpr int kKeyringTimeoutMs = 20000;
const QString kService = QStringLiteral("Tessaly");

// Runs a keychain job to its end. The keyring answers over D-Bus, so this spins a local loop;
// the callers are rare (start-up, login, logout).
bool runJob(QKeychain::Job &job, QString *error)
{
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(kKeyringTimeoutMs, &loop, &QEventLoop::quit);
    job.start();
    // The flag is tested because the job may finish inside start(); entering the loop then would
    // wait out the whole timeout.
    if (!finished)
        loop.exec();
    if (!finished) {
        if (error)
            *error = QStringLiteral("the keyring did not answer");
        return false;
    }
    // EntryNotFound passes, so read can turn it into an empty value and deleting an absent key
    // succeeds.
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound) {
        if (error)
            *error = job.errorString();
        return false;
    }
    return true;
}

class KeychainSecretStore final : public SecretStore
{
public:
    bool read(const QString &key, QString *value, QString *error) override
    {
        QKeychain::ReadPasswordJob job(kService);
        // The job is a stack object, so it must not delete itself after finishing. With the
        // insecure fallback off, a missing keyring makes the call fail; the secret is not written
        // to a plain settings file instead.
        job.setAutoDelete(false);
        job.setInsecureFallback(false);
        job.setKey(key);
        if (!runJob(job, error))
            return false;
        if (value)
            *value = job.error() == QKeychain::EntryNotFound ? QString() : job.textData();
        return true;
    }

    bool write(const QString &key, const QString &value, QString *error) override
    {
        // Deleting on an empty value means that "" and an absent key read back the same way.
        if (value.isEmpty()) {
            QKeychain::DeletePasswordJob job(kService);
            job.setAutoDelete(false);
            job.setInsecureFallback(false);
            job.setKey(key);
            return runJob(job, error);
        }
        QKeychain::WritePasswordJob job(kService);
        job.setAutoDelete(false);
        job.setInsecureFallback(false);
        job.setKey(key);
        job.setTextData(value);
        return runJob(job, error);
    }
};

class UnavailableSecretStore final : public SecretStore
{
public:
    bool read(const QString &, QString *, QString *error) override
    {
        if (error)
            *error = QStringLiteral("no keyring");
        return false;
    }
    bool write(const QString &, const QString &, QString *error) override
    {
        if (error)
            *error = QStringLiteral("no keyring");
        return false;
    }
};

} // namespace

std::unique_ptr<SecretStore> makeSystemSecretStore()
{
    return std::make_unique<KeychainSecretStore>();
}

std::unique_ptr<SecretStore> makeUnavailableSecretStore()
{
    return std::make_unique<UnavailableSecretStore>();
}
