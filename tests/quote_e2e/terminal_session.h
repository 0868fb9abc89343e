#pragma once
// The test process as the main window of a terminal pointed at the dev server: a temporary
// writable directory, the dev server's network configuration, an HTTP login with the demo
// account, and from there the real road: native quote socket, key, gateway login, symbol list,
// the home page's subscription pass and the window's receive loop. Shared by the end-to-end
// tests and the end-to-end benchmark; no test framework inside.

#include "support/wait_for.h"
#include "support/dev_server_process.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <cstdint>
#include <functional>
#include <memory>

class HomePageSubscribeTimer;

namespace quote_e2e {

using support::waitFor;

// Counts posts of a notification until destroyed.
class PostCount
{
public:
    explicit PostCount(const QString &name, std::function<void(const QVariant &)> also = {});
    ~PostCount();
    int count = 0;

private:
    std::int64_t m_id = 0;
};

class TerminalSession
{
public:
    TerminalSession();
    ~TerminalSession();

    // Starts the dev server with the arguments, takes its configuration and opens the window's
    // stores; false with the reason in error.
    bool start(const QStringList &serverArguments);
    // HTTP login of the demo account; the quote-gateway session follows by itself.
    void login();

    DevServerProcess server;
    QString error;

private:
    QTemporaryDir m_home;
    std::unique_ptr<HomePageSubscribeTimer> m_pass;
};

} // namespace quote_e2e
