// devserver: the stand-in for the maker's quote gateway and HTTP services, on loopback.
// Prints "devserver listening http=PORT quote=PORT minquote=PORT" once all listen, so callers
// can find the ports it picked.

#include "devserver/accounts.h"
#include "devserver/faults.h"
#include "devserver/http_service.h"
#include "devserver/market.h"
#include "devserver/quote_gateway.h"
#include "devserver/short_quote_server.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>

#include <cstdio>
#include <optional>

using namespace devserver;

namespace {

// Reads an option as a whole number and checks it against the inclusive range lo..hi. On failure
// it prints the option's name and range and gives nothing.
std::optional<long long> number(const QCommandLineParser &p, const QString &name, long long lo, long long hi)
{
    bool ok = false;
    const long long v = p.value(name).toLongLong(&ok);
    if (!ok || v < lo || v > hi) {
        std::fprintf(stderr, "devserver: --%s must be a whole number from %lld to %lld\n",
                     qPrintable(name), lo, hi);
        return std::nullopt;
    }
    return v;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("devserver"));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Loopback stand-in for the quote gateway and HTTP services."));
    p.addHelpOption();
    // Each option is registered with a default, so p.value returns the default when the option is
    // not given.
    const auto opt = [&p](const char *name, const char *help, const char *fallback) {
        p.addOption(QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(help),
                                       QStringLiteral("value"), QString::fromLatin1(fallback)));
    };
    opt("http-port", "HTTP port (0 picks a free one).", "0");
    opt("quote-port", "Quote gateway port (0 picks a free one).", "0");
    opt("trade-port", "Trade gateway port named in login answers.", "0");
    opt("seed", "Seed of the market.", "1");
    opt("epoch-ms", "Market clock start in ms since 1970 (0 follows the real clock).", "0");
    opt("rate", "Short and full quotes a second per connection (1 to 20000).", "20");
    opt("news-interval-ms", "News flash interval (0 turns them off).", "30000");
    opt("live-interval-ms", "Live reminder interval (0 turns them off).", "120000");
    opt("state-interval-ms", "Trade-state push interval (0 turns them off).", "60000");
    opt("demo-user", "Name of the demo account.", "demo");
    opt("demo-password", "Password of the demo account.", "demo123");
    opt("sms-code", "SMS code that phone registration accepts.", "123456");
    p.addOption(QCommandLineOption(QStringLiteral("fault"),
                                   QStringLiteral("Standing fault, name or name:value (repeatable)."),
                                   QStringLiteral("fault")));
    p.process(app);

    const auto httpPort = number(p, QStringLiteral("http-port"), 0, 65535);
    const auto quotePort = number(p, QStringLiteral("quote-port"), 0, 65535);
    const auto tradePort = number(p, QStringLiteral("trade-port"), 0, 65535);
    // Every option is parsed before any result is checked, so each bad value gets its own message
    // before exit code 2.
    const auto seed = number(p, QStringLiteral("seed"), 0, INT64_MAX);
    const auto epoch = number(p, QStringLiteral("epoch-ms"), 0, INT64_MAX / 2);
    const auto rate = number(p, QStringLiteral("rate"), 1, 20000);
    const auto news = number(p, QStringLiteral("news-interval-ms"), 0, INT32_MAX);
    const auto live = number(p, QStringLiteral("live-interval-ms"), 0, INT32_MAX);
    const auto state = number(p, QStringLiteral("state-interval-ms"), 0, INT32_MAX);
    if (!httpPort || !quotePort || !tradePort || !seed || !epoch || !rate || !news || !live || !state)
        return 2;

    GatewaySettings gateway;
    gateway.rate = static_cast<int>(*rate);
    std::optional<Fault> delayAccept;
    // --fault may repeat. oneDigitKey sets a gateway setting, where the last one given wins.
    // delayAccept is held until after listening. clear is dropped, and every other fault is queued
    // in atLogin.
    for (const QString &text : p.values(QStringLiteral("fault"))) {
        const auto fault = parseFaultArgument(text);
        if (!fault) {
            std::fprintf(stderr, "devserver: unknown fault '%s'\n", qPrintable(text));
            return 2;
        }
        if (fault->kind == FaultKind::OneDigitKey)
            gateway.oneDigitKey = fault->value != 0;
        else if (fault->kind == FaultKind::DelayAccept)
            delayAccept = fault;
        else if (fault->kind != FaultKind::Clear)
            gateway.atLogin.push_back(*fault);
    }

    // The market, accounts and gateway are created first because HttpService takes references to
    // all three.
    Market market(static_cast<uint64_t>(*seed), *epoch);
    Accounts accounts(p.value(QStringLiteral("demo-user")).toUtf8(),
                      p.value(QStringLiteral("demo-password")).toUtf8());
    QuoteGateway quotes(market, accounts, gateway,
                        PushIntervals{static_cast<int>(*news), static_cast<int>(*live), static_cast<int>(*state)});
    HttpSettings http;
    http.tradePort = static_cast<uint16_t>(*tradePort);
    http.smsCode = p.value(QStringLiteral("sms-code")).toUtf8();
    HttpService service(market, accounts, quotes, http);

    // Exit code 1 marks a failed listen, as opposed to 2 for bad arguments.
    if (!quotes.listen(static_cast<uint16_t>(*quotePort))) {
        std::fprintf(stderr, "devserver: cannot listen for the quote gateway on port %lld\n", *quotePort);
        return 1;
    }
    ShortQuoteServer shortQuotes(market);
    // The short-quote server always takes a free port; its port appears only in the ready line.
    if (!shortQuotes.listen(0)) {
        std::fprintf(stderr, "devserver: cannot listen for the short-quote server\n");
        return 1;
    }
    if (!service.listen(static_cast<uint16_t>(*httpPort))) {
        std::fprintf(stderr, "devserver: cannot listen for HTTP on port %lld\n", *httpPort);
        return 1;
    }
    // A delayAccept fault is applied only after all three services are listening.
    if (delayAccept)
        quotes.applyFault(*delayAccept);
    // Flushing right away makes the ready line visible to a caller reading a pipe, where stdout
    // would otherwise stay buffered.
    std::printf("devserver listening http=%u quote=%u minquote=%u\n", service.port(), quotes.port(),
                shortQuotes.port());
    std::fflush(stdout);
    // The services work only while the event loop runs; exec returns when the application quits.
    return app.exec();
}
