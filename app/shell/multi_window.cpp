/*
 * Identifies the running window and forwards each window operation to the platform variant from
 * MultiWindowInterface::instance() as a named call with a map or plain argument. init must run
 * first: it parses the start argument into the shared _currentWindow. The Is*Window checks, emit_,
 * events and close read that pointer as sender or target; when it is unset they log and do
 * nothing. Answers arrive through callbacks, and calls without a caller's callback only log a
 * non-empty error. events() relays the platform's shared per-key stream into a stream owned by
 * this object.
 */
#include "app/shell/multi_window.h"

#include "app/shell/multi_window_platform.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

// Null until init; each init call replaces it, so an earlier window object lives on only where
// someone else holds a copy.
std::shared_ptr<MultiWindow> MultiWindow::_currentWindow;

namespace {

// The one-entry map {"key": key} that restore and close send.
QVariantMap keyArgument(const QString& key)
{
    return {{QStringLiteral("key"), key}};
}

// Guard for every member that reads _currentWindow; returning false also writes a critical log
// line, so use before init shows in the log.
bool requireInit()
{
    if (MultiWindow::_currentWindow)
        return true;
    qCritical() << "MultiWindow used before init";
    return false;
}

// An empty error means success, so callers can pass the error of every answer unfiltered and only
// failures are logged.
void logFailure(const char* what, const QString& error)
{
    if (!error.isEmpty())
        qWarning().noquote() << "MultiWindow" << what << "failed:" << error;
}

} // namespace

// A MultiWindow built before attachMessenger still sees the placeholder here; instance() checks
// again on every later call, so the variant can change afterwards.
MultiWindow::MultiWindow(QString key_, int index_) : key(std::move(key_)), index(index_)
{
    MultiWindowInterface::instance(); // chooses the platform variant on first use
}

MultiWindow::~MultiWindow() = default;

void MultiWindow::attachMessenger(embed::BinaryMessenger* messenger)
{
    MultiWindowInterface::setMessenger(messenger);
}

void MultiWindow::init(const QStringList& arguments)
{
    QString key = QStringLiteral("main");
    int index = 0;
    // Only the first argument is inspected, and a leading '-' marks an ordinary option rather than
    // an identity. Example: "{\"key\":\"chart3\",\"index\":3}" gives "chart3", 3; an empty list or
    // "--verbose" gives "main", 0.
    if (!arguments.isEmpty() && !arguments.first().startsWith(QLatin1Char('-'))) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(arguments.first().toUtf8(), &error);
        const QJsonObject identity = doc.object();
        // Text that is not JSON leaves doc a non-object, and a key that is not a string also falls
        // to main; a missing or non-integer "index" becomes 0 through toInt.
        if (doc.isObject() && identity.value(QStringLiteral("key")).isString()) {
            key = identity.value(QStringLiteral("key")).toString();
            index = identity.value(QStringLiteral("index")).toInt();
        } else {
            // A window that cannot read its identity still starts, as the main window would.
            qWarning() << "window start argument is not an identity object; starting as main";
        }
    }
    _currentWindow = std::make_shared<MultiWindow>(key, index);
    qInfo().noquote() << "[" + key + "] Initialized";
}

bool MultiWindow::IsMainWindow()
{
    return requireInit() && _currentWindow->key == QLatin1String("main");
}

bool MultiWindow::IsTradeWindow()
{
    return requireInit() && _currentWindow->key == QLatin1String("trade");
}

bool MultiWindow::IsVideoWindow()
{
    return requireInit() && _currentWindow->key == QLatin1String("video");
}

// Unlike the exact checks above, chart and minQuote match any key containing the word, so "chart2"
// and "chart4" are both chart windows.
bool MultiWindow::IsChartWindow()
{
    return requireInit() && _currentWindow->key.contains(QLatin1String("chart"));
}

bool MultiWindow::IsMinQuoteWindow()
{
    return requireInit() && _currentWindow->key.contains(QLatin1String("minQuote"));
}

void MultiWindow::create(const QString& key, int index, const QString& data, QSizeF size, const QString& title,
                         CreateCallback done, QObject* context)
{
    const QVariantMap arguments{
        {QStringLiteral("key"), key},
        {QStringLiteral("size"), QVariantMap{{QStringLiteral("width"), size.width()},
                                             {QStringLiteral("height"), size.height()}}},
        {QStringLiteral("title"), title},
        {QStringLiteral("data"), data},
    };
    // On success done gets a new MultiWindow for key with the caller's index, on failure null plus
    // the error; without done a failure is only logged. context is handed to the platform call
    // with the callback.
    MultiWindowInterface::instance().call(
        QStringLiteral("create"), arguments,
        [done, key, index](const QVariant&, const QString& error) {
            if (!done)
                return logFailure("create", error);
            done(error.isEmpty() ? std::make_shared<MultiWindow>(key, index) : nullptr, error);
        },
        context);
}

// The payload names the receiver (this object's key) and the sender (the current window's key),
// which the main window checks before accepting a message.
void MultiWindow::emit_(const QString& text)
{
    if (!requireInit())
        return;
    const QVariantMap arguments{{QStringLiteral("key"), key},
                                {QStringLiteral("from"), _currentWindow->key},
                                {QStringLiteral("data"), text}};
    MultiWindowInterface::instance().call(QStringLiteral("emit"), arguments,
                                          [](const QVariant&, const QString& e) { logFailure("emit", e); }, nullptr);
}

// Built once: later calls return the cached stream without asking the platform again. The platform
// stream is shared by all objects of the same key, so its signal is relayed into a stream parented
// to this object, and deleting this object ends only its own connection.
DataEventStream* MultiWindow::events()
{
    if (m_events)
        return m_events;
    if (!requireInit())
        return nullptr;
    DataEventStream* source = MultiWindowInterface::instance().streamOf(_currentWindow->key, key);
    // Nothing is cached on this path, so a later call tries the platform again.
    if (!source) {
        logFailure("events", QString::fromLatin1(MultiWindowInterface::kUnimplemented));
        return nullptr;
    }
    m_events = new DataEventStream(this);
    connect(source, &DataEventStream::event, m_events, &DataEventStream::event);
    return m_events;
}

void MultiWindow::restore()
{
    MultiWindowInterface::instance().call(QStringLiteral("restore"), keyArgument(key),
                                          [](const QVariant&, const QString& e) { logFailure("restore", e); }, nullptr);
}

// The close request names the current window's key whatever object it is called on; closed is set
// before any answer, so the quote getters of the manager skip this object at once.
void MultiWindow::close()
{
    if (!requireInit())
        return;
    closed = true;
    MultiWindowInterface::instance().call(QStringLiteral("close"), keyArgument(_currentWindow->key),
                                          [](const QVariant&, const QString& e) { logFailure("close", e); }, nullptr);
}

void MultiWindow::setDisableResize(bool disable)
{
    // The argument is the bare bool, not a map.
    MultiWindowInterface::instance().call(QStringLiteral("disableResize"), disable,
                                          [](const QVariant&, const QString& e) { logFailure("disableResize", e); },
                                          nullptr);
}

void MultiWindow::setAutoStart()
{
    // The answer is ignored since no callback is given; the Linux variant drops this call before
    // sending anything.
    MultiWindowInterface::instance().call(QStringLiteral("autoStart"), false, {}, nullptr);
}

void MultiWindow::isCreateMainWindow(BoolCallback done, QObject* context)
{
    // A missing or null value becomes nullopt rather than false, so callers can tell "no answer"
    // from false; the error is passed through either way.
    MultiWindowInterface::instance().call(
        QStringLiteral("isCreateMain"), {},
        [done](const QVariant& value, const QString& error) {
            if (done)
                done(value.isValid() && !value.isNull() ? std::optional<bool>(value.toBool()) : std::nullopt, error);
        },
        context);
}

void MultiWindow::getExePath(TextCallback done, QObject* context)
{
    // Same shape as isCreateMainWindow: no value means nullopt, and the error is forwarded
    // unchanged.
    MultiWindowInterface::instance().call(
        QStringLiteral("exePath"), {},
        [done](const QVariant& value, const QString& error) {
            if (done)
                done(value.isValid() && !value.isNull() ? std::optional<QString>(value.toString()) : std::nullopt,
                     error);
        },
        context);
}

void MultiWindow::deleteResourcesFile()
{
    // The argument is a fixed text; a failure is only logged.
    MultiWindowInterface::instance().call(QStringLiteral("deleteResources"), QStringLiteral("/lockFloat"),
                                          [](const QVariant&, const QString& e) { logFailure("deleteResources", e); },
                                          nullptr);
}
