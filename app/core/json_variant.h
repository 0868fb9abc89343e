#pragma once
// Conversions between Qt variants and JSON values for what crosses a window link or is stored
// as JSON: booleans, integers, doubles, texts, lists and maps. Any other variant becomes its
// text; an empty variant is null.

#include <nlohmann/json_fwd.hpp>

class QVariant;

namespace JsonVariant {

nlohmann::ordered_json toJson(const QVariant &value);
// Integers come back as qlonglong; null and other kinds as an empty variant.
QVariant toVariant(const nlohmann::ordered_json &value);

} // namespace JsonVariant
