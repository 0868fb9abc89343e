// Renders the second set of controls in both skins to PNG files under
// <build>/screenshots/controls2/ for a person to look at.

#include "controls/controls_fixture.h"

#include "app/controls/drop_down_menu.h"
#include "app/controls/material_button.h"
#include "app/controls/popup_menu.h"
#include "app/controls/scroll_bar_style.h"
#include "app/controls/tab_bar.h"

#include <QtCore/QDir>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QVBoxLayout>

using namespace controls_test;

namespace {

class Page : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), ControlsEnv::skin(ControlsEnv::SkinColor::Panel));
    }
};

QLabel *text(const QString &t)
{
    auto *l = new QLabel(t);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, ControlsEnv::skin(ControlsEnv::SkinColor::Font));
    l->setPalette(pal);
    return l;
}

QWidget *buildSheet(MyTabController *tabs)
{
    using C = ControlsEnv::SkinColor;
    auto *page = new Page;
    auto *col = new QVBoxLayout(page);
    col->setSpacing(12);

    MyTabBar::Args ta;
    ta.tabs = {"Headlines", "Futures", "Equities", "Options", "Forex", "Macro", "Energy",
               "Metals", "Crypto"};
    ta.unselectedLabelColor = ControlsEnv::skin(C::Font);
    ta.labelStyle = {ControlsEnv::fontSize(ControlsEnv::FontSize::Big), 500};
    ta.unselectedLabelStyle = {ControlsEnv::fontSize(ControlsEnv::FontSize::Default), 400};
    MyUnderlineTabIndicator ind;
    ind.width = 26;
    ind.stroke = 2 * ControlsEnv::scale();
    ta.indicator = ind;
    col->addWidget(new MyTabBar(tabs, ta));

    MyMaterialButton::Args ba;
    ba.color = ControlsEnv::skin(C::Orange);
    ba.minWidth = 145;
    ba.height = 40;
    auto *ok = new QLabel("Confirm");
    ok->setStyleSheet("color:white");
    col->addWidget(new MyMaterialButton(ok, [] {}, ba), 0, Qt::AlignLeft);

    KSDropDownMenu::Args da;
    da.items = {"Latest price at or above", "Latest price at or below"};
    da.popHeight = 64;
    da.selectIndex = 0;
    da.fCircular = 2;
    da.boxColor = ControlsEnv::skin(C::InputBg);
    da.borderColor = ControlsEnv::skin(C::OutLine);
    auto *dd = new KSDropDownMenu(da);
    dd->setFixedWidth(240);
    col->addWidget(dd, 0, Qt::AlignLeft);

    auto *list = new QListWidget;
    MyScrollBar::install(list, 6);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    for (int i = 0; i < 60; ++i)
        list->addItem(QStringLiteral("Instrument %1").arg(i));
    list->setFixedHeight(120);
    col->addWidget(list);
    col->addWidget(text("Right-click menus open at the pointer"));
    col->addStretch();
    return page;
}

} // namespace

TEST_F(ControlsTest, GalleryOfButtonsTabsAndMenus)
{
    QDir().mkpath(QStringLiteral(TESSALY_SCREENSHOT_DIR));
    for (int skin : {0, 1}) {
        SkinMgr::setSkinIndex(skin);
        MyTabController tabs(9, 2);
        std::unique_ptr<QWidget> sheet(buildSheet(&tabs));
        sheet->resize(520, 420);
        sheet->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        QTest::qWait(50);
        const QString path = QStringLiteral(TESSALY_SCREENSHOT_DIR "/buttons_tabs_%1.png")
                                 .arg(skin ? "dark" : "day");
        EXPECT_TRUE(sheet->grab().save(path));

        // The menu of a popup-menu button, grabbed on its own.
        CustomPopupMenuButton::Args ma;
        ma.color = ControlsEnv::skin(ControlsEnv::SkinColor::Panel);
        ma.itemBuilder = [] {
            return QList<CustomPopupMenuItem>{{QVariant(1), 32, {}, "Delete", nullptr},
                                              {QVariant(2), 32, {}, "Move to top", nullptr},
                                              {QVariant(3), 32, {}, "Copy to group", nullptr}};
        };
        auto *btn = new CustomPopupMenuButton(text("row"), ma, sheet.get());
        btn->setGeometry(10, 300, 200, 30);
        btn->show();
        QTest::mouseClick(btn, Qt::RightButton, {}, QPoint(10, 10));
        ASSERT_NE(btn->menu(), nullptr);
        EXPECT_TRUE(btn->menu()->grab().save(
            QStringLiteral(TESSALY_SCREENSHOT_DIR "/popup_menu_%1.png").arg(skin ? "dark" : "day")));
        btn->menu()->close();
    }
}
