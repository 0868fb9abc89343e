#pragma once
// The live news-flash feed of the window: the news channels with the flashes loaded so far,
// merged with the flashes the quote gateway pushes. receiveMsg inserts, replaces or deletes one
// pushed flash in every loaded channel that accepts it and posts "addNewsNotifi" + channel id;
// onReconnect asks for the newest page of every loaded channel, one after another. The pages
// themselves come from the news service's HTTP side, which installs itself as the page loader.
// A flash that several channels take is one shared record. Singleton; UI thread only.

#include <nlohmann/json_fwd.hpp>

#include <QtCore/QDateTime>
#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One flash.
struct NewsModel
{
    using Json = nlohmann::ordered_json;

    QString id;
    std::optional<QString> time; // as sent, Beijing time
    QDateTime flashTime;
    int type = 0;
    int important = 0;
    QString content;
    std::optional<QString> pic;
    int action = 0;

    // Throws for a value of the wrong kind, so that such a flash is refused whole.
    static NewsModel fromJson(const Json &object);
};
using NewsModelPtr = std::shared_ptr<const NewsModel>;

// One channel (tab) of the feed.
struct NewsNavBarModel
{
    int id = 0;
    QString name;
    std::vector<NewsModelPtr> flashes; // newest first
    std::optional<QDateTime> lastTime;
    std::vector<int> realChannels;
};

// Payload of the channel notifications.
struct NewsTypeModel
{
    QString name;
    int count = 0;
    NewsModelPtr flash;
    int index = 0;
};
Q_DECLARE_METATYPE(NewsTypeModel)

class NewsDataManager
{
public:
    using Json = nlohmann::ordered_json;
    // Loads one page of a channel: the cursor, the channel, and whether the page goes in
    // front of the list.
    using PageLoader = std::function<void(const std::optional<QDateTime> &cursor,
                                          NewsNavBarModel &channel, bool top)>;

    static NewsDataManager &GetInstance();

    // Decodes the text's code units as UTF-8 JSON and merges the flash by its action. False,
    // changing nothing, for a text that is not a flash object.
    bool receiveMsg(const QString &text);
    void onReconnect();

    static bool mbIsAdd(const Json &object, const std::vector<int> &realChannels);

    void requestNewData(const std::optional<QDateTime> &cursor, NewsNavBarModel &channel,
                        bool top);
    void setPageLoader(PageLoader loader) { m_pageLoader = std::move(loader); }

    std::vector<NewsNavBarModel> channels;

private:
    NewsDataManager() = default;
    PageLoader m_pageLoader;
};
