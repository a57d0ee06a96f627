// The modal wait: its three outcomes, leave() from every side, and what reaches the application
// while it waits.
#include "ProgressTestSupport.h"

#include "dazu/common/QVHActionHelper.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <atomic>
#include <thread>

using namespace progress_test;
using R = QVHActionHelper::Result;

namespace {

// A window that counts what reaches it.
class Counter : public QWidget {
public:
    int presses = 0;
    int keys = 0;
    int paints = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void keyPressEvent(QKeyEvent*) override { ++keys; }
    void paintEvent(QPaintEvent*) override { ++paints; }
};

} // namespace

TEST(ActionHelper, LeaveFromAWorkerEndsTheWaitWhileTimersRun) {
    bool timerRan = false;
    std::thread worker;
    const R r = QVHActionHelper::runBackgroundTaskAndWait([&] {
        // The request's answer comes on another thread after the GUI thread has done some work.
        QTimer::singleShot(10, [&] {
            timerRan = true;
            worker = std::thread([] { QVHActionHelper::leave(); });
        });
    });
    worker.join();
    EXPECT_EQ(r, R::Done);
    EXPECT_TRUE(timerRan);
    EXPECT_FALSE(QVHActionHelper::isWaiting());
}

TEST(ActionHelper, ASilentRequestTimesOutAfterItsBound) {
    bool ran = false;
    EXPECT_EQ(QVHActionHelper::runBackgroundTaskAndWait([&] { ran = true; }, 200), R::TimedOut);
    EXPECT_TRUE(ran);
    // A leave() after the wait has ended belongs to nobody.
    QVHActionHelper::leave();
    EXPECT_EQ(QVHActionHelper::runBackgroundTaskAndWait([] {}, 100), R::TimedOut);
}

TEST(ActionHelper, ASecondCallDuringAWaitIsBusyAndItsTaskNeverRuns) {
    bool innerRan = false;
    R inner = R::Done;
    const R outer = QVHActionHelper::runBackgroundTaskAndWait([&] {
        QTimer::singleShot(0, [&] {
            inner = QVHActionHelper::runBackgroundTaskAndWait([&] { innerRan = true; });
            QVHActionHelper::leave();
        });
    });
    EXPECT_EQ(outer, R::Done);
    EXPECT_EQ(inner, R::Busy);
    EXPECT_FALSE(innerRan);
    // From another thread as well.
    R fromWorker = R::Done;
    std::thread worker;
    QVHActionHelper::runBackgroundTaskAndWait([&] {
        worker = std::thread([&] {
            fromWorker = QVHActionHelper::runBackgroundTaskAndWait([&] { innerRan = true; });
            QVHActionHelper::leave();
        });
    });
    worker.join();
    EXPECT_EQ(fromWorker, R::Busy);
    EXPECT_FALSE(innerRan);
}

TEST(ActionHelper, LeaveOnTheWaitingThreadEndsTheWait) {
    // Nothing waiting: nothing happens.
    QVHActionHelper::leave();
    QVHActionHelper::leave();
    // From inside the task, before the wait has begun, and more than once.
    EXPECT_EQ(QVHActionHelper::runBackgroundTaskAndWait([] {
                  QVHActionHelper::leave();
                  QVHActionHelper::leave();
              }),
              R::Done);
    // From work the GUI thread does during the wait (a queued bus reply).
    EXPECT_EQ(QVHActionHelper::runBackgroundTaskAndWait(
                  [] { qv::mainQueueAsync([] { QVHActionHelper::leave(); }); }),
              R::Done);
}

TEST(ActionHelper, UserInputIsDroppedWhilePaintingGoesOn) {
    Counter window;
    window.resize(120, 80);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.paints > 0; }, 20000));
    const int paintsBefore = window.paints;
    const R r = QVHActionHelper::runBackgroundTaskAndWait([&] {
        const QPointF at(10, 10);
        QCoreApplication::postEvent(&window,
                                    new QMouseEvent(QEvent::MouseButtonPress, at, window.mapToGlobal(at),
                                                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
        window.update();
        QTimer::singleShot(50, [&] {
            window.repaint();
            QVHActionHelper::leave();
        });
    });
    EXPECT_EQ(r, R::Done);
    EXPECT_GT(window.paints, paintsBefore);
    // Dropped, not held back for later.
    drainMain();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.presses, 0);
    EXPECT_EQ(window.keys, 0);
    // After the wait, input reaches the window again.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
    QCoreApplication::sendEvent(&window, &key);
    EXPECT_EQ(window.keys, 1);
}
