// The task controller's notices and user notifications of finished scans.

#include "DBContentHandle.h"
#include "EngineStrings.h"
#include "NoticeFiles.h"
#include "SettingsLookups.h"
#include "TaskController.h"
#include "TaskManagerScan.h"

#include "register/files/FileUtility.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"
#include "qv/usernotify/UserNotifications.h"

#include <QDir>
#include <QFileInfo>

namespace qv::reg {

namespace {

// Creates the folder, missing parents included, and writes a plist with one key holding the whole
// list. A folder that cannot be made and a write that fails both come back as no path, and
// userNotificationForTask then goes on without one.
std::optional<QString> writeNotice(const char* folderName, const char* key, const QStringList& values,
                                   const char* folderError, const char* writeWarning) {
    const QString folder =
        QString::fromStdString(qv::paths::suiteSupportDir()) + u'/' + QLatin1String(folderName);
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        QVLOG_ERROR("%s", folderError);
        return std::nullopt;
    }
    const auto path = writeNumberedPlist(folder, {{QLatin1String(key), values}});
    if (!path) QVLOG_WARN("%s", writeWarning);
    return path;
}

// The home settings' "Common" → "NoticeResult" switch; only a number that reads false turns
// notifications off.
bool noticesWanted() {
    // Missing settings, a Common that is not a map and a NoticeResult that is not a number all
    // leave notifications on.
    const auto settings = getPreferencesForQuvindraDazuSetting();
    if (!settings) return true;
    const QVariant common = settings->value(QStringLiteral("Common"));
    if (common.typeId() != QMetaType::QVariantMap) return true;
    const QVariant v = common.toMap().value(QStringLiteral("NoticeResult"));
    if (!qv::plist::variantIsNumber(v)) return true;
    return qv::plist::variantAsBool(v).value_or(true);
}

// Only receipts look at the invoice flag. A kind not listed gives null, which the caller must test
// before building a text.
const char* kindKey(int64_t contentType, int64_t isInvoice) {
    switch (contentType) {
    case kContentDocument:
        return "content_type_document";
    case kContentCard:
        return "content_type_businesscard";
    case kContentReceipt:
        return isInvoice != 0 ? "content_type_invoice" : "content_type_receipt";
    case kContentPhoto:
        return "content_type_photo";
    default:
        return nullptr;
    }
}

} // namespace

std::optional<QString>
TaskController::createRegistedFileInfos(const std::optional<QStringList>& registedFileIDs) {
    // The home application selects by store object id: content ids are looked up, an id that is one
    // already stays, a content the store does not hold is left out.
    QStringList objectIDs;
    for (const QString& id : registedFileIDs.value_or(QStringList())) {
        if (id.startsWith(QLatin1String("x-qvstore://")))
            objectIDs << id;
        else if (const auto objectID = DBContentHandle::getObjIDByContentID(id))
            objectIDs << *objectID;
    }
    // An absent list, or one whose ids all fail the lookup, still writes a notice, with an empty
    // selection.
    return writeNotice("RegisterNotices", "FILE_SELECTED_OBJECTIDS", objectIDs,
                       "Create RegisterNotices folder failed",
                       "createRegistedFileInfos plist file create failed!");
}

std::optional<QString> TaskController::createQvhRegisterFileInfos(const QStringList& filePaths) {
    return writeNotice("QvhRegisterNotices", "FILE_SELECTED_PATHS", filePaths,
                       "Create QvhRegisterNotices folder failed",
                       "createQvhRegisterFileInfos plist file create failed!");
}

void TaskController::userNotificationForTask(const TaskManagerScan& taskScan) {
    QVLOG_INFO("★★★★★\u3000Scan userNotificationForTask");
    userNotificationForTask(taskScan._finishedDataInfo);
}

// Writes one notice for the whole list, then delivers a notification per run of neighbours of one
// kind, all with the same user info. With the home switch off, no notice is written either.
void TaskController::userNotificationForTask(const std::vector<ActionInfoScanPtr>& list) {
    if (!noticesWanted()) return;
    // The first entry decides for the whole list, so the entries are taken to be all registered or
    // all unregistered. An empty list counts as registered.
    const bool unregistered = !list.empty() && list.front()->_notRegisterToDazu == 1;
    std::optional<QString> notice;
    if (unregistered) {
        QStringList paths;
        for (const auto& r : list)
            paths << r->imagePaths();
        notice = createQvhRegisterFileInfos(paths);
    } else {
        QStringList ids;
        for (const auto& r : list)
            if (const auto id = DBContentHandle::getObjIDByContentID(r->_contentID)) ids << *id;
        notice = createRegistedFileInfos(ids);
    }
    QVariantMap userInfo;
    if (unregistered) {
        userInfo.insert("Type", QStringLiteral("NotRegisterToDazu"));
        if (notice) userInfo.insert("ScanUnRegInfoFilePath", *notice);
    } else if (notice) {
        userInfo.insert("LaunchInfoFilePath", *notice);
    }
    // One notification per run of contents of one kind.
    int count = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& r = list[i];
        // An entry without a save folder ends the whole pass. Because the next entry is tested
        // too, the run just before it is not announced either; notifications of earlier runs have
        // already gone out, and the notice is already written.
        if (!r->_saveFolderPath || (i + 1 < list.size() && !list[i + 1]->_saveFolderPath)) {
            QVLOG_ERROR("Get content info failed, Line %d", 1453);
            return;
        }
        ++count;
        // A run closes at the end of the list or where the next entry differs in kind or invoice
        // flag. Two documents and then a card give counts of 2 and 1; document, card, document
        // gives three notifications of 1.
        const bool runEnds = i + 1 == list.size() || list[i + 1]->_contentType != r->_contentType ||
                             list[i + 1]->_isInVoice != r->_isInVoice;
        if (!runEnds) continue;
        // The count is reset before the kind test, so a run passed over for want of a text key
        // does not add to the next run's count.
        const int n = count;
        count = 0;
        const char* kind = kindKey(r->_contentType, r->_isInVoice);
        if (!kind) continue;
        qv::usernotify::UserNotification note;
        // An Arabic interface writes the count in its own digits.
        const QString countText =
            FileUtility::isArabicLanguage() ? FileUtility::arabicToIndia(n) : QString::number(n);
        // One arg call takes all three values, so a percent sign in a folder name is not read as a
        // placeholder. cleanPath drops a trailing slash first: /data/Scans/ gives Scans, where
        // fileName alone would give an empty name.
        note.informativeText =
            localizedString(QStringLiteral("userNotificationText"))
                .arg(localizedString(QLatin1String(kind)),
                     QFileInfo(QDir::cleanPath(*r->_saveFolderPath)).fileName(), countText);
        note.userInfo = userInfo;
        qv::usernotify::UserNotificationCenter::defaultCenter()->deliver(note);
    }
}

namespace {

// Sends a single notification however many contents there are; the first one names the application
// for all of them.
void outsideApplicationNotification(const std::vector<ActionInfoScanPtr>& list) {
    if (!noticesWanted() || list.empty()) return;
    const auto& first = list.front();
    QString app = first->_extAppName.value_or(QString());
    // The path serves only when the name is absent or empty. completeBaseName cuts just the last
    // suffix, so /Applications/My.Tool.app gives My.Tool.
    if (app.isEmpty() && first->_extAppPath) app = QFileInfo(*first->_extAppPath).completeBaseName();
    qv::usernotify::UserNotification note;
    if (!app.isEmpty())
        note.informativeText = localizedString(QStringLiteral("userNotificationText_SDK"))
                                   .arg(app, QString::number(qlonglong(list.size())));
    note.userInfo = {{"Type", QStringLiteral("ExtAPPFinish")}};
    qv::usernotify::UserNotificationCenter::defaultCenter()->deliver(note);
}

} // namespace

void TaskController::userNotificationForTask_SDK(const TaskManagerScan& taskScan) {
    QVLOG_INFO("★★★★★\u3000Scan userNotificationForTask_SDK");
    outsideApplicationNotification(taskScan._finishedDataInfo);
}

void TaskController::userNotificationForTask_ScanEdit(
    const std::vector<ActionInfoScanPtr>& scanEditDataInfo) {
    QVLOG_INFO("★★★★★\u3000Scan userNotificationForTask_ScanEdit");
    outsideApplicationNotification(scanEditDataInfo);
}

} // namespace qv::reg
