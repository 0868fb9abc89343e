/*
 * Builds a DataEvent from the channel's variant map and renders it as text for logs.
 */
#include "app/shell/data_event.h"

namespace {

std::optional<QString> optionalText(const QVariantMap& map, const QString& name)
{
    const auto it = map.constFind(name);
    // A key that is missing, null or not convertible to text stays absent rather than becoming an
    // empty string.
    if (it == map.cend() || it->isNull() || !it->canConvert<QString>())
        return std::nullopt;
    return it->toString();
}

} // namespace

DataEvent DataEvent::fromMap(const QVariantMap& map)
{
    DataEvent e;
    e.to = optionalText(map, QStringLiteral("to"));
    e.from = optionalText(map, QStringLiteral("from"));
    e.type = map.value(QStringLiteral("type")).toString() == QLatin1String("user") ? DataEventType::user
                                                                                     : DataEventType::system;
    // The data is kept as the raw variant; no JSON is parsed here.
    e.data = map.value(QStringLiteral("data"));
    return e;
}

QString DataEvent::toString() const
{
    // An absent to or from prints as null, so an empty string and a missing key look different.
    const auto text = [](const std::optional<QString>& v) { return v ? *v : QStringLiteral("null"); };
    return QStringLiteral("DataEvent { to: %1, from: %2, type: %3, data: %4 }")
        .arg(text(to), text(from), type == DataEventType::user ? QStringLiteral("user") : QStringLiteral("system"),
             data.toString());
}
