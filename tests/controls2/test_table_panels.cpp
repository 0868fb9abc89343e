// The frozen-column table, the expansion list and the date panel.

#include "controls/controls_fixture.h"
#include "table_model.h"

#include "app/controls/data_table.h"
#include "app/controls/date_select_panel.h"
#include "app/controls/expansion_panel_list.h"

#include <QtCore/QTimeZone>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>

using namespace controls_test;

TEST(TableMath, ShadowStrengthFollowsTheOffset)
{
    // Offsets at or below 0 give level 0. Each pixel then adds one level up to a cap of 3, so 250
    // gives the same level as 3. Levels 0 to 3 map to alphas 0, 3, 6 and 10.
    struct Case { double offset; double level; int alpha; };
    const Case cases[] = {{-5, 0, 0}, {0, 0, 0}, {1, 1, 3}, {2, 2, 6}, {3, 3, 10}, {250, 3, 10}};
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(TableMath::elevationLevel(c.offset), c.level) << c.offset;
        EXPECT_EQ(TableMath::shadowAlpha(TableMath::elevationLevel(c.offset)), c.alpha) << c.offset;
    }
    // A second argument of 0 gives alpha 0 even at level 2.
    EXPECT_EQ(TableMath::shadowAlpha(2, 0), 0);
}

TEST(ExpansionMath, GapsAroundOpenPanels)
{
    // The panels are open, open, closed, open, closed, open, so every pairing of open and closed
    // neighbours appears at least once.
    const QList<bool> e{true, true, false, true, false, true};
    // An open first panel has nothing above it; two open neighbours one gap of 8.
    EXPECT_EQ(ExpansionMath::gapBefore(e, 0), 0);
    EXPECT_EQ(ExpansionMath::gapAfter(e, 0) + ExpansionMath::gapBefore(e, 1), 8);
    // Open then closed: 8.
    EXPECT_EQ(ExpansionMath::gapAfter(e, 1) + ExpansionMath::gapBefore(e, 2), 8);
    // Closed then open: 16.
    EXPECT_EQ(ExpansionMath::gapAfter(e, 2) + ExpansionMath::gapBefore(e, 3), 16);
    // An open last panel has nothing below it.
    EXPECT_EQ(ExpansionMath::gapAfter(e, 5), 0);
}

// The grid starts on the Sunday on or before the 1st, which is the 1st itself when the month
// begins on a Sunday. From there 42 cells must reach the month's last day.
TEST(DateMath, GridAndMonthSteps)
{
    // September 2024 begins on a Sunday; June 2024 on a Saturday.
    EXPECT_EQ(DateMath::gridStart(2024, 9), QDate(2024, 9, 1));
    EXPECT_EQ(DateMath::gridStart(2024, 6), QDate(2024, 5, 26));
    // February of a leap year holds the 29th inside its 42 cells.
    const QDate start = DateMath::gridStart(2024, 2);
    EXPECT_LE(start.daysTo(QDate(2024, 2, 29)), 41);
    // Month steps wrap the year both ways.
    EXPECT_EQ(DateMath::stepMonth(2024, 12, 1), std::make_pair(2025, 1));
    EXPECT_EQ(DateMath::stepMonth(2024, 1, -1), std::make_pair(2023, 12));
    EXPECT_EQ(DateMath::title(2024, 3), QStringLiteral("2024年3月"));
}

// Sets the process time zone to several zones. The display day must come only from the epoch
// seconds and the explicit offset passed in, so every zone gives the same two answers.
TEST(DateMath, DisplayDayDoesNotDependOnTheMachineZone)
{
    // 2024-03-31 17:30 UTC is 2024-04-01 01:30 in Beijing.
    const qint64 t = QDateTime(QDate(2024, 3, 31), QTime(17, 30), QTimeZone::utc())
                         .toSecsSinceEpoch();
    // isNull tells an unset TZ from an empty one, so the original value is restored exactly and
    // later tests keep the machine's zone.
    const QByteArray oldTz = qgetenv("TZ");
    for (const char *tz : {"UTC", "America/New_York", "Asia/Tokyo"}) {
        qputenv("TZ", tz);
        EXPECT_EQ(DateMath::displayDay(t, 0), QDate(2024, 4, 1)) << tz;
        // A display zone 9 hours behind Beijing is still on the 31st.
        EXPECT_EQ(DateMath::displayDay(t, -9 * 3600), QDate(2024, 3, 31)) << tz;
    }
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
}

namespace {
// An empty subclass gives these tests their own suite name while reusing the fixture.
class PanelsTest : public ControlsTest
{
};
} // namespace

TEST_F(PanelsTest, TableKeepsBothListsInStepAndShowsTheStrips)
{
    // 5000 rows of 12 columns: column 0 goes in the 100-wide left view and the other 11, each 90
    // wide, go in the right view.
    QuoteLikeModel model(5000, 12);
    HorizontalDataTable::Args a;
    a.leftColumnWidth = 100;
    for (int c = 1; c < 12; ++c)
        a.rightColumnWidths << 90;
    a.rowSeparator = QColor(0, 0, 0, 20);
    HorizontalDataTable table(&model, a, window(700, 500));
    table.setGeometry(0, 0, 600, 400);
    table.show();
    // Lets the layout and geometry apply before widths and scroll ranges are checked.
    QCoreApplication::processEvents();

    EXPECT_EQ(table.leftView()->width(), 100);
    EXPECT_FALSE(table.leftView()->isColumnHidden(0));
    // Each view hides the other's columns: the left view shows only column 0, and the right view
    // hides it.
    EXPECT_TRUE(table.leftView()->isColumnHidden(1));
    EXPECT_TRUE(table.rightView()->isColumnHidden(0));
    EXPECT_EQ(table.headerShadowAlpha(), 0);
    EXPECT_EQ(table.sideShadowAlpha(), 0);
    EXPECT_DOUBLE_EQ(table.sideShadowWidth(), 0);
    // Both lists have the same reach, so the left column can follow to the last row.
    EXPECT_EQ(table.leftView()->verticalScrollBar()->maximum(),
              table.rightView()->verticalScrollBar()->maximum());

    // Scrolling either view moves the other to the same value. The header shadow follows the
    // offset levels: 2 gives level 2 and alpha 6, and 64000 is capped at level 3 and alpha 10.
    table.rightView()->verticalScrollBar()->setValue(2);
    EXPECT_EQ(table.leftView()->verticalScrollBar()->value(), 2);
    EXPECT_EQ(table.headerShadowAlpha(), 6);
    table.leftView()->verticalScrollBar()->setValue(64000);
    EXPECT_EQ(table.rightView()->verticalScrollBar()->value(), 64000);
    EXPECT_EQ(table.headerShadowAlpha(), 10);
    const int bottom = table.leftView()->verticalScrollBar()->maximum();
    table.rightView()->verticalScrollBar()->setValue(bottom);
    EXPECT_EQ(table.leftView()->verticalScrollBar()->value(), bottom);
    // At the shared maximum, the left view's bottom row is the model's last row, index 4999.
    EXPECT_EQ(table.leftView()->rowAt(table.leftView()->viewport()->height() - 2), 4999);

    // The sideways offset drives the side shadow the same way: 1 gives width 1 and alpha 3, while
    // 50 is capped at width 3 and alpha 10.
    table.rightView()->horizontalScrollBar()->setValue(1);
    EXPECT_DOUBLE_EQ(table.sideShadowWidth(), 1);
    EXPECT_EQ(table.sideShadowAlpha(), 3);
    table.rightView()->horizontalScrollBar()->setValue(50);
    EXPECT_DOUBLE_EQ(table.sideShadowWidth(), 3);
    EXPECT_EQ(table.sideShadowAlpha(), 10);
    // The sideways scroll leaves the left column in place.
    EXPECT_EQ(table.leftView()->horizontalScrollBar()->value(), 0);
}

TEST_F(PanelsTest, NarrowTableDoesNotScrollSidewaysAndEmptyTableShowsHeaders)
{
    // An empty model, with two right-hand columns totalling 200, sits in a 600-wide table. There
    // is nothing to scroll sideways, yet the header must still show.
    QuoteLikeModel empty(0, 3);
    HorizontalDataTable::Args a;
    a.rightColumnWidths = {100, 100};
    // With scrollbars turned off, the right view's vertical policy becomes always off.
    a.showScrollbars = false;
    HorizontalDataTable table(&empty, a, window(700, 500));
    table.setGeometry(0, 0, 600, 300);
    table.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(table.rightView()->horizontalScrollBar()->maximum(), 0);
    EXPECT_TRUE(table.rightView()->horizontalHeader()->isVisible());
    EXPECT_EQ(table.rightView()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(PanelsTest, ExpansionListReportsTapsAndTheOwnerOpensPanels)
{
    QList<std::pair<int, bool>> taps;
    QList<MyExpansionPanel> panels;
    for (int i = 0; i < 3; ++i) {
        MyExpansionPanel p;
        // Header text ends in "-" when open and "+" when closed, so each build reflects the state
        // it is given.
        p.buildHeader = [i](bool open) {
            return new QLabel(QStringLiteral("Market %1 %2").arg(i).arg(open ? "-" : "+"));
        };
        auto *content = new QLabel(QStringLiteral("instruments"));
        content->setFixedHeight(60);
        p.content = content;
        // Only the last panel starts open.
        p.expanded = i == 2;
        panels << p;
    }
    auto *list = new MyExpansionPanelList(panels, [&](int i, bool e) { taps << std::make_pair(i, e); });
    list->setParent(window(700, 500));
    list->setGeometry(0, 0, 300, 400);
    list->show();
    // The arrow of a panel that starts open is turned at once.
    EXPECT_DOUBLE_EQ(list->icon(2)->turns(), 0.5);
    EXPECT_DOUBLE_EQ(list->icon(0)->turns(), 0);
    // Panel 1 is closed and panel 2 open, so the gap before panel 2 is 16.
    EXPECT_EQ(list->gapHeightBefore(2), 16);

    QTest::mouseClick(list->headerRow(1), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(taps.size(), 1);
    // The tap reports the panel's state before the tap, and the list does not change it by itself.
    EXPECT_EQ(taps[0], std::make_pair(1, false));
    // Nothing opens until the owner says so.
    EXPECT_FALSE(list->isExpanded(1));
    list->setExpanded(1, true);
    EXPECT_TRUE(list->isExpanded(1));
    // With panel 1 open, the gap before it is 16 (closed then open). The gap before panel 2
    // shrinks to 8 because two open panels now meet.
    EXPECT_EQ(list->gapHeightBefore(1), 16);
    EXPECT_EQ(list->gapHeightBefore(2), 8);
    // The arrow turn and the body's growth are animated, so both are waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->icon(1)->turns() == 0.5; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->body(1)->height() >= 60; }, 5000));
    QTest::mouseClick(list->headerRow(1), Qt::LeftButton, {}, QPoint(5, 5));
    // A tap on an open panel reports it as open.
    EXPECT_EQ(taps.last(), std::make_pair(1, true));
}

TEST_F(PanelsTest, DatePanelSelectsWithoutLeavingItsMonth)
{
    QList<QDate> reported;
    DateSelectPanel::Args a;
    // Today is injected, so the selection and the shown month do not depend on the machine's
    // clock.
    a.today = [] { return QDate(2024, 3, 15); };
    a.onDateSelected = [&](const QDate &d) { reported << d; };
    DateSelectPanel panel(a, window(700, 500));
    panel.show();
    // Without an initial date today is selected and its month shown.
    EXPECT_EQ(panel.selectedDate(), QDate(2024, 3, 15));
    EXPECT_EQ(panel.titleText(), QStringLiteral("2024年3月"));

    // A click on a day of the next month selects it, and the page stays on March.
    QCalendarWidget *cal = panel.calendar();
    auto *view = cal->findChild<QTableView *>();
    ASSERT_NE(view, nullptr);
    QModelIndex target;
    // Searches only rows 4 and beyond, where a cell showing 2 belongs to the following month. The
    // break leaves the inner loop, and the outer loop stops on target.isValid().
    for (int r = 0; r < view->model()->rowCount() && !target.isValid(); ++r)
        for (int c = 0; c < view->model()->columnCount(); ++c) {
            const QModelIndex i = view->model()->index(r, c);
            if (r >= 4 && i.data().toInt() == 2) { // the 2nd of April, last rows
                target = i;
                break;
            }
        }
    ASSERT_TRUE(target.isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(target).center());
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0], QDate(2024, 4, 2));
    // Selecting a day outside the shown month reports that day, but neither the panel nor the
    // calendar pages to it.
    EXPECT_EQ(panel.shownMonth(), 3);
    EXPECT_EQ(cal->monthShown(), 3);

    // Three steps back cross into the previous year's December; nextYear then moves the year
    // forward and keeps the month.
    panel.previousMonth();
    panel.previousMonth();
    panel.previousMonth();
    EXPECT_EQ(panel.titleText(), QStringLiteral("2023年12月"));
    panel.nextYear();
    EXPECT_EQ(panel.shownYear(), 2024);
    // backToday returns to today's month without changing the selection and without reporting a
    // new date.
    panel.backToday();
    EXPECT_EQ(panel.shownMonth(), 3);
    EXPECT_EQ(panel.selectedDate(), QDate(2024, 4, 2)); // the selection stays
    EXPECT_EQ(reported.size(), 1);
}
