/*
 * Keeps the window's preferences in one function-static Store: a JSON object of "vellum."-prefixed
 * keys loaded from a single file, plus the two protected values, read from a SecretStore into
 * memory. Init reads the file and then the keyring, once per run. Getters read only these
 * in-memory copies. In the main window a setter updates the object and rewrites the whole file
 * through persist; in any other window it becomes a "setDefault" message, sent through the
 * WindowLink callback or the multi-window channel, and applyForwardedWrite is the receiving end
 * that checks the message and calls the same setters.
 */
#include "app/core/user_default.h"

#include "app/core/global.h"
#include "app/core/log_utils.h"
#include "app/core/secure_store.h"
#include "app/shell/multi_window.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QVariantList>

#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

namespace {

const QString kFileName = QStringLiteral("preferences.json");
const std::string kPrefix = "vellum.";
const QString kAutoLogin = QStringLiteral("autoLogin");

// The run's whole state; open is set only by Init and cleared only by resetForTest, and storeMain
// drops every write while it is false.
struct Store
{
    bool open = false;
    json values = json::object();
    QString filePath;
    UserDefault::WindowLink link;
    // Owned keyring; Init installs the system one only when none was set, so setSecretStore must
    // come before Init for its store to be read.
    std::unique_ptr<SecretStore> secrets;
    // Protected values of this run; never written to the file.
    QHash<QString, QString> protectedValues;
    // True only after loadProtected read both keys without error; any later keyring failure turns
    // it false for the rest of the run, because loadProtected runs only from Init and Init returns
    // early once open.
    bool protectedAvailable = false;
};

Store &store()
{
    static Store s;
    return s;
}

// Every file key carries the prefix, so "autoLogin" is kept as "vellum.autoLogin"; readFile strips
// the protected keys under this same prefixed form.
std::string keyOf(const QString &key) { return kPrefix + key.toStdString(); }

// The link's own test decides when one is set; without it, no current window or a main window both
// count as main.
bool isMain()
{
    const auto &link = store().link;
    if (link.isMainWindow)
        return link.isMainWindow();
    // Before the window's identity is fixed (tools, tests) the instance stands alone.
    return !MultiWindow::_currentWindow || MultiWindow::IsMainWindow();
}

// Int and LongLong become JSON integers, a string list an array of strings, and every other kind
// (UInt and ULongLong included) its toString text.
json jsonOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QStringList: {
        json array = json::array();
        for (const QString &element : value.toStringList())
            array.push_back(element.toStdString());
        return array;
    }
    default:
        return value.toString().toStdString();
    }
}

// The window message {"op", members...} to the main window over the multi-window channel.
void emitThroughMultiWindow(const QString &op, const QVariantMap &data)
{
    // Without a window there is no channel, so the forwarded write is dropped without a log.
    if (!MultiWindow::_currentWindow)
        return;
    json message = json::object();
    message["op"] = op.toStdString();
    // Only these three members are copied; any other entry of the map is left out of the message.
    for (const char *member : {"key", "type", "data"}) {
        const QString name = QString::fromLatin1(member);
        if (data.contains(name))
            message[member] = jsonOf(data.value(name));
    }
    MultiWindow(QStringLiteral("main"), 0).emit_(QString::fromStdString(message.dump()));
}

const json *find(const QString &key)
{
    const auto &values = store().values;
    auto it = values.find(keyOf(key));
    return it == values.end() ? nullptr : &*it;
}

bool readFile(json &out, QString *error)
{
    Store &s = store();
    QFile file(s.filePath);
    // A missing file is a first run: an empty store and success.
    if (!file.exists()) {
        out = json::object();
        return true;
    }
    // Failing here leaves the caller's current values untouched, since out is not assigned.
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray data = file.readAll();
    // Exceptions are off, so a malformed document comes back discarded instead of throwing and is
    // handled below.
    json parsed = json::parse(data.constData(), data.constData() + data.size(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        // Keep the damaged file for inspection: the next write would replace it.
        const QString aside = s.filePath + QStringLiteral(".damaged-")
            + QString::number(QDateTime::currentSecsSinceEpoch());
        // Only the main window keeps the time-stamped copy (suffixed with the current seconds
        // since the epoch), since only it rewrites the file.
        if (isMain())
            QFile::copy(s.filePath, aside);
        LogUtils::e(QStringLiteral("preferences file is not a JSON object, starting empty: ")
                    + s.filePath);
        out = json::object();
        return true;
    }
    out = std::move(parsed);
    // Protected values never belong in the file; one that got there is not trusted.
    for (const char *secret : {"vellum.xtoken", "vellum.fast-password"})
        out.erase(secret);
    return true;
}

void persist()
{
    Store &s = store();
    QString error;
    // The whole object is rewritten on each set, tab-indented, one level per tab.
    const std::string text = s.values.dump(1, '\t');
    // A failed save only logs; the value stays in memory, so getters return it for the rest of the
    // run although the file lacks it.
    if (!Global::SaveToPath(QByteArray::fromStdString(text), s.filePath, &error))
        LogUtils::e(QStringLiteral("preferences not saved: ") + error);
}

// All-or-nothing: one failed read clears what was read and leaves protectedAvailable false, which
// also makes GetBoolForKey("autoLogin") read false. Empty values are treated as absent.
void loadProtected()
{
    Store &s = store();
    s.protectedValues.clear();
    s.protectedAvailable = true;
    for (const QString &key : {QStringLiteral("xtoken"), QStringLiteral("fast-password")}) {
        QString value;
        QString error;
        if (!s.secrets->read(key, &value, &error)) {
            s.protectedAvailable = false;
            LogUtils::e(QStringLiteral("keyring unavailable (%1): login token and quick-login "
                                       "password are not kept, automatic login is off")
                            .arg(error));
            s.protectedValues.clear();
            return;
        }
        if (!value.isEmpty())
            s.protectedValues.insert(key, value);
    }
}

// Writes nothing before Init; the new value replaces any earlier one, whatever its type.
void storeMain(const QString &key, json value)
{
    Store &s = store();
    if (!s.open)
        return;
    s.values[keyOf(key)] = std::move(value);
    persist();
}

// The secondary window's own copy is not changed, so its getters keep the old value until Reload.
void forward(const QString &key, const char *type, const QVariant &data)
{
    const auto &link = store().link;
    QVariantMap message;
    message.insert(QStringLiteral("key"), key);
    message.insert(QStringLiteral("type"), QString::fromLatin1(type));
    message.insert(QStringLiteral("data"), data);
    if (link.emitToMainWindow)
        link.emitToMainWindow(QStringLiteral("setDefault"), message);
    else
        emitThroughMultiWindow(QStringLiteral("setDefault"), message);
}

// On an unavailable keyring or a failed write the value is dropped from memory and autoLogin is
// written false, as automatic login needs the token; a failed write also marks the keyring
// unavailable for the run. An empty value is still written to the keyring, then removed from
// memory.
void setProtected(const QString &key, const QString &value)
{
    Store &s = store();
    if (!s.protectedAvailable) {
        LogUtils::e(QStringLiteral("keyring unavailable: %1 not stored, automatic login is off")
                        .arg(key));
        s.protectedValues.remove(key);
        storeMain(kAutoLogin, false);
        return;
    }
    QString error;
    if (!s.secrets->write(key, value, &error)) {
        s.protectedAvailable = false;
        s.protectedValues.remove(key);
        LogUtils::e(QStringLiteral("keyring write failed (%1): %2 not stored, automatic login "
                                   "is off")
                        .arg(error, key));
        storeMain(kAutoLogin, false);
        return;
    }
    if (value.isEmpty())
        s.protectedValues.remove(key);
    else
        s.protectedValues.insert(key, value);
}

} // namespace

void UserDefault::setWindowLink(WindowLink link) { store().link = std::move(link); }

void UserDefault::setSecretStore(std::unique_ptr<SecretStore> secrets)
{
    store().secrets = std::move(secrets);
}

// A second call returns true without rereading anything. An unreadable file returns false with
// open still false, so Init can be tried again.
bool UserDefault::Init(QString *error)
{
    Store &s = store();
    if (s.open)
        return true;
    const QString dir = Global::GetAppSupportDirectory();
    if (dir.isEmpty()) {
        if (error)
            *error = QStringLiteral("no application-data directory");
        return false;
    }
    s.filePath = dir + QLatin1Char('/') + kFileName;
    json loaded;
    if (!readFile(loaded, error))
        return false;
    s.values = std::move(loaded);
    if (!s.secrets)
        s.secrets = makeSystemSecretStore();
    s.open = true;
    loadProtected();
    return true;
}

bool UserDefault::isOpen() { return store().open; }

// Rereads only the file; protected values and protectedAvailable stay as Init left them, and on
// failure the previous values remain.
bool UserDefault::Reload(QString *error)
{
    Store &s = store();
    if (!s.open)
        return Init(error);
    json loaded;
    if (!readFile(loaded, error))
        return false;
    s.values = std::move(loaded);
    return true;
}

// autoLogin reads false whenever the keyring is unavailable, even if the file holds true; a
// non-boolean stored value also reads false.
bool UserDefault::GetBoolForKey(const QString &key)
{
    if (key == kAutoLogin && !store().protectedAvailable)
        return false;
    const json *value = find(key);
    return value && value->is_boolean() && value->get<bool>();
}

// A stored float is truncated toward zero, e.g. 2.9 gives 2, which is how values from
// SetDoubleForKey read back; missing or non-numeric gives 0.
std::int64_t UserDefault::GetIntForKey(const QString &key)
{
    const json *value = find(key);
    if (!value || !value->is_number())
        return 0;
    if (value->is_number_float())
        return std::int64_t(value->get<double>());
    return value->get<std::int64_t>();
}

// Protected keys never consult the file; strDefault comes back when the keyring had no value or
// failed.
QString UserDefault::GetStringForKey(const QString &key, const QString &strDefault)
{
    if (isProtectedKey(key)) {
        const auto &values = store().protectedValues;
        auto it = values.find(key);
        return it == values.end() ? strDefault : *it;
    }
    const json *value = find(key);
    if (!value || !value->is_string())
        return strDefault;
    return QString::fromStdString(value->get<std::string>());
}

QStringList UserDefault::GetStringListForKey(const QString &key)
{
    QStringList list;
    const json *value = find(key);
    if (!value || !value->is_array())
        return list;
    for (const auto &element : *value) {
        if (element.is_string())
            list.append(QString::fromStdString(element.get<std::string>()));
    }
    return list;
}

// tag indexes the list after non-string elements are skipped, e.g. ["a", 1, "b"] with tag 1 gives
// "b"; out of range gives nullopt.
std::optional<QString> UserDefault::GetStringListForKey2Tag(const QString &key, int tag)
{
    const QStringList list = GetStringListForKey(key);
    if (tag < 0 || tag >= list.size())
        return std::nullopt;
    return list.at(tag);
}

// A secondary window forwards even a true autoLogin; the keyring check happens when the main
// window handles the forwarded write.
void UserDefault::SetBoolForKey(const QString &key, bool value)
{
    if (!isMain())
        return forward(key, "bool", value);
    if (key == kAutoLogin && value && !store().protectedAvailable) {
        LogUtils::i(QStringLiteral("automatic login stays off: no keyring for the login token"));
        value = false;
    }
    storeMain(key, value);
}

void UserDefault::SetIntForKey(const QString &key, std::int64_t value)
{
    if (!isMain())
        return forward(key, "int", QVariant::fromValue<qint64>(value));
    storeMain(key, value);
}

void UserDefault::SetDoubleForKey(const QString &key, double value)
{
    if (!isMain())
        return forward(key, "double", value);
    storeMain(key, value);
}

void UserDefault::SetStringForKey(const QString &key, const QString &value)
{
    if (!isMain())
        return forward(key, "string", value);
    // Protected keys go to the keyring instead of storeMain, so they never reach the file.
    if (isProtectedKey(key))
        return setProtected(key, value);
    storeMain(key, value.toStdString());
}

void UserDefault::SetStringListForKey(const QString &key, const QStringList &value)
{
    if (!isMain())
        return forward(key, "list", value);
    json array = json::array();
    for (const QString &element : value)
        array.push_back(element.toStdString());
    storeMain(key, std::move(array));
}

// Calls the public setters, so a forwarded write goes through the same isMain test, keyring
// handling and autoLogin check as a local one. Kinds are checked strictly: {"type": "int", "data":
// "5"} is rejected because the data is a string, while "int" and "double" each take any of the
// five number kinds.
bool UserDefault::applyForwardedWrite(const QVariantMap &message)
{
    const QVariant keyValue = message.value(QStringLiteral("key"));
    const QString type = message.value(QStringLiteral("type")).toString();
    const QVariant data = message.value(QStringLiteral("data"));
    // A missing, non-string or empty key rejects the message before any type is looked at.
    if (keyValue.typeId() != QMetaType::QString || keyValue.toString().isEmpty())
        return false;
    const QString key = keyValue.toString();
    const int kind = data.typeId();
    const bool isNumber = kind == QMetaType::Int || kind == QMetaType::LongLong
        || kind == QMetaType::UInt || kind == QMetaType::ULongLong || kind == QMetaType::Double;
    if (type == QLatin1String("int") && isNumber) {
        SetIntForKey(key, data.toLongLong());
    } else if (type == QLatin1String("double") && isNumber) {
        SetDoubleForKey(key, data.toDouble());
    } else if (type == QLatin1String("bool") && kind == QMetaType::Bool) {
        SetBoolForKey(key, data.toBool());
    } else if (type == QLatin1String("string") && kind == QMetaType::QString) {
        SetStringForKey(key, data.toString());
    } else if (type == QLatin1String("list")
               && (kind == QMetaType::QVariantList || kind == QMetaType::QStringList)) {
        // One non-string element rejects the whole list and nothing is stored.
        QStringList list;
        for (const QVariant &element : data.toList()) {
            if (element.typeId() != QMetaType::QString)
                return false;
            list.append(element.toString());
        }
        SetStringListForKey(key, list);
    } else {
        LogUtils::e(QStringLiteral("setDefault ignored: key %1, type %2").arg(key, type));
        return false;
    }
    return true;
}

bool UserDefault::protectedStoreAvailable() { return store().protectedAvailable; }

bool UserDefault::isProtectedKey(const QString &key)
{
    return key == QLatin1String("xtoken") || key == QLatin1String("fast-password");
}

QString UserDefault::storeFilePath() { return store().filePath; }

// Leaves the file on disk as it is; only the in-memory state goes back to its initial values.
void UserDefault::resetForTest()
{
    Store &s = store();
    s.open = false;
    s.values = json::object();
    s.filePath.clear();
    s.link = {};
    s.secrets.reset();
    s.protectedValues.clear();
    s.protectedAvailable = false;
}
