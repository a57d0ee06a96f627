/*
 * Runs the page of general settings. A click on a box goes through changeCommon, which saves a
 * whole settings record and publishes it to the store on success; state comes back through
 * pickState and updateOnMain to showCommon, which fills the widgets. A new data folder passes
 * through changeFolder, rootFolderCheck, check and, where needed, a question before the root
 * change is dispatched; rootChangeIsSuccess then stores the folder. These steps share
 * chooseFolder, hasRelation, isSaveFolder, isHaveAccess and moveData, so their order matters. The
 * menu-bar choice lives apart in its own defaults suite.
 */
#include "qv/preferences/window/QVBasicSettingViewController.h"

#include "qv/preferences/state/PreferencesMainActionCreator.h"
#include "qv/preferences/state/PreferencesQueries.h"
#include "qv/preferences/state/PreferencesTypes.h"
#include "qv/preferences/window/PreferencesRequests.h"
#include "qv/preferences/window/PreferencesViewUtilities.h"
#include "qv/preferences/window/QVPUserSettingViewController.h"
#include "qv/profiles/FixedNames.h"
#include "qv/profiles/main/QVProfileIndicator.h"
#include "qv/profiles/main/QVProfileMessage.h"
#include "qv/profiles/main/QVTaskController.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVLog/QVLog.h"
#include "dazu/common/BundleIds.h"
#include "qv/defaults/Defaults.h"
#include "qv/launch/Launch.h"
#include "qv/strings/LocalizedString.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace qv::preferences {

using qv::profiles::QVComSetting;
using qv::strings::localizedString;

namespace {

constexpr char kShowMenuBar[] = "ShowMenuBar";

QCheckBox* checkBox(const char* title, QWidget* parent) {
    return new QCheckBox(localizedString(title), parent);
}

// A state without the slice gives empty maps instead of an error, so callers must be ready for an
// empty result.
std::optional<QVComSetting> commonOf(const QVariant& tree) {
    const QVariantMap slice = tree.toMap().value(QLatin1String(kPreferenceCommonKey)).toMap();
    return qv::profiles::comSettingFrom(slice.value(QLatin1String(PREFERENCESINFO_KEY_COMMON)));
}

// The folder as the user reads it: the home folder spelled out.
QString shownFolder(const QString& path) {
    // "~/Scans" becomes the home path followed by "/Scans". A name such as "~old" is no reference
    // to this home folder and stays as it is, which is why a bare leading tilde is not enough.
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

} // namespace

QVBasicSettingViewController::QVBasicSettingViewController(QWidget* parent)
    : QVProfileBaseViewController(parent) {
    setObjectName(QStringLiteral("basicSettingView"));
    auto* page = new QVBoxLayout(this);

    boxFolder = new QGroupBox(localizedString("IDS_SETTING_FOLDER_TITLE"), this);
    auto* folderRow = new QHBoxLayout(boxFolder);
    txtFolderEx = new QLabel(localizedString("IDS_SETTING_FOLDER_EX"), boxFolder);
    txtFolder = new QLabel(boxFolder);
    txtFolder->setObjectName(QStringLiteral("txtFolder"));
    // A long path is cut at the box's edge; its tool tip then shows it whole.
    txtFolder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    btnChange = new QPushButton(localizedString("IDS_SETTING_TITLE_CHANGE"), boxFolder);
    btnChange->setObjectName(QStringLiteral("QVPBasicBtnChange"));
    folderRow->addWidget(txtFolderEx);
    folderRow->addWidget(txtFolder, 1);
    folderRow->addWidget(btnChange);
    page->addWidget(boxFolder);

    boxShowScan = new QGroupBox(localizedString("IDS_SETTING_SHOWSCANWINDOW_TITLE"), this);
    auto* scan = new QVBoxLayout(boxShowScan);
    btnAutoStart = checkBox("IDS_SETTING_AUTOSTART", boxShowScan);
    btnShowDazuAfterScan = checkBox("IDS_SETTING_SHOWSCANWINDOW", boxShowScan);
    btnShowDazuAfterScan->setObjectName(QStringLiteral("QVPBasicCheckShowDazuAfterScan"));
    btnShowScanWindow = checkBox("IDS_BASIC_SHOWSCANWINDOW", boxShowScan);
    btnNoticeResult = checkBox("IDS_SETTING_NOTICERESULT", boxShowScan);
    btnNoticeResult->setObjectName(QStringLiteral("QVPBasicNoticeResult"));
    btnShowMsgAfterEscan = checkBox("IDS_BASIC_ESCANMODE", boxShowScan);
    btnRAWDataSave = checkBox("IDS_SETTING_RAWDATASAVE", boxShowScan);
    btnDelRAWData = new QPushButton(localizedString("IDS_TITLE_DELETE"), boxShowScan);
    btnShowMenuBar = checkBox("IDS_BASIC_SHOWMENUBA", boxShowScan);
    for (QCheckBox* b :
         {btnAutoStart, btnShowDazuAfterScan, btnShowScanWindow, btnNoticeResult, btnShowMsgAfterEscan})
        scan->addWidget(b);
    auto* raw = new QHBoxLayout;
    raw->addWidget(btnRAWDataSave);
    raw->addStretch();
    raw->addWidget(btnDelRAWData);
    scan->addLayout(raw);
    scan->addWidget(btnShowMenuBar);
    page->addWidget(boxShowScan);

    boxAutoStartup = new QGroupBox(localizedString("IDS_PREFERENCEWND_TITLE_AUTOSTARTUP"), this);
    auto* startup = new QVBoxLayout(boxAutoStartup);
    txtAutoStartup = new QLabel(localizedString("IDS_PREFERENCEWND_DESCRIPTION_AUTOSTARTUP"), boxAutoStartup);
    btnAutoStartup = checkBox("IDS_PREFERENCEWND_BASIC_BTN_AUTOSTARTUP", boxAutoStartup);
    startup->addWidget(txtAutoStartup);
    startup->addWidget(btnAutoStartup);
    page->addWidget(boxAutoStartup);
    userVC = new QVPUserSettingViewController(this);
    page->addWidget(userVC);
    page->addStretch();

    // The names must match those compared in changeCommon. A box added here without a branch there
    // would save the settings with nothing changed.
    const std::pair<const char*, QCheckBox*> boxes[] = {
        {"AutoStart", btnAutoStart},
        {"ShowDazuAfterScan", btnShowDazuAfterScan},
        {"ShowProgressWindow", btnShowScanWindow},
        {"NoticeResult", btnNoticeResult},
        {"ShowEscanMsg", btnShowMsgAfterEscan},
        {"RAWDataSave", btnRAWDataSave},
        {"AutoStartUp", btnAutoStartup},
    };
    // The clicked signal comes from the user and not from setChecked, so showCommon can fill the
    // boxes without starting a save. The lambda copies name and box because the array ends with
    // the constructor.
    for (const auto& [name, box] : boxes)
        connect(box, &QCheckBox::clicked, this, [this, name = name, box = box] { changeCommon(name, box); });
    connect(btnShowMenuBar, &QCheckBox::clicked, this, [this] {
        // The choice is stored before the program is started, so a program that starts now already
        // finds the new value.
        setMenuBarShown(btnShowMenuBar->isChecked());
        ensureMenuBarRunning();
    });

    // changeCommon calls this function without testing it, so a replacement must not be empty. It
    // has to report through done, since both the store update and the failure message hang on that
    // answer.
    saveCommon = [](const QVComSetting& common, SaveDone done) {
        PreferencesMainActionCreator::saveCommonOfPage(common, std::nullopt, std::nullopt, std::move(done),
                                                       "settings");
    };
    connect(btnChange, &QPushButton::clicked, this, &QVBasicSettingViewController::changeFolder);
    // A program the launcher does not know counts as not running, and changeFolder then refuses to
    // go on.
    residentRunning = [] {
        const auto program =
            qv::launch::Registry::shared().program(QString::fromLatin1(qv::dazu::QVHRESIDENT_BUNDLEID));
        return program && qv::launch::runningPid(*program) > 0;
    };
    connect(btnDelRAWData, &QPushButton::clicked, this, &QVBasicSettingViewController::delRAWData);
    // Fills the page with default settings until the first state arrives, and gives shown_ a value
    // for changeCommon to fall back on.
    showCommon(QVComSetting{});
    // This choice is not part of the common settings, so showCommon never touches the box and it
    // is read here once.
    btnShowMenuBar->setChecked(menuBarShown());
}

// The shared name ends in ".plist" while the defaults suite is opened without it. The sizeof
// counts the closing null, so 7 - 1 = 6 characters are cut.
QString QVBasicSettingViewController::menuBarSuiteName() {
    return qv::profiles::menuBarSuiteName().chopped(int(sizeof(".plist") - 1));
}

bool QVBasicSettingViewController::menuBarShown() {
    // Absent, of another kind or in a damaged file: shown.
    const QVariant v = qv::Defaults(menuBarSuiteName()).value(QLatin1String(kShowMenuBar));
    if (v.typeId() != QMetaType::Bool && v.typeId() != QMetaType::LongLong && v.typeId() != QMetaType::Int)
        return true;
    return v.toLongLong() != 0;
}

void QVBasicSettingViewController::setMenuBarShown(bool shown) {
    qv::Defaults suite(menuBarSuiteName());
    if (!suite.setValue(QLatin1String(kShowMenuBar), shown))
        QVLOG_ERROR("cannot store the menu-bar choice: %s", qPrintable(suite.lastError()));
}

void QVBasicSettingViewController::ensureMenuBarRunning() {
    // The menu-bar program reads the choice itself; it is started when it does not run, without
    // waiting here for it to come up.
    const auto program =
        qv::launch::Registry::shared().program(QString::fromLatin1(qv::dazu::QVMENUBAR_BUNDLEID));
    if (!program) {
        QVLOG_ERROR("the menu-bar program is not known to the launcher");
        return;
    }
    if (qv::launch::runningPid(*program) > 0) return;
    QString error;
    if (!qv::launch::launch(*program, {}, &error))
        QVLOG_ERROR("cannot start the menu-bar program: %s", qPrintable(error));
}

// Makes the widgets, shown_ and rootFolder agree with one settings record. Only the value 1 checks
// a box; any other number leaves it off. The folder is kept in its spelled-out form, which the
// later comparison with the picked folder relies on.
void QVBasicSettingViewController::showCommon(const QVComSetting& common) {
    shown_ = common;
    btnAutoStart->setChecked(common.AutoStart == 1);
    btnShowDazuAfterScan->setChecked(common.ShowDazuAfterScan == 1);
    btnShowScanWindow->setChecked(common.ShowProgressWindow == 1);
    btnNoticeResult->setChecked(common.NoticeResult == 1);
    btnShowMsgAfterEscan->setChecked(common.ShowEscanMsg == 1);
    btnRAWDataSave->setChecked(common.RAWDataSave == 1);
    btnAutoStartup->setChecked(common.AutoStartUp == 1);
    rootFolder = shownFolder(common.Folder.RootFolder);
    txtFolder->setText(rootFolder);
    decorate();
}

// Whether a text is cut depends on its present width, so this runs after new settings are shown
// and after each resize.
void QVBasicSettingViewController::decorate() {
    setTxtToolTip(txtFolder);
    setBtnsToolTip({btnChange, btnDelRAWData, btnAutoStart, btnShowDazuAfterScan, btnShowScanWindow,
                    btnNoticeResult, btnShowMsgAfterEscan, btnRAWDataSave, btnShowMenuBar, btnAutoStartup});
}

void QVBasicSettingViewController::resizeEvent(QResizeEvent* event) {
    QVProfileBaseViewController::resizeEvent(event);
    decorate();
}

// Saves one changed box. The whole record is sent, not the single value, so it is built from the
// newest settings at hand and only the field named by key is replaced.
void QVBasicSettingViewController::changeCommon(const char* key, QCheckBox* box) {
    using qv::profiles::QVProfileError;
    using qv::profiles::QVProfileMessage;
    const qint64 value = box->isChecked() ? 1 : 0;
    // Turning raw-data keeping or start at login off is confirmed first; until then the box stays on.
    const bool rawOff = box == btnRAWDataSave && value == 0;
    if ((rawOff || (box == btnAutoStartup && value == 0)) && !confirmed_) {
        // The click has already cleared the box, so it is set again while the question is open.
        // Any answer but the first button then needs no further step.
        box->setChecked(true);
        QVProfileError e;
        e.value = rawOff ? QVProfileError::QVEnvErrorCode::rawDataSaveOFF
                         : QVProfileError::QVEnvErrorCode::autoStartupOff;
        QPointer<QVBasicSettingViewController> self(this);
        QVProfileMessage::showMessage(window(), e, {}, QVProfileMessage::AlertStyle::Warning,
                                      [self, key, box](int answer) {
                                          if (!self || answer != qv::profiles::kAlertFirstButtonReturn)
                                              return;
                                          // The box must be off before the second call, because
                                          // changeCommon reads the new value from it. The box
                                          // belongs to the page, so the test of self covers it
                                          // too.
                                          box->setChecked(false);
                                          // Lets the nested call pass the question, and is reset
                                          // right after it so that the next switch-off asks again.
                                          self->confirmed_ = true;
                                          self->changeCommon(key, box);
                                          self->confirmed_ = false;
                                      });
        return;
    }
    // A copy of the settings as stored now, with this one value changed.
    const auto store = qv::profiles::ProfileStore::shared();
    const auto state = store ? store->currentState() : std::nullopt;
    // Takes the store's settings first, then those last shown, then plain defaults. Starting from
    // older values would write back settings that were changed elsewhere in the meantime.
    QVComSetting common =
        (state ? commonOf(QVariant(*state)) : std::nullopt).value_or(shown_.value_or(QVComSetting{}));
    const QString name = QString::fromLatin1(key);
    if (name == QLatin1String("AutoStart"))
        common.AutoStart = value;
    else if (name == QLatin1String("ShowDazuAfterScan"))
        common.ShowDazuAfterScan = value;
    else if (name == QLatin1String("ShowProgressWindow"))
        common.ShowProgressWindow = value;
    else if (name == QLatin1String("NoticeResult"))
        common.NoticeResult = value;
    else if (name == QLatin1String("ShowEscanMsg"))
        common.ShowEscanMsg = value;
    else if (name == QLatin1String("RAWDataSave"))
        common.RAWDataSave = value;
    else if (name == QLatin1String("AutoStartUp"))
        common.AutoStartUp = value;
    // The slice takes the value once the daemon has saved it; otherwise the page shows the stored
    // settings again and says the save failed.
    QPointer<QVBasicSettingViewController> self(this);
    saveCommon(common, [self, common](std::optional<qint64> result) {
        // An empty result is not equal to 0, so a save without an answer counts as failed and is
        // logged as -1. The success branch uses only the captured record and works even when the
        // page is gone.
        if (result == 0) {
            if (const auto s = qv::profiles::ProfileStore::shared())
                s->dispatch(PreferencesMainActionCreator::updateCommonSetting(common));
            return;
        }
        // The failure branch touches widgets, so it is queued to the application object's thread.
        // The page may be deleted before it runs, which is why self is tested inside.
        QMetaObject::invokeMethod(
            qApp,
            [self, result] {
                if (!self) return;
                QVLOG_ERROR("the settings save failed (%lld)", static_cast<long long>(result.value_or(-1)));
                const auto s = qv::profiles::ProfileStore::shared();
                const auto state = s ? s->currentState() : std::nullopt;
                self->showCommon(
                    (state ? commonOf(QVariant(*state)) : std::nullopt).value_or(QVComSetting{}));
                qv::profiles::QVProfileError e;
                e.value = qv::profiles::QVProfileError::QVManagerErrorCode::configSaveErr;
                qv::profiles::QVProfileMessage::showMessage(
                    self->window(), e, {}, qv::profiles::QVProfileMessage::AlertStyle::Warning, [](int) {});
            },
            Qt::QueuedConnection);
    });
}

// Narrows both states to the common slice but keeps the outer key, so commonOf and updateOnMain
// can read the result just like a full state.
std::pair<QVariant, QVariant> QVBasicSettingViewController::pickState(const QVariant& oldState,
                                                                      const QVariant& newState) {
    const auto slice = [](const QVariant& s) { return s.toMap().value(QLatin1String(kPreferenceCommonKey)); };
    return {QVariantMap{{QLatin1String(kPreferenceCommonKey), slice(oldState)}},
            QVariantMap{{QLatin1String(kPreferenceCommonKey), slice(newState)}}};
}

void QVBasicSettingViewController::updateOnMain(const QVariant& /*oldValue*/, const QVariant& newValue) {
    if (const auto common = commonOf(newValue)) showCommon(*common);
    const QVariantMap slice = newValue.toMap().value(QLatin1String(kPreferenceCommonKey)).toMap();
    auto& waiting = waitingController();
    // A request that failed is reported by the state controller; the check's sheet goes.
    const QVariant status = slice.value(QLatin1String(PREFERENCESINFO_KEY_PREFERENCES_STATUS));
    // The type is tested first because value() would return a default object for any other
    // content.
    if (status.userType() == qMetaTypeId<PreWndActionParam>() &&
        status.value<PreWndActionParam>().error.isValid())
        waiting.closeWaitingSheet();
    const QVariantMap result = slice.value(QLatin1String(PREFERENCESINFO_KEY_FOLDERCHECK_ERRORCODE)).toMap();
    const QString id = result.value(QStringLiteral("id")).toString();
    // The check result stays in the slice while other settings change, so this method can meet it
    // again. Comparing the id makes each result act once; without it an unrelated change could
    // repeat the folder question.
    if (id.isEmpty() || id == lastCheckId_) return;
    lastCheckId_ = id;
    // The waiting sheet has to go before check, which may open a message on the same window.
    waiting.closeWaitingSheet();
    check(result.value(QStringLiteral("errorcode")).toLongLong());
}

// Made on first use and then kept, with the page as parent, so opening and closing act on the same
// sheet.
qv::profiles::QVWaitingController& QVBasicSettingViewController::waitingController() {
    if (!rootChangeCheckWaitingCtl) rootChangeCheckWaitingCtl = new qv::profiles::QVWaitingController(this);
    return *rootChangeCheckWaitingCtl;
}

// Shows a warning on the page's window and hands the button answer to callback; an empty callback
// is replaced by one that does nothing. The help link is added only on request, which check does
// for codes it has no case for.
void QVBasicSettingViewController::showError(qv::profiles::QVProfileError::QVEnvErrorCode code,
                                             const QVariantList& arguments, std::function<void(int)> callback,
                                             bool withAccessHelp) {
    qv::profiles::QVProfileError e;
    e.value = code;
    QWidget* link = nullptr;
    if (withAccessHelp) {
        // A new help view for each message; the page keeps it.
        delete accessHelpView_;
        accessHelpView_ = new QVAccessHelpView(this);
        accessHelpView_->hide();
        link = accessHelpView_;
    }
    qv::profiles::QVProfileMessage::showMessage(
        window(), e, arguments, qv::profiles::QVProfileMessage::AlertStyle::Warning,
        callback ? std::move(callback) : [](int) {}, link);
}

void QVBasicSettingViewController::changeFolder() {
    using Env = qv::profiles::QVProfileError::QVEnvErrorCode;
    // The folder check and the move need the daemon, so the change is refused before a panel
    // opens. An unset function counts as not running.
    if (!residentRunning || !residentRunning()) {
        QVLOG_ERROR("the scan daemon does not run: the data folder cannot change");
        showError(Env::innerError, {});
        return;
    }
    // Drops the pick of an earlier attempt, so a cancelled panel leaves no old folder behind.
    chooseFolder.clear();
    if (!window()) {
        QVLOG_ERROR("the Basic page has no window for the folder panel");
        return;
    }
    auto* panel = new QFileDialog(window());
    panel->setObjectName(QStringLiteral("QVPBasicFolderPanel"));
    // The panel is opened without blocking and this method returns at once, so the panel has to
    // delete itself when it closes.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setOption(QFileDialog::ShowDirsOnly);
    panel->setFileMode(QFileDialog::Directory);
    panel->setLabelText(QFileDialog::Accept, localizedString("IDS_SETTING_CHOOSEFILE"));
    // Before the settings arrive, or when the folder is gone, rootFolder is no directory and the
    // panel starts in the documents folder.
    panel->setDirectory(QFileInfo(rootFolder).isDir()
                            ? rootFolder
                            : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    QPointer<QVBasicSettingViewController> self(this);
    connect(panel, &QFileDialog::accepted, this, [self, panel] {
        const QStringList picked = panel->selectedFiles();
        if (!self) return;
        if (picked.isEmpty()) {
            QVLOG_ERROR("the folder panel gave no folder");
            return;
        }
        // The cleaned path drops a trailing slash and "." or ".." parts, since check compares it
        // with rootFolder as plain text.
        self->chooseFolder = QDir::cleanPath(picked.first());
        // Queued so that the panel's own closing is finished before the waiting sheet begins on
        // the same window.
        QMetaObject::invokeMethod(self, &QVBasicSettingViewController::rootFolderCheck, Qt::QueuedConnection);
    });
    panel->open();
}

// Only starts the check. The answer comes back through the state to updateOnMain, which closes the
// sheet on a new result or on a reported error.
void QVBasicSettingViewController::rootFolderCheck() {
    auto& waiting = waitingController();
    if (!waiting.m_bSheetShowing) waiting.beginSheet(window());
    if (const auto store = qv::profiles::ProfileStore::shared())
        store->dispatch(PreferencesMainActionCreator::rootChangeCheck(chooseFolder));
}

// Sorts the result of the folder check into three ways: go on to the access test, take the folder
// over at once, or show why it cannot be used. chooseFolder must still hold the folder that was
// checked.
void QVBasicSettingViewController::check(qint64 errorCode) {
    using Env = qv::profiles::QVProfileError::QVEnvErrorCode;
    // Both values are cleared so that rootChangeIsSuccess cannot act on the answers of an earlier
    // folder change.
    isSaveFolder = false;
    moveData = 0;
    // Codes 17 and 37 both make checkFolderAccess skip the move question. They differ in that 17
    // asks for consent first, while 37 goes straight on like 0.
    hasRelation = errorCode == 17 || errorCode == 37;
    const QVariantList path{chooseFolder};
    QPointer<QVBasicSettingViewController> self(this);
    switch (errorCode) {
    case 0:
    case 37:
        checkFolderAccess(false);
        break;
    case 6:
        showError(Env::invalidPathLength, path);
        break;
    case 7:
        showError(Env::invalidFolder, {});
        break;
    case 9:
        showError(Env::basicFolderNotExist, path);
        break;
    case 14:
        showError(Env::assignedFolder, path);
        break;
    case 15:
        if (chooseFolder == rootFolder) {
            showError(Env::basicFolderSame, path);
        } else if (const auto store = qv::profiles::ProfileStore::shared()) {
            // The folder already holds the suite's data: it is taken over without a move.
            try {
                // The last argument is 0 because no data moves here, the same value
                // rootChangeIsSuccess sends when nothing was moved.
                store->dispatch(PreferencesMainActionCreator::changeCommonData(
                    QStringLiteral("Folder"), QVariant::fromValue(requests::folderOf(chooseFolder)), 0));
            } catch (const std::exception& e) {
                QVLOG_ERROR("check(errorCode:) %s", e.what());
            }
        }
        break;
    case 17:
        showError(Env::basicMoveDataSubFolder, {}, [self](int answer) {
            if (self && answer == qv::profiles::kAlertFirstButtonReturn) self->checkFolderAccess(false);
        });
        break;
    default:
        showError(Env::basicFolderWriteable, path, {}, true);
        break;
    }
}

// Looks at the current folder, not the new one: whether profiles save into it and whether it can
// be read and written. Both answers choose the question, and isHaveAccess also goes along with the
// root change.
void QVBasicSettingViewController::checkFolderAccess(bool isSelDelSyncFiles) {
    using Env = qv::profiles::QVProfileError::QVEnvErrorCode;
    isSaveFolder = isExistInProfiles(rootFolder, QStringLiteral("SaveFolder"));
    const QFileInfo current(rootFolder);
    isHaveAccess = current.isDir() && current.isReadable() && current.isWritable();
    // For a related folder no move is offered, so the change is sent at once with moveData 0.
    if (hasRelation) {
        moveData = 0;
        if (const auto store = qv::profiles::ProfileStore::shared())
            store->dispatch(
                PreferencesMainActionCreator::rootChange(chooseFolder, 0, isHaveAccess, isSelDelSyncFiles));
        return;
    }
    // Missing access is tested first: if the old folder cannot be read and profiles also save into
    // it, the question is still the one about access.
    const Env question = !isHaveAccess  ? Env::basicMoveDataInfoNoAccess
                         : isSaveFolder ? Env::basicMoveDataInfoSubFolder
                                        : Env::basicMoveDataInfo;
    QPointer<QVBasicSettingViewController> self(this);
    showError(question, {}, [self](int answer) {
        if (self) self->MoveDataMsgCallBack(answer);
    });
}

// The second button gives up the change and nothing is dispatched. The first moves the data, and
// any other answer changes the folder without moving, so 1 or 0 goes out with the request.
void QVBasicSettingViewController::MoveDataMsgCallBack(int response) {
    if (response == qv::profiles::kAlertFirstButtonReturn + 1) return;
    moveData = response == qv::profiles::kAlertFirstButtonReturn ? 1 : 0;
    if (const auto store = qv::profiles::ProfileStore::shared())
        store->dispatch(
            PreferencesMainActionCreator::rootChange(chooseFolder, moveData, isHaveAccess, false));
}

// The deletion is dispatched only after the first button; any other answer leaves the data alone.
void QVBasicSettingViewController::delRAWData() {
    QPointer<QVBasicSettingViewController> self(this);
    showError(qv::profiles::QVProfileError::QVEnvErrorCode::rawDataDel, {}, [self](int answer) {
        if (!self || answer != qv::profiles::kAlertFirstButtonReturn) return;
        if (const auto store = qv::profiles::ProfileStore::shared())
            store->dispatch(PreferencesMainActionCreator::rawDataDel());
    });
}

// Last step of the folder change. On success the new folder is saved as a common setting, while
// rootFolder and the label wait for showCommon to bring the stored value.
void QVBasicSettingViewController::rootChangeIsSuccess(bool isChanged) {
    if (!isChanged) {
        txtFolder->setText(rootFolder);
        return;
    }
    // Becomes 1 only if profiles save into the old folder and its data was moved. With
    // isSaveFolder true and moveData 0 it stays 0, as the old files are still where they were.
    const qint64 update = isSaveFolder && moveData == 1 ? 1 : 0;
    if (const auto store = qv::profiles::ProfileStore::shared())
        store->dispatch(PreferencesMainActionCreator::changeCommonData(
            QStringLiteral("Folder"), QVariant::fromValue(requests::folderOf(chooseFolder)), update));
}

} // namespace qv::preferences
