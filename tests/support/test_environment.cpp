// Linked into every test executable: gives each test process the environment ctest would
// otherwise have to pass (the offscreen platform and where the built programs live), so a test
// binary behaves the same when it is run by hand.
#include <cstdlib>

namespace {

struct TestEnvironment {
    TestEnvironment()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        setenv("TESSALY_BIN_DIR", TESSALY_TEST_BIN_DIR, 0);
        setenv("TESSALY_LIB_DIR", TESSALY_TEST_LIB_DIR, 0);
        setenv("TESSALY_SOURCE_DIR", TESSALY_TEST_SOURCE_DIR, 0);
    }
};

const TestEnvironment environment;

} // namespace
