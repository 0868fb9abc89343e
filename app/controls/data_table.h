#pragma once
// A table whose first column stays in place while the others scroll sideways, and whose header
// stays on top while the rows scroll: two table views over the owner's one model (the left one
// shows column 0 only, the right one the rest), kept at the same vertical offset without echo.
// Faint shadow strips appear under the headers once the rows scroll and at the left column's
// edge once the right part scrolls sideways. Rows are painted on demand by the views' delegates,
// so thousands of rows cost only what is visible. The model stays the owner's.

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <optional>

#include "app/controls/scroll_bar_style.h"

class QAbstractItemDelegate;
class QAbstractItemModel;
class QTableView;
class TableShadowStrip;

namespace TableMath {
// The shadow's level for a scroll offset: 0 at or below 0, the offset up to `elevation`.
double elevationLevel(double offset, double elevation = 3);
// The strip's alpha for a level: the integer part of 10 x level / elevation (0 to 10).
int shadowAlpha(double level, double elevation = 3);
} // namespace TableMath

class HorizontalDataTable : public QWidget
{
    Q_OBJECT
public:
    struct Args {
        double leftColumnWidth = 100;
        // Widths of the right part's columns (model columns 1..n); their sum is the right
        // part's full width.
        QList<double> rightColumnWidths;
        double rowHeight = 32;
        double headerHeight = 32;
        // A line between consecutive rows, none without a colour.
        std::optional<QColor> rowSeparator;
        std::optional<QColor> headerDivider;
        double elevation = 3;
        QColor shadowColor = QColor(0, 0, 0, 138);
        QColor leftBackgroundColor = Qt::white;
        QColor rightBackgroundColor = Qt::white;
        ScrollbarStyle verticalBarStyle;
        ScrollbarStyle horizontalBarStyle;
        bool showScrollbars = true;
    };
    HorizontalDataTable(QAbstractItemModel *model, const Args &args, QWidget *parent = nullptr);

    QTableView *leftView() const { return m_left; }
    QTableView *rightView() const { return m_right; }
    // The owner's row painters, for both views.
    void setColumnDelegate(int column, QAbstractItemDelegate *delegate);
    double rightPartWidth() const;
    int verticalOffset() const;
    int horizontalOffset() const;
    // Strength of the strips as painted: header strips and the side strip's width and alpha.
    int headerShadowAlpha() const;
    double sideShadowWidth() const;
    int sideShadowAlpha() const;

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void syncFrom(QTableView *driver, int value);
    void updateShadows();
    void layoutStrips();
    void layoutViews();

    Args m_args;
    QPointer<QAbstractItemModel> m_model;
    QTableView *m_left;
    QTableView *m_right;
    TableShadowStrip *m_leftHeaderShadow;
    TableShadowStrip *m_rightHeaderShadow;
    TableShadowStrip *m_sideShadow;
    // The sideways bar under the right part only, so both views keep the same height.
    MyScrollBar *m_hbar = nullptr;
    bool m_syncing = false;
};
