/*
 * Builds a vertical column of panels whose bodies open and close by animating their maximum
 * height. For each panel the list constructor lays out a gap widget, a divider and an
 * ExpansionSlice, and after every state change applyGaps reads all slices' states, resizes the
 * gaps through ExpansionMath and shows dividers only between touching slices. A header tap never
 * changes state itself: the slice's event filter passes the index and current state to the list's
 * callback, and the owner must call setExpanded, which animates the body and the rotating
 * MyExpandIcon arrow and then re-runs applyGaps.
 */
#include "app/controls/expansion_panel_list.h"

#include "app/controls/base/controls_env.h"
#include "app/controls/base/glyphs.h"
#include "app/controls/base/paint_util.h"
#include "app/controls/base/scaled.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace ExpansionMath {

// Index 0 and out-of-range indices give 0. Example: states {false, true} give 16 at i=1, while
// {true, true} give 0 at i=1 because the panel above is open too.
double gapBefore(const QList<bool> &e, int i)
{
    return i > 0 && i < e.size() && e[i] && !e[i - 1] ? 16 : 0;
}

// The last index gives 0 because i+1 must be in range. Example: {true, false} give 8 at i=0, and
// {false, true} give 0 at i=0.
double gapAfter(const QList<bool> &e, int i)
{
    return i >= 0 && i + 1 < e.size() && e[i] ? 8 : 0;
}

} // namespace ExpansionMath

// m_turns starts at its end value, so a panel that starts open shows the turned arrow without
// animating.
MyExpandIcon::MyExpandIcon(bool expanded, QWidget *parent)
    : QWidget(parent), m_expanded(expanded), m_turns(expanded ? 0.5 : 0)
{
    // Clicks pass through to the header that holds the icon, where the slice's event filter
    // handles them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_anim = new QVariantAnimation(this);
    m_anim->setDuration(200);
    m_anim->setEasingCurve(PaintUtil::fastOutSlowIn());
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_turns = v.toDouble();
        update();
    });
    // Fixed to the scaled 14-pixel square from sizeHint.
    setFixedSize(sizeHint());
}

// The animation starts from the current m_turns, so reversing midway continues from the angle on
// screen. Example: at 0.3 turns while opening, closing runs 0.3→0 over 200 ms.
void MyExpandIcon::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    m_anim->stop();
    m_anim->setStartValue(m_turns);
    m_anim->setEndValue(expanded ? 0.5 : 0.0);
    m_anim->start();
}

QSize MyExpandIcon::sizeHint() const
{
    const int s = Scaled::px(Scaled::v(14));
    return {s, s};
}

void MyExpandIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Rotates about the centre: moves the origin there, turns by m_turns×360 degrees (0.5 gives
    // 180°), then moves back so the glyph is drawn in the widget's own rect.
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(m_turns * 360);
    p.translate(-width() / 2.0, -height() / 2.0);
    Glyphs::paint(p, QRectF(rect()), Glyphs::ChevronDown,
                  ControlsEnv::skin(ControlsEnv::SkinColor::TipFont));
}

// One panel: the header row (the whole row is the tap target) over a body whose height opens
// and closes.
class ExpansionSlice : public QWidget
{
public:
    // m_panel is a copy of the descriptor, and its content widget is placed in m_body's layout.
    ExpansionSlice(MyExpansionPanelList *list, int index, const MyExpansionPanel &panel)
        : m_list(list), m_index(index), m_panel(panel), m_expanded(panel.expanded)
    {
        auto *col = new QVBoxLayout(this);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        m_header = new QWidget;
        m_header->setCursor(Qt::PointingHandCursor);
        // The slice filters the header's events, so a release anywhere over the header, including
        // over its mouse-transparent views, reaches eventFilter.
        m_header->installEventFilter(this);
        m_headerRow = new QHBoxLayout(m_header);
        m_headerRow->setContentsMargins(0, 0, Scaled::px(Scaled::v(18)), 0);
        m_icon = new MyExpandIcon(m_expanded);
        rebuildHeader();
        m_headerRow->addWidget(m_icon, 0, Qt::AlignVCenter);
        col->addWidget(m_header);
        m_body = new QWidget;
        auto *bodyLay = new QVBoxLayout(m_body);
        bodyLay->setContentsMargins(0, 0, 0, 0);
        if (panel.content)
            bodyLay->addWidget(panel.content);
        col->addWidget(m_body);
        m_anim = new QVariantAnimation(this);
        // The duration comes from the list's m_ms, which is reachable because the list names this
        // class a friend.
        m_anim->setDuration(list->m_ms);
        m_anim->setEasingCurve(PaintUtil::fastOutSlowIn());
        // While animating, the body is clipped by a maximum height rounded to whole pixels.
        connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_body->setMaximumHeight(static_cast<int>(std::lround(v.toDouble())));
        });
        // At the end an open body loses its height cap so later content growth is not clipped, and
        // a closed body is hidden so it takes no layout space.
        connect(m_anim, &QVariantAnimation::finished, this, [this] {
            m_body->setMaximumHeight(m_expanded ? QWIDGETSIZE_MAX : 0);
            m_body->setVisible(m_expanded);
        });
        // The starting state is applied directly, without animation.
        m_body->setMaximumHeight(m_expanded ? QWIDGETSIZE_MAX : 0);
        m_body->setVisible(m_expanded);
    }

    // The body is shown first so it can be measured and seen while growing, and its sizeHint
    // height is the open target. Example: with a sizeHint of 120, opening runs 0→120; closing from
    // a current height of 120 runs 120→0, and the finished handler then hides it.
    void setExpanded(bool on)
    {
        if (on == m_expanded)
            return;
        m_expanded = on;
        // Rebuilt so buildHeader sees the new state.
        rebuildHeader();
        m_icon->setExpanded(on);
        m_body->setVisible(true);
        const double full = m_body->sizeHint().height();
        m_anim->stop();
        m_anim->setStartValue(on ? 0.0 : double(m_body->height()));
        m_anim->setEndValue(on ? full : 0.0);
        m_anim->start();
    }

    bool expanded() const { return m_expanded; }
    QWidget *header() const { return m_header; }
    QWidget *body() const { return m_body; }
    MyExpandIcon *icon() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // Fills the whole slice, header and body, with the panel's colour.
        p.fillRect(rect(), m_panel.fillColor);
    }
    // Header presses and releases are both consumed. Only a left release still inside the header
    // reports, and it passes the state before any change; the owner decides whether to call
    // setExpanded.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_header && event->type() == QEvent::MouseButtonRelease) {
            auto *me = static_cast<QMouseEvent *>(event);
            if (me->button() == Qt::LeftButton && m_header->rect().contains(me->position().toPoint())
                && m_list->m_onHeaderTap)
                m_list->m_onHeaderTap(m_index, m_expanded);
            return true;
        }
        if (watched == m_header && event->type() == QEvent::MouseButtonPress)
            return true;
        return QWidget::eventFilter(watched, event);
    }

private:
    // Deletes the previous header view and builds a new one from buildHeader for the current
    // state, or an empty widget when none is given. Its minimum height is raised to at least the
    // scaled 20, it is made mouse-transparent so taps reach the header's filter, and it goes in at
    // position 0 with stretch 1 so it fills the row left of the arrow.
    void rebuildHeader()
    {
        if (m_headerView) {
            m_headerRow->removeWidget(m_headerView);
            delete m_headerView;
        }
        m_headerView = m_panel.buildHeader ? m_panel.buildHeader(m_expanded) : new QWidget;
        m_headerView->setMinimumHeight(std::max(m_headerView->minimumHeight(),
                                                Scaled::px(Scaled::v(20))));
        m_headerView->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_headerRow->insertWidget(0, m_headerView, 1);
    }

    MyExpansionPanelList *m_list;
    int m_index;
    MyExpansionPanel m_panel;
    bool m_expanded;
    QWidget *m_header;
    QHBoxLayout *m_headerRow;
    QWidget *m_headerView = nullptr;
    MyExpandIcon *m_icon;
    QWidget *m_body;
    QVariantAnimation *m_anim;
};

// Each panel adds a gap, a divider and a slice in that order, so m_gaps, m_dividers and m_slices
// share indices. The trailing stretch keeps the panels packed at the top when the list is taller
// than they are.
MyExpansionPanelList::MyExpansionPanelList(const QList<MyExpansionPanel> &panels,
                                           std::function<void(int, bool)> onHeaderTap,
                                           int animationMs, QWidget *parent)
    : QWidget(parent), m_onHeaderTap(std::move(onHeaderTap)), m_ms(animationMs)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    for (int i = 0; i < panels.size(); ++i) {
        auto *gap = new QWidget;
        gap->setFixedHeight(0);
        m_gaps << gap;
        m_layout->addWidget(gap);
        auto *divider = new QWidget;
        divider->setFixedHeight(i > 0 ? 1 : 0);
        divider->setAutoFillBackground(true);
        QPalette pal = divider->palette();
        pal.setColor(QPalette::Window, ControlsEnv::skin(ControlsEnv::SkinColor::Line));
        divider->setPalette(pal);
        m_dividers << divider;
        m_layout->addWidget(divider);
        // The slice gets this list so it can reach m_onHeaderTap and m_ms.
        auto *slice = new ExpansionSlice(this, i, panels[i]);
        m_slices << slice;
        m_layout->addWidget(slice);
    }
    m_layout->addStretch();
    applyGaps();
}

QList<bool> MyExpansionPanelList::states() const
{
    QList<bool> s;
    for (auto *slice : m_slices)
        s << slice->expanded();
    return s;
}

// The gap before slice i adds the space slice i needs above it to the space slice i-1 needs below
// it. Example: states {true, false, true} give 0 at i=0, 0+8 at i=1 and 16+0 at i=2. Gaps change
// at once and are not animated.
void MyExpansionPanelList::applyGaps()
{
    const QList<bool> s = states();
    for (int i = 0; i < m_slices.size(); ++i) {
        const double gap = ExpansionMath::gapBefore(s, i)
                           + (i > 0 ? ExpansionMath::gapAfter(s, i - 1) : 0);
        m_gaps[i]->setFixedHeight(Scaled::px(Scaled::v(gap)));
        // A divider only joins slices that touch.
        m_dividers[i]->setVisible(i > 0 && gap == 0);
    }
}

// Out-of-range indices are ignored. The slice flips its state immediately, so applyGaps already
// sees the new value.
void MyExpansionPanelList::setExpanded(int index, bool expanded)
{
    if (index < 0 || index >= m_slices.size())
        return;
    m_slices[index]->setExpanded(expanded);
    applyGaps();
}

bool MyExpansionPanelList::isExpanded(int index) const
{
    return index >= 0 && index < m_slices.size() && m_slices[index]->expanded();
}

QWidget *MyExpansionPanelList::headerRow(int index) const { return m_slices.value(index)->header(); }
QWidget *MyExpansionPanelList::body(int index) const { return m_slices.value(index)->body(); }
MyExpandIcon *MyExpansionPanelList::icon(int index) const { return m_slices.value(index)->icon(); }

// Reads maximumHeight because setFixedHeight sets both the minimum and maximum height.
// Out-of-range indices give 0.
double MyExpansionPanelList::gapHeightBefore(int index) const
{
    return index >= 0 && index < m_gaps.size() ? m_gaps[index]->maximumHeight() : 0;
}
