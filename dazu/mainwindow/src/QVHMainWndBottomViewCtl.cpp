/*
 * Drives the status bar under the main window: scan progress on one side, item and selection
 * counts on the other. A store change goes through decide, which compares the old and new slice
 * and returns a plain description of what to show; apply then carries that out on the main thread.
 * Progress files are turned into store actions when the view loads, so earlier work enters by the
 * same path as live changes. The counts travel separately, through a notification whose values are
 * merged into members and redrawn. A small overlay with a busy indicator closes the code.
 */
#include "dazu/mainwindow/QVHMainWndBottomViewCtl.h"

#include "dazu/common/QVHCommon.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/ThemeColors.h"
#include "dazu/contentlist/QVHGroupedDataSource.h"
#include "dazu/mainwindow/BusyAnimation.h"
#include "dazu/state/SmallSlices.h"

#include "QVDispatch/SerialQueue.h"
#include "QVReduxKit/Action.h"
#include "QVReduxKit/SharedStore.h"
#include "qv/Paths.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QLocale>
#include <QProgressBar>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <array>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::dazu {

namespace K = BottomView;

namespace {

constexpr int kTimerMs = 2000;
// 1 << 20 is 1,048,576 bytes, that is 1 MiB.
constexpr qint64 kMaxProgressFileBytes = 1 << 20;

void printLine(const char* text) {
    std::fprintf(stdout, "%s\n", text);
    std::fflush(stdout);
}

// An absent key and a value of another type both give nullopt, so callers handle malformed state
// like missing state.
std::optional<QVariantMap> mapOf(const QVariant& v) {
    if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return v.toMap();
}
std::optional<qint64> integerOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (!qv::plist::variantIsInteger(v)) return std::nullopt;
    return qv::plist::variantAsInteger(v);
}
bool holdsString(const QVariantMap& m, const char* key) {
    return m.value(QLatin1String(key)).typeId() == QMetaType::QString;
}

QString text(const char* key) {
    return routesLocalizer()(QLatin1String(key));
}

// A localised format with its arguments in order ("%@", "%d", "%ld" and their numbered forms).
QString applyFormat(QString format, const QStringList& args) {
    // An unnumbered token takes the next argument, while a numbered one names its own and does not
    // advance that count. "%2$@ of %1$ld" with "5" and "9" gives "9 of 5". A position without an
    // argument becomes empty text, and inserted arguments are not searched for tokens.
    static const QRegularExpression token(QStringLiteral("%(?:(\\d+)\\$)?(?:@|l{0,2}d)"));
    QString out;
    qsizetype last = 0, next = 0;
    auto it = token.globalMatch(format);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype index = m.captured(1).isEmpty() ? next++ : m.captured(1).toLongLong() - 1;
        out += format.mid(last, m.capturedStart() - last);
        out += index >= 0 && index < args.size() ? args.at(index) : QString();
        last = m.capturedEnd();
    }
    return out + format.mid(last);
}

// Reads a progress file: a property list whose top level is a dictionary. Only a regular file of a
// sane size is read.
std::optional<QVariantMap> readProgressFile(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size > kMaxProgressFileBytes)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // The file may have grown since stat, so one byte more than the limit is requested; receiving
    // it shows that the file is too large.
    const QByteArray data = file.read(kMaxProgressFileBytes + 1);
    if (data.size() > kMaxProgressFileBytes) return std::nullopt;
    QString error;
    const QVariant value = qv::plist::fromPlistData(data, &error);
    if (!error.isEmpty()) return std::nullopt;
    return mapOf(value);
}

QString progressFilePath(const char* name) {
    const std::string base = qv::paths::suiteSupportDir();
    // Without a support folder the path is empty, which readProgressFile and deleteRegularFile
    // both refuse.
    if (base.empty()) return {};
    return QString::fromStdString(base) + u'/' + QLatin1String(K::ProgressInfoFolder) + u'/' +
           QLatin1String(name) + QStringLiteral(".plist");
}

QColor backgroundColor() {
    return QVHCommon::isDarkMode() ? DarkModeSubBgColor() : QColor(241, 241, 241);
}
QColor footTextColor() {
    return QVHCommon::isDarkMode() ? DarkModeFootTxtColor() : QColor(112, 112, 112);
}

} // namespace

std::optional<ScanStateType> scanStateTypeFromString(const QString& name) {
    // Relies on the enumerators running from 0 to drowOutComplete without gaps. An unknown name
    // gives nullopt.
    for (int i = 0; i <= int(ScanStateType::drowOutComplete); ++i)
        if (toString(ScanStateType(i)) == name) return ScanStateType(i);
    return std::nullopt;
}

QString toString(ScanStateType type) {
    // The order must match the enumerators, since the value is used as the index. A value outside
    // the table makes at() throw.
    static const std::array<const char*, 8> names = {
        "scanStart",      "scanInfoUpdate",      "scanEnd",        "scanFinish",
        "summaryDrowOut", "businessCardDrowOut", "receiptDrowOut", "drowOutComplete"};
    return QLatin1String(names.at(size_t(type)));
}

// Works out what a state change means without touching any widget or file, so it can run on the
// thread that delivers the change. With the new manager installed, a slice that is not a
// dictionary, or a slice equal to the old one, acts stays false and the caller does nothing.
ScanDecision decide(const QVariant& oldSlice, const QVariant& newSlice, bool managerInstalled) {
    ScanDecision d;
    if (managerInstalled) return d;
    const auto now = mapOf(newSlice);
    if (!now) return d;
    const auto before = mapOf(oldSlice);
    if (before && *before == *now) return d;
    d.acts = true;

    bool scanning = false, finished = false;
    QString t;
    const QVariant scanValue = now->value(QLatin1String(K::Scan));
    // The three entries are tested in rising priority, each overwriting the text of the one
    // before. With scanningInfo present and a sheet count of 3 the text is the plural one with
    // "3"; adding scanFinishInfo replaces it with the completion title and ends scanning.
    if (const auto scan = mapOf(scanValue)) {
        if (integerOf(*scan, K::scanningInfo)) {
            t = text("IDS_State_ScanStart_Title");
            scanning = true;
            // Only the start and the finish set this value. A slice holding just a sheet count
            // leaves it unset, and apply then posts nothing about the scan button.
            d.scanButtonPost = true;
        }
        if (const auto n = integerOf(*scan, K::scanningSheetsInfo)) {
            const char* key = *n < 2 ? "IDS_State_ScanInfoUpdate_Title" : "IDS_State_ScanInfosUpdate_Title";
            // Arabic shows the count in the locale's own digits, with the group separators
            // removed; elsewhere it is written in plain digits.
            const QString count = qv::appkit::isArabicOC()
                                      ? QLocale().toString(*n).remove(QLocale().groupSeparator())
                                      : QString::number(*n);
            t = applyFormat(text(key), {count});
            scanning = true;
        }
        if (holdsString(*scan, K::scanFinishInfo)) {
            t = text("IDS_State_DrowOut_Complete_title");
            scanning = false;
            finished = true;
            d.scanButtonPost = false;
        }
    }

    if (const auto drowOut = mapOf(now->value(QLatin1String(K::DrowOut))))
        if (const auto complete = mapOf(drowOut->value(QLatin1String(K::drowOutCompleteInfo))))
            d.deleteDealFile =
                integerOf(*complete, K::CompleteCount) && integerOf(*complete, K::TotalCount) && !scanning;

    const QVariant oldScanValue = before ? before->value(QLatin1String(K::Scan)) : QVariant();
    const auto oldScan = mapOf(oldScanValue);
    const bool oldFinished = oldScan && holdsString(*oldScan, K::scanFinishInfo);
    // True only on the change that brings the finish entry in. A later change that still carries
    // it does not show the finish mark or start its timer again.
    const bool newlyFinished = finished && (!before || !oldFinished);

    QVariantMap newEntry, oldEntry;
    if (scanValue.isValid()) newEntry.insert(QLatin1String(K::Scan), scanValue);
    // An old scan that was still running is left out, so it counts as no scan. If it is replaced
    // by nothing, both entries are empty and unchanged is true; if it is followed by another
    // running state, unchanged is false. A finished scan that stays the same also counts as
    // unchanged.
    if (oldScanValue.isValid() && (oldFinished || !oldScan))
        oldEntry.insert(QLatin1String(K::Scan), oldScanValue);
    const bool unchanged = newEntry == oldEntry;

    const auto feedback = qv::plist::variantAsBool(now->value(QLatin1String(K::FEEDBACK_STATUS)));
    // The status can be true, false or absent. When true, it stands alone if the scan part is
    // unchanged, or follows the scan text: "A" and "F" become the two joined by an ideographic
    // comma.
    if (feedback && *feedback) {
        const QString f = text("IDS_State_Feedback_title");
        if (unchanged)
            t = f;
        else if (scanning || newlyFinished)
            t = t + QChar(0x3001) + f;
        // A scan that has just finished is shown together with the feedback text, and the timer
        // later leaves only the feedback title.
        d.display = newlyFinished ? ScanDisplay::busyWithFeedbackTimer : ScanDisplay::busy;
    } else {
        // An explicit false with no change in the scan part means feedback has just ended or was
        // never on, so no old scan text is kept. An absent status leaves the text as it is.
        if (feedback && unchanged) t.clear();
        d.display = scanning ? ScanDisplay::busy : newlyFinished ? ScanDisplay::finished : ScanDisplay::idle;
    }
    d.text = t;
    return d;
}

QString getFileDrowOutDealPlistPath() {
    return progressFilePath(K::FileDrowOutDeal);
}

QString getFeedbackPlistPath() {
    return progressFilePath(K::Feedback);
}

// Translates the file's keys into the nested shape that decide reads. State 0 with counts 5 and 5
// gives DrowOut holding drowOutCompleteInfo with CompleteCount 5 and TotalCount 5; states 1 to 3
// put the counts under drowOutInfo instead. Only the first INFO entry supplies counts, yet one
// entry that is not a dictionary rejects the whole file.
std::optional<QVariantMap> drowOutStateFromFile(const QString& path) {
    const auto top = readProgressFile(path);
    if (!top) return std::nullopt;
    const QVariant info = top->value(QLatin1String(K::INFO));
    if (info.typeId() != QMetaType::QVariantList) return std::nullopt;
    const QVariantList list = info.toList();
    if (list.isEmpty()) return std::nullopt;
    for (const QVariant& item : list)
        if (item.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariantMap first = list.first().toMap();
    const auto complete = integerOf(first, K::COMPLETE_COUNT);
    const auto total = integerOf(first, K::TOTAL_COUNT);
    const auto state = integerOf(*top, K::DROWOUT_STATE_TYPE);
    if (!complete || !total || !state || *state < 0 || *state > 3) return std::nullopt;
    const QVariantMap counts{{QLatin1String(K::CompleteCount), *complete},
                             {QLatin1String(K::TotalCount), *total}};
    const char* key = *state == 0 ? K::drowOutCompleteInfo : K::drowOutInfo;
    return QVariantMap{{QLatin1String(K::DrowOut), QVariantMap{{QLatin1String(key), counts}}}};
}

bool isFeedbackStatusFile(const QString& path) {
    const auto top = readProgressFile(path);
    // A missing or non-integer status is nullopt, which does not equal 1, so it counts as no
    // feedback.
    return top && integerOf(*top, K::FEEDBACK_STATUS) == 1;
}

bool deleteRegularFile(const QString& path) {
    if (path.isEmpty()) return false;
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // lstat looks at the entry itself, so a symbolic link is refused instead of being followed.
    // Folders and missing files return false as well.
    if (::lstat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return ::unlink(native.constData()) == 0;
}

// ---- the bar ----------------------------------------------------------------------------------

QVHMainWndBottomViewCtl::QVHMainWndBottomViewCtl(QWidget* parent) : QVReduxViewController(parent) {
    setObjectName(QStringLiteral("QVHMainWndBottomView"));
    setFixedHeight(kHeight);
    setAutoFillBackground(true);
    horizontalLine = new QFrame(this);
    horizontalLine->setAutoFillBackground(true);
    quvIndraProgress = new QLabel(this);
    quvIndraProgress->setAlignment(Qt::AlignCenter);
    quvIndraState = new QLabel(this);
    quvIndraImageView = new QLabel(this);
    quvIndraImageView->setAlignment(Qt::AlignCenter);
    contentSelState = new QLabel(this);
    for (QLabel* label : {quvIndraState.data(), contentSelState.data()}) {
        QFont f = label->font();
        f.setPixelSize(11);
        label->setFont(f);
    }
}

// The store subscription ends first, so no further changes arrive while the rest is taken down.
// viewDidLoad may have stopped early, so the slice and the count observer are removed only if they
// were set up.
QVHMainWndBottomViewCtl::~QVHMainWndBottomViewCtl() {
    unsubscribeFromStore();
    if (sliceRegistered_) {
        if (const auto store = qv::redux::QVStore::shared();
            !store || !store->removeReducers({QLatin1String(K::ScanStateSlice)}))
            printLine("Failed to removeReducers!");
    }
    if (countObserver_) qv::NotificationCenter::defaultCenter().removeObserver(countObserver_);
    qv::appkit::removeObserverForThemeChange(this);
}

void QVHMainWndBottomViewCtl::viewDidLoad() {
    QVReduxViewController::viewDidLoad();
    quvIndraProgress->hide();
    doThemeChange();
    QPalette line = horizontalLine->palette();
    line.setColor(QPalette::Window, QColor(212, 212, 212));
    horizontalLine->setPalette(line);
    quvIndraImageView->setPixmap(
        QPixmap::fromImage(mainWindowImageNamed()(QStringLiteral("img_Quvindralogo"))));
    // The finish mark has to exist before viewDidLayout, which gives it the place of the progress
    // indicator.
    addFinishView();
    _finishView->hide();
    viewDidLayout();

    const auto store = qv::redux::QVStore::shared();
    if (!store) {
        printLine("Failed to get store!");
        return;
    }
    // The slice must have its reducer before the two dispatches below, which are addressed to it.
    // If this fails, the bar stays visible but is not connected to the store.
    if (!store->appendReducers({QVHScanStateReducer::reducer(QLatin1String(K::ScanStateSlice))})) {
        printLine("Failed to appendReducers!");
        return;
    }
    // Tells the destructor that there is a reducer to remove.
    sliceRegistered_ = true;
    readFileFromProgressInfoFolder(getFileDrowOutDealPlistPath());
    try {
        store->dispatch(qv::redux::makeAction<qv::redux::BaseAction>(
            QLatin1String(kSetScanStateType), QLatin1String(K::ScanStateSlice),
            QVariantMap{{QLatin1String(K::FEEDBACK_STATUS), isFeedbackStatus()}}));
    } catch (...) {
        printLine("Failed to dispatch!");
    }

    QPointer<QVHMainWndBottomViewCtl> self(this);
    countObserver_ = qv::NotificationCenter::defaultCenter().addObserver(
        QLatin1String(K::updateContentSelState), nullptr, [self](const qv::Notification& note) {
            const QVariant object = note.userInfo.value(QStringLiteral("object"));
            if (QThread::currentThread() == qApp->thread()) {
                if (self) self->updateContentSelState(object);
                return;
            }
            qv::mainQueueAsync([self, object] {
                if (self) self->updateContentSelState(object);
            });
        });
    qv::appkit::addObserverForThemeChange(this);
}

void QVHMainWndBottomViewCtl::resizeEvent(QResizeEvent* event) {
    QVReduxViewController::resizeEvent(event);
    viewDidLayout();
}

void QVHMainWndBottomViewCtl::changeEvent(QEvent* event) {
    QVReduxViewController::changeEvent(event);
    // The frames are computed by hand, so Qt does not mirror them when the direction changes.
    if (event->type() == QEvent::LayoutDirectionChange) viewDidLayout();
}

// The frames of the outlets for a left-to-right bar, mirrored in a right-to-left one.
void QVHMainWndBottomViewCtl::viewDidLayout() {
    const int w = width();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    auto place = [&](QWidget* v, QRect r) {
        if (!v) return;
        // Mirrors the frame about the middle of the bar. In a bar 800 wide, the 16 wide indicator
        // at 15 moves to 800 - 15 - 16 = 769.
        if (rtl) r.moveLeft(w - r.left() - r.width());
        v->setGeometry(r);
    };
    // The count fills the room between the state text and the logo. At a width of 800 the logo
    // starts at 698 and the count at 287, leaving 698 - 14 - 287 = 397; in a narrow bar the width
    // stops at 0 instead of going negative.
    const int logoLeft = w - 10 - 92, countLeft = 37 + 240 + 10;
    place(horizontalLine, QRect(0, 0, w, 1));
    place(quvIndraProgress, QRect(15, 5, 16, 16));
    place(quvIndraState, QRect(37, 4, 240, 18));
    place(quvIndraImageView, QRect(logoLeft, 5, 92, 16));
    place(contentSelState, QRect(countLeft, 4, std::max(0, logoLeft - 14 - countLeft), 18));
    quvIndraState->setAlignment((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    contentSelState->setAlignment((rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    if (!_finishView) return;
    _finishView->setGeometry(quvIndraProgress->geometry());
    // Arabic puts the finish mark on the right even when the layout runs left to right. At a width
    // of 800 it starts at 800 - 16 - 15 = 769, the same place that mirroring gives.
    if (qv::appkit::isArabicOC()) {
        QRect r = _finishView->geometry();
        r.moveLeft(w - r.width() - 15);
        _finishView->setGeometry(r);
    }
}

std::pair<QVariant, QVariant> QVHMainWndBottomViewCtl::pickState(const QVariant& oldState,
                                                                 const QVariant& newState) {
    // Anything that is not a map becomes nullopt, so a missing state stays distinct from an empty
    // one.
    auto dict = [](const QVariant& v) -> std::optional<qv::redux::StateDict> {
        if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
        return v.toMap();
    };
    return ScanStateSelector({dict(oldState), dict(newState)});
}

void QVHMainWndBottomViewCtl::handleChange(const QVariant& oldState, const QVariant& newState) {
    const ScanDecision decision = decide(oldState, newState, bNewManagerInstalled.load());
    if (!decision.acts) return;
    // The deletion happens here, on the calling thread, and only the widget work is queued. The
    // decision is copied into the queued call because it runs after this method has returned.
    if (decision.deleteDealFile) deleteRegularFile(getFileDrowOutDealPlistPath());
    qv::mainQueueAsync(this, [this, decision] { apply(decision); });
}

// Clears what the previous state left on screen. Stopping the timer matters most, since an old one
// could otherwise hide or replace the text of a newer state.
void QVHMainWndBottomViewCtl::reset() {
    if (_timer) {
        _timer->stop();
        _timer->deleteLater();
        _timer = nullptr;
    }
    stopProgress();
    if (_finishView) _finishView->hide();
    quvIndraState->hide();
}

void QVHMainWndBottomViewCtl::stopProgress() {
    quvIndraProgress->hide();
    removeAllAnimations(quvIndraProgress);
}

// Runs the slot once after kTimerMs. It overwrites _timer, so a running timer has to be ended by
// reset first, as apply does.
void QVHMainWndBottomViewCtl::startTimer(void (QVHMainWndBottomViewCtl::*slot)()) {
    _timer = new QTimer(this);
    _timer->setSingleShot(true);
    _timer->setInterval(kTimerMs);
    QTimer* timer = _timer;
    connect(_timer, &QTimer::timeout, this, [this, timer, slot] {
        // The member is cleared only if it still refers to the timer that fired, and before the
        // slot runs, so that the slot could start another. deleteLater is needed because the timer
        // is still emitting its signal.
        if (_timer == timer) {
            _timer = nullptr;
            timer->deleteLater();
        }
        (this->*slot)();
    });
    _timer->start();
}

// Must run on the main thread, where handleChange queues it. It starts from a clean bar, posts the
// scan button state if there is one, and then shows one of the four displays.
void QVHMainWndBottomViewCtl::apply(const ScanDecision& decision) {
    reset();
    if (decision.scanButtonPost)
        qv::NotificationCenter::defaultCenter().post(
            QLatin1String(K::isScanButtonEnabled), nullptr,
            {{QLatin1String(K::scanStatus), *decision.scanButtonPost}});
    switch (decision.display) {
    case ScanDisplay::busy:
    case ScanDisplay::busyWithFeedbackTimer:
        startAnimations(quvIndraProgress);
        if (_finishView) _finishView->hide();
        quvIndraState->setText(decision.text);
        quvIndraState->show();
        if (decision.display == ScanDisplay::busyWithFeedbackTimer)
            startTimer(&QVHMainWndBottomViewCtl::feedbackStatusDisplay);
        break;
    case ScanDisplay::finished:
        stopProgress();
        if (_finishView) _finishView->show();
        quvIndraState->setText(decision.text);
        quvIndraState->show();
        startTimer(&QVHMainWndBottomViewCtl::hideQuvindraFinishViewAndText);
        break;
    case ScanDisplay::idle:
        stopProgress();
        if (_finishView) _finishView->hide();
        quvIndraState->hide();
        break;
    }
    // Counted and announced last, so a listener finds the labels already in their new state.
    ++appliedChanges_;
    emit scanStateShown(decision.display, decision.text);
}

void QVHMainWndBottomViewCtl::feedbackStatusDisplay() {
    quvIndraState->setText(text("IDS_State_Feedback_title"));
}

void QVHMainWndBottomViewCtl::hideQuvindraFinishViewAndText() {
    quvIndraState->hide();
    if (_finishView) _finishView->hide();
}

void QVHMainWndBottomViewCtl::addFinishView() {
    // Deleting the former label first keeps a second call from stacking two marks.
    delete _finishView;
    _finishView = new QLabel(this);
    _finishView->setObjectName(QStringLiteral("finishView"));
    _finishView->setAlignment(Qt::AlignCenter);
    _finishView->setGeometry(quvIndraProgress->geometry());
    _finishView->setPixmap(QPixmap::fromImage(mainWindowImageNamed()(QStringLiteral("icn_scancheck"))));
}

void QVHMainWndBottomViewCtl::doThemeChange() {
    QPalette p = palette();
    p.setColor(QPalette::Window, backgroundColor());
    setPalette(p);
    for (QLabel* label : {quvIndraState.data(), contentSelState.data()}) {
        QPalette lp = label->palette();
        lp.setColor(QPalette::WindowText, footTextColor());
        label->setPalette(lp);
    }
}

bool QVHMainWndBottomViewCtl::isFeedbackStatus() const {
    return isFeedbackStatusFile(getFeedbackPlistPath());
}

void QVHMainWndBottomViewCtl::readFileFromProgressInfoFolder(const QString& path) {
    const auto payload = drowOutStateFromFile(path);
    // A missing or malformed file is an ordinary case and leaves the slice as it was.
    if (!payload) return;
    const auto store = qv::redux::QVStore::shared();
    if (!store) return;
    try {
        store->dispatch(qv::redux::makeAction<qv::redux::BaseAction>(
            QLatin1String(kSetScanStateType), QLatin1String(K::ScanStateSlice), *payload));
    } catch (...) {
        printLine("Failed to dispatch!");
    }
}

// Merges one notification into the remembered counts. Keys that are absent or of the wrong type
// keep their earlier values, so a sender may pass only what changed. An object that is not a map,
// or a negative content count, blanks the label.
void QVHMainWndBottomViewCtl::updateContentSelState(const QVariant& object) {
    const auto m = mapOf(object);
    if (!m) {
        contentSelState->setText(QString());
        return;
    }
    if (const auto listed = integerOf(*m, K::contentsCount)) {
        if (*listed < 0) {
            contentSelState->setText(QString());
            return;
        }
        contentsCount_ = *listed;
        // The selection as the content list holds it in memory, ahead of its coalesced file write.
        const qint64 storedCount =
            QVHSelectionDefaults::shared().ids(QLatin1String(GroupingDefaultsKey::SelectedContens)).size();
        // The stored selection can only lower the remembered count. With 5 remembered and 3 stored
        // the result is 3, and with 8 stored it stays 5. A selectCount in the same notification is
        // applied afterwards and takes precedence.
        if (storedCount < selectCount_) selectCount_ = storedCount;
    }
    if (const auto selected = integerOf(*m, K::selectCount)) selectCount_ = *selected;
    const QVariant hidden = m->value(QLatin1String(K::isselectHidden));
    if (hidden.typeId() == QMetaType::Bool) isselectHidden_ = hidden.toBool();
    redrawCount();
}

void QVHMainWndBottomViewCtl::redrawCount() {
    const QLocale locale;
    const QString listed = locale.toString(contentsCount_);
    // One content is "1 item", never "1 items".
    const bool one = contentsCount_ == 1;
    // The hidden form takes the item count alone; the other takes the item count and then the
    // selection. A translation that needs the reverse order can use numbered tokens, which
    // applyFormat understands.
    if (isselectHidden_)
        contentSelState->setText(applyFormat(
            text(one ? "IDS_MainWndBottom_ContentCount" : "IDS_MainWndBottom_ContentsCount"), {listed}));
    else
        contentSelState->setText(applyFormat(
            text(one ? "IDS_MainWndBottom_ContentSelectedCount" : "IDS_MainWndBottom_ContentsSelectedCount"),
            {listed, locale.toString(selectCount_)}));
}

// ---- the busy overlay -------------------------------------------------------------------------

QVHProgressViewCtl::QVHProgressViewCtl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("QVHProgressView"));
    indicatorView = new QProgressBar(this);
    // An equal minimum and maximum of 0 makes QProgressBar show a moving busy indicator instead of
    // a percentage.
    indicatorView->setRange(0, 0);
    indicatorView->setTextVisible(false);
    indicatorView->setFixedSize(120, 10);
}

void QVHProgressViewCtl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Keeps the indicator centred: in an overlay 400 wide, its 120 wide bar starts at (400 - 120)
    // / 2 = 140.
    if (indicatorView)
        indicatorView->move((width() - indicatorView->width()) / 2, (height() - indicatorView->height()) / 2);
}

} // namespace qv::dazu
