#pragma once
// The core test executable doubles as a helper process: started with "--core-helper <name>
// args...", it runs the helper registered under that name instead of the tests, so a case can
// put real work in another process (a window, a crash) without a second executable.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

namespace core_test {

using HelperFn = std::function<int(const QStringList &args)>;

struct HelperRegistration
{
    HelperRegistration(const char *name, HelperFn fn);
};

// Runs the helper if argv asks for one; returns -1 when it does not.
int runHelperIfAsked(int argc, char **argv);

// The path of this executable, to start helpers.
QString selfPath();

} // namespace core_test

#define CORE_TEST_HELPER(name, fn) \
    static const core_test::HelperRegistration core_helper_##name(#name, fn)
