/*
 * Holds the process context (backend, window, resource directory) in a function-local static that
 * setProcessContext fills and each call reads afresh, so every call sees the current backend. The
 * Fanout plugin opens one event channel per known key and per created key; subscribing on such a
 * channel makes the subscriber the backend's listener of that key, and cancelling removes it.
 * handleMethodCall sends each method either to the backend or to this process's own window.
 */
#include "host/fanout_plugin.h"

#include "host/fanout_backend.h"
#include "host/host_window.h"

#include "embed/event_channel.h"
#include "embed/method_channel.h"
#include "embed/plugin_registry.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QPointer>
#include <QTimer>

namespace tessaly::host {

namespace {

struct ProcessContext {
    FanoutBackend* backend = nullptr;
    // A QPointer, so a window destroyed before the context is reset reads as null and the close
    // and resize calls skip it.
    QPointer<HostWindow> window;
    QString resourceDir;
};

ProcessContext& context()
{
    static ProcessContext c;
    return c;
}

// Keys whose event channels exist from the start; a key given to "create" gets its channel
// before the window is started, so a window's events can always be observed.
const QStringList& knownKeys()
{
    static const QStringList keys{QStringLiteral("main"), QStringLiteral("chart2"), QStringLiteral("chart3"),
                                  QStringLiteral("chart4"), QStringLiteral("trade"), QStringLiteral("video"),
                                  QStringLiteral("minQuote")};
    return keys;
}

class Fanout : public embed::Plugin {
public:
    explicit Fanout(embed::BinaryMessenger* messenger) : m_messenger(messenger)
    {
        for (const QString& key : knownKeys())
            ensureEventChannel(key);
        // Adds this process's own key when it is not among the known ones; ensureEventChannel
        // skips an empty key.
        if (backend())
            ensureEventChannel(backend()->currentKey());
    }

    ~Fanout() override
    {
        // Unlistening every channel key leaves no backend listener holding a sink of this plugin's
        // channels after it goes.
        if (FanoutBackend* b = backend())
            for (const QString& key : std::as_const(m_channels))
                b->unlisten(key);
    }

    void handleMethodCall(const embed::MethodCall& call, embed::MethodReply result) override;

private:
    static FanoutBackend* backend() { return context().backend; }

    void ensureEventChannel(const QString& key)
    {
        if (key.isEmpty() || m_channels.contains(key))
            return;
        m_channels.insert(key);
        const embed::EventChannel channel(QString::fromLatin1(FanoutPlugin::kEventPrefix) + key, m_messenger);
        channel.setStreamHandler(
            [key](const QVariant&, embed::EventSink sink) -> std::optional<embed::MethodError> {
                if (!backend())
                    return embed::MethodError{QStringLiteral("unavailable"), QStringLiteral("no window link"), {}};
                backend()->listen(key, [sink](const QVariantMap& event) { sink.success(event); });
                return std::nullopt;
            },
            [key](const QVariant&) -> std::optional<embed::MethodError> {
                if (backend())
                    backend()->unlisten(key);
                return std::nullopt;
            });
    }

    embed::BinaryMessenger* m_messenger;
    QSet<QString> m_channels;
};

void Fanout::handleMethodCall(const embed::MethodCall& call, embed::MethodReply result)
{
    FanoutBackend* b = backend();
    HostWindow* window = context().window;
    // Arguments that are not a map become an empty map, so each value read below yields an empty
    // string or zero.
    const QVariantMap args = call.arguments.toMap();
    const QString& m = call.method;
    if (!b) {
        result.error(QStringLiteral("unavailable"), QStringLiteral("no window link in this process"));
        return;
    }
    if (m == QLatin1String("create")) {
        WindowRequest r;
        r.key = args.value(QStringLiteral("key")).toString();
        r.data = args.value(QStringLiteral("data")).toString();
        r.title = args.value(QStringLiteral("title")).toString();
        const QVariantMap size = args.value(QStringLiteral("size")).toMap();
        // A missing or non-numeric width or height becomes 0.
        r.size = QSizeF(size.value(QStringLiteral("width")).toDouble(), size.value(QStringLiteral("height")).toDouble());
        if (r.key.isEmpty()) {
            result.error(QStringLiteral("bad_arguments"), QStringLiteral("create needs a window key"));
            return;
        }
        ensureEventChannel(r.key);
        // result is copied into the callback and answered when the backend reports the start,
        // which may come after this call has returned.
        b->create(r, [result](const QString& error) {
            if (error.isEmpty())
                result.success();
            else
                result.error(QStringLiteral("create_failed"), error);
        });
    } else if (m == QLatin1String("emit")) {
        const QString key = args.value(QStringLiteral("key")).toString();
        if (key.isEmpty()) {
            result.error(QStringLiteral("bad_arguments"), QStringLiteral("emit needs a target key"));
            return;
        }
        // "from" is ignored on purpose: the main process stamps the sender itself.
        b->emitTo(key, args.value(QStringLiteral("data")).toString());
        result.success();
    } else if (m == QLatin1String("restore")) {
        b->restore(args.value(QStringLiteral("key")).toString());
        result.success();
    } else if (m == QLatin1String("close")) {
        // Only this process's own window can be closed from here, whatever key is named.
        result.success();
        // Success is answered first and closeNow runs on a later event-loop turn, never inside
        // this method call.
        if (window)
            QTimer::singleShot(0, window, [window] { window->closeNow(); });
    } else if (m == QLatin1String("disableResize")) {
        if (window)
            window->setResizable(!call.arguments.toBool());
        result.success();
    } else if (m == QLatin1String("isCreateMain")) {
        result.success(b->mainWindowExists());
    } else if (m == QLatin1String("exePath")) {
        result.success(QCoreApplication::applicationFilePath());
    } else if (m == QLatin1String("deleteResources")) {
        // The name comes from application code; only the mini-quote lock may be deleted, so
        // the call can never reach another path.
        if (call.arguments.toString() != QLatin1String("/lockFloat") || context().resourceDir.isEmpty()) {
            result.error(QStringLiteral("bad_arguments"), QStringLiteral("only \"/lockFloat\" can be deleted"));
            return;
        }
        QFile::remove(context().resourceDir + QStringLiteral("/lockFloat"));
        result.success();
    } else {
        result.notImplemented();
    }
}

} // namespace

// The host calls this before each plugin registration and with nulls at teardown; calls arriving
// after the reset answer unavailable.
void FanoutPlugin::setProcessContext(FanoutBackend* backend, HostWindow* window, QString resourceDir)
{
    context().backend = backend;
    context().window = window;
    context().resourceDir = std::move(resourceDir);
}

void FanoutPlugin::registerWith(embed::PluginRegistrar* registrar)
{
    if (!registrar)
        return;
    // The plugin keeps the messenger for its event channels; its ownership passes to the
    // registrar.
    auto plugin = std::make_unique<Fanout>(registrar->messenger());
    const embed::MethodChannel channel(QString::fromLatin1(kChannel), registrar->messenger());
    registrar->addMethodCallDelegate(std::move(plugin), channel);
}

} // namespace tessaly::host
