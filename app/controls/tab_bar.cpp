/*
 * Runs a tab strip whose selection moves along an animated fractional value. The controller holds
 * the selected index, the one before it, and a value that eases from the old index to the new over
 * 300 ms; it signals each step, and it signals the index both when a change starts and when it
 * ends. The bar puts a fixed-width row of labels in a scroll area with hidden scrollbars. The row
 * paints each label's size, weight and colour and the sliding underline from that value through
 * the TabMath functions, which all work on a list of tab edges. Taps go through the bar to the
 * controller, a new index scrolls the strip to centre its tab, and the wheel moves the strip 20
 * pixels per event.
 */
#include "app/controls/tab_bar.h"

#include "app/controls/base/controls_env.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QFontMetricsF>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace TabMath {

// Example: a tab from x 100 to 200 with no insets and an indicator 20 wide and 3 thick gives x 140
// to 160 in the bottom 3 pixels.
QRectF underlineRect(const QRectF &tab, const MyUnderlineTabIndicator &ind)
{
    const QRectF r = tab.marginsRemoved(ind.insets);
    const double cx = r.center().x();
    return QRectF(cx - ind.width / 2, r.bottom() - ind.stroke, ind.width, ind.stroke);
}

// offsets holds the n + 1 edges of n tabs, so tab i spans offsets[i] to offsets[i + 1]; an index
// outside that range gives 0.
double centerOf(const QVector<double> &offsets, int i)
{
    if (i < 0 || i + 1 >= offsets.size())
        return 0;
    return (offsets[i] + offsets[i + 1]) / 2;
}

double centredOffset(const QVector<double> &offsets, int i, double viewport, double minExtent,
                     double maxExtent)
{
    // Puts tab i's centre in the middle of the viewport, kept within the scroll range; the max
    // keeps the upper bound from falling below the lower one, which std::clamp does not allow.
    // Example: edges 0, 80, 200, 300, tab 1 and a viewport 100 wide give 140 - 50 = 90.
    return std::clamp(centerOf(offsets, i) - viewport / 2, minExtent,
                      std::max(minExtent, maxExtent));
}

QRectF indicatorRect(const QVector<double> &offsets, int index, double value, double height)
{
    // Fewer than two edges means there are no tabs, and the result is an empty rectangle.
    const int maxTab = static_cast<int>(offsets.size()) - 2;
    if (maxTab < 0)
        return {};
    auto rectOf = [&](int i) { return QRectF(offsets[i], 0, offsets[i + 1] - offsets[i], height); };
    // The rectangle is blended between the two whole tabs around value, counting from the tab on
    // the side the value comes from. Example: at 1.25 heading to 3, from is 1, to is 2 and t is
    // 0.25; heading to 0, from is 2, to is 1 and t is 0.75. Both give the point a quarter of the
    // way from tab 1 to tab 2. At a whole value t is 0, and the result is that tab's own
    // rectangle.
    const bool ahead = index > value;
    int from = std::clamp(static_cast<int>(ahead ? std::floor(value) : std::ceil(value)), 0, maxTab);
    int to = std::clamp(ahead ? from + 1 : from - 1, 0, maxTab);
    const double t = std::abs(value - from);
    const QRectF a = rectOf(from), b = rectOf(to);
    return QRectF(a.left() + (b.left() - a.left()) * t, 0,
                  a.width() + (b.width() - a.width()) * t, height);
}

double wheelOffset(QPoint angleDelta, double pixels, double maxExtent)
{
    // Qt's wheel delta is positive when the wheel turns away from the user (content moves
    // back), so a negative delta moves towards the strip's end.
    const int d = angleDelta.y() != 0 ? angleDelta.y() : angleDelta.x();
    if (d == 0)
        return pixels;
    // Each event moves a fixed 20 pixels whatever the size of the delta, stopping at the end of
    // the range or at 0.
    if (d < 0)
        return std::min(pixels + 20, std::max(0.0, maxExtent));
    return std::max(pixels - 20, 0.0);
}

double selectedness(int i, int index, int previous, double value, bool changing, int count)
{
    if (count <= 0)
        return 0;
    // During a change only the old and new tabs light up, sharing one unit by how far the value
    // still is from the new one. Example: going from 0 to 2 at value 0.5, t is 0.75, so tab 0 gets
    // 0.75, tab 2 gets 0.25, and tab 1, which the value passes over, gets 0.
    if (changing) {
        const double span = std::abs(index - previous);
        const double t = span > 0 ? std::clamp(std::abs(value - index) / span, 0.0, 1.0) : 0;
        if (i == index)
            return 1 - t;
        if (i == previous)
            return t;
        return 0;
    }
    // Otherwise each tab at the index or next to it is lit by its closeness to the value, which is
    // clamped into the tabs.
    if (std::abs(i - index) > 1)
        return 0;
    const double v = std::clamp(value, 0.0, double(count - 1));
    return 1 - std::min(1.0, std::abs(v - i));
}

} // namespace TabMath

// The count is kept at 0 or more and the first index is clamped into it, giving 0 when there are
// no tabs.
MyTabController::MyTabController(int count, int initialIndex, QObject *parent)
    : QObject(parent), m_count(std::max(0, count)),
      m_index(std::clamp(initialIndex, 0, std::max(0, m_count - 1))), m_previous(m_index),
      m_value(m_index)
{
    m_anim = new QVariantAnimation(this);
    m_anim->setDuration(300);
    QEasingCurve ease(QEasingCurve::BezierSpline);
    ease.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1), QPointF(1, 1));
    m_anim->setEasingCurve(ease);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_value = v.toDouble();
        emit valueChanged(m_value);
    });
    // At the end the value snaps exactly onto the index, and indexChanged fires a second time for
    // the same index.
    connect(m_anim, &QVariantAnimation::finished, this, [this] {
        m_changing = false;
        m_value = m_index;
        emit valueChanged(m_value);
        emit indexChanged();
    });
}

void MyTabController::animateTo(int index)
{
    if (m_count == 0)
        return;
    index = std::clamp(index, 0, m_count - 1);
    if (index == m_index)
        return;
    // The animation starts from the current value, so a change made during an animation carries on
    // from where the indicator is; previous becomes the last target, not the tab the value is at.
    m_previous = m_index;
    m_index = index;
    m_changing = true;
    m_anim->stop();
    m_anim->setStartValue(m_value);
    m_anim->setEndValue(double(index));
    // Listeners already see the new index, with indexIsChanging true, before the first step.
    emit indexChanged();
    m_anim->start();
}

double MyTabController::changeProgress() const
{
    // While a change runs, this is the share of the way still to go: 1 at the start and 0 at the
    // end, so going from 0 to 2 at value 0.5 it is 0.75. Otherwise it is the distance from the
    // index, capped at 1.
    if (m_changing) {
        const double span = std::abs(m_index - m_previous);
        return span > 0 ? std::abs(m_value - m_index) / span : 0;
    }
    return std::clamp(std::abs(m_index - m_value), 0.0, 1.0);
}

// The row of labels and the indicator, as wide as its tabs together.
class TabStripRow : public QWidget
{
public:
    // The row becomes the scroll area's child once it is set as the area's widget; mouse tracking
    // lets the cursor follow the tabs without a button held.
    explicit TabStripRow(MyTabBar *bar) : QWidget(nullptr), m_bar(bar) { setMouseTracking(true); }

    QFont fontFor(const MyTabBar::LabelStyle &s) const
    {
        QFont f(ControlsEnv::fontFamily());
        f.setPixelSize(std::max(1, static_cast<int>(std::lround(s.pixelSize))));
        f.setWeight(static_cast<QFont::Weight>(s.weight));
        return f;
    }

    void relayout()
    {
        const auto &a = m_bar->m_args;
        offsets.clear();
        double x = 0;
        offsets.push_back(x);
        for (const QString &t : a.tabs) {
            const double w = std::max(QFontMetricsF(fontFor(a.labelStyle)).horizontalAdvance(t),
                                      QFontMetricsF(fontFor(a.unselectedLabelStyle))
                                          .horizontalAdvance(t));
            // Each tab is as wide as its label in the wider of the two styles, so the layout does
            // not shift while labels grow and shrink. Example: a label 30 wide when selected and
            // 26 when not, with 16 pixels of padding on each side, takes 62.
            x += std::ceil(w) + a.labelPadding.left() + a.labelPadding.right();
            offsets.push_back(x);
        }
        // Only the height of the bar's size hint is used here, and it does not depend on the row.
        setFixedSize(static_cast<int>(std::ceil(x)), m_bar->sizeHint().height());
    }

    int tabAt(double x) const
    {
        // The ranges are half-open, so a point on a shared edge belongs to the tab on its right; a
        // point outside every tab gives -1.
        for (int i = 0; i + 1 < offsets.size(); ++i)
            if (x >= offsets[i] && x < offsets[i + 1])
                return i;
        return -1;
    }

    QVector<double> offsets;

protected:
    void mouseMoveEvent(QMouseEvent *e) override
    {
        setCursor(tabAt(e->position().x()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        m_pressed = e->button() == Qt::LeftButton ? tabAt(e->position().x()) : -1;
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        const int i = tabAt(e->position().x());
        // A tap counts only when the left button is pressed and released over the same tab and the
        // release lies inside the row.
        if (i >= 0 && i == m_pressed && rect().contains(e->position().toPoint()))
            m_bar->handleTap(i);
        m_pressed = -1;
    }
    void paintEvent(QPaintEvent *) override
    {
        const auto &a = m_bar->m_args;
        const MyTabController *c = m_bar->m_controller;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double labelsBottom = height() - a.indicatorWeight;
        for (int i = 0; i < a.tabs.size(); ++i) {
            // s runs from 0 to 1 and blends the label from the unselected style to the selected
            // one: size and each colour channel change linearly, and the weight switches at
            // halfway.
            const double s = TabMath::selectedness(i, c->index(), c->previousIndex(), c->value(),
                                                   c->indexIsChanging(), int(a.tabs.size()));
            MyTabBar::LabelStyle st;
            st.pixelSize = a.unselectedLabelStyle.pixelSize
                           + (a.labelStyle.pixelSize - a.unselectedLabelStyle.pixelSize) * s;
            st.weight = s >= 0.5 ? a.labelStyle.weight : a.unselectedLabelStyle.weight;
            auto mix = [s](int u, int v) { return static_cast<int>(std::lround(u + (v - u) * s)); };
            const QColor u = a.unselectedLabelColor, l = a.labelColor;
            p.setPen(QColor(mix(u.red(), l.red()), mix(u.green(), l.green()),
                            mix(u.blue(), l.blue()), mix(u.alpha(), l.alpha())));
            p.setFont(fontFor(st));
            const QRectF cell(offsets[i] + a.labelPadding.left(), a.labelPadding.top(),
                              offsets[i + 1] - offsets[i] - a.labelPadding.left()
                                  - a.labelPadding.right(),
                              labelsBottom - a.labelPadding.top() - a.labelPadding.bottom());
            p.drawText(cell, Qt::AlignCenter, a.tabs[i]);
        }
        if (a.indicator && !a.tabs.isEmpty()) {
            // The indicator's tab rectangle spans the full height, and the underline sits at its
            // bottom within the insets.
            const QRectF tab = TabMath::indicatorRect(offsets, c->index(), c->value(), height());
            const QRectF line = TabMath::underlineRect(tab, *a.indicator);
            QPen pen(a.indicator->color, a.indicator->stroke);
            pen.setCapStyle(Qt::RoundCap);
            p.setPen(pen);
            // Shrunk by half the stroke on each side, so the round caps end exactly at the
            // line's width.
            const QRectF in = line.adjusted(a.indicator->stroke / 2, a.indicator->stroke / 2,
                                            -a.indicator->stroke / 2, -a.indicator->stroke / 2);
            p.drawLine(QPointF(in.left(), in.bottom()), QPointF(in.right(), in.bottom()));
        }
    }

private:
    MyTabBar *m_bar;
    int m_pressed = -1;
};

MyTabBar::MyTabBar(MyTabController *controller, const Args &args, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_args(args), m_stripIndex(controller->index())
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    m_scrollAnim = new QVariantAnimation(this);
    m_scrollAnim->setDuration(300);
    QEasingCurve ease(QEasingCurve::BezierSpline);
    ease.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1), QPointF(1, 1));
    m_scrollAnim->setEasingCurve(ease);
    connect(m_scrollAnim, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { jumpTo(v.toDouble()); });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // With no tabs there is no scroll area and no row; the methods that use them check for them
    // first.
    if (args.tabs.isEmpty())
        return; // a blank box of the bar's height
    m_area = new QScrollArea(this);
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row keeps its own fixed width, so a row wider than the bar scrolls sideways instead of
    // being squeezed.
    m_area->setWidgetResizable(false);
    // The strip shows whatever lies behind the bar.
    m_area->setAutoFillBackground(false);
    m_area->viewport()->setAutoFillBackground(false);
    m_row = new TabStripRow(this);
    m_row->relayout();
    m_area->setWidget(m_row);
    m_row->setAutoFillBackground(false); // the scroll area turns it on
    m_area->viewport()->installEventFilter(this);
    m_area->installEventFilter(this);
    lay->addWidget(m_area);
    connect(controller, &MyTabController::valueChanged, m_row, [this] { m_row->update(); });
    // indexChanged arrives both when a change starts and when it ends; comparing with m_stripIndex
    // scrolls the strip only once for each new index.
    connect(controller, &MyTabController::indexChanged, this, [this] {
        if (m_controller->index() != m_stripIndex) {
            m_stripIndex = m_controller->index();
            scrollToCurrent(true);
        }
        m_row->update();
    });
}

QSize MyTabBar::sizeHint() const
{
    // 46 pixels for the labels plus the indicator band, rounded up: a weight of 2 gives 48.
    const int h = static_cast<int>(std::ceil(46 + m_args.indicatorWeight));
    return QSize(m_row ? m_row->width() : 0, h);
}

QVector<double> MyTabBar::tabOffsets() const { return m_row ? m_row->offsets : QVector<double>{}; }

double MyTabBar::scrollPixels() const
{
    return m_area ? m_area->horizontalScrollBar()->value() : 0;
}

double MyTabBar::maxScrollExtent() const
{
    return m_area ? m_area->horizontalScrollBar()->maximum() : 0;
}

void MyTabBar::jumpTo(double pixels)
{
    if (m_area)
        m_area->horizontalScrollBar()->setValue(static_cast<int>(std::lround(pixels)));
}

void MyTabBar::handleTap(int index)
{
    // The controller changes first, so onTap already sees the new index; tapping the selected tab
    // leaves the controller as it is but still calls onTap.
    m_controller->animateTo(index);
    if (m_args.onTap)
        m_args.onTap(index);
}

void MyTabBar::scrollToCurrent(bool animate)
{
    if (!m_area)
        return;
    const double target = TabMath::centredOffset(m_row->offsets, m_stripIndex,
                                                 m_area->viewport()->width(), 0,
                                                 maxScrollExtent());
    // Stopping first lets a new target replace a running scroll, and the animated scroll starts
    // from where the strip is now.
    m_scrollAnim->stop();
    if (!animate) {
        jumpTo(target);
        return;
    }
    m_scrollAnim->setStartValue(scrollPixels());
    m_scrollAnim->setEndValue(target);
    m_scrollAnim->start();
}

void MyTabBar::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (m_area && !m_placed && m_area->viewport()->width() > 0) {
        // The first real viewport places the strip on the selected tab without animation.
        m_placed = true;
        m_area->widget()->setFixedHeight(height());
        // This is deferred to the event loop, so the scroll runs after this resize has been
        // handled.
        QMetaObject::invokeMethod(this, [this] { scrollToCurrent(false); }, Qt::QueuedConnection);
    }
}

bool MyTabBar::eventFilter(QObject *watched, QEvent *event)
{
    if (m_area && (watched == m_area->viewport() || watched == m_area)
        && event->type() == QEvent::Wheel) {
        auto *we = static_cast<QWheelEvent *>(event);
        // A running animated scroll is stopped so that it does not pull the strip back. Returning
        // true keeps the scroll area from also handling the wheel itself.
        m_scrollAnim->stop();
        jumpTo(TabMath::wheelOffset(we->angleDelta(), scrollPixels(), maxScrollExtent()));
        we->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
