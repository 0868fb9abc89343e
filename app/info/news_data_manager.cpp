/*
 * Parses pushed news flashes into shared NewsModel records and merges each one into the flash
 * lists of the channels that accept it. After each merge it posts a per-channel notification
 * carrying the flash and its position. mbIsAdd decides acceptance from the flash's channel array
 * and VIP marker. onReconnect staggers one reload per loaded channel on timers. The pages
 * themselves are loaded by m_pageLoader, installed through setPageLoader; without a loader, a
 * request is logged and dropped.
 */
#include "app/info/news_data_manager.h"

#include "app/core/log_utils.h"
#include "app/core/notify_center.h"

#include <nlohmann/json.hpp>

#include <QtCore/QTimer>

#include <algorithm>
#include <stdexcept>

namespace {

// The reloads start after 100 ms, and each further channel waits 1000 ms more: 100, 1100, 2100 ms
// and so on.
constexpr int kFirstReloadMs = 100;
constexpr int kReloadStepMs = 1000;

QString jsonText(const nlohmann::ordered_json &value)
{
    // get<std::string> throws for a non-string value, for example a numeric id. That exception
    // derives from std::exception, so receiveMsg refuses the whole flash.
    return QString::fromStdString(value.get<std::string>());
}

} // namespace

NewsModel NewsModel::fromJson(const Json &object)
{
    NewsModel m;
    if (object.contains("type") && object["type"].is_number_integer())
        m.type = object["type"].get<int>();
    m.action = object.value("action", 0);
    // The nested "_origin" object is read only when the top level has no "data" of its own. Type
    // and action always come from the top level.
    const Json &body = object.contains("_origin") && !object.contains("data") ? object["_origin"]
                                                                               : object;
    m.id = body.contains("id") ? jsonText(body["id"]) : QString();
    if (body.contains("time") && !body["time"].is_null()) {
        m.time = jsonText(body["time"]);
        m.flashTime = QDateTime::fromString(*m.time, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    // A missing or unparseable time falls back to the moment of arrival.
    if (!m.flashTime.isValid())
        m.flashTime = QDateTime::currentDateTime();
    if (body.contains("important") && body["important"].is_number_integer())
        m.important = body["important"].get<int>();
    if (body.contains("data")) {
        const Json &data = body["data"];
        if (!data.is_object())
            throw std::runtime_error("flash data is not an object");
        if (data.contains("content"))
            m.content = jsonText(data["content"]);
        if (data.contains("pic") && !data["pic"].is_null())
            m.pic = jsonText(data["pic"]);
        // For type 1, the star rating overrides any "important" value: star 3 or more gives 1, and
        // star 2 gives 0.
        if (m.type == 1)
            m.important = data.value("star", 0) >= 3 ? 1 : 0;
    }
    return m;
}

NewsDataManager &NewsDataManager::GetInstance()
{
    static NewsDataManager instance;
    return instance;
}

bool NewsDataManager::mbIsAdd(const Json &object, const std::vector<int> &realChannels)
{
    // A channel whose only entry is -1 accepts every flash, including VIP ones.
    if (realChannels.size() == 1 && realChannels.front() == -1)
        return true;
    bool taken = false;
    if (object.contains("channel") && object["channel"].is_array()) {
        for (const Json &c : object["channel"]) {
            if (c.is_number_integer()
                && std::find(realChannels.begin(), realChannels.end(), c.get<int>())
                       != realChannels.end()) {
                taken = true;
                break;
            }
        }
    }
    if (object.contains("data") && object["data"].is_object()) {
        const Json &data = object["data"];
        // A non-null vip_level in the top-level data refuses the flash even when a channel
        // matched.
        if (data.contains("vip_level") && !data["vip_level"].is_null())
            return false;
    }
    return taken;
}

bool NewsDataManager::receiveMsg(const QString &text)
{
    Json object;
    NewsModelPtr flash;
    try {
        // toLatin1 keeps one byte per code unit, so a text whose code units are UTF-8 bytes yields
        // those bytes again. Characters above U+00FF become '?'.
        object = Json::parse(text.toLatin1().toStdString());
        if (!object.is_object())
            throw std::runtime_error("a flash is a JSON object");
        // A single record is shared by every channel that takes the flash.
        flash = std::make_shared<const NewsModel>(NewsModel::fromJson(object));
    } catch (const std::exception &error) {
        LogUtils::e(QStringLiteral("news flash refused: ") + QString::fromUtf8(error.what()));
        return false;
    }

    for (NewsNavBarModel &channel : channels) {
        // Channels with no flashes loaded are skipped and get no notification.
        if (!mbIsAdd(object, channel.realChannels) || channel.flashes.empty())
            continue;
        auto &list = channel.flashes;
        const auto sameId = std::find_if(list.begin(), list.end(),
                                         [&](const NewsModelPtr &f) { return f->id == flash->id; });
        // The index is 0 for an insert or a replace. For a delete it is the old position, so
        // removing the third flash gives 2.
        int index = 0;
        switch (flash->action) {
        case 1:
            list.insert(list.begin(), flash);
            break;
        case 2:
            // An unknown id changes nothing, but the notification is still posted, as it is for an
            // unknown action.
            if (sameId != list.end())
                *sameId = flash;
            break;
        case 3:
            if (sameId == list.end())
                continue; // nothing of this channel changed
            index = int(sameId - list.begin());
            list.erase(sameId);
            break;
        default:
            break;
        }
        NewsTypeModel payload;
        payload.name = channel.name;
        payload.flash = flash;
        payload.index = index;
        // Channel id 5, for example, gets "addNewsNotifi5".
        NotifyCenter::GetInstance().postNotification(
            QStringLiteral("addNewsNotifi") + QString::number(channel.id),
            QVariant::fromValue(payload));
    }
    return true;
}

void NewsDataManager::onReconnect()
{
    int delay = kFirstReloadMs;
    for (const NewsNavBarModel &channel : channels) {
        if (channel.flashes.empty())
            continue;
        const int id = channel.id;
        // By id, not by reference: the channel list may change before the timer fires.
        QTimer::singleShot(delay, [this, id] {
            for (NewsNavBarModel &c : channels) {
                if (c.id == id) {
                    // The cursor is now and top is true, so the newest page goes in front of the
                    // list.
                    requestNewData(QDateTime::currentDateTime(), c, true);
                    return;
                }
            }
        });
        delay += kReloadStepMs;
    }
}

void NewsDataManager::requestNewData(const std::optional<QDateTime> &cursor,
                                     NewsNavBarModel &channel, bool top)
{
    if (!m_pageLoader) {
        LogUtils::e(QStringLiteral("news page of channel ") + QString::number(channel.id)
                    + QStringLiteral(" not requested: no page loader"));
        return;
    }
    m_pageLoader(cursor, channel, top);
}
