// Renders the pull-to-refresh headers in each of their states, over a real list, in both skins
// to <build>/screenshots/controls2/refresh_headers_{day,dark}.png for a person to look at.

#include "controls/controls_fixture.h"

#include "app/controls/pull_to_refresh.h"
#include "app/controls/refresh_headers.h"

#include <QtCore/QDir>
#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>

using namespace controls_test;

namespace {

// Fills its whole area with the current skin's background colour on every paint, so a grab after a
// skin switch shows the headers against that skin's background and not the default window colour.
class Sheet : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), ControlsEnv::skin(ControlsEnv::SkinColor::Bg));
    }
};

// Keeps each refresher's controller beside it. The refresher pointer does not own its widget: the
// grid layout parents it to the sheet.
struct Cell {
    RefreshController controller;
    SmartRefresher *refresher = nullptr;
};

// Builds a frameless list of 30 rows coloured from the skin, so the skin must be set before this
// is called. It wraps the list in a refresher whose refresh callback does nothing, so only the
// controller moves the header's status. The fixed 240 by 150 size makes every grid cell the same
// size.
SmartRefresher *makeRefresher(Cell &cell, RefreshIndicator *header)
{
    using C = ControlsEnv::SkinColor;
    auto *list = new QListWidget;
    list->setFrameShape(QFrame::NoFrame);
    QPalette pal = list->palette();
    pal.setColor(QPalette::Base, ControlsEnv::skin(C::Panel));
    pal.setColor(QPalette::Text, ControlsEnv::skin(C::Font));
    list->setPalette(pal);
    for (int i = 0; i < 30; ++i)
        list->addItem(QStringLiteral("Instrument %1").arg(i + 1));
    cell.refresher = new SmartRefresher(list, &cell.controller, header, [] {});
    cell.refresher->setFixedSize(240, 150);
    return cell.refresher;
}

// Opens a drag and holds the header at the given pull without releasing it. The caller ends the
// drag, either right away to trigger a refresh or after the screenshot.
void hold(SmartRefresher *r, double pull)
{
    r->position()->beginDrag();
    r->position()->setPixels(-pull);
}

} // namespace

TEST_F(ControlsTest, GalleryOfRefreshHeaders)
{
    // The directory must exist before the grab is saved; saving into a missing directory fails.
    QDir().mkpath(QStringLiteral(TESSALY_SCREENSHOT_DIR));
    for (int skin : {0, 1}) {
        // Switched before any widget is built, because makeRefresher and the captions read skin
        // colours only when they are built.
        SkinMgr::setSkinIndex(skin);
        const char *captions[] = {"idle, pulled 40",  "canRefresh, pulled 110", "refreshing",
                                  "completed",        "failed",                 "classic, pulled 60",
                                  "classic, refreshing", "drop, axis up"};
        // Declared before the sheet so that they are destroyed after it. The refreshers, parented
        // to the sheet, go first and never outlive the controllers they point to.
        Cell cells[8];
        Sheet sheet;
        auto *grid = new QGridLayout(&sheet);
        for (int i = 0; i < 8; ++i) {
            RefreshIndicator *header = nullptr;
            // Cells 5 and 6 use the classic header and the rest the water drop; cell 7 also turns
            // the drop's axis upward.
            if (i == 5 || i == 6)
                header = new MaterialClassicHeader;
            else
                header = new WaterDropHeader;
            if (i == 7)
                header->setAxisPointsUp(true);
            auto *caption = new QLabel(QString::fromLatin1(captions[i]));
            QPalette pal = caption->palette();
            pal.setColor(QPalette::WindowText, ControlsEnv::skin(ControlsEnv::SkinColor::Font));
            caption->setPalette(pal);
            // Each group of four cells takes two grid rows, caption above and refresher below. For
            // example, i = 6 puts its caption at row 2, column 2 and its refresher at row 3,
            // column 2.
            grid->addWidget(caption, (i / 4) * 2, i % 4);
            grid->addWidget(makeRefresher(cells[i], header), (i / 4) * 2 + 1, i % 4);
        }
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        // Pulled well past the trigger distance and released, these four cells are the ones that
        // must reach refreshing. Cells 3 and 4 then go on to show the completed and failed
        // results.
        for (int i : {2, 3, 4, 6}) {
            hold(cells[i].refresher, 110);
            cells[i].refresher->position()->endDrag();
        }
        // Waits until all four are refreshing and their springs have stopped. Only then are
        // completed and failed set from a settled refreshing state.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (int i : {2, 3, 4, 6})
                    if (cells[i].controller.headerStatus() != RefreshStatus::refreshing ||
                        cells[i].refresher->position()->isScrolling())
                        return false;
                return true;
            },
            5000));
        // Held only after the others have settled and never released before the grab, so these
        // keep their pulled states. At 110 pixels cell 1 shows canRefresh.
        hold(cells[0].refresher, 40);
        hold(cells[1].refresher, 110);
        hold(cells[5].refresher, 60);
        hold(cells[7].refresher, 70);
        cells[3].controller.setHeaderStatus(RefreshStatus::completed);
        cells[4].controller.setHeaderStatus(RefreshStatus::failed);
        // Gives the completed and failed displays and the held pulls a moment to repaint before
        // the grab.
        QTest::qWait(100);
        EXPECT_EQ(cells[1].controller.headerStatus(), RefreshStatus::canRefresh);
        EXPECT_TRUE(sheet.grab().save(
            QStringLiteral(TESSALY_SCREENSHOT_DIR "/refresh_headers_%1.png")
                .arg(skin ? "dark" : "day")));
        // Ends every drag before the cells go out of scope at the end of this skin's pass.
        for (Cell &c : cells)
            c.refresher->position()->endDrag();
    }
}
