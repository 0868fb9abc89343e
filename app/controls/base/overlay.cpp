/*
 * Floats layers above a window's page: insert parents them to the window and raises all of them in
 * insertion order, and the window's resize and child events keep fill layers window-sized and the
 * stack on top.
 */
#include "app/controls/base/overlay.h"

#include <QtCore/QEvent>
#include <QtWidgets/QWidget>

Overlay::Overlay(QWidget *window) : QObject(window), m_window(window)
{
    setObjectName(QStringLiteral("tessaly_overlay"));
    window->installEventFilter(this);
}

Overlay *Overlay::of(QWidget *anyWidget)
{
    if (!anyWidget)
        return nullptr;
    QWidget *win = anyWidget->window();
    if (auto *existing = win->findChild<Overlay *>(QStringLiteral("tessaly_overlay"),
                                                   Qt::FindDirectChildrenOnly))
        return existing;
    return new Overlay(win);
}

void Overlay::insert(QWidget *layer, bool fill)
{
    if (!layer)
        return;
    layer->setParent(m_window);
    m_layers.append({layer, fill});
    // Only fill layers get a geometry here; others keep the one their owner sets.
    if (fill)
        layer->setGeometry(QRect(QPoint(0, 0), m_window->size()));
    layer->show();
    restack();
}

void Overlay::remove(QWidget *layer)
{
    for (int i = 0; i < m_layers.size(); ++i) {
        if (m_layers[i].widget == layer) {
            m_layers.removeAt(i);
            break;
        }
    }
    if (layer) {
        // Hidden at once, because deleteLater leaves the widget on screen until the event loop
        // runs.
        layer->hide();
        layer->deleteLater();
    }
}

bool Overlay::contains(const QWidget *layer) const
{
    for (const auto &l : m_layers)
        if (l.widget == layer)
            return true;
    return false;
}

QSize Overlay::size() const { return m_window->size(); }

QList<QWidget *> Overlay::layers() const
{
    QList<QWidget *> out;
    for (const auto &l : m_layers)
        if (l.widget)
            out.append(l.widget);
    return out;
}

void Overlay::restack()
{
    // Drops layers whose widget is already gone before raising the rest; the last raised ends on
    // top.
    m_layers.removeIf([](const Layer &l) { return l.widget.isNull(); });
    for (const auto &l : m_layers)
        l.widget->raise();
}

bool Overlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Resize) {
            for (const auto &l : m_layers)
                if (l.widget && l.fill)
                    l.widget->setGeometry(QRect(QPoint(0, 0), m_window->size()));
            // The navigator relayouts its pages from this signal.
            emit resized(m_window->size());
        } else if (event->type() == QEvent::ChildAdded) {
            // A page child added after a layer would cover it; put the layers back on top.
            QMetaObject::invokeMethod(this, [this] { restack(); }, Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}
