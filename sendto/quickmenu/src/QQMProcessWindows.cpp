/*
 * Shows the two progress sheets that stand over the main window while pages are being worked on.
 * The recognition sheet keeps the chosen entry, follows the results that arrive through QQMCenter,
 * and closes itself before it signals either an error or the hand-over of that entry. The
 * re-processing sheet only shows a busy bar and announces a cancel as a notification; its Cancel
 * button also holds the cancelled state.
 */
#include "QQMProcessWindows.h"

#include "QQMAppController.h"
#include "QQMCenter.h"
#include "QQMMessages.h"

#include "QVLog/QVLog.h"
#include "qv/notify/DistributedNotifications.h"

#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qv::quickmenu {

namespace {

// The pause between the last page and the hand-over, so the user sees the count complete.
constexpr int kHandOverDelayMs = 500;

bool isArabic() {
    return QLocale().language() == QLocale::Arabic;
}

// A missing key reads as 0, so a result without "ErrorCode" counts as one without an error.
int intOf(const QVariantMap& d, const char* key) {
    return d.value(QString::fromLatin1(key)).toInt();
}

} // namespace

// Results come over a queued connection, so they are handled from the event loop and not inside
// the emitter's call. The sheet listens from its construction on, not just while it is open.
AIOCRProcessWindowController::AIOCRProcessWindowController(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Sheet),
      scheduler_([](int ms, std::function<void()> work) { QTimer::singleShot(ms, std::move(work)); }) {
    setObjectName(QStringLiteral("AIOCRProcess"));
    auto* layout = new QVBoxLayout(this);
    txtTitle = new QLabel(this);
    process = new QProgressBar(this);
    layout->addWidget(txtTitle);
    layout->addWidget(process);
    resultConnection_ =
        connect(&QQMCenter::shared(), &QQMCenter::aiOcrResult, this,
                &AIOCRProcessWindowController::handleAppleEventFromRegister, Qt::QueuedConnection);
}

AIOCRProcessWindowController::~AIOCRProcessWindowController() {
    disconnect(resultConnection_);
}

// Does not block: open() returns at once, and the outcome arrives later through the signals.
void AIOCRProcessWindowController::showAIOCRWindow(const QVariantMap& entry, int totalCount) {
    m_dicInfo = entry;
    process->setRange(0, 0); // spinning
    updateProcess(0, totalCount);
    open();
}

// Changes the text only; the bar keeps spinning. Places are filled in order and the Arabic
// arguments start with the total, so 3 pages of 8 pass 8 then 3 there, and 3 then 8 elsewhere.
void AIOCRProcessWindowController::updateProcess(int done, int total) {
    const QString wait = qmLocalString(QStringLiteral("IDS_AI_PROCESS_WAIT"));
    QStringList arguments;
    if (isArabic()) {
        const QLocale arabic(QLocale::Arabic);
        arguments = {arabic.toString(total), arabic.toString(done), wait};
    } else {
        arguments = {QString::number(done), QString::number(total), wait};
    }
    txtTitle->setText(formatMessage(qmLocalString(QStringLiteral("IDS_AI_PROCESS")), arguments));
}

QString AIOCRProcessWindowController::progressLine() const {
    return txtTitle->text();
}

bool AIOCRProcessWindowController::isIndicatorRunning() const {
    return process->maximum() == 0;
}

// A maximum other than 0 stops the spinning, which is also what isIndicatorRunning tests. Success
// and failure both finish as Accepted, so only the signals tell them apart.
void AIOCRProcessWindowController::endSheet() {
    process->setRange(0, 1);
    process->setValue(1);
    done(QDialog::Accepted);
}

// An error wins over the counts and closes the sheet before it is signalled, so the sheet is gone
// when the message appears. Otherwise 3 of 5 only updates the text, while 5 of 5 also schedules
// the hand-over.
void AIOCRProcessWindowController::handleAppleEventFromRegister(const QVariantMap& progress) {
    if (const int error = intOf(progress, "ErrorCode")) {
        QVLOG_ERROR("AI OCR ended with %d", error);
        endSheet();
        emit showAIOCRErrMsg({{QStringLiteral("ErrorCode"), error}});
        return;
    }
    const int doneCount = intOf(progress, "DonePages"), total = intOf(progress, "TotalPages");
    updateProcess(doneCount, total);
    if (doneCount != total) return;
    scheduler_(kHandOverDelayMs, [this] {
        endSheet();
        emit doButtonAction2(m_dicInfo);
    });
}

ReDoImgProcessWindowController::ReDoImgProcessWindowController(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Sheet) {
    setObjectName(QStringLiteral("ReDoImgProcess"));
    setWindowTitle(qmLocalString(QStringLiteral("IDS_DOIMAGE_TITLE")));
    auto* layout = new QVBoxLayout(this);
    txtDesInfo = new QLabel(qmLocalString(QStringLiteral("IDS_DOIMAGE_DES")), this);
    if (isArabic()) txtDesInfo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    progressIndicator = new QProgressBar(this);
    progressIndicator->setRange(0, 0);
    btnCancel = new QPushButton(qmLocalString(QStringLiteral("CANCEL_BUTTON")), this);
    layout->addWidget(txtDesInfo);
    layout->addWidget(progressIndicator);
    layout->addWidget(btnCancel, 0, Qt::AlignRight);
    connect(btnCancel, &QPushButton::clicked, this, &ReDoImgProcessWindowController::doCancel);
    btnCancel->setFocus();
}

// The disabled button is the only record of a cancel, so enabling it anywhere else would undo the
// cancelled state.
bool ReDoImgProcessWindowController::isCancel() const {
    return !btnCancel->isEnabled();
}

// The notification goes out once per run: the button is disabled first, and a further call returns
// early.
void ReDoImgProcessWindowController::doCancel() {
    if (isCancel()) return;
    btnCancel->setEnabled(false);
    qv::notify::postNotification(QStringLiteral("QMDoImgProcess_Cancel"));
}

// Clears the cancelled state and stops the spinning, ready for another run; it does not close the
// sheet.
void ReDoImgProcessWindowController::endImageProgressing() {
    btnCancel->setEnabled(true);
    progressIndicator->setRange(0, 1);
}

} // namespace qv::quickmenu
