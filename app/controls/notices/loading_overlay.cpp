/*
 * Keeps at most one loading overlay per window, found by its object name among the window's direct
 * children. showIn reuses that overlay, or creates it and inserts it into the window's Overlay.
 * setup then stores the text and flags, switches mouse transparency and the app-wide event filter,
 * and places the spinner. dismiss removes the overlay. paintEvent draws the optional mask, a dark
 * rounded box, the spinner or a tick, and the text below the centre.
 */
#include "app/controls/notices/loading_overlay.h"

#include "app/controls/base/controls_env.h"
#include "app/controls/base/glyphs.h"
#include "app/controls/base/overlay.h"
#include "app/controls/base/scaled.h"
#include "app/controls/notices/loading_indicator.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

LoadingOverlay::LoadingOverlay(QWidget *window) : QWidget(window)
{
    setObjectName(QStringLiteral("tessaly_loading_overlay"));
    setAttribute(Qt::WA_NoSystemBackground);
}

LoadingOverlay *LoadingOverlay::current(QWidget *context)
{
    if (!context)
        return nullptr;
    return context->window()->findChild<LoadingOverlay *>(QStringLiteral("tessaly_loading_overlay"),
                                                          Qt::FindDirectChildrenOnly);
}

LoadingOverlay *LoadingOverlay::showIn(QWidget *context, const QString &text, bool mask,
                                       bool dismissOnTap, bool success)
{
    if (!context)
        return nullptr;
    LoadingOverlay *o = current(context);
    if (!o) {
        o = new LoadingOverlay(context->window());
        Overlay::of(context)->insert(o, true);
    }
    o->setup(text, mask, dismissOnTap, success);
    return o;
}

void LoadingOverlay::dismiss(QWidget *context)
{
    if (LoadingOverlay *o = current(context)) {
        // Clearing the name first stops current() and showIn from finding this overlay, even while
        // it is still a child of the window.
        o->setObjectName(QString());
        Overlay::of(o)->remove(o);
    }
}

void LoadingOverlay::setup(const QString &text, bool mask, bool dismissOnTap, bool success)
{
    m_text = text;
    m_mask = mask;
    m_dismissOnTap = dismissOnTap;
    m_success = success;
    // Without a mask the window stays usable: clicks go through, and the first one dismisses.
    setAttribute(Qt::WA_TransparentForMouseEvents, !mask);
    // A mask-less overlay gets no mouse events of its own, so the filter watches presses across
    // the application. In every other case the filter is removed, so a reused overlay stops
    // dismissing on tap.
    if (!mask && dismissOnTap)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
    if (!m_spinner) {
        m_spinner = new LoadingIndicator(this);
        m_spinner->show();
    }
    m_spinner->setVisible(!success);
    const QSize s = m_spinner->sizeHint();
    // The spinner's bottom sits at the vertical centre; the text is drawn below it.
    m_spinner->setGeometry((width() - s.width()) / 2, height() / 2 - s.height(), s.width(), s.height());
    update();
}

void LoadingOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_mask)
        p.fillRect(rect(), QColor(0, 0, 0, 0x80));
    const QSize spin = m_spinner ? m_spinner->sizeHint() : QSize(48, 48);
    if (m_spinner)
        m_spinner->move((width() - spin.width()) / 2, height() / 2 - spin.height());
    // The box is 160 units wide and runs from 16 units above the spinner to 40 units below the
    // centre. With a spinner 48 high, the box is 104 high, and the text band from centre+4 to
    // centre+32 lies inside it.
    const QRectF box(width() / 2.0 - Scaled::v(80), height() / 2.0 - spin.height() - Scaled::v(16),
                     Scaled::v(160), spin.height() + Scaled::v(56));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 0xB3));
    p.drawRoundedRect(box, 6, 6);
    // The tick takes the spinner's place, since setup hides the spinner for success.
    if (m_success)
        Glyphs::paint(p, QRectF(width() / 2.0 - spin.width() / 2.0, height() / 2.0 - spin.height(),
                                spin.width(), spin.height()),
                      Glyphs::TickCircle, Qt::white);
    m_spinner->raise();
    QFont f = font();
    f.setPixelSize(std::max(1, Scaled::px(ControlsEnv::fontSize(ControlsEnv::FontSize::Default))));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(box.left(), height() / 2.0 + Scaled::v(4), box.width(), Scaled::v(28)),
               Qt::AlignCenter, m_text);
}

bool LoadingOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && m_dismissOnTap) {
        auto *w = qobject_cast<QWidget *>(watched);
        if (w && w->window() == window())
            QMetaObject::invokeMethod(this, [this] { dismiss(this); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void LoadingOverlay::mousePressEvent(QMouseEvent *e)
{
    // Accepted so that a press on the mask does not reach the widgets below it.
    e->accept();
    if (m_dismissOnTap)
        dismiss(this);
}
