#pragma once
// Shared set-up of the controls tests: a temporary TESSALY_HOME, the scale and skin restored
// after each case, the packed pictures loaded, and a shown window that serves as home page.

#include "app/controls/base/controls_env.h"
#include "app/controls/notices/image_mgr.h"
#include "app/core/fonts.h"
#include "app/core/global.h"
#include "app/core/skin_mgr.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace controls_test {

inline void setScale(double s)
{
    Global::sGlobalScale = s;
    Font::updateGlobalScale();
}

inline void loadPictures()
{
    if (ImageMgr::count() == 0)
        ImageMgr::load(QStringLiteral(TESSALY_TEST_RES_EXT));
}

// A click at a window position, delivered to whatever widget is there (as a real click is).
inline void clickAt(QWidget *window, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    QWidget *target = window->childAt(pos);
    if (!target)
        target = window;
    QTest::mouseClick(target, button, {}, target->mapFrom(window, pos));
}

class ControlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        qputenv("TESSALY_HOME", m_home.path().toLocal8Bit());
        setScale(1.0);
        SkinMgr::setSkinIndex(0);
        loadPictures();
    }
    void TearDown() override
    {
        ControlsEnv::setHomePage(nullptr);
        m_window.reset();
        // Deferred deletions of closed layers run before the next case.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setScale(1.0);
        SkinMgr::setSkinIndex(0);
    }
    // A shown top-level window of the given size, published as the home page.
    QWidget *window(int w = 1200, int h = 800)
    {
        if (!m_window) {
            m_window = std::make_unique<QWidget>();
            m_window->resize(w, h);
            m_window->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
            m_window->activateWindow();
            QApplication::setActiveWindow(m_window.get());
            EXPECT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
            ControlsEnv::setHomePage(m_window.get());
        }
        return m_window.get();
    }

    QTemporaryDir m_home;
    std::unique_ptr<QWidget> m_window;
};

} // namespace controls_test
