/*
 * Shows progress and message windows while scanned pages are worked on. Counts and thumbnails live
 * in shared status objects rather than in the windows, so progress that arrives before a window
 * opens is there when it does. A page notice enters through setImagePageCount(), is filtered and
 * queued by applyNotice(), and becomes the current thumbnail in changeThumbnail(), with a timer
 * turning from front to back. Each openWindow() needs its layout to load first and gives back the
 * error code otherwise. The progress windows ignore display updates until they are marked as
 * opened.
 */
#include "WaitWindows.h"

#include "DaemonControls.h"
#include "QVLog/QVLog.h"
#include "QVMainConfig.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace qv::resident::scan {

// Takes in one page notice and tells the caller whether to change the thumbnail now. Counts and
// pictures are judged separately, so a notice without images can still update the counts.
bool ScanWindowStatus::applyNotice(int pages, int sheets, int notice, const QString& front,
                                   const QString& back, bool noShowImage, bool rotationRunning) {
    // Notices may arrive out of order; an older or repeated one must not turn the counts back.
    // After notice 8, notice 7 leaves them as they are.
    if (notice > lastNotice) {
        lastNotice = notice;
        processedPages = pages;
        processedSheets = sheets;
    }
    // A notice without paths is dropped here, unless images are switched off. In that case an
    // entry with no paths is queued, and the display shows the wait indicator instead of a
    // picture.
    if (!noShowImage && front.isEmpty() && back.isEmpty()) return false;
    // Only a notice newer than both the shown and the queued one gets through. With 5 queued,
    // another 5 is refused, while 6 goes on to replace it.
    if ((current && current->noticeID >= notice) || (pending && pending->noticeID >= notice)) return false;
    QVThumbnailInfo thumb;
    thumb.noticeID = notice;
    if (!noShowImage) {
        if (!front.isEmpty()) thumb.imagePaths << front;
        if (!back.isEmpty()) thumb.imagePaths << back;
    }
    // There is one waiting place, so a newer notice overwrites one that has not been shown yet.
    pending = thumb;
    // While the rotation timer runs the answer is false: the timer's next turn picks up the
    // pending entry, so the picture on screen gets its full time.
    return !rotationRunning;
}

// Moves one step on and returns false when there is nothing new to show. The first image path is
// the one on display, and again is set when another side is left to turn to.
bool ScanWindowStatus::changeThumbnail(bool* again) {
    *again = false;
    if (!current) {
        if (!pending) return false;
        current = std::move(pending);
        // Moving from an optional leaves it engaged, so without the reset the emptied entry would
        // still count as pending.
        pending.reset();
    } else if (pending) {
        current = std::move(pending);
        pending.reset();
        // When a newer notice takes over from a shown one, its front is skipped and its back
        // appears at once. Only the very first entry, taken when nothing was current, shows both
        // sides in turn.
        if (current->imagePaths.size() > 1) current->imagePaths.removeFirst();
    } else {
        // A single remaining path stays on display, so the list is never emptied here.
        if (current->imagePaths.size() < 2) return false;
        current->imagePaths.removeFirst();
    }
    *again = current->imagePaths.size() > 1;
    return true;
}

// One object for the whole process, created on first use. It outlives the windows, so its values
// carry over from one opening to the next.
ScanWindowStatus& scanWindowStatus() {
    static ScanWindowStatus status;
    return status;
}

AIOCRWindowStatus& aiOCRWindowStatus() {
    static AIOCRWindowStatus status;
    return status;
}

namespace {

// Reading and storing share this value, so a position is looked up in the same configuration it
// was written to.
constexpr int kMainConfigDeviceType = 16;
bool arabicInterface() {
    return QLocale().language() == QLocale::Arabic;
}
QString number(int n) {
    // The default locale is already Arabic in the first case, so it formats the number its own
    // way; other languages get plain digits.
    return arabicInterface() ? QLocale().toString(n) : QString::number(n);
}

// Puts a window at its stored place when that lies on a screen; false otherwise.
bool restorePosition(QWidget* w, int keyX, int keyY) {
    qv::config::QVMainConfig config;
    if (config.openConfig(kMainConfigDeviceType) != 0) {
        QVLOG_WARN("Failed to open QVMainConfig.");
        return false;
    }
    const QVariant x = config.readObjectValueForKey(keyX), y = config.readObjectValueForKey(keyY);
    // Closed before the values are tested, so that no early return leaves the configuration open.
    config.closeConfig();
    if (!x.isValid() || !y.isValid()) return false;
    // A stored point counts only if it lies in some screen's available area. This keeps the window
    // from opening out of reach after a monitor has been removed.
    const QPoint at(int(x.toDouble()), int(y.toDouble()));
    for (QScreen* s : QGuiApplication::screens())
        if (s->availableGeometry().contains(at)) {
            w->move(at);
            return true;
        }
    return false;
}

void storePosition(const QWidget* w, int keyX, int keyY) {
    qv::config::QVMainConfig config;
    if (config.openConfig(kMainConfigDeviceType) != 0) {
        QVLOG_WARN("Failed to open QVMainConfig.");
        return;
    }
    config.saveObjectConfigValue(double(w->x()), keyX);
    config.saveObjectConfigValue(double(w->y()), keyY);
    config.closeConfig();
}

} // namespace

QVWaitForMacOCRWndController::QVWaitForMacOCRWndController(QWidget* parent)
    : QVMonitorWndController(parent, QStringLiteral("QVWaitForMacOCRWindow")),
      m_thumbTimer(new QTimer(this)) {
    // Single shot: changeThumbnail() starts it again only while another side remains, so the
    // rotation ends by itself.
    m_thumbTimer->setSingleShot(true);
    connect(m_thumbTimer, &QTimer::timeout, this, &QVWaitForMacOCRWndController::changeThumbnail);
}

QVWaitForMacOCRWndController::~QVWaitForMacOCRWndController() = default;

// Builds the widgets for this one layout name and refuses others before creating anything. The
// member pointers are filled in here, which is why later code checks for them or for a loaded
// layout.
bool QVWaitForMacOCRWndController::loadLayout(const QString& name) {
    if (name != QLatin1String("QVWaitForMacOCRWindow")) return false;
    auto* content = new QLabel(text(QStringLiteral("WaitWindowTitle")), this);
    content->setObjectName(QStringLiteral("m_txtContent"));
    // Takes the member pointers by reference and fills them in. Both the wait and the finish image
    // go into the line; updateDisplay() decides which of them is seen.
    auto row = [&](const QString& titleKey, QVGuruImageView*& wait, QLabel*& finish, QLabel*& count) {
        auto* line = new QHBoxLayout;
        line->addWidget(new QLabel(text(titleKey), this));
        line->addStretch();
        count = new QLabel(this);
        wait = new QVGuruImageView(this);
        wait->setFixedSize(20, 20);
        finish = new QLabel(this);
        finish->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(16, 16));
        line->addWidget(count);
        line->addWidget(wait);
        line->addWidget(finish);
        return line;
    };
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(content);
    layout->addLayout(row(QStringLiteral("WaitWindowScanContent"), m_scanWait, m_scanFinish, m_scanCount));
    layout->addLayout(
        row(QStringLiteral("WaitWindowImageHandleContent"), m_imageWait, m_imageFinish, m_imageCount));
    m_scanCount->setObjectName(QStringLiteral("m_txtScanCount"));
    m_imageCount->setObjectName(QStringLiteral("m_txtImageHandleCount"));
    auto* thumbRow = new QHBoxLayout;
    m_thumbWait = new QVGuruImageView(this);
    m_thumbWait->setFixedSize(32, 32);
    m_thumbnail = new QLabel(this);
    m_thumbnail->setObjectName(QStringLiteral("m_imgThumbnail"));
    m_thumbnail->setFixedSize(120, 150);
    m_thumbnail->setAlignment(Qt::AlignCenter);
    thumbRow->addWidget(m_thumbWait, 0, Qt::AlignCenter);
    thumbRow->addWidget(m_thumbnail, 0, Qt::AlignCenter);
    layout->addLayout(thumbRow);
    return true;
}

void QVWaitForMacOCRWndController::setWindowRect() {
    if (restorePosition(this, qv::config::kMainProgressWindowX, qv::config::kMainProgressWindowY)) return;
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return;
    const QRect area = s->availableGeometry();
    const QSize own = frameGeometry().size();
    // Places the window in the lower right corner, or lower left for Arabic. QRect::right() is the
    // last column inside the area, hence the +1: an area of 1920 starting at 0 has right() 1919,
    // so a window 300 wide goes to 1919 + 1 - 300 = 1620.
    move(arabicInterface() ? area.left() : area.right() + 1 - own.width(), area.bottom() + 1 - own.height());
}

void QVWaitForMacOCRWndController::resizeEvent(QResizeEvent* event) {
    QVMonitorWndController::resizeEvent(event);
    // Before the window is shown setWindowRect() takes care of its place, so only later growth is
    // corrected here.
    if (isVisible()) keepOnScreen();
}

void QVWaitForMacOCRWndController::saveWindowRect() {
    storePosition(this, qv::config::kMainProgressWindowX, qv::config::kMainProgressWindowY);
}

int64_t QVWaitForMacOCRWndController::openWindow(std::function<void()> onClose) {
    const int64_t rc = openLayout();
    if (rc != 0) {
        QVLOG_WARN("Scanning Status Window Failed to Open!");
        return rc;
    }
    // Stored only after the layout has opened; a failed call keeps the earlier handler.
    m_onClose = std::move(onClose);
    setWindowTitle(QStringLiteral("Quvindra Zove"));
    adjustSize();
    setWindowRect();
    show();
    // Must come before updateDisplay(), which does nothing for a window that is not marked as
    // opened.
    setWindowOpened(true);
    for (QVGuruImageView* w : {m_scanWait, m_imageWait, m_thumbWait})
        w->startWaitAnimation();
    ScanWindowStatus& st = scanWindowStatus();
    // A notice queued before opening is taken over directly. Of two sides only the last is kept,
    // so no rotation has to be started here.
    if (st.pending) {
        st.current = std::move(st.pending);
        st.pending.reset();
        if (st.current->imagePaths.size() >= 2) st.current->imagePaths.removeFirst();
    }
    updateDisplay();
    return 0;
}

int64_t QVWaitForMacOCRWndController::closeWindow(bool savePosition) {
    // Without a layout the wait images below were never created, so this return also guards those
    // pointers.
    if (!layoutLoaded()) return kWaitWindowNeverLoaded;
    for (QVGuruImageView* w : {m_scanWait, m_imageWait, m_thumbWait})
        w->stopWaitingAnimation();
    // Stopped so that a pending turn does not change the thumbnail after closing.
    m_thumbTimer->stop();
    // The position has to be saved while the window still counts as open, before the flag is
    // cleared.
    if (savePosition && isWindowOpenning()) saveWindowRect();
    setWindowOpened(false);
    done(QDialog::Accepted);
    return 0;
}

void QVWaitForMacOCRWndController::reject() {
    // The user closed it: not shown again during this scan.
    scanWindowStatus().needShow = false;
    closeWindow(true);
    // Called last, so the handler finds the window closed and its position stored.
    if (m_onClose) m_onClose();
}

void QVWaitForMacOCRWndController::setImagePageCount(int pages, int sheets, int notice, const QString& front,
                                                     const QString& back, bool noShowImage) {
    // changeThumbnail() refreshes the display itself, so just the other branch has to do it, for
    // counts that changed without a new picture.
    if (scanWindowStatus().applyNotice(pages, sheets, notice, front, back, noShowImage,
                                       m_thumbTimer->isActive()))
        changeThumbnail();
    else
        updateDisplay();
}

// Shows the next side or notice, called from the timer or directly. For a first notice with front
// and back, the front appears, the timer runs 500 ms, then the back appears and the timer is not
// started again.
void QVWaitForMacOCRWndController::changeThumbnail() {
    m_thumbTimer->stop();
    bool again = false;
    if (!scanWindowStatus().changeThumbnail(&again)) return;
    updateDisplay();
    if (again) m_thumbTimer->start(500);
}

void QVWaitForMacOCRWndController::updateDisplay() {
    // The widgets may not exist before opening. The shared status keeps the values until
    // openWindow() calls this again.
    if (!isWindowOpenning()) return;
    const ScanWindowStatus& st = scanWindowStatus();
    m_scanCount->setText(text(QStringLiteral("WaitWindowSheetCount")).arg(number(st.scannedSheets)));
    // A negative sheet count hides the number; 0 is shown.
    m_scanCount->setVisible(st.scannedSheets >= 0);
    m_scanWait->setVisible(!st.scanComplete);
    m_scanFinish->setVisible(st.scanComplete);
    QImage picture;
    // An image that cannot be loaded stays null just like a missing path, and in both cases the
    // wait indicator takes the thumbnail's place.
    if (st.current && !st.current->imagePaths.isEmpty()) picture = QImage(st.current->imagePaths.first());
    m_thumbWait->setVisible(picture.isNull());
    m_thumbnail->setVisible(!picture.isNull());
    // The picture is fitted into the 120 by 150 label without distortion: 600 by 1000 is scaled by
    // 0.15 to 90 by 150.
    m_thumbnail->setPixmap(picture.isNull()
                               ? QPixmap()
                               : QPixmap::fromImage(picture.scaled(m_thumbnail->size(), Qt::KeepAspectRatio,
                                                                   Qt::SmoothTransformation)));
    m_imageCount->setText(text(QStringLiteral("WaitWindowImageCount"))
                              .arg(number(st.processedPages), number(st.processedSheets)));
    m_imageCount->setVisible(st.processedPages >= 1 || st.processedSheets >= 1);
    // Until image handling starts neither mark is shown; after that exactly one of the two is.
    m_imageWait->setVisible(st.imageStart && !st.imageComplete);
    m_imageFinish->setVisible(st.imageStart && st.imageComplete);
}

// Gives the text only when the label exists and is not hidden itself, so an empty result also
// covers a layout that has not been loaded.
QString QVWaitForMacOCRWndController::scanCountText() const {
    return m_scanCount && !m_scanCount->isHidden() ? m_scanCount->text() : QString();
}
QString QVWaitForMacOCRWndController::imageCountText() const {
    return m_imageCount && !m_imageCount->isHidden() ? m_imageCount->text() : QString();
}
bool QVWaitForMacOCRWndController::thumbnailShown() const {
    return m_thumbnail && !m_thumbnail->isHidden();
}

QVWaitForAIOCRWndController::QVWaitForAIOCRWndController(QWidget* parent)
    : QVMonitorWndController(parent, QStringLiteral("QVWaitForAIOCRWindow")) {}

bool QVWaitForAIOCRWndController::loadLayout(const QString& name) {
    if (name != QLatin1String("QVWaitForAIOCRWindow")) return false;
    m_pageCount = new QLabel(this);
    m_pageCount->setObjectName(QStringLiteral("m_txtPageCount"));
    m_pageCount->setMinimumWidth(240);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pageCount);
    return true;
}

int64_t QVWaitForAIOCRWndController::openWindow() {
    const int64_t rc = openLayout();
    if (rc != 0) {
        QVLOG_WARN("AIOCR Window Failed to Open!");
        return rc;
    }
    setWindowTitle(QStringLiteral("Quvindra Zove"));
    // This window has its own pair of position keys, so it does not share a place with the scan
    // status window.
    if (!restorePosition(this, qv::config::kMainProgressWindowAIX, qv::config::kMainProgressWindowAIY))
        repositionWindow(nullptr);
    show();
    setWindowOpened(true);
    updateDisplay();
    return 0;
}

int64_t QVWaitForAIOCRWndController::closeWindow(bool savePosition) {
    if (!layoutLoaded()) return kWaitWindowNeverLoaded;
    if (savePosition && isWindowOpenning())
        storePosition(this, qv::config::kMainProgressWindowAIX, qv::config::kMainProgressWindowAIY);
    setWindowOpened(false);
    done(QDialog::Accepted);
    return 0;
}

void QVWaitForAIOCRWndController::updateDisplay() {
    if (!isWindowOpenning()) return;
    const AIOCRWindowStatus& st = aiOCRWindowStatus();
    const QString t = aiProgressText(st.donePages, st.totalPages, arabicInterface());
    m_pageCount->setText(t);
    // Without a known total the text is empty, and the label is hidden rather than left blank.
    m_pageCount->setVisible(!t.isEmpty());
}

QString QVWaitForAIOCRWndController::pageText() const {
    return m_pageCount && !m_pageCount->isHidden() ? m_pageCount->text() : QString();
}

// Builds two lines, the counts and a fixed text, or nothing when the total is below 1. With 3 of
// 10 done, the first placeholder gets 3 and the second 10; in Arabic the first gets the total and
// the second the pages done, both written by the Arabic locale.
QString aiProgressText(int done, int total, bool arabic) {
    if (total < 1) return {};
    const QString format = QVMonitorWndController::text(QStringLiteral("WaitWindowAIGuLuCount1"));
    QString line;
    if (arabic) {
        const QLocale l(QLocale::Arabic);
        line = format.arg(l.toString(total), l.toString(done));
    } else {
        line = format.arg(done).arg(total);
    }
    return line + QLatin1Char('\n') + QVMonitorWndController::text(QStringLiteral("WaitWindowAIGuLuCount2"));
}

QVScanToDazuWndController::QVScanToDazuWndController(std::function<void(int)> windowType, QWidget* parent)
    : QVMonitorWndController(parent, QStringLiteral("ScanToDazuWindow")),
      m_windowType(std::move(windowType)) {}

bool QVScanToDazuWndController::loadLayout(const QString& name) {
    if (name != QLatin1String("ScanToDazuWindow")) return false;
    m_indicator = new QVGuruImageView(this);
    m_indicator->setObjectName(QStringLiteral("m_piProgress"));
    m_indicator->setFixedSize(32, 32);
    auto* message = new QLabel(text(QStringLiteral("ScanToDazuWindowMsg")), this);
    message->setObjectName(QStringLiteral("m_txtMsg"));
    message->setWordWrap(true);
    message->setMinimumWidth(260);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_indicator);
    layout->addWidget(message, 1);
    return true;
}

// The type callback gets 16 once the window is shown and 0 when it closes. If the layout fails,
// the callback is not called at all.
int64_t QVScanToDazuWndController::openWindow() {
    const int64_t rc = openLayout();
    if (rc != 0) {
        QVLOG_ERROR("Scan to Zove Window Failed to Open!");
        return rc;
    }
    setWindowTitle(text(QStringLiteral("ErrTxtWndTitle")));
    m_indicator->startWaitAnimation();
    repositionWindow(nullptr);
    show();
    if (m_windowType) m_windowType(16);
    setWindowOpened(true);
    return 0;
}

int64_t QVScanToDazuWndController::closeWindow() {
    // A second close, or one before any opening, ends here. The callback therefore gets its 0 only
    // after a successful opening, and the indicator exists by the time it is stopped.
    if (!isWindowOpenning()) return 0;
    setWindowOpened(false);
    if (m_windowType) m_windowType(0);
    m_indicator->stopWaitingAnimation();
    done(QDialog::Accepted);
    return 0;
}

QVScanToDazuRetryWndController::QVScanToDazuRetryWndController(std::function<void(int)> windowType,
                                                               QWidget* parent)
    : QVMonitorWndController(parent, QStringLiteral("ScanToDazuRetryWindow")),
      m_windowType(std::move(windowType)) {}

bool QVScanToDazuRetryWndController::loadLayout(const QString& name) {
    if (name != QLatin1String("ScanToDazuRetryWindow")) return false;
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("m_imgIcon"));
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    auto* content = new QLabel(text(QStringLiteral("ErrTxtRetryMsg")), this);
    content->setObjectName(QStringLiteral("m_txtContent"));
    content->setWordWrap(true);
    content->setMinimumWidth(280);
    auto* cancel = new QPushButton(text(QStringLiteral("SheetWindowCancelText")), this);
    cancel->setObjectName(QStringLiteral("m_btnCancel"));
    // Dialog buttons take over Enter when focused unless this is off, so Enter keeps meaning Retry
    // even while Cancel has the focus.
    cancel->setAutoDefault(false);
    auto* retry = new QPushButton(text(QStringLiteral("ErrTxtRetryBtn")), this);
    retry->setObjectName(QStringLiteral("m_btnRetry"));
    retry->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QVScanToDazuRetryWndController::onClickCancelButton);
    connect(retry, &QPushButton::clicked, this, &QVScanToDazuRetryWndController::onClickRetryButton);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(content, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(retry);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    return true;
}

int64_t QVScanToDazuRetryWndController::openWindow() {
    const int64_t rc = openLayout();
    if (rc != 0) {
        QVLOG_ERROR("Scan to Zove retry Window Failed to Open!");
        return rc;
    }
    setWindowTitle(text(QStringLiteral("ErrTxtWndTitle")));
    repositionWindow(nullptr);
    show();
    if (m_windowType) m_windowType(17);
    setWindowOpened(true);
    return 0;
}

// Both click handlers only pass the choice on, and an unset block is skipped. The window stays
// open until closeWindow() is called.
void QVScanToDazuRetryWndController::onClickRetryButton() {
    if (retryBlock) retryBlock();
}

void QVScanToDazuRetryWndController::onClickCancelButton() {
    if (cancelBlock) cancelBlock();
}

int64_t QVScanToDazuRetryWndController::closeWindow() {
    // Keeps a repeated close harmless: the type callback is told 0 once for each opening.
    if (!isWindowOpenning()) return 0;
    setWindowOpened(false);
    if (m_windowType) m_windowType(0);
    done(QDialog::Accepted);
    return 0;
}

} // namespace qv::resident::scan
