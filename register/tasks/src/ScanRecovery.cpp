/*
 * Saves the contents of failed scans that are not in the store yet, and clears the work folders of
 * scans that have ended. Each received content message is kept as a plist inside its scan's work
 * folder. A later pass over the marked folders reads these messages back, drops contents the store
 * already holds and builds one new scan per folder from those whose files are all present. PDFs
 * left from incomplete contents move to the documents folder and are announced in a notification.
 * The pass plans under a lock, then hands its result to the main queue, where the scans reach the
 * task controller one at a time.
 */
#include "ScanRecovery.h"

#include "DBContentHandle.h"
#include "EngineStrings.h"
#include "ScanContentOperate.h"
#include "TaskController.h"

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QuvindraXPCFrw/QVXPCKeys.h"
#include "qv/Paths.h"
#include "qv/fs/Fs.h"
#include "qv/plist/QtPlist.h"
#include "qv/usernotify/UserNotifications.h"

#include "register/files/FileUtility.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <QUuid>

#include <QSet>

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace qv::reg {

namespace {

// Shared by the writer and the reader of kept messages: change it in one place only, or messages
// kept by an earlier run are no longer found.
constexpr char kReceivedPrefix[] = "Received-";

QString receivedFolder(const QString& workFolder) {
    return workFolder + QStringLiteral("/RegisterFiles");
}

// The paths inside `folder` that a message names, in any of its values.
void pathsInside(const QVariant& value, const QString& folder, QStringList& out, int depth = 0) {
    // The message itself is depth 0, so values nested more than eight levels down are ignored and
    // the recursion stays bounded.
    if (depth > 8) return;
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        // The added slash keeps sibling folders apart: for "ScanProc1", a path in "ScanProc10"
        // does not match. It also leaves out the work folder's own path, which the message carries
        // as "WorkingPath" and which is not a file to check.
        if (text.startsWith(folder + u'/') && !out.contains(text)) out << text;
    } else if (value.typeId() == QMetaType::QVariantMap) {
        for (const QVariant& v : value.toMap())
            pathsInside(v, folder, out, depth + 1);
    } else if (value.typeId() == QMetaType::QVariantList) {
        for (const QVariant& v : value.toList())
            pathsInside(v, folder, out, depth + 1);
    }
}

// The received messages kept in a work folder, in the order the scan made their contents.
QVariantList receivedMessages(const QString& workFolder) {
    QVariantList out;
    const QDir dir(receivedFolder(workFolder));
    for (const QString& name :
         dir.entryList({QLatin1String(kReceivedPrefix) + QStringLiteral("*.plist")}, QDir::Files)) {
        const QVariant m = qv::plist::readPlist(dir.filePath(name));
        if (m.typeId() == QMetaType::QVariantMap) out << m;
    }
    // The files are named by content id, which says nothing about scan order, so the path of the
    // content's file decides. The comparison is by text: "10.pdf" sorts before "2.pdf", while
    // "002.pdf" sorts before "010.pdf".
    std::stable_sort(out.begin(), out.end(), [](const QVariant& a, const QVariant& b) {
        return a.toMap().value(QStringLiteral("ContentFilePath")).toString() <
               b.toMap().value(QStringLiteral("ContentFilePath")).toString();
    });
    return out;
}

// False means either refused or failed; in both cases the folder is not listed in the plan. A
// marked folder that stays behind is met again by the next pass.
bool removeFolder(const QString& folder, ScanRecoveryPlan& plan) {
    if (!isRemovableWorkingFolder(folder)) return false;
    if (const qv::fs::Error e = qv::fs::removeTree(folder.toStdString())) {
        QVLOG_ERROR("work folder %s not removed: %s", qUtf8Printable(folder), e.message().c_str());
        return false;
    }
    plan.removedFolders << folder;
    return true;
}

} // namespace

// Stores the message under its content id, so a second message for the same content replaces the
// first. The id becomes part of a file name and is therefore checked before any path is built from
// it.
void keepReceivedScanMessage(const QVariantMap& message) {
    const QString contentID = message.value(QStringLiteral("ContentID")).toString();
    const QString work = message.value(QStringLiteral("WorkingPath")).toString();
    if (!FileUtility::isValidContentID(contentID) || work.isEmpty() || !isRemovableWorkingFolder(work))
        return;
    const QString folder = receivedFolder(work);
    if (const qv::fs::Error e = qv::fs::makeDirs(folder.toStdString())) {
        QVLOG_ERROR("received SCAN message not kept: %s", e.message().c_str());
        return;
    }
    const QString path =
        folder + u'/' + QLatin1String(kReceivedPrefix) + contentID + QStringLiteral(".plist");
    // Whole or not at all under its name (a half-written one would be read as damaged), but not
    // waited for on the disk: it serves an engine killed during the scan, and its work folder's own
    // files are no more durable than it.
    bool ok = false;
    const QByteArray data = qv::plist::toPlistData(message, qv::plist::Format::Binary, &ok);
    // The leading dot and the ".part" ending keep an unfinished file out of the pattern that
    // receivedMessages() searches for. It lies in the same folder as the final name, so the rename
    // stays within one file system.
    const QString part =
        folder + QStringLiteral("/.") + QLatin1String(kReceivedPrefix) + contentID + QStringLiteral(".part");
    QFile out(part);
    if (ok && out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(data) == data.size()) {
        out.close();
        // The system call is used because it replaces an existing file in one step, whereas
        // QFile::rename refuses when the target exists.
        if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) == 0) return;
    }
    QFile::remove(part);
    QVLOG_ERROR("received SCAN message not kept in %s", qUtf8Printable(path));
}

// Decides for each marked folder whether it is removed or its contents form a new scan. Files are
// moved and folders removed right here; the new scans are only returned in the plan, for the
// caller to start.
ScanRecoveryPlan recoverEndedScans(const QString& workBase, const ScanRecoverySteps& steps) {
    ScanRecoveryPlan plan;
    const QDir base(workBase);
    for (const QString& name :
         base.entryList({QStringLiteral("ScanProc*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString work = base.filePath(name);
        const QVariant mark = qv::plist::readPlist(work + u'/' + QLatin1String(qv::xpc::kScanEndedFile));
        // A folder without the daemon's mark belongs to a scan that may still be under way.
        if (mark.typeId() != QMetaType::QVariantMap || !isRemovableWorkingFolder(work)) continue;
        const QString markedScanID = mark.toMap().value(QLatin1String(qv::xpc::kScanEndedScanID)).toString();
        // Folder and marked scan id are compared together, so a folder of the same name that a
        // different scan has marked is still handled.
        if (steps.isBeingRegistered && steps.isBeingRegistered(work, markedScanID)) continue;
        const QString outcome = mark.toMap().value(QLatin1String(qv::xpc::kScanEndedOutcome)).toString();
        // Any outcome but the failed one, a missing entry included, means nothing has to be saved
        // from the folder.
        if (outcome != QLatin1String(qv::xpc::kScanEndedFailed)) {
            removeFolder(work, plan);
            continue;
        }
        QVariantList again;
        for (const QVariant& v : receivedMessages(work)) {
            QVariantMap m = v.toMap();
            const QString contentID = m.value(QStringLiteral("ContentID")).toString();
            if (steps.isStored && steps.isStored(contentID)) continue;
            QStringList files;
            pathsInside(m, work, files);
            // A message that names no file inside the work folder counts as incomplete too; all_of
            // alone would accept the empty list.
            const bool whole = !files.isEmpty() &&
                               std::all_of(files.begin(), files.end(),
                                           [](const QString& f) { return qv::fs::exists(f.toStdString()); });
            if (whole) {
                again << m;
                continue;
            }
            QVLOG_ERROR("content %s of a failed scan cannot be registered again: a file of it is gone",
                        qUtf8Printable(contentID));
            // What is left of an incomplete content is offered as plain documents, PDFs only. They
            // must leave the work folder here, because it may be removed a few lines below.
            for (const QString& f : files) {
                if (!f.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) || !QFileInfo(f).isFile())
                    continue;
                std::string placed;
                qv::fs::makeDirs(steps.documentsFolder.toStdString());
                if (const qv::fs::Error e =
                        qv::fs::moveToFreeName(f.toStdString(), steps.documentsFolder.toStdString(), &placed))
                    QVLOG_ERROR("%s not offered: %s", qUtf8Printable(f), e.message().c_str());
                else
                    plan.offered << QString::fromStdString(placed);
            }
        }
        if (again.isEmpty()) {
            removeFolder(work, plan);
            continue;
        }
        // One new scan of what is left, its closing message last; the folder goes when it ends.
        const QString scanID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        const qlonglong count = again.size();
        // All messages get the same new scan id and lose any closing mark, so only the message
        // appended below ends the scan. With three kept messages of which one is stored, two are
        // changed here, the count is 2 and the list ends up with three entries.
        for (QVariant& v : again) {
            QVariantMap m = v.toMap();
            m.insert(QStringLiteral("ACTION"), QStringLiteral("SCAN"));
            m.insert(QStringLiteral("ScanID"), scanID);
            m.insert(QStringLiteral("LastContent"), 0);
            v = m;
        }
        QVariantMap closing{{QStringLiteral("ACTION"), QStringLiteral("SCAN")},
                            {QStringLiteral("ScanID"), scanID},
                            {QStringLiteral("LastContent"), 1},
                            {QStringLiteral("SendContentCount"), count},
                            {QStringLiteral("WorkingPath"), work}};
        // The closing message takes these from the first content; a key missing there is left out
        // instead of being sent empty.
        for (const char* key : {"ScanMode", "ScanFormat"})
            if (const QVariant v = again.front().toMap().value(QLatin1String(key)); v.isValid())
                closing.insert(QLatin1String(key), v);
        again << closing;
        QVLOG_NOTICE("%lld contents of a failed scan in %s are registered again as scan %s", count,
                     qUtf8Printable(work), qUtf8Printable(scanID));
        plan.scans.push_back(again);
        // Recorded under the id in the folder's mark, not the new scan id, since the next pass
        // reads the mark to recognise the folder.
        plan.registering.emplace_back(work, markedScanID);
    }
    return plan;
}

namespace {

// Hands the scans to the task controller one after another, each once no scan is being registered:
// a scan of the daemon's that is under way is never cut short by one of these.
void registerWhenFree(std::shared_ptr<std::vector<QVariantList>> scans) {
    // The shared list outlives each call through the timer's copy of the pointer. Every turn
    // either waits a second or takes one scan off the front, and the chain ends when the list is
    // empty.
    if (scans->empty()) return;
    TaskController& tasks = TaskController::shared();
    if (!tasks._taskListScan.empty()) {
        QTimer::singleShot(1000, [scans] { registerWhenFree(scans); });
        return;
    }
    QVariantList scan = scans->front();
    scans->erase(scans->begin());
    // A content stored since the pass looked (a scan task had it in hand then) is not registered
    // twice; the closing message counts what is left.
    QVariantMap closing = scan.takeLast().toMap();
    QVariantList left;
    for (const QVariant& m : std::as_const(scan))
        if (!DBContentHandle::getObjIDByContentID(m.toMap().value(QStringLiteral("ContentID")).toString()))
            left << m;
    const QString work = closing.value(QStringLiteral("WorkingPath")).toString();
    // With no content to send, no scan is started that would end and take the folder with it, so
    // it is removed here.
    if (left.isEmpty()) {
        QVLOG_NOTICE("the contents of the failed scan in %s are stored already", qUtf8Printable(work));
        ScanRecoveryPlan unused;
        removeFolder(work, unused);
    } else {
        // If one of three contents was stored in the meantime, the count drops from 3 to 2. The
        // closing message must follow the contents it counts.
        closing.insert(QStringLiteral("SendContentCount"), qlonglong(left.size()));
        for (const QVariant& m : std::as_const(left))
            tasks.newTaskScan(m.toMap());
        tasks.newTaskScan(closing);
    }
    QTimer::singleShot(1000, [scans] { registerWhenFree(scans); });
}

} // namespace

void offerEndedScans() {
    // The folders this run hands to a registration again; they go when that registration ends.
    static std::mutex passLock;
    // Kept in memory only and not emptied: a restarted engine looks at these folders afresh, while
    // later passes in this run skip them.
    static QSet<std::pair<QString, QString>> handedOn;
    // Held for the whole pass, so that two calls cannot both plan the same folder before it is
    // entered in the set.
    std::lock_guard lock(passLock);
    ScanRecoverySteps steps;
    steps.isStored = [](const QString& id) { return DBContentHandle::getObjIDByContentID(id).has_value(); };
    steps.isBeingRegistered = [](const QString& work, const QString& markedScanID) {
        return handedOn.contains({work, markedScanID});
    };
    steps.documentsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const ScanRecoveryPlan plan = recoverEndedScans(QString::fromStdString(qv::paths::workDir()), steps);
    // Entered before the scans are queued: a pass that starts while they still wait for their turn
    // already skips their folders.
    for (const auto& folder : plan.registering)
        handedOn.insert(folder);
    if (!plan.removedFolders.isEmpty())
        QVLOG_NOTICE("work folders of ended scans removed: %d", int(plan.removedFolders.size()));
    const QStringList offered = plan.offered;
    // Copied into shared ownership because the queued block and its timers run after this function
    // has returned.
    auto scans = std::make_shared<std::vector<QVariantList>>(plan.scans);
    qv::mainQueueAsync([offered, scans] {
        if (!offered.isEmpty()) {
            QVLOG_ERROR("files of a failed scan moved to the documents folder: %s",
                        qUtf8Printable(offered.join(QLatin1String(", "))));
            qv::usernotify::UserNotification note;
            note.title = localizedString(QStringLiteral("EndedScanOfferedTitle"));
            note.informativeText =
                localizedString(QStringLiteral("EndedScanOfferedMsg")).arg(offered.join(QLatin1String(", ")));
            qv::usernotify::UserNotificationCenter::defaultCenter()->deliver(note);
        }
        registerWhenFree(scans);
    });
}

} // namespace qv::reg
