#include "app/app_entry.h"

#include "app/core/user_default.h"
#include "app/shell/multi_window.h"
#include "app/shell/placeholder_view.h"

#include "embed/engine.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QPointer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace App {

namespace {

QVariant eventName(const DataEvent& e)
{
    return QJsonDocument::fromJson(e.data.toString().toUtf8()).object().value(QStringLiteral("event")).toVariant();
}

// The keys secondary windows run under; the main window listens to each from its start, so that
// nothing a window sends right after it opens goes unheard.
const QStringList& secondaryKeys()
{
    static const QStringList keys{QStringLiteral("chart2"), QStringLiteral("chart3"), QStringLiteral("chart4"),
                                  QStringLiteral("trade"),  QStringLiteral("video"),  QStringLiteral("minQuote")};
    return keys;
}

// What the main window hears from its secondary windows, until the window manager takes this
// over: their preference writes, which only the main window stores. A window sends them on its
// own key or to "main"; either way the sender was stamped by the main process, not the sender.
void handleSecondaryMessage(const DataEvent& e)
{
    if (e.type != DataEventType::user || !e.from || e.from->isEmpty() || *e.from == QLatin1String("main"))
        return;
    QVariantMap message = QJsonDocument::fromJson(e.data.toString().toUtf8()).object().toVariantMap();
    if (message.take(QStringLiteral("op")).toString() != QLatin1String("setDefault"))
        return;
    UserDefault::applyForwardedWrite(message);
}

// The main window's listeners of secondary windows, one per key; lives with the main view.
class SecondaryWatch : public QObject {
public:
    using QObject::QObject;
    void watch(const QString& key)
    {
        if (key.isEmpty() || key == QLatin1String("main") || m_windows.contains(key))
            return;
        auto window = std::make_shared<MultiWindow>(key, 0);
        if (DataEventStream* stream = window->events())
            QObject::connect(stream, &DataEventStream::event, this, &handleSecondaryMessage);
        m_windows.insert(key, std::move(window));
    }

private:
    QHash<QString, std::shared_ptr<MultiWindow>> m_windows;
};

QPointer<SecondaryWatch>& secondaryWatch()
{
    static QPointer<SecondaryWatch> watch;
    return watch;
}

// Test-only: a preference write asked for by the probe's "probeSetDefault" {key, type, data}:
// through this window's store, or with "via": "self" as a raw message on the window's own key.
template <typename Send>
void probeWritePreference(const QJsonObject& m, const Send& send)
{
    const QString key = m.value(QStringLiteral("key")).toString();
    const QString type = m.value(QStringLiteral("type")).toString();
    const QJsonValue data = m.value(QStringLiteral("data"));
    if (m.value(QStringLiteral("via")).toString() == QLatin1String("self")) {
        send({{QStringLiteral("op"), QStringLiteral("setDefault")}, {QStringLiteral("key"), key},
              {QStringLiteral("type"), type}, {QStringLiteral("data"), data}});
        return;
    }
    if (type == QLatin1String("bool"))
        UserDefault::SetBoolForKey(key, data.toBool());
    else if (type == QLatin1String("int"))
        UserDefault::SetIntForKey(key, data.toInteger());
    else if (type == QLatin1String("double"))
        UserDefault::SetDoubleForKey(key, data.toDouble());
    else if (type == QLatin1String("string"))
        UserDefault::SetStringForKey(key, data.toString());
    else if (type == QLatin1String("list"))
        UserDefault::SetStringListForKey(key, data.toVariant().toStringList());
}

// Test-only: with TESSALY_TEST_PROBE set, the window reports itself on stdout and, in a
// secondary window, to the main window, and answers a few ops, so end-to-end tests can watch
// real window processes. Nothing of it runs in a normal start.
void startTestProbe(const QStringList& arguments, QObject* owner)
{
    if (qEnvironmentVariableIsEmpty("TESSALY_TEST_PROBE"))
        return;
    const auto& self = MultiWindow::_currentWindow;
    std::printf("probe ready %s %d\n", qPrintable(self->key), self->index);
    std::fflush(stdout);
    if (MultiWindow::IsMainWindow() || MultiWindow::IsMinQuoteWindow())
        return;
    // A secondary window talks to the main window on its own key, which the main window observes.
    auto send = [](const QJsonObject& message) {
        MultiWindow::_currentWindow->emit_(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    };
    if (DataEventStream* stream = self->events()) {
        QObject::connect(stream, &DataEventStream::event, owner, [send](const DataEvent& e) {
            if (e.type != DataEventType::user || e.from != QStringLiteral("main"))
                return;
            const QJsonObject message = QJsonDocument::fromJson(e.data.toString().toUtf8()).object();
            const QString op = message.value(QStringLiteral("op")).toString();
            if (op == QLatin1String("probeClose"))
                MultiWindow::_currentWindow->close();
            else if (op == QLatin1String("probeSetDefault"))
                probeWritePreference(message, send);
            else
                send({{QStringLiteral("op"), QStringLiteral("echo")},
                      {QStringLiteral("from"), e.from.value_or(QString())},
                      {QStringLiteral("data"), e.data.toString()}});
        });
    }
    // Reported once the window has been shown and the event loop turns: its first frame.
    QTimer::singleShot(0, owner, [send, arguments] {
        const auto& self = MultiWindow::_currentWindow;
        send({{QStringLiteral("op"), QStringLiteral("probe")},
              {QStringLiteral("key"), self->key},
              {QStringLiteral("index"), self->index},
              {QStringLiteral("args"), QJsonArray::fromStringList(arguments)}});
    });
}

} // namespace

QStringList windowArguments(const QStringList& arguments)
{
    QStringList result = arguments;
    if (!result.isEmpty() && result.first() == QLatin1String("-minQuote"))
        result.prepend(QStringLiteral("{\"key\":\"minQuote\", \"index\": 0}"));
    return result;
}

void watchSecondaryWindow(const QString& key)
{
    if (SecondaryWatch* watch = secondaryWatch())
        watch->watch(key);
}

QWidget* startWindow(embed::Engine& engine, const QStringList& rawArguments)
{
    const QStringList arguments = windowArguments(rawArguments);
    MultiWindow::attachMessenger(engine.appMessenger());
    MultiWindow::init(arguments);
    const auto& self = MultiWindow::_currentWindow;

    QString title;
    if (!arguments.isEmpty() && !arguments.first().startsWith(QLatin1Char('-')))
        title = QJsonDocument::fromJson(arguments.first().toUtf8()).object().value(QStringLiteral("title")).toString();
    auto* view = new PlaceholderView(self->key, self->index, title);

    if (MultiWindow::IsMainWindow()) {
        QString error;
        if (!UserDefault::Init(&error))
            qWarning().noquote() << "preferences unavailable:" << error;
        // No shell to save state yet: a close request of the window system simply closes.
        if (DataEventStream* stream = self->events())
            QObject::connect(stream, &DataEventStream::event, view, [](const DataEvent& e) {
                if (e.type == DataEventType::system && eventName(e) == QLatin1String("windowShouldClose"))
                    MultiWindow::_currentWindow->close();
                else
                    handleSecondaryMessage(e);
            });
        auto* watch = new SecondaryWatch(view);
        secondaryWatch() = watch;
        for (const QString& key : secondaryKeys())
            watch->watch(key);
    }
    startTestProbe(arguments, view);
    return view;
}

} // namespace App
