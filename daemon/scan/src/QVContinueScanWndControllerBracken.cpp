/*
 * Shows the page on which the user continues, finishes or cancels a scan, and passes the choice to
 * the host. setErrorWindowMembers stores the counts and the thumbnail path; openContinueScanWindow
 * then resets the widgets to a common state, lays the model's own texts and hidden buttons over it
 * and shows the window. m_bClosed tells whether the page has been answered: while it is false, a
 * close request raises the confirmation sheet, whose answer comes back through sheetWindowAction.
 * The host does the scan work; this class keeps the order of its calls around closing the window.
 */
#include "QVContinueScanWndControllerBracken.h"

#include "Alerts.h"
#include "DaemonControls.h"
#include "QVMultiFeedWndController.h"

#include "QVLog/QVLog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace qv::resident::scan {

// A null host is replaced by m_noHost, so the host is called without checks. The sheet reports its
// button through the callback, not as a return value.
QVContinueScanWndControllerBracken::QVContinueScanWndControllerBracken(ContinuePageHost* host,
                                                                       QWidget* parent)
    : QVMonitorWndController(parent, QStringLiteral("ContinueScanWindowBracken")),
      m_host(host ? host : &m_noHost) {
    m_sheet = new QVSheetWndController(
        [this](QVSheetWndController* s, int button, uint32_t id) { sheetWindowAction(s, button, id); }, this);
}

// The observer's callback holds this object, so it must not outlive it.
QVContinueScanWndControllerBracken::~QVContinueScanWndControllerBracken() {
    if (m_exchangeObserver) NotificationCenter::defaultCenter().removeObserver(m_exchangeObserver);
}

// Knows one layout name and builds nothing for another. Until it has run the widget pointers are
// unset, which is why the text getters at the end test them.
bool QVContinueScanWndControllerBracken::loadLayout(const QString& name) {
    if (name != QLatin1String("ContinueScanWindowBracken")) return false;
    m_viewContinueWndTitle = new QLabel(this);
    m_viewContinueWndTitle->setObjectName(QStringLiteral("m_viewContinueWndTitle"));
    QFont bold = m_viewContinueWndTitle->font();
    bold.setBold(true);
    m_viewContinueWndTitle->setFont(bold);
    m_txtContinueMsg = new QLabel(this);
    m_txtContinueMsg->setObjectName(QStringLiteral("m_txtContinueMsg"));
    m_txtContinueMsg->setWordWrap(true);
    m_viewContinueScanInfoBaseView = new QWidget(this);
    m_viewContinueScanInfoBaseView->setObjectName(QStringLiteral("m_viewContinueScanInfoBaseView"));
    // The information panel: what Finish and Stop do, at the top of its base.
    m_viewSingleDeviceDetailInfoView = new QVContinueScanInfoView(m_viewContinueScanInfoBaseView);
    m_viewSingleDeviceDetailInfoView->setObjectName(QStringLiteral("m_viewSingleDeviceDetailInfoView"));
    // These two members are shortcuts to labels that belong to the information view.
    m_txtFinishTitle = m_viewSingleDeviceDetailInfoView->m_txtFinishTitle;
    m_txtFinishTitle->setObjectName(QStringLiteral("m_txtFinishTitle"));
    m_txtFinishMsg = m_viewSingleDeviceDetailInfoView->m_txtFinishMsg;
    m_txtFinishMsg->setObjectName(QStringLiteral("m_txtFinishMsg"));
    m_txtFinishTitle->setText(text(QStringLiteral("ErrBtnFinish")));
    m_viewSingleDeviceDetailInfoView->m_txtQuitTitle->setObjectName(QStringLiteral("m_txtQuitTitle"));
    m_viewSingleDeviceDetailInfoView->m_txtQuitMsg->setObjectName(QStringLiteral("m_txtQuitMsg"));
    auto* info = new QVBoxLayout(m_viewContinueScanInfoBaseView);
    info->setContentsMargins(0, 0, 0, 0);
    info->addWidget(m_viewSingleDeviceDetailInfoView);
    info->addStretch();
    m_viewSingleDeviceDetailInfoView->getDefaultString();
    m_txtPageCount = new QLabel(this);
    m_txtPageCount->setObjectName(QStringLiteral("m_txtPageCount"));
    m_txtSheetCount = new QLabel(this);
    m_txtSheetCount->setObjectName(QStringLiteral("m_txtSheetCount"));

    // The continue page: the last scanned page, a click enlarges it.
    auto* continuePage = new QWidget(this);
    continuePage->setObjectName(QStringLiteral("m_viewContinueView"));
    m_viewLastScan = new QLabel(continuePage);
    m_viewLastScan->setObjectName(QStringLiteral("m_viewLastScan"));
    m_viewLastScan->setFixedSize(220, 220);
    m_viewLastScan->setAlignment(Qt::AlignCenter);
    m_viewLastScan->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal; eventFilter turns the mouse release into the switch to the
    // enlarged page.
    m_viewLastScan->installEventFilter(this);
    m_txtNoImg = new QLabel(text(QStringLiteral("ErrTxtNoImg")), continuePage);
    m_txtNoImg->setObjectName(QStringLiteral("m_txtNoImg"));
    m_txtEnlargePrompt = new QLabel(text(QStringLiteral("ErrTxtEnlargePrompt")), continuePage);
    m_txtEnlargePrompt->setObjectName(QStringLiteral("m_txtEnlargePrompt"));
    auto* continueLayout = new QVBoxLayout(continuePage);
    continueLayout->addWidget(m_viewLastScan, 0, Qt::AlignHCenter);
    continueLayout->addWidget(m_txtNoImg, 0, Qt::AlignHCenter);
    continueLayout->addWidget(m_txtEnlargePrompt, 0, Qt::AlignHCenter);
    // The enlarged page.
    auto* pageScroll = new QVErrorWndScrollView(this);
    m_viewScrollView = pageScroll;
    m_viewScrollView->setObjectName(QStringLiteral("m_viewScrollView"));
    // The enlarged page keeps its own size inside the scroll area instead of being fitted to it.
    m_viewScrollView->setWidgetResizable(false);
    m_viewScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_viewScrollView->setFixedSize(320, 260);
    // Created without a parent because setWidget below hands it to the scroll area.
    m_viewImage = new QVLastPageView;
    m_viewImage->setObjectName(QStringLiteral("m_viewImage"));
    m_viewScrollView->setWidget(m_viewImage);
    pageScroll->m_viewPageView = m_viewImage;
    m_viewBasicView = new QStackedWidget(this);
    m_viewBasicView->setObjectName(QStringLiteral("m_viewBasicView"));
    // The order counts: index 0 is the continue page and 1 the enlarged one, as largePageShown,
    // updateLayout and the exchange expect.
    m_viewBasicView->addWidget(continuePage);
    m_viewBasicView->addWidget(m_viewScrollView);

    m_btnHelp = new QPushButton(QStringLiteral("?"), this);
    m_btnHelp->setObjectName(QStringLiteral("m_btnHelp"));
    m_btnContinue = new QPushButton(text(QStringLiteral("ContinueScanBtn")), this);
    m_btnContinue->setObjectName(QStringLiteral("m_btnContinue"));
    m_btnFinish = new QPushButton(text(QStringLiteral("ErrBtnFinish")), this);
    m_btnFinish->setObjectName(QStringLiteral("m_btnFinish"));
    m_btnStop = new QPushButton(text(QStringLiteral("ErrBtnStop")), this);
    m_btnStop->setObjectName(QStringLiteral("m_btnStop"));
    // A button of no size that can hold the focus when none of the visible buttons should have it
    // (FirstResponder::Own).
    m_btnFirstResponder = new QPushButton(this);
    m_btnFirstResponder->setObjectName(QStringLiteral("m_btnFirstResponder"));
    m_btnFirstResponder->setFixedSize(0, 0);
    // In a QDialog, Enter presses an auto-default button. Turning this off keeps a stray Enter
    // from continuing or ending the scan.
    for (QPushButton* b : {m_btnHelp, m_btnContinue, m_btnFinish, m_btnStop, m_btnFirstResponder})
        b->setAutoDefault(false);
    connect(m_btnHelp, &QPushButton::clicked, this, &QVContinueScanWndControllerBracken::helpAction);
    connect(m_btnContinue, &QPushButton::clicked, this, &QVContinueScanWndControllerBracken::resumeAction);
    // Finish ends the scan with the pages; Stop (the cancel) asks first.
    connect(m_btnFinish, &QPushButton::clicked, this, &QVContinueScanWndControllerBracken::stopAction);
    // The result is not needed: the sheet's answer closes the page later.
    connect(m_btnStop, &QPushButton::clicked, this, [this] { windowShouldClose(); });

    auto* counts = new QHBoxLayout;
    counts->addWidget(m_txtPageCount);
    counts->addWidget(m_txtSheetCount);
    counts->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_btnHelp);
    buttons->addWidget(m_btnFirstResponder);
    buttons->addStretch();
    buttons->addWidget(m_btnStop);
    buttons->addWidget(m_btnFinish);
    buttons->addWidget(m_btnContinue);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_viewContinueWndTitle);
    layout->addWidget(m_txtContinueMsg);
    layout->addWidget(m_viewBasicView);
    layout->addLayout(counts);
    layout->addWidget(m_viewContinueScanInfoBaseView);
    layout->addLayout(buttons);
    // The layout's defaults, which the model's texts replace.
    m_strContinueMsg = text(QStringLiteral("ContinueWndMSGWader"));
    // Kept because a timer scan replaces the button's text; updateLayoutForDeviceChange puts this
    // one back for other scans.
    m_strContinueBtnTitle = m_btnContinue->text();
    return true;
}

// To be called before openContinueScanWindow, which reads the counts and the thumbnail path while
// it fills the page.
void QVContinueScanWndControllerBracken::setErrorWindowMembers(int32_t errorCode, uint32_t allPages,
                                                               int32_t sheets, int64_t unknownCode,
                                                               const QString& thumbnail) {
    m_lErrorCode = errorCode;
    m_u32AllPages = allPages;
    m_siScanCnt = sheets;
    m_uiUnkErr = unknownCode;
    m_urlThumbNai = thumbnail;
}

// Puts the model name into the text of the key. Without a text or a model name it gives the
// default message, even if the text has no %1 to fill.
QString QVContinueScanWndControllerBracken::modelText(const char* key) const {
    const QString format = tableText(QLatin1String(key));
    const QString model = m_host->modelName();
    if (format.isEmpty() || model.isEmpty()) return m_strContinueMsg;
    return format.contains(QLatin1String("%1")) ? format.arg(model) : format;
}

// The widget is remembered as well as focused, because openContinueScanWindow gives it the focus
// again once the window is shown.
void QVContinueScanWndControllerBracken::setFirstResponder(QWidget* w) {
    m_first = w;
    if (w) w->setFocus();
}

// Returns 0, or the failure code of openLayout after an alert. It also serves reopening, so state
// left by an earlier showing is reset on the way.
int64_t QVContinueScanWndControllerBracken::openContinueScanWindow() {
    if (const int64_t rc = openLayout(); rc != 0) {
        MsgAlert(QStringLiteral("ContinueScan Window Failed to Open!"),
                 QStringLiteral("System Error Occured!"), rc);
        return rc;
    }
    ContinuePageInputs in;
    in.hardwareType = m_hardwareType;
    in.deviceListType = m_host->deviceListType();
    in.scanFinishFlag = m_host->scanFinishFlag();
    // A setting missing from the run's map reads as 0 here.
    in.continueSetting = m_ScanningSettings.value(QStringLiteral("Osprey ContinueScan Setting")).toInt();
    in.continueMode = m_ScanningSettings.value(QStringLiteral("Osprey ContinueScan Mode")).toInt();
    in.cameraDetect = m_host->cameraDetect();
    in.timerScan = m_host->isTimerScan();
    m_txtPageCount->setText(QString::number(m_u32AllPages));
    m_txtSheetCount->setText(QString::number(m_siScanCnt));
    // Must come before the model's layout is applied: it shows and enables Finish and Stop and
    // allows Escape again, which would undo what the layout hides or disables below.
    updateLayout(false);

    m_host->setScanWindowStatus(in.scanFinishFlag);
    // A combination of scanners names the model after every title.
    const QString device = in.deviceListType >= 150
                               ? text(QStringLiteral("DeviceName")).contains(QLatin1String("%1"))
                                     ? text(QStringLiteral("DeviceName")).arg(m_host->modelName())
                                     : m_host->modelName()
                               : QString();
    const ContinuePageLayout l = continuePageLayout(in);
    // Kept for helpAction, which picks its help page by this mode.
    m_iContinueScanWndMode = l.mode;
    m_viewContinueWndTitle->setText(text(QLatin1String(l.title)) + device);
    m_txtContinueMsg->setText(l.messageNamesModel ? modelText(l.message) : text(QLatin1String(l.message)));
    // The buttons are disabled as well as hidden. The second flag covers all three buttons, so it
    // takes this branch too, and Continue follows below.
    if (l.finishAndStopHidden || l.continueFinishStopHidden) {
        for (QPushButton* b : {m_btnFinish, m_btnStop}) {
            b->setEnabled(false);
            b->hide();
        }
    }
    if (l.continueFinishStopHidden) {
        m_btnContinue->setEnabled(false);
        m_btnContinue->hide();
        m_txtContinueMsg->hide();
    }
    // The layout can just take Escape away; updateLayout has allowed it above.
    if (l.escapeDisabled) m_bESCEnabled = false;
    if (l.cancelStatusCleared) m_host->setScanWindowScanCancelStatus(false);
    if (l.windowType7) m_host->windowTypeChanged(7);
    switch (l.first) {
    case FirstResponder::Stop:
        setFirstResponder(m_btnStop);
        break;
    case FirstResponder::Help:
        setFirstResponder(m_btnHelp);
        break;
    case FirstResponder::Own:
        setFirstResponder(m_btnFirstResponder);
        break;
    case FirstResponder::Continue:
        setFirstResponder(m_btnContinue);
        break;
    }

    // An earlier showing leaves this true. Without the reset windowShouldClose would report the
    // page as answered and closeEvent would let it close without asking.
    m_bClosed = false;
    // Runs once control is back in the event loop, not in the middle of opening. The lambda
    // captures nothing, so it does not depend on this page still existing.
    QTimer::singleShot(
        0, [] { NotificationCenter::defaultCenter().post(QStringLiteral("AddDeviceByController")); });
    if (!m_host->scanWindowShown()) m_host->bringApplicationToFront();

    // The information panel back at its defaults, then the model's texts.
    QVContinueScanInfoView* infoView = m_viewSingleDeviceDetailInfoView;
    infoView->setFinishIcon({});
    infoView->setFinishTitle({});
    infoView->setFinishMessage({});
    infoView->setFinishHidden(false);
    infoView->setQuitTitle({});
    infoView->setQuitMessage({});
    // A text that is null for this model leaves the default set just above.
    const ContinueInfoTexts t = continueInfoTexts(m_hardwareType, in.scanFinishFlag);
    if (t.finishMessage) infoView->setFinishMessage(text(QLatin1String(t.finishMessage)));
    if (t.quitTitle) infoView->setQuitTitle(text(QLatin1String(t.quitTitle)));
    if (t.quitMessage) infoView->setQuitMessage(text(QLatin1String(t.quitMessage)));
    if (t.finishHidden) infoView->setFinishHidden(true);

    // With two observers left after a reopening, one notification would switch the page twice and
    // so show no change.
    if (m_exchangeObserver) NotificationCenter::defaultCenter().removeObserver(m_exchangeObserver);
    m_exchangeObserver = NotificationCenter::defaultCenter().addObserver(
        QLatin1String(kExchangeLastPageNotification), nullptr, [this](const Notification& n) {
            // The observer is registered without a sender, so it is checked here: another view's
            // notification must not switch this page.
            if (n.sender == m_viewImage) exchangeLastPageNotification();
        });
    show();
    // Placed after show because the position is worked out from the window's size, which the
    // layout has settled by then.
    readConfig();
    if (m_first) m_first->setFocus();
    return 0;
}

// With true it marks the page as answered and hides its controls; with false it opens the page in
// its common state. Both start from the continue page with the old picture cleared.
void QVContinueScanWndControllerBracken::updateLayout(bool finished) {
    m_viewBasicView->setCurrentIndex(0);
    m_viewLastScan->clear();
    // A first setting from the path alone; drawLastScanned below hides the prompt again when the
    // file cannot be read.
    m_txtEnlargePrompt->setVisible(!m_urlThumbNai.isEmpty());
    if (finished) {
        m_bClosed = true;
        m_host->setScanControllerContinueScanWindow(false);
        for (QPushButton* b : {m_btnContinue, m_btnFinish, m_btnStop}) {
            b->setEnabled(false);
            b->hide();
        }
        m_viewContinueWndTitle->hide();
        m_txtContinueMsg->hide();
        m_viewContinueScanInfoBaseView->hide();
    } else {
        setWindowOpened(true);
        m_host->setScanControllerContinueScanWindow(true);
        // Hardware types 51, 17 and 19 show neither the information panel nor the message.
        const bool panelModel = m_hardwareType == 51 || m_hardwareType == 17 || m_hardwareType == 19;
        m_viewContinueScanInfoBaseView->setVisible(!panelModel);
        updateLayoutForDeviceChange();
        for (QPushButton* b : {m_btnFinish, m_btnStop}) {
            b->setEnabled(true);
            b->show();
        }
        m_viewContinueWndTitle->show();
        // Replaces the message that updateLayoutForDeviceChange has just set. During opening, the
        // text chosen by continuePageLayout replaces this one in turn.
        m_txtContinueMsg->setText(m_host->isTimerScan() ? text(QStringLiteral("TimerScanContinueWndMsg"))
                                                        : m_strContinueMsg);
        m_txtContinueMsg->setVisible(!panelModel);
        m_bESCEnabled = true;
    }
    drawLastScanned();
}

// Fits the message and the Continue button to the current device. In the case that isFinchA3Half
// reports, the message in place is kept. The button is hidden and disabled together, so a model
// without it cannot reach resumeAction through it.
void QVContinueScanWndControllerBracken::updateLayoutForDeviceChange() {
    if (!m_host->isFinchA3Half())
        m_txtContinueMsg->setText(modelText(deviceChangeMessageKey(m_hardwareType, m_host->isTimerScan())));
    const bool shown = continueButtonShown(m_hardwareType);
    m_btnContinue->setVisible(shown);
    m_btnContinue->setEnabled(shown);
    m_btnContinue->setText(m_host->isTimerScan() ? text(QStringLiteral("TimerScanOnceAgain"))
                                                 : m_strContinueBtnTitle);
}

void QVContinueScanWndControllerBracken::drawLastScanned() {
    // No path, a missing file and an unreadable picture all end as a null image, which shows the
    // "no image" text. The enlarged view is then not updated, and eventFilter refuses to open it.
    const QImage picture = m_urlThumbNai.isEmpty() ? QImage() : QImageReader(m_urlThumbNai).read();
    if (picture.isNull()) {
        m_txtNoImg->show();
        m_txtEnlargePrompt->hide();
        return;
    }
    m_txtNoImg->hide();
    // Fits the picture into the 220 by 220 label without distortion: one of 1000 by 2000 becomes
    // 110 by 220.
    m_viewLastScan->setPixmap(QPixmap::fromImage(
        picture.scaled(m_viewLastScan->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    m_txtEnlargePrompt->show();
    m_viewImage->setLastPage(m_urlThumbNai);
    m_viewImage->setMouseEventAndDisplayRectInScrollView(m_viewScrollView);
}

// Places the window from the saved status window position, or from 0, 0 when that cannot be read.
// The result is 0 in both cases.
int QVContinueScanWndControllerBracken::readConfig() {
    int x = 0, y = 0;
    if (!m_host->statusWindowPosition(&x, &y)) {
        QVLOG_WARN("Failed to open QVMainConfig.");
        x = y = 0;
    }
    const QScreen* screen = this->screen();
    move(continuePagePosition(x, y, size(), screen ? screen->availableGeometry() : QRect()));
    return 0;
}

bool QVContinueScanWndControllerBracken::largePageShown() const {
    return m_viewBasicView && m_viewBasicView->currentIndex() == 1;
}

// Asks isHidden because isVisible would also be false whenever a parent is not shown, for example
// while the enlarged page covers the continue page.
bool QVContinueScanWndControllerBracken::noImageShown() const {
    return m_txtNoImg && !m_txtNoImg->isHidden();
}

// A plain switch between the two pages, shared by the click on the small picture, the enlarged
// view's notification and Escape.
void QVContinueScanWndControllerBracken::exchangeLastPageNotification() {
    m_viewBasicView->setCurrentIndex(largePageShown() ? 0 : 1);
}

bool QVContinueScanWndControllerBracken::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_viewLastScan && event->type() == QEvent::MouseButtonRelease &&
        !m_urlThumbNai.isEmpty() && !noImageShown()) {
        exchangeLastPageNotification();
        return true;
    }
    return QVMonitorWndController::eventFilter(watched, event);
}

// While the host's scan window is shown, the button acts on the timer scan and the page stays
// unanswered. Otherwise the scan goes on only if an active device, where there is one, is
// connected and no image or database error window had to be opened.
void QVContinueScanWndControllerBracken::resumeAction() {
    if (m_host->scanWindowShown()) {
        m_host->pauseTimerScanAction();
        return;
    }
    m_bClosed = true;
    m_host->setSheetIMGStatusWhenContinueScan();
    m_host->endMonitorStatus();
    if (m_host->activeDeviceExists() && !m_host->activeDeviceConnected())
        m_host->openErrorWindowWhenSleepOrPowerOff();
    else if (!m_host->checkAndOpenImageOrDBErrorWindow())
        m_host->continueScan();
}

// Continues without the button. It does nothing while the sheet waits for an answer or the page is
// not open. Unlike resumeAction it looks for errors before ending the monitor status, so an error
// leaves that status as it is, and it does not test the device's connection.
void QVContinueScanWndControllerBracken::continueScan() {
    if ((m_sheet && m_sheet->isWindowOpenning()) || !isWindowOpenning()) return;
    m_bClosed = true;
    if (m_host->checkAndOpenImageOrDBErrorWindow()) return;
    m_host->endMonitorStatus();
    m_host->setSheetIMGStatusWhenContinueScan();
    m_host->continueScan();
}

// Finishes without asking. The page is closed first, so an error window opened by the last check
// does not appear beside it; the end is sent to the monitor only when no such window opened.
void QVContinueScanWndControllerBracken::stopAction() {
    m_bClosed = true;
    closeWindow();
    if (m_hardwareType == 32 && m_host->wifiConnected()) m_host->cancelReadForRobinWifi();
    m_host->setSheetIMGStatusWhenContinueScan();
    if (!m_host->checkAndOpenImageOrDBErrorWindow()) m_host->sendEndInfoToMonitor(false);
}

// Escape works in two steps: from the enlarged page it goes back to the small one, even where
// Escape is disabled for the page, and from there it asks to cancel.
void QVContinueScanWndControllerBracken::cancelAction() {
    if (largePageShown()) {
        exchangeLastPageNotification();
        return;
    }
    if (m_bESCEnabled) windowShouldClose();
}

void QVContinueScanWndControllerBracken::helpAction() {
    m_host->openHelpPage(text(QLatin1String(continueHelpKey(isWindowOpenning(), m_iContinueScanWndMode))));
}

// True means the page was already answered and may close. False means it stays for now, either
// because the sheet is asking or because the sheet could not be opened.
bool QVContinueScanWndControllerBracken::windowShouldClose() {
    if (m_bClosed || !m_sheet || !layoutLoaded()) return m_bClosed;
    if (m_sheet->openWindow(0) != 0) return m_bClosed;
    m_sheet->setText(text(QStringLiteral("DeleteConfirmMsg")), QString());
    // The indexes 0, 1 and 2 come back as the button number in sheetWindowAction, so the two must
    // be changed together.
    m_sheet->setButton(0, kSheetYes, true, false, false);
    m_sheet->setButton(1, kSheetCancel, true, true, false);
    m_sheet->setButton(2, kSheetNo, true, false, false);
    m_sheet->showWindow(this);
    m_bClosed = false;
    return false;
}

void QVContinueScanWndControllerBracken::sheetWindowAction(QVSheetWndController* sheet, int button,
                                                           uint32_t) {
    if (sheet) sheet->endSheet();
    if (button == 1) return; // Cancel: the page stays
    m_bClosed = true;
    closeWindow();
    // Yes (0) passes true to the host and No (2) passes false; both end the page. The host is
    // called after closeWindow, when the page no longer counts as open.
    m_host->doWithScanCancel(button == 0, kContinuePageCancelCode);
}

// A close from the window system is refused until the page is answered; the sheet's answer then
// closes it through closeWindow. A page that is not open closes without a question.
void QVContinueScanWndControllerBracken::closeEvent(QCloseEvent* event) {
    if (isWindowOpenning() && !windowShouldClose()) {
        event->ignore();
        return;
    }
    QVMonitorWndController::closeEvent(event);
}

// Escape is taken here because QDialog would answer it by rejecting the dialog, which would skip
// the question.
void QVContinueScanWndControllerBracken::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        cancelAction();
        return;
    }
    QVMonitorWndController::keyPressEvent(event);
}

// Calling it again is harmless: a page that is not open returns at once, so the host is not told
// twice.
int64_t QVContinueScanWndControllerBracken::closeWindow() {
    if (!isWindowOpenning()) return 0;
    m_host->setQuvindraWindowEnable(5, true);
    m_bClosed = true;
    m_host->scanWindowSaveConfig();
    if (m_sheet) m_sheet->endSheet();
    // Cleared before done, so a close event that arrives from then on is accepted without a
    // question.
    setWindowOpened(false);
    done(QDialog::Accepted);
    const int t = m_host->deviceListType();
    // Types 30, 39 and 170 get the job end command; 40 and 169 do not.
    if ((t >= 30 && t <= 39) || t >= 170) m_host->sentJobEndCommandForFinch();
    m_host->windowTypeChanged(0);
    m_host->endMonitorStatus();
    if (m_exchangeObserver) NotificationCenter::defaultCenter().removeObserver(m_exchangeObserver);
    // Zero marks the observer as removed, so the destructor does not remove it again.
    m_exchangeObserver = 0;
    return 0;
}

QString QVContinueScanWndControllerBracken::title() const {
    return m_viewContinueWndTitle ? m_viewContinueWndTitle->text() : QString();
}

QString QVContinueScanWndControllerBracken::message() const {
    return m_txtContinueMsg ? m_txtContinueMsg->text() : QString();
}

QString QVContinueScanWndControllerBracken::pageCountText() const {
    return m_txtPageCount ? m_txtPageCount->text() : QString();
}

QString QVContinueScanWndControllerBracken::sheetCountText() const {
    return m_txtSheetCount ? m_txtSheetCount->text() : QString();
}

} // namespace qv::resident::scan
