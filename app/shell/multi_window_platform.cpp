/*
 * Holds the messenger pointer with a weak liveness token and, on Linux builds only, replaces the
 * placeholder with the Linux variant the first time instance() runs while the messenger is alive.
 * The Linux variant sends each call over one method channel and turns the result into a value or
 * an error text for the Done callback. streamOf opens one event channel per observed key and
 * caches its stream by key. The placeholder answers every call with the unimplemented error and
 * has no streams.
 */
#include "app/shell/multi_window_platform.h"

#include "app/shell/multi_window.h"

#include "embed/binary_messenger.h"
#include "embed/event_channel.h"
#include "embed/method_channel.h"

#include <QDebug>
#include <QHash>
#include <QPointer>

namespace {

embed::BinaryMessenger* g_messenger = nullptr;
// Expires when the messenger's liveness owner goes away, so the raw pointer above is used only
// while that token holds.
std::weak_ptr<const void> g_messengerAlive;

bool messengerAlive()
{
    return g_messenger && !g_messengerAlive.expired();
}

// The Linux variant: "fanout_linux" and "fanout_linux/events/<key>". Every call of the table
// goes to the host except "autoStart", a Windows-only service.
class MultiWindowLinux final : public MultiWindowInterface {
public:
    bool isPlaceholder() const override { return false; }

    void call(const QString& method, const QVariant& arguments, Done done, QObject* context) override
    {
        if (method == QLatin1String("autoStart"))
            return; // nothing is sent on this system, and nobody reads the answer
        // A gone messenger fails before call returns, unlike answers from the channel, which come
        // later.
        if (!messengerAlive()) {
            if (done)
                done({}, QStringLiteral("the window's engine is gone"));
            return;
        }
        const embed::MethodChannel channel(QStringLiteral("fanout_linux"), g_messenger);
        channel.invokeMethod(method, arguments, [done](const embed::MethodResult& r) {
            if (!done)
                return;
            // Three outcomes: the value with an empty error, the kUnimplemented text, or "code:
            // message".
            if (r.isSuccess())
                done(r.value(), QString());
            else if (r.isNotImplemented())
                done({}, QString::fromLatin1(kUnimplemented));
            else
                done({}, r.error().code + QStringLiteral(": ") + r.error().message);
        }, context);
    }

    DataEventStream* streamOf(const QString& currentKey, const QString& key) override
    {
        // Cached by key alone, so currentKey affects only the first subscription of a key; a
        // stream deleted elsewhere nulls its QPointer and a new one is made.
        auto it = m_streams.find(key);
        if (it != m_streams.end() && it->stream)
            return it->stream;
        if (!messengerAlive())
            return nullptr;
        Entry entry;
        entry.stream = new DataEventStream;
        QPointer<DataEventStream> stream = entry.stream;
        const embed::EventChannel channel(QStringLiteral("fanout_linux/events/") + key, g_messenger);
        embed::EventCallbacks callbacks;
        callbacks.onEvent = [stream](const QVariant& value) {
            // Events arriving after the stream is deleted are dropped by this check.
            if (stream)
                emit stream->event(DataEvent::fromMap(value.toMap()));
        };
        callbacks.onError = [key](const embed::MethodError& error) {
            qWarning().noquote() << "window events of" << key << "failed:" << error.code << error.message;
        };
        // The stream's name is "<currentKey>/<key>"; the subscription lives in the entry for as
        // long as the cache holds it.
        entry.subscription = channel.receiveBroadcastStream(currentKey + QLatin1Char('/') + key,
                                                            std::move(callbacks), entry.stream);
        DataEventStream* result = entry.stream;
        m_streams.insert(key, std::move(entry));
        return result;
    }

private:
    struct Entry {
        QPointer<DataEventStream> stream;
        std::shared_ptr<embed::EventSubscription> subscription;
    };
    QHash<QString, Entry> m_streams;
};

std::unique_ptr<MultiWindowInterface>& installed()
{
    // Starts as the placeholder, which instance() may replace later.
    static std::unique_ptr<MultiWindowInterface> variant = std::make_unique<MultiWindowInterface>();
    return variant;
}

} // namespace

MultiWindowInterface& MultiWindowInterface::instance()
{
    auto& variant = installed();
#ifdef Q_OS_LINUX
    // Checked on every call, so the switch happens on the first call after the messenger becomes
    // alive; other systems keep the placeholder.
    if (variant->isPlaceholder() && messengerAlive())
        variant = std::make_unique<MultiWindowLinux>();
#endif
    return *variant;
}

void MultiWindowInterface::setMessenger(embed::BinaryMessenger* messenger)
{
    g_messenger = messenger;
    // Passing null clears both, making messengerAlive false; an installed Linux variant stays and
    // answers calls with an error.
    g_messengerAlive = messenger ? messenger->liveness() : std::weak_ptr<const void>();
}

void MultiWindowInterface::call(const QString&, const QVariant&, Done done, QObject*)
{
    // The placeholder answers at once, inside the call, with the unimplemented error.
    if (done)
        done({}, QString::fromLatin1(kUnimplemented));
}

DataEventStream* MultiWindowInterface::streamOf(const QString&, const QString&)
{
    return nullptr;
}
