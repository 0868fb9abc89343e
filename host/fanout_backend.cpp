/*
 * Keeps the per-key listener table shared by every backend and builds the two event shapes handed
 * to listeners. It also implements SoloFanout, which refuses create, drops sends with a log line
 * and restores only its own key.
 */
#include "host/fanout_backend.h"

#include "host/resource_lock.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

namespace tessaly::host {

void FanoutBackend::listen(const QString& key, EventSink sink)
{
    m_listeners.insert(key, std::move(sink));
}

void FanoutBackend::unlisten(const QString& key)
{
    m_listeners.remove(key);
}

bool FanoutBackend::deliverLocal(const QString& key, const QVariantMap& event) const
{
    const auto it = m_listeners.constFind(key);
    if (it == m_listeners.cend() || !it.value())
        return false;
    // Calling through the copy rather than the hash entry also keeps the running function alive
    // when it unlistens its own key.
    const EventSink sink = it.value(); // the listener may replace itself while it runs
    sink(event);
    return true;
}

QVariantMap FanoutBackend::userEvent(const QString& from, const QString& text)
{
    return {{QStringLiteral("from"), from}, {QStringLiteral("type"), QStringLiteral("user")},
            {QStringLiteral("data"), text}};
}

QVariantMap FanoutBackend::systemEvent(const QString& from, const QString& eventName)
{
    // The event name travels as compact JSON text, e.g. windowShouldClose gives
    // {"event":"windowShouldClose"} in the data field.
    const QJsonObject body{{QStringLiteral("event"), eventName}};
    return {{QStringLiteral("from"), from}, {QStringLiteral("type"), QStringLiteral("system")},
            {QStringLiteral("data"), QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact))}};
}

void FanoutBackend::logDropped(const QString& key, const QString& text, const char* why)
{
    // Text that is not a JSON object yields an empty op and is logged as (no op); nothing of the
    // text beyond op is printed.
    const QString op = QJsonDocument::fromJson(text.toUtf8()).object().value(QStringLiteral("op")).toString();
    qWarning().noquote() << "window message" << (op.isEmpty() ? QStringLiteral("(no op)") : op) << "for" << key
                         << "dropped:" << why;
}

SoloFanout::SoloFanout(QString key, QString mainLockPath)
    : m_key(std::move(key)), m_mainLockPath(std::move(mainLockPath))
{
}

void SoloFanout::create(const WindowRequest&, CreateDone done)
{
    if (done)
        done(QStringLiteral("the mini-quote process opens no windows"));
}

void SoloFanout::emitTo(const QString& key, const QString& text)
{
    // The main process is the only writer of preferences; without a link there is no way there.
    logDropped(key, text, "no link to a main window");
}

void SoloFanout::restore(const QString& key)
{
    if (key == m_key && restoreSelf)
        restoreSelf();
}

bool SoloFanout::mainWindowExists() const
{
    // An empty path, as when no resource directory exists, answers false.
    return !m_mainLockPath.isEmpty() && ResourceLock::isHeld(m_mainLockPath);
}

} // namespace tessaly::host
