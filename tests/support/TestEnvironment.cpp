// Settings every test program starts with.
#include "ScratchDatabase.h"

#include <QTemporaryDir>
#include <QtGlobal>
#include <gtest/gtest.h>

namespace {

// The PostgreSQL runs of the tests need a server; without one (ctest run by hand) they are skipped
// with the reason, rather than failing one by one.
class EngineEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        if (testsupport::onServer() && testsupport::serverAddress().isEmpty())
            GTEST_SKIP() << "no PostgreSQL server to test on: ./test starts one and sets ERP_TEST_PG_URI";
    }
};

const bool configured = [] {
    // Screens are drawn off screen unless the caller asks for a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // What the screens keep per user (list layouts) goes to a folder of this run, for the programs
    // the tests start too, never to the configuration of whoever runs the tests.
    static QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    testing::AddGlobalTestEnvironment(new EngineEnvironment);
    return true;
}();

}  // namespace
