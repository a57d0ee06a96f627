#include "AppDelegate.h"
#include "ScanContentOperate.h"
#include "ScanRecovery.h"

#include "AIController.h"
#include "ContentPDFReplace.h"
#include "DBController.h"
#include "EngineTypes.h"
#include "ExtFileHander.h"
#include "FeedBackController.h"
#include "FolderOperate.h"
#include "LanguageCodes.h"
#include "NotificationController.h"
#include "OCRControllerPro.h"
#include "ProcessLock.h"
#include "RawDataWatcher.h"
#include "TaskInfoFromDazu.h"
#include "TaskManagerFileSync.h"
#include "TaskManagerTypeChange.h"

#include "QVDBManager/ItemKeys.h"
#include "QVDBManager/Resources.h"
#include "QVDispatch/DrainQueues.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QuvindraXPCFrw/QVXPCKeys.h"
#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/TestSwitches.h"
#include "qv/launch/Launch.h"
#include "qv/plist/QtPlist.h"
#include "register/files/FileHandler.h"
#include "register/files/ZipHandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStandardPaths>

#include <atomic>
#include <csignal>
#include <memory>
#include <thread>

namespace qv::reg {

namespace {

// The programs the engine launches by bundle identifier: the entries of QV_LAUNCH_REGISTRY, and the
// home application and the send-to launchers beside the engine unless an entry names them.
void registerCompanionPrograms() {
    auto& registry = qv::launch::Registry::shared();
    QString error;
    if (!registry.loadFromEnvironment(&error)) QVLOG_ERROR("%s", qPrintable(error));
    if (!registry.program(QLatin1String(kHomeAppBundleId)))
        registry.setProgram({QLatin1String(kHomeAppBundleId),
                             QCoreApplication::applicationDirPath() + QStringLiteral("/QuvindraDazuMain"),
                             {},
                             QLatin1String(qv::xpc::QVXPC_PROCESS_DAZU)});
    // The send-to launchers the exports start, beside the engine.
    qv::launch::addSendLaunchers(registry, QCoreApplication::applicationDirPath());
}

QString suiteSupport() {
    return QString::fromStdString(qv::paths::suiteSupportDir());
}

QString documentsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

bool isDirectory(const QString& path) {
    return QFileInfo(path).isDir();
}

// The engine's language for the store's localised texts.
QString localizedText(const QString& key) {
    if (key != QLatin1String("IDS_AppLanguage")) return key;
    switch (QLocale::system().language()) {
    case QLocale::Japanese:
        return QStringLiteral("japanese");
    case QLocale::French:
        return QStringLiteral("french");
    case QLocale::German:
        return QStringLiteral("german");
    case QLocale::Italian:
        return QStringLiteral("italian");
    case QLocale::Portuguese:
        return QStringLiteral("portuguese");
    case QLocale::Spanish:
        return QStringLiteral("spanish");
    case QLocale::Russian:
        return QStringLiteral("russian");
    case QLocale::Korean:
        return QStringLiteral("korean");
    case QLocale::Dutch:
        return QStringLiteral("dutch");
    case QLocale::Polish:
        return QStringLiteral("polish");
    case QLocale::Arabic:
        return QStringLiteral("arabic");
    case QLocale::Chinese:
        return QLocale::system().script() == QLocale::TraditionalChineseScript ? QStringLiteral("zh_TW")
                                                                               : QStringLiteral("zh_CN");
    default:
        return QStringLiteral("english");
    }
}

// The thread of the resumption of unfinished work, started once the bus connection stands.
std::thread& resumption() {
    static std::thread thread;
    return thread;
}

} // namespace

QString AppDelegate::dbVersionPlistPath() {
    return DBVersion_PLIST_FILE_PATH();
}

QString AppDelegate::registeredNoticeFolder() {
    return suiteSupport() + QStringLiteral("/RegisterNotices");
}

QString AppDelegate::managerInstallingMarkerPath() {
    // The older manager's installer leaves its marker among the user's small temporary files.
    return QString::fromStdString(qv::paths::runtimeDir()) + u'/' + QLatin1String(qv::kSuitePrefix) +
           QStringLiteral(".ManagerInfoForDazu.plist");
}

StartOutcome AppDelegate::applicationWillFinishLaunching() {
    std::signal(SIGPIPE, SIG_IGN);
    qv::db::AppLanguage::setLocalizedTextProvider(localizedText);
    // The store answers the home check's content and user-folder look-ups and the language tables
    // the recognition languages; the home and user folder tests answer as the check's defaults do.
    ValidationLookups lookups;
    lookups.isContentObjID = DBController::isContentObjID;
    lookups.isUserFolderAdded = DBController::isUserFolderAdded;
    lookups.isOCRLanguage = isOCRLanguage;
    lookups.isReceiptOCRLanguage = isReceiptOCRLanguage;
    lookups.isInvalidDazuFolder = FileHandler::isInvalidDazuFolder;
    lookups.isInvalidUserFolder = FileHandler::isInvalidUserFolder;
    TaskInfoFromDazu::setDefaultLookups(lookups);
    // Free file names count what the store registers in a folder, not only what is on disk; home
    // and user folder proposals are judged against the recorded home and root folders.
    DBController::installStoreNameLookups();
    // Tests of the program give the free space of every volume (bytes), as a full disk cannot be
    // made on demand; without it the file system's own figure counts.
    if (const QByteArray free =
            QByteArray::fromStdString(qv::testswitches::testSwitchOr(qv::testswitches::kFreeSpace));
        !free.isEmpty()) {
        bool ok = false;
        const qint64 bytes = free.toLongLong(&ok);
        if (ok) FileHandler::setFreeSpaceReader([bytes](const QString&) { return int64_t(bytes); });
    }
    // They also stop an export or import at a content of their choice: a full disk after so many
    // archived contents, or a hold after so many handled ones until the home application pauses
    // or cancels the run.
    if (const QByteArray full = QByteArray::fromStdString(
            qv::testswitches::testSwitchOr(qv::testswitches::kDiskFullAfterContents));
        !full.isEmpty())
        ZipHandler::setDiskFullAfterContents(full.toLongLong());
    if (const QByteArray hold =
            QByteArray::fromStdString(qv::testswitches::testSwitchOr(qv::testswitches::kHoldAfterContents));
        !hold.isEmpty())
        FolderOperate::setHoldAfterContents(hold.toLongLong());
    // A folder update's n-th item held, after its progress report, until its cancel.
    if (const QByteArray hold =
            QByteArray::fromStdString(qv::testswitches::testSwitchOr(qv::testswitches::kHoldSyncItem));
        !hold.isEmpty())
        TaskManagerFileSync::setHoldAtItem(hold.toLongLong());
    // A clock that moves on by the given milliseconds at each reading, so that the progress of
    // long runs can be followed however fast the machine is.
    if (const QByteArray step =
            QByteArray::fromStdString(qv::testswitches::testSwitchOr(qv::testswitches::kClockStepMs));
        !step.isEmpty()) {
        const int64_t ms = step.toLongLong();
        FolderOperate::setClock([ms, now = std::make_shared<std::atomic<int64_t>>(0)] { return *now += ms; });
    }

    if (QFileInfo::exists(managerInstallingMarkerPath())) {
        QVLOG_ERROR("Manager installing, terminate app!!");
        return StartOutcome::ManagerInstalling;
    }

    const QVariant versionFile = qv::plist::readPlist(dbVersionPlistPath());
    if (versionFile.typeId() == QMetaType::QVariantMap) {
        const QVariant v = versionFile.toMap().value(QStringLiteral("DBVersion"));
        if (qv::plist::variantIsInteger(v)) DBVersionInPlist = v.toLongLong();
    }
    if (DBVersionInPlist >= 2) {
        QVLOG_ERROR("The version of existed db is larger, terminate app!!");
        return StartOutcome::NewerStore;
    }

    iProcessLock = TryProcessLock();
    if (iProcessLock < 0) {
        QVLOG_ERROR("Multi Launching, terminate app!!");
        return StartOutcome::MultiLaunching;
    }

    QDir(registeredNoticeFolder()).removeRecursively();
    return StartOutcome::Serving;
}

StartOutcome AppDelegate::applicationDidFinishLaunching() {
    QVLOG_INFO("applicationDidFinishLaunching start");
    // The search assistant's database is checked before the engine shows itself on the bus, so that
    // an engine that cannot serve never registers.
    if (!AIController::shared().m_initSuccess) {
        QVLOG_ERROR("AI init error, terminate app!!");
        return StartOutcome::AIInitError;
    }
    // File changes a kill interrupted are rolled back or finished before any new request is taken.
    if (FileJournal* journal = engineJournal()) {
        const int done = recoverFileJournal(*journal);
        if (done != 0) QVLOG_NOTICE("file journal recovery: %d", done);
        if (const int back = recoverTypeChangeBatches(); back != 0)
            QVLOG_NOTICE("unfinished type changes taken back: %d", back);
    }
    // Hand-over folders of an earlier run are stale: no program of that run reads them any more.
    ExtFileHander::purgeStaleFolders();
    registerCompanionPrograms();
    // A registration killed before its journal row leaves the per-content folders it made.
    FileHandler::removeEmptyManagedContentFolders();
    // The home folder exists before the engine shows itself on the bus: a scan started as soon as
    // the engine is there checks that its save folder can be written, and on a fresh home that
    // folder is this one.
    prepareDazuFolder();
    // Before the first request, so that the folder list never answers without the home folder.
    DBController::listDazuFolderAtTopLevel();
    NotificationController::connectXPCService([] {
        // Runs after this start-up has returned, so the resumption never precedes the housekeeping.
        qv::mainQueueAsync([] { resumption() = std::thread(checkAllContentStatus); });
    });
    writeDBVersion();
    RawDataWatcher::shared().start();
    QVLOG_INFO("applicationDidFinishLaunching end");
    return StartOutcome::Serving;
}

void AppDelegate::prepareDazuFolder() {
    const QString documents = documentsFolder();
    const QString localizedName = documents + QStringLiteral("/QuvindraDazu.localized");
    const QString defaultName = documents + QStringLiteral("/Quvindra Zove folder");
    if (const auto recorded = DBController::getDazuFolderPath()) {
        const QString& h = *recorded;
        if (isDirectory(h)) return;
        bool ok = QDir().mkpath(h);
        if (ok && h == localizedName) {
            const QString marker = QString::fromStdString(qv::paths::resourceDir("QvhRegister")) +
                                   QStringLiteral("/QuvindraDazu.localized/.localized");
            ok = QFile::copy(marker, h + QStringLiteral("/.localized"));
        }
        if (!ok) QVLOG_ERROR("Create default path on system failed");
        return;
    }
    if (!isDirectory(defaultName)) {
        if (!QFileInfo(documents).isWritable() && QFileInfo::exists(documents))
            QVLOG_ERROR("Documents folder has no writable right.");
        if (!QDir().mkpath(defaultName) || !isDirectory(defaultName)) {
            // A folder that could not be made is not recorded: the engine would file into nothing.
            QVLOG_ERROR("Create default path on system failed");
            return;
        }
    }
    if (!DBController::createDazuFolder(defaultName)) QVLOG_ERROR("Create default path in DataBase failed");
}

void AppDelegate::writeDBVersion() {
    const QString path = dbVersionPlistPath();
    if (QFileInfo::exists(path) && DBVersionInPlist == 1) return;
    QDir().mkpath(QFileInfo(path).path());
    bool ok = false;
    const QByteArray data =
        qv::plist::toPlistData(QVariantMap{{"DBVersion", qint64(1)}}, qv::plist::Format::Xml, &ok);
    QSaveFile out(path);
    if (ok && out.open(QIODevice::WriteOnly) && out.write(data) == data.size()) out.commit();
}

bool AppDelegate::createDazuFolderForOSElCapitan(const QString& dazuFolderPath, QString* error) {
    const QStringList parts = QDir::cleanPath(dazuFolderPath).split(u'/', Qt::SkipEmptyParts);
    QString prefix;
    QString firstCreated;
    for (const QString& part : parts) {
        prefix += u'/' + part;
        if (isDirectory(prefix)) continue;
        if (!QDir().mkdir(prefix)) {
            if (error) *error = prefix + QStringLiteral(" create failed.");
            if (!firstCreated.isEmpty()) QDir(firstCreated).removeRecursively();
            return false;
        }
        if (firstCreated.isEmpty()) firstCreated = prefix;
    }
    return true;
}

void AppDelegate::checkAllContentStatus() {
    QVLOG_INFO("checkAllContentStatus start");
    // Scans an earlier run did not store, and that the scan daemon has given up, are offered again.
    offerEndedScans();
    // The recognition an earlier run left had its working folders; what it did not finish starts
    // again below in new ones.
    OCRControllerPro::removeLeftWorkingFolders();
    // Contents whose recognition an earlier run left unfinished go back to the recognition queue.
    const std::vector<OCRInfoPtr> ocrInfos = DBController::getAllOCRingContentOCRInfos();
    // A cloud recognition of an earlier run never reports back: it ends as failed, and the home
    // application hears of the change.
    QStringList aiContentIDs;
    for (const QVariant& entry : DBController::getDatasInAIOCR().value_or(QVariantList())) {
        const QVariant id = entry.toMap().value(qv::db::ItemKey::contentIdKey.key());
        if (id.typeId() == QMetaType::QString) aiContentIDs << id.toString();
    }
    if (!aiContentIDs.isEmpty()) {
        QVariantMap message{{QStringLiteral("ACTION"), QStringLiteral("ACTION_CONTENT_INFO_CHANGE")},
                            {QStringLiteral("FROMSCAN"), 0}};
        if (const auto changes = DBController::reSetAIContentStatus(aiContentIDs))
            message.insert(QStringLiteral("INFO"), *changes);
        NotificationController::sendMessage({QString::fromLatin1(qv::xpc::QVXPC_PROCESS_DAZU)}, message);
    }
    std::vector<OCRInfoPtr> resumable;
    for (const OCRInfoPtr& info : ocrInfos)
        if (info && info->_contentID && !info->_contentID->isEmpty()) resumable.push_back(info);
    if (!resumable.empty()) {
        QVLOG_NOTICE("checkAllContentStatus: %d contents resume their recognition", int(resumable.size()));
        OCRControllerPro& ocr = OCRControllerPro::shared();
        ocr.appendOCRInfoToOCRList(resumable);
        ocr.startOCR();
    } else {
        // Nothing waits: a progress file an earlier run left would show a run that is not there.
        const QString progress = OCRControllerPro::getOCRProgressPlistPath();
        if (!progress.isEmpty() && QFileInfo::exists(progress)) QFile::remove(progress);
    }
    // Contents whose feedback an earlier run left unfinished are fed back again.
    if (const std::vector<FeedbackInfoPtr> feedback = DBController::getAllFeedbackContentInfos();
        !feedback.empty())
        FeedBackController::shared().appendFeedbackInfosToFeedbackList(feedback, std::nullopt, true);
    QVLOG_INFO("checkAllContentStatus end");
    initAIController();
}

void AppDelegate::initAIController() {
    QVLOG_INFO("initAIController start");
    (void)AIController::shared();
    QVLOG_INFO("initAIController end");
}

bool AppDelegate::applicationWillTerminate() {
    // The resumption works on the store and the recognition queue: it ends before they go.
    if (resumption().joinable()) resumption().join();
    // The task queues end the work they were given before the objects it uses go, and before the
    // process lock lets another engine in; a bounded wait, since a quit must not hang.
    const bool drained = qv::drainSerialQueues(std::chrono::seconds(5));
    if (!drained) {
        QVLOG_WARN("work still running at the end; the process ends without tearing it down");
        // A recognition that is putting its searchable PDF in place finishes that first.
        holdContentPDFReplacements();
    }
    OCRControllerPro::shutdownIfMade();
    ProcessUnlock(iProcessLock);
    iProcessLock = -1;
    return drained;
}

} // namespace qv::reg
