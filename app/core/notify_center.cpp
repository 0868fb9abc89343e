/*
 * Keeps one Channel per name, each a vector of owned listeners, plus an id-to-name index that
 * removeCallback uses to find the channel. postNotification walks the channel by index up to the
 * count taken at its start and tracks its nesting depth; a removal during a post only marks the
 * listener, and the outermost post compacts the vector afterwards. Ids come from a static counter
 * starting at 1.
 */
#include "app/core/notify_center.h"

#include "app/core/log_utils.h"

#include <algorithm>
#include <exception>

std::int64_t NotifyCenter::sID = 1;

NotifyCenter &NotifyCenter::GetInstance()
{
    static NotifyCenter instance;
    return instance;
}

std::int64_t NotifyCenter::addObserver(const QString &name, Callback callback)
{
    // operator[] inserts an empty pointer for a new name, which the next line fills.
    auto &channel = m_channels[name];
    if (!channel)
        channel = std::make_shared<Channel>();
    const std::int64_t id = sID++;
    auto listener = std::make_unique<Listener>();
    listener->callback = std::move(callback);
    listener->id = id;
    channel->listeners.push_back(std::move(listener));
    m_nameById.emplace(id, name);
    return id;
}

void NotifyCenter::postNotification(const QString &name, const QVariant &data)
{
    auto found = m_channels.find(name);
    if (found == m_channels.end())
        return;
    // Holding the channel keeps it alive should a callback remove the whole name.
    std::shared_ptr<Channel> channel = found->second;
    // Indexing up to the starting count skips listeners added during the post and stays valid when
    // the vector grows.
    const std::size_t count = channel->listeners.size();
    ++channel->postDepth;
    for (std::size_t i = 0; i < count; ++i) {
        Listener *listener = channel->listeners[i].get();
        if (listener->removed || !listener->callback)
            continue;
        try {
            listener->callback(data);
        } catch (const std::exception &error) {
            LogUtils::e(QStringLiteral("notification %1 callback failed: %2")
                            .arg(name, QString::fromUtf8(error.what())));
        } catch (...) {
            LogUtils::e(QStringLiteral("notification %1 callback failed").arg(name));
        }
    }
    // Only the outermost post compacts; a nested post of the same name leaves the marked listeners
    // for it.
    if (--channel->postDepth == 0 && channel->needsCompaction)
        compact(*channel);
}

void NotifyCenter::compact(Channel &channel)
{
    auto &list = channel.listeners;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const std::unique_ptr<Listener> &l) { return l->removed; }),
               list.end());
    channel.needsCompaction = false;
}

void NotifyCenter::removeCallback(std::optional<std::int64_t> id)
{
    if (!id)
        return;
    auto byId = m_nameById.find(*id);
    if (byId == m_nameById.end())
        return;
    // The name is copied before the erase, which would otherwise leave it dangling.
    const QString name = byId->second;
    m_nameById.erase(byId);
    auto found = m_channels.find(name);
    if (found == m_channels.end())
        return;
    Channel &channel = *found->second;
    for (auto it = channel.listeners.begin(); it != channel.listeners.end(); ++it) {
        if ((*it)->id != *id || (*it)->removed)
            continue;
        if (channel.postDepth > 0) {
            // The callback may be the one running right now: destroy it after the post.
            (*it)->removed = true;
            channel.needsCompaction = true;
        } else {
            channel.listeners.erase(it);
        }
        return;
    }
}

void NotifyCenter::removeNotification(const QString &name)
{
    auto found = m_channels.find(name);
    if (found == m_channels.end())
        return;
    // The erased channel's listeners are not marked, so a post holding its own pointer to the
    // channel still runs every one of them.
    for (const auto &listener : found->second->listeners)
        m_nameById.erase(listener->id);
    m_channels.erase(found);
}

int NotifyCenter::observerCount(const QString &name) const
{
    auto found = m_channels.find(name);
    if (found == m_channels.end())
        return 0;
    // Marked listeners stay in the vector until compaction, so they are left out of the count.
    return int(std::count_if(found->second->listeners.begin(), found->second->listeners.end(),
                             [](const std::unique_ptr<Listener> &l) { return !l->removed; }));
}
