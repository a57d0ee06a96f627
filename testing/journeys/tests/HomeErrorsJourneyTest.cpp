// What the home window shows when the registration engine fails it, read from the screen through the
// accessibility bus: an engine that joined the bus and then stops answering ends the folder tree's
// wait within its bound with the message that offers Retry, and Retry loads the tree once the engine
// runs again.
#include "Journey.h"

#include <csignal>

namespace qv::journeys {
namespace {

class HomeErrorsJourney : public Journey {
protected:
    void TearDown() override {
        // A stopped engine takes no signal to end until it runs again.
        if (stopped_ > 0) ::kill(stopped_, SIGCONT);
        Journey::TearDown();
    }
    pid_t stopped_ = 0;
};

TEST_F(HomeErrorsJourney, AnEngineThatStopsAnsweringEndsTheFolderTreeWithRetry) {
    if (!startAccessibility())
        GTEST_SKIP() << "the accessibility bus (at-spi2-core) or python3-pyatspi is missing";
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    startEngine();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const pid_t engine =
        QVXPCService::registeredProcessID(QString::fromLatin1(qv::xpc::QVXPC_PROCESS_DBREGISTE));
    ASSERT_GT(engine, 0);
    ASSERT_EQ(::kill(engine, SIGSTOP), 0);
    stopped_ = engine;

    QElapsedTimer waited;
    waited.start();
    startHome(accessibleEnvironment(), false);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const QString message = QStringLiteral("The library's folders could not be read: the registration "
                                           "service did not answer. Press Retry to ask "
                                           "again.");
    // The folder tree's request ends when the bus gives up handing it to the stopped engine (10 s)
    // or at the tree's own bound (30 s), whichever is first; the message follows at once.
    EXPECT_TRUE(waitFor([&] { return accessibleTexts().contains(message); }, 30000 + 15000))
        << "no Retry message within the folder tree's bound; the labels shown: "
        << accessibleTexts().join(" | ").toStdString() << screen("no-retry-message");
    EXPECT_TRUE(accessibleTexts(QStringLiteral("push button")).contains(QStringLiteral("Retry")));
    // "This Computer" holds no folder.
    const QString homeFolder = QFileInfo(home_).fileName();
    EXPECT_FALSE(sidebar().contains(homeFolder));
    std::printf("the Retry message showed %.1f s after the home application started\n",
                double(waited.elapsed()) / 1000.0);

    ASSERT_EQ(::kill(engine, SIGCONT), 0);
    stopped_ = 0;
    ASSERT_TRUE(waitFor([&] { return pressAccessible(QStringLiteral("Retry")); }))
        << "Retry could not be pressed" << screen("no-retry");
    EXPECT_TRUE(waitFor([&] { return sidebar().contains(homeFolder); }))
        << "Retry did not load the folders: " << sidebar().join(u'\n').toStdString() << screen("no-folders");
    EXPECT_FALSE(accessibleTexts().contains(message));
}

} // namespace
} // namespace qv::journeys
