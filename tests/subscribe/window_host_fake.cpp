/*
 * Stands in for the platform end of the multi-window channel inside the test process. The
 * constructor links two in-process messengers and registers a method handler on the platform side
 * that logs each call into the shared Impl and answers it. It also registers one event stream per
 * known window key, whose sink is kept once the application side listens. The application side is
 * handed to MultiWindow, so its calls land in the log that callsOf and emittedTo filter, and push
 * delivers events through the saved sinks.
 */
#include "window_host_fake.h"

#include "app/shell/multi_window.h"
#include "embed/binary_messenger.h"
#include "embed/event_channel.h"
#include "embed/method_channel.h"

#include <QtCore/QHash>

#include <optional>

namespace subscribe_test {

struct WindowHostFake::Impl
{
    embed::BinaryMessenger app;
    embed::BinaryMessenger platform;
    std::vector<Call> calls;
    // Stays an empty optional until the application listens on that key's stream, and push does
    // nothing before then.
    QHash<QString, std::optional<embed::EventSink>> sinks;
};

WindowHostFake &WindowHostFake::instance()
{
    static WindowHostFake host;
    return host;
}

WindowHostFake::WindowHostFake() : d(std::make_shared<Impl>())
{
    embed::BinaryMessenger::link(d->app, d->platform);
    // The handlers keep this raw pointer rather than d; the object is a process-wide static, so
    // the Impl lives as long as the channel uses it.
    Impl *impl = d.get();
    embed::MethodChannel(QStringLiteral("fanout_linux"), &d->platform)
        .setMethodCallHandler([this, impl](const embed::MethodCall &call, embed::MethodReply reply) {
            impl->calls.push_back({call.method, call.arguments.toMap()});
            // Only a create fails, and only while createError is set; reset clears it along with
            // the call log.
            if (call.method == QLatin1String("create") && !createError.isEmpty())
                reply.error(QStringLiteral("create_failed"), createError);
            else
                reply.success();
        });
    // Streams exist only for these six keys, so a push to any other key finds no sink and the
    // event is dropped.
    for (const char *key : {"main", "chart2", "chart3", "chart4", "trade", "video"}) {
        const QString k = QString::fromLatin1(key);
        embed::EventChannel(QStringLiteral("fanout_linux/events/") + k, &d->platform)
            .setStreamHandler([impl, k](const QVariant &, embed::EventSink sink) -> std::optional<embed::MethodError> {
                impl->sinks[k] = sink;
                return std::nullopt;
            });
    }
    MultiWindow::attachMessenger(&d->app);
}

void WindowHostFake::reset()
{
    d->calls.clear();
    createError.clear();
}

std::vector<WindowHostFake::Call> WindowHostFake::callsOf(const QString &method) const
{
    std::vector<Call> out;
    for (const Call &c : d->calls)
        if (c.method == method)
            out.push_back(c);
    return out;
}

QStringList WindowHostFake::emittedTo(const QString &key) const
{
    QStringList out;
    for (const Call &c : callsOf(QStringLiteral("emit")))
        if (c.arguments.value(QStringLiteral("key")).toString() == key)
            out.append(c.arguments.value(QStringLiteral("data")).toString());
    return out;
}

void WindowHostFake::push(const QString &key, const QVariantMap &event)
{
    auto it = d->sinks.find(key);
    if (it != d->sinks.end() && it->has_value())
        (*it)->success(event);
}

} // namespace subscribe_test
