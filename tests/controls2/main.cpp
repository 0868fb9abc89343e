/*
 * Runs every registered Google Test case under Qt's offscreen platform inside a
 * GuardedApplication.
 */
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include "app/core/err_mgr.h"

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    GuardedApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
