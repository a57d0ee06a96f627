/*
 * Hands scanned records to a separate Office helper process picked by scan format and turns the
 * documents it reports into updated, optionally registered, records. A run starts in
 * launchOfficeApp, which writes a hand-over plist and starts the helper; finishedLaunchOffice then
 * subscribes to the helper's notifications and to its termination. A report changes the records
 * but does not end the run: the completion is called from extOfficeFinished, after a failed launch
 * or once the helper process has ended. Until then _appLaunchRes, _successedActionInfoList and
 * convertedSources_ carry the outcome between the handlers.
 */
#include "Connection/ExtOfficeController.h"
#include "Connection/ExtFileHander.h"
#include "Connection/LaunchedNotifications.h"
#include "Connection/ProcessController.h"

#include "ActionImplementFile.h"
#include "LogText.h"
#include "NotificationController.h"
#include "OCRControllerPro.h"
#include "TaskController.h"

#include "register/files/FileUtility.h"

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QuvindraXPCFrw/QVXPCKeys.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/launch/Launch.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTimer>

namespace qv::reg {

namespace {

// One row per supported format. The suffix is appended to kSuitePrefix to form the helper's bundle
// id; change, cancel and close are the notification names the helper reports under, and also the
// names from which the replies are derived.
struct OfficeHelper {
    int64_t format;
    const char* suffix;
    const char* extension;
    const char* change;
    const char* cancel;
    const char* close;
};

constexpr OfficeHelper kHelpers[] = {
    {7, ".WordBridge", "docx", "WordDoChange", "WordCancelClose", "WordClose"},
    {8, ".ExcelBridge", "xlsx", "ExcelDoChange", "ExcelCancelClose", "ExcelClose"},
    {9, ".PowerPointBridge", "pptx", "PPTDoChange", "PPTCancelClose", "PPTClose"},
};

// The returned pointer refers to the static table, so callers may keep it. An unlisted format
// gives nullptr, which the public lookups turn into an empty string.
const OfficeHelper* helperOf(int64_t format) {
    for (const auto& h : kHelpers)
        if (h.format == format) return &h;
    return nullptr;
}

// Leaves the meaning of an unusable value to the caller: ScanMode falls back to 0, while ErrorCode
// and NotRegisterToDazu make the whole report invalid.
std::optional<int64_t> integerOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (!qv::plist::variantIsPlainNumber(v)) return std::nullopt;
    return qv::plist::variantAsInteger(v);
}

// Resolves symlinks in the folder part only, so two spellings of one directory compare equal:
// /a/b/x.docx gives the real path of /a/b. A folder that does not exist gives an empty string, so
// callers must rule out two empty results matching.
QString canonicalFolderOf(const QString& path) {
    return QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
}

} // namespace

QString ExtOfficeController::helperBundleId(int64_t scanFormat) {
    const auto* h = helperOf(scanFormat);
    return h ? QString::fromLatin1(qv::kSuitePrefix) + QLatin1String(h->suffix) : QString();
}

// Goes through the bundle id to the launch registry. An unknown format and an unregistered helper
// both give an empty path, which launchOfficeApp reports as TskErr_LaunchExtAppNoExist.
QString ExtOfficeController::helperPath(int64_t scanFormat) {
    const QString id = helperBundleId(scanFormat);
    if (id.isEmpty()) return {};
    const auto program = qv::launch::Registry::shared().program(id);
    return program ? program->executable : QString();
}

QString ExtOfficeController::officeExtension(int64_t scanFormat) {
    const auto* h = helperOf(scanFormat);
    return h ? QString::fromLatin1(h->extension) : QString();
}

ExtOfficeController::ExtOfficeController(const QVariantMap& scanInfos)
    : _scanInfo(scanInfos), _scanMode(integerOf(scanInfos, "ScanMode").value_or(0)) {}

// The hand-over folder lives as long as this object, not just until the helper ends, unless
// launchOfficeApp has already removed it.
ExtOfficeController::~ExtOfficeController() {
    removeAllObservers();
    if (handOverFolder_) ExtFileHander::removeResultFileSaveFolder(*handOverFolder_);
}

// ---- launch ----

void ExtOfficeController::launchOfficeApp(const std::vector<ActionInfoScanPtr>& objects,
                                          const QVariantList& filePathsDicArr, Completion completionHandler) {
    _actionInfoList = objects;
    filePathsDicArr_ = filePathsDicArr;
    completion_ = std::move(completionHandler);
    context_ = std::make_unique<QObject>();
    // The object owns itself from here until extOfficeFinished, because the notification and
    // termination handlers capture a bare this. It must therefore already be held by a shared_ptr
    // when launched; otherwise shared_from_this throws.
    self_ = shared_from_this();
    if (!objects.empty() && objects.front()) {
        // The first record decides the helper for the whole batch. With format 8, for example, the
        // Excel row supplies the path, the bundle id and the three notification names.
        if (const auto* h = helperOf(objects.front()->_scanFormat)) {
            _extAppPath = helperPath(h->format);
            _bundleId = helperBundleId(h->format);
            _notifiationCB = QLatin1String(h->change);
            _notifiationCancel = QLatin1String(h->cancel);
            _notifiationClose = QLatin1String(h->close);
        }
    }
    if (_extAppPath.isEmpty() || !QFileInfo::exists(_extAppPath))
        return extOfficeFinished(TskErr_LaunchExtAppNoExist);
    const auto folder = ExtFileHander::createResultFileSaveFolder();
    if (!folder) return extOfficeFinished(TskErr_ExportExtAppError);
    handOverFolder_ = *folder;
    std::optional<QString> plist;
    if (!objects.empty())
        plist = ExtFileHander::writeExtResultFile(
            *folder, ExtFileHander::createSTWEPResultDicInfoOffice(objects, filePathsDicArr));
    if (!plist) {
        // Resetting the member after the removal keeps the destructor from removing the same
        // folder again.
        ExtFileHander::removeResultFileSaveFolder(*folder);
        handOverFolder_.reset();
        return extOfficeFinished(TskErr_ExportExtAppError);
    }
    // Listening first: a helper may report at once.
    listening_ = true;
    _launchPID = ProcessController::launchOfficeBridgeProcess(_extAppPath, {*plist});
    finishedLaunchOffice();
}

void ExtOfficeController::finishedLaunchOffice() {
    if (_launchPID <= 0 || !ChildTerminations::isRunning(_launchPID)) {
        // A helper that never ran ends the scan as a failed launch, never as a success.
        QVLOG_ERROR("launchOfficeApp method return value:%lld", qlonglong(_launchPID));
        return extOfficeFinished(TskErr_LaunchExtAppError);
    }
    NotificationController::sendMessage({QLatin1String(qv::xpc::QVXPC_PROCESS_DEVICE)},
                                        {{"ACTION", QStringLiteral("SCAN_REGISTER_APPLAUNCHED")},
                                         {"ScanID", _scanInfo.value("ScanID").toString()},
                                         {"AppName", QStringLiteral("OfficeChangeLaunch")},
                                         {"AppBundleID", _bundleId},
                                         {"AppProcessID", qlonglong(_launchPID)}});
    observe(_notifiationCB, [this](const QVariant& u) { appDoChangeCallBack(u, false); });
    observe(_notifiationClose, [this](const QVariant& u) { appDoChangeCallBack(u, true); });
    observe(_notifiationCancel, [this](const QVariant&) { appCancelClose(); });
    // Using context_ as the receiver lets removeAllObservers drop the connection, and destroying
    // context_ drops it too.
    QObject::connect(&ChildTerminations::shared(), &ChildTerminations::terminated, context_.get(),
                     [this](pid_t pid, int status) { extAppIsTerminate(pid, status); });
    // A helper that ended before the watch was in place.
    if (!ChildTerminations::isRunning(_launchPID)) extAppIsTerminate(_launchPID, std::nullopt);
}

void ExtOfficeController::observe(const QString& name, const std::function<void(const QVariant&)>& handler) {
    // The listening state and the pid are passed as callables, so they are read when asked for
    // rather than frozen at subscription. A token is kept only if one was returned, since
    // removeAllObservers hands each stored token back.
    if (const auto token = observeLaunchedProgram(
            name, [this] { return listening_; }, [this] { return _launchPID; }, "the office helper", handler))
        tokens_.push_back(token);
}

void ExtOfficeController::removeAllObservers() {
    // Cleared first, so extAppIsTerminate ignores anything that still arrives. The method can run
    // repeatedly, as it does from extOfficeFinished and then the destructor; context_ is null if
    // nothing was launched.
    listening_ = false;
    for (const auto t : tokens_)
        qv::notify::removeObserver(t);
    tokens_.clear();
    if (context_) QObject::disconnect(&ChildTerminations::shared(), nullptr, context_.get(), nullptr);
}

// ERROR_CODE is 0 for rejected reports as well: the reply only acknowledges receipt, and the
// outcome travels through _appLaunchRes.
void ExtOfficeController::reply(const QString& name) {
    QString error;
    if (!qv::notify::postNotification(qv::notify::replyName(name), {{"ERROR_CODE", 0}}, &error))
        QVLOG_ERROR("%s not answered: %s", qUtf8Printable(name), qUtf8Printable(error));
}

// ---- the helper's report ----

std::optional<QString> ExtOfficeController::plannedDesPath(const QString& srcPath) const {
    // No matching entry gives nullopt, while an entry without a DesPath gives an empty string; the
    // caller rejects both.
    for (const QVariant& v : filePathsDicArr_) {
        const QVariantMap m = v.toMap();
        if (m.value("SrcPath").toString() == srcPath) return m.value("DesPath").toString();
    }
    return std::nullopt;
}

// Ends the handling of a report that yields no documents. The code is only logged; the completion
// later sees _appLaunchRes 1 and an empty list, once the helper process has ended.
void ExtOfficeController::extOfficeDoExtAppFinished(int64_t code, bool closeVariant) {
    QVLOG_NOTICE("★★★ (%s with error(%lld) send!",
                 closeVariant ? "extOfficeDoExtAppErrorFinished" : "extOfficeDoExtAppFinished",
                 qlonglong(code));
    QVLOG_INFO("Register ---> ScanTo");
    _appLaunchRes = 1;
    _successedActionInfoList.clear();
    reply(closeVariant ? _notifiationClose : _notifiationCB);
}

void ExtOfficeController::appDoChangeCallBack(const QVariant& userInfo, bool closeVariant) {
    const QString answer = closeVariant ? _notifiationClose : _notifiationCB;
    if (reported_) {
        // One report per run: a second one changes nothing.
        QVLOG_WARN("%s after the helper's report ignored", qUtf8Printable(answer));
        return reply(answer);
    }
    // Set before any validation, so a rejected report also uses up the single chance, whether it
    // came as change or close.
    reported_ = true;
    const QVariantMap info = userInfo.toMap();
    const auto errorCode = integerOf(info, "ErrorCode");
    if (!errorCode) return extOfficeDoExtAppFinished(TskErr_InvalidParam, closeVariant);
    // ErrorCode 1 ends the handling without looking at FilesDic, and is logged as TskErr_OK rather
    // than as an invalid report.
    if (*errorCode == 1) return extOfficeDoExtAppFinished(TskErr_OK, closeVariant);
    const QVariant filesValue = info.value("FilesDic");
    QVariantList filesDic;
    // The value must be a list of maps holding only strings. The type ids are compared because
    // toList and toMap quietly return empty containers for other types.
    bool wellFormed = filesValue.typeId() == QMetaType::QVariantList;
    for (const QVariant& e : filesValue.toList()) {
        if (e.typeId() != QMetaType::QVariantMap) wellFormed = false;
        for (const QVariant& x : e.toMap())
            if (x.typeId() != QMetaType::QString) wellFormed = false;
        filesDic << e;
    }
    if (!wellFormed || filesDic.isEmpty())
        return extOfficeDoExtAppFinished(TskErr_InvalidParam, closeVariant);
    // Checked before any record is touched, because a report without a usable flag is rejected as
    // a whole.
    const auto notRegister = integerOf(_scanInfo, "NotRegisterToDazu");
    if (!notRegister) return extOfficeDoExtAppFinished(TskErr_InvalidParam, closeVariant);

    QStringList sources;
    for (const QVariant& e : filesDic)
        if (e.toMap().contains("SrcPath")) sources << e.toMap().value("SrcPath").toString();
    std::vector<ActionInfoScanPtr> converted;
    for (const auto& r : _actionInfoList.value_or(std::vector<ActionInfoScanPtr>())) {
        // One record without scan data rejects the entire report, even if the helper never
        // mentioned that record.
        if (!r || !r->_scanData || r->_scanData->empty() || !r->_scanData->front())
            return extOfficeDoExtAppFinished(TskErr_InvalidParam, closeVariant);
        const QString p = r->_scanData->front()->imgPath;
        // Records the helper left out are skipped, not failed: their paths stay as they were and
        // they do not reach the success list.
        if (!sources.contains(p)) continue;
        QString des;
        for (const QVariant& e : filesDic)
            if (e.toMap().value("SrcPath").toString() == p) {
                des = e.toMap().value("DesPath").toString();
                break;
            }
        if (!des.isEmpty()) {
            // The document must be a file the helper made in the folder it was given for it.
            const auto planned = plannedDesPath(p);
            const QFileInfo fi(des);
            // isFile makes sure the reported document exists, so its canonical folder is not empty
            // and cannot match a planned folder that is missing. If the plan was /out/a.docx, a
            // reported /out/b.docx passes, while /tmp/a.docx rejects the report.
            if (!fi.isFile() || fi.isSymLink() || !planned || planned->isEmpty() ||
                canonicalFolderOf(des) != canonicalFolderOf(*planned)) {
                QVLOG_ERROR("%s is no document the helper made for %s", qUtf8Printable(des),
                            qUtf8Printable(p));
                return extOfficeDoExtAppFinished(TskErr_InvalidParam, closeVariant);
            }
        }
        converted.push_back(r);
    }
    // Only now that the whole report holds do the records change.
    for (const auto& r : converted) {
        const QString p = r->_scanData->front()->imgPath;
        for (const QVariant& e : filesDic)
            if (e.toMap().value("SrcPath").toString() == p) {
                r->_scanData->front()->imgPath = e.toMap().value("DesPath").toString();
                break;
            }
    }
    // The scanned PDF of a record goes once its document is safe: in place, or registered.
    QHash<const ActionInfo_SCAN*, QString> sourceOf;
    for (const auto& r : converted)
        for (const QVariant& e : filesDic)
            if (const QVariantMap m = e.toMap();
                m.value("DesPath").toString() == r->_scanData->front()->imgPath) {
                sourceOf.insert(r.get(), m.value("SrcPath").toString());
                break;
            }
    _successedActionInfoList = converted;
    QVariantList finished;
    for (const auto& r : _successedActionInfoList)
        finished << QVariant::fromValue(r);
    TaskController::shared().setTaskInfoAfterOffice(
        {{"FINISHEDACTIONS", finished}, {"FilesAfterOffice", filesDic}});

    // Zero means the records are registered here; any other value skips registration, the OCR
    // queue and the launch that follows.
    if (*notRegister == 0) {
        QVariantList contents;
        for (const auto& r : _successedActionInfoList) {
            ActionImplementFile executor(int64_t(FileActionType::ScanAdd));
            executor.delegate = this;
            executor._parameter = QVariant::fromValue(r);
            // Set before doActionOffice because actionWillDoOCR stamps _scanID into the entries it
            // collects. A record without an id leaves the previous value in place.
            if (r->_scanID && !r->_scanID->isEmpty()) _scanID = *r->_scanID;
            // The first failure stops the loop and the hand-back to TaskController. Sources of
            // records added earlier are already in convertedSources_; those of this record and
            // later ones are not, so their PDFs are kept.
            if (!executor.doActionOffice()) {
                QVLOG_INFO("Register ---> ScanTo");
                reply(answer);
                _registerFailed = true;
                QVariantMap error{{"ACTION", QStringLiteral("SCAN_REGISTER_ERROR")},
                                  {"ScanID", _scanInfo.value("ScanID").toString()},
                                  {"ERROR_CODE", qlonglong(TskErr_DBProcess)}};
                const auto& first = _actionInfoList->front();
                if (first->_workingPath) error.insert("WorkingPath", *first->_workingPath);
                NotificationController::sendErrorMessage({QLatin1String(qv::xpc::QVXPC_PROCESS_DEVICE)},
                                                         error);
                if (registerErrorHandler) registerErrorHandler();
                return;
            }
            contents << r->_outContent;
            convertedSources_ << sourceOf.value(r.get());
        }
        NotificationController::sendMessage({QLatin1String(qv::xpc::QVXPC_PROCESS_DAZU)},
                                            {{"ACTION", QStringLiteral("ACTION_SCAN_FILE_ADD")},
                                             {"FROMSCAN", true},
                                             {"ISARRAY", true},
                                             {"INFO", contents},
                                             {"ERROR_CODE", 0}});
        // OCR starts only after every record was added, since a failure in the loop returns before
        // this point.
        std::vector<OCRInfoPtr> entries;
        for (const QVariant& v : _taskOCRInfoList)
            if (auto e = OCRInfo::fromTaskEntry(v.toMap())) entries.push_back(e);
        if (!entries.empty()) {
            OCRControllerPro::shared().appendOCRInfoToOCRList(entries);
            OCRControllerPro::shared().startOCR();
        }
        if (_scanMode == 0) launchDazuProcess();
    }
    if (*notRegister != 0)
        for (const auto& r : _successedActionInfoList)
            if (!r->_scanData->front()->imgPath.isEmpty()) convertedSources_ << sourceOf.value(r.get());
    QVLOG_INFO("Register ---> ScanTo");
    reply(answer);
    const QVariantMap office{
        {"ScanMode", qlonglong(_scanMode)}, {"FINISHEDACTIONS", finished}, {"FilesAfterOffice", filesDic}};
    // After this handler: the hand-back ends the scan.
    qv::mainQueueAsync([office] { TaskController::shared().newTaskOffice(office); });
}

void ExtOfficeController::appCancelClose() {
    // Marks the run as reported, so a later change or close report is answered but no longer
    // processed.
    reported_ = true;
    QVLOG_INFO("Register ---> ScanTo");
    reply(_notifiationCancel);
    _appLaunchRes = 2;
}

void ExtOfficeController::actionWillDoOCR(const std::optional<QVariantList>& infoList) {
    if (!infoList) return;
    for (const QVariant& v : *infoList) {
        QVariantMap e = v.toMap();
        // Photo entries are not queued for OCR. The others are copied with the current _scanID
        // added as their session.
        if (e.value("_contentType").toString() == u"Photo") continue;
        e.insert("_sessionID", _scanID);
        _taskOCRInfoList << e;
    }
}

void ExtOfficeController::launchDazuProcess() {
    QStringList ids;
    for (const auto& r : _successedActionInfoList)
        ids << r->_contentID;
    const auto path = TaskController::createRegistedFileInfos(ids);
    // The path is captured by value, so the delayed call does not need this object's members; if
    // context_ is destroyed within the 100 ms, the launch does not happen.
    QTimer::singleShot(100, context_.get(), [path] { ProcessController::launchDazuProcess(path); });
}

// ---- the helper's end ----

void ExtOfficeController::extAppIsTerminate(pid_t pid, std::optional<int> exitStatus) {
    // The signal covers other child processes too, hence the pid test. The listening test makes a
    // second notice for the same helper harmless.
    if (!listening_ || pid != _launchPID) return;
    // A non-zero exit overrides an earlier result: a good report with exit 0 gives 0, the same
    // report with exit 3 gives 1, a cancel with exit 0 gives 2. An unknown status is not counted
    // as a failure.
    if (exitStatus && *exitStatus != 0) _appLaunchRes = 1;
    // A helper that ended without a word made nothing.
    if (!reported_ && _appLaunchRes == 0) _appLaunchRes = 1;
    extOfficeFinished(TskErr_OK);
}

void ExtOfficeController::extOfficeFinished(int64_t code) {
    removeAllObservers();
    // The scanned PDFs the helper made its documents of are temporary; those of records it did not
    // convert stay in the office folder, so nothing scanned is lost.
    const QString office =
        QFileInfo(FileUtility::managedContentFolder() + QStringLiteral("OfficeBackUP")).canonicalFilePath();
    // Deletes only files lying directly in the OfficeBackUP folder. Without the empty test, a
    // missing office folder would match a source whose own folder is missing.
    for (const QString& src : convertedSources_)
        if (!office.isEmpty() && canonicalFolderOf(src) == office) QFile::remove(src);
    const auto keep = self_; // the completion may drop the owner's reference
    self_.reset();
    if (completion_) {
        // Moved out and cleared before the call, so a second pass through here cannot run the
        // completion again.
        const Completion done = std::move(completion_);
        completion_ = nullptr;
        done(code, _appLaunchRes, _successedActionInfoList);
    }
}

} // namespace qv::reg
