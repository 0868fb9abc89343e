/*
 * Converts recursively between QVariant and nlohmann ordered_json, one case per kind, with maps
 * and lists recursing element by element. A round trip can change the kind: an Int or Float comes
 * back as qlonglong or double, and a string list as a variant list.
 */
#include "app/core/json_variant.h"

#include <nlohmann/json.hpp>

#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <cstdint>

namespace JsonVariant {

using nlohmann::ordered_json;

ordered_json toJson(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return nullptr;
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    // QVariantMap iterates in key order, so the JSON object's members come out sorted by key, with
    // keys converted to UTF-8.
    case QMetaType::QVariantMap: {
        ordered_json object = ordered_json::object();
        const QVariantMap map = v.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object[it.key().toStdString()] = toJson(it.value());
        return object;
    }
    case QMetaType::QVariantList:
    // toList turns a string list into a list of string variants, so both kinds share one path.
    case QMetaType::QStringList: {
        ordered_json array = ordered_json::array();
        for (const QVariant &item : v.toList())
            array.push_back(toJson(item));
        return array;
    }
    default:
        return v.toString().toStdString();
    }
}

QVariant toVariant(const ordered_json &j)
{
    switch (j.type()) {
    case ordered_json::value_t::boolean:
        return j.get<bool>();
    case ordered_json::value_t::number_integer:
        return QVariant::fromValue<qlonglong>(j.get<std::int64_t>());
    case ordered_json::value_t::number_unsigned:
        return QVariant::fromValue<qlonglong>(static_cast<qlonglong>(j.get<std::uint64_t>()));
    case ordered_json::value_t::number_float:
        return j.get<double>();
    case ordered_json::value_t::string:
        return QString::fromStdString(j.get<std::string>());
    case ordered_json::value_t::array: {
        QVariantList list;
        for (const auto &item : j)
            list.append(toVariant(item));
        return list;
    }
    case ordered_json::value_t::object: {
        // QVariantMap sorts its keys, so the member order kept by ordered_json is lost on the way
        // back.
        QVariantMap map;
        for (auto it = j.begin(); it != j.end(); ++it)
            map.insert(QString::fromStdString(it.key()), toVariant(it.value()));
        return map;
    }
    default:
        return {};
    }
}

} // namespace JsonVariant
