#pragma once

// The waiting sheet of the profile windows: one indicator for each window identifier, shared by
// everything that works for that window. Shows and closes nest: the sheet comes up with the first
// show and goes with the close that matches it; a time-out closes it 60 s after the first show of
// a nesting, so that a lost reply never leaves a window blocked. Main thread only, except the count,
// which is locked.

#include "qv/profiles/Identifiers.h"
#include "qv/profiles/store/ProfileCommonTypes.h"

#include <QDialog>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

class QLabel;
class QTimer;

namespace qv::profiles {

// The small waiting sheet with its rotating image.
class QVWaitingController : public QDialog {
    Q_OBJECT
public:
    explicit QVWaitingController(QWidget* parent = nullptr);
    bool m_bSheetShowing = false;
    // Shows the sheet on `window` (application-modal without one) and starts the rotation.
    void beginSheet(QWidget* window);
    // Ends the sheet and stops the rotation; nothing when it is not showing.
    void closeWaitingSheet();
    // The rotation step, 0 to 11.
    int rotationIndex() const { return index_; }

private:
    QLabel* image_;
    QTimer* animation_;
    int index_ = 0;
};

class QVProfileIndicator {
public:
    static constexpr std::chrono::milliseconds kTimeout{60000};
    // Starts a one-shot timer; dropping the handle stops it.
    using TimerStarter =
        std::function<std::shared_ptr<void>(std::chrono::milliseconds after, std::function<void()> fire)>;

    // The indicator of a window identifier, made on first use and kept for the whole run.
    static QVProfileIndicator& Shared(QVProfileWndID id);
    // Replaces how the time-out timer starts (tests); null restores the event-loop timer.
    static void setTimerStarter(TimerStarter starter);

    // True when this show raised the count from 0 (the sheet and the time-out started).
    bool showIndicatorWindow(QWidget* window);
    // True when the count reached 0 with this close and the sheet went.
    bool closeIndicatorWindow();
    void indicatorTimeOut();
    // Count to 0, of this indicator or, with `all`, of every one; neither the sheet nor the timer.
    void clearCount(bool all);
    qint64 IndicatorCount() const;
    void clearTimer();
    // The sheet; a new one when the window it covered has taken the last one with it.
    QVWaitingController& waitingController();
    QVProfileWndID type() const { return type_; }

private:
    explicit QVProfileIndicator(QVProfileWndID id);

    QPointer<QVWaitingController> waiting_;
    mutable std::mutex countLock_;
    qint64 counter_ = 0;
    QVProfileWndID type_;
    std::shared_ptr<void> timer_;
};

} // namespace qv::profiles
