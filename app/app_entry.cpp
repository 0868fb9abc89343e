#include "app/app_entry.h"

#include "app/shell/multi_window.h"
#include "app/shell/placeholder_view.h"

#include "embed/engine.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <cstdio>

namespace App {

namespace {

QVariant eventName(const DataEvent& e)
{
    return QJsonDocument::fromJson(e.data.toString().toUtf8()).object().value(QStringLiteral("event")).toVariant();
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
        // No shell to save state yet: a close request of the window system simply closes.
        if (DataEventStream* stream = self->events())
            QObject::connect(stream, &DataEventStream::event, view, [](const DataEvent& e) {
                if (e.type == DataEventType::system && eventName(e) == QLatin1String("windowShouldClose"))
                    MultiWindow::_currentWindow->close();
            });
    }
    startTestProbe(arguments, view);
    return view;
}

} // namespace App
