#pragma once
// What the mini-quote tests share: a temporary writable directory with this process started as
// a given window, a clean native library, and waiting on the event loop.

#include "support/wait_for.h"
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace min_quote_test {

using support::waitFor;
// GET of an address, the answer's status and body (status 0 when none came).
int fetch(const QString &url, QByteArray *body);

class WindowHomeTest : public ::testing::Test
{
protected:
    QTemporaryDir home;
    void SetUp() override { startAs(QStringLiteral("minQuote"), 0); }
    void TearDown() override;
    void startAs(const QString &key, int index);
    QString pathOf(const QString &name) const { return home.path() + QLatin1Char('/') + name; }
};

} // namespace min_quote_test
