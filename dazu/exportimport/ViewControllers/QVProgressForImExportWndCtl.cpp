/*
 * Drives the progress window shown while folders are imported or exported or their capacity is
 * calculated. runProgressWindow picks the texts for the kind of work, registers for the finish
 * notice and attaches the shared dialog to its parent as a sheet. Progress maps then arrive
 * through setProgressInfo, which moves them to the main queue, where applyProgress updates the
 * labels and stores the session and process ids. Cancel and interrupt send those stored ids
 * through the requests() table and disable the buttons. The window itself goes away in
 * endProgressWindow, which the finish notice triggers, not when a button is pressed.
 */
#include "dazu/exportimport/ViewControllers/QVProgressForImExportWndCtl.h"

#include "dazu/exportimport/ViewControllers/QVHImportOrExportDataWindowCtl.h"

#include "dazu/QVCommunicationClient.h"
#include "dazu/common/QVHProgressIndicator.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/QVHCommonMessage.h"
#include "dazu/common/UI/QVButtons.h"
#include "dazu/state/Models.h"

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "qv/appkit/AppKit.h"
#include "qv/appkit/Appearance.h"
#include "qv/strings/LocalizedString.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace qv::dazu {

namespace {

QString text(const char* key) {
    return qv::strings::localizedString(key);
}

// A prefix test, so a tag with a region such as "ar-EG" counts too. The answer decides the digits,
// the percent sign and the direction in which the bar fills.
bool isArabic() {
    return qv::appkit::firstPreferredLanguage().startsWith(QLatin1String("ar"));
}

// A number as the texts take it: plain decimal, or the locale's digits under Arabic.
QString numberText(qint64 n) {
    // 1234567 comes out as "1234567" here, and under Arabic in the locale's digits, also without
    // separators between the thousands.
    if (!isArabic()) return QString::number(n);
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(n);
}

// "/a/b" gives "/a", "/a" gives "/", and a path without a slash gives an empty string.
QString withoutLastComponent(const QString& path) {
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return QString();
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

} // namespace

// Returns a reference to one table kept for the life of the process, so an entry replaced by a
// caller stays replaced for later calls. The built-in entries drop errors from the client: a
// request that fails changes nothing in the window.
QVProgressForImExportWndCtl::Requests& QVProgressForImExportWndCtl::requests() {
    static Requests r{
        [](const QString& session, const QString& process) {
            qvCommunicateClient().confirmInterrupt(session, 1, process, [](const QVXPCError&) {});
        },
        [](const QString& session, const QString& process) {
            qvCommunicateClient().confirmCancel(session, 1, process, [](const QVXPCError&) {});
        },
        [](std::function<void()> finished) {
            qvCommunicateClient().regCancelFinishNotice([finished](const QVariantMap&) { finished(); },
                                                        [](const QVXPCError&) {});
        },
    };
    return r;
}

QVProgressForImExportWndCtl* QVProgressForImExportWndCtl::shareWndCtl() {
    // The QPointer turns null when the dialog is destroyed, so the next call builds a fresh one
    // instead of returning a dangling pointer. Being a widget, the dialog must be created and used
    // on the GUI thread.
    static QPointer<QVProgressForImExportWndCtl> instance;
    if (!instance) instance = new QVProgressForImExportWndCtl();
    return instance;
}

QVProgressForImExportWndCtl::QVProgressForImExportWndCtl() : QDialog(nullptr) {
    setObjectName(QStringLiteral("QVProgressWindowForImExport"));
    setProperty(kWindowControllerProperty, QLatin1String(kImExportProgressWindowController));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    auto* paths = new QGridLayout;
    txfFirstFile = new QLabel(this);
    txfFirstFilePath = new QLabel(this);
    txfSecondFile = new QLabel(this);
    txfSecondFilePath = new QLabel(this);
    // The paths can be selected with the mouse for copying, and the minimum width keeps their
    // column usable while they are still empty.
    for (QLabel* path : {txfFirstFilePath, txfSecondFilePath}) {
        path->setTextInteractionFlags(Qt::TextSelectableByMouse);
        path->setMinimumWidth(320);
    }
    paths->addWidget(txfFirstFile, 0, 0);
    paths->addWidget(txfFirstFilePath, 0, 1);
    paths->addWidget(txfSecondFile, 1, 0);
    paths->addWidget(txfSecondFilePath, 1, 1);
    paths->setColumnStretch(1, 1);
    layout->addLayout(paths);
    progressIndicator = new QVHProgressIndicator(this);
    progressIndicator->setMinimumHeight(16);
    layout->addWidget(progressIndicator);
    txfPercentage = new QLabel(this);
    txfPercentage->hide();
    layout->addWidget(txfPercentage);
    txfCapacityHintInfo = new QLabel(this);
    txfCapacityHintInfo->setObjectName(QStringLiteral("txfCapacityHintInfo"));
    txfImportInfo = new QLabel(this);
    txfImportInfo->setObjectName(QStringLiteral("txfImportInfo"));
    for (QLabel* line : {txfCapacityHintInfo, txfImportInfo})
        line->setWordWrap(true);
    layout->addWidget(txfCapacityHintInfo);
    layout->addWidget(txfImportInfo);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnInterrupt = new QVColorButton(this);
    btnInterrupt->setObjectName(QStringLiteral("btnInterrupt"));
    btnInterrupt->setText(text("IDS_UserData_ImExport_Interrupt_Button_Title"));
    btnCancel = new QVColorButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setText(text("IDS_ProgressWnd_CancelBtn_Title"));
    for (QVColorButton* b : {btnInterrupt, btnCancel}) {
        // The background is the same in light and dark mode, so it is set once here; the colours
        // that differ are set in setBtnColor.
        b->backgroundColor = QColor(0, 115, 187);
        b->setMinimumSize(96, 30);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(btnInterrupt, &QAbstractButton::clicked, this, [this] { interruptBtnAction(); });
    connect(btnCancel, &QAbstractButton::clicked, this, [this] { cancelBtnAction(); });
    setBtnColor();
    // The filter sits on the application object because that is where a palette change for the
    // whole application is delivered; eventFilter then recolours the window.
    qApp->installEventFilter(this);
    resize(480, 200);
}

// Reads the current mode afresh, so it can be called at any time: on construction, before each run
// and after a palette change. It sets the palette of this widget and not the application's, so it
// does not set off the event that eventFilter listens for.
void QVProgressForImExportWndCtl::setBtnColor() {
    const bool dark = qv::appkit::isDarkModeOC();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, dark ? QColor(50, 52, 54) : QColor(Qt::white));
    setPalette(palette);
    setAutoFillBackground(true);
    for (QVColorButton* b : {btnInterrupt, btnCancel}) {
        b->textColor = dark ? QColor(232, 232, 232) : QColor(255, 255, 255);
        b->disabledTextColor = dark ? QColor(124, 124, 124) : QColor(153, 153, 153);
        b->disabledColor = dark ? QColor(82, 82, 82) : QColor(230, 230, 230);
        b->update();
    }
}

// Keeps three ways out in step: the two buttons, and closeEnabled_, which closeEvent and
// keyPressEvent consult. Disabling the buttons alone would leave the close button and Escape able
// to ask again.
void QVProgressForImExportWndCtl::setButtonsEnabled(bool enabled) {
    btnInterrupt->setEnabled(enabled);
    btnCancel->setEnabled(enabled);
    closeEnabled_ = enabled;
}

bool QVProgressForImExportWndCtl::updateProcessWndwithType(QVHProgressForImExportWndType type,
                                                           const QString& first, const QString& second) {
    using T = QVHProgressForImExportWndType;
    // An export needs both paths and a capacity calculation needs the first one. An import is
    // accepted even with empty paths. False tells runProgressWindow not to show the window.
    if (type == T::folderExport && (first.isEmpty() || second.isEmpty())) return false;
    if (type == T::capacityCalculation && first.isEmpty()) return false;
    switch (type) {
    case T::folderImport:
    case T::folderExport: {
        // Import and export share this layout and differ in their titles and in the extra import
        // line, which an export hides.
        const bool in = type == T::folderImport;
        txfFirstFile->setText(text(in ? "IDS_Folder_Import_From_Title" : "IDS_Folder_Export_From_Title"));
        txfSecondFile->setText(text(in ? "IDS_Folder_Import_To_Title" : "IDS_Folder_Export_To_Title"));
        txfFirstFilePath->setText(first);
        txfSecondFilePath->setText(second);
        // Shown explicitly because the dialog is reused and an earlier capacity calculation may
        // have hidden this label.
        txfSecondFilePath->show();
        txfCapacityHintInfo->clear();
        txfCapacityHintInfo->show();
        txfImportInfo->clear();
        txfImportInfo->setVisible(in);
        txfPercentage->hide();
        btnInterrupt->setText(text("IDS_UserData_ImExport_Interrupt_Button_Title"));
        return true;
    }
    case T::capacityCalculation:
        txfFirstFile->setText(
            text("IDS_UserData_ImExport_CapacityCalculationView_ExportFolderHintInfo_Title"));
        txfFirstFilePath->setText(first);
        txfSecondFile->setText(text("IDS_UserData_ImExport_CapacityCalculationView_RestTimeInfo_Title"));
        txfSecondFilePath->clear();
        // There is no second path here. The label beside it stays visible, as applyProgress writes
        // the remaining time into txfSecondFile.
        txfSecondFilePath->hide();
        txfCapacityHintInfo->setText(
            text("IDS_UserData_ImExport_CapacityCalculationView_CanSkipHintInfo_Title"));
        txfCapacityHintInfo->show();
        txfImportInfo->hide();
        txfPercentage->hide();
        // In this mode the interrupt button acts as a skip button, and interruptBtnAction handles
        // it without a confirmation.
        btnInterrupt->setText(text("IDS_UserData_ImExport_Import_TagSkip_Title"));
        return true;
    case T::unknown:
        for (QLabel* l : {txfFirstFile, txfFirstFilePath, txfSecondFile, txfSecondFilePath,
                          txfCapacityHintInfo, txfImportInfo})
            l->clear();
        return false;
    }
    return false;
}

void QVProgressForImExportWndCtl::runProgressWindow(int raw, QWidget* parent, const QString& first,
                                                    const QString& second) {
    // The same dialog serves run after run, and the previous one normally ended with its buttons
    // disabled, so they are enabled again before anything else.
    setButtonsEnabled(true);
    btnInterrupt->setFocus();
    setBtnColor();
    // Accepts -1 to 2 and drops other values before the cast, so wndType takes no number from
    // outside that range.
    if (raw < -1 || raw > 2) return;
    wndType = QVHProgressForImExportWndType(raw);
    if (!updateProcessWndwithType(wndType, first, second)) return;
    // A parent carries one sheet at a time: the request is dropped if there is no parent or if it
    // already has a sheet.
    if (!parent || !qv::appkit::SheetRegistry::shared().sheets(parent).isEmpty()) return;
    btnCancel->show();
    setButtonsEnabled(true);
    // When the parent is not the main window, the dialog is centred over the main window. With a
    // main window 1000 wide and this one 480, it starts (1000 - 480) / 2 = 260 to the right of the
    // main window's left edge.
    if (QWidget* main = findContentMainWindow(); main && main != parent)
        move(main->pos() + QPoint((main->width() - width()) / 2, (main->height() - height()) / 2));
    // Under Arabic the bar runs backwards: it starts full at 100 of 100 and empties as work is
    // done, matching total - done in applyProgress. Otherwise it starts empty.
    if (isArabic()) {
        progressIndicator->setMaxValue(100);
        progressIndicator->setDoubleValue(100);
    } else {
        progressIndicator->setMaxValue(0);
        progressIndicator->setDoubleValue(0);
    }
    txfPercentage->setText(numberAsPercentage(0));
    // endProgressWindow needs the parent later to find the sheet and end it.
    processparentWnd = parent;
    // The notice may come after the dialog is gone; the QPointer makes the callback do nothing in
    // that case.
    QPointer<QVProgressForImExportWndCtl> self(this);
    // Registered before the sheet begins, so a job that ends early does not miss its listener. The
    // callback only queues the closing on the main queue.
    requests().onCancelFinished([self] {
        if (self) self->endProgressWindowOnMain();
    });
    qv::appkit::SheetRegistry::shared().beginSheet(parent, this);
}

// The entry point for progress reports. It touches no widget itself: a map without two readable
// integer counts is dropped, and the rest is passed by value to the main queue, so the caller's
// map and session string need not outlive the call.
void QVProgressForImExportWndCtl::setProgressInfo(const QVariantMap& info, const QString& sessionID) {
    const auto done = asInteger(info.value(QStringLiteral("COMPLETE_COUNT")));
    const auto total = asInteger(info.value(QStringLiteral("TOTAL_COUNT")));
    if (!done || !total) return;
    QPointer<QVProgressForImExportWndCtl> self(this);
    qv::mainQueueAsync([self, d = *done, t = *total, sessionID, info] {
        if (self) self->applyProgress(d, t, sessionID, info);
    });
}

// Must run on the main queue, as it writes to labels and to the ids that the buttons send.
void QVProgressForImExportWndCtl::applyProgress(qint64 done, qint64 total, const QString& sessionID,
                                                const QVariantMap& info) {
    // Counts must satisfy 0 <= done <= total. A report outside that range is ignored whole, ids
    // included.
    if (done < 0 || total < 0 || done > total) return;
    // The zero test avoids a division by zero; 0 of 0 is shown as 0 percent.
    txfPercentage->setText(numberAsPercentage(total == 0 ? 0.0 : double(done) / double(total)));
    progressIndicator->setMaxValue(double(total));
    // With 30 of 100 done the bar stands at 30, or at 70 under Arabic, where it empties.
    progressIndicator->setDoubleValue(double(isArabic() ? total - done : done));
    // Once the counts meet there is nothing left to cancel. The buttons stay disabled until the
    // next runProgressWindow.
    if (done == total) setButtonsEnabled(false);
    // Cancel and pause requests name the work by these two ids. They are refreshed by each
    // accepted report and are empty again after endProgressWindow.
    processSessionID = sessionID;
    const QVariant process = info.value(QStringLiteral("PROCESSSESSIONID"));
    processID = process.typeId() == QMetaType::QString ? process.toString() : QString();
    // Without a readable remaining time the text says that it is still being calculated.
    const auto rest = asInteger(info.value(QStringLiteral("REST_TIME")));
    const QString remaining =
        rest ? formatRestTimeString(*rest) : text("IDS_UserData_ImExport_RestTimeCalculating_Title");
    switch (wndType) {
    case QVHProgressForImExportWndType::folderExport:
        txfCapacityHintInfo->setText(text("IDS_UserData_ImExport_ProgressView_ExportInfoInfo_Title")
                                         .arg(numberText(done), numberText(total), remaining));
        break;
    case QVHProgressForImExportWndType::capacityCalculation:
        txfSecondFile->setText(
            text("IDS_UserData_ImExport_ProgressView_CapacityCalculationHintInfo_Title").arg(remaining));
        break;
    case QVHProgressForImExportWndType::folderImport: {
        const QVariant title = info.value(QStringLiteral("CONTENT_TITLE"));
        const auto result = asInteger(info.value(QStringLiteral("CONTENT_RESULT")));
        // Without a title string and a result number both import lines keep their previous text,
        // though the bar and the percentage have already moved.
        if (title.typeId() != QMetaType::QString || !result) break;
        // The title is the tail of the content's path below the destination's parent.
        const QString path = withoutLastComponent(txfSecondFilePath->text()) + title.toString();
        txfCapacityHintInfo->setText(
            text(*result == 0 ? "IDS_UserData_ImExport_ProgressView_ImportContentSuccessInfo_Title"
                              : "IDS_UserData_ImExport_ProgressView_ImportContentFailedInfo_Title")
                .arg(path));
        txfImportInfo->setText(text("IDS_UserData_ImExport_ProgressView_ImportInfo_Title")
                                   .arg(numberText(done), numberText(total), remaining));
        break;
    }
    case QVHProgressForImExportWndType::unknown:
        break;
    }
}

// Splits seconds into the largest units needed: 3725 gives 1, 2 and 5, since 3725 % 3600 = 125;
// 125 gives 2 and 5; 59 stays as seconds. Exactly 60 already takes the minutes form as 1 and 0.
QString QVProgressForImExportWndCtl::formatRestTimeString(qint64 s) {
    if (s >= 3600)
        return text("IDS_UserData_ImExport_RestTime_HHMMSS_title")
            .arg(numberText(s / 3600), numberText((s % 3600) / 60), numberText(s % 60));
    if (s < 60) return text("IDS_UserData_ImExport_RestTime_SS_title").arg(numberText(s));
    return text("IDS_UserData_ImExport_RestTime_MMSS_title").arg(numberText(s / 60), numberText(s % 60));
}

QString QVProgressForImExportWndCtl::numberAsPercentage(double fraction) {
    const QLocale locale;
    // Rounds to the nearest whole percent, so 999 of 1000 already reads 100. The end of the work
    // is therefore judged by the counts and not by this text.
    const qint64 percent = qRound64(fraction * 100.0);
    if (isArabic()) return locale.toString(percent) + locale.percent();
    return QString::number(percent) + QLatin1Char('%');
}

// Runs on the main queue through endProgressWindowOnMain. The ids go first, so nothing sent
// afterwards names the finished work.
void QVProgressForImExportWndCtl::endProgressWindow() {
    processSessionID.clear();
    processID.clear();
    // The confirmation alerts are shown as sheets on this window, so sheets attached to it are
    // ended before the window itself.
    qv::appkit::SheetRegistry::shared().endSheets(this);
    // Ends the parent's sheets only if this dialog is among them, so a late notice does not close
    // some other sheet the parent has opened since.
    if (processparentWnd && qv::appkit::SheetRegistry::shared().sheets(processparentWnd).contains(this)) {
        hide();
        qv::appkit::SheetRegistry::shared().endSheets(processparentWnd);
    }
}

// The finish notice makes no promise here about its thread, so the closing is queued on the main
// queue, with a QPointer in case the dialog goes first.
void QVProgressForImExportWndCtl::endProgressWindowOnMain() {
    QPointer<QVProgressForImExportWndCtl> self(this);
    qv::mainQueueAsync([self] {
        if (self) self->endProgressWindow();
    });
}

bool QVProgressForImExportWndCtl::eventFilter(QObject* watched, QEvent* event) {
    // The appearance follows the application's palette.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) setBtnColor();
    return QDialog::eventFilter(watched, event);
}

void QVProgressForImExportWndCtl::closeEvent(QCloseEvent* event) {
    // The close button asks exactly like Cancel; the window stays until the work ends.
    event->ignore();
    // Does nothing once a cancel or interrupt is under way, or while the window is hidden, so no
    // second confirmation appears.
    if (closeEnabled_ && isVisible()) cancelBtnAction();
}

void QVProgressForImExportWndCtl::keyPressEvent(QKeyEvent* event) {
    // QDialog would close itself on Escape. The key is consumed even while closing is disabled, so
    // the sheet cannot vanish with the work still running.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        if (closeEnabled_) cancelBtnAction();
        return;
    }
    QDialog::keyPressEvent(event);
}

// A capacity calculation gets the export wording, as do all types other than folderImport.
void QVProgressForImExportWndCtl::cancelBtnAction() {
    showCancelMessage(wndType == QVHProgressForImExportWndType::folderImport ? SelectedActionTag::Import
                                                                             : SelectedActionTag::Export);
}

void QVProgressForImExportWndCtl::showCancelMessage(SelectedActionTag tag) {
    qv::appkit::Alert alert;
    alert.key = tag == SelectedActionTag::Export
                    ? QStringLiteral("IDS_UserData_ImExport_Export_Cancel_Confirm_Title")
                    : QStringLiteral("IDS_UserData_ImExport_Import_Cancel_Confirm_Title");
    alert.message = qv::strings::localizedString(alert.key);
    alert.style = 1;
    // The callback receives an index into this list: 0 terminates and 1 goes back. The default and
    // escape buttons and the test for index 0 depend on this order.
    alert.buttons = {text("IDS_UserData_ImExport_Termination_Button_Title"),
                     text("IDS_UserData_ImExport_Cancel_Button_Title")};
    alert.defaultButton = 0;
    alert.escapeButton = 1;
    QPointer<QVProgressForImExportWndCtl> self(this);
    qv::appkit::AlertPresenter::current().showSheet(this, alert, [self](int index) {
        if (self && index == 0) self->confirmTerminate();
    });
}

// Reached after the user has confirmed. It sends the cancel request and shows that cancelling is
// in progress; the window remains until the finish notice arrives.
void QVProgressForImExportWndCtl::confirmTerminate() {
    using T = QVHProgressForImExportWndType;
    if (wndType == T::folderImport || wndType == T::folderExport) {
        requests().cancel(processSessionID, processID);
        (wndType == T::folderExport ? txfCapacityHintInfo : txfImportInfo)
            ->setText(text("IDS_UserData_ImExport_Canceling_Title"));
    } else if (wndType == T::capacityCalculation) {
        // Cancelling and skipping a capacity calculation send the same request; this flag, true
        // here and false in interruptBtnAction, keeps them apart.
        isCancelAction = true;
        requests().cancel(processSessionID, processID);
    }
    // Also sets closeEnabled_ to false, so the request cannot be sent twice while the other side
    // winds down.
    setButtonsEnabled(false);
}

void QVProgressForImExportWndCtl::interruptBtnAction() {
    using T = QVHProgressForImExportWndType;
    // Skipping the calculation needs no confirmation, so the request goes out at once and no alert
    // is built.
    if (wndType == T::capacityCalculation) {
        isCancelAction = false;
        requests().cancel(processSessionID, processID);
        setButtonsEnabled(false);
        return;
    }
    qv::appkit::Alert alert;
    alert.key = wndType == T::folderExport
                    ? QStringLiteral("IDS_UserData_ImExport_ProgressView_InterruptExportCancelHintInfo_Title")
                : wndType == T::folderImport
                    ? QStringLiteral("IDS_UserData_ImExport_ProgressView_InterruptImportCancelHintInfo_Title")
                    : QString();
    alert.message = alert.key.isEmpty() ? QString() : qv::strings::localizedString(alert.key);
    alert.style = 1;
    alert.buttons = {text("IDS_UserData_ImExport_Interrupt_Button_Title"),
                     text("IDS_UserData_ImExport_Cancel_Button_Title")};
    alert.defaultButton = 0;
    alert.escapeButton = 1;
    QPointer<QVProgressForImExportWndCtl> self(this);
    qv::appkit::AlertPresenter::current().showSheet(this, alert, [self](int index) {
        // Any answer but the first button leaves the work running and the buttons enabled.
        if (self && index == 0) self->interruptExport();
    });
}

// Sends the pause request where confirmTerminate sends cancel, then waits in the same way: a
// status text, disabled buttons and no closing here.
void QVProgressForImExportWndCtl::interruptExport() {
    requests().pause(processSessionID, processID);
    (wndType == QVHProgressForImExportWndType::folderExport ? txfCapacityHintInfo : txfImportInfo)
        ->setText(text("IDS_UserData_ImExport_Interrupting_Title"));
    setButtonsEnabled(false);
}

} // namespace qv::dazu
