/*
 * Takes a list of scanned files from receipt to the printer. initial() loads the stored settings,
 * checks the paths and turns JPEGs into temporary PDFs; runSTP() then opens the pages and fills
 * the shared PlugSetting, and panelFunction() shows the dialog, prints and saves the choices.
 * Print, cancel and error endings meet in closeSTPPanel(), which removes the temporary files and
 * tells the launcher. The launch mode decides how much the user is asked. A separate small window
 * edits just two of the stored settings.
 */
#include "sendto/print/PrintSendPlugin.h"

#include "QVLog/QVLog.h"
#include "qv/appkit/AppKit.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/strings/LocalizedString.h"
#include "sendto/print/STPConversion.h"
#include "sendto/print/STPPrintView.h"
#include "sendto/shared/SendKitShared.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::sendto::print {

namespace {

void printLogLine(const QString& line) {
    printLog(QVLOG_LEVEL_NOTICE, __FILE__, "PrintSendExtras", __LINE__, "%s", qPrintable(line));
}

QString text(const QString& key) {
    return strings::localizedString(key);
}

// Callers read the result as a position in buttonKeys: with YES and NO, 0 is YES and 1 is NO. The
// same numbering applies to `escape`, the button that stands for the Escape key, so reordering the
// keys changes the meaning of both.
int runAlert(const QString& key, const QString& informative, const QStringList& buttonKeys, int escape = -1) {
    appkit::Alert alert;
    alert.key = key;
    alert.title = strings::localizedString("PrintSendLauncher");
    alert.message = strings::localizedString("PrintSendLauncher");
    alert.informative = informative;
    for (const QString& button : buttonKeys)
        alert.buttons << text(button);
    alert.escapeButton = escape;
    return appkit::AlertPresenter::current().runModal(alert);
}

// A code without a text key shows nothing: -9 gives FilePathErrMsg, while -3 gives an empty key
// and no alert.
void errorAlert(int code) {
    const QString key = STPPlistInfo::getLocalizableString(code);
    if (!key.isEmpty()) runAlert(key, text(key), {QStringLiteral("OK_BUTTON")});
}

// The settings window: keep the scanned files, show the print dialog.
class STPConfigWindowController : public QDialog {
public:
    STPConfigWindowController() {
        setObjectName(QStringLiteral("STPConfigWindow"));
        setWindowTitle(strings::localizedString("STP_CONFIG_TITLE"));
        // Passing true picks the launcher's options file even when the window is opened from
        // another host.
        info_.setPlistPath(printOptionsFilePath(true));
        info_.readPlistConfig();
        // The options must be read first, because the reset takes missing layout values from them.
        // It runs when the settings file is absent and also when it was read but lacks the
        // save-file entry.
        if (!info_.readSettingPlistConfig()) info_.resetSettingPlistConfig();
        keep_ = new QCheckBox(strings::localizedString("STP_CONFIG_KEEP_FILES"), this);
        keep_->setObjectName(QStringLiteral("fileDataCheckBox"));
        keep_->setChecked(info_.intForKey(kSTPSaveFile, 1) != 0);
        show_ = new QCheckBox(strings::localizedString("STP_CONFIG_SHOW_DIALOG"), this);
        show_->setObjectName(QStringLiteral("showViewCheckBox"));
        show_->setChecked(info_.intForKey(kSTPShowPreView, 1) != 0);
        auto* buttons = new QDialogButtonBox(this);
        QPushButton* ok =
            buttons->addButton(strings::localizedString("OK_BUTTON"), QDialogButtonBox::AcceptRole);
        ok->setDefault(true);
        QPushButton* cancel =
            buttons->addButton(strings::localizedString("CANCEL_BUTTON"), QDialogButtonBox::RejectRole);
        // Both files are written before finish(1), so whoever hears of the closing finds the new
        // values on disk.
        connect(ok, &QPushButton::clicked, this, [this] {
            info_.setPlistConfig(keep_->isChecked() ? 1 : 0, kSTPSaveFile);
            info_.setPlistConfig(show_->isChecked() ? 1 : 0, kSTPShowPreView);
            info_.savePlistConfig();
            info_.saveSettingPlistConfig();
            finish(1);
        });
        connect(cancel, &QPushButton::clicked, this, [this] { finish(2); });
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(keep_);
        layout->addWidget(show_);
        layout->addWidget(buttons);
        // Read from the settings just loaded. Modes 2 and 4 switch the process-wide flag that
        // printOptionsFilePath() looks at, which affects later calls and not the path already set
        // above; other modes leave the flag alone.
        const int mode = info_.intForKey(kLaunchMode, 0);
        if (mode == 2) setLaunchFromQV(false);
        if (mode == 4) setLaunchFromQV(true);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // QDialog would answer Escape with reject(), which does not pass through finish(), so code
        // 2 would not be reported.
        if (event->key() == Qt::Key_Escape) {
            finish(2);
            return;
        }
        QDialog::keyPressEvent(event);
    }

private:
    // Code 1 is OK and 2 is cancel; the raw code is passed on as well as the dialog result. The
    // members are still usable after done(), because Qt deletes a delete-on-close dialog later,
    // from the event loop.
    void finish(int code) {
        done(code == 1 ? Accepted : Rejected);
        const int32_t rc =
            sendkit::STOHandleCloseSetting(printInfoPlistPath(), info_.intForKey(kLaunchMode, 0), code);
        if (rc != 0)
            printLogLine(
                QStringLiteral("STP_SettingClose, STOHandleCloseSetting failed. errCode:[%1]").arg(rc));
    }
    STPPlistInfo info_;
    QCheckBox* keep_ = nullptr;
    QCheckBox* show_ = nullptr;
};

} // namespace

// The pane has no apply step: each box writes its toggle straight into the shared PlugSetting.
// panelFunction() therefore finds the choices there once the dialog closes, and a pane made again
// after a cancel shows the last state.
QWidget* makeAccessorizeView(QWidget* parent) {
    auto* pane = new QWidget(parent);
    pane->setObjectName(QStringLiteral("STPView"));
    pane->setWindowTitle(strings::localizedString("PrintSendLauncher"));
    PlugSetting& setting = plugSetting();
    auto box = [pane](const char* key, const char* name, bool value, std::function<void(bool)> store) {
        auto* check = new QCheckBox(strings::localizedString(key), pane);
        check->setObjectName(QString::fromLatin1(name));
        check->setChecked(value);
        // Connected after setChecked(), so setting the starting value does not call `store`.
        QObject::connect(check, &QCheckBox::toggled, pane, std::move(store));
        return check;
    };
    auto* layout = new QVBoxLayout(pane);
    layout->addWidget(box("AScale", "m_btnScale", setting.scale, [](bool on) { plugSetting().scale = on; }));
    layout->addWidget(
        box("ARotate", "m_btnAutoRotate", setting.rotate, [](bool on) { plugSetting().rotate = on; }));
    layout->addWidget(
        box("ACenter", "m_btnAutoCenter", setting.center, [](bool on) { plugSetting().center = on; }));
    // In mode 3 the box is ticked and hidden, so the user cannot turn saving off; runSTP() sets
    // saveFile to true for the same mode.
    QCheckBox* save = box("STP_LEAVE_FILES", "m_btnSaveFile", launchMode() == 3 ? true : setting.saveFile,
                          [](bool on) { plugSetting().saveFile = on; });
    save->setVisible(launchMode() != 3);
    layout->addWidget(save);
    layout->addStretch(1);
    return pane;
}

QList<QPair<QString, QString>> localizedSummaryItems() {
    // The values become text at the time of the call; a later toggle shows up only when the list
    // is asked for again.
    const PlugSetting& s = plugSetting();
    auto onOff = [](bool on) { return strings::localizedString(on ? "STP_ON" : "STP_OFF"); };
    return {{strings::localizedString("AScale"), onOff(s.scale)},
            {strings::localizedString("ARotate"), onOff(s.rotate)},
            {strings::localizedString("ACenter"), onOff(s.center)},
            {strings::localizedString("STP_LEAVE_FILES"), onOff(s.saveFile)}};
}

PrintSendPlugin::PrintSendPlugin() {
    // The close code is ignored: a printed job (1) and a cancelled one (2) both end the event loop
    // with exit status 0.
    quitApplication = [](int) { QCoreApplication::exit(0); };
}
PrintSendPlugin::~PrintSendPlugin() = default;

int PrintSendPlugin::setContentInfo(const QVariantMap& contentInfo) {
    contentInfo_ = contentInfo;
    return 0;
}

void PrintSendPlugin::setFilePassword(const QStringList& passwords) {
    passwords_ = passwords;
}

// Returns as soon as the window is shown, before the user has answered. The window frees itself on
// closing and keeps its own settings object, so it does not need this plug-in to stay alive.
int PrintSendPlugin::runSTPConfig() {
    auto* window = new STPConfigWindowController;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->raise();
    return 0;
}

// Flag 0 opens the settings window, 1 prepares the files and prints, and another value stops after
// preparing them. The mode must be set before the settings are read, since it selects the settings
// file; reading may then replace it with the stored mode.
int PrintSendPlugin::initial(const QStringList& files, int flag, const QString&, int mode) {
    setLaunchMode(mode);
    settings_ = std::make_unique<STPPlistInfo>();
    settings_->setPlistPath(printOptionsFilePath(hostIsLauncher));
    settings_->readPlistConfig();
    if (!settings_->readSettingPlistConfig()) settings_->resetSettingPlistConfig();
    if (flag == 0) return runSTPConfig();
    printFiles_.clear();
    // Empty paths are dropped, but the first missing file ends the run with -9, so a list is not
    // printed in part.
    for (const QString& path : files) {
        if (path.isEmpty()) continue;
        if (!QFileInfo::exists(path)) {
            runAlert(QStringLiteral("NOIMAGEINFO"), text(QStringLiteral("NOIMAGEINFO")).arg(path),
                     {QStringLiteral("OK_BUTTON")});
            closeSTPPanel(2);
            return -9;
        }
        printFiles_ << path;
    }
    if (printFiles_.isEmpty()) {
        closeSTPPanel(2);
        return -1;
    }
    printFileType_ = getFileTypeWithFiles(printFiles_);
    // Stays 1 for a JPEG list after printFileType_ moves on to 2. That difference is how the
    // closing code knows that printFiles_ holds temporary PDFs and originFiles_ the received
    // files.
    originFileType_ = printFileType_;
    if (printFileType_ == 1) {
        originFiles_ = printFiles_;
        // On failure printFiles_ still holds a path inside the temporary folder if that folder
        // could be used, which lets closeSTPPanel() remove it.
        const int converted = convertJPG2PDF(originFiles_, printTempParent(), &printFiles_);
        if (converted != 0) {
            printLogLine(QStringLiteral("JPG2PDF Convert Error"));
            if (converted == -13) {
                const QString message =
                    QStringLiteral("%1\n%2\n%3")
                        .arg(text(QStringLiteral("DISK_VOLUME_TOO_LITTLE")),
                             text(QStringLiteral("ENSURE_VOLUME")), text(QStringLiteral("DELETEFILES")));
                // Only YES, at position 0, asks for the received files to be deleted; Escape
                // counts as NO. In mode 3 the answer has no such effect.
                if (runAlert(QStringLiteral("DISK_VOLUME_TOO_LITTLE"), message,
                             {QStringLiteral("YES_BUTTON"), QStringLiteral("NO_BUTTON")}, 1) == 0 &&
                    launchMode() != 3)
                    deleteFiles();
                closeSTPPanel(1);
                return -13;
            }
            // Code -14, no usable temporary folder, ends without an alert. Others are shown as
            // eight hex digits of the unsigned value, with the prefix upper-cased too: -2 appears
            // as 0XFFFFFFFE.
            if (converted != -14)
                runAlert(QStringLiteral("STP_PROCESSING_ERROR"),
                         text(QStringLiteral("STP_PROCESSING_ERROR"))
                             .arg(QStringLiteral("0x%1")
                                      .arg(uint32_t(converted), 8, 16, QLatin1Char('0'))
                                      .toUpper()),
                         {QStringLiteral("OK_BUTTON")});
            closeSTPPanel(2);
            return converted;
        }
        printFileType_ = 2;
    }
    if (printFileType_ == 0 || flag != 1) return 0;
    // A zero result means panelFunction() has already dealt with the closing, even after a cancel
    // or a refused job. Only a failure to open the files needs the close that follows.
    const int result = runSTP();
    if (result == 0) return 0;
    closeSTPPanel(2);
    return result;
}

int PrintSendPlugin::runSTP() {
    view_ = std::make_unique<STPPrintView>();
    if (!view_->setFiles(printFiles_)) {
        errorAlert(-9);
        return -9;
    }
    PlugSetting& setting = plugSetting();
    // Resets the shared layout first, so that page range, copies and toggles of an earlier run do
    // not carry over. Without the dialog these defaults stay in force: one copy, all pages.
    setting = PlugSetting();
    setting.lastPage = view_->pageCount();
    // Only the low byte of the stored number counts: 1 turns the option on, while 256 & 0xff is 0
    // and leaves it off. Without a stored number, scaling is off and centring and turning are on.
    setting.scale = (settings_->intForKey(kSTPMagnification, 0) & 0xff) != 0;
    setting.center = (settings_->intForKey(kSTPCentering, 1) & 0xff) != 0;
    setting.rotate = (settings_->intForKey(kSTPAutoRotate, 1) & 0xff) != 0;
    // Mode 3 overrides the stored values here and on the next line: files are kept and the dialog
    // is shown.
    setting.saveFile = launchMode() == 3 || settings_->intForKey(kSTPSaveFile, 1) != 0;
    setting.showPanel = launchMode() == 3 || settings_->intForKey(kSTPShowPreView, 1) != 0;
    return panelFunction();
}

// Returns 0 for a printed, cancelled or refused job alike, having handled the ending itself. It
// can run again from showDeleteFileMessage(), so it must not use up view_ or printFiles_.
int PrintSendPlugin::panelFunction() {
    QPrinter printer(QPrinter::HighResolution);
    if (preparePrinter) preparePrinter(printer);
    printer.setDocName(QFileInfo(printFiles_.value(0)).fileName());
    PlugSetting& setting = plugSetting();
    if (setting.showPanel) {
        QPrintDialog dialog(&printer);
        dialog.setObjectName(QStringLiteral("STPPrintPanel"));
        dialog.setOptionTabs({makeAccessorizeView(nullptr)});
        dialog.setMinMax(1, view_->pageCount());
        if (dialog.exec() != QDialog::Accepted) {
            // This may call panelFunction() again before it returns, so the present printer and
            // dialog stay on the stack under the new ones.
            showDeleteFileMessage();
            return 0;
        }
        setting.copies = printer.copyCount();
        setting.allPages = printer.printRange() == QPrinter::AllPages;
        // A page number of 0 means that no range was chosen. With 10 pages, 0 to 0 becomes 1 to
        // 10, and a last page of 12 is cut to 10.
        setting.firstPage = printer.fromPage() > 0 ? printer.fromPage() : 1;
        setting.lastPage =
            printer.toPage() > 0 ? std::min(printer.toPage(), view_->pageCount()) : view_->pageCount();
    }
    QString why;
    if (!view_->printAll(&printer, &why)) {
        QVLOG_ERROR("The print job was refused: %s", qUtf8Printable(why));
        // The alert names the printer, or uses a general text when the printer has no name. The
        // return comes before the saving below, so a refused job leaves both settings files as
        // they were.
        const QString reason =
            printer.printerName().isEmpty() ? text(QStringLiteral("PrintOpErrMsg")) : printer.printerName();
        runAlert(QStringLiteral("STP_PRINT_REFUSED"), text(QStringLiteral("STP_PRINT_REFUSED")).arg(reason),
                 {QStringLiteral("OK_BUTTON")});
        closeSTPPanel(2);
        return 0;
    }
    settings_->setPlistConfig(setting.rotate ? 1 : 0, kSTPAutoRotate);
    settings_->setPlistConfig(setting.center ? 1 : 0, kSTPCentering);
    settings_->setPlistConfig(setting.saveFile ? 1 : 0, kSTPSaveFile);
    settings_->setPlistConfig(setting.scale ? 1 : 0, kSTPMagnification);
    settings_->savePlistConfig();
    settings_->saveSettingPlistConfig();
    // In mode 3 saveFile starts true and its box is hidden, so this line stays quiet there and the
    // next one alone asks for the deletion, for received JPEGs.
    if (!setting.saveFile) deleteFiles();
    if (launchMode() == 3 && originFileType_ == 1) deleteFiles();
    closeSTPPanel(1);
    return 0;
}

// Removes nothing itself: it posts STPCancelClose with DELETEDFILE set to 1 and leaves the
// deletion to the receiver. The Keep answer in showDeleteFileMessage() posts the same name with 0.
int PrintSendPlugin::deleteFiles() {
    notify::postNotification(QStringLiteral("STPCancelClose"), {{QStringLiteral("DELETEDFILE"), 1}});
    return 0;
}

// Gives 0 when all files exist, -1 when some are missing and -2 when all are missing or the list
// is empty: one missing of three gives -1. One alert covers any number of missing files; an empty
// list gives none.
int PrintSendPlugin::checkFilesExist(const QStringList& paths) {
    if (paths.isEmpty()) return -2;
    int missing = 0;
    for (const QString& path : paths)
        if (!QFileInfo::exists(path)) ++missing;
    if (missing == 0) return 0;
    runAlert(QStringLiteral("CHECK_FILES_ERROR"), text(QStringLiteral("CHECK_FILES_ERROR")),
             {QStringLiteral("YES_BUTTON")});
    return missing == paths.size() ? -2 : -1;
}

// Runs after the dialog was cancelled. Mode 2, also assumed when none is stored, closes without a
// question; mode 3 checks the files and asks for received JPEGs to be deleted; other modes let the
// user decide.
void PrintSendPlugin::showDeleteFileMessage() {
    const QVariant stored = settings_->getConfigForKey(kLaunchMode);
    const int mode = stored.isValid() ? stored.toInt() : 2;
    // A reference to a member list, so it must be used before closeSTPPanel(), which reassigns
    // both lists.
    const QStringList& received = originFileType_ == 1 ? originFiles_ : printFiles_;
    if (mode == 2) {
        closeSTPPanel(2);
        return;
    }
    if (mode == 3) {
        checkFilesExist(received);
        if (originFileType_ == 1) deleteFiles();
        closeSTPPanel(2);
        return;
    }
    // Delete (default), Cancel (prints again), Keep.
    const int answer = runAlert(QStringLiteral("STP_MSG_FILES_SAVED_IN_FOLDER"),
                                text(QStringLiteral("STP_MSG_FILES_SAVED_IN_FOLDER")),
                                {QStringLiteral("STP_DELETE_BUTTON"), QStringLiteral("CANCEL_BUTTON"),
                                 QStringLiteral("STP_NOT_DELETE_BUTTON")},
                                1);
    // Nothing has been closed yet, so the open pages and temporary PDFs can serve the new dialog.
    // Escape gives the same answer.
    if (answer == 1) {
        panelFunction();
        return;
    }
    checkFilesExist(received);
    if (answer == 0) {
        deleteFiles();
    } else {
        notify::postNotification(QStringLiteral("STPCancelClose"), {{QStringLiteral("DELETEDFILE"), 0}});
    }
    closeSTPPanel(2);
}

void PrintSendPlugin::closeSTPPanel(int code) {
    // Several paths can lead here for one run; only the first does the work and its code is the
    // one reported.
    if (closed_) return;
    closed_ = true;
    if (originFileType_ == 1) {
        // Must come before printFiles_ is restored. The call deletes the whole folder of the first
        // path it gets, which would be the user's own folder if the originals were already back in
        // the list.
        if (!deleteTempFileFromJPG(printFiles_))
            printLogLine(QStringLiteral("TemporaryItem Folder Delete Error"));
        printFiles_ = originFiles_;
        originFiles_.clear();
    }
    // Done before the application is told to quit, so that a posted deletion request is not left
    // waiting. In a host other than the launcher the work ends on the next line and the host keeps
    // running.
    notify::flushPosted();
    if (!hostIsLauncher) return;
    // settings_ is null until initial() has run; the process-wide mode stands in for it then.
    const int mode = settings_ ? settings_->intForKey(kLaunchMode, launchMode()) : launchMode();
    if (const int32_t rc = sendkit::STOHandleCloseApp(printInfoPlistPath(), mode, code); rc != 0)
        printLogLine(QStringLiteral("STP_CLOSE,STOHandleCloseApp failed, errCode:[%1]").arg(rc));
    if (quitApplication) quitApplication(code);
}

} // namespace qv::sendto::print

extern "C" __attribute__((visibility("default"))) qv::sendto::SendPlugin* QVSendPrincipalClass() {
    return new qv::sendto::print::PrintSendPlugin;
}

int runSTPConfig(void** controller) {
    qv::sendto::print::PrintSendPlugin plugin;
    // The window outlives this local plug-in and deletes itself, so the caller gets a null
    // controller and has nothing to free.
    plugin.runSTPConfig();
    if (controller) *controller = nullptr;
    return 0;
}
