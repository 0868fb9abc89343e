#include "app/controls/scroll_bar_style.h"

#include "app/controls/base/controls_env.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QStyleOptionSlider>

#include <cmath>

namespace {
constexpr int kCrossMargin = 2;
constexpr int kMinThumb = 48;
} // namespace

MyScrollBar::MyScrollBar(Qt::Orientation o, double thickness, QWidget *parent)
    : QScrollBar(o, parent), m_thickness(thickness)
{
    const int extent = static_cast<int>(std::ceil(thickness)) + 2 * kCrossMargin;
    // The sheet only sets the geometry (no arrows, minimum thumb length); the thumb itself is
    // painted in the current skin's colour.
    const QString axis = o == Qt::Vertical ? QStringLiteral("vertical")
                                           : QStringLiteral("horizontal");
    const QString along = o == Qt::Vertical ? QStringLiteral("min-height")
                                            : QStringLiteral("min-width");
    const QString across = o == Qt::Vertical ? QStringLiteral("width") : QStringLiteral("height");
    setStyleSheet(QStringLiteral("QScrollBar:%1{%2:%3px;background:transparent;border:none;"
                                 "margin:0}"
                                 "QScrollBar::handle:%1{%4:%5px;background:transparent}"
                                 "QScrollBar::add-line:%1,QScrollBar::sub-line:%1{width:0;"
                                 "height:0;border:none;background:transparent}"
                                 "QScrollBar::add-page:%1,QScrollBar::sub-page:%1{background:"
                                 "transparent}")
                      .arg(axis, across)
                      .arg(extent)
                      .arg(along)
                      .arg(kMinThumb));
}

QSize MyScrollBar::sizeHint() const
{
    const int extent = static_cast<int>(std::ceil(m_thickness)) + 2 * kCrossMargin;
    const QSize base = QScrollBar::sizeHint();
    return orientation() == Qt::Vertical ? QSize(extent, base.height())
                                         : QSize(base.width(), extent);
}

QRect MyScrollBar::thumbRect() const
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, this);
}

void MyScrollBar::paintEvent(QPaintEvent *)
{
    if (maximum() <= minimum())
        return;
    QRectF r = thumbRect();
    if (orientation() == Qt::Vertical)
        r = QRectF(r.left() + kCrossMargin, r.top(), m_thickness, r.height());
    else
        r = QRectF(r.left(), r.top() + kCrossMargin, r.width(), m_thickness);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ControlsEnv::skin(ControlsEnv::SkinColor::OutLine));
    const double rad = std::min(8.0, m_thickness / 2);
    p.drawRoundedRect(r, rad, rad);
}

void MyScrollBar::install(QAbstractScrollArea *area, double thickness)
{
    area->setVerticalScrollBar(new MyScrollBar(Qt::Vertical, thickness));
    area->setHorizontalScrollBar(new MyScrollBar(Qt::Horizontal, thickness));
}
