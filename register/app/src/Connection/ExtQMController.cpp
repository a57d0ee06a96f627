#include "Connection/ExtQMController.h"
#include "Connection/ExtFileHander.h"
#include "Connection/LaunchedNotifications.h"
#include "Connection/ProcessController.h"
#include "Connection/QMSettings.h"
#include "Connection/QMStartFiles.h"

#include "ActionImplementFile.h"
#include "DBContentHandle.h"
#include "FileNames.h"
#include "LogText.h"
#include "NotificationController.h"
#include "OCRControllerPro.h"
#include "ScanContentOperate.h"
#include "TaskController.h"
#include "TaskVocabulary.h"

#include "register/files/FileHandler.h"
#include "register/files/FileUtility.h"

#include "QVDBManager/DataStackManager.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QuvindraXPCFrw/QVXPCKeys.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/launch/Launch.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/plist/QtPlist.h"
#include "qv/workspace/Workspace.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <csignal>

namespace qv::reg {

namespace {

// The waits of the quick menu's start and of its end before a reopen, in one-second checks.
constexpr int kLaunchChecks = 6;
constexpr int kQuitChecks = 10;
// How long the notifications a quick menu posted just before it ended may take to arrive.
constexpr int kCloseGraceMs = 500;

QString registeredExecutable(const char* suffix) {
    const auto program =
        qv::launch::Registry::shared().program(QString::fromLatin1(qv::kSuitePrefix) + QLatin1String(suffix));
    return program ? program->executable : QString();
}

std::optional<int64_t> integerOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (!qv::plist::variantIsPlainNumber(v)) return std::nullopt;
    return qv::plist::variantAsInteger(v);
}

std::optional<QString> textOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

bool bothStartFilesExist(const QStringList& paths) {
    return paths.size() >= 2 && QFileInfo(paths[0]).isFile() && QFileInfo(paths[1]).isFile();
}

// Whether `path` lies inside `folder` (whole components, after resolving links).
bool isInside(const QString& path, const QString& folder) {
    const QString p = QFileInfo(path).canonicalFilePath();
    const QString f = QFileInfo(folder).canonicalFilePath();
    return !p.isEmpty() && !f.isEmpty() && p.startsWith(f + u'/');
}

void deleteQuietly(const QStringList& paths) {
    for (const QString& p : paths)
        try {
            FileUtility::deleteItem(p);
        } catch (const FileError&) {
        }
}

} // namespace

QString ExtQMController::actionPickerPath() {
    return registeredExecutable(".ActionPicker");
}

QString ExtQMController::classicQuickMenuPath() {
    return registeredExecutable(".QuvindraQuickMenu");
}

ExtQMController::ExtQMController(const QVariantMap& scanInfo) {
    if (integerOf(scanInfo, "ScanMode") != kScanModeActionPicker) return;
    _extType = ExtType::ActionPickerClassic;
    const auto given = textOf(scanInfo, "ExtAppPath");
    _extAppPath = given && !given->isEmpty() ? actionPickerPath() : classicQuickMenuPath();
    _scanInfo = scanInfo;
    _scanInfoQMLast = scanInfo;
}

ExtQMController::~ExtQMController() {
    removeAllObservers();
    // The start files are read at the quick menu's start and kept for a reopen; they go with the scan.
    if (handOverFolder_) ExtFileHander::removeResultFileSaveFolder(*handOverFolder_);
}

// ---- launch ----

void ExtQMController::launchQMApplication(const std::vector<ActionInfoScanPtr>& objects,
                                          InfoChange infoChangeHandler, Completion completionHandler) {
    _actionInfoList = objects;
    completion_ = std::move(completionHandler);
    infoChange_ = std::move(infoChangeHandler);
    context_ = std::make_unique<QObject>();
    if (!_extAppPath) return extQMFinished(TskErr_ExportExtAppError);
    if (_extAppPath->isEmpty() || !QFileInfo::exists(*_extAppPath))
        return extQMFinished(TskErr_LaunchExtAppNoExist);
    _scanInfoFilePaths.clear();
    if (const auto folder = ExtFileHander::createResultFileSaveFolder()) {
        handOverFolder_ = *folder;
        if (const auto info = writeScanInfoFileForQM(*folder, _scanInfo)) {
            QVLOG_NOTICE("★★★ QM scan information file: %s", qUtf8Printable(*info));
            _scanInfoFilePaths << *info;
            if (const auto result = writeScanResultFileForQM(*folder, _actionInfoList)) {
                QVLOG_NOTICE("★★★ QM summary file: %s", qUtf8Printable(*result));
                _scanInfoFilePaths << *result;
            }
        }
    }
    if (!bothStartFilesExist(_scanInfoFilePaths)) return extQMFinished(TskErr_ExportExtAppError);
    launch();
}

void ExtQMController::launch() {
    const int kind = *_extAppPath == classicQuickMenuPath() ? 0 : 1;
    // A second quick menu is never started.
    if (ProcessController::runningAppPid(kind) > 0) return finishedLaunchQM(0);
    const pid_t p = ProcessController::launchQMApplication(*_extAppPath, _scanInfoFilePaths);
    if (p > 0) return finishedLaunchQM(ChildTerminations::isRunning(p) ? p : 0);
    // Started without a process of ours: the quick menu must show up as running within the wait.
    waitForLaunch(kind, 0);
}

void ExtQMController::waitForLaunch(int kind, int checks) {
    // Checked once a second on the main thread, which goes on serving meanwhile.
    const pid_t found = ProcessController::runningAppPid(kind);
    if (found > 0) return finishedLaunchQM(found);
    if (checks + 1 >= kLaunchChecks) {
        QVLOG_NOTICE("★★★ QM launch failed!");
        return finishedLaunchQM(0);
    }
    QVLOG_NOTICE("★★★ QM is waiting for launch (wait times(%d)!", checks + 1);
    QTimer::singleShot(1000, context_.get(), [this, kind, checks] { waitForLaunch(kind, checks + 1); });
}

void ExtQMController::finishedLaunchQM(pid_t result) {
    _launchPID = result;
    if (result <= 0) {
        // A quick menu that never ran ends the scan as a failed launch, never as a success.
        QVLOG_ERROR("launchQMApplication method return value:%d", int(result));
        return extQMFinished(TskErr_LaunchExtAppError);
    }
    // Listening first: the daemon's word may be what the quick menu waits for.
    listen();
    notifyResidentToCloseWaitWnd();
}

void ExtQMController::listen() {
    listening_ = true;
    observe("QMDoExtApp", [this](const QVariant& u) { extQMDoExtAppCallBack(u); });
    observe("QMDoImgProcess", [this](const QVariant& u) { extQMDoImgProcessCallBack(u); });
    observe("QMDoImgProcess_Cancel", [this](const QVariant&) { extQMDoImgProcessCanceledCallBack(); });
    observe("QMCancelClose", [this](const QVariant& u) { extQMCancelCloseCallBack(u); });
    observe("QMClose", [this](const QVariant& u) { extQMCloseCallBack(u); });
    observe("QMReopen", [this](const QVariant& u) { extQMReopenCallBack(u); });
    QObject::connect(&ChildTerminations::shared(), &ChildTerminations::terminated, context_.get(),
                     [this](pid_t pid, int status) { extQMIsTerminate(pid, status); });
}

void ExtQMController::observe(const QString& name, const std::function<void(const QVariant&)>& handler) {
    if (const auto token = observeLaunchedProgram(
            name, [this] { return listening_; }, [this] { return _launchPID; }, "the quick menu", handler))
        tokens_.push_back(token);
}

void ExtQMController::reply(const QString& name, int64_t code) {
    QString error;
    if (!qv::notify::postNotification(qv::notify::replyName(name), {{"ERROR_CODE", qlonglong(code)}}, &error))
        QVLOG_ERROR("%s not answered: %s", qUtf8Printable(name), qUtf8Printable(error));
}

void ExtQMController::removeAllObservers() {
    listening_ = false;
    for (const auto t : tokens_)
        qv::notify::removeObserver(t);
    tokens_.clear();
    if (context_) QObject::disconnect(&ChildTerminations::shared(), nullptr, context_.get(), nullptr);
}

void ExtQMController::extQMFinished(TaskError code) {
    QVLOG_NOTICE("★★★ QM removeAllObservers!");
    removeAllObservers();
    if (_wait == 1) return;
    if (completion_) {
        const Completion done = completion_; // stays stored: a later end reports again
        done(code, _isQMCancelDel, _QMCloseInfo);
    }
}

void ExtQMController::notifyResidentToCloseWaitWnd() {
    const auto app = ProcessController::applicationAt(_extAppPath.value_or(QString()));
    NotificationController::sendMessage({QLatin1String(qv::xpc::QVXPC_PROCESS_DEVICE)},
                                        {{"ACTION", QStringLiteral("SCAN_REGISTER_APPLAUNCHED")},
                                         {"ScanID", textOf(_scanInfo, "ScanID").value_or(QString())},
                                         {"AppName", QFileInfo(classicQuickMenuPath()).completeBaseName()},
                                         {"AppBundleID", app ? app->bundleId : QString()},
                                         {"AppProcessID", qlonglong(_launchPID)}});
}

// ---- ends of the quick menu ----

void ExtQMController::extQMIsTerminate(pid_t pid, std::optional<int> exitStatus) {
    if (!listening_ || reopening_ || pid != _launchPID) return;
    QVLOG_NOTICE("★★★ QM extQMIsTerminate!");
    if (!exitStatus) return;
    if (*exitStatus != 0) {
        QVLOG_NOTICE("★★★ QM abnormal terminate!");
        _isQMCancelDel = 2;
        extQMFinished(TskErr_OK);
        return;
    }
    QVLOG_NOTICE("★★★ QM normal terminate!");
    // A quick menu that ended normally has sent its close. One that quits right after posting it
    // may be gone before the bus names it as the poster, and then its close is not taken: once the
    // notifications on their way are in, its end closes the run.
    QTimer::singleShot(kCloseGraceMs, context_.get(), [this, pid] {
        if (!listening_ || pid != _launchPID) return;
        QVLOG_NOTICE("★★★ QM ended without a close that could be taken: closed");
        extQMFinished(TskErr_OK);
    });
}

void ExtQMController::extQMCloseCallBack(const QVariant& userInfo) {
    QVLOG_NOTICE("★★★ QM extQMCloseCallBack!");
    _QMCloseInfo =
        userInfo.typeId() == QMetaType::QVariantMap ? std::optional(userInfo.toMap()) : std::nullopt;
    extQMFinished(TskErr_OK);
}

void ExtQMController::extQMCancelCloseCallBack(const QVariant& userInfo) {
    QVLOG_NOTICE("★★★ QM extQMCancelCloseCallBack!");
    const auto del = integerOf(userInfo.toMap(), "DoDelContents");
    TaskError code = TskErr_InvalidParam;
    if (del && *del != 1) {
        _isQMCancelDel = 2;
        return;
    }
    if (del) {
        _isQMCancelDel = 1;
        QStringList items;
        const bool filesOnly = !_actionInfoList.empty() && _actionInfoList.front()->_notRegisterToDazu == 1;
        for (const auto& r : _actionInfoList) {
            if (filesOnly)
                items << r->imagePaths();
            else if (!r->_contentID.isEmpty())
                items << r->_contentID;
        }
        if (items.isEmpty())
            code = TskErr_NoHandleObject;
        else
            code = filesOnly ? ContentOperate::cancelScanToXXX_NotRegister(items)
                             : ContentOperate::cancelScanToXXX(items);
    }
    QVLOG_NOTICE("★★★ QM QMCancelClose_RE with %lld", qlonglong(code));
    reply("QMCancelClose", code);
}

void ExtQMController::extQMReopenCallBack(const QVariant& userInfo) {
    QVLOG_NOTICE("★★★ QM extQMReopenCallBack!");
    if (_launchPID <= 0 || !ChildTerminations::isRunning(_launchPID)) {
        QVLOG_NOTICE("★★★ QM reopen QMApplication is nil!");
        return reply("QMReopen", TskErr_LaunchExtAppError);
    }
    if (::kill(_launchPID, SIGTERM) != 0) {
        QVLOG_NOTICE("★★★ QM reopen terminate failed!");
        return reply("QMReopen", TskErr_LaunchExtAppError);
    }
    // The old quick menu's end is part of the reopen, not an end of the run.
    reopening_ = true;
    waitForQuitThenRelaunch(0, userInfo);
}

void ExtQMController::waitForQuitThenRelaunch(int waited, const QVariant& userInfo) {
    if (ChildTerminations::isRunning(_launchPID)) {
        if (waited >= kQuitChecks) {
            QVLOG_NOTICE("★★★ QM reopen terminate failed!");
            reopening_ = false;
            return reply("QMReopen", TskErr_LaunchExtAppError);
        }
        QVLOG_NOTICE("★★★ QM is waiting for Terminate (wait times(%d)!", waited + 1);
        QTimer::singleShot(1000, context_.get(),
                           [this, waited, userInfo] { waitForQuitThenRelaunch(waited + 1, userInfo); });
        return;
    }
    removeAllObservers();
    reopening_ = false;
    relaunchQMApplication(userInfo);
}

void ExtQMController::relaunchQMApplication(const QVariant& userInfo) {
    if (!_extAppPath) return extQMFinished(TskErr_ExportExtAppError);
    if (!QFileInfo::exists(*_extAppPath)) return extQMFinished(TskErr_LaunchExtAppNoExist);
    if (!bothStartFilesExist(_scanInfoFilePaths)) return extQMFinished(TskErr_ExportExtAppError);
    if (const auto v = integerOf(userInfo.toMap(), "IsUseAI")) {
        for (const QString& p : _scanInfoFilePaths) {
            if (!p.endsWith(QLatin1String("ScanResultForQM.plist"))) continue;
            const QVariant read = qv::plist::readPlist(p);
            if (read.typeId() != QMetaType::QVariantMap) {
                QVLOG_ERROR("Failed to read ScanResultForQM.plist for updating USEAIOCR");
                continue;
            }
            QVariantMap m = read.toMap();
            m.insert(QStringLiteral("IsUseAI"), qlonglong(*v));
            if (qv::plist::writePlist(p, m, qv::plist::Format::Xml))
                QVLOG_NOTICE("Updated USEAIOCR to %lld in ScanResultForQM.plist", qlonglong(*v));
            else
                QVLOG_ERROR("Failed to write USEAIOCR to ScanResultForQM.plist");
        }
    }
    launch();
}

// ---- the user's choice ----

void ExtQMController::doExtAppFailed(TaskError code) {
    QVLOG_NOTICE("★★★ QM QMDoExtApp_RE(extQMDoExtAppErrorFinished with error(%lld) send!", qlonglong(code));
    _isQMCancelDel = 2;
    reply("QMDoExtApp", code);
}

void ExtQMController::extQMDoExtAppCallBack(const QVariant& userInfo) {
    QVLOG_NOTICE("★★★ QM extQMDoExtAppCallBack!");
    if (userInfo.typeId() != QMetaType::QVariantMap) return doExtAppFailed(TskErr_InvalidParam);
    const QVariantMap q = userInfo.toMap();
    // Everything is checked before the choice reaches the scan's records or settings.
    const auto mode = integerOf(q, "ScanMode");
    if (!mode) return doExtAppFailed(TskErr_InvalidParam);
    if (_actionInfoList.empty()) {
        QVLOG_ERROR("★★★ QM the scan has no action records");
        return doExtAppFailed(TskErr_InvalidParam);
    }
    QVariantMap d = q;
    d.insert(QStringLiteral("SendContentCount"), qlonglong(_actionInfoList.size()));
    const auto o = integerOf(_scanInfo, "NotRegisterToDazu");
    const auto n = integerOf(d, "NotRegisterToDazu");
    if (!o || !n) return doExtAppFailed(TskErr_InvalidParam);
    std::optional<QString> oldFolder, newFolder;
    if (*mode == 4 || *mode == 6) {
        oldFolder = textOf(_scanInfo, "SaveFolderPath");
        newFolder = textOf(d, "SaveFolderPath");
        if (!oldFolder || !newFolder) return doExtAppFailed(TskErr_InvalidParam);
        if (*oldFolder == *newFolder) {
            for (const auto& r : _actionInfoList)
                if (!r->_scanData) {
                    QVLOG_ERROR("★★★ QM a record of the scan has no scan data");
                    return doExtAppFailed(TskErr_InvalidParam);
                }
        } else if (!QFileInfo(*newFolder).isDir()) {
            QVLOG_ERROR("★★★ QM the chosen save folder %s is no folder", qUtf8Printable(*newFolder));
            return doExtAppFailed(TskErr_FolderAccessError);
        }
    }
    if (!checkProfileSaveFolderAccess(*mode, d)) {
        QVLOG_NOTICE("★★★ QM Profile save folder has no access!");
        return doExtAppFailed(TskErr_FolderAccessError);
    }

    if (*_extAppPath == actionPickerPath()) updateNewQMSetPlist(q);
    _scanInfoQMLast = q;
    QVLOG_INFO("★★★ QM scanInfoReceived %s", qUtf8Printable(describeForLog(q)));

    if (oldFolder && newFolder) {
        if (*oldFolder == *newFolder) {
            for (const auto& r : _actionInfoList)
                for (const QString& p : r->imagePaths())
                    if (!QFileInfo::exists(p)) {
                        QVLOG_ERROR("%s file not exist!", qUtf8Printable(p));
                        return doExtAppFailed(TskErr_FileNotFound);
                    }
        } else {
            const TaskError moved = convertActionErrorToTaskError(saveFilesToNewSaveFolder(*o, *newFolder));
            if (moved != TskErr_OK) return doExtAppFailed(moved);
        }
    }
    if (*n == 0 && *o == 0) updateScanInfo(d);
    if (*n == 0 && *o == 1) {
        const TaskError registered = registerSavedFiles(*mode, d);
        if (registered != TskErr_OK) return doExtAppFailed(registered);
    }
    if (infoChange_) {
        QVLOG_NOTICE("★★★ QM finisdedDataInfo change by QM callback scanInfo !");
        infoChange_(q);
    }
    if (const QVariant w = d.value("Wait"); qv::plist::variantIsNumber(w))
        _wait = qv::plist::variantAsInteger(w).value_or(0);
    reply("QMDoExtApp", TskErr_OK);
    if (*mode == int64_t(ExtType::SaveToDocuments)) {
        showScanFilesInDoc();
        return;
    }
    QVLOG_NOTICE("★★★ QM newTaskScan start!");
    isWantToFinishScan = false;
    d.insert(QStringLiteral("ActionDatasAfterTAMARACK"), actionRecordsToVariant(_actionDatasAfterTAMARACK));
    d.insert(QStringLiteral("ScanDataOrigin"), actionRecordsToVariant(_actionInfoList));
    d.insert(QStringLiteral("isFromQM"), 1);
    // The scan's own closing information names it; the quick menu's copy cannot redirect the
    // hand-back to another scan.
    for (const char* key : {"ACTION", "ScanID", "LastContent"})
        if (_scanInfo.contains(QLatin1String(key))) d.insert(QLatin1String(key), _scanInfo.value(key));
    // After this handler: the hand-back may end the scan, and with it this connection.
    qv::mainQueueAsync([d] { TaskController::shared().newTaskScan(d); });
}

bool ExtQMController::checkProfileSaveFolderAccess(int64_t scanMode,
                                                   const QVariantMap& scanInfoFromQM) const {
    if (scanMode == int64_t(ExtType::NormalAppExt)) {
        const QVariant f = scanInfoFromQM.value("ExtAppExportFormat");
        if (!qv::plist::variantIsNumber(f)) return true;
        const int64_t format = qv::plist::variantAsInteger(f).value_or(-1);
        if (format < 0 || format > 2) return true;
    }
    const auto folder = textOf(_scanInfo, "SaveFolderPath");
    if (!folder) return false;
    return FileUtility::checkOS1015AccessForDazu(*folder, true, FileUtility::isNetWorkPath(*folder));
}

ActionErr ExtQMController::saveFilesToNewSaveFolder(int64_t notRegisterToDazu, const QString& folder) {
    QStringList copies;
    QStringList moved; // originals to remove once every copy is made
    std::vector<std::pair<std::shared_ptr<ScanData>, QString>> placed;
    const auto fail = [&](ActionErr code) {
        deleteQuietly(copies);
        return code;
    };
    for (const auto& r : _actionInfoList) {
        if (!r->_scanData) {
            QVLOG_ERROR("scanData情報エラー");
            return fail(ActErr_InfoError);
        }
        // The title becomes a file name inside the chosen folder: the name rule holds here too.
        const auto title = Common::getTitle(r->_title);
        if (!title || title->isEmpty() || !checkFileNameValid(*title)) {
            QVLOG_ERROR("title情報エラー");
            return fail(ActErr_InfoError);
        }
        const bool custom = r->_customFigure != -1;
        const bool caseSensitive = checkIsSystemCaseSensitive(folder);
        QStringList registered;
        std::optional<int64_t> base;
        if (custom) {
            registered = FileUtility::getRegisteredSubNamesInFolder(folder, caseSensitive);
        } else {
            base = FileUtility::getMaxSNUnderDesFolder(*title, folder, std::nullopt, {});
            if (!base) {
                QVLOG_ERROR("目標フォルダ読み取り失敗、連番情報を獲得失敗");
                return fail(ActErr_FolderAccessError);
            }
            if (*base < -1) {
                QVLOG_ERROR("連番情報異常");
                return fail(ActErr_FileNameSuccessionFail);
            }
        }
        int k = 1;
        for (const auto& s : *r->_scanData) {
            if (!s || s->imgPath.isEmpty()) continue;
            if (!QFileInfo::exists(s->imgPath)) return fail(ActErr_FileAccessError);
            const QFileInfo src(s->imgPath);
            QString name =
                custom ? FileUtility::getNewFileNameForCustom(*title, int32_t(r->_customFigure), src.suffix(),
                                                              registered, folder, caseSensitive)
                       : FileUtility::getNewFileNameWithTitle(src.fileName(), *title, int32_t(*base + k));
            ++k;
            const QString dest = QDir(folder).filePath(name);
            const ActionErr copied = FileHandler::copyFileWithoutLengthCheck(s->imgPath, dest);
            if (copied != ActErr_OK) return fail(copied);
            copies << dest;
            placed.emplace_back(s, dest);
            if (custom) registered << (caseSensitive ? name : name.toLower());
            if (notRegisterToDazu != 0) moved << s->imgPath;
        }
    }
    deleteQuietly(moved);
    // Moved files are the scan's files now: the records name them where they went.
    if (notRegisterToDazu != 0)
        for (const auto& [page, path] : placed)
            page->imgPath = path;
    _newSaveFilePaths << copies;
    return ActErr_OK;
}

void ExtQMController::updateScanInfo(const QVariantMap& q) {
    const auto mode = integerOf(q, "ScanMode");
    if (!mode || *mode == int64_t(ExtType::NotExt) || *mode == int64_t(ExtType::SaveToDocuments)) return;
    QVariantList changed;
    auto* stack = qv::db::DataStackManager::shared();
    for (const auto& r : _actionInfoList) {
        if (!stack || r->_contentID.isEmpty()) continue;
        QVariantMap saved;
        try {
            stack->performAndWait([&](qv::db::TransactionContext& t) {
                DBContentHandle::updateScanInfoAfterQM(t, r->_contentID, q, saved);
            });
            if (!saved.isEmpty()) changed << saved;
        } catch (const std::exception& e) {
            QVLOG_NOTICE("updateScanInfoAfterQM catch exception. %s", e.what());
        }
    }
    NotificationController::sendMessage({QLatin1String(qv::xpc::QVXPC_PROCESS_DAZU)},
                                        {{"ACTION", QStringLiteral("ACTION_CONTENT_INFO_CHANGE")},
                                         {"FROMSCAN", true},
                                         {"ISARRAY", true},
                                         {"INFO", changed}});
}

QStringList ExtQMController::filesToShow() const {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const auto saved = textOf(_scanInfo, "SaveFolderPath");
    if (saved && QDir::cleanPath(*saved) == QDir::cleanPath(documents)) {
        QStringList out;
        for (const auto& r : _actionInfoList)
            for (const QString& p : r->imagePaths())
                if (QFileInfo::exists(p)) out << p;
        return out;
    }
    return _newSaveFilePaths;
}

void ExtQMController::showScanFilesInDoc() {
    const QStringList files = filesToShow();
    if (files.isEmpty()) return;
    QTimer::singleShot(1000, context_.get(), [files] {
        std::vector<std::string> list;
        for (const QString& p : files)
            list.push_back(p.toStdString());
        std::string error;
        if (!qv::workspace::revealInFileManager(list, &error))
            QVLOG_WARN("the saved files could not be shown: %s", error.c_str());
    });
}

QVariantMap ExtQMController::convertFinishedDatasToDictionary(const QVariantList& contentsInfo) {
    return {{"ACTION", QStringLiteral("ACTION_SCAN_FILE_ADD")},
            {"FROMSCAN", true},
            {"ISARRAY", true},
            {"INFO", contentsInfo},
            {"ERROR_CODE", 0}};
}

// ---- registering a scan saved as files only ----

namespace {

// Collects the recognition entries of the contents registered for the quick menu's choice.
class RecognitionEntries : public ActionImplementDelegate {
public:
    explicit RecognitionEntries(QString scanID) : scanID_(std::move(scanID)) {}
    QVariantList entries;
    void actionWillDoOCR(const std::optional<QVariantList>& infoList) override {
        for (const QVariant& v : infoList.value_or(QVariantList())) {
            QVariantMap e = v.toMap();
            if (e.value("_contentType").toString() == u"Photo") continue;
            e.insert("_sessionID", scanID_);
            entries << e;
        }
    }
    void actionProgress(int64_t, int64_t) override {}
    void actionProgressWithData(int64_t, int64_t, const std::optional<QVariantMap>&) override {}
    void occuredActionError(ActionErr, int64_t, const QVariant&) override {}
    void contentRegisterFinished(const QVariant&) override {}
    void actionFinished(const QVariant&) override {}
    void cancelFinished(ActionErr, const QVariant&) override {}
    void errorHandleFinished(ActionErr, const QVariant&) override {}
    void actionWasCanceled(const QVariant&) override {}
    void actionWasPaused(const QVariant&) override {}

private:
    QString scanID_;
};

} // namespace

TaskError ExtQMController::registerSavedFiles(int64_t scanMode, const QVariantMap& d) {
    const bool useAI = integerOf(d, "IsUseAI") == 1;
    const bool home = scanMode == int64_t(ExtType::NotExt);
    const auto folder = textOf(d, "SaveFolderPath");
    RecognitionEntries recognition(textOf(_scanInfo, "ScanID").value_or(QString()));
    QVariantList contents;
    QStringList registeredIDs;
    bool partial = false;
    for (const auto& r : _actionInfoList) {
        bool missing = false;
        for (const auto& s : r->_scanData.value_or(ScanDataList()))
            if (s && !s->imgPath.isEmpty() && !QFileInfo::exists(s->imgPath)) missing = true;
        // Each content is registered from a copy of its record: one that fails leaves its record
        // as it was.
        const auto c = r->deepCopy();
        c->_notRegisterToDazu = 0;
        c->_scanMode = scanMode;
        if (folder &&
            (scanMode == int64_t(ExtType::CloudAppSyncExt) || scanMode == int64_t(ExtType::SaveToDocuments)))
            c->_saveFolderPath = *folder;
        if (useAI && c->_ocrLanguage != kNoOcrLanguage && c->_contentType != kContentPhoto &&
            (c->_titleType == 1 || c->_titleType == 2 || c->_searchType != 0))
            c->_isNeedAIOCRAfterReg = true;
        bool done = false;
        if (!missing) {
            ActionImplementFile executor(int64_t(FileActionType::ScanAdd));
            executor.delegate = &recognition;
            executor._parameter = QVariant::fromValue(c);
            done = executor.doActionFromQM(home);
        }
        if (!done) {
            QVLOG_ERROR("★★★ QM registering content %s failed", qUtf8Printable(r->_contentID));
            if (contents.isEmpty()) return TskErr_DBProcess;
            partial = true;
            break;
        }
        *r = *c;
        contents << r->_outContent;
        registeredIDs << r->_contentID;
    }
    NotificationController::sendMessage({QLatin1String(qv::xpc::QVXPC_PROCESS_DAZU)},
                                        convertFinishedDatasToDictionary(contents));
    std::vector<OCRInfoPtr> entries;
    for (const QVariant& v : recognition.entries)
        if (auto e = OCRInfo::fromTaskEntry(v.toMap())) entries.push_back(e);
    if (!entries.empty()) {
        OCRControllerPro::shared().appendOCRInfoToOCRList(entries);
        OCRControllerPro::shared().startOCR();
    }
    if (home) {
        const auto notice = TaskController::createRegistedFileInfos(registeredIDs);
        QTimer::singleShot(100, context_.get(), [notice] { ProcessController::launchDazuProcess(notice); });
    }
    return partial ? TskErr_DBProcess : TskErr_OK;
}

// ---- image processing ----

void ExtQMController::extQMDoImgProcessCallBack(const QVariant& userInfo) {
    QVLOG_NOTICE("★★★ QM extQMDoImgProcessCallBack!");
    const auto fail = [this](TaskError code) {
        QVLOG_NOTICE("★★★ QM QMDoImgProcess_RE(extQMDoImgProcessErrorFinished with error(%lld) send!",
                     qlonglong(code));
        reply("QMDoImgProcess", code);
    };
    const auto settings = textOf(userInfo.toMap(), "QvhImgScanSettingsForISV");
    // The settings file must be one the quick menu wrote among its hand-over files.
    if (!settings || !isInside(*settings, ExtFileHander::resultFileBaseFolder()))
        return fail(TskErr_InvalidParam);
    for (const auto& r : _actionInfoList)
        for (const QString& p : r->imagePaths())
            if (!QFileInfo::exists(p)) return fail(TskErr_FileNotFound);
    // The run answers the quick menu itself; its contents travel with the next choice.
    std::weak_ptr<int> alive = alive_;
    OCRControllerPro::shared().startTAMARACK(*settings,
                                             [this, alive](const std::vector<ActionInfoScanPtr>& a) {
                                                 if (alive.lock()) _actionDatasAfterTAMARACK = a;
                                             });
}

void ExtQMController::extQMDoImgProcessCanceledCallBack() {
    OCRControllerPro::shared().cancelTAMARACK();
    reply("QMDoImgProcess_Cancel", TskErr_OK);
}

} // namespace qv::reg
