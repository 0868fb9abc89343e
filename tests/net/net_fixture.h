#pragma once
// A fresh start for each case: the native library with no sockets, registrations or
// forwarder, the socket states closed, and this process as the given window.

#include "app/net/socket_helper.h"
#include "app/shell/multi_window.h"
#include "native/net/net_testing.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

class NetWindowTest : public ::testing::Test
{
protected:
    void SetUp() override { startAs(QStringLiteral("main"), 0); }
    void TearDown() override
    {
        tessaly::native::resetNetLibraryForTesting();
        SocketHelper::resetStatesForTest();
    }
    static void startAs(const QString &key, int index)
    {
        tessaly::native::resetNetLibraryForTesting();
        SocketHelper::resetStatesForTest();
        const QJsonObject identity{{QStringLiteral("key"), key}, {QStringLiteral("index"), index}};
        MultiWindow::init({QString::fromUtf8(QJsonDocument(identity).toJson(QJsonDocument::Compact))});
    }
};
