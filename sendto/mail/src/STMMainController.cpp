/*
 * Runs a mail send from one of two entries: processMailAtchment sends at once, runWindow first
 * lets the user rename, turn, delete and preview files. Both lead to sendMail, which copies the
 * files under their chosen names and hands the copies to the mail program, and to closeSTMWindow,
 * which cleans up and quits. files_, names_ and fileEdits_ run parallel by table row, so a removal
 * must touch them together, while originalFiles_ keeps the list as given. One view serves either
 * file mode or JPEG mode; whether fileView_ or jpegView_ is set tells which.
 */
#include "STMMainController.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/appkit/AppKit.h"
#include "qv/fs/Fs.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/preview/STOContentFile.h"
#include "qv/preview/STOMainView.h"
#include "qv/preview/STOThumbView.h"
#include "qv/preview/STOZoomSlider.h"
#include "qv/strings/LocalizedString.h"
#include "sendto/launchers/SendPlugins.h"
#include "sendto/mail/STMMailHandOff.h"
#include "sendto/mail/STMMailRules.h"
#include "sendto/shared/SendKitShared.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTimer>
#include <QTransform>
#include <QVBoxLayout>

namespace qv::sendto::mail {

namespace {

void mailLog(const QString& line) {
    // The line goes in as an argument of "%s", so a percent sign in a path or message is not read
    // as a format.
    printLog(QVLOG_LEVEL_NOTICE, __FILE__, "MailSendPlugin", __LINE__, "%s", qPrintable(line));
}

QString text(const char* key) {
    return strings::localizedString(key);
}

// One alert of the plug-in: title STM_MSG_TITLE, the message of `key`, buttons by key; the index of
// the button pressed.
int runAlert(const QString& key, const QString& message, const QStringList& buttonKeys,
             int escapeButton = -1) {
    // The text that belongs to the key goes into the informative part, because title and message
    // both carry the plug-in's title. The returned index follows the order of buttonKeys, so
    // callers compare it with positions in the list they passed.
    appkit::Alert alert;
    alert.key = key;
    alert.title = text("STM_MSG_TITLE");
    alert.message = text("STM_MSG_TITLE");
    alert.informative = message;
    for (const QString& button : buttonKeys)
        alert.buttons << strings::localizedString(button);
    alert.escapeButton = escapeButton;
    return appkit::AlertPresenter::current().runModal(alert);
}

// For texts without a place marker; a message that needs a path or number is filled in by the
// caller and goes through the longer overload.
int runAlert(const char* key, const QStringList& buttonKeys = {QStringLiteral("OK_BUTTON")}) {
    return runAlert(QString::fromLatin1(key), text(key), buttonKeys);
}

// The window: its close box asks like the controller's close.
class STMMainWindow : public QDialog {
public:
    std::function<void()> onClose;

protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore(); // the window closes only through the controller
        if (onClose) onClose();
    }
    void reject() override {
        if (onClose) onClose();
    }
};

} // namespace

// Builds the parallel lists, picks the view mode and loads settings and history. No window is made
// here, so the object also serves a send without one.
STMMainController::STMMainController(const QStringList& files, const QVariantMap& contentInfo)
    : files_(files), originalFiles_(files), contentInfo_(contentInfo), edits_(files) {
    stored_ = contentInfo_.value(QString::fromLatin1(kStoredDocumentsKey)).toInt() == 1;
    for (const QString& path : files_)
        names_ << QFileInfo(path).fileName();
    // JPEG mode needs at least one file and a jpg or jpeg suffix on each, in upper or lower case.
    // A single PDF among the images switches the whole list to file mode.
    allJpeg_ = !files_.isEmpty();
    for (const QString& path : files_) {
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (suffix != QLatin1String("jpg") && suffix != QLatin1String("jpeg")) allJpeg_ = false;
    }
    // The first file's suffix stands for the whole list: the table shows names without it, and
    // renameRow and applySerialNaming put it back.
    fileType_ = files_.isEmpty() ? QString() : QFileInfo(files_.front()).suffix();
    // Each record starts with the modification date, which later tells whether page edits still
    // belong to the file on disk. FileEditedInfo joins the record once the page view has edits to
    // keep.
    for (const QString& path : files_)
        fileEdits_ << QVariantMap{{QStringLiteral("FilePath"), path},
                                  {QStringLiteral("FileModifyDate"), QFileInfo(path).lastModified()}};
    if (launchMode() == 3)
        settings_ = std::make_unique<STMPlistInfoForOrganizer>();
    else
        settings_ = std::make_unique<STMPlistInfo>();
    // Settings that cannot be read are replaced by the defaults, so later lookups work on a filled
    // set.
    if (!settings_->readSettingPlistConfig()) settings_->resetSettingPlistConfig();
    history_.setPlistPath(mailCommonFilePath());
    history_.readPlistConfig();
    // The default ignores the close code and ends the event loop with 0. It is a replaceable
    // function, so a host can act on the code instead.
    quitApplication = [](int) { QCoreApplication::exit(0); };
}

STMMainController::~STMMainController() {
    // The strip's renderer is stopped and joined before the views go.
    if (strip_) strip_->releaseViewMemory();
    // Deleting the window also deletes its child widgets, the strip among them, which is why the
    // strip's renderer has to be stopped first.
    delete window_;
}

// Taken from the list as given, so the folder named in the questions stays the same after files
// have been removed in the window.
QString STMMainController::firstFolder() const {
    return originalFiles_.isEmpty() ? QString() : QFileInfo(originalFiles_.front()).absolutePath();
}

// A file that cannot be removed is logged and the loop goes on, so one failure does not keep the
// others.
void STMMainController::deleteFiles(const QStringList& paths) {
    for (const QString& path : paths)
        if (!QFile::remove(path)) mailLog(QStringLiteral("delete temp file failed"));
}

// The mail program is looked up before anything is copied, so a machine without a usable one gets
// no leftover copies. Returns 0 on success, otherwise the code of the step that failed; the lookup
// failure is the one reported here, the others are left to the caller.
int32_t STMMainController::sendMail(const QStringList& sources) {
    MailProgram program;
    QString messageKey;
    if (const uint32_t tool = GetDefaultMailTools(&program, &messageKey); tool != 0) {
        runAlert(messageKey, strings::localizedString(messageKey), {QStringLiteral("OK_BUTTON")});
        return int32_t(tool);
    }
    int32_t code = 0;
    // An empty sources list means files_. The copies take their names from names_ by position, so
    // a list passed in must have the same order and length as files_.
    const QStringList copies =
        getSourceFile(sources.isEmpty() ? files_ : sources, names_, mailCopyRoot(), now(), &code);
    if (code != 0) return code;
    QString error;
    if (const int32_t sent = composeMail(program, copies, &error); sent != 0) return sent;
    // The mail program reads the copies after this process has ended: they stay until the purge.
    if (!stored_ && settings_->intForKey(kSTMPreview, 1) != 1 && settings_->intForKey(kSTMDeleteFile, 1) == 0)
        deleteFiles(files_);
    return 0;
}

// kNoSupportedTool stays silent, since sendMail has already shown the lookup's own message. Other
// codes are shown as eight hex digits through an unsigned cast: 5 reads 0x00000005 and -1 reads
// 0xffffffff.
void STMMainController::reportSendError(int32_t code) {
    if (code == kCopyFailed)
        runAlert(QStringLiteral("STM_MSG_NOT_Access"), text("STM_MSG_NOT_Access").arg(kCopyFailed),
                 {QStringLiteral("OK_BUTTON")});
    else if (uint32_t(code) != kNoSupportedTool)
        runAlert(
            QStringLiteral("STM_MSG_SEND_ERR"),
            text("STM_MSG_SEND_ERR").arg(QStringLiteral("0x%1").arg(uint32_t(code), 8, 16, QLatin1Char('0'))),
            {QStringLiteral("OK_BUTTON")});
}

// The send without a window. An answer other than 1000 to the size question sends nothing, asks
// about the files and still returns 0, because declining is not an error. A failed send is
// reported first, then asks the same question and returns kResultNoFiles.
uint32_t STMMainController::processMailAtchment() {
    if (showAttachMentMessage() != 1000) {
        showDeleteFileMessage();
        return 0;
    }
    const int32_t code = sendMail();
    if (code == 0) {
        closeSTMWindow(1);
        return 0;
    }
    reportSendError(code);
    showDeleteFileMessage();
    return kResultNoFiles;
}

// Returns 1000 to go on, 1001 to stop and 1002 when the user wants to change the limit. An empty
// sized list means files_.
int STMMainController::showAttachMentMessage(const QStringList& sized) {
    // The settings are read from disk on each call, so a limit changed in the settings window
    // counts at the next try.
    if (!settings_->readSettingPlistConfig()) settings_->resetSettingPlistConfig();
    const float total = totalFileSizeMB(sized.isEmpty() ? files_ : sized);
    const int limit = settings_->intForKey(kSTMMaxFileSize, 3);
    // Only a total above the limit asks: with a limit of 3, a total of 3.0 passes and 3.01 does
    // not.
    if (!(total > float(limit))) return 1000;
    const int answer = runAlert(
        QStringLiteral("STM_MSG_ATTACHFIlEINFO"),
        text("STM_MSG_ATTACHFIlEINFO").arg(limit).arg(formatTotalSize(total)),
        {QStringLiteral("YES_BUTTON"), QStringLiteral("NO_BUTTON"), QStringLiteral("CHANGE_BUTTON")}, 1);
    // Buttons are yes 0, no 1 and change 2. Escape is set to button 1, so it stops the send.
    return answer == 0 ? 1000 : answer == 2 ? 1002 : 1001;
}

// Returns 0 when all files are there, -1 when some are missing and -2 when none is left. One
// missing of three gives -1, three of three give -2. The alert comes once however many are
// missing, and an empty list gives -2 without an alert.
int STMMainController::checkFilesExist(const QStringList& paths) {
    if (paths.isEmpty()) return -2;
    int missing = 0;
    for (const QString& path : paths)
        if (!QFileInfo::exists(path)) ++missing;
    if (missing == 0) return 0;
    runAlert("CHECK_FILES_ERROR");
    return missing == paths.size() ? -2 : -1;
}

// Opens each file for reading, since a file can exist and still be closed to this user. The first
// failure is shown with its path and ends the check. Returns 1 for a failure, 0 otherwise.
int STMMainController::checkFilesMessage() {
    for (const QString& path : files_) {
        QFile file(path);
        if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
            runAlert(QStringLiteral("STM_MSG_NO_FILES"), text("STM_MSG_NO_FILES").arg(path),
                     {QStringLiteral("OK_BUTTON")});
            return 1;
        }
    }
    return 0;
}

void STMMainController::showDeleteFileMessage() {
    // The mode kept in the settings wins; launchMode() is the fallback when the key is missing.
    // Just modes 1 and 4 ask about the files, and stored documents are never offered for deletion.
    const int mode = settings_->intForKey(kLaunchMode, launchMode());
    if (!stored_ && (mode == 1 || mode == 4)) {
        QStringList buttons{QStringLiteral("YES_BUTTON"), QStringLiteral("NO_BUTTON")};
        // Cancel is offered only while the preview setting is 1. Its index is then 2, which is
        // also given as the Escape button; with two buttons no Escape button is named.
        if (settings_->intForKey(kSTMPreview, 1) == 1) buttons << QStringLiteral("CANCEL_BUTTON");
        const int answer =
            runAlert(QStringLiteral("STM_MSG_FOLDERINFO"), text("STM_MSG_FOLDERINFO").arg(firstFolder()),
                     buttons, buttons.size() == 3 ? 2 : -1);
        if (answer == 0) {
            checkFilesExist(files_);
            deleteFiles(files_);
        } else if (answer == 1) {
            // Keeping the files still checks that they are there, so the user learns of missing
            // ones before the window closes.
            checkFilesExist(files_);
        } else {
            if (mode == 4) mailLog(QStringLiteral("Cancel"));
            // Cancel leaves without closeSTMWindow, so the program keeps running with its files
            // and edits as they were.
            return;
        }
        closeSTMWindow(2);
        return;
    }
    closeSTMWindow(2);
}

// The variant for the launch phase: just mode 1 asks, and there is no Cancel button. The close
// code is -1 after an answer, and without a question it is -1 in mode 4 and 2 otherwise.
void STMMainController::showDeleteFileMessageInLaunching() {
    const int mode = settings_->intForKey(kLaunchMode, launchMode());
    if (mode == 1 && !stored_) {
        const int answer =
            runAlert(QStringLiteral("STM_MSG_FOLDERINFO"), text("STM_MSG_FOLDERINFO").arg(firstFolder()),
                     {QStringLiteral("YES_BUTTON"), QStringLiteral("NO_BUTTON")});
        if (answer != 0 && answer != 1) return;
        checkFilesExist(files_);
        if (answer == 0) deleteFiles(files_);
        closeSTMWindow(-1);
        return;
    }
    closeSTMWindow(mode == 4 ? -1 : 2);
}

int STMMainController::shouldCancelClose() {
    // Buttons: cancel (answer 1), delete (0), keep (-1); Escape is Cancel.
    const int pressed = runAlert(QStringLiteral("STM_MSG_DELETE_FILES"), text("STM_MSG_DELETE_FILES"),
                                 {QStringLiteral("CANCEL_BUTTON"), QStringLiteral("STM_MSG_DELETE_BTN_TITLE"),
                                  QStringLiteral("STM_NOT_DELETE_BTN_TITLE")},
                                 0);
    // Button positions are turned into answers: 0 becomes 1 (stay), 1 becomes 0 (delete) and 2
    // becomes -1 (keep). Anything else also becomes 1, so an unexpected result leaves the window
    // open.
    return pressed == 1 ? 0 : pressed == 2 ? -1 : 1;
}

// A given answer skips the question, which lets windowShouldClose ask first and pass the result
// on.
void STMMainController::cancel(std::optional<int> given) {
    // Stored documents are kept: nothing to ask.
    const int answer = given ? *given : stored_ ? -1 : shouldCancelClose();
    if (answer == 1) return;
    // The notification only carries the choice, 1 for delete and 0 for keep; no file is removed in
    // this method. It is posted before the close, which flushes posted notifications and then
    // quits.
    notify::postNotification(QStringLiteral("STMCancelClose"),
                             {{QStringLiteral("DELETEDFILE"), answer == 0 ? 1 : 0}});
    closeSTMWindow(1);
}

// Always returns false, because the window is hidden by closeSTMWindow and not by the toolkit.
// Stored documents go straight to cancel with -1, which asks nothing.
bool STMMainController::windowShouldClose() {
    if (stored_) {
        cancel(-1);
        return false;
    }
    if (settings_->intForKey(kLaunchMode, launchMode()) == 1) {
        const int answer = runAlert(
            QStringLiteral("STM_MSG_FOLDERINFO"), text("STM_MSG_FOLDERINFO").arg(firstFolder()),
            {QStringLiteral("YES_BUTTON"), QStringLiteral("NO_BUTTON"), QStringLiteral("CANCEL_BUTTON")}, 2);
        // Cancel and Escape, both button 2, end the attempt here before any file is touched.
        if (answer != 0 && answer != 1) return false;
        checkFilesExist(files_);
        if (answer == 0) deleteFiles(files_);
    }
    const int answer = shouldCancelClose();
    if (answer != 1) cancel(answer);
    return false;
}

// Reports a file only when it has left the list and is also gone from disk. Equal list lengths
// mean nothing was removed in the window, so the search is skipped. A file taken out of the list
// but still on disk is not reported.
QStringList STMMainController::getDelFilePathList() const {
    if (files_.size() == originalFiles_.size()) return {};
    QStringList removed;
    for (const QString& path : originalFiles_)
        if (!files_.contains(path) && !QFileInfo::exists(path)) removed << path;
    return removed;
}

void STMMainController::closeSTMWindow(int code) {
    // Closing runs once. Several paths lead here, and a second call would notify and quit again.
    if (closed_) return;
    closed_ = true;
    // Temporary edits go first, while the paths to them are still known. The copies handed to the
    // mail program lie under mailCopyRoot and are not touched by this.
    if (!edits_.deleteTempFile()) mailLog(QStringLiteral("delete temp file failed"));
    edits_.deleteTempFolder();
    if (!fileEditFolder_.isEmpty()) fs::removeTree(QFile::encodeName(fileEditFolder_).toStdString());
    fileEditFolder_.clear();
    if (window_) window_->hide();
    if (const QStringList removed = getDelFilePathList(); !removed.isEmpty())
        notify::postNotification(QStringLiteral("STMFDeletedFiles"),
                                 {{QStringLiteral("DeletedFiles"), removed}});
    // Posted notifications have to leave before quitApplication, since the process may end right
    // after it.
    notify::flushPosted();
    // Mode 2 also reports the close code through the mail info file. A failure there is logged and
    // does not stop the quit.
    if (settings_->intForKey(kLaunchMode, launchMode()) == 2) {
        if (const int32_t rc = sendkit::STOHandleCloseApp(mailInfoPlistPath(), 2, code); rc != 0)
            mailLog(QStringLiteral("STM_CLOSE,STOHandleCloseApp failed, errCode:[%1]").arg(rc));
    }
    if (quitApplication) quitApplication(code);
}

// Returns true when the name was refused and the user has been told. The number is put in only for
// the two length codes, as the other messages have no limit to show and QString::arg warns when
// there is no marker.
bool STMMainController::nameRefused(uint32_t code, bool serial) {
    if (code == 0) return false;
    QString message = text(qPrintable(nameCodeMessageKey(code, serial)));
    if (nameCodeNumber(code) != 0) message = message.arg(nameCodeNumber(code));
    runAlert(nameCodeMessageKey(code, serial), message, {QStringLiteral("OK_BUTTON")});
    return true;
}

// Stores a new name for one row, with the shared suffix added: "scan" in a PDF list becomes
// "scan.pdf". A refusal leaves the old name in names_ and sets ierr_, which stops the OK action
// that committed the edit. The reserve is 0 because a single name gets no serial number.
bool STMMainController::renameRow(int row, const QString& typed) {
    if (row < 0 || row >= names_.size()) return false;
    const bool notRegistered = contentInfo_.value(QStringLiteral("NOTREGISTERTOHOME")).toInt() == 1;
    QString name = typed;
    // A name is one line: "a" followed by a line feed and "b" is stored as "a".
    if (const qsizetype feed = name.indexOf(QLatin1Char('\n')); feed >= 0) name.truncate(feed);
    if (!applyingHistory_ &&
        nameRefused(checkFileNameIsAvailable(typed, 0, int(files_.size()), notRegistered), false)) {
        ierr_ = 1;
        return false;
    }
    names_[row] = fileType_.isEmpty() ? name : name + QLatin1Char('.') + fileType_;
    return true;
}

void STMMainController::applyHistoryName(int row, const QString& name) {
    if (row < 0 || row >= names_.size()) return;
    // The flag makes renameRow skip the name check, so a history entry raises no alert and does
    // not set ierr_. It must be cleared again right after the call, or typed names would go
    // unchecked too.
    applyingHistory_ = true;
    renameRow(row, name);
    applyingHistory_ = false;
}

void STMMainController::saveHistoryMenu() {
    // Serial naming counts as kept only if no row was renamed or removed afterwards, ignoring
    // case. Then the base name alone goes into the history, one entry instead of one per numbered
    // file. A removed row shows up as a difference in list length.
    bool serialKept = serialized_ && serialNames_.size() == names_.size();
    for (int i = 0; serialKept && i < names_.size(); ++i)
        serialKept = names_[i].compare(serialNames_[i], Qt::CaseInsensitive) == 0;
    if (serialKept) {
        history_.addObject(serialBase_, QString::fromLatin1(kSTMFileHistory));
        history_.savePlistConfig();
        return;
    }
    for (int i = 0; i < names_.size(); ++i) {
        const QString chosen = baseNameOf(names_[i]);
        if (chosen.compare(QFileInfo(originalFiles_.value(i)).completeBaseName(), Qt::CaseInsensitive) != 0)
            history_.addObject(chosen, QString::fromLatin1(kSTMFileHistory));
    }
    history_.savePlistConfig();
}

// Renames all rows or none: the check comes before names_ is touched. The code is returned without
// an alert, and the caller shows it.
uint32_t STMMainController::applySerialNaming(const QString& baseName, int digitIndex) {
    const bool notRegistered = contentInfo_.value(QStringLiteral("NOTREGISTERTOHOME")).toInt() == 1;
    // The suffix is an underscore plus digitIndex + 1 digits, hence digitIndex + 2: index 2
    // reserves 4 places for "_001". The check raises this when the file count needs more digits,
    // so 1000 files at index 0 reserve 5 for "_1000".
    if (const uint32_t code =
            checkFileNameIsAvailable(baseName, digitIndex + 2, int(files_.size()), notRegistered);
        code != 0)
        return code;
    QStringList names;
    for (int i = 0; i < names_.size(); ++i) {
        const QString name = serialName(baseName, i + 1, digitIndex);
        names << (fileType_.isEmpty() ? name : name + QLatin1Char('.') + fileType_);
    }
    // A copy of the result is kept beside names_ so that saveHistoryMenu can later tell whether
    // the serial names are still in use.
    names_ = names;
    serialNames_ = names;
    serialBase_ = baseName;
    serialized_ = true;
    if (table_) reloadTable();
    return 0;
}

void STMMainController::runSerialNamingWindow() {
    auto* dialog = new QDialog(window_);
    dialog->setObjectName(QStringLiteral("STMSerializeWindow"));
    dialog->setWindowTitle(text("STM_SERIALIZE_TITLE"));
    dialog->setModal(true);
    serialWindow_ = dialog;
    auto* field = new QLineEdit(dialog);
    field->setObjectName(QStringLiteral("counterFileNameOutlet"));
    field->setMaxLength(kMaxNameLength);
    auto* digits = new QComboBox(dialog);
    digits->setObjectName(QStringLiteral("popBtnOutlet"));
    // The list position is the digit count less one, the form serialName and applySerialNaming
    // expect. The preset position 2 therefore means three digits.
    for (int count = 1; count <= 6; ++count)
        digits->addItem(QString::number(count));
    digits->setCurrentIndex(2);
    auto* first = new QLabel(dialog);
    first->setObjectName(QStringLiteral("firstExample"));
    auto* last = new QLabel(dialog);
    last->setObjectName(QStringLiteral("lastExample"));
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* ok = buttons->addButton(text("OK_BUTTON"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("counterOkButton"));
    ok->setDefault(true);
    QPushButton* cancelButton = buttons->addButton(text("CANCEL_BUTTON"), QDialogButtonBox::RejectRole);
    cancelButton->setObjectName(QStringLiteral("counterCancelButton"));
    // Shows the names the first and the last file would get, so the user sees the effect of the
    // digit count. With three files, base "scan" and three digits, the examples carry scan_001 and
    // scan_003. OK is disabled while the field is empty.
    auto update = [this, field, digits, first, last, ok] {
        ok->setEnabled(!field->text().isEmpty());
        first->setText(text("STM_SERIALIZE_FIRST").arg(serialName(field->text(), 1, digits->currentIndex())));
        last->setText(text("STM_SERIALIZE_LAST")
                          .arg(serialName(field->text(), int(names_.size()), digits->currentIndex())));
    };
    // The base name starts from the selected row, or from the first row when none is selected.
    const int row = table_ ? table_->currentRow() : 0;
    field->setText(baseNameOf(names_.value(row < 0 ? 0 : row)));
    // The field was filled before its signal was connected, so the examples and the OK button need
    // this first call.
    update();
    QObject::connect(field, &QLineEdit::textChanged, dialog, update);
    QObject::connect(digits, &QComboBox::currentIndexChanged, dialog, update);
    QObject::connect(ok, &QPushButton::clicked, dialog, [this, dialog, field, digits] {
        const uint32_t code = applySerialNaming(field->text(), digits->currentIndex());
        // A refused name leaves the window open for another.
        if (nameRefused(code, true)) return;
        dialog->accept();
    });
    QObject::connect(cancelButton, &QPushButton::clicked, dialog, [this, dialog] {
        serialized_ = false;
        dialog->reject();
    });
    auto* form = new QGridLayout;
    form->addWidget(new QLabel(text("STM_SERIALIZE_NAME_LABEL"), dialog), 0, 0);
    form->addWidget(field, 0, 1);
    form->addWidget(new QLabel(text("STM_SERIALIZE_DIGITS_LABEL"), dialog), 1, 0);
    form->addWidget(digits, 1, 1);
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(form);
    layout->addWidget(first);
    layout->addWidget(last);
    layout->addWidget(buttons);
    // open() returns at once and the dialog lives on in the event loop, so it deletes itself when
    // finished. The connections use the dialog as context and end with it, which keeps the
    // captured child widgets valid for as long as they are used.
    QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->open();
}

// ---- the window --------------------------------------------------------------------------------

bool STMMainController::runWindow() {
    inWindow_ = true;
    buildWindow();
    window_->show();
    window_->raise();
    window_->activateWindow();
    // The table exists only after buildWindow, so the focus is set last, ready for typing a name.
    table_->setFocus();
    return true;
}

void STMMainController::reloadTable() {
    // Filling the cells would emit itemChanged and send each name through renameRow as if it had
    // been typed. The blocker also holds back currentCellChanged, so callers select a row and
    // refresh the preview themselves.
    const QSignalBlocker block(table_);
    table_->setRowCount(int(names_.size()));
    for (int row = 0; row < names_.size(); ++row) {
        auto* number = new QTableWidgetItem(QString::number(row + 1));
        // Without the editable flag the number column cannot be changed; only the name column
        // accepts typing.
        number->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        table_->setItem(row, 0, number);
        table_->setItem(row, 1, new QTableWidgetItem(baseNameOf(names_[row])));
    }
}

void STMMainController::buildWindow() {
    auto* window = new STMMainWindow;
    window->setObjectName(QStringLiteral("STMMainWindow"));
    window->setWindowTitle(text("STM_MSG_WND_TITLE"));
    window->onClose = [this] { windowShouldClose(); };
    window_ = window;

    table_ = new QTableWidget(0, 2, window);
    table_->setObjectName(QStringLiteral("filesTableView"));
    table_->setHorizontalHeaderLabels({text("STM_COLUMN_NUMBER"), text("STM_COLUMN_FILE_NAME")});
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    reloadTable();
    if (!names_.isEmpty()) table_->selectRow(0);
    // Runs when an edit of a name is committed. The result of renameRow is not needed, because the
    // cell is rewritten from names_ either way. The blocker keeps that rewrite from calling this
    // handler again.
    QObject::connect(table_, &QTableWidget::itemChanged, window, [this](QTableWidgetItem* item) {
        if (item->column() != 1) return;
        const int row = item->row();
        renameRow(row, item->text());
        const QSignalBlocker block(table_);
        item->setText(baseNameOf(names_[row])); // a refused name shows the one it had
    });

    historyPopup_ = new QComboBox(window);
    historyPopup_->setObjectName(QStringLiteral("historyPopMenu"));
    // Rebuilds the popup as title, names, separator and clear entry. With two names the title is
    // 0, the names are 1 and 2, the separator is 3 and the clear entry is 4. The handler below
    // relies on this order: the last index clears, other indexes above 0 are names.
    auto fillHistory = [this] {
        const QSignalBlocker block(historyPopup_);
        historyPopup_->clear();
        historyPopup_->addItem(text("HISTORY"));
        const QStringList names = history_.getConfigForKey(kSTMFileHistory).toStringList();
        for (const QString& name : names)
            historyPopup_->addItem(name);
        if (names.isEmpty()) historyPopup_->addItem(text("HISTORY_NONE_MENU"));
        historyPopup_->insertSeparator(historyPopup_->count());
        historyPopup_->addItem(text("CLEAN_MENU"));
        // With an empty history, item 1 is the placeholder and the last item is the clear entry.
        // Both are disabled, so the placeholder can never be applied as a file name.
        if (names.isEmpty()) {
            auto* model = qobject_cast<QStandardItemModel*>(historyPopup_->model());
            if (model) {
                model->item(1)->setEnabled(false);
                model->item(historyPopup_->count() - 1)->setEnabled(false);
            }
        }
        historyPopup_->setCurrentIndex(0);
    };
    fillHistory();
    // fillHistory is captured by value because the local goes away when buildWindow returns. It
    // runs after each choice and puts the popup back on its title, so the box works as a menu.
    QObject::connect(historyPopup_, &QComboBox::activated, window, [this, fillHistory](int index) {
        if (index == historyPopup_->count() - 1) {
            if (runAlert(QStringLiteral("CLEAN_HISTORY_DIALOG_MSG"), text("CLEAN_HISTORY_DIALOG_MSG"),
                         {QStringLiteral("YES_BUTTON"), QStringLiteral("NO_BUTTON")}, 1) == 0) {
                // An empty list replaces the stored names and is saved at once, so the clearing
                // holds even if the window is cancelled later.
                history_.setPlistConfig(QStringList(), QString::fromLatin1(kSTMFileHistory));
                history_.savePlistConfig();
            }
        } else if (index > 0) {
            const int row = table_->currentRow();
            applyHistoryName(row, historyPopup_->itemText(index));
            reloadTable();
            table_->selectRow(row);
        }
        fillHistory();
    });

    auto* serialButton = new QPushButton(text("STM_SERIALIZE_BUTTON"), window);
    serialButton->setObjectName(QStringLiteral("counterWndButton"));
    QObject::connect(serialButton, &QPushButton::clicked, window, [this] { runSerialNamingWindow(); });

    previewBox_ = new QCheckBox(text("STM_DONT_SHOW_PREVIEW"), window);
    previewBox_->setObjectName(QStringLiteral("previewMainWnd"));
    // The box says "don't show", the setting says "show", so checked stands for 0. okMainWndAction
    // turns it back the same way.
    previewBox_->setChecked(settings_->intForKey(kSTMPreview, 1) == 0);
    sizeLabel_ = new QLabel(text("STM_TOTAL_SIZE").arg(formatTotalSize(totalFileSizeMB(files_))), window);
    sizeLabel_->setObjectName(QStringLiteral("fileSize"));

    auto* rotateLeft = new QPushButton(text("STM_LEFT_ROTATE_TOOLTIP"), window);
    rotateLeft->setObjectName(QStringLiteral("btnLeftRotate"));
    auto* rotateRight = new QPushButton(text("STM_RIGHT_ROTATE_TOOLTIP"), window);
    rotateRight->setObjectName(QStringLiteral("btnRightRotate"));
    auto* remove = new QPushButton(text("STM_IMAGE_DELETE_TOOLTIP"), window);
    remove->setObjectName(QStringLiteral("btnImageDelete"));
    // A scanner of type 3 has no page tools.
    const bool showTools =
        contentInfo_.value(QStringLiteral("INFO")).toMap().value(QStringLiteral("ScannerType")).toInt() != 3;
    rotateLeft->setVisible(showTools);
    rotateRight->setVisible(showTools);
    remove->setVisible(showTools);
    removeButton_ = remove;
    auto updateTools = [this] { updatePageButtons(); };
    // File mode shows the selected file's pages; JPEG mode (every file a JPEG) shows all files as one
    // document, page n being file n. Either way the pages' thumbnails are in the drawer beside it.
    fileScroll_ = new QScrollArea(window);
    fileScroll_->setObjectName(QStringLiteral("preViewScroll"));
    fileScroll_->setAlignment(Qt::AlignCenter);
    fileScroll_->setMinimumSize(220, 260);
    // The one view is stored in jpegView_ or in fileView_, and later code tests these pointers to
    // tell the modes apart. Setting both would mix the two ways of counting pages.
    auto* view = new preview::STOMainView;
    view->setObjectName(allJpeg_ ? QStringLiteral("preView") : QStringLiteral("filePreView"));
    fileScroll_->setWidget(view);
    (allJpeg_ ? jpegView_ : fileView_) = view;
    stripScroll_ = new QScrollArea(window);
    stripScroll_->setObjectName(QStringLiteral("thumbnailDrawer"));
    stripScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stripScroll_->setFixedWidth(110);
    strip_ = new preview::STOThumbView;
    strip_->setObjectName(QStringLiteral("thumbnails"));
    stripScroll_->setWidget(strip_);
    strip_->setSTOMainView(view);
    // The thumbnails are drawn outside the GUI thread, and widgets may be repainted only inside
    // it. The queued connection carries the repaint over.
    QObject::connect(strip_, &preview::STOThumbView::thumbnailRendered, strip_, qOverload<>(&QWidget::update),
                     Qt::QueuedConnection);
    // A click or an arrow key in the strip shows that page; in JPEG mode the file table follows.
    QObject::connect(strip_, &preview::STOThumbView::pageSelected, window, [this](int page) {
        if (jpegView_ && table_ && page >= 1 && page <= files_.size() && table_->currentRow() != page - 1) {
            table_->selectRow(page - 1);
            return;
        }
        updatePageButtons();
        zoom_->sync();
    });
    zoom_ = new preview::STOZoomSlider(view, window);
    zoom_->setObjectName(QStringLiteral("zoomSlider"));
    zoom_->setToolTip(text("STF_ZOOM_TOOLTIP"));
    zoom_->setFixedWidth(120);
    previousPage_ = new QPushButton(text("STM_PREVIOUS_PAGE_TOOLTIP"), window);
    previousPage_->setObjectName(QStringLiteral("btnPrevious"));
    nextPage_ = new QPushButton(text("STM_NEXT_PAGE_TOOLTIP"), window);
    nextPage_->setObjectName(QStringLiteral("btnNext"));
    pageNumber_ = new QLabel(window);
    pageNumber_->setObjectName(QStringLiteral("pageNumber"));
    QObject::connect(previousPage_, &QPushButton::clicked, window, [this] { movePage(-1); });
    QObject::connect(nextPage_, &QPushButton::clicked, window, [this] { movePage(1); });
    // A left turn is written as 270 degrees, so both buttons use the same direction of rotation.
    QObject::connect(rotateLeft, &QPushButton::clicked, window,
                     [this] { rotateAction(table_->currentRow(), 270); });
    QObject::connect(rotateRight, &QPushButton::clicked, window,
                     [this] { rotateAction(table_->currentRow(), 90); });
    QObject::connect(remove, &QPushButton::clicked, window, [this, updateTools] {
        imageDelete(table_->currentRow());
        updateTools();
    });
    // Every change of the current row, by mouse, keyboard or code, reaches the preview through
    // this connection.
    QObject::connect(table_, &QTableWidget::currentCellChanged, window, [this] { updatePreview(); });

    auto* buttons = new QDialogButtonBox(window);
    QPushButton* ok = buttons->addButton(text("OK_BUTTON"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    QPushButton* cancelButton = buttons->addButton(text("CANCEL_BUTTON"), QDialogButtonBox::RejectRole);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    QObject::connect(ok, &QPushButton::clicked, window, [this] { okMainWndAction(); });
    QObject::connect(cancelButton, &QPushButton::clicked, window, [this] { cancel(); });

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(text("STM_FILE_LIST_TITLE"), window), 1);
    top->addWidget(serialButton);
    top->addWidget(historyPopup_);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(sizeLabel_, 1);
    bottom->addWidget(previewBox_);
    auto* tools = new QHBoxLayout;
    tools->addWidget(previousPage_);
    tools->addWidget(pageNumber_);
    tools->addWidget(nextPage_);
    tools->addWidget(rotateLeft);
    tools->addWidget(rotateRight);
    tools->addWidget(remove);
    tools->addStretch(1);
    tools->addWidget(zoom_);
    auto* preview = new QVBoxLayout;
    auto* views = new QHBoxLayout;
    views->setSpacing(0);
    views->addWidget(stripScroll_);
    views->addWidget(fileScroll_, 1);
    preview->addLayout(views, 1);
    preview->addLayout(tools);
    auto* middle = new QHBoxLayout;
    middle->addLayout(preview, 1);
    middle->addWidget(table_, 1);
    auto* layout = new QVBoxLayout(window);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);
    layout->addWidget(buttons);
    window->resize(900, 440);
    // The first row was selected before currentCellChanged was connected, so the first file has to
    // be shown by hand.
    updatePreview();
}

// Brings the view in line with the current row. In file mode a row already shown is left alone,
// since loading it again would jump back to page 1. JPEG mode always goes on, as a turn may have
// changed while the row stayed the same.
void STMMainController::updatePreview() {
    const int row = table_ ? table_->currentRow() : -1;
    if (fileView_) {
        if (row >= 0 && row < files_.size() && row != shownRow_) showFile(row);
    } else if (jpegView_ && row >= 0 && row < files_.size()) {
        showJpegPage(row);
    }
    updatePageButtons();
}

void STMMainController::showJpegPage(int row) {
    edits_.refresh(row); // a file changed on disk loses its turn
    // The files are loaded again only when the list differs from the one last shown, for example
    // after a deletion. Moving between rows then just changes the page.
    const bool reloaded = jpegFilesShown_ != files_;
    if (reloaded) {
        strip_->drawStop(); // the strip's renderer reads the model being replaced
        jpegView_->setSTOFileWithPathDeletePageOfJPEGs(files_, -1, QStringList(files_.size(), QString()));
        jpegFilesShown_ = files_;
        // A reload clears the view's page information, so the remembered turns are cleared as
        // well. Otherwise unchanged turns would look already applied and the pages would appear
        // unturned.
        jpegTurnsShown_.clear();
        jpegView_->setPageInfosDic(nullptr, true);
    }
    // The turns are the page edits' own, by page number.
    QVariantMap turns;
    // Full turns are left out: 360 % 360 is 0, so a page turned back to upright does not count as
    // edited.
    for (auto it = edits_.rotateInfo().cbegin(); it != edits_.rotateInfo().cend(); ++it)
        if (it.value() % 360) turns.insert(QString::number(it.key()), QString::number(it.value()));
    const bool turned = turns != jpegTurnsShown_;
    if (turned) {
        strip_->drawStop();
        const QVariantMap info{{QStringLiteral("RotateInfo"), turns}};
        jpegView_->setPageInfosDic(&info, true);
        jpegTurnsShown_ = turns;
    }
    jpegView_->setCurrentPage(row + 1);
    jpegView_->fitImageToView();
    jpegView_->update();
    // drawStop above has its counterpart in pageShown(true), which starts the strip again. If
    // neither the files nor the turns changed, the strip was not stopped and keeps its thumbnails.
    pageShown(reloaded || turned);
}

// Copies the view's page information into the row's record. The view knows only the file it shows,
// so any other row is refused.
void STMMainController::storeFileEdits(int row) {
    if (!fileView_ || row < 0 || row >= fileEdits_.size() || row != shownRow_) return;
    QVariantMap& record = fileEdits_[row];
    const QDateTime date = QFileInfo(files_.value(row)).lastModified();
    // No valid date means the file cannot be found at the moment; the record is left as it is.
    if (!date.isValid()) return;
    const QVariantMap* info = fileView_->getPageInfosDic();
    // Edits are kept only if the file still has the date they were made against. A changed file
    // drops them and starts over with its new date, because page numbers and turns may no longer
    // fit.
    if (record.value(QStringLiteral("FileModifyDate")).toDateTime() == date && info) {
        record.insert(QStringLiteral("FileEditedInfo"), *info);
    } else {
        record.remove(QStringLiteral("FileEditedInfo"));
        record.insert(QStringLiteral("FileModifyDate"), date);
    }
}

void STMMainController::showFile(int row) {
    // The edits of the file shown so far live in the view and must be saved before it loads
    // another. With shownRow_ at -1, as after a deletion, there is nothing to save.
    if (shownRow_ >= 0) storeFileEdits(shownRow_);
    shownRow_ = row;
    strip_->drawStop(); // the strip's renderer reads the model being replaced
    fileView_->setSTOFileWithPathDeletePageOfJPEGs({files_[row]}, -1, {QStringLiteral("")});
    // The file's edits, unless it changed on disk since they were made.
    QVariantMap& record = fileEdits_[row];
    // Stored edits come back only when the dates match. A record without edits takes the other
    // branch too, which clears the view and notes the current date.
    const QDateTime date = QFileInfo(files_[row]).lastModified();
    if (record.value(QStringLiteral("FileModifyDate")).toDateTime() == date &&
        record.contains(QStringLiteral("FileEditedInfo"))) {
        const QVariantMap info = record.value(QStringLiteral("FileEditedInfo")).toMap();
        fileView_->setPageInfosDic(&info, true);
    } else {
        // The page information of the file shown before is not this file's.
        fileView_->setPageInfosDic(nullptr, true);
        record.remove(QStringLiteral("FileEditedInfo"));
        record.insert(QStringLiteral("FileModifyDate"), date);
    }
    fileView_->setCurrentPage(1);
    fileView_->fitImageToView();
    fileView_->update();
    pageShown(true);
}

// Brings the strip and the zoom slider in line after the view has changed. stripAgain is needed
// whenever drawStop was called or the pages look different; a plain page move passes false and
// just marks the page.
void STMMainController::pageShown(bool stripAgain) {
    preview::STOMainView* view = shownView();
    if (!strip_ || !view) return;
    if (stripAgain) {
        strip_->refreshFromMainView();
        strip_->drawStart();
    }
    if (view->getPageCount() > 0) strip_->setCurrentPage(view->getCurrentPage());
    zoom_->sync();
}

// In file mode a step beyond the first or last page is ignored. The move stays within the shown
// file and never goes on to the next one.
void STMMainController::movePage(int step) {
    if (jpegView_) {
        // One page a file: the table moves and the page follows it.
        const int row = (table_ ? table_->currentRow() : 0) + step;
        if (table_ && row >= 0 && row < files_.size()) table_->selectRow(row);
        return;
    }
    if (!fileView_) return;
    const int page = fileView_->getCurrentPage() + step;
    if (page < 1 || page > fileView_->getPageCount()) return;
    fileView_->setCurrentPage(page);
    fileView_->fitImageToView();
    fileView_->update();
    updatePageButtons();
    pageShown(false);
}

QString STMMainController::pageNumberText() const {
    return pageNumber_ ? pageNumber_->text() : QString();
}

// In JPEG mode the file count is the page count and the row plus 1 is the page, so row 0 of 3
// reads "1 / 3". Without pages the text is "0 / 0".
void STMMainController::updatePageButtons() {
    const int count = fileView_ ? fileView_->getPageCount() : int(files_.size());
    const int current = fileView_ ? fileView_->getCurrentPage() : (table_ ? table_->currentRow() + 1 : 1);
    if (pageNumber_) pageNumber_->setText(QStringLiteral("%1 / %2").arg(count ? current : 0).arg(count));
    if (previousPage_) previousPage_->setEnabled(count > 1 && current > 1);
    if (nextPage_) nextPage_->setEnabled(count > 1 && current < count);
    if (removeButton_) {
        // Follows the rule of imageDelete: with one file left, only a page of a PDF with several
        // pages can go, so the list never becomes empty.
        const bool pdfPages =
            fileView_ && shownRow_ >= 0 && count > 1 &&
            QFileInfo(files_.value(shownRow_)).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) ==
                0;
        removeButton_->setEnabled(files_.size() > 1 || pdfPages);
    }
}

// The edited files saved as copies into the page view's folder; empty when nothing was edited.
QString STMMainController::saveFileEdits() {
    // Edits to the shown file may be only in the view, so they are stored before the records are
    // gathered.
    storeFileEdits(shownRow_);
    QVariantList edits;
    for (const QVariantMap& record : fileEdits_)
        if (!record.value(QStringLiteral("FileEditedInfo")).toMap().isEmpty()) edits << record;
    if (edits.isEmpty()) return {};
    // A second try, for instance after a failed send, first removes the folder of the one before,
    // so old copies do not pile up.
    if (!fileEditFolder_.isEmpty()) fs::removeTree(QFile::encodeName(fileEditFolder_).toStdString());
    const QVariantMap info = contentInfo_.value(QStringLiteral("INFO")).toMap();
    const QString scanner = info.value(QStringLiteral("ScannerName")).toString();
    const bool ezr = (scanner == QLatin1String("Condor") || scanner == QLatin1String("Harrier")) &&
                     info.value(QStringLiteral("AEDevice")).toInt() == 1;
    const QString creator =
        scanner.isEmpty()
            ? QString()
            : QStringLiteral("Quvindra Zove #%1%2%3")
                  .arg(scanner, ezr ? QStringLiteral("EZR") : QString(),
                       info.value(QStringLiteral("ConnectMode")).toInt() == 2 ? QStringLiteral(" (W)")
                                                                              : QString());
    fileEditFolder_ = preview::saveOlderFilesToTemporary(edits, files_, false, creator);
    return fileEditFolder_;
}

// Called before a turn or a deletion, so an unreadable file is reported before any edit is
// recorded. A row out of range gives an empty path, which fails to open and ends the same way.
bool STMMainController::checkFileAccess(int row) {
    QFile file(files_.value(row));
    if (file.open(QIODevice::ReadOnly)) return true;
    runAlert(QStringLiteral("STM_MSG_NOT_Access"), text("STM_MSG_NOT_Access").arg(kCopyFailed),
             {QStringLiteral("OK_BUTTON")});
    return false;
}

void STMMainController::rotateAction(int row, int degrees) {
    if (row < 0 || row >= files_.size()) return;
    if (fileView_) {
        // The view turns the page it is showing, so the row must be the one on display and must
        // have a page.
        if (row != shownRow_ || fileView_->getPageCount() < 1 || !checkFileAccess(row)) return;
        if (!fileView_->rotatePage(degrees)) {
            mailLog(QStringLiteral("Rotate Failed"));
            runAlert(QStringLiteral("STM_MSG_NOT_Access"), text("STM_MSG_NOT_Access").arg(kCopyFailed),
                     {QStringLiteral("OK_BUTTON")});
            return;
        }
        // Stored at once, so the turn is in the record even if the selection moves on.
        storeFileEdits(row);
        fileView_->update();
        return;
    }
    if (!allJpeg_ || !checkFileAccess(row)) return;
    // In JPEG mode the turn is kept by edits_ and not by the view. updatePreview then finds turns
    // that differ from jpegTurnsShown_ and applies them.
    if (!edits_.rotate(row, degrees)) {
        mailLog(QStringLiteral("Rotate Failed"));
        return;
    }
    updatePreview();
}

// Removes a single page from a PDF of several pages, otherwise the whole file from the list. The
// file on disk is not deleted here.
void STMMainController::imageDelete(int row) {
    if (row < 0 || row >= files_.size()) return;
    // A page of a PDF of several pages goes alone; otherwise the whole file leaves the list.
    const bool onePage =
        !fileView_ || row != shownRow_ ||
        QFileInfo(files_[row]).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0 ||
        fileView_->getPageCount() <= 1;
    if (onePage && files_.size() < 2) return;
    // The question comes only until it has been answered with yes once; later deletions go ahead
    // without it. Button 1, no, also stands for Escape.
    if (firstDeletePage_) {
        if (runAlert(QStringLiteral("STM_MSG_DELETE"), text("STM_MSG_DELETE"),
                     {QStringLiteral("YES_BUTTON"), QStringLiteral("NO_BUTTON")}, 1) != 0)
            return;
        firstDeletePage_ = false;
    }
    if (!checkFileAccess(row)) return;
    if (!onePage) {
        strip_->drawStop(); // the strip's renderer reads the document the removal changes
        if (!fileView_->deletePage()) {
            mailLog(QStringLiteral("Delete Image Failed"));
            runAlert(QStringLiteral("STM_MSG_NOT_Access"), text("STM_MSG_NOT_Access").arg(kCopyFailed),
                     {QStringLiteral("OK_BUTTON")});
            // The strip was stopped for the removal, so the failure path has to start it again; on
            // success pageShown(true) does that.
            strip_->drawStart();
            return;
        }
        storeFileEdits(row);
        // The page shown stays, or becomes the last one when it is gone.
        fileView_->setCurrentPage(std::min(fileView_->getCurrentPage(), fileView_->getPageCount()));
        fileView_->fitImageToView();
        fileView_->update();
        updatePageButtons();
        pageShown(true);
        return;
    }
    // The parallel lists lose the same row together, or names and edits would belong to the wrong
    // files.
    files_.removeAt(row);
    names_.removeAt(row);
    edits_.removeFile(row);
    if (row < fileEdits_.size()) fileEdits_.removeAt(row);
    // The row number may now stand for another file. With -1 the next preview loads it afresh, and
    // showFile does not store the removed file's edits into its neighbour's record.
    shownRow_ = -1;
    if (table_) {
        reloadTable();
        // The same position is selected, or the last row when the end was removed: taking row 2 of
        // three rows selects row 1.
        table_->selectRow(std::min(row, int(files_.size()) - 1));
    }
    // The selected row number may be the same as before, in which case the table signals no
    // change; this call shows the new file anyway.
    updatePreview();
}

// Checks names, writes edits, asks about the size, sends and closes, in that order. An early
// return leaves the window open for another try, so nothing final, such as history or settings, is
// saved before the send has worked.
void STMMainController::okMainWndAction() {
    if (table_) {
        // Moving the current cell commits a running name edit through the row edit.
        const QModelIndex current = table_->currentIndex();
        table_->setCurrentIndex(QModelIndex());
        table_->setCurrentIndex(current);
    }
    // Set when a name was refused, which the user has already been told. This press does nothing
    // more; clearing the flag lets the next one go on with the name the row had before.
    if (ierr_ == 1) {
        ierr_ = 0;
        return;
    }
    // The names become file names of the copies, so equal ones are refused before anything is
    // written.
    if (const int dup = firstDuplicateName(names_); dup >= 0) {
        runAlert(QStringLiteral("STM_MSG_FILE_NAME_SAMEFILE"),
                 text("STM_MSG_FILE_NAME_SAMEFILE").arg(baseNameOf(names_[dup])),
                 {QStringLiteral("OK_BUTTON")});
        return;
    }
    const QString editFolder =
        fileView_ ? saveFileEdits() : edits_.saveFileToTemporary(QString::fromStdString(paths::workDir()));
    // The size is taken from the list with the edited copies put in, because those are what will
    // be attached.
    const int asked = showAttachMentMessage(STMPageEdits::changeSTMFilesList(files_, editFolder));
    if (asked == 1001) return;
    if (asked == 1002) {
        if (!openSettingBundle || openSettingBundle() != 0) return;
        // A send from the quick menu: the quick menu shows the changed limit too.
        const QString application = contentInfo_.value(QStringLiteral("Application")).toString();
        if (isQuickMenuApplication(application) && !writeConfigToQMSetting(application))
            mailLog(QStringLiteral("The quick menu's mail settings were not written."));
        // The whole action runs again from the event loop, not nested in this call, and reads the
        // new limit on its way. If the total is still too large, the question comes again.
        QTimer::singleShot(0, [this] { okMainWndAction(); });
        return;
    }
    // Comes before the edits are written back, so an unreadable file stops the action while the
    // originals are still untouched.
    if (checkFilesMessage() != 0) return;
    // Stored documents stay as the library holds them: their edited copies are what is sent.
    const QStringList sources = stored_ ? STMPageEdits::changeSTMFilesList(files_, editFolder) : files_;
    // For other documents the edits are written into the user's files first, so files_ itself is
    // then what is sent. Code 1 and the remaining codes differ only in the message shown.
    if (const int written = stored_ ? 0 : edits_.saveFilesAfterEdit(originalFiles_, editFolder);
        written != 0) {
        edits_.callBackTempFile();
        const char* key = written == 1 ? "STM_MSG_REPLACE_FAILED" : "STM_MSG_CONSERVE_FAILED";
        runAlert(QString::fromLatin1(key), text(key).arg(editFolder), {QStringLiteral("OK_BUTTON")});
        return;
    }
    const int32_t code = sendMail(sources);
    if (code != 0) {
        // Both failures after this write, of the write itself and of the send, go through
        // callBackTempFile before the user can try again.
        edits_.callBackTempFile();
        if (uint32_t(code) == kCopyRootNotWritable) {
            const int mode = settings_->intForKey(kLaunchMode, launchMode());
            const QString hex = QStringLiteral("0x%1").arg(kCopyRootNotWritable, 8, 16, QLatin1Char('0'));
            if (!stored_ && (mode == 1 || mode == 4)) {
                if (runAlert(QStringLiteral("TempFileNoWriteAccess"),
                             text("TempFileNoWriteAccess").arg(hex, firstFolder()),
                             {QStringLiteral("YES_BUTTON"), QStringLiteral("NO_BUTTON")}) == 1) {
                    checkFilesExist(files_);
                    deleteFiles(files_);
                }
            } else {
                runAlert(QStringLiteral("TempFileNoWriteAccessNoPath"),
                         text("TempFileNoWriteAccessNoPath").arg(hex), {QStringLiteral("OK_BUTTON")});
            }
            // Without a writable copy folder another try would fail in the same way, so this error
            // closes the window, while other send errors leave it open.
            closeSTMWindow(2);
            return;
        }
        reportSendError(code);
        return;
    }
    // Saved after the send, so sendMail made its decision about deleting files with the earlier
    // value, and a failed send leaves the choice unsaved.
    settings_->setPlistConfig(previewBox_ && previewBox_->isChecked() ? 0 : 1, kSTMPreview);
    settings_->savePlistConfig();
    settings_->saveSettingPlistConfig();
    saveHistoryMenu();
    // Comes last because closing ends the program; settings and history must be on disk by then.
    closeSTMWindow(1);
}

} // namespace qv::sendto::mail
