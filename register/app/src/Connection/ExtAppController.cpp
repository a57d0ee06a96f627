/*
 * Exports documents to an external application on request and reports the outcome in one message.
 * handleExtAppMessage() resolves the document identifiers to files, checks the application, then
 * prepares what that receiver takes: contact files, a result file for an office helper, plain
 * paths, or a print list with passwords. After the launch it records the application on the
 * documents, except when printing. Its outcomes go through launchExtApplicationFinished(), which
 * reads the session stored at the start, so the session must be set before anything can fail.
 */
#include "ExtAppController.h"

#include "DBContentHandle.h"
#include "DBController.h"
#include "EngineTypes.h"
#include "ExtFileHander.h"
#include "NotificationController.h"
#include "ProcessController.h"
#include "SettingsLookups.h"

#include "QVLog/QVLog.h"
#include "QuvindraXPCFrw/QVXPCKeys.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/plist/QtPlist.h"
#include "register/files/FileUtility.h"

#include <QFileInfo>

namespace qv::reg {

namespace {

// Keeps a missing or non-text entry apart from an empty text, leaving the caller to choose the
// default.
std::optional<QString> textAt(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

// A missing key gives an empty list, and entries that are not text are dropped without failing the
// request.
QStringList textsAt(const QVariantMap& m, const char* key) {
    QStringList out;
    for (const QVariant& v : m.value(QLatin1String(key)).toList())
        if (v.typeId() == QMetaType::QString) out << v.toString();
    return out;
}

// Compares just the last path component, with exact case, so the folder the launcher is installed
// in does not matter.
bool isPrintLauncher(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    return name == QLatin1String("PrintSendLauncher.app") || name == QLatin1String("PrintSendLauncher");
}

// The office helper's bundle identifier when the application is one of the three.
std::optional<QString> officeBundleId(const ProcessController::Application& app) {
    // The whole identifier must match, suite prefix included; a foreign application that merely
    // ends in ".WordBridge" is treated as an ordinary one.
    for (const char* tail : {".WordBridge", ".ExcelBridge", ".PowerPointBridge"})
        if (app.bundleId == QLatin1String(kSuitePrefix) + QLatin1String(tail)) return app.bundleId;
    return std::nullopt;
}

} // namespace

ExtAppController& ExtAppController::shared() {
    // Thread-safe first use: one instance even when two threads ask at once.
    static ExtAppController instance;
    return instance;
}

// Empty when the content has no stored scan settings. An unknown document type is treated as type
// 1 for the lookup.
QString ExtAppController::getPswByContentID(const QString& contentID) {
    const auto settings = DBController::getScanDataPathByContentID(contentID);
    if (!settings) return {};
    const auto docType = DBController::getContentTypeByContentID(contentID);
    const QVContentType kind = convertDocTypeToContentType(docType.value_or(1));
    return getPswInfo(*settings, contentID, int64_t(kind), false);
}

void ExtAppController::handleExtAppMessage(const QVariantMap& userInfo) {
    // Stored before the first possible return, because the answer takes its session from this
    // member. A later message overwrites it, so an answer carries the session stored last.
    sessionID_ = textAt(userInfo, "SESSIONID");
    processsessionID_ = textAt(userInfo, "PROCESSSESSIONID");
    const QStringList ids = textsAt(userInfo, "FILEIDS");
    const QString appPath = textAt(userInfo, "EXPORT_APP_PATH").value_or(QString());
    const auto format =
        qv::plist::variantAsInteger(userInfo.value(QStringLiteral("EXPORT_FORMAT"))).value_or(0);

    // 1. The documents' files, in the user's order; an unknown document adds nothing.
    QStringList paths;
    // One document may contribute several paths, so positions in this list do not correspond to
    // positions in ids.
    for (const QString& id : ids) {
        const auto files = DBController::getContentFullPathsByObjID(id);
        if (!files) {
            QVLOG_WARN("%s: no such content; it is left out of the export", qUtf8Printable(id));
            continue;
        }
        for (const QString& f : *files)
            if (!f.isEmpty()) paths << f;
    }

    // 2. Only a registered program or a desktop entry is launched.
    const auto app = ProcessController::applicationAt(appPath);
    // Checked before any hand-over folder is made, so this return has nothing to clean up.
    if (!app) {
        QVLOG_ERROR("%s is no installed application", qUtf8Printable(appPath));
        return launchExtApplicationFinished(TskErr_LaunchExtAppNoExist, 0, {});
    }

    pid_t pid = 0;
    std::optional<QString> handOver; // the hand-over folder, when one was made
    const bool print = isPrintLauncher(appPath);
    if (format == int64_t(ExportFormat::vCard) || format == int64_t(ExportFormat::UnicodeVCard) ||
        format == int64_t(ExportFormat::contentXML)) {
        // 3. Contact files made from the business cards.
        QString folder;
        // Contact files are built from the identifiers, not from the paths gathered above, so
        // neither the access check nor the empty-list check applies to this branch.
        const auto cards = ExtFileHander::createExtDataFile_Dazu(ids, ExportFormat(format), &folder);
        if (!cards) return launchExtApplicationFinished(TskErr_LaunchExtAppError, 0, {});
        handOver = folder;
        pid = ProcessController::launchExtApplication(appPath, *cards);
    } else {
        // 4. Every file must be readable by the engine.
        for (const QString& path : paths) {
            // The first unreadable file ends the whole export. Its folder decides which error is
            // reported: network or local.
            if (FileUtility::checkOS1015AccessForExt(path)) continue;
            const QString folder = QFileInfo(path).path();
            if (FileUtility::isNetWorkPath(folder)) {
                QVLOG_ERROR("%s, network folder has no read access.", qUtf8Printable(folder));
                return launchExtApplicationFinished(TskErr_AccessError_NetFile, 0, {});
            }
            QVLOG_ERROR("%s, local folder has no read access.", qUtf8Printable(folder));
            return launchExtApplicationFinished(TskErr_AccessError_LocalFile, 0, {});
        }
        // Reached with an empty list when, for example, none of the requested documents is known
        // any more.
        if (paths.isEmpty()) {
            QVLOG_ERROR("the export holds no file");
            return launchExtApplicationFinished(TskErr_LaunchExtAppError, 0, {});
        }
        // 5. The receiver decides what it is given.
        if (!print && officeBundleId(*app)) {
            // The helper is not given the documents directly: their paths go into a result file,
            // and that file is its single argument.
            handOver = ExtFileHander::createResultFileSaveFolder();
            const auto written =
                handOver ? ExtFileHander::writeExtResultFile(
                               *handOver,
                               ExtFileHander::createSTWEPResultDicInfoDazu(paths, *officeBundleId(*app)))
                         : std::nullopt;
            if (!written) {
                // This return comes before step 6, so the folder has to be removed here.
                if (handOver) ExtFileHander::removeResultFileSaveFolder(*handOver);
                return launchExtApplicationFinished(TskErr_LaunchExtAppError, 0, {});
            }
            pid = ProcessController::launchOfficeBridgeProcess(appPath, {*written});
        } else if (!print) {
            pid = ProcessController::launchExtApplication(appPath, paths);
        } else {
            // Groups files by document, which the flat path list cannot express. A document with
            // a.pdf and another with b1.jpg and b2.jpg give two "FilePathAndPsw" groups, the first
            // with one entry and the second with two.
            QVariantList contents;
            for (const QString& id : ids) {
                const QStringList files =
                    DBController::getContentFullPathsByObjID(id).value_or(QStringList());
                QVariantList entries;
                // A password is looked up only for a document made of a single PDF, and the suffix
                // is compared in lower case so that "A.PDF" counts. Files of other documents get
                // an empty password.
                if (files.size() == 1) {
                    QString password;
                    if (QFileInfo(files.front()).suffix().toLower() == QLatin1String("pdf"))
                        if (const auto contentID = DBController::getContentIDByObjID(id, false))
                            password = getPswByContentID(*contentID);
                    entries << QVariantMap{{"FilePath", files.front()}, {"Password", password}};
                } else {
                    for (const QString& f : files)
                        entries << QVariantMap{{"FilePath", f}, {"Password", QString()}};
                }
                // Unknown documents yield no entries and therefore no empty group.
                if (!entries.isEmpty()) contents << QVariantMap{{"FilePathAndPsw", entries}};
            }
            handOver = ExtFileHander::createResultFileSaveFolder();
            const auto written = handOver
                                     ? ExtFileHander::writeExtResultFile(*handOver, {{"CONTENTS", contents}})
                                     : std::nullopt;
            // Printing goes on when the result file could not be made: the launcher then gets the
            // plain paths, without grouping or passwords.
            pid =
                ProcessController::launchExtApplicationPro(appPath, written ? QStringList{*written} : paths);
        }
    }

    // 6. After the launch: the hand-over goes when the application ends.
    if (handOver) ExtFileHander::removeWhenEnded(*handOver, pid);
    // A failed launch is reported with process 0, whatever value the launcher returned.
    if (pid <= 0) return launchExtApplicationFinished(TskErr_LaunchExtAppError, 0, {});
    // Printing ends here: the launcher is not recorded on the documents, and the answer lists no
    // changed files.
    if (print) return launchExtApplicationFinished(TskErr_OK, pid, {});
    QVariantList changes;
    bool failed = false;
    for (const QString& id : ids) {
        // Caught per document, so one failed update does not keep the others from being recorded.
        // The application is already running by now; the answer therefore still carries its
        // process and the changes that succeeded, along with the database error.
        try {
            const QVariantMap changed = DBContentHandle::updateContentExtAppPath(appPath, id);
            if (!changed.isEmpty()) changes << changed;
        } catch (const std::exception&) {
            QVLOG_WARN("%s update DB failed!", qUtf8Printable(id));
            failed = true;
        }
    }
    launchExtApplicationFinished(failed ? TskErr_DBProcess : TskErr_OK, pid, changes);
}

// Common exit for success and failure. A request that came without a session is answered with an
// empty one, so the key is present in either case.
void ExtAppController::launchExtApplicationFinished(TaskError outcome, pid_t pid, const QVariantList& files) {
    NotificationController::sendMessage({QLatin1String(qv::xpc::QVXPC_PROCESS_DAZU)},
                                        {{"ACTION", QStringLiteral("ACTION_EXTER_EXPORT_RE")},
                                         {"SESSIONID", sessionID_.value_or(QString())},
                                         {"ERROR_CODE", qint64(outcome)},
                                         {"PROCESS_ID", qint64(pid)},
                                         {"FILES", files}});
}

} // namespace qv::reg
