/*
 * Shows one model in two QTableViews side by side: the left one shows only column 0 and the right
 * one the other columns. Vertical scrolling is mirrored between the two through syncFrom, with a
 * guard against feedback. With scrollbars on, a separate MyScrollBar under the right part mirrors
 * the right view's inner horizontal bar. Three TableShadowStrips, one under each header and one at
 * the right part's left edge, get an alpha from the scroll offsets through TableMath each time
 * updateShadows runs. layoutViews sets the view and bar geometry, and layoutStrips places the
 * strips.
 */
#include "app/controls/data_table.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>

#include <algorithm>
#include <cmath>

namespace TableMath {

// Clamps the offset into [0, elevation]. With elevation 4, an offset of 10 gives 4, -3 gives 0 and
// 2 gives 2.
double elevationLevel(double offset, double elevation)
{
    if (offset > elevation)
        return elevation;
    return offset >= 0 ? offset : 0;
}

int shadowAlpha(double level, double elevation)
{
    // Integer alpha from 0 to 10, truncated: level 2 of 4 gives 5. An elevation of 0 gives 0 and
    // avoids a division by zero.
    return elevation > 0 ? static_cast<int>(10 * level / elevation) : 0;
}

} // namespace TableMath

// A strip of the shadow colour at its own alpha; it never takes input.
class TableShadowStrip : public QWidget
{
public:
    explicit TableShadowStrip(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setColor(const QColor &c)
    {
        if (c != m_color) {
            m_color = c;
            update();
        }
    }
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // A fully transparent strip paints nothing at all.
        if (m_color.alpha() == 0)
            return;
        QPainter p(this);
        p.fillRect(rect(), m_color);
    }

private:
    QColor m_color = Qt::transparent;
};

namespace {

// One side of the table: rows of a fixed height, a line between consecutive rows, a fill.
class SideView : public QTableView
{
public:
    SideView(std::optional<QColor> separator, QColor background)
        : m_separator(separator), m_background(background)
    {
        setFrameShape(QFrame::NoFrame);
        setShowGrid(false);
        setSelectionMode(QAbstractItemView::NoSelection);
        setFocusPolicy(Qt::NoFocus);
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        setWordWrap(false);
        verticalHeader()->hide();
        verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        horizontalHeader()->setHighlightSections(false);
        horizontalHeader()->setSectionsClickable(false);
        QPalette pal = palette();
        // The background is set through the palette's Base role.
        pal.setColor(QPalette::Base, background);
        setPalette(pal);
    }

protected:
    void paintEvent(QPaintEvent *e) override
    {
        QTableView::paintEvent(e);
        if (!m_separator || !model())
            return;
        // Filled one-pixel rows, not pen lines: a pen of width 1 goes through the stroker and
        // the span rasteriser, which cost more than the rest of the page put together.
        QPainter p(viewport());
        // The first visible row; -1 when there are no rows, which ends the painting.
        const int first = rowAt(0);
        if (first < 0)
            return;
        const int last = model()->rowCount() - 1;
        const int h = viewport()->height();
        // Between consecutive rows only, not after the last.
        for (int r = first; r < last; ++r) {
            // The last pixel row of row r. With 40-pixel rows starting at 0, row 0 gives y 39. The
            // loop stops once y passes the viewport.
            const int y = rowViewportPosition(r) + rowHeight(r) - 1;
            if (y > h)
                break;
            p.fillRect(QRect(0, y, viewport()->width(), 1), *m_separator);
        }
    }

private:
    std::optional<QColor> m_separator;
    QColor m_background;
};

} // namespace

HorizontalDataTable::HorizontalDataTable(QAbstractItemModel *model, const Args &args,
                                         QWidget *parent)
    : QWidget(parent), m_args(args), m_model(model)
{
    auto *left = new SideView(args.rowSeparator, args.leftBackgroundColor);
    auto *right = new SideView(args.rowSeparator, args.rightBackgroundColor);
    m_left = left;
    m_right = right;
    for (QTableView *v : {m_left, m_right}) {
        v->setParent(this);
        v->setModel(model);
        // Row and header heights are rounded to whole pixels and are the same in both views, so
        // their rows line up.
        v->verticalHeader()->setDefaultSectionSize(static_cast<int>(std::lround(args.rowHeight)));
        v->verticalHeader()->setMinimumSectionSize(1);
        v->horizontalHeader()->setFixedHeight(static_cast<int>(std::lround(args.headerHeight)));
        v->horizontalHeader()->setMinimumSectionSize(1);
        // The optional divider becomes a bottom border on the header, drawn in the colour's ARGB
        // name.
        if (args.headerDivider)
            v->horizontalHeader()->setStyleSheet(
                QStringLiteral("QHeaderView{border:none;border-bottom:1px solid %1}"
                               "QHeaderView::section{border:none;background:transparent}")
                    .arg(args.headerDivider->name(QColor::HexArgb)));
    }
    const int columns = model ? model->columnCount() : 0;
    m_left->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_left->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_left->setColumnWidth(0, static_cast<int>(std::lround(args.leftColumnWidth)));
    for (int c = 1; c < columns; ++c) {
        m_left->setColumnHidden(c, true);
        // Right columns take widths from rightColumnWidths[c - 1], or 80 when the list is short.
        // Three model columns with widths {120} give 120 for column 1 and 80 for column 2.
        const double w = c - 1 < args.rightColumnWidths.size() ? args.rightColumnWidths[c - 1]
                                                               : 80;
        m_right->setColumnWidth(c, static_cast<int>(std::lround(w)));
    }
    if (columns > 0)
        m_right->setColumnHidden(0, true);
    m_right->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (args.showScrollbars) {
        auto *vbar = new MyScrollBar(Qt::Vertical, args.verticalBarStyle.thickness);
        vbar->setAlwaysShown(args.verticalBarStyle.alwaysShown);
        m_right->setVerticalScrollBar(vbar);
        m_right->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_hbar = new MyScrollBar(Qt::Horizontal, args.horizontalBarStyle.thickness, this);
        m_hbar->setAlwaysShown(args.horizontalBarStyle.alwaysShown);
        QScrollBar *inner = m_right->horizontalScrollBar();
        // The mirror bar copies the inner bar's range and steps, then relays out, since whether it
        // shows depends on that range.
        connect(inner, &QScrollBar::rangeChanged, this, [this, inner](int lo, int hi) {
            m_hbar->setRange(lo, hi);
            m_hbar->setPageStep(inner->pageStep());
            m_hbar->setSingleStep(inner->singleStep());
            layoutViews();
        });
        // Two-way link: QScrollBar emits valueChanged only when the value actually changes, so the
        // pair settles instead of looping.
        connect(m_hbar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
        connect(inner, &QScrollBar::valueChanged, m_hbar, &QScrollBar::setValue);
    } else {
        m_right->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // Either view can drive the vertical scroll, for example by the wheel over the left part.
    connect(m_left->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int v) { syncFrom(m_left, v); });
    connect(m_right->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int v) { syncFrom(m_right, v); });
    connect(m_right->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { updateShadows(); });
    // The left list's bar has no handle to show, but its range must follow the model.
    m_leftHeaderShadow = new TableShadowStrip(m_left);
    m_rightHeaderShadow = new TableShadowStrip(m_right);
    m_sideShadow = new TableShadowStrip(this);
    updateShadows();
}

void HorizontalDataTable::setColumnDelegate(int column, QAbstractItemDelegate *delegate)
{
    (column == 0 ? m_left : m_right)->setItemDelegateForColumn(column, delegate);
}

double HorizontalDataTable::rightPartWidth() const
{
    double w = 0;
    // Sums only the configured widths.
    for (double c : m_args.rightColumnWidths)
        w += c;
    return w;
}

// Read from the left view; syncFrom keeps both views at the same value.
int HorizontalDataTable::verticalOffset() const { return m_left->verticalScrollBar()->value(); }

int HorizontalDataTable::horizontalOffset() const
{
    return m_right->horizontalScrollBar()->value();
}

void HorizontalDataTable::syncFrom(QTableView *driver, int value)
{
    // The follower's own change comes back here; the guard keeps it from driving in turn.
    if (m_syncing)
        return;
    m_syncing = true;
    // The follower's setValue comes back here while m_syncing is set and returns at once.
    QTableView *follower = driver == m_left ? m_right : m_left;
    follower->verticalScrollBar()->setValue(value);
    m_syncing = false;
    updateShadows();
}

int HorizontalDataTable::headerShadowAlpha() const
{
    // Example: elevation 4 and a vertical offset of 1 give level 1 and an alpha of 2.
    return TableMath::shadowAlpha(TableMath::elevationLevel(verticalOffset(), m_args.elevation),
                                  m_args.elevation);
}

double HorizontalDataTable::sideShadowWidth() const
{
    // The side strip widens with the horizontal offset, up to the elevation in pixels.
    return TableMath::elevationLevel(horizontalOffset(), m_args.elevation);
}

int HorizontalDataTable::sideShadowAlpha() const
{
    return TableMath::shadowAlpha(sideShadowWidth(), m_args.elevation);
}

void HorizontalDataTable::updateShadows()
{
    QColor header = m_args.shadowColor;
    // Both header strips share one colour, since the views scroll vertically together.
    header.setAlpha(headerShadowAlpha());
    m_leftHeaderShadow->setColor(header);
    m_rightHeaderShadow->setColor(header);
    QColor side = m_args.shadowColor;
    side.setAlpha(sideShadowAlpha());
    m_sideShadow->setColor(side);
    layoutStrips();
}

void HorizontalDataTable::layoutStrips()
{
    // The strips were made after the views, so they already stack above them; only their
    // geometry follows, and only when it changes (a move would repaint what lies below).
    auto place = [](QWidget *w, const QRect &r) {
        if (w->geometry() != r)
            w->setGeometry(r);
    };
    // The strip height is the elevation rounded to whole pixels.
    const int strip = static_cast<int>(std::lround(m_args.elevation));
    for (auto [view, shadow] : {std::pair{m_left, m_leftHeaderShadow},
                                std::pair{m_right, m_rightHeaderShadow}})
        place(shadow, QRect(0, view->horizontalHeader()->height(), view->viewport()->width(), strip));
    // The side strip starts at the left view's right edge, rounded up in width, and is as tall as
    // the left view.
    place(m_sideShadow, QRect(m_left->width(), 0, static_cast<int>(std::ceil(sideShadowWidth())),
                              m_left->height()));
}

void HorizontalDataTable::layoutViews()
{
    // The left part never gets more than the whole widget's width.
    const int lw = std::min(width(), static_cast<int>(std::lround(m_args.leftColumnWidth)));
    int barH = 0;
    if (m_hbar) {
        // The bar shows and takes height only when its range has room to scroll.
        const bool needed = m_hbar->maximum() > m_hbar->minimum();
        barH = needed ? m_hbar->sizeHint().height() : 0;
        m_hbar->setVisible(needed);
        m_hbar->setGeometry(lw, height() - barH, std::max(0, width() - lw), barH);
    }
    // Both views get the height that is left above the bar.
    const int h = std::max(0, height() - barH);
    if (m_left->geometry() != QRect(0, 0, lw, h))
        m_left->setGeometry(0, 0, lw, h);
    if (m_right->geometry() != QRect(lw, 0, std::max(0, width() - lw), h))
        m_right->setGeometry(lw, 0, std::max(0, width() - lw), h);
    layoutStrips();
}

void HorizontalDataTable::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Every resize redoes the view, bar and strip geometry.
    layoutViews();
}
