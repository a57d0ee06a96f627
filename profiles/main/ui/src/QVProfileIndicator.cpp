// The shared waiting sheet of the profile windows.
#include "qv/profiles/main/QVProfileIndicator.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <list>

namespace qv::profiles {

namespace {

// Spinner frames drawn as text so that the sheet needs no image resource.
const char* const kFrames[] = {"◐", "◓", "◑", "◒"};

std::list<QVProfileIndicator*>& indicators() {
    static auto* list = new std::list<QVProfileIndicator*>; // an indicator lives for the whole run
    return *list;
}

QVProfileIndicator::TimerStarter& timerStarter() {
    static QVProfileIndicator::TimerStarter starter;
    return starter;
}

std::shared_ptr<void> startTimer(std::chrono::milliseconds after, std::function<void()> fire) {
    if (const auto& starter = timerStarter()) return starter(after, std::move(fire));
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, [fire = std::move(fire)] { fire(); });
    timer->start(after);
    return std::shared_ptr<void>(timer, [](void* t) { static_cast<QTimer*>(t)->deleteLater(); });
}

} // namespace

// ---- the waiting sheet ----

QVWaitingController::QVWaitingController(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("QVWaitingController"));
    setWindowFlags(Qt::Sheet | Qt::FramelessWindowHint);
    auto* layout = new QVBoxLayout(this);
    image_ = new QLabel(QString::fromUtf8(kFrames[0]), this);
    image_->setAlignment(Qt::AlignCenter);
    layout->addWidget(image_);
    animation_ = new QTimer(this);
    animation_->setInterval(50);
    connect(animation_, &QTimer::timeout, this, [this] {
        index_ = (index_ + 1) % 12;
        image_->setText(QString::fromUtf8(kFrames[index_ % 4]));
    });
}

void QVWaitingController::beginSheet(QWidget* window) {
    if (window) {
        setParent(window, windowFlags());
        setWindowModality(Qt::WindowModal);
    } else {
        setWindowModality(Qt::ApplicationModal);
    }
    show();
    animation_->stop();
    animation_->start();
    m_bSheetShowing = true;
}

void QVWaitingController::closeWaitingSheet() {
    if (!m_bSheetShowing) return;
    hide();
    animation_->stop();
    m_bSheetShowing = false;
}

// ---- the indicator ----

QVProfileIndicator::QVProfileIndicator(QVProfileWndID id) : type_(id) {}

QVWaitingController& QVProfileIndicator::waitingController() {
    if (!waiting_) waiting_ = new QVWaitingController; // owned by the window it is shown on, if any
    return *waiting_;
}

QVProfileIndicator& QVProfileIndicator::Shared(QVProfileWndID id) {
    for (QVProfileIndicator* indicator : indicators())
        if (indicator->type_ == id) return *indicator;
    auto* indicator = new QVProfileIndicator(id);
    indicators().push_back(indicator);
    return *indicator;
}

void QVProfileIndicator::setTimerStarter(TimerStarter starter) {
    timerStarter() = std::move(starter);
}

bool QVProfileIndicator::showIndicatorWindow(QWidget* window) {
    qint64 before;
    {
        std::lock_guard lock(countLock_);
        before = counter_;
        const qint64 shown = counter_;
        counter_ = before + 1;
        std::printf("Show [%s] count[%lld] >>>>>>>>>>\n[%s] : count[%lld] <<<<<<<<<<\n",
                    qUtf8Printable(caseName(type_)), static_cast<long long>(shown),
                    before == 0 ? "true" : "false", static_cast<long long>(counter_));
        std::fflush(stdout);
    }
    if (before != 0) return false;
    if (!waitingController().m_bSheetShowing) waitingController().beginSheet(window);
    timer_.reset();
    timer_ = startTimer(kTimeout, [this] { indicatorTimeOut(); });
    return true;
}

bool QVProfileIndicator::closeIndicatorWindow() {
    bool done;
    {
        std::lock_guard lock(countLock_);
        const qint64 shown = counter_;
        done = counter_ <= 1;
        counter_ = done ? 0 : counter_ - 1;
        std::printf("Close [%s] count[%lld] >>>>>>>>>>\n[%s] : count[%lld] <<<<<<<<<<\n",
                    qUtf8Printable(caseName(type_)), static_cast<long long>(shown), done ? "true" : "false",
                    static_cast<long long>(counter_));
        std::fflush(stdout);
    }
    if (!done) return false;
    clearTimer();
    waitingController().closeWaitingSheet();
    return true;
}

void QVProfileIndicator::indicatorTimeOut() {
    {
        std::lock_guard lock(countLock_);
        std::printf("Timeout [%s] count[%lld] >>>>>>>>>>\n", qUtf8Printable(caseName(type_)),
                    static_cast<long long>(counter_));
        std::fflush(stdout);
        counter_ = 0;
    }
    clearTimer();
    waitingController().closeWaitingSheet();
}

void QVProfileIndicator::clearCount(bool all) {
    {
        std::lock_guard lock(countLock_);
        counter_ = 0;
    }
    if (!all) return;
    for (QVProfileIndicator* indicator : indicators()) {
        std::lock_guard lock(indicator->countLock_);
        indicator->counter_ = 0;
    }
}

qint64 QVProfileIndicator::IndicatorCount() const {
    std::lock_guard lock(countLock_);
    return counter_;
}

void QVProfileIndicator::clearTimer() {
    // The handle may be the one firing now: it goes once this call returns.
    auto running = std::move(timer_);
    timer_.reset();
}

} // namespace qv::profiles
