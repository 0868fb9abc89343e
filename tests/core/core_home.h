#pragma once
// A temporary TESSALY_HOME per case, with the core singletons reset around it, so each case
// starts from an empty writable directory.

#include "app/core/global.h"
#include "app/core/secure_store.h"
#include "app/core/user_default.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

class CoreHomeTest : public ::testing::Test
{
protected:
    QTemporaryDir home;

    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("TESSALY_HOME", home.path().toUtf8());
        Global::resetForTest();
        UserDefault::resetForTest();
    }
    void TearDown() override
    {
        Global::setBeforeCommitHook({});
        Global::resetForTest();
        UserDefault::resetForTest();
        qunsetenv("TESSALY_HOME");
    }
    // Opens the store without a keyring and starts the window as the main window.
    void startMainWindow()
    {
        UserDefault::setSecretStore(makeUnavailableSecretStore());
        ASSERT_TRUE(UserDefault::Init());
        QString error;
        ASSERT_TRUE(Global::Init(QStringLiteral("main"), &error)) << error.toStdString();
    }
    QString pathOf(const QString &name) const { return home.path() + QLatin1Char('/') + name; }
};
