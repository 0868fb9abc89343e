/*
 * Builds the configuration table from a built-in JSON object and overlays values downloaded at run
 * time. Typed getters fall back to the built-in row whenever the stored value has the wrong kind.
 * Merging checks each downloaded member against its built-in row: a kind mismatch is logged but
 * stored, and an insecure replacement for an https address is refused. The table lives in a pimpl
 * holding an ordered JSON object, so keys keep insertion order.
 */
#include "app/core/config_base.h"

#include "app/core/log_utils.h"

#include <nlohmann/json.hpp>

#include <QtCore/QByteArray>
#include <QtNetwork/QHostAddress>
#include <QtCore/QUrl>

#include <unordered_map>


namespace {

using Json = ConfigBase::Json;

// Address prefixes that the rows of the included table expand into string literals; they are all
// undefined again right after the table is built.
#define CDN "https://cdn.quvan.example"
#define WEB "https://www.quvan.example"
#define SITE "https://www.tessaly.example"
#define APP "https://app.quvan.example"
#define STORE "https://store.quvan.example"
#define LOGIN "https://login.tessaly.example"
#define USER "https://user.tessaly.example"
#define NOTE "https://note.quvan.example"
#define SCRIPT "https://script.quvan.example"
#define MALL "https://mall.quvan.example"
#define FB "https://feedback.quvan.example"
#define FR "https://futures-report.quvan.example"
#define BANK "https://bank.tessaly.example"
#define UPLOAD "https://upload.tessaly.example"
#define STRATEGY "https://strategy.quvan.example"
#define PUSH "https://push.quvan.example"
#define DC "https://datacenter.quvan.example"
#define OPEN "https://open.quvan.example"
#define SETTINGS "192.0.2.10"

// The included rows call T, I, B and L for text, integer, boolean and text-list entries, and each
// call writes one key into `t`.
Json buildTable()
{
    Json t = Json::object();
    auto T = [&t](const char *k, const char *v) { t[k] = v; };
    auto I = [&t](const char *k, long long v) { t[k] = v; };
    auto B = [&t](const char *k, bool v) { t[k] = v; };
    auto L = [&t](const char *k, std::initializer_list<const char *> v) {
        Json a = Json::array();
        for (const char *s : v)
            a.push_back(s);
        t[k] = std::move(a);
    };
#include "app/core/config_table.inc"
    return t;
}

#undef CDN
#undef WEB
#undef SITE
#undef APP
#undef STORE
#undef LOGIN
#undef USER
#undef NOTE
#undef SCRIPT
#undef MALL
#undef FB
#undef FR
#undef BANK
#undef UPLOAD
#undef STRATEGY
#undef PUSH
#undef DC
#undef OPEN
#undef SETTINGS

// Built once on first use and shared between the instance and the static builtIn lookups.
const Json &builtInTable()
{
    static const Json table = buildTable();
    return table;
}

// A long-lived null, so that lookups of absent keys can return a reference without inserting
// anything into the table.
const Json &nullJson()
{
    static const Json n;
    return n;
}

const char *kindName(const Json &v)
{
    if (v.is_string())
        return "text";
    if (v.is_boolean())
        return "boolean";
    if (v.is_number_integer())
        return "integer";
    if (v.is_number())
        return "real";
    if (v.is_array())
        return "list";
    if (v.is_object())
        return "object";
    return "null";
}

bool isStringList(const Json &v)
{
    if (!v.is_array())
        return false;
    for (const auto &e : v) {
        if (!e.is_string())
            return false;
    }
    return true;
}

// Only text, boolean, integer and list rows are checked. A built-in real, object or null accepts
// any value, so a built-in integer 3 refuses 3.5, while a built-in real accepts a string.
bool sameKind(const Json &builtIn, const Json &v)
{
    if (builtIn.is_string())
        return v.is_string();
    if (builtIn.is_boolean())
        return v.is_boolean();
    if (builtIn.is_number_integer())
        return v.is_number_integer();
    if (builtIn.is_array())
        return isStringList(v);
    return true;
}

bool isLoopbackHttp(const QUrl &url)
{
    if (url.scheme() != QLatin1String("http"))
        return false;
    const QString host = url.host();
    if (host == QLatin1String("localhost"))
        return true;
    // Any host other than the literal localhost must parse as an IP address; a host name gives a
    // null address and is refused.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Replacements of a secure built-in address must stay secure: the service bases carry tokens
// and passwords, and the version file decides what gets installed. Plain http is accepted for
// loopback only, which is where tests and the dev server live.
bool acceptableAddress(const std::string &builtInText, const std::string &value)
{
    if (builtInText.rfind("https://", 0) != 0)
        return true;
    const QStringList parts = QString::fromStdString(value).split(QLatin1Char('|'));
    for (const QString &part : parts) {
        const QUrl url(part, QUrl::StrictMode);
        if (!url.isValid())
            return false;
        if (url.scheme() != QLatin1String("https") && !isLoopbackHttp(url))
            return false;
    }
    return true;
}

} // namespace

struct ConfigBase::Impl
{
    Json map = Json::object();
};

ConfigBase &ConfigBase::_getInstance()
{
    static ConfigBase _ins;
    return _ins;
}

ConfigBase::ConfigBase()
    : d(std::make_unique<Impl>())
{
    // The environment override is applied after the built-in copy, and only when the variable is
    // non-empty, so it wins over the built-in value.
    d->map = builtInTable();
    const QByteArray url = qgetenv("TESSALY_CONFIG_URL");
    if (!url.isEmpty())
        d->map["ConfigUrl"] = url.toStdString();
}

ConfigBase::~ConfigBase() = default;

const Json &ConfigBase::operator[](const std::string &key) const
{
    const auto it = d->map.find(key);
    // Uses find rather than the JSON subscript, which would insert a null for a missing key.
    return it == d->map.end() ? nullJson() : *it;
}

void ConfigBase::set(const std::string &key, const Json &value)
{
    d->map[key] = value;
}

void ConfigBase::remove(const std::string &key)
{
    d->map.erase(key);
}

bool ConfigBase::contains(const std::string &key) const
{
    return d->map.contains(key);
}

std::vector<std::string> ConfigBase::keys() const
{
    std::vector<std::string> out;
    out.reserve(d->map.size());
    for (auto it = d->map.begin(); it != d->map.end(); ++it)
        out.push_back(it.key());
    return out;
}

std::size_t ConfigBase::size() const
{
    return d->map.size();
}

const Json &ConfigBase::builtIn(const std::string &key)
{
    const Json &table = builtInTable();
    const auto it = table.find(key);
    return it == table.end() ? nullJson() : *it;
}

QString ConfigBase::getString(const std::string &key) const
{
    // A stored non-text value is skipped in favour of the built-in text; a key that is not built
    // in gives an empty string.
    if (const auto s = findString(key))
        return *s;
    const Json &b = builtIn(key);
    return b.is_string() ? QString::fromStdString(b.get<std::string>()) : QString();
}

long long ConfigBase::getInt(const std::string &key) const
{
    const Json &v = (*this)[key];
    if (v.is_number_integer())
        return v.get<long long>();
    const Json &b = builtIn(key);
    // A downloaded real or text under an integer key reads as the built-in integer, or 0 when the
    // key has no integer row.
    return b.is_number_integer() ? b.get<long long>() : 0;
}

bool ConfigBase::getBool(const std::string &key) const
{
    const Json &v = (*this)[key];
    if (v.is_boolean())
        return v.get<bool>();
    const Json &b = builtIn(key);
    return b.is_boolean() && b.get<bool>();
}

QStringList ConfigBase::getStringList(const std::string &key) const
{
    const Json *v = &(*this)[key];
    // Falls back whole when any element is not text. A fallback that is not a list, including null
    // for an unknown key, yields an empty list.
    if (!isStringList(*v))
        v = &builtIn(key);
    QStringList out;
    if (v->is_array()) {
        for (const auto &e : *v)
            out.append(QString::fromStdString(e.get<std::string>()));
    }
    return out;
}

std::optional<QString> ConfigBase::findString(const std::string &key) const
{
    const Json &v = (*this)[key];
    if (!v.is_string())
        return std::nullopt;
    return QString::fromStdString(v.get<std::string>());
}

QString ConfigBase::getVersionedString(const std::string &base) const
{
    // A missing UpdateVersion reads as 0, so the composed key ends in "0".
    const std::string composed = base + std::to_string(getInt("UpdateVersion"));
    if (const auto s = findString(composed))
        return *s;
    return getString(base);
}

bool ConfigBase::merge(const Json &document)
{
    if (!document.is_object())
        return false;
    for (auto it = document.begin(); it != document.end(); ++it) {
        const std::string &key = it.key();
        const Json &value = it.value();
        const Json &b = builtIn(key);
        // A mismatched member is still stored below; only the typed getters ignore it. Keys with
        // no built-in row are stored without any check.
        if (!b.is_null() && !sameKind(b, value)) {
            LogUtils::e(QStringLiteral("network configuration: %1 is %2, expected %3; readers use the built-in value")
                            .arg(QString::fromStdString(key), QLatin1String(kindName(value)), QLatin1String(kindName(b))));
        } else if (b.is_string() && !acceptableAddress(b.get<std::string>(), value.get<std::string>())) {
            LogUtils::e(QStringLiteral("network configuration: %1 refused, not a secure address")
                            .arg(QString::fromStdString(key)));
            continue;
        }
        set(key, value);
    }
    return true;
}

bool ConfigBase::mergeDocument(const QByteArray &body, QString *error)
{
    // With exceptions disabled, malformed input yields a discarded value instead of throwing.
    Json doc = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        if (error)
            *error = doc.is_discarded() ? QStringLiteral("network configuration is not JSON")
                                        : QStringLiteral("network configuration is not a JSON object");
        LogUtils::e(QStringLiteral("network configuration ignored: ")
                    + (doc.is_discarded() ? QStringLiteral("not JSON") : QStringLiteral("not an object")));
        return false;
    }
    return merge(doc);
}
