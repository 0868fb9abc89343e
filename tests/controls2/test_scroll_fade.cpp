// The scrollbar's fade: an always-shown thumb stays; another shows while its view scrolls and
// fades once the view rests, but never while the pointer is over it.

#include "controls/controls_fixture.h"

#include "app/controls/data_table.h"
#include "app/controls/scroll_bar_style.h"
#include "table_model.h"

#include <QtWidgets/QListWidget>
#include <QtWidgets/QTableView>

using namespace controls_test;

namespace {

// Installs the bar on a list with far more rows than fit, so the bar has a range to move through.
// Per-pixel scrolling is set, and the list is shown so the bar's timers and painting run. The list
// takes ownership of the bar.
std::unique_ptr<QListWidget> listWith(MyScrollBar *bar)
{
    auto list = std::make_unique<QListWidget>();
    list->setVerticalScrollBar(bar);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    for (int i = 0; i < 200; ++i)
        list->addItem(QStringLiteral("Row %1").arg(i));
    list->resize(200, 200);
    list->show();
    return list;
}

} // namespace

TEST_F(ControlsTest, ThumbFadesOnlyWhenNotAlwaysShown)
{
    auto *shown = new MyScrollBar(Qt::Vertical, 4);
    auto keep = listWith(shown);
    auto *fading = new MyScrollBar(Qt::Vertical, 4);
    fading->setAlwaysShown(false);
    auto list = listWith(fading);
    // A bar that is not always shown starts invisible until its view scrolls.
    EXPECT_DOUBLE_EQ(fading->thumbOpacity(), 0);

    // A value change counts as scrolling. The fading bar must first reach full opacity and then
    // fade back to 0 once nothing more moves, while the always-shown bar stays at 1.
    fading->setValue(120);
    shown->setValue(120);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fading->thumbOpacity() == 1; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fading->thumbOpacity() == 0; }, 5000));
    EXPECT_DOUBLE_EQ(shown->thumbOpacity(), 1);

    // While hovered it stays, however long the view rests; leaving lets it fade again.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    // The enter event marks the bar as hovered, so the scroll that follows shows the thumb and it
    // must not fade.
    QApplication::sendEvent(fading, &enter);
    fading->setValue(300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fading->thumbOpacity() == 1; }, 5000));
    // Rests for 1200 ms; the thumb must still be fully visible.
    QTest::qWait(1200);
    EXPECT_DOUBLE_EQ(fading->thumbOpacity(), 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(fading, &leave);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fading->thumbOpacity() == 0; }, 5000));
}

// The vertical style asks for a bar that is not always shown and 6 thick. The table's single
// horizontal bar stays always shown whatever the vertical style.
TEST_F(ControlsTest, TableBarsFollowTheirStyles)
{
    QuoteLikeModel model(300, 6);
    HorizontalDataTable::Args a;
    a.rightColumnWidths = {200, 200, 200, 200, 200};
    a.verticalBarStyle = {false, 6};
    HorizontalDataTable table(&model, a);
    table.resize(400, 300);
    table.show();
    auto *v = qobject_cast<MyScrollBar *>(table.rightView()->verticalScrollBar());
    ASSERT_NE(v, nullptr);
    EXPECT_FALSE(v->isAlwaysShown());
    EXPECT_DOUBLE_EQ(v->thickness(), 6);
    int sideways = 0;
    for (MyScrollBar *bar : table.findChildren<MyScrollBar *>()) {
        if (bar->orientation() == Qt::Horizontal) {
            ++sideways;
            EXPECT_TRUE(bar->isAlwaysShown());
        }
    }
    EXPECT_EQ(sideways, 1);
}
