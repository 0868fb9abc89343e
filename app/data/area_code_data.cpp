/*
 * Turns the service's area list into AreaItem values and appends them to the singleton's vector.
 * downloadFile requests the address configured under "SmsCountry"; its callback passes a 200
 * response with a body to appendFromJson and, only when that accepts the document, posts
 * "getSmsCountry" so that listeners can read vtArea.
 */
#include "app/data/area_code_data.h"

#include "app/core/config_base.h"
#include "app/core/log_utils.h"
#include "app/core/notify_center.h"
#include "app/net/net_client.h"

#include <nlohmann/json.hpp>

#include <QtCore/QUrl>

#include <limits>

namespace {

using Json = nlohmann::ordered_json;

// A missing or non-string member gives an empty string; the item is still kept.
QString textMember(const Json &item, const char *name)
{
    const auto it = item.find(name);
    return it != item.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                               : QString();
}

// The code arrives as a number, or from some lists as its decimal text.
bool codeMember(const Json &item, int *out)
{
    // An integer outside 0..INT_MAX, a float such as 86.0, or text that is not a whole number or
    // is negative gives false, and appendFromJson then drops the whole item; 86 and "86" both give
    // 86.
    const auto it = item.find("p_code");
    if (it == item.end())
        return false;
    if (it->is_number_integer()) {
        const auto v = it->get<long long>();
        if (v < 0 || v > std::numeric_limits<int>::max())
            return false;
        *out = int(v);
        return true;
    }
    if (it->is_string()) {
        bool ok = false;
        const int v = QString::fromStdString(it->get<std::string>()).toInt(&ok);
        if (!ok || v < 0)
            return false;
        *out = v;
        return true;
    }
    return false;
}

} // namespace

AreaData &AreaData::GetInstance()
{
    static AreaData instance;
    return instance;
}

bool AreaData::appendFromJson(const QByteArray &body, QString *error)
{
    // Exceptions are off, so invalid JSON comes back discarded and is reported through error
    // instead of throwing.
    const Json doc = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (doc.is_discarded() || !doc.is_array()) {
        if (error)
            *error = QStringLiteral("the area list is not a JSON array");
        return false;
    }
    std::vector<AreaItem> items;
    items.reserve(doc.size());
    for (const Json &entry : doc) {
        if (!entry.is_object())
            continue;
        AreaItem item;
        if (!codeMember(entry, &item.iPCode))
            continue;
        item.strZh = textMember(entry, "zh");
        item.strEn = textMember(entry, "en");
        item.strCode = textMember(entry, "code");
        items.push_back(std::move(item));
    }
    // Appends to what is already held; items from earlier successful calls stay in front.
    vtArea.insert(vtArea.end(), items.begin(), items.end());
    return true;
}

void AreaData::downloadFile()
{
    const QUrl url(Config().getString("SmsCountry"));
    NetClient::Get(
        url, 0,
        [](int, const NetReply &reply) {
            // Any other status or an empty body is ignored without a log or a notification.
            if (reply.statusCode != 200 || reply.body.isEmpty())
                return;
            QString error;
            if (!AreaData::GetInstance().appendFromJson(reply.body, &error)) {
                LogUtils::e(QStringLiteral("area list not read: ") + error);
                return;
            }
            NotifyCenter::GetInstance().postNotification(QStringLiteral("getSmsCountry"));
        },
        {}, true);
}
