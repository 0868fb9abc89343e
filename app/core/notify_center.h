#pragma once
// The window's bus of named notifications: components register callbacks under a name and
// get an id back; a post runs every callback of that name at once, in registration order.
// The bus owns the callbacks until they are removed; it never removes one by itself.

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class NotifyCenter
{
public:
    using Callback = std::function<void(const QVariant &data)>;

    static NotifyCenter &GetInstance();

    // Ids come from one counter shared by all names, so they are consecutive in the order of
    // registration whatever the names.
    std::int64_t addObserver(const QString &name, Callback callback);

    // Every callback registered under the name when the post starts runs, unless it is
    // removed before its turn; one added during the post waits for the next post. A callback
    // that throws is logged and the others still run, so a screen that closes itself (and
    // removes its observers) in a callback never makes the listeners after it miss the post.
    void postNotification(const QString &name, const QVariant &data = QVariant());

    void removeCallback(std::optional<std::int64_t> id);
    // A post of that name already under way finishes over the listeners it started with.
    void removeNotification(const QString &name);

    // Number of live listeners of a name (0 when the name is unknown).
    int observerCount(const QString &name) const;

private:
    struct Listener
    {
        Callback callback;
        std::int64_t id = 0;
        bool removed = false;
    };
    struct Channel
    {
        // Listeners are held by pointer so that a callback adding another listener (which
        // may grow the vector) never moves the callback that is running.
        std::vector<std::unique_ptr<Listener>> listeners;
        int postDepth = 0;
        bool needsCompaction = false;
    };

    NotifyCenter() = default;
    static void compact(Channel &channel);

    std::unordered_map<QString, std::shared_ptr<Channel>> m_channels;
    std::unordered_map<std::int64_t, QString> m_nameById;
    static std::int64_t sID;
};
