/*
 * Keeps two process-wide settings, the window hooks and the current pasteboard, and offers two
 * helpers built on asynchronous services. Both settings sit in function-local statics behind a
 * mutex of their own and are handed out as copies, so no lock is held while a hook or a pasteboard
 * is in use. Removing files from the pasteboard reads its three parallel lists, edits them in
 * memory and writes back what is left. The scan-to check first reads a status file, and then turns
 * an edit bus request into a blocking call through ReplyWait.
 */
#include "dazu/state/MainWindowServices.h"
#include "dazu/state/EditBus.h"
#include "dazu/state/Models.h"

#include "QVDispatch/SerialQueue.h"
#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"

#include <QEventLoop>
#include <QPointer>
#include <QSet>

#include <condition_variable>
#include <mutex>

namespace qv::dazu {

namespace {

std::mutex& hooksMutex() {
    static std::mutex m;
    return m;
}
MainWindowHooks& hooksStore() {
    static MainWindowHooks h;
    return h;
}

std::mutex& pasteboardMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<Pasteboard>& pasteboardStore() {
    static std::shared_ptr<Pasteboard> p = std::make_shared<MemoryPasteboard>();
    return p;
}

QObject* call(const std::function<QObject*()>& f) {
    return f ? f() : nullptr;
}

} // namespace

// Returns a copy, so a hook runs after the mutex is released and may itself call
// setMainWindowHooks without deadlocking.
MainWindowHooks mainWindowHooks() {
    std::lock_guard lock(hooksMutex());
    return hooksStore();
}

void setMainWindowHooks(MainWindowHooks hooks) {
    std::lock_guard lock(hooksMutex());
    hooksStore() = std::move(hooks);
}

QObject* contentMainWindow() {
    return call(mainWindowHooks().contentMainWindow);
}
QObject* progressWindow() {
    return call(mainWindowHooks().progressWindow);
}
QObject* dataSyncProgressWindow() {
    return call(mainWindowHooks().dataSyncProgressWindow);
}

// ---- pasteboard ----

QStringList MemoryPasteboard::types() const {
    return types_;
}
QVariant MemoryPasteboard::propertyList(const QString& type) const {
    return values_.value(type);
}
void MemoryPasteboard::clearContents() {
    types_.clear();
    values_.clear();
}
// A type set twice keeps its first place in the type list and takes the new value.
void MemoryPasteboard::setPropertyList(const QVariant& value, const QString& type) {
    if (!types_.contains(type)) types_ << type;
    values_.insert(type, value);
}

std::shared_ptr<Pasteboard> generalPasteboard() {
    std::lock_guard lock(pasteboardMutex());
    return pasteboardStore();
}

// Null brings back a fresh, empty MemoryPasteboard, so generalPasteboard never returns null.
void setGeneralPasteboard(std::shared_ptr<Pasteboard> pasteboard) {
    std::lock_guard lock(pasteboardMutex());
    pasteboardStore() = pasteboard ? std::move(pasteboard) : std::make_shared<MemoryPasteboard>();
}

// Takes the given ids off the pasteboard together with the file names they own. The names form one
// flat list, cut up by the counts: with ids A, B, C and counts 2, 1, 3, removing B skips two
// names, drops the third and leaves counts 2, 3.
void QVHFileListCommonCtl::deleteFilesFromPasteBoard(const QStringList& deleteStrObjectIds) {
    // The pasteboard belongs to the main thread.
    if (!isMainThread()) {
        mainQueueAsync([deleteStrObjectIds] { deleteFilesFromPasteBoard(deleteStrObjectIds); });
        return;
    }
    const auto board = generalPasteboard();
    const QString idsType = QLatin1String(PboardType::QVHObjectIdsPboardType);
    const QString countType = QLatin1String(PboardType::QVHFilesCountPboardType);
    const QString namesType = QLatin1String(PboardType::NSFilenamesPboardType);
    if (!board->types().contains(idsType)) return;
    auto ids = asStringList(board->propertyList(idsType));
    if (!ids || ids->isEmpty()) return;
    auto paths = asStringList(board->propertyList(namesType));
    QList<qint64> counts;
    bool countsOk = false;
    if (const QVariant c = board->propertyList(countType); c.typeId() == QMetaType::QVariantList) {
        countsOk = true;
        for (const QVariant& n : c.toList()) {
            const auto v = asInteger(n);
            // A negative count would shift the start of the names of every later id, so it spoils
            // the whole list.
            if (!v || *v < 0) {
                countsOk = false;
                break;
            }
            counts << *v;
        }
    }
    // The lists must be parallel: one count per id, and the counts adding up to the names.
    qint64 named = 0;
    for (qint64 n : counts)
        named += n;
    if (!paths || paths->isEmpty() || !countsOk || counts.isEmpty() || counts.size() != ids->size() ||
        named != paths->size()) {
        // Without parallel lists no name can be matched to an id. Names and counts are then
        // emptied, which also keeps them from being written back below, while the ids are still
        // edited.
        paths = QStringList();
        counts.clear();
    }
    for (const QString& id : deleteStrObjectIds) {
        const qsizetype k = ids->indexOf(id);
        if (k < 0) continue;
        ids->removeAt(k);
        if (k < counts.size()) {
            // The start is summed afresh for each id, because earlier removals have already
            // shortened both counts and names.
            qint64 start = 0;
            for (qsizetype i = 0; i < k; ++i)
                start += counts[i];
            const qint64 owned = counts[k];
            // A count list that promises more names than there are is cut at the end of the list.
            if (start < paths->size()) paths->remove(start, std::min<qint64>(owned, paths->size() - start));
            counts.removeAt(k);
        }
    }
    // Clearing drops the other types on the pasteboard too; just the three lists are put back, and
    // an empty one is left out.
    board->clearContents();
    if (!ids->isEmpty()) {
        board->setPropertyList(*ids, idsType);
        if (!counts.isEmpty()) {
            QVariantList list;
            for (qint64 n : counts)
                list << n;
            board->setPropertyList(list, countType);
        }
    }
    if (!paths->isEmpty()) board->setPropertyList(*paths, namesType);
}

// ---- waits and the scan-to check ----

void ReplyWait::runAndWait(const std::function<void(const std::function<void()>& leave)>& task) {
    struct Wait {
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;
        QPointer<QEventLoop> loop;
    };
    // Shared with every copy of `leave`, so that a late or repeated call still finds a live mutex.
    auto wait = std::make_shared<Wait>();
    auto leave = [wait] {
        std::lock_guard lock(wait->mutex);
        if (wait->done) return;
        wait->done = true;
        // A queued quit is delivered by the loop's own thread. If it is posted between the check
        // of `done` and exec, it stays in the queue and ends the loop once it starts, where a
        // direct quit would be lost.
        if (wait->loop) QMetaObject::invokeMethod(wait->loop.data(), "quit", Qt::QueuedConnection);
        wait->cv.notify_all();
    };
    if (isMainThread()) {
        QEventLoop loop;
        {
            std::lock_guard lock(wait->mutex);
            wait->loop = &loop;
        }
        task(leave);
        {
            std::lock_guard lock(wait->mutex);
            if (wait->done) {
                wait->loop = nullptr;
                return;
            }
        }
        loop.exec();
        // Clearing the pointer under the lock keeps a `leave` on another thread from using the
        // loop as it goes out of scope.
        std::lock_guard lock(wait->mutex);
        wait->loop = nullptr;
        return;
    }
    task(leave);
    std::unique_lock lock(wait->mutex);
    wait->cv.wait(lock, [&] { return wait->done; });
}

// The file is read on each call. Content that is not a map, or a status that is missing or not an
// integer, counts as not scanning.
bool isScanningStatus() {
    const QString path = QString::fromStdString(qv::paths::suiteSupportDir()) +
                         QStringLiteral("/ResidentNotices/ResidentStatus.plist");
    const QVariant status = qv::plist::readPlist(path);
    if (status.typeId() != QMetaType::QVariantMap) return false;
    return asInteger(status.toMap().value(QStringLiteral("ScanStatus"))) == 1;
}

// True as soon as one of the IDs is in the reply's list; `bObjectID` picks which list that is.
// Without a running scan no request is sent.
bool QVHFileListCommonCtl::isContentsEditByScanTo(const QStringList& IDs, bool bObjectID) {
    if (!isScanningStatus()) return false;
    // Set and mutex are shared with the reply handler, which may run on another thread.
    auto held = std::make_shared<QSet<QString>>();
    auto mutex = std::make_shared<std::mutex>();
    const QString key =
        bObjectID ? QStringLiteral("ScanFinishedObjIDs") : QStringLiteral("ScanFinishedContents");
    ReplyWait::runAndWait([&](const std::function<void()>& leave) {
        editBus()->getContentsEditByScanTo(
            [held, mutex, key, leave](const QVariantMap& reply) {
                if (const auto ids = asStringList(reply.value(key))) {
                    std::lock_guard lock(*mutex);
                    for (const QString& id : *ids)
                        held->insert(id);
                }
                leave();
            },
            [leave](const QVXPCError& error) {
                if (error.code != 0) leave();
            });
    });
    std::lock_guard lock(*mutex);
    for (const QString& id : IDs)
        if (held->contains(id)) return true;
    return false;
}

} // namespace qv::dazu
