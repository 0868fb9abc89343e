/*
 * Keeps a completed flag and the element key last issued for each feature tour, both in static
 * maps. Init must run first: it marks every tour in the enum, Unknow included, as not completed,
 * then applies the flags stored as a JSON object in a preference. getKeyByType issues keys,
 * getUncompleteKeyByType filters them by flag, and complete sets one flag and writes the whole
 * flag map back.
 */
#include "app/data/show_case_data.h"

#include "app/core/log_utils.h"
#include "app/core/user_default.h"

#include <nlohmann/json.hpp>

QMap<ShowCaseType, bool> ShowCaseData::mapStep;
QMap<ShowCaseType, QString> ShowCaseData::mapKey;

namespace {

const QString kPreference = QStringLiteral("showCase2");
// Counts Unknow as well, so with two enumerators the valid indexes are 0 and 1.
constexpr int kTourCount = int(ShowCaseType::Unknow) + 1;

} // namespace

void ShowCaseData::Init()
{
    mapStep.clear();
    mapKey.clear();
    for (int i = 0; i < kTourCount; ++i)
        mapStep.insert(ShowCaseType(i), false);
    const QString stored = UserDefault::GetStringForKey(kPreference);
    if (stored.isEmpty())
        return;
    // Parsing without exceptions returns a discarded value for bad text instead of throwing.
    const auto doc = nlohmann::ordered_json::parse(stored.toStdString(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        LogUtils::e(QStringLiteral("stored feature-tour state is not a JSON object; ignored"));
        return;
    }
    // Keys are decimal tour indexes: {"0": true, "5": true} sets FutuOption and skips 5.
    for (const auto &[name, value] : doc.items()) {
        bool isNumber = false;
        const int index = QString::fromStdString(name).toInt(&isNumber);
        // A tour this version does not know, or a flag that is no flag, is left alone.
        if (!isNumber || index < 0 || index >= kTourCount || !value.is_boolean())
            continue;
        mapStep[ShowCaseType(index)] = value.get<bool>();
    }
}

QString ShowCaseData::getKeyByType(ShowCaseType type)
{
    // One counter serves every tour, so each key is new. FutuOption gets "showcase-0-1", then
    // "showcase-0-2", and the map keeps only the latest.
    static int serial = 0;
    const QString key = QStringLiteral("showcase-%1-%2").arg(int(type)).arg(++serial);
    mapKey.insert(type, key);
    return key;
}

QStringList ShowCaseData::getUncompleteKeyByType(const QList<ShowCaseType> &types)
{
    QStringList keys;
    for (ShowCaseType type : types) {
        const auto step = mapStep.constFind(type);
        const auto key = mapKey.constFind(type);
        if (step == mapStep.cend() || *step || key == mapKey.cend())
            continue;
        keys << *key;
    }
    return keys;
}

void ShowCaseData::complete(const QString &key)
{
    if (key.isEmpty())
        return;
    for (auto it = mapKey.cbegin(); it != mapKey.cend(); ++it) {
        if (it.value() != key)
            continue;
        mapStep[it.key()] = true;
        // The object is rebuilt from mapStep, so any entries Init skipped are not written back.
        nlohmann::ordered_json stored = nlohmann::ordered_json::object();
        for (auto s = mapStep.cbegin(); s != mapStep.cend(); ++s)
            stored[std::to_string(int(s.key()))] = s.value();
        UserDefault::SetStringForKey(kPreference, QString::fromStdString(stored.dump()));
        return;
    }
}
