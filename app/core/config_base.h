#pragma once
// The configuration table: every service address, the build's version data, a few switches
// and the instruments of the first chart layout, built in and replaced member by member by the
// network configuration that the main window's login page downloads. One table per window
// process (the global `Config`), used on the UI thread only.
//
// The address of the network configuration is the key `ConfigUrl`; the environment variable
// TESSALY_CONFIG_URL replaces its built-in value when the table is built, so tests and the dev
// server can point the terminal at loopback. Values are never logged: several are addresses
// with credentials or secrets.

#include <nlohmann/json_fwd.hpp>

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ConfigBase
{
public:
    using Json = nlohmann::ordered_json;

    static ConfigBase &_getInstance();

    // A fresh table with the built-in values (tests and the instance use it).
    ConfigBase();
    ~ConfigBase();
    ConfigBase(const ConfigBase &) = delete;
    ConfigBase &operator=(const ConfigBase &) = delete;

    // The stored value, or null when the key is absent.
    const Json &operator[](const std::string &key) const;
    // Stores the value: an existing key keeps its place, a new key goes last.
    void set(const std::string &key, const Json &value);
    void remove(const std::string &key);
    bool contains(const std::string &key) const;
    std::vector<std::string> keys() const;
    std::size_t size() const;

    // Typed reads for the kinds of the built-in table. A value of another kind (a downloaded
    // number where an address belongs) reads as the built-in value of the key, or as empty /
    // zero / false for a key that is not built in.
    QString getString(const std::string &key) const;
    long long getInt(const std::string &key) const;
    bool getBool(const std::string &key) const;
    QStringList getStringList(const std::string &key) const;
    // The text under the key only when it is present and a text.
    std::optional<QString> findString(const std::string &key) const;
    // The text under base + the decimal `UpdateVersion` (as ADUrl3012), else under base.
    QString getVersionedString(const std::string &base) const;

    // The built-in value of a key, null for a key that is not built in.
    static const Json &builtIn(const std::string &key);

    // Merges a decoded network configuration: each member in document order is stored with
    // set(); nothing is removed. A member whose kind differs from the built-in row is stored
    // and logged (by key and kind only); a replacement address of a secure built-in address
    // that is not https (or http to loopback) is refused and logged. Returns false, changing
    // nothing, when the document is not an object.
    bool merge(const Json &document);
    // Decodes the body whole before the first member is stored; false (and nothing changed)
    // for text that is not a JSON object.
    bool mergeDocument(const QByteArray &body, QString *error = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The window's table (the global `Config`).
inline ConfigBase &Config()
{
    return ConfigBase::_getInstance();
}
