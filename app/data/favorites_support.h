/*
 * Holds what the FavoritesData sources share: the preference keys and upload kinds, a fixed set of
 * system groups that filter favourites by market, and small helpers. Instruments are compared by
 * pointer or by market code, so two records for one code count as one, and lists are de-duplicated
 * on that rule. JSON and byte input are read defensively: wrong types, short buffers and bad text
 * give empty or zero results instead of exceptions.
 */
#pragma once
// Helpers shared by the two source files of FavoritesData (favourites and persistence in
// favorites_data.cpp, groups in favorite_groups.cpp); included by those two only.

#include "app/core/notify_center.h"
#include "app/data/favorites_data.h"
#include "app/data/stock_data.h"

#include <nlohmann/json.hpp>

#include <QtCore/QtEndian>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace favorites_detail {

using Json = nlohmann::ordered_json;

inline const QString kPrefFavorite = QStringLiteral("favorite");
inline const QString kPrefShowGroup = QStringLiteral("showDefalutGroup");

// These values are passed as the kind argument of the upload requests.
enum Kind : std::uint8_t { kKindFavorite = 1, kKindGroup = 6, kKindGroupStock = 7 };

struct SystemGroup
{
    const char *name;
    std::vector<const char *> markets; // empty: every favourite
};

inline const std::vector<SystemGroup> &systemGroups()
{
    // Built once on first use; the first group has no markets, so it matches every instrument.
    static const std::vector<SystemGroup> groups{
        {"全部", {}},
        {"商品", {"GOODS", "SHF", "INE", "CZC", "DCE", "CF", "CMX", "NYM", "LME", "CBT", "CBF", "SIM",
                  "ABC", "ZHC"}},
        {"外汇", {"FXCM", "NYF", "NY$"}},
        {"股市", {"SZ", "SH", "INDEX"}},
        {"黄金", {"ICBCM"}},
    };
    return groups;
}

inline const SystemGroup *systemGroup(const QString &name)
{
    // Names are compared after UTF-8 decoding; a name that is not a system group gives null.
    for (const SystemGroup &g : systemGroups())
        if (name == QString::fromUtf8(g.name))
            return &g;
    return nullptr;
}

inline bool inSystemGroup(const SystemGroup &g, const StockInfo &info)
{
    if (g.markets.empty())
        return true;
    // A match needs strMarket to equal one listed market exactly.
    return std::any_of(g.markets.begin(), g.markets.end(),
                       [&](const char *m) { return info.strMarket == QLatin1String(m); });
}

inline void post(const char *name, const QVariant &data = QVariant())
{
    // The name is decoded as Latin-1; data defaults to a null QVariant.
    NotifyCenter::GetInstance().postNotification(QString::fromLatin1(name), data);
}

inline void postStock(const char *name, const StockInfoPtr &info)
{
    post(name, QVariant::fromValue(info));
}

inline StockInfoPtr lookUp(const QString &code)
{
    // An empty code gives null without asking the catalogue; otherwise the catalogue's answer is
    // returned, which may be null.
    return code.isEmpty() ? nullptr : StockData::GetInstance().getStock(code);
}

inline bool sameStock(const StockInfoPtr &a, const StockInfoPtr &b)
{
    // Both sides must be non-null, so nulls never match, not even each other.
    return a && b && (a == b || a->strCodeMarket == b->strCodeMarket);
}

inline FavoritesData::StockList::iterator findIn(FavoritesData::StockList &list, const StockInfoPtr &info)
{
    // Returns end() when no entry matches.
    return std::find_if(list.begin(), list.end(), [&](const StockInfoPtr &s) { return sameStock(s, info); });
}

inline bool containsIn(const FavoritesData::StockList &list, const StockInfoPtr &info)
{
    return std::any_of(list.begin(), list.end(), [&](const StockInfoPtr &s) { return sameStock(s, info); });
}

// Drops nulls and repeats, keeping the first place of each instrument.
inline FavoritesData::StockList distinct(const FavoritesData::StockList &list, std::size_t limit = SIZE_MAX)
{
    FavoritesData::StockList out;
    for (const StockInfoPtr &s : list)
        if (s && !containsIn(out, s) && out.size() < limit)
            out.push_back(s);
    return out;
}

inline Json parseObject(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // With exceptions off, bad text becomes a discarded value, and anything that is not an object
    // is returned as null.
    Json doc = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    return doc.is_object() ? doc : Json();
}

inline QStringList textsOf(const Json &array)
{
    QStringList out;
    // A value that is not an array gives an empty list, and items that are not strings are
    // skipped.
    if (!array.is_array())
        return out;
    for (const Json &v : array)
        if (v.is_string())
            out << QString::fromStdString(v.get<std::string>());
    return out;
}

inline Json codesOf(const FavoritesData::StockList &list)
{
    Json out = Json::array();
    for (const StockInfoPtr &s : list)
        out.push_back(s->strCodeMarket.toStdString());
    return out;
}

inline std::int32_t int32At(const QByteArray &bytes, qsizetype at)
{
    // Fewer than 4 bytes from at, or a negative at, gives 0; otherwise the value is little-endian,
    // so bytes 01 00 00 00 read as 1.
    if (at < 0 || bytes.size() - at < 4)
        return 0;
    return qFromLittleEndian<std::int32_t>(bytes.constData() + at);
}

} // namespace favorites_detail
