/*
 * Keeps at most one toast per process, on the home page's window. showWidget removes the toast
 * held in s_holder and wraps the new box in a click-through CustomToast that covers the window
 * through the overlay. The box is placed by its Placer again on every resize. Each toast fades in
 * over 300 ms and starts its stay timer at the same moment, then plays the fade backwards and
 * removes itself from the overlay when that ends.
 */
#include "app/controls/notices/custom_toast.h"
#include "app/controls/base/paint_util.h"

#include "app/controls/base/controls_env.h"
#include "app/controls/base/overlay.h"
#include "app/controls/base/placement.h"
#include "app/controls/base/scaled.h"

#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QVBoxLayout>

QPointer<CustomToast> CustomToast::s_holder;

namespace {
class ToastBox : public QWidget
{
public:
    ToastBox(const QString &text, QColor fill, double radius, QMargins pad)
        : m_fill(fill), m_radius(radius)
    {
        auto *lay = new QVBoxLayout(this);
        lay->setContentsMargins(pad);
        auto *label = new MyLabel(text, ControlsEnv::fontSize(ControlsEnv::FontSize::Default),
                                  Qt::white);
        label->setObjectName(QStringLiteral("toastText"));
        lay->addWidget(label);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        PaintUtil::drawPanel(p, QRectF(rect()), m_radius, m_fill, Qt::transparent, 0);
    }

private:
    QColor m_fill;
    double m_radius;
};
} // namespace

CustomToast *CustomToast::current() { return s_holder.data(); }

void CustomToast::showCenterTips(const QString &text, QPointF offset)
{
    auto *box = new ToastBox(text, QColor::fromRgba(0xFF33383E), 4,
                             Scaled::toMargins(QMarginsF(9, 12, 9, 12)));
    showWidget(box, [offset](QSize area, QSize s) {
        // Every placement computes the point from the caller's offset and the current size.
        const QPointF centre = Placement::toastCentre(offset, QSizeF(area));
        return Placement::anchoredPosition(centre, QSizeF(area), QSizeF(s), QPointF(0, 0), 0)
            .toPoint();
    });
}

void CustomToast::showWidget(QWidget *box, Placer place, int stayMs)
{
    QWidget *home = ControlsEnv::homePage();
    // The box is owned from the call on: without a home page it is deleted and nothing shows.
    if (!home) {
        delete box;
        return;
    }
    if (s_holder) {
        Overlay::of(s_holder)->remove(s_holder);
        s_holder = nullptr;
    }
    auto *toast = new CustomToast(box, std::move(place), stayMs, home->window());
    s_holder = toast;
    Overlay::of(home)->insert(toast, true);
    toast->place();
}

CustomToast::CustomToast(QWidget *box, Placer place, int stayMs, QWidget *window)
    : QWidget(window), m_box(box), m_place(std::move(place))
{
    // The toast never takes a click: what lies below stays usable.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    box->setParent(this);
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_opacity = new QGraphicsOpacityEffect(this);
    m_opacity->setOpacity(0);
    // The effect sits on the box, not on the toast, so only the box fades.
    box->setGraphicsEffect(m_opacity);
    m_fade = new QVariantAnimation(this);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->setDuration(300);
    connect(m_fade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { m_opacity->setOpacity(v.toDouble()); });
    // Only the backward run, the fade-out, removes the toast; the end of the fade-in does nothing.
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        if (m_fade->direction() == QAbstractAnimation::Backward) {
            // Only the toast still held is cleared, so an older toast ending late leaves a newer
            // holder in place.
            if (s_holder == this)
                s_holder = nullptr;
            Overlay::of(this)->remove(this);
        }
    });
    m_fade->start();
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_fade->setDirection(QAbstractAnimation::Backward);
        m_fade->start();
    });
    // stayMs counts from construction, fade-in included: with the default 2000 the fade-out starts
    // 2 s after the toast appears and ends 300 ms later.
    m_timer->start(stayMs);
}

void CustomToast::resizeEvent(QResizeEvent *) { place(); }

void CustomToast::place()
{
    const QSize s = preferredSize(m_box);
    const QPoint topLeft = m_place ? m_place(size(), s)
                                   : QPoint((width() - s.width()) / 2, (height() - s.height()) / 2);
    m_box->setGeometry(QRect(topLeft, s));
}
