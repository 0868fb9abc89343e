/*
 * Serves every HTTP request through one catch-all handler that passes it to dispatch. dispatch
 * tries exact GET paths, then path prefixes, then the user-data service, and otherwise answers
 * 404. The gzipped symbol list is built once at construction. The other documents are rebuilt from
 * the market per request. Login requests are unscrambled, read field by field with PacketReader,
 * answered through PacketWriter and scrambled again with a fresh random value and the current
 * time. The /_dev endpoints read a JSON object and drive the quote gateway through applyFault and
 * push.
 */
#include "devserver/http_service.h"

#include "devserver/accounts.h"
#include "devserver/content.h"
#include "devserver/faults.h"
#include "devserver/market.h"
#include "devserver/quote_gateway.h"
#include "devserver/short_quote_server.h"
#include "devserver/user_data_service.h"
#include "devserver/wire_codec.h"

#include <QtCore/QDateTime>
#include <QtCore/QUrl>
#include <QtHttpServer/QHttpServer>
#include <QtHttpServer/QHttpServerRequest>
#include <QtHttpServer/QHttpServerResponder>

#include <nlohmann/json.hpp>

namespace devserver {
namespace {

using Json = nlohmann::ordered_json;
using Status = QHttpServerResponder::StatusCode;

struct Address { const char *key; const char *path; };
// The included file lists A(key, path) entries. The macro turns each into an Address initializer
// and is undefined right after, so it does not leak into later code.
#define A(key, path) {key, path}
const Address kAddresses[] = {
#include "devserver/config_addresses.inc"
};
#undef A

const QByteArray kBinary = "application/octet-stream";
const QByteArray kJson = "application/json; charset=utf-8";
const QByteArray kText = "text/plain; charset=utf-8";

// Gives the JSON {"status": status, "message": message} that failure answers carry as a string
// field.
QByteArray errorText(int status, const char *message)
{
    return QByteArray::fromStdString(Json{{"status", status}, {"message", message}}.dump());
}

const char *registrationMessage(int code)
{
    // Codes 4 and 5 get their own message; any other code gets the general registration failure
    // text.
    switch (code) {
    case 4: return "短信验证码错误";
    case 5: return "注册账号已存在";
    default: return "注册失败";
    }
}

} // namespace

HttpService::HttpService(const Market &market, Accounts &accounts, QuoteGateway &gateway,
                         HttpSettings settings, QObject *parent)
    : QObject(parent), m_market(market), m_accounts(accounts), m_gateway(gateway),
      m_settings(std::move(settings)), m_server(std::make_unique<QHttpServer>()),
      m_symbolList(gzipBytes(symbolListJson(market))), m_rng(std::random_device{}())
{
    // Registering no routes and handling everything in the missing handler lets dispatch own all
    // routing, including prefix matches.
    m_server->setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        dispatch(request, std::move(responder));
    });
}

HttpService::~HttpService() = default;

bool HttpService::listen(uint16_t port)
{
    // Binding to LocalHost keeps the service off other interfaces. With port 0 the server picks
    // one, m_port records the real port, and 0 means listen failed.
    m_port = m_server->listen(QHostAddress::LocalHost, port);
    return m_port != 0;
}

QByteArray HttpService::scrambled(const QByteArray &plain)
{
    // Each answer is scrambled with a new random value from m_rng and the current second.
    return scrambleBody(plain, m_rng(), QDateTime::currentSecsSinceEpoch());
}

QByteArray HttpService::configurationDocument() const
{
    // Built from m_port, so the addresses are only right after listen has succeeded.
    const std::string base = "http://127.0.0.1:" + std::to_string(m_port);
    Json doc;
    for (const Address &a : kAddresses)
        doc[a.key] = base + a.path;
    // The settings-report addresses are lists joined by "|".
    auto joined = [](const std::string &one, int times) {
        std::string out = one;
        for (int i = 1; i < times; ++i)
            out += "|" + one;
        return out;
    };
    doc["SendSettingServer"] = joined("127.0.0.1", 5);
    doc["Uploaddmp"] = joined(base + "/settings/dmpfile/", 3);
    doc["SendSettingUrl"] = joined(base + "/settings/settingfile/", 5);
    doc["DefaultCode"] = {"au888.SHF", "Ag(T+D).ICBCM", "EURUSD.NY$", "600519.SH"};
    return QByteArray::fromStdString(doc.dump());
}

void HttpService::dispatch(const QHttpServerRequest &request, QHttpServerResponder &&responder)
{
    // The path stays percent-encoded. historyFile decodes its segments itself, so an instrument
    // key with "+" must arrive as %2B.
    const QByteArray path = request.url().path(QUrl::FullyEncoded).toUtf8();
    const bool get = request.method() == QHttpServerRequest::Method::Get;
    const bool post = request.method() == QHttpServerRequest::Method::Post;

    if (get && path == "/cdn/tessaly/config/pc/pc_config.file")
        return responder.write(configurationDocument(), kJson);
    if (get && path == "/app/symbolist_new_pc.txt")
        return responder.write(m_symbolList, kBinary);
    if (get && path == "/app/futu_recode.txt")
        return responder.write(mainContractJson(m_market), kJson);
    if (get && path == "/cdn/tessaly/config/tradeTimeConf/tradetime.csv")
        return responder.write(tradeTimeCsv(m_market), kText);
    if (get && path == "/cdn/tessaly/config/tradeTimeConf/holiday.conf")
        return responder.write(holidayConf(), kText);
    if (get && path == "/cdn/tessaly/config/shortQuote.txt")
        return responder.write(ShortQuoteServer::serverListDocument(), kJson);
    // mid(7) strips "/store/", leaving key/period/name.
    if (get && path.startsWith("/store/"))
        return historyFile(path.mid(7).split('/'), responder);
    if (post && path.startsWith("/login/"))
        return login(path.mid(7), request.body(), responder);
    if (post && path.startsWith("/_dev/"))
        return control(path.mid(6), request.body(), responder);
    // Requests matching none of the routes above, including other methods on the same paths, go to
    // the user-data service before the final 404.
    if (serveUserData(m_accounts, request, responder))
        return;
    responder.write(QByteArray("not found\n"), kText, Status::NotFound);
}

void HttpService::historyFile(const QList<QByteArray> &segments, QHttpServerResponder &responder)
{
    // <instrument key, "+" written %2B>/<period>/<file name>
    if (segments.size() == 3) {
        // Exactly three segments are accepted. An unknown key, a period that is not a number, or a
        // name historyFileBytes refuses all end in the 404 below.
        const std::string key = QByteArray::fromPercentEncoding(segments[0]).toStdString();
        bool ok = false;
        const int period = segments[1].toInt(&ok);
        const std::string name = QByteArray::fromPercentEncoding(segments[2]).toStdString();
        if (const Instrument *inst = m_market.find(key); inst && ok) {
            if (auto bytes = historyFileBytes(m_market, *inst, period, name, m_market.nowMs()))
                return responder.write(*bytes, kBinary);
        }
    }
    responder.write(QByteArray("no such history file\n"), kText, Status::NotFound);
}

void HttpService::login(const QByteArray &path, const QByteArray &body, QHttpServerResponder &responder)
{
    const auto plain = unscrambleBody(body);
    if (!plain)
        return responder.write(QByteArray("malformed body\n"), kText, Status::BadRequest);
    // answer is filled by one branch and scrambled once at the end. A failed login still returns
    // HTTP 200 with a failure code inside the body.
    PacketReader r(*plain);
    PacketWriter answer;
    // Writes the grant fields in the fixed order a login answer uses, led by status 1. The quote
    // and trade addresses point at loopback, and a guest's user name is a fixed prefix followed by
    // its guestId.
    auto success = [&](const LoginGrant &g) {
        const bool guest = g.account.guest;
        const QByteArray userName = guest ? QByteArray("游客") + QByteArray::number(g.account.guestId)
                                          : g.account.name;
        answer.i16(1).u32(g.account.guestId).u32(g.account.userId).str(g.gatewayToken);
        answer.str("127.0.0.1").u16(m_gateway.port()).str(g.tradeKey).str("127.0.0.1");
        answer.u16(m_settings.tradePort).i8(guest ? 1 : 0).str(g.loginToken).str("");
        answer.str(userName).u8(0).i32(0).str("");
    };

    if (path == "login") {
        r.i8();
        const QByteArray account = r.str();
        const QByteArray md5 = r.str();
        // Fields this server does not use are still read, so the reader stays aligned with later
        // fields.
        r.str(); r.str(); r.str(); // platform text, device id, version
        const bool visitor = r.u8() == 1;
        r.u8(); r.u32(); r.str();
        // ok() is checked once after all reads, so a body cut short anywhere gives 400 instead of
        // a half-parsed login.
        if (!r.ok())
            return responder.write(QByteArray("malformed login\n"), kText, Status::BadRequest);
        if (auto g = m_accounts.login(account, md5, visitor))
            success(*g);
        else
            answer.i16(2).str(errorText(2, "账号或密码错误"));
    } else if (path == "tokenLogin") {
        r.i8();
        const QByteArray token = r.str();
        r.str(); r.str(); r.str(); r.str(); r.u8(); r.u8();
        if (!r.ok())
            return responder.write(QByteArray("malformed login\n"), kText, Status::BadRequest);
        if (auto g = m_accounts.loginByToken(token))
            success(*g);
        else
            answer.i16(401).str("");
    } else if (path == "fast-register") {
        r.i8(); r.str(); r.str();
        if (!r.ok())
            return responder.write(QByteArray("malformed registration\n"), kText, Status::BadRequest);
        // Both fields read here are ignored; every call creates a new guest account.
        const auto [name, password] = m_accounts.registerGuest();
        answer.i16(1).str(name).str(password);
    } else if (path == "register") {
        r.i8();
        const QByteArray phone = r.str();
        const QByteArray md5 = r.str();
        r.str();
        const QByteArray sms = r.str();
        r.str(); r.str(); r.str();
        if (!r.ok())
            return responder.write(QByteArray("malformed registration\n"), kText, Status::BadRequest);
        const int code = m_accounts.registerPhone(phone, md5, sms, m_settings.smsCode);
        answer.i16(static_cast<int16_t>(code));
        // Only a non-success code carries the error text after it.
        if (code != 1)
            answer.str(errorText(code, registrationMessage(code)));
    } else {
        return responder.write(QByteArray("not found\n"), kText, Status::NotFound);
    }
    responder.write(scrambled(answer.bytes()), kBinary);
}

void HttpService::control(const QByteArray &path, const QByteArray &body, QHttpServerResponder &responder)
{
    // With exceptions off, bad JSON yields a discarded value, which fails the object check below
    // with 400.
    const Json doc = Json::parse(body.toStdString(), nullptr, false);
    auto fail = [&](const char *why) {
        responder.write(QByteArray::fromStdString(Json{{"error", why}}.dump()), kJson, Status::BadRequest);
    };
    if (!doc.is_object())
        return fail("the body must be a JSON object");
    auto intField = [&](const char *name) -> std::optional<int> {
        const auto it = doc.find(name);
        if (it == doc.end() || !it->is_number_integer())
            return std::nullopt;
        // Floats and strings are rejected above. An unsigned value above INT32_MAX becomes
        // INT64_MAX so that the range check rejects it. For example, 4294967296 is refused and -5
        // passes as -5.
        const int64_t v = it->is_number_unsigned() && it->get<uint64_t>() > INT32_MAX ? INT64_MAX
                                                                                     : it->get<int64_t>();
        if (v < INT32_MIN || v > INT32_MAX)
            return std::nullopt;
        return static_cast<int>(v);
    };
    if (path == "fault") {
        const auto kind = doc.find("kind");
        if (kind == doc.end() || !kind->is_string())
            return fail("\"kind\" must be a text");
        // An absent value falls back to the kind's default in makeFault, but a value that is
        // present and not a valid int is refused.
        if (doc.contains("value") && !intField("value"))
            return fail("\"value\" must be an integer");
        const auto fault = makeFault(QString::fromStdString(kind->get<std::string>()), intField("value"));
        if (!fault)
            return fail("unknown fault or value out of range");
        m_gateway.applyFault(*fault);
    } else if (path == "push") {
        const auto opcode = intField("opcode");
        // reason defaults to 1 when absent or invalid. Any opcode the gateway's push refuses gives
        // the 400 below.
        if (!opcode || !m_gateway.push(*opcode, intField("reason").value_or(1)))
            return fail("\"opcode\" must be one of 21105, 21110, 1000, 1001, 714");
    } else {
        return responder.write(QByteArray("not found\n"), kText, Status::NotFound);
    }
    // Every successful control call reports how many users the gateway counts as logged in.
    responder.write(QByteArray::fromStdString(Json{{"ok", true}, {"loggedIn", m_gateway.loggedInCount()}}.dump()), kJson);
}

} // namespace devserver
