// Entry of the favourites tests: a widget application for the notices, offscreen, with the
// simplified-Chinese texts.
#include "app/l10n/s.h"

#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    S::load(QStringLiteral("zh_CN"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
