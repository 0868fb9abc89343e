// Entry of the core tests: one QApplication on the offscreen platform for every case, or a
// helper process when asked for one.
#include "core_helpers.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMap>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace core_test {

static QMap<QString, HelperFn> &helpers()
{
    static QMap<QString, HelperFn> map;
    return map;
}

HelperRegistration::HelperRegistration(const char *name, HelperFn fn)
{
    helpers().insert(QString::fromLatin1(name), std::move(fn));
}

int runHelperIfAsked(int argc, char **argv)
{
    if (argc < 3 || QLatin1String(argv[1]) != QLatin1String("--core-helper"))
        return -1;
    const auto fn = helpers().value(QString::fromLocal8Bit(argv[2]));
    if (!fn)
        return 97;
    QStringList args;
    for (int i = 3; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    return fn(args);
}

QString selfPath() { return QCoreApplication::applicationFilePath(); }

} // namespace core_test

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int helperResult = core_test::runHelperIfAsked(argc, argv);
    if (helperResult >= 0)
        return helperResult;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
