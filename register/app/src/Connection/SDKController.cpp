/*
 * Hands the result of a scan to another program and follows that program to its end.
 * extSDKApplication picks the export by _extType, launches the program with the files and then
 * either completes at once or, when _wait is 1, leaves the completion stored by waitForProgram.
 * While waiting_ is set, the program's notifications are applied to _actionInfoList and _state,
 * and the end of the child with pid _launchPID closes the wait in extAppIsTerminate. Both ways of
 * finishing move the completion out of completion_ before running it, so it is called at most once
 * for a hand-over.
 */
#include "Connection/SDKController.h"
#include "Connection/LaunchedNotifications.h"
#include "Connection/ProcessController.h"

#include "LogText.h"
#include "TaskController.h"

#include "NotificationController.h"

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QuvindraXPCFrw/QVXPCKeys.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/plist/QtPlist.h"
#include "qv/workspace/Workspace.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <mutex>

namespace qv::reg {

namespace {

// Guards g_opener, which setHomeOpener replaces and the timer in show reads later.
std::mutex g_openerMutex;
SDKController::HomeOpener g_opener;

QString suiteId(const char* suffix) {
    return QString::fromLatin1(qv::kSuitePrefix) + QLatin1String(suffix);
}

void revealFiles(const QStringList& paths) {
    std::vector<std::string> list;
    for (const QString& p : paths)
        list.push_back(p.toStdString());
    std::string error;
    if (!qv::workspace::revealInFileManager(list, &error))
        QVLOG_WARN("the files could not be shown: %s", error.c_str());
}

// None stands for a missing key as well as for a value of another type, so a caller can tell "not
// given" from 0.
std::optional<int64_t> numberOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (!qv::plist::variantIsNumber(v)) return std::nullopt;
    return qv::plist::variantAsInteger(v);
}

std::optional<QString> textOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

// Empty without a path, for a path that names no application, and for a desktop entry, which
// carries no bundle identifier. The callers then treat the program as an ordinary one.
QString bundleIdAt(const std::optional<QString>& path) {
    if (!path || path->isEmpty()) return {};
    const auto app = ProcessController::applicationAt(*path);
    return app ? app->bundleId : QString();
}

bool isOneOf(const QString& bundleId, std::initializer_list<const char*> suffixes) {
    for (const char* s : suffixes)
        if (bundleId == suiteId(s)) return true;
    return false;
}

} // namespace

QVariant actionRecordsToVariant(const std::vector<ActionInfoScanPtr>& records) {
    QVariantList list;
    for (const auto& r : records)
        list << QVariant::fromValue(r);
    return list;
}

// Elements that are null or of another type are dropped, so the result can be shorter than the
// list that actionRecordsToVariant was given.
std::vector<ActionInfoScanPtr> actionRecordsFromVariant(const QVariant& value) {
    std::vector<ActionInfoScanPtr> out;
    for (const QVariant& v : value.toList())
        if (const auto r = v.value<ActionInfoScanPtr>()) out.push_back(r);
    return out;
}

SDKController::SDKController() = default;

// The whole dictionary is kept in _scanInfo for later lookups. Without a ScanMode of 0 to 4 or 7
// the constructor stops there and the other settings keep their defaults. Apart from Wait, each
// further number is taken only within its accepted values: a CardDataFileFormat of 3, for example,
// leaves the default in place.
SDKController::SDKController(const QVariantMap& scanInfos) : _scanInfo(scanInfos) {
    const auto mode = numberOf(scanInfos, "ScanMode");
    if (!mode || !((*mode >= 0 && *mode <= 4) || *mode == 7)) return;
    _extType = ExtType(*mode);
    if (const auto p = textOf(scanInfos, "SDKScanSettingsPath")) {
        const QVariant settings = qv::plist::readPlist(*p);
        if (settings.typeId() == QMetaType::QVariantMap) _extResultInfo = settings.toMap();
    }
    _extAppPath = textOf(scanInfos, "ExtAppPath");
    if (const auto v = numberOf(scanInfos, "ExtAppResultFileType"); v && (*v == 0 || *v == 1))
        _extAppResultFileType = *v;
    if (const auto v = numberOf(scanInfos, "ExtAppExportFormat"); v && *v >= 0 && *v <= 5)
        _extAppExportFormat = ExportFormat(*v);
    if (const auto v = numberOf(scanInfos, "Wait")) _wait = *v;
    if (const auto v = numberOf(scanInfos, "CardDataFileFormat"); v && (*v == 2 || *v == 1 || *v == -1))
        _cardDataFileFormat = *v;
    if (const auto v = numberOf(scanInfos, "CardDataFileOption"); v && (*v == 0 || *v == 1))
        _cardDataFileOption = *v;
    if (const auto v = numberOf(scanInfos, "CardDataPassApp"); v && (*v == 0 || *v == 1))
        _cardDataPassApp = *v;
    if (const auto v = numberOf(scanInfos, "CardImageFileFormat"); v && *v >= 0 && *v <= 2)
        _cardImageFileFormat = *v;
    _actionDatasAfterTAMARACK = actionRecordsFromVariant(scanInfos.value("ActionDatasAfterTAMARACK"));
    if (const QVariant isv = scanInfos.value("ISVInfo"); isv.typeId() == QMetaType::QVariantMap)
        _isvInfo = isv.toMap();
    _actionDatasOrigin = actionRecordsFromVariant(scanInfos.value("ScanDataOrigin"));
    // A true value counts only when it is stored as a number; text leaves the flag false.
    isFromQM = qv::plist::variantAsBool(scanInfos.value("isFromQM")).value_or(false) &&
               qv::plist::variantIsNumber(scanInfos.value("isFromQM"));
}

// The observers' handlers capture this, so they have to be removed before the members go. The
// connection to ChildTerminations ends with its context object, terminations_.
SDKController::~SDKController() {
    stopObserving();
}

// Keeps the order of the records and of their images. A path whose file is gone is left out; when
// none remains, the empty list makes extSDKApplication report TskErr_ExportExtAppError.
QStringList SDKController::imagePathList(bool sdkPaths) const {
    QStringList out;
    for (const auto& r : _actionInfoList) {
        if (!r || !r->_scanData) continue;
        for (const auto& d : *r->_scanData) {
            if (!d) continue;
            const QString& p = sdkPaths ? d->imgSDKPath : d->imgPath;
            if (!p.isEmpty() && QFileInfo::exists(p)) out << p;
        }
    }
    return out;
}

// _hasTempFile tells whether the files lie in a folder made for this hand-over. When it is set,
// finishedLaunchExtApp has the parent folder of the first file removed, so it must be false
// whenever the scan's own images are handed over.
std::optional<QStringList> SDKController::createNormalAppExportFiles() {
    switch (_extAppExportFormat) {
    case ExportFormat::PDFandJPEG:
    case ExportFormat::PDF:
    case ExportFormat::JPEG:
        QVLOG_INFO("【Scan連携】Normal App Export, use image file");
        _hasTempFile = false;
        return imagePathList(false);
    case ExportFormat::vCard:
    case ExportFormat::UnicodeVCard:
    case ExportFormat::contentXML: {
        QVLOG_INFO("【Scan連携】Normal App Export, use data file");
        _hasTempFile = true;
        return ExtFileHander::createExtDataFile_Scan(_actionInfoList, _extAppExportFormat);
    }
    // No file is made for this format here; extSDKApplication turns the missing list into
    // TskErr_ExportExtAppError.
    case ExportFormat::ResultFile:
        return std::nullopt;
    }
    return std::nullopt;
}

// Result file type 0 hands over the images themselves. Otherwise one result file is written into a
// new folder, and the bundle of the first record's _extAppPath, not of the controller's own,
// selects how its dictionary is built.
std::optional<QStringList> SDKController::createExtAppExportFiles_Dazu() {
    if (_extAppResultFileType == 0) {
        QVLOG_INFO("【Dazu連携】ScanXXX App Export, use image file");
        _hasTempFile = false;
        return imagePathList(false);
    }
    QVLOG_INFO("【Dazu連携】ScanXXX App Export, use result file");
    if (!_extResultInfo) return std::nullopt;
    const CardDataOption option{_cardDataFileFormat, _cardDataFileOption, _cardDataPassApp,
                                _cardImageFileFormat};
    // Once this folder exists, each exit without a written result file has to remove it again, as
    // no program will be tied to it.
    const auto folder = ExtFileHander::createResultFileSaveFolder();
    _hasTempFile = true;
    if (!folder) return std::nullopt;
    if (_actionInfoList.empty()) {
        ExtFileHander::removeResultFileSaveFolder(*folder);
        return std::nullopt;
    }
    const QString id = _actionInfoList.front() ? bundleIdAt(_actionInfoList.front()->_extAppPath) : QString();
    std::optional<QVariantMap> result;
    // id is empty when the first record is null, so a match here also means that front() may be
    // dereferenced. For a folder launcher whose record has another _notRegisterToDazu value, the
    // later tests decide.
    if (id == QLatin1String(qv::kFolderLauncherBundleId) && _actionInfoList.front()->_notRegisterToDazu == 1)
        result = ExtFileHander::createSTFNotRegResultDicInfo(*_extResultInfo, _actionInfoList);
    else if (id == suiteId(".ScanToQVDazu"))
        result = ExtFileHander::createQVDazuResultDicInfo(*_extResultInfo, _actionInfoList);
    else if (id == suiteId(".QBOBridge"))
        result = ExtFileHander::createQBOResultDicInfo(*_extResultInfo, _actionInfoList);
    else if (isOneOf(id, {".HandOffTeams", ".HandOffSlack", ".HandOffApp", ".HandOffOneNote",
                          ".HandOffSharePointOnline", ".HandOffNotion"}))
        result = ExtFileHander::createSTFNotRegResultDicInfo(*_extResultInfo, _actionInfoList);
    else if (isOneOf(id, {".WordBridge", ".ExcelBridge", ".PowerPointBridge"}))
        result = ExtFileHander::createSTWEPResultDicInfoScan(*_extResultInfo, _actionInfoList, id, isFromQM);
    else
        result = ExtFileHander::createSDKResultDicInfo(*_extResultInfo, _actionInfoList, *folder, option,
                                                       ExtType::NotExt);
    if (result)
        if (const auto written = ExtFileHander::writeExtResultFile(*folder, *result))
            return QStringList{*written};
    // Reached both when no dictionary could be built and when writing it failed.
    ExtFileHander::removeResultFileSaveFolder(*folder);
    return std::nullopt;
}

// The result file goes into the first record's own _sdkSaveFolderPath, so without that folder
// there is no export. _hasTempFile stays false, which keeps finishedLaunchExtApp from removing
// that folder after a failed launch or at the program's end.
std::optional<QStringList> SDKController::createExtAppExportFiles_SDK() {
    _hasTempFile = false;
    if (_extAppResultFileType == 1) {
        QVLOG_INFO("【SDK連携】SDK App Export, use result file");
        if (!_extResultInfo || _actionInfoList.empty() || !_actionInfoList.front() ||
            !_actionInfoList.front()->_sdkSaveFolderPath)
            return std::nullopt;
        const CardDataOption option{_cardDataFileFormat, _cardDataFileOption, _cardDataPassApp,
                                    _cardImageFileFormat};
        const QString folder = *_actionInfoList.front()->_sdkSaveFolderPath;
        const auto result = ExtFileHander::createSDKResultDicInfo(*_extResultInfo, _actionInfoList, folder,
                                                                  option, ExtType::SDKAppExt);
        if (!result) return std::nullopt;
        if (const auto written = ExtFileHander::writeExtResultFile_SDK(folder, *result))
            return QStringList{*written};
        return std::nullopt;
    }
    QVLOG_INFO("【SDK連携】SDK App Export, use image file");
    return imagePathList(true);
}

// The kind comes before the bundle: for SDKAppExt the identifier is not looked up at all. A
// program without a bundle identifier ends up with launchExtApplication.
pid_t SDKController::launch(const QStringList& files) {
    const QString path = _extAppPath.value_or(QString());
    if (_extType == ExtType::SDKAppExt) return ProcessController::launchSDKApplication(path, files);
    const QString id = bundleIdAt(_extAppPath);
    if (isOneOf(id, {".HandOffTeams", ".HandOffSlack", ".HandOffApp", ".HandOffOneNote",
                     ".HandOffSharePointOnline", ".HandOffNotion", ".PartnerBridge", ".WordBridge",
                     ".ExcelBridge", ".PowerPointBridge"}))
        return ProcessController::launchOfficeBridgeProcess(path, files);
    return ProcessController::launchExtApplication(path, files);
}

// Each way out before the launch goes through extAppFinished, so the completion also runs for a
// refused hand-over. WithoutLaunch 1 reports success before any file is made or the path is looked
// at.
void SDKController::extSDKApplication(const std::vector<ActionInfoScanPtr>& objects, Completion completion) {
    _actionInfoList = objects;
    completion_ = std::move(completion);
    if (numberOf(_scanInfo, "WithoutLaunch") == 1) return extAppFinished(TskErr_OK);
    if (!_extAppPath) return extAppFinished(TskErr_ExportExtAppError);
    // A desktop entry can be given by an id that is no path on disk, so applicationAt is asked
    // before the program is refused as missing.
    if (!QFileInfo::exists(*_extAppPath) && !ProcessController::applicationAt(*_extAppPath))
        return extAppFinished(TskErr_LaunchExtAppNoExist);
    std::optional<QStringList> files;
    switch (_extType) {
    case ExtType::NormalAppExt:
        files = createNormalAppExportFiles();
        break;
    case ExtType::DazuAppExt:
        files = createExtAppExportFiles_Dazu();
        break;
    case ExtType::SDKAppExt:
        files = createExtAppExportFiles_SDK();
        if (files && !files->isEmpty()) _extResultFilePath = files->front();
        break;
    case ExtType::IsvServiceExt:
        files = ExtFileHander::createIsvServiceExtFiles(_actionInfoList, _actionDatasOrigin, _isvInfo);
        break;
    // The remaining kinds export and launch nothing and count as done.
    default:
        return extAppFinished(TskErr_OK);
    }
    // An empty list counts as a failed export too, so the program is not started without files.
    if (!files || files->isEmpty()) return extAppFinished(TskErr_ExportExtAppError);
    _launchPID = launch(*files);
    finishedLaunchExtApp(*files);
}

// Sorts the launcher's result. With 0 nothing runs, so a folder made for the hand-over is removed
// at once and an error reported. -1 is logged but completes as success, without a wait. Any other
// value is taken as the child's pid: the folder's removal is tied to it, the resident process is
// told, and the wait begins if _wait is 1.
void SDKController::finishedLaunchExtApp(const QStringList& files) {
    if (_launchPID == 0) {
        if (!files.isEmpty() && _hasTempFile)
            ExtFileHander::removeResultFileSaveFolder(QFileInfo(files.front()).path());
        return extAppFinished(TskErr_LaunchExtAppError);
    }
    if (_launchPID == -1) {
        QVLOG_ERROR("launchExtApplication method return value:%d", int(_launchPID));
        return extAppFinished(TskErr_OK);
    }
    // A hand-over folder goes with the program it was made for.
    if (_hasTempFile && !files.isEmpty())
        ExtFileHander::removeWhenEnded(QFileInfo(files.front()).path(), _launchPID);
    // Has to follow the launch, because the message carries the pid.
    notifyResidentToCloseWaitWnd();
    if (_wait != 1) return extAppFinished(TskErr_OK);
    // The program's end reaches the connection from the launcher's reaping of its children.
    terminations_ = std::make_unique<QObject>();
    // terminations_ is the context object of the connection, so resetting it in extAppFinished is
    // enough to disconnect.
    QObject::connect(&ChildTerminations::shared(), &ChildTerminations::terminated, terminations_.get(),
                     [this](pid_t pid, int status) { extAppIsTerminate(pid, status); });
    Completion done = std::exchange(completion_, {});
    // Connected before the main thread runs again: an end already reaped is still delivered.
    waitForProgram(bundleIdAt(_extAppPath), _launchPID, std::move(done));
}

// Texts missing from the scan information are sent as empty strings, so the message has the same
// keys each time.
void SDKController::notifyResidentToCloseWaitWnd() {
    NotificationController::sendMessage({QLatin1String(qv::xpc::QVXPC_PROCESS_DEVICE)},
                                        {{"ACTION", QStringLiteral("SCAN_REGISTER_APPLAUNCHED")},
                                         {"ScanID", textOf(_scanInfo, "ScanID").value_or(QString())},
                                         {"AppName", textOf(_scanInfo, "ExtAppName").value_or(QString())},
                                         {"AppBundleID", bundleIdAt(_extAppPath)},
                                         {"AppProcessID", qlonglong(_launchPID)}});
}

// Waiting, the observers and the connection are shut down first, so nothing more is taken in for a
// finished hand-over. With no completion left, a repeated call ends there. _state is reset only
// after its flags were passed on, so the completion must not destroy this object.
void SDKController::extAppFinished(TaskError code) {
    waiting_ = false;
    stopObserving();
    terminations_.reset();
    if (!completion_) return;
    const Completion done = std::exchange(completion_, {});
    done(code, _state.isNotShowFinishedMsg, _state.isCancelDel);
    _state.isCancelDel = 0;
    _state.isNotShowFinishedMsg = false;
}

void SDKController::setHomeOpener(HomeOpener opener) {
    std::lock_guard lock(g_openerMutex);
    g_opener = std::move(opener);
}

// waiting_ and _launchPID are passed as functions, so they yield the values of the moment they are
// asked for, not those at registration. A failed registration only sets observeFailed_; observers
// made earlier stay in place.
void SDKController::observe(const QString& name, const std::function<void(const QVariant&)>& handler) {
    const auto token = observeLaunchedProgram(
        name, [this] { return waiting_; }, [this] { return _launchPID; }, "the program", handler);
    if (token)
        tokens_.push_back(token);
    else
        observeFailed_ = true;
}

// The answer goes out under the name that replyName derives from the request. A failed post is
// logged and does not end the wait.
void SDKController::reply(const QString& name, const QVariantMap& userInfo) {
    QString error;
    if (!qv::notify::postNotification(qv::notify::replyName(name), userInfo, &error))
        QVLOG_ERROR("%s not answered: %s", qUtf8Printable(name), qUtf8Printable(error));
}

void SDKController::show(const SendToChangeOutcome& outcome) {
    switch (outcome.show) {
    case SendToChangeOutcome::Show::Nothing:
        return;
    case SendToChangeOutcome::Show::FileManager:
        revealFiles(outcome.filePaths);
        return;
    case SendToChangeOutcome::Show::HomeApplication: {
        // Built now and copied into the timer's lambda, which uses nothing of this object; the
        // controller may be gone when the timer fires.
        const auto notice = TaskController::createRegistedFileInfos(outcome.contentIDs);
        // The program hears its answer first; the home application opens a moment later.
        QTimer::singleShot(100, [notice] {
            // Copied under the lock but called outside it, so an opener that calls setHomeOpener
            // does not block on the mutex.
            HomeOpener opener;
            {
                std::lock_guard lock(g_openerMutex);
                opener = g_opener;
            }
            if (opener)
                opener(notice);
            else
                ProcessController::launchDazuProcess(notice);
        });
        return;
    }
    }
}

// Sets pid, completion and waiting_ before the first observer is registered, since the observers
// consult them. Only the notifications belonging to the bundle are observed; for an unlisted or
// empty identifier there are none, and the wait simply lasts until extAppIsTerminate. False means
// that at least one registration failed, but the wait is on all the same.
bool SDKController::waitForProgram(const QString& bundleId, pid_t pid, Completion completion) {
    bundleId_ = bundleId;
    _launchPID = pid;
    completion_ = std::move(completion);
    waiting_ = true;
    observeFailed_ = false;
    // The reply carries error codes as well and leaves before anything is shown; only TskErr_OK
    // leads on to show.
    const auto answer = [this](const QString& name, const SendToChangeOutcome& out) {
        if (out.hasReply) reply(name, {{"ERROR_CODE", qlonglong(out.code)}});
        if (out.code == TskErr_OK) show(out);
    };
    // Takes note of the deleted files without answering the program.
    const auto deletedFiles = [this](const QVariant& u) { takeDeletedFiles(u, _actionInfoList, _state); };
    if (bundleId == QLatin1String(qv::kFolderLauncherBundleId)) {
        observe("STFContentInfoChange", [this, answer](const QVariant& u) {
            answer("STFContentInfoChange", applySTFContentInfoChange(u, _actionInfoList));
        });
        observe("STFCancelClose", [this, answer](const QVariant& u) {
            answer("STFCancelClose", applyCancelClose(u, _actionInfoList, _state, true));
        });
        observe("STMFDeletedFiles", deletedFiles);
        // Only a question: the program gets the result of the check under its own key, and neither
        // the records nor _state are passed in.
        observe("STFContentSaveFolderTypeCheck", [this](const QVariant& u) {
            reply("STFContentSaveFolderTypeCheck", {{"isFolderManaged", qlonglong(saveFolderTypeCheck(u))}});
        });
    } else if (bundleId == QLatin1String(qv::kPrintLauncherBundleId)) {
        observe("STPCancelClose", [this, answer](const QVariant& u) {
            answer("STPCancelClose", applyCancelClose(u, _actionInfoList, _state, false));
        });
    } else if (bundleId == QLatin1String(qv::kMailLauncherBundleId)) {
        observe("STMCancelClose", [this, answer](const QVariant& u) {
            answer("STMCancelClose", applyCancelClose(u, _actionInfoList, _state, false));
        });
        observe("STMFDeletedFiles", deletedFiles);
    } else if (bundleId == suiteId(".ScanToQVDazu")) {
        observe("STQVDazuContentInfoChange", [this, answer](const QVariant& u) {
            answer("STQVDazuContentInfoChange", applySTQVDazuContentInfoChange(u, _actionInfoList));
        });
        observe("STQVDazuCancelClose", [this, answer](const QVariant& u) {
            answer("STQVDazuCancelClose", applyCancelClose(u, _actionInfoList, _state, false));
        });
        observe("STMFDeletedFiles", deletedFiles);
    } else if (bundleId == suiteId(".QBOBridge")) {
        observe("STQBOContentInfoChange", [this, answer](const QVariant& u) {
            answer("STQBOContentInfoChange", applySTQBOContentInfoChange(u, _actionInfoList));
        });
        observe("STQBOCancelClose", [this, answer](const QVariant& u) {
            answer("STQBOCancelClose", applySTQBOCancelClose(u, _actionInfoList, _state));
        });
        // Unlike the notifications that go through answer, this one gets no reply, and its outcome
        // is passed to show whatever its code.
        observe("STQBOExitClose", [this](const QVariant& u) { show(applySTQBOExitClose(u)); });
        observe("STMFDeletedFiles", deletedFiles);
    }
    return !observeFailed_;
}

// Clearing the tokens lets this run repeatedly: extAppFinished or extAppIsTerminate may have been
// here before the destructor calls it again.
void SDKController::stopObserving() {
    for (const auto t : tokens_)
        qv::notify::removeObserver(t);
    tokens_.clear();
}

// ChildTerminations tells the end of each child of the engine, so other pids are ignored, as is
// anything after waiting_ is cleared. A non-zero status, such as 143 for a child killed by SIGTERM
// (128 + 15), sets isCancelDel to 2 before the completion sees it. Without a status the flag stays
// as it is, but no edit task follows either.
void SDKController::extAppIsTerminate(pid_t pid, std::optional<int> exitStatus) {
    if (!waiting_ || pid != _launchPID) return;
    if (exitStatus && *exitStatus != 0) {
        _state.isCancelDel = 2;
        QVLOG_NOTICE("★★★ ScanToEdit abnormal terminate!");
    }
    // The wait is closed before the completion runs, so the program's late notifications no longer
    // find it open.
    waiting_ = false;
    stopObserving();
    if (completion_) {
        const Completion done = std::exchange(completion_, {});
        done(TskErr_OK, _state.isNotShowFinishedMsg, _state.isCancelDel);
    }
    // Only these two flags are cleared; whatever else _state holds is still there for
    // scanEditAfterSendTo below.
    _state.isCancelDel = 0;
    _state.isNotShowFinishedMsg = false;
    if (!exitStatus || *exitStatus != 0) return;
    QVLOG_NOTICE("★★★ ScanToEdit normal terminate!");
    // Only after exit status 0, and only for these three programs, can the records lead to an edit
    // task. scanEditAfterSendTo may still return none, and then nothing is queued.
    const bool edits = bundleId_ == QLatin1String(qv::kFolderLauncherBundleId) ||
                       bundleId_ == QLatin1String(qv::kMailLauncherBundleId) ||
                       bundleId_ == suiteId(".ScanToQVDazu");
    if (!edits) return;
    if (const auto request = scanEditAfterSendTo(_actionInfoList, _state))
        TaskController::shared().newTaskScanEdit(*request);
}

} // namespace qv::reg
