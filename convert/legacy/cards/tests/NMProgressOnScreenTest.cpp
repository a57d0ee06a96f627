// The card store upgrade under its progress window on a private X server: the window is on the
// screen while the upgrade runs beside it, and a confirmed Cancel stops the upgrade before the next
// card. Skipped without Xvfb.
#include "convert/legacy/cards/NMDatabaseController.h"
#include "convert/legacy/cards/NMMessage.h"
#include "qv/testing/ProgramBounds.h"

#include "QVDispatch/SerialQueue.h"
#include "qv/appkit/AppKit.h"
#include "qv/testing/CardStore.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/TestEnv.h"
#include "qv/testing/WidgetApp.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <semaphore>
#include <thread>

using namespace qv::convert::cards;

namespace {

// Upgrades a store of 200 cards on a second thread while the main thread runs an event loop that
// keeps the progress window alive. A watcher on the bar clicks Cancel once the value reaches 40,
// and the recording presenter answers Yes. The engine thread then reports its end through the main
// queue, which quits the loop, and it is joined before its results are read.
TEST(CardProgressOnScreen, ACancelStopsTheUpgradeBeforeTheNextCard) {
    if (!qv::testing::VirtualDisplay::shared().ok())
        GTEST_SKIP() << qv::testing::VirtualDisplay::shared().error().toStdString();
    qv::testing::testApp("qvconvertcards_screen_tests");
    auto recorder = std::make_unique<qv::appkit::RecordingAlertPresenter>(QString(), 0); // Yes, stop
    auto* alerts = recorder.get();
    qv::appkit::AlertPresenter::setCurrent(std::move(recorder));

    const QString root = QString::fromStdString(qv::testing::makeTempDir("cardscreen"));
    qv::testing::CardStoreContent content;
    for (int i = 1; i <= 200; ++i)
        content.rows.append(
            {"ZCARD", {{"Z_PK", i}, {"ZCARDID", QStringLiteral("K%1").arg(i)}, {"ZFLAG1", "1"}}});
    QString error;
    ASSERT_TRUE(qv::testing::makeCardStore(root + "/cards", 5, content, &error)) << error.toStdString();

    auto* window = NMProgressWindowController::sharedController();
    bool onScreen = false, clicked = false;
    int clickedAt = -1;
    QList<int> afterClick;
    const auto watch = QObject::connect(window->_pgiProgressBar, &QProgressBar::valueChanged, [&](int v) {
        // Values that arrive after the click are collected, since any of them means that another
        // card was saved.
        if (clicked) {
            afterClick << v;
            return;
        }
        onScreen = onScreen ||
                   (window->isVisible() && window->windowHandle() && window->windowHandle()->isVisible());
        if (v >= 40) {
            // Set before the click, so that a change of value caused by the click itself would be
            // collected too.
            clicked = true;
            clickedAt = v;
            window->_btnCancel->click();
        }
    });

    bool result = true, finished = false;
    int skips = 0, resumes = 0;
    QString work;
    std::counting_semaphore<4> answered(0);
    QEventLoop loop;
    // The skip and resume callbacks each release the semaphore on which the wait callback blocks,
    // so the engine stands still until the question is answered.
    std::thread engine([&] {
        result = NMDatabaseController::migrateDatabaseIfNeeded(
            true, root + "/cards", &work, [&] { ++skips, answered.release(); },
            [&] { ++resumes, answered.release(); }, [&] { answered.acquire(); }, nullptr);
        qv::mainQueueAsync([&] {
            finished = true;
            loop.quit();
        });
    });
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(qv::testing::programBoundMs(120000));
    if (!finished) loop.exec();
    EXPECT_TRUE(finished) << "the upgrade did not end within the bound";
    // After a timeout the engine may still be waiting for an answer; the releases let it go on so
    // that join can return.
    if (!finished) answered.release(2);
    engine.join();
    // The watcher refers to locals of this test, while the window lives on after it.
    QObject::disconnect(watch);

    EXPECT_TRUE(onScreen) << "the progress window was not shown on the display";
    ASSERT_TRUE(clicked) << "the rebuild's progress never reached 40";
    EXPECT_GE(clickedAt, 40);
    // The card that was being saved when Cancel was clicked was the last one.
    EXPECT_TRUE(afterClick.isEmpty()) << afterClick.size();
    EXPECT_FALSE(result);
    EXPECT_EQ(skips, 1);
    // A stopped upgrade hands back the original store, and the _verup copy must be gone.
    EXPECT_EQ(work, root + "/cards");
    ASSERT_EQ(alerts->alerts().size(), 1);
    EXPECT_EQ(alerts->alerts()[0].key, "IDS_MSG_ConfirmCancelOperation");
    EXPECT_FALSE(QFileInfo::exists(root + "/cards_verup.cxdb"));
    EXPECT_FALSE(window->isVisible());
    qv::appkit::AlertPresenter::setCurrent(nullptr);
}

} // namespace
