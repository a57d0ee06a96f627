// The export page and the import-from-file page.
#include "qv/profiles/exportimport/QVProfileExpImpWndController.h"

#include "qv/Paths.h"
#include "qv/defaults/Defaults.h"
#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/Lookups.h"
#include "qv/profiles/ManagementCodes.h"
#include "qv/profiles/store/QVProfileCommon.h"
#include "qv/volumes/Volumes.h"

#include "QVLog/QVLog.h"
#include "qv/TestSwitches.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::profiles::exportimport {

namespace {

// Destination values as stored in a profile. Rows with 2 or 3 cannot be exported, and 4 brings in
// the firmware and warning rules of the import page.
constexpr qint64 kDestinationFolder = 0, kDestinationService = 2, kDestinationCloud = 3,
                 kDestinationNetworkFolder = 4;
// Raw error codes from 1 up to this one are shown as setting messages; a failure outside that
// range ends without one.
constexpr qint64 kSettingCodeLast = 54;

qv::Defaults* defaults() {
    return qv::Defaults::standard();
}

// A value that is missing or not text gives an empty string, which the callers replace with the
// default folder.
QString storedFolder(const char* key) {
    const QVariant v = defaults()->value(QLatin1String(key));
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

QString workFolder() {
    return QString::fromStdString(qv::paths::workDir());
}

bool canAccess(const QString& path, int mode) {
    return qv::volumes::accessCheck()(QFile::encodeName(path).toStdString(), mode);
}

std::optional<QVariantMap> commonState() {
    return QVProfileCommon::getCommonState();
}

// The panels are the platform's own unless the application asks for Qt's.
bool& nativePanels() {
    static bool native = !qv::testswitches::testSwitch(qv::testswitches::kNonNativePanels).has_value();
    return native;
}

// Sets up what both panels share and leaves mode and name to the caller. The panel deletes itself
// when closed and is opened without blocking, so its result arrives through `fileSelected`.
QFileDialog* makePanel(QWidget* window, const QString& folder) {
    auto* panel = new QFileDialog(window);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::WindowModal);
    if (!nativePanels()) panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setNameFilter(QStringLiteral("*.%1").arg(QLatin1String(PROFILE_ALLOWEDFILETYPES)));
    panel->setDefaultSuffix(QLatin1String(PROFILE_ALLOWEDFILETYPES));
    panel->setDirectory(folder);
    return panel;
}

} // namespace

// ---- export page ------------------------------------------------------------------------------

QVExpProfileViewController::QVExpProfileViewController(QWidget* parent)
    : QVProfileExpImpBaseViewController(QLatin1String(PROFILE_EXPVIEW), parent) {
    popSelDevice = new QComboBox(controlsRow);
    popSelDevice->setObjectName(QStringLiteral("popSelDevice"));
    // The base page shows the scanner as plain text; here a list takes its place in the same row.
    txtSelDevice->hide();
    static_cast<QHBoxLayout*>(controlsRow->layout())->insertWidget(1, popSelDevice, 1);
    labelTitle->setText(localizedString("IDS_PROFILE_EXP_LABEL_TITLE"));
    labelSelDevice->setText(localizedString("IDS_PROFILE_EXP_LABEL_SCANNER"));
    btnImpProfile->setText(localizedString("IDS_PROFILE_EXP_BTN_EXP"));
    // `activated` and `clicked` report the user's actions, not changes made in code, so
    // `refreshUI()` can set the current scanner and `updateController()` the check box without
    // starting these handlers.
    connect(popSelDevice, &QComboBox::activated, this, [this] { selDeviceAction(); });
    connect(btnAllCheck, &QCheckBox::clicked, this, [this] { allCheckAction(); });
    connect(btnImpProfile, &QPushButton::clicked, this, [this] { exportProfieAction(); });
    setTabOrder(popSelDevice, btnAllCheck);
    setTabOrder(btnAllCheck, profileTableView);
    setTabOrder(profileTableView, btnHelp);
    setTabOrder(btnHelp, btnCancel);
    setTabOrder(btnCancel, btnBack);
    setTabOrder(btnBack, btnImpProfile);
}

// Loads the page from the shared state. Nothing is touched until devices, selected device and
// common settings have all been read, so a failure leaves the page as it was.
void QVExpProfileViewController::refreshUI() {
    const auto state = commonState();
    const auto devices = state ? devicesFrom(state->value(QStringLiteral("Devices"))) : std::nullopt;
    const auto selected = state ? deviceFrom(state->value(QStringLiteral("SelectDevice"))) : std::nullopt;
    const auto common = state ? comSettingFrom(state->value(QStringLiteral("Common"))) : std::nullopt;
    if (!devices || !selected || !common) {
        QVLOG_ERROR("loadViewData error!");
        return;
    }
    profileData.clear();
    selDeviceId.clear();
    popSelDevice->clear();
    for (const QVDevice& d : *devices) {
        popSelDevice->addItem(scannerTitle(d), d.DeviceSerialNo);
        if (d.DeviceSerialNo == selected->DeviceSerialNo)
            popSelDevice->setCurrentIndex(popSelDevice->count() - 1);
    }
    extApps = common->ExtensionAppList;
    deviceList = *devices;
    getProfileList(*selected);
    btnCancel->setFocus();
}

// Fills the table with those of the scanner's profiles that `isMine()` accepts, in the order the
// scanner lists them. An id with no match in the full list is dropped.
void QVExpProfileViewController::getProfileList(const QVDevice& device) {
    profileData.clear();
    const auto state = commonState();
    const auto all = state ? profilesFrom(state->value(QStringLiteral("Profiles"))) : std::nullopt;
    if (!all) {
        QVLOG_ERROR("getProfileList error!");
        return;
    }
    const auto common = comSettingFrom(state->value(QStringLiteral("Common")));
    const auto& methods = ProfileExportImport::shared();
    QList<QVProfile> mine;
    for (const QVProfileSimple& entry : device.Profiles) {
        for (const QVProfile& p : *all) {
            if (p.ProfileID != entry.ID) continue;
            if (methods.isMine(p.UserID, p.Destination, common)) mine << p;
            // At most one profile is taken per id, whether or not it was accepted.
            break;
        }
    }
    if (mine.isEmpty()) {
        QVLOG_ERROR("profile count == 0!");
        model->reload();
        btnAllCheck->setChecked(false);
        btnImpProfile->setEnabled(false);
    } else {
        updateDataSource(mine);
        // The checks can be counted only once the rows exist, and the reload comes last so that
        // the view sees the final state.
        updateController();
        model->reload();
    }
    selectDevice = device;
    // Remembered so that choosing the same scanner again does not rebuild the rows and lose the
    // checks.
    selDeviceId = popSelDevice->currentData().toString();
    selDeviceType = device.DeviceType;
}

// Differs from the base version in that the selected scanner plays no part: destinations 2 and 3
// start unchecked with the tip, the rest checked.
void QVExpProfileViewController::updateDataSource(const QList<QVProfile>& displayProfiles) {
    const QString tip = formatText(localizedString("IDS_PROFILE_EXP_MSG_NOSUPPORT_TEXT"),
                                   {localizedString("IDS_PROFILE_EXP_MSG_NOSUPPORT_CLOUD")});
    for (const QVProfile& p : displayProfiles) {
        const bool unsupported = p.Destination == kDestinationService || p.Destination == kDestinationCloud;
        profileData << ProfileData{p, !unsupported, unsupported ? tip : QString()};
    }
}

// Select-all is on when the checks equal the supported rows. With 5 rows of which 2 are
// unsupported, 3 checks turn it on.
void QVExpProfileViewController::updateController() {
    int unsupported = 0;
    for (int i = 0; i < profileData.size(); ++i)
        unsupported += supportType(i) != PROFILE_SUPPORT ? 1 : 0;
    const int k = checkedCount();
    btnAllCheck->setChecked(k == profileData.size() - unsupported);
    btnImpProfile->setEnabled(k > 0);
}

// Toggles a supported row; an unsupported one is forced off and explained instead. The table is
// reloaded in both cases, so that the boxes on screen match the stored checks.
void QVExpProfileViewController::updateControllerFromCheck(int rowIndex) {
    if (rowIndex < 0 || rowIndex >= profileData.size()) return;
    if (supportType(rowIndex) != PROFILE_SUPPORT) {
        const QString text = formatText(localizedString("IDS_PROFILE_EXP_MSG_NOSUPPORT_TEXT"),
                                        {localizedString("IDS_PROFILE_EXP_MSG_NOSUPPORT_CLOUD")});
        showUIMessage(qint64(QVUIErrorCode::expNoSupport), {text});
        profileData[rowIndex].checkState = false;
        model->reload();
        return;
    }
    profileData[rowIndex].checkState = !profileData[rowIndex].checkState;
    updateController();
    profileLoad();
}

void QVExpProfileViewController::allCheckAction() {
    int unsupported = 0;
    for (int i = 0; i < profileData.size(); ++i)
        unsupported += supportType(i) != PROFILE_SUPPORT ? 1 : 0;
    const bool on = btnAllCheck->isChecked();
    if (unsupported > 0 && on && unsupported == profileData.size()) {
        btnAllCheck->setChecked(false);
        return;
    }
    if (profileData.isEmpty()) {
        btnAllCheck->setChecked(false);
        btnImpProfile->setEnabled(false);
        return;
    }
    // Unsupported rows stay off even when all are selected, which is why the box is compared with
    // the supported count afterwards.
    for (int i = 0; i < profileData.size(); ++i)
        profileData[i].checkState = on && supportType(i) == PROFILE_SUPPORT;
    const int k = checkedCount();
    btnAllCheck->setChecked(k == profileData.size() - unsupported);
    model->reload();
    btnImpProfile->setEnabled(k > 0);
}

void QVExpProfileViewController::selDeviceAction() {
    const QString id = popSelDevice->currentData().toString();
    if (!id.isEmpty() && id != selDeviceId) {
        for (const QVDevice& d : deviceList) {
            if (d.DeviceSerialNo != id) continue;
            getProfileList(d);
            return;
        }
    }
    QVLOG_ERROR("selDeviceAction error!");
}

// Opens the save panel at the last export folder or, without one, at the default. The work is done
// later, in the `fileSelected` handler.
void QVExpProfileViewController::exportProfieAction() {
    QString folder = storedFolder(PROFILE_KEY_EXPSAVEFILE);
    if (folder.isEmpty()) folder = getDefaultPath();
    QWidget* w = hostWindow();
    if (!w || w == this) {
        QVLOG_ERROR("profileWindow is nil");
        return;
    }
    auto* dialog = makePanel(w, folder);
    dialog->setObjectName(QStringLiteral("exportPanel"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(scannerTitle(selectDevice) + QLatin1Char('.') +
                       QLatin1String(PROFILE_ALLOWEDFILETYPES));
    panel = dialog;
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& file) {
        if (file.isEmpty()) return;
        const QString dir = QFileInfo(file).absolutePath();
        // Only a folder that passes is used and remembered; a refused one leaves the stored folder
        // alone.
        if (!exportTargetCheck(dir)) {
            btnImpProfile->setFocus();
            return;
        }
        expProfileToFile(file);
        defaults()->setValue(QLatin1String(PROFILE_KEY_EXPSAVEFILE), dir);
    });
    dialog->open();
}

// Checks in order: existence, write and read rights, then space. The first failure shows its
// message and returns false, so the user sees one message at most.
bool QVExpProfileViewController::exportTargetCheck(const QString& folder) {
    using UI = QVUIErrorCode;
    using S = QVSettingErrorCode;
    // Picks the message group from the type of the code, so that a UI number is never looked up
    // among the setting numbers, where it could mean something else.
    auto fail = [this](auto code) {
        if constexpr (std::is_same_v<decltype(code), UI>)
            showUIMessage(qint64(code));
        else
            showSettingMessage(qint64(code));
        return false;
    };
    // The folder is checked again here: it may have gone while the panel was open.
    if (!QFileInfo(folder).isDir()) return fail(UI::expFolderNotExist);
    if (!canAccess(folder, W_OK)) return fail(UI::expFolderNoAccess);
    if (!canAccess(folder, R_OK)) return fail(UI::expFolderNoAccess);
    const int target = diskSizeCheck(folder);
    const int temp = diskSizeCheck(workFolder());
    // An unreadable size is tested before a full disk: with the target at 2 and the work folder at
    // 1 the user gets the I/O message.
    if (target == 1 || temp == 1) return fail(S::errExportProfileIO);
    if (target == 2 || temp == 2) return fail(UI::diskFullError);
    return true;
}

// Shows the waiting sheet, then writes the archive from a zero timer and reports the result. The
// export button stays off in the meantime to prevent a second run.
void QVExpProfileViewController::expProfileToFile(const QString& exportFilePath) {
    if (!progressBar->bSheetShowing) {
        progressBar->strLabel = localizedString("IDS_PROFILE_EXP_MSG_EXPORT");
        progressBar->showWaitingSheetOnParent(hostWindow());
    }
    btnImpProfile->setEnabled(false);
    // Rows and scanner are copied now, so the timer works on what was chosen at this moment even
    // if the page changes before it fires.
    QList<QVProfile> chosen;
    for (const auto& row : profileData)
        if (row.checkState) chosen << row.displayProfile;
    const QVDevice device = selectDevice;
    // The sheet is drawn before the archive is written.
    QTimer::singleShot(0, this, [this, chosen, device, exportFilePath] {
        // This call runs to its end on the page's own thread, and its result is used at once.
        const UIError result = ProfileExportImport::shared().exportProfiles(
            device.DeviceType, device.AEDevice, exportFilePath, chosen);
        progressBar->closeWaitingSheet();
        btnImpProfile->setEnabled(checkedCount() > 0);
        if (result.errCode == 0) {
            // After success the answer closes the window; after an error no handler is passed, and
            // the page stays open for another try.
            showUIMessage(qint64(QVUIErrorCode::profileExpSuccess), {},
                          [p = QPointer<QVExpProfileViewController>(this)](int answer) {
                              if (p) p->expImpMsgCallBack(answer);
                          });
        } else if (result.errCode >= 1 && result.errCode <= kSettingCodeLast) {
            showSettingMessage(result.errCode);
        }
    });
}

// ---- import from a file -----------------------------------------------------------------------

QVImpProfileFFileViewController::QVImpProfileFFileViewController(QWidget* parent)
    : QVProfileExpImpBaseViewController(QLatin1String(PROFILE_IMPFROMFILEVIEW), parent) {
    auto* fileRow = new QWidget(this);
    auto* fileLayout = new QHBoxLayout(fileRow);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    labelFileSetting = new QLabel(fileRow);
    txtImportFile = new QLineEdit(fileRow);
    txtImportFile->setObjectName(QStringLiteral("txtImportFile"));
    txtImportFile->setReadOnly(true);
    btnFolderSetting = new QPushButton(fileRow);
    btnFolderSetting->setObjectName(QStringLiteral("btnFolderSetting"));
    fileLayout->addWidget(labelFileSetting);
    fileLayout->addWidget(txtImportFile, 1);
    fileLayout->addWidget(btnFolderSetting);
    // Position 2 comes after the title and the scanner row, which the base placed at 0 and 1.
    static_cast<QVBoxLayout*>(layout())->insertWidget(2, fileRow);

    btnFolderSetting->setText(localizedString("IDS_SETTING_TITLE_CHOOSE"));
    labelTitle->setText(localizedString("IDS_PROFILE_IMPFFILE_LABEL_TITLE"));
    labelSelDevice->setText(localizedString("IDS_PROFILE_IMPEXP_LABEL_SELDEVICE"));
    labelFileSetting->setText(localizedString("IDS_PROFILE_IMPFFILE_LABEL_EXPFILE"));
    btnImpProfile->setText(localizedString("IDS_PROFILE_IMP_BTN_IMP"));
    txtImportFile->setPlaceholderText(localizedString("IDS_PROFILE_IMPFFILE_PLACEHOLD"));
    headerView->hide();

    connect(btnFolderSetting, &QPushButton::clicked, this, [this] { browseFolderAction(); });
    connect(btnAllCheck, &QCheckBox::clicked, this, [this] { allCheckAction(); });
    connect(btnImpProfile, &QPushButton::clicked, this, [this] { importProfieAction(); });
    setTabOrder(txtImportFile, btnFolderSetting);
    setTabOrder(btnFolderSetting, btnAllCheck);
    setTabOrder(btnAllCheck, profileTableView);
    setTabOrder(profileTableView, btnHelp);
    setTabOrder(btnHelp, btnCancel);
    setTabOrder(btnCancel, btnBack);
    setTabOrder(btnBack, btnImpProfile);
}

QVImpProfileFFileViewController::~QVImpProfileFFileViewController() = default;

// One runner for all pages of this kind, made on first use and returned by reference so that it
// can be replaced. It may be empty, which `importProfieAction()` checks.
ImportRunner& QVImpProfileFFileViewController::importRunner() {
    static ImportRunner runner = daemonImportRunner();
    return runner;
}

// Asks whether `count` checked rows fit beside the profiles already counted for the target.
// Without a target the type is -1, which falls under the general bound of 30 with
// `curOtherProfilesCount` ignored.
bool QVImpProfileFFileViewController::fits(qint64 count) const {
    const auto state = commonState();
    const auto target = state ? deviceFrom(state->value(QStringLiteral("SelectDevice"))) : std::nullopt;
    const qint64 type = target ? target->DeviceType : -1;
    return fitsProfileLimit(type, count, deviceProfiles.size(), curOtherProfilesCount);
}

// Returns the page to the state before a file was chosen. The reader goes too, so an archive read
// for another scanner cannot be imported.
void QVImpProfileFFileViewController::refreshUI() {
    const auto state = commonState();
    if (const auto target = state ? deviceFrom(state->value(QStringLiteral("SelectDevice"))) : std::nullopt) {
        txtSelDevice->setText(scannerTitle(*target));
        txtSelDevice->setToolTip(scannerTitle(*target));
    }
    profileData.clear();
    headerView->hide();
    btnImpProfile->setEnabled(false);
    txtImportFile->clear();
    txtImportFile->setToolTip({});
    modifiedProfiles.clear();
    reader_.reset();
    model->reload();
    btnCancel->setFocus();
}

void QVImpProfileFFileViewController::browseFolderAction() {
    QString folder = storedFolder(PROFILE_KEY_IMPSAVEFILE);
    if (folder.isEmpty()) folder = getDefaultPath();
    QWidget* w = hostWindow();
    if (!w || w == this) return;
    auto* dialog = makePanel(w, folder);
    dialog->setObjectName(QStringLiteral("importPanel"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    panel = dialog;
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
        if (path.isEmpty()) return;
        txtImportFile->setText(path);
        txtImportFile->setToolTip(path);
        // The path is shown before the checks and removed again if they fail. The folder is
        // remembered once the checks pass, even if the archive then cannot be read.
        if (filePathCheck(path)) {
            getProfileListFromFile(path);
            defaults()->setValue(QLatin1String(PROFILE_KEY_IMPSAVEFILE), QFileInfo(path).absolutePath());
        } else {
            btnFolderSetting->setFocus();
            txtImportFile->clear();
        }
    });
    dialog->open();
}

// Tests room in the work folder, then existence, access and a real open, with one message for the
// first failure.
bool QVImpProfileFFileViewController::filePathCheck(const QString& filePath) {
    using UI = QVUIErrorCode;
    switch (diskSizeCheck(workFolder())) {
    case 1:
        showSettingMessage(qint64(QVSettingErrorCode::errImportProfileIO));
        return false;
    case 2:
        showUIMessage(qint64(QVUIErrorCode::diskFullError));
        return false;
    default:
        break;
    }
    if (!QFileInfo::exists(filePath)) {
        showUIMessage(qint64(QVUIErrorCode::impFileNotExist));
        return false;
    }
    // The effective user's right, asked of the access check: a process running as root opens anything.
    if (!canAccess(filePath, R_OK)) {
        showUIMessage(qint64(QVUIErrorCode::impFileNoAccess));
        return false;
    }
    // Opened for reading: a refusal (which binds root too, as a write-only device attribute does)
    // is no access; any other failure, a folder included, is a missing file. The file's own error
    // would not tell a refusal from other failures.
    const int fd = ::open(QFile::encodeName(filePath).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // `errno` is saved at once because `fstat` and `close` may overwrite it. The non-blocking open
    // keeps a pipe without a writer from hanging the page.
    const int openError = fd < 0 ? errno : 0;
    struct stat info {};
    // Opening a folder for reading succeeds, so it has to be recognised by its mode.
    const bool folder = fd >= 0 && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
    if (fd >= 0) ::close(fd);
    if (openError != 0 || folder) {
        showUIMessage(
            qint64(openError == EACCES || openError == EPERM ? UI::impFileNoAccess : UI::impFileNotExist));
        return false;
    }
    return true;
}

// Reads the archive, drops what the target cannot take, counts the profiles the target already has
// and fills the table. `reader_` is kept for the import that follows; a read error discards it.
void QVImpProfileFFileViewController::getProfileListFromFile(const QString& backUpFilePath) {
    // Reset for each file. It has to be settled before `updateDataSource()`, which sets the tips
    // from it.
    bSupportNP = true;
    profileData.clear();
    deviceProfiles.clear();
    QList<QVProfile> list;
    const auto state = commonState();
    const auto target = state ? deviceFrom(state->value(QStringLiteral("SelectDevice"))) : std::nullopt;
    const auto all = state ? profilesFrom(state->value(QStringLiteral("Profiles"))) : std::nullopt;
    if (target && all) {
        reader_ = std::make_unique<ProfileArchiveReader>(ProfileExportImport::shared());
        // `selDeviceType`, `dazuVersion` and `iDeviceAESrc` are handed to
        // `importProfilesFromFile()` later, so they belong to this reader and must not be changed
        // in between.
        const UIError error = reader_->getProfilesFromBackUpFile(target->DeviceType, backUpFilePath, list,
                                                                 selDeviceType, dazuVersion, iDeviceAESrc);
        if (error.errCode != 0) {
            reader_.reset();
            if (error.errCode >= 1 && error.errCode <= kSettingCodeLast)
                showSettingMessage(error.errCode,
                                   [p = QPointer<QVImpProfileFFileViewController>(this)](int answer) {
                                       if (p) p->errorMsgCallBack(answer);
                                   });
            return;
        }
        // Condor keeps its network-folder rows and greys them if the firmware is too old. Harrier
        // keeps them ungreyed, and its firmware is checked when a row is ticked. On other models
        // they are removed.
        if (target->DeviceType == model::Condor) {
            bSupportNP =
                firmwareSupportsNetworkFolder(model::Condor, target->AEDevice, target->FirmwareVersion);
        } else if (target->DeviceType != model::Harrier) {
            list.erase(
                std::remove_if(list.begin(), list.end(),
                               [](const QVProfile& p) { return p.Destination == kDestinationNetworkFolder; }),
                list.end());
        }
        const auto common = comSettingFrom(state->value(QStringLiteral("Common")));
        // In modes 2 and 3 just the current user's profiles count towards the limit, otherwise
        // each one the scanner lists.
        const bool onlyMine = target->DeviceMode == 2 || target->DeviceMode == 3;
        const auto& methods = ProfileExportImport::shared();
        for (const QVProfileSimple& entry : target->Profiles) {
            for (const QVProfile& p : *all) {
                if (p.ProfileID != entry.ID) continue;
                if (!onlyMine || methods.isMine(p.UserID, p.Destination, common)) deviceProfiles << p;
                break;
            }
        }
    }
    if (!list.isEmpty()) {
        updateDataSource(list);
        updateController();
        model->reload();
    } else {
        QVLOG_ERROR("profile count == 0!");
        model->reload();
        headerView->hide();
        btnImpProfile->setEnabled(false);
    }
}

// Decides the first checks for a new list. If too many rows would be checked, all go off. Without
// a network-folder row the checks stay as they came and Import is on. Otherwise the network-folder
// rows go off, so that the user has to choose them and sees the warning.
void QVImpProfileFFileViewController::updateController() {
    const auto state = commonState();
    if (!state || !deviceFrom(state->value(QStringLiteral("SelectDevice")))) {
        QVLOG_ERROR("selectDevice error!");
        return;
    }
    headerView->show();
    qint64 k = 0;
    bool anyNP = false, anyFolder = false;
    for (const auto& row : profileData) {
        const qint64 d = row.displayProfile.Destination;
        k += d != kDestinationNetworkFolder ? 1 : 0;
        anyNP = anyNP || d == kDestinationNetworkFolder;
        anyFolder = anyFolder || d == kDestinationFolder;
    }
    // Network-folder rows are not in `k`, as they start unchecked. With 20 profiles on a scanner
    // bound to 30, 10 other rows fit and 11 turn everything off.
    if (!fits(k)) {
        for (auto& row : profileData)
            row.checkState = false;
        btnImpProfile->setEnabled(false);
        btnAllCheck->setChecked(false);
        return;
    }
    if (!anyNP) {
        btnImpProfile->setEnabled(true);
        btnAllCheck->setChecked(true);
        return;
    }
    for (auto& row : profileData)
        if (row.displayProfile.Destination == kDestinationNetworkFolder) row.checkState = false;
    // Import is on here only if a row with destination 0 is present.
    btnImpProfile->setEnabled(anyFolder);
    btnAllCheck->setChecked(false);
}

// Picks one of three messages: firmware too old, the Harrier warning or the general one. Only the
// first has an answer handler, which can take the checks away again.
void QVImpProfileFFileViewController::warnNetworkFolder(const QVDevice& target) {
    using UI = QVUIErrorCode;
    const bool supported =
        firmwareSupportsNetworkFolder(target.DeviceType, target.AEDevice, target.FirmwareVersion);
    if (!supported) {
        showUIMessage(qint64(QVUIErrorCode::importNPFirmUpdate), {},
                      [p = QPointer<QVImpProfileFFileViewController>(this)](int answer) {
                          if (p) p->errorMsgImportNPFirmUpdateCallBack(answer);
                      });
    } else if (target.DeviceType == model::Harrier) {
        showUIMessage(qint64(QVUIErrorCode::importNPWarningHARRIER));
    } else {
        showUIMessage(qint64(QVUIErrorCode::importNPWarning));
    }
}

// Toggles a row and takes the toggle back if it breaks the limit. The row is changed first so that
// `checkedCount()` already includes it.
void QVImpProfileFFileViewController::updateControllerFromCheck(int rowIndex) {
    if (rowIndex < 0 || rowIndex >= profileData.size()) return;
    if (supportType(rowIndex) != PROFILE_SUPPORT) {
        profileData[rowIndex].checkState = false;
        model->reload();
        return;
    }
    ProfileData& row = profileData[rowIndex];
    row.checkState = !row.checkState;
    const int n = checkedCount();
    const auto state = commonState();
    const auto target = state ? deviceFrom(state->value(QStringLiteral("SelectDevice"))) : std::nullopt;
    if (!target) {
        QVLOG_ERROR("selectDevice error!");
        return;
    }
    if (!fits(n)) {
        // Unchecking is allowed without a message even while the count is still too high.
        if (row.checkState) {
            row.checkState = false;
            const qint64 room =
                profileRoomLeft(target->DeviceType, deviceProfiles.size(), curOtherProfilesCount);
            // `n - 1` is the count before this click. With 28 own profiles of 30 and two rows
            // checked, a third gives 3 + 28 = 31, and the message gets 2 as room and 2 as checked.
            showUIMessage(qint64(QVUIErrorCode::impOutofProfile),
                          {QLocale().toString(room), QLocale().toString(n - 1)});
        }
    } else if (row.checkState && row.displayProfile.Destination == kDestinationNetworkFolder) {
        warnNetworkFolder(*target);
    }
    const int checked = checkedCount();
    btnAllCheck->setChecked(checked == profileData.size());
    btnImpProfile->setEnabled(checked > 0 && fits(checked));
    profileLoad();
}

void QVImpProfileFFileViewController::errorMsgImportNPFirmUpdateCallBack(int answer) {
    if (answer != 1000) return;
    btnAllCheck->setChecked(false);
    for (auto& row : profileData)
        if (row.displayProfile.Destination == kDestinationNetworkFolder) row.checkState = false;
    // Within the target's own bound, as every other check.
    const int checked = checkedCount();
    btnImpProfile->setEnabled(checked > 0 && fits(checked));
    model->reload();
}

// Clears the page once the read error has been answered, back to having no file chosen.
void QVImpProfileFFileViewController::errorMsgCallBack(int) {
    profileData.clear();
    headerView->hide();
    btnImpProfile->setEnabled(false);
    txtImportFile->clear();
    model->reload();
}

// Select-all obeys the limit as a whole: it checks each supported row or, if the full list does
// not fit, changes no row and says how much room is left.
void QVImpProfileFFileViewController::allCheckAction() {
    const auto state = commonState();
    const auto target = state ? deviceFrom(state->value(QStringLiteral("SelectDevice"))) : std::nullopt;
    if (!target) {
        QVLOG_ERROR("selectDevice error!");
        return;
    }
    if (!btnAllCheck->isChecked()) {
        for (auto& row : profileData)
            row.checkState = false;
        model->reload();
        btnImpProfile->setEnabled(false);
        return;
    }
    if (!fits(profileData.size())) {
        btnAllCheck->setChecked(false);
        const int checked = checkedCount();
        const qint64 room = profileRoomLeft(target->DeviceType, deviceProfiles.size(), curOtherProfilesCount);
        showUIMessage(qint64(QVUIErrorCode::impOutofProfile),
                      {QLocale().toString(room), QLocale().toString(checked)});
        model->reload();
        btnImpProfile->setEnabled(checked > 0 && fits(checked));
        return;
    }
    // One warning for the list, however many network-folder rows it has.
    for (const auto& row : profileData) {
        if (row.displayProfile.Destination == kDestinationNetworkFolder) {
            warnNetworkFolder(*target);
            break;
        }
    }
    // Network-folder rows are included, greyed ones too, as `supportType()` does not look at
    // firmware.
    for (int i = 0; i < profileData.size(); ++i)
        profileData[i].checkState = supportType(i) == PROFILE_SUPPORT;
    model->reload();
    btnImpProfile->setEnabled(checkedCount() > 0);
}

// Builds the new profile and device lists from the chosen rows and hands them to the runner. It
// does not wait for the outcome: the result notice comes back to `importProfileCallBack()`, which
// closes the sheet.
void QVImpProfileFFileViewController::importProfieAction() {
    const auto state = commonState();
    const auto devices = state ? devicesFrom(state->value(QStringLiteral("Devices"))) : std::nullopt;
    const auto selected = state ? deviceFrom(state->value(QStringLiteral("SelectDevice"))) : std::nullopt;
    const auto all = state ? profilesFrom(state->value(QStringLiteral("Profiles"))) : std::nullopt;
    auto common = state ? comSettingFrom(state->value(QStringLiteral("Common"))) : std::nullopt;
    // A null reader means that no archive is loaded, or that an earlier import used it up.
    if (!devices || !selected || !all || !common || !reader_) {
        QVLOG_ERROR("importProfieAction error");
        return;
    }
    // One import at a time: Import stays off until the result comes.
    btnImpProfile->setEnabled(false);
    if (!progressBar->bSheetShowing) {
        progressBar->strLabel = localizedString("IDS_PROFILE_IMP_MSG_IMPORT");
        progressBar->showWaitingSheetOnParent(hostWindow());
    }
    QList<QVProfile> chosen;
    for (const auto& row : profileData)
        if (row.checkState) chosen << row.displayProfile;
    QVDevice target = *selected;
    modifiedProfiles.clear();

    const auto& methods = ProfileExportImport::shared();
    auto mine = [&](const QString& user, qint64 destination) {
        return methods.isMine(user, destination, common);
    };
    QList<QVProfile> own = mainProfiles;
    // In modes 2 and 3 the list is narrowed to the current user's profiles, by the same `isMine()`
    // test that the limit count used.
    if (target.DeviceMode == 2 || target.DeviceMode == 3)
        own = filterCurrentUserProfile(own, CreatedByUser(mine));
    target.Profiles.clear();
    for (const QVProfile& p : own) {
        QVProfileSimple s;
        s.ID = p.ProfileID;
        s.LCDDisplay = 1;
        target.Profiles << s;
    }
    // Starts as a copy of the full list; `all` stays unchanged so that new entries can be told
    // apart afterwards.
    QList<QVProfile> updated = *all;
    // A non-empty result leads to the change log below and later to the success message that links
    // to it.
    modifiedProfiles = reader_->importProfilesFromFile(target, selDeviceType, iDeviceAESrc, *common, updated,
                                                       chosen, dazuVersion);
    QList<QVProfile> added;
    // Gathers what equals no earlier entry and goes to destination 0 or 4, for the synchronising
    // step below, which covers the same two models.
    if (target.DeviceType == model::Harrier || target.DeviceType == model::Merlin) {
        for (const QVProfile& p : updated)
            if (!all->contains(p) &&
                (p.Destination == kDestinationFolder || p.Destination == kDestinationNetworkFolder))
                added << p;
    }
    if (!modifiedProfiles.isEmpty()) createProfilelogFile();
    QList<QVDevice> newDevices = *devices;
    // The serial number finds the entry that the rebuilt target replaces; other scanners keep
    // theirs.
    for (QVDevice& d : newDevices)
        if (d.DeviceSerialNo == target.DeviceSerialNo) d = target;
    // Decoded again from the state read at the start, so the test does not rest on the working
    // copy `common`.
    const auto nowCommon = comSettingFrom(state->value(QStringLiteral("Common")));
    if (nowCommon && nowCommon->ProfileSync == 1 &&
        (target.DeviceType == model::Harrier || target.DeviceType == model::Merlin))
        newDevices =
            QVProfileCommon::updateDeviceInfoForSync(newDevices, updated, target, added, CreatedByUser(mine));
    // The archive has served its purpose; a further import needs the file to be chosen again.
    reader_.reset();

    ImportRequest request{updated, target, newDevices, *common, fromScan};
    if (importRunner()) {
        importRunner()(request);
    } else {
        // No runner means no result notice, so the sheet has to be closed here or it would stay
        // up.
        progressBar->closeWaitingSheet();
        QVLOG_ERROR("importProfieAction error");
    }
}

} // namespace qv::profiles::exportimport
