// Renders the second set of controls in both skins to PNG files under
// <build>/screenshots/controls2/ for a person to look at.

#include "controls/controls_fixture.h"

#include "table_model.h"

#include "app/controls/base/base_control.h"
#include "app/controls/colour_button.h"
#include "app/controls/colour_wheel.h"
#include "app/controls/data_table.h"
#include "app/controls/date_select_panel.h"
#include "app/controls/drop_down_menu.h"
#include "app/controls/expansion_panel_list.h"
#include "app/controls/guided_tour.h"
#include "app/controls/photo_view.h"
#include "app/controls/reorderable_grid.h"
#include "app/controls/material_button.h"
#include "app/controls/popup_menu.h"
#include "app/controls/scroll_bar_style.h"
#include "app/controls/tab_bar.h"

#include <QtCore/QDir>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

using namespace controls_test;

namespace {

// Fills the whole page with the current skin's Panel colour on every paint, so each screenshot
// shows that skin's background instead of the default window colour.
class Page : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), ControlsEnv::skin(ControlsEnv::SkinColor::Panel));
    }
};

// Builds a label whose text colour is the skin's Font colour, read once when the label is made, so
// it must be called after setSkinIndex for the skin being drawn. The label has no parent until a
// layout or another widget takes it.
QLabel *text(const QString &t)
{
    auto *l = new QLabel(t);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, ControlsEnv::skin(ControlsEnv::SkinColor::Font));
    l->setPalette(pal);
    return l;
}

// Stacks a tab bar, a filled button, a drop-down and a scrolling list on a skin-coloured Page. The
// caller owns the returned page, and tabs must stay alive at least as long as it.
QWidget *buildSheet(MyTabController *tabs)
{
    using C = ControlsEnv::SkinColor;
    auto *page = new Page;
    auto *col = new QVBoxLayout(page);
    col->setSpacing(12);

    MyTabBar::Args ta;
    // Nine labels, the same count the test passes to MyTabController.
    ta.tabs = {"Headlines", "Futures", "Equities", "Options", "Forex", "Macro", "Energy",
               "Metals", "Crypto"};
    ta.unselectedLabelColor = ControlsEnv::skin(C::Font);
    // The selected label uses the Big size at weight 500; unselected ones use the Default size at
    // weight 400.
    ta.labelStyle = {ControlsEnv::fontSize(ControlsEnv::FontSize::Big), 500};
    ta.unselectedLabelStyle = {ControlsEnv::fontSize(ControlsEnv::FontSize::Default), 400};
    MyUnderlineTabIndicator ind;
    ind.width = 26;
    // Only the stroke is multiplied by ControlsEnv::scale(); the width of 26 is passed unchanged.
    ind.stroke = 2 * ControlsEnv::scale();
    ta.indicator = ind;
    col->addWidget(new MyTabBar(tabs, ta));

    MyMaterialButton::Args ba;
    ba.color = ControlsEnv::skin(C::Orange);
    ba.minWidth = 145;
    ba.height = 40;
    auto *ok = new QLabel("Confirm");
    ok->setStyleSheet("color:white");
    // The empty lambda is the press handler, unused here. AlignLeft keeps the button at its own
    // width instead of letting it span the column.
    col->addWidget(new MyMaterialButton(ok, [] {}, ba), 0, Qt::AlignLeft);

    KSDropDownMenu::Args da;
    da.items = {"Latest price at or above", "Latest price at or below"};
    da.popHeight = 64;
    da.selectIndex = 0;
    da.fCircular = 2;
    da.boxColor = ControlsEnv::skin(C::InputBg);
    da.borderColor = ControlsEnv::skin(C::OutLine);
    auto *dd = new KSDropDownMenu(da);
    // With AlignLeft the layout leaves the box at this fixed width.
    dd->setFixedWidth(240);
    col->addWidget(dd, 0, Qt::AlignLeft);

    auto *list = new QListWidget;
    MyScrollBar::install(list, 6);
    // Sixty rows in a 120-pixel-high list overflow the list anyway. Forcing the policy on keeps
    // the bar installed above visible in the screenshot.
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    for (int i = 0; i < 60; ++i)
        list->addItem(QStringLiteral("Instrument %1").arg(i));
    list->setFixedHeight(120);
    col->addWidget(list);
    col->addWidget(text("Right-click menus open at the pointer"));
    // The stretch takes the spare height, so the controls stay packed at the top of the 420-pixel
    // sheet.
    col->addStretch();
    return page;
}

} // namespace

TEST_F(ControlsTest, GalleryOfButtonsTabsAndMenus)
{
    // mkpath creates the whole directory chain and succeeds if it already exists.
    QDir().mkpath(QStringLiteral(TESSALY_SCREENSHOT_DIR));
    // Skin 0 is saved with the suffix "day" and skin 1 with "dark".
    for (int skin : {0, 1}) {
        SkinMgr::setSkinIndex(skin);
        // Declared before sheet, so it is destroyed after the sheet that refers to it when the
        // iteration ends.
        MyTabController tabs(9, 2);
        // Deleting the sheet at the end of each iteration also deletes every child, including the
        // popup button added below.
        std::unique_ptr<QWidget> sheet(buildSheet(&tabs));
        sheet->resize(520, 420);
        sheet->show();
        // The grab waits until the window is exposed, then 50 ms more so queued events run before
        // the widget is rendered.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        QTest::qWait(50);
        const QString path = QStringLiteral(TESSALY_SCREENSHOT_DIR "/buttons_tabs_%1.png")
                                 .arg(skin ? "dark" : "day");
        // grab renders the widget into a pixmap. save returns false if the file can't be written,
        // which fails the expectation but lets the loop go on to the other skin.
        EXPECT_TRUE(sheet->grab().save(path));

        // The menu of a popup-menu button, grabbed on its own.
        CustomPopupMenuButton::Args ma;
        ma.color = ControlsEnv::skin(ControlsEnv::SkinColor::Panel);
        // Builds the three entries the menu lists, with values 1 to 3.
        ma.itemBuilder = [] {
            return QList<CustomPopupMenuItem>{{QVariant(1), 32, {}, "Delete", nullptr},
                                              {QVariant(2), 32, {}, "Move to top", nullptr},
                                              {QVariant(3), 32, {}, "Copy to group", nullptr}};
        };
        // Parented to the sheet, so it sits inside the page and is deleted along with it.
        auto *btn = new CustomPopupMenuButton(text("row"), ma, sheet.get());
        btn->setGeometry(10, 300, 200, 30);
        btn->show();
        // A right click at 10,10 lands inside the 200×30 button, which is placed 300 pixels down
        // the 420-high sheet.
        QTest::mouseClick(btn, Qt::RightButton, {}, QPoint(10, 10));
        // ASSERT ends the test before the menu is dereferenced if the click opened none.
        ASSERT_NE(btn->menu(), nullptr);
        EXPECT_TRUE(btn->menu()->grab().save(
            QStringLiteral(TESSALY_SCREENSHOT_DIR "/popup_menu_%1.png").arg(skin ? "dark" : "day")));
        // Closing the menu stops it from staying open into the next skin's pass.
        btn->menu()->close();
    }
}

namespace {

// Puts the data table on the left, expansion panels above a colour wheel and colour button in the
// middle, and a date panel on the right. The model is not owned by the page and must outlive it.
QWidget *panelsSheet(QAbstractItemModel *model)
{
    using C = ControlsEnv::SkinColor;
    auto *page = new Page;
    auto *row = new QHBoxLayout(page);
    row->setSpacing(16);

    HorizontalDataTable::Args ta;
    ta.leftColumnWidth = 90;
    for (int c = 1; c < 12; ++c)
        ta.rightColumnWidths << 80;
    ta.rowSeparator = ControlsEnv::skin(C::Line);
    ta.headerDivider = ControlsEnv::skin(C::Line);
    ta.leftBackgroundColor = ControlsEnv::skin(C::Panel);
    ta.rightBackgroundColor = ControlsEnv::skin(C::Panel);
    auto *table = new HorizontalDataTable(model, ta);
    table->setFixedSize(360, 330);
    row->addWidget(table);

    auto *col = new QVBoxLayout;
    QList<MyExpansionPanel> panels;
    for (int i = 0; i < 3; ++i) {
        MyExpansionPanel p;
        // i is captured by value, so each header keeps its own group number. The bool argument is
        // ignored.
        p.buildHeader = [i](bool) { return text(QStringLiteral("Market group %1").arg(i + 1)); };
        p.content = text(QStringLiteral("   instruments of group %1").arg(i + 1));
        p.content->setFixedHeight(40);
        // Only the second of the three panels starts open.
        p.expanded = i == 1;
        p.fillColor = ControlsEnv::skin(C::Panel);
        panels << p;
    }
    auto *list = new MyExpansionPanelList(panels, [](int, bool) {});
    list->setFixedSize(240, 200);
    col->addWidget(list);
    auto *wheelRow = new QHBoxLayout;
    auto *wheel = new ColorWheelPicker(QColor(0xFE, 0x72, 0x41), [](const QColor &) {});
    wheel->setFixedSize(152, 152);
    wheelRow->addWidget(wheel);
    SelectColorButton::Args ca;
    ca.selectIndex = 5;
    wheelRow->addWidget(new SelectColorButton(ca), 0, Qt::AlignTop);
    col->addLayout(wheelRow);
    row->addLayout(col);

    DateSelectPanel::Args da;
    // A fixed "today" keeps the calendar the same on every run instead of following the clock.
    da.today = [] { return QDate(2024, 3, 15); };
    da.initialDate = QDate(2024, 3, 21);
    row->addWidget(new DateSelectPanel(da), 0, Qt::AlignTop);
    return page;
}

} // namespace

TEST_F(ControlsTest, GalleryOfTablesPanelsAndPickers)
{
    QDir().mkpath(QStringLiteral(TESSALY_SCREENSHOT_DIR));
    // Declared outside the loop, so one 200-row, 12-column model serves both skins and outlives
    // both sheets.
    QuoteLikeModel model(200, 12);
    for (int skin : {0, 1}) {
        SkinMgr::setSkinIndex(skin);
        BaseControl::applyTheme(qApp, skin);
        std::unique_ptr<QWidget> sheet(panelsSheet(&model));
        sheet->resize(980, 360);
        sheet->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        // findChild returns the first matching descendant; the page holds exactly one table.
        auto *table = sheet->findChild<HorizontalDataTable *>();
        // Scrolls the right-hand part 40 down and 60 across before the 300 ms wait, so the
        // screenshot shows a scrolled table.
        table->rightView()->verticalScrollBar()->setValue(40);
        table->rightView()->horizontalScrollBar()->setValue(60);
        QTest::qWait(300);
        EXPECT_TRUE(sheet->grab().save(
            QStringLiteral(TESSALY_SCREENSHOT_DIR "/table_panels_%1.png").arg(skin ? "dark" : "day")));

        // The palette, opened from its button.
        auto *button = sheet->findChild<SelectColorButton *>();
        // A left click near the button's top-left corner opens the palette. The 400 ms wait lets
        // it appear before the second grab of the same sheet.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::qWait(400);
        EXPECT_TRUE(sheet->grab().save(
            QStringLiteral(TESSALY_SCREENSHOT_DIR "/palette_%1.png").arg(skin ? "dark" : "day")));
    }
    // Leaves the application on theme 0, so tests run after this one don't start in the dark
    // theme.
    BaseControl::applyTheme(qApp, 0);
}

TEST_F(ControlsTest, GalleryOfTourAndGrid)
{
    QDir().mkpath(QStringLiteral(TESSALY_SCREENSHOT_DIR));
    for (int skin : {0, 1}) {
        SkinMgr::setSkinIndex(skin);
        // content has no parent here; it is handed to the ShowCaseWidget made further down.
        auto *content = new Page;
        auto *col = new QVBoxLayout(content);
        Showcase::Args sa;
        // This key is the one later passed to startShowCase, which is what makes the tour point at
        // this label.
        sa.key = QStringLiteral("options");
        sa.tipText = QString::fromUtf8("点击此处可切换期权交易");
        auto *options = new QLabel("Options");
        options->setAlignment(Qt::AlignCenter);
        options->setFixedSize(90, 30);
        col->addWidget(new Showcase(options, sa), 0, Qt::AlignLeft);
        ReorderableGridView::Args ga;
        // Nine period cells, coloured from the current skin through a style sheet.
        for (const char *t : {"1m", "5m", "15m", "30m", "1h", "4h", "1D", "1W", "1M"}) {
            auto *cell = new QLabel(t);
            cell->setAlignment(Qt::AlignCenter);
            cell->setStyleSheet(QStringLiteral("background:%1;border-radius:4px;color:%2")
                                    .arg(ControlsEnv::skin(ControlsEnv::SkinColor::MinorBg).name(),
                                         ControlsEnv::skin(ControlsEnv::SkinColor::Font).name()));
            ga.children << cell;
        }
        // Builds the widget shown for a lifted cell: a new orange label with the same text. The
        // cast holds because every child added above is a QLabel.
        ga.proxyBuilder = [](int, QWidget *c) {
            auto *l = new QLabel(static_cast<QLabel *>(c)->text());
            l->setAlignment(Qt::AlignCenter);
            l->setStyleSheet("background:#FE7241;border-radius:4px;color:white");
            return l;
        };
        auto *grid = new ReorderableGridView(ga);
        grid->setFixedSize(300, 140);
        col->addWidget(grid);
        col->addStretch();
        // Owned by the unique_ptr, so the host is deleted at the end of each skin's pass.
        std::unique_ptr<ShowCaseWidget> host(new ShowCaseWidget(content, [](int, const QString &) {}));
        host->resize(520, 360);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        QTest::qWait(50);
        // Lift the first period and hold it over the fifth.
        QWidget *first = grid->item(0);
        QTest::mousePress(first, Qt::LeftButton, {}, first->rect().center());
        // Waits up to 5 s for the grid to report a drag after the press, and stops the test if
        // none starts.
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid->isDragging(); }, 5000));
        // item(4)'s geometry is in grid->widget()'s coordinates. mapFrom converts its centre into
        // first's own coordinates, which is what QTest::mouseMove expects for the widget it is
        // given.
        QTest::mouseMove(first, first->mapFrom(grid->widget(), grid->item(4)->geometry().center()));
        QTest::qWait(400);
        // Starts the tour after the drag has had 400 ms to move.
        host->startShowCase({QStringLiteral("options")});
        QTest::qWait(100);
        EXPECT_TRUE(host->grab().save(
            QStringLiteral(TESSALY_SCREENSHOT_DIR "/tour_grid_%1.png").arg(skin ? "dark" : "day")));
        // The release comes after the grab, so the saved picture shows the cell still lifted over
        // the fifth.
        QTest::mouseRelease(first, Qt::LeftButton, {}, first->rect().center());
    }
}

TEST_F(ControlsTest, GalleryOfThePhotoBrowser)
{
    QDir().mkpath(QStringLiteral(TESSALY_SCREENSHOT_DIR));
    for (int skin : {0, 1}) {
        SkinMgr::setSkinIndex(skin);
        // The third path begins with a parent-directory step, the kind PhotoSource::isSafeName
        // rejects in test_photo.cpp.
        MyPhotoBrowser browser({QStringLiteral("img/logo.png"), QStringLiteral("img/close_02.png"),
                                QStringLiteral("../bad.png")});
        browser.resize(480, 320);
        browser.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
        QTest::qWait(50);
        EXPECT_TRUE(browser.grab().save(
            QStringLiteral(TESSALY_SCREENSHOT_DIR "/photo_browser_%1.png").arg(skin ? "dark" : "day")));
        // Switches to that third path; the result is saved as photo_error.
        browser.setCurrentIndex(2);
        QTest::qWait(50);
        EXPECT_TRUE(browser.grab().save(
            QStringLiteral(TESSALY_SCREENSHOT_DIR "/photo_error_%1.png").arg(skin ? "dark" : "day")));
    }
}
