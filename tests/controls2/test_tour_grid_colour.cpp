// The guided tour, the reorderable grid, the colour wheel and the palette button.

#include "controls/controls_fixture.h"

#include "app/controls/base/navigator.h"
#include "app/controls/colour_button.h"
#include "app/controls/colour_wheel.h"
#include "app/controls/guided_tour.h"
#include "app/controls/reorderable_grid.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace controls_test;

TEST(GridMath, NeighboursSlideOneCellAndWrapAcrossRows)
{
    const double width = 3 * 100 + 2 * 12; // cells 100 wide, 50 high at ratio 2
    auto pos = [&](int i) { return GridMath::cellPos(i, 9, 3, width, 2.0); };
    EXPECT_EQ(pos(4), QPointF(112, 62));
    // Item 0 dragged onto item 4: items 1..4 move one cell back; 3 to the end of row one.
    for (int i = 0; i < 9; ++i) {
        const QPointF off = GridMath::offsetInDrag(i, 0, 4, 9, 3, width, 2.0);
        if (i >= 1 && i <= 4) {
            EXPECT_EQ(off, pos(i - 1) - pos(i)) << i;
        } else if (i != 0) {
            EXPECT_EQ(off, QPointF()) << i;
        }
    }
    EXPECT_EQ(GridMath::offsetInDrag(3, 0, 4, 9, 3, width, 2.0), QPointF(224, -62));
    // Item 5 dragged onto item 1: items 1..4 move one cell forward.
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(GridMath::offsetInDrag(i, 5, 1, 9, 3, width, 2.0), pos(i + 1) - pos(i)) << i;
    EXPECT_EQ(GridMath::offsetInDrag(6, 5, 1, 9, 3, width, 2.0), QPointF());
    EXPECT_EQ(GridMath::offsetInDrag(2, 2, 2, 9, 3, width, 2.0), QPointF());
    // Indexes are clamped into the list.
    EXPECT_EQ(pos(-3), pos(0));
    EXPECT_EQ(pos(40), pos(8));
}

TEST(GridMath, DropIndexOnlyInsideACell)
{
    const QList<QRectF> cells{{0, 0, 100, 50}, {112, 0, 100, 50}, {224, 0, 100, 50}};
    EXPECT_EQ(GridMath::dropIndexFor({150, 25}, cells, 0), 1);
    EXPECT_EQ(GridMath::dropIndexFor({106, 25}, cells, 2), 2);  // in the spacing
    EXPECT_EQ(GridMath::dropIndexFor({112, 25}, cells, 0), 0);  // on the edge: not inside
    EXPECT_EQ(GridMath::dropIndexFor({500, 25}, cells, 1), 1);  // outside the grid
}

TEST(GridMath, AutoScrollStepsAtMostFive)
{
    struct Case { double dt, db, pos; std::optional<double> want; };
    const Case cases[] = {
        {350, 420, 100, 105},  // 20 past the bottom: 5
        {350, 402, 100, 102},  // 2 past: 2
        {350, 400.5, 100, std::nullopt}, // less than one pixel
        {-30, 40, 100, 95},    // above the top
        {-30, 40, 0, std::nullopt}, // already at the start
        {350, 420, 498, 500},  // capped at the maximum
        {10, 80, 100, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GridMath::autoScroll(c.dt, c.db, 0, 400, c.pos, 0, 500), c.want) << c.db;
}

TEST(WheelMath, HueAndSquareFromAPoint)
{
    const double R = WheelMath::wheelRadius({152, 152});
    const double q = WheelMath::squareRadius(R);
    EXPECT_DOUBLE_EQ(R, 68);
    EXPECT_NEAR(q, 60 / std::sqrt(2.0), 1e-9);
    struct Case { QPointF v; double hue; };
    const Case cases[] = {{{0, 70}, 90}, {{50, 50}, 45}, {{70, 0}, 0}, {{0, -70}, 270},
                          {{-70, 0}, 180}};
    for (const Case &c : cases)
        EXPECT_NEAR(WheelMath::vectorToHue(c.v), c.hue, 1e-9) << c.v.x() << "," << c.v.y();
    EXPECT_FALSE(WheelMath::insideSquare({50, 50}, q));
    EXPECT_TRUE(WheelMath::insideSquare({q - 1, 0}, q));
    const WheelMath::Hsv s = WheelMath::squarePick({q - 1, 0}, q, 30);
    EXPECT_NEAR(s.saturation, 1 - 0.5 / q, 1e-9);
    EXPECT_DOUBLE_EQ(s.value, 0.5);
    const WheelMath::Hsv out = WheelMath::squarePick({q + 40, -q - 10}, q, 30);
    EXPECT_DOUBLE_EQ(out.saturation, 1);
    EXPECT_DOUBLE_EQ(out.value, 1);
    // A box too small for the geometry: nothing is inside the square.
    EXPECT_FALSE(WheelMath::insideSquare({0, 0}, WheelMath::squareRadius(WheelMath::wheelRadius({10, 10}))));
}

TEST(WheelMath, HexconeConversionRoundsEachChannel)
{
    const WheelMath::Hsv red = WheelMath::fromColor(QColor(0xFF, 0, 0));
    EXPECT_DOUBLE_EQ(red.hue, 0);
    EXPECT_DOUBLE_EQ(red.saturation, 1);
    EXPECT_DOUBLE_EQ(red.value, 1);
    const WheelMath::Hsv grey = WheelMath::fromColor(QColor(0x80, 0x80, 0x80));
    EXPECT_DOUBLE_EQ(grey.hue, 0);
    EXPECT_DOUBLE_EQ(grey.saturation, 0);
    EXPECT_DOUBLE_EQ(WheelMath::fromColor(Qt::black).saturation, 0);
    EXPECT_EQ(WheelMath::toColor({120, 1, 0.5}), QColor(0, 128, 0));
    EXPECT_EQ(WheelMath::toColor({210, 0.5, 1}, 0x80 / 255.0), QColor(128, 191, 255, 0x80));
    for (QRgb c : {0xFF123456u, 0xFFFE7241u, 0xFF08A68Cu, 0xFFFFFFFFu})
        EXPECT_EQ(WheelMath::toColor(WheelMath::fromColor(QColor::fromRgba(c))).rgba(), c);
}

TEST(ColourPalette, PaletteHangsCentredUnderTheButton)
{
    EXPECT_EQ(ColourPalette::colours().size(), 12);
    EXPECT_EQ(ColourPalette::indexOf(QColor::fromRgba(0xFF123456)), 0);
    EXPECT_EQ(ColourPalette::indexOf(QColor::fromRgba(0xFF0123FF)), 11);
    // A 56-wide button centred at x 300: the palette spans 164..436, top at the button's bottom.
    QPointF at = ColourPalette::palettePosition(QRectF(272, 100, 56, 32), {0, 1}, 272, 1200);
    EXPECT_DOUBLE_EQ(at.x(), 164);
    EXPECT_DOUBLE_EQ(at.y(), 132);
    // At scale 1.5 the wider palette stays centred.
    at = ColourPalette::palettePosition(QRectF(258, 100, 84, 48), {0, 1}, 408, 1200);
    EXPECT_DOUBLE_EQ(at.x(), 300 - 204);
    EXPECT_DOUBLE_EQ(at.y(), 148);
    // Near the window's left edge it stays inside.
    EXPECT_DOUBLE_EQ(ColourPalette::palettePosition(QRectF(0, 0, 56, 32), {0, 1}, 272, 800).x(), 0);
}

TEST(TourMath, TooltipAboveOrBelowAndInsideTheWindow)
{
    // Window 400 high, target 20 high whose centre is 100 above the bottom: above.
    TourMath::TipPlacement p = TourMath::placeTip({600, 400}, QRectF(300, 290, 60, 20), 100, 30);
    EXPECT_TRUE(p.above);
    EXPECT_DOUBLE_EQ(p.boxTop + 30 + 8 + 18, 290 - 3); // bottom edge 3 above the target
    // 200 above the bottom: below.
    p = TourMath::placeTip({600, 400}, QRectF(300, 190, 60, 20), 100, 30);
    EXPECT_FALSE(p.above);
    EXPECT_DOUBLE_EQ(p.arrowTop, 210 + 3 + 13);
    EXPECT_DOUBLE_EQ(p.boxTop, 210 + 3 + 13 + 8);
    EXPECT_DOUBLE_EQ(p.width, 115);
    EXPECT_DOUBLE_EQ(p.bobFrom, 0);
    // Left third: a tenth of the width left of the centre.
    p = TourMath::placeTip({900, 400}, QRectF(100, 100, 100, 20), 185, 30);
    EXPECT_DOUBLE_EQ(p.width, 200);
    EXPECT_DOUBLE_EQ(p.left, 150 - 20);
    // Middle and right thirds: centred, and never past the right edge.
    p = TourMath::placeTip({900, 400}, QRectF(400, 100, 100, 20), 185, 30);
    EXPECT_DOUBLE_EQ(p.left, 450 - 100);
    p = TourMath::placeTip({900, 400}, QRectF(850, 100, 40, 20), 185, 30);
    EXPECT_DOUBLE_EQ(p.left, 900 - 14 - 200);
    EXPECT_GE(p.arrowLeft, p.left);
    EXPECT_LE(p.arrowLeft + 18, p.left + p.width);
    // A text wider than the window: exactly W - 20.
    p = TourMath::placeTip({500, 400}, QRectF(10, 100, 40, 20), 2000, 30);
    EXPECT_DOUBLE_EQ(p.width, 480);
    EXPECT_GE(p.left, 0);
}

namespace {

class TourGridTest : public ControlsTest
{
};

} // namespace

TEST_F(TourGridTest, TourStepEndsOnTheTargetOrTheLayerButNotOnTheTooltip)
{
    QWidget *win = window(700, 500);
    QList<std::pair<int, QString>> done;
    auto *content = new QWidget;
    auto *col = new QVBoxLayout(content);
    int targetClicks = 0;
    auto *targetButton = new QPushButton("Options");
    QObject::connect(targetButton, &QPushButton::clicked, [&] { ++targetClicks; });
    Showcase::Args a;
    a.key = QStringLiteral("k1");
    a.tipText = QStringLiteral("点击此处可切换期权交易");
    auto *step = new Showcase(targetButton, a);
    col->addWidget(step, 0, Qt::AlignCenter);
    Showcase::Args b = a;
    b.key = QStringLiteral("k2");
    col->addWidget(new Showcase(new QLabel("second"), b), 0, Qt::AlignCenter);
    auto *host = new ShowCaseWidget(content, [&](int i, const QString &k) { done << std::make_pair(i, k); }, win);
    host->setGeometry(0, 0, 700, 500);
    host->show();
    QCoreApplication::processEvents();

    host->startShowCase({"k1", "k2"});
    ASSERT_NE(host->layer(), nullptr);
    TourLayer *layer = host->layer();
    EXPECT_EQ(layer->target(), QRectF(step->mapTo(win, QPoint(0, 0)), QSizeF(step->size())));
    // The tooltip takes a tap and does nothing.
    QTest::mouseClick(layer, Qt::LeftButton, {}, layer->tipBox().center().toPoint());
    EXPECT_TRUE(done.isEmpty());
    // The target's tap area ends the step; the target itself gets nothing.
    QTest::mouseClick(layer, Qt::LeftButton, {}, layer->target().center().toPoint());
    EXPECT_EQ(targetClicks, 0);
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0], std::make_pair(0, QStringLiteral("k1")));
    EXPECT_EQ(host->activeKey(), QStringLiteral("k2"));
    // A tap anywhere on the dark layer ends the next one, and the tour is over.
    ASSERT_NE(host->layer(), nullptr);
    QTest::mouseClick(host->layer(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(done.size(), 2);
    EXPECT_EQ(done[1], std::make_pair(1, QStringLiteral("k2")));
    EXPECT_FALSE(host->isRunning());
    EXPECT_EQ(host->layer(), nullptr);

    // Restarting while a tour runs abandons it without a report.
    host->startShowCase({"k2"});
    host->startShowCase({"k1"});
    EXPECT_EQ(done.size(), 2);
    EXPECT_EQ(host->activeKey(), QStringLiteral("k1"));
}

TEST_F(TourGridTest, GridReportsTheDragAndSlidesNeighbours)
{
    QWidget *win = window(700, 500);
    QList<std::pair<int, int>> reorders;
    ReorderableGridView::Args a;
    for (int i = 0; i < 9; ++i) {
        auto *l = new QLabel(QStringLiteral("M%1").arg(i));
        l->setAlignment(Qt::AlignCenter);
        a.children << l;
    }
    a.columnCount = 3;
    a.itemAspectRatio = 2.8;
    a.onReorder = [&](int o, int n) { reorders << std::make_pair(o, n); };
    a.proxyBuilder = [](int, QWidget *) { return new QLabel("proxy"); };
    auto *grid = new ReorderableGridView(a, win);
    grid->setGeometry(10, 10, 336, 400);
    grid->show();
    QCoreApplication::processEvents();

    QWidget *first = grid->item(0);
    const QPoint grab = first->rect().center();
    QTest::mousePress(first, Qt::LeftButton, {}, grab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->isDragging(); }, 5000));
    EXPECT_FALSE(first->isVisible()); // its cell is empty
    const QPoint target = grid->item(4)->geometry().center();
    QTest::mouseMove(first, first->mapFrom(grid->widget(), target));
    EXPECT_EQ(grid->dropIndex(), 4);
    // Item 3 heads to the end of the first row.
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->itemOffset(3).x() > 200; }, 5000));
    QTest::mouseRelease(first, Qt::LeftButton, {}, first->mapFrom(grid->widget(), target));
    ASSERT_EQ(reorders.size(), 1);
    EXPECT_EQ(reorders[0], std::make_pair(0, 4));
    EXPECT_FALSE(grid->isDragging());
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(grid->itemOffset(3), QPointF());

    // A release without a move reports the same index twice.
    QWidget *fifth = grid->item(5);
    QTest::mousePress(fifth, Qt::LeftButton, {}, fifth->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->isDragging(); }, 5000));
    QTest::mouseRelease(fifth, Qt::LeftButton, {}, fifth->rect().center());
    EXPECT_EQ(reorders.last(), std::make_pair(5, 5));

    // Moving past the slop before the hold starts no drag.
    QWidget *second = grid->item(1);
    QTest::mousePress(second, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseMove(second, QPoint(60, 30));
    QTest::qWait(150);
    EXPECT_FALSE(grid->isDragging());
    QTest::mouseRelease(second, Qt::LeftButton, {}, QPoint(60, 30));
    EXPECT_EQ(reorders.size(), 2);
}

TEST_F(TourGridTest, WheelKeepsItsKindOfDragAndFollowsChangeColor)
{
    QList<QColor> reported;
    ColorWheelPicker picker(QColor(0xFF, 0, 0, 0x80), [&](const QColor &c) { reported << c; });
    picker.resize(152, 152);
    picker.show();
    const QPoint c(76, 76);
    // A press that does not move as far as a drag changes nothing.
    QTest::mouseClick(&picker, Qt::LeftButton, {}, c + QPoint(0, 70));
    EXPECT_TRUE(reported.isEmpty());
    // A drag from the ring changes the hue, wherever it goes.
    QTest::mousePress(&picker, Qt::LeftButton, {}, c + QPoint(0, 70));
    QTest::mouseMove(&picker, c + QPoint(0, 60));
    QTest::mouseMove(&picker, c + QPoint(2, 2));
    QTest::mouseRelease(&picker, Qt::LeftButton, {}, c + QPoint(2, 2));
    ASSERT_GE(reported.size(), 2);
    EXPECT_NEAR(picker.hsv().hue, 45, 1e-9);
    EXPECT_DOUBLE_EQ(picker.hsv().saturation, 1);
    for (const QColor &col : reported)
        EXPECT_EQ(col.alpha(), 0x80);
    // A drag from the square leaving it to the right keeps saturation at 1.
    QTest::mousePress(&picker, Qt::LeftButton, {}, c);
    QTest::mouseMove(&picker, c + QPoint(10, -20));
    QTest::mouseMove(&picker, c + QPoint(74, -20));
    QTest::mouseRelease(&picker, Qt::LeftButton, {}, c + QPoint(74, -20));
    EXPECT_DOUBLE_EQ(picker.hsv().saturation, 1);
    EXPECT_NEAR(picker.hsv().value, 0.5 + 20 * 0.5 / WheelMath::squareRadius(68), 1e-9);
    EXPECT_NEAR(picker.hsv().hue, 45, 1e-9);

    ControlsEnv::post(QStringLiteral("changeColor"), QColor(0x80, 0x80, 0x80));
    EXPECT_DOUBLE_EQ(picker.hsv().hue, 0);
    EXPECT_DOUBLE_EQ(picker.hsv().saturation, 0);
    ControlsEnv::post(QStringLiteral("changeColor"), QVariant::fromValue(0xFF0000FFu));
    EXPECT_DOUBLE_EQ(picker.hsv().hue, 240);
    ControlsEnv::post(QStringLiteral("changeColor"), QStringLiteral("not a colour"));
    EXPECT_DOUBLE_EQ(picker.hsv().hue, 240);
}

TEST_F(TourGridTest, PaletteChoiceClosesItAndReportsEvenTheSameColour)
{
    QWidget *win = window(700, 500);
    QList<std::pair<QColor, int>> chosen;
    SelectColorButton::Args a;
    a.selectIndex = ColourPalette::indexOf(QColor::fromRgba(0xFF123456));
    a.onSelect = [&](const QColor &c, int i) { chosen << std::make_pair(c, i); };
    auto *button = new SelectColorButton(a, win);
    button->move(272, 100);
    button->show();
    EXPECT_EQ(button->shownColour(), QColor::fromRgba(0xFFEA4654));
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    QPointer<MyPopupRoute> route = button->paletteRoute();
    ASSERT_FALSE(route.isNull());
    ASSERT_TRUE(QTest::qWaitFor([&] { return route->animationValue() >= 1; }, 5000));
    QWidget *page = route->page();
    ASSERT_NE(page, nullptr);
    QList<MyInkWell *> cells = page->findChildren<MyInkWell *>();
    ASSERT_EQ(cells.size(), 12);
    // The palette hangs under the button, centred on it.
    const QRect first = QRect(cells[0]->mapTo(win, QPoint(0, 0)), cells[0]->size());
    EXPECT_EQ(first.left(), 300 - 136 + 16);
    EXPECT_EQ(first.top(), 100 + 32 + 16);
    QTest::mouseClick(cells[3], Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0].second, 3);
    EXPECT_EQ(button->selectTag(), 3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return route.isNull(); }, 5000));

    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    route = button->paletteRoute();
    ASSERT_FALSE(route.isNull());
    ASSERT_TRUE(QTest::qWaitFor([&] { return route->animationValue() >= 1; }, 5000));
    cells = route->page()->findChildren<MyInkWell *>();
    QTest::mouseClick(cells[3], Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen[1].second, 3);
}
