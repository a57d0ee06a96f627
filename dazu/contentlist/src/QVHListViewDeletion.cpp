/*
 * Sends delete requests to the background client and, once the answer arrives, brings the store,
 * pasteboard, open-file history and saved selection in line with it. The caller waits while the
 * clean-up runs on the GUI thread, and the clean-up itself ends that wait. Separate from deletion,
 * it also starts exports to external applications from a menu item and shows or hides a progress
 * indicator for card exports.
 */
#include "dazu/contentlist/QVHListViewDeletion.h"

#include "dazu/QVCommunicationClient.h"
#include "dazu/common/Helpers/QVHSpinProgressIndicator.h"
#include "dazu/common/QVHActionHelper.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/contentlist/QVHFileListViewCtl.h"
#include "dazu/state/FileActions.h"
#include "dazu/state/Models.h"
#include "dazu/state/OptionKindActions.h"
#include "dazu/state/StoreChangeKeys.h"
#include "dazu/state/TaskErrors.h"

#include "QVDBManager/ItemKeys.h"
#include "QVDispatch/NotificationCenter.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "qv/defaults/Defaults.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QThread>
#include <QWidget>

namespace qv::dazu {

namespace {

namespace Key = db::ItemKey::Text;

// The ids of the removed store objects the first entry of the answer's "FILES" reports.
QStringList removedIds(const QVariantList& files) {
    QStringList out;
    if (files.isEmpty()) return out;
    const auto first = asStringMap(files.first());
    const auto content =
        first ? asStringMap(first->value(QLatin1String(ListDeletionKey::Content))) : std::nullopt;
    const auto deleted =
        content ? asListOfMaps(content->value(QLatin1String(NSDeletedObjectsKey))) : std::nullopt;
    if (!deleted) return out;
    for (const QVariant& d : *deleted) {
        const QVariant id = d.toMap().value(QLatin1String(Key::objectIdKey));
        // An id that is not a string becomes an empty one, so the result keeps one element per
        // deleted object.
        out << (id.typeId() == QMetaType::QString ? id.toString() : QString());
    }
    return out;
}

} // namespace

// Returns a reference to the process-wide hook, so assigning to it replaces the cleaner. It may be
// left empty, since the caller tests it.
std::function<void(const QStringList&)>& listDeletionPasteboardCleaner() {
    static std::function<void(const QStringList&)> cleaner = [](const QStringList& ids) {
        QVHFileListCommonCtl::deleteFilesFromPasteBoard(ids);
    };
    return cleaner;
}

void QVHListViewDeletion::applyDeleteReply(const QVariantMap& reply, const QStringList& requested) {
    const auto code = asInteger(reply.value(QLatin1String(ExtAppKey::ERROR_CODE)));
    // A reply without an error code or without a file list changes nothing.
    if (!code) return;
    const QVariant filesValue = reply.value(QLatin1String(ExtAppKey::FILES));
    if (filesValue.typeId() != QMetaType::QVariantList) return;
    const QVariantList files = filesValue.toList();
    dispatchToShared(QVFileActionCreator::registerWithUpdateFolder(files, false));
    const QStringList removed = removedIds(files);
    // With code 0 everything requested is cleaned up, otherwise only what was reported as removed.
    // For a request of A, B and C where a failing reply lists A, only A leaves the pasteboard and
    // history.
    const QStringList clean = *code != 0 ? removed : requested;
    if (const auto& cleaner = listDeletionPasteboardCleaner()) cleaner(clean);
    NotificationCenter::defaultCenter().post(QLatin1String(ListDeletionKey::deleteOpenFilesHistory), nullptr,
                                             {{QStringLiteral("object"), clean}});
    const QString selectionKey = QLatin1String(FileListDefaultsKey::SelectedContens);
    // The stored selection loses only the ids reported as removed, whatever the code. If no list
    // is stored, none is written.
    if (const auto selected = asStringList(Defaults::standard()->value(selectionKey))) {
        QStringList kept;
        for (const QString& id : *selected)
            if (!removed.contains(id)) kept << id;
        Defaults::standard()->setValue(selectionKey, kept);
    }
    dispatchOptionKindsAction();
}

// Returns true when an answer arrived and was applied within the wait. That does not mean the
// deletion succeeded, because a reply with an error code also counts as answered.
bool QVHListViewDeletion::delFiles(const QStringList& objectIds, std::optional<bool> bDelSyncFiles) {
    // Shared ownership keeps the flag alive for a callback that arrives after this call has
    // returned.
    auto answered = std::make_shared<bool>(false);
    const auto result = QVHActionHelper::runBackgroundTaskAndWait([objectIds, bDelSyncFiles, answered] {
        qvCommunicateClient().delFromDBForFiles(
            objectIds, bDelSyncFiles.value_or(false),
            [objectIds, answered](const QVariantMap& reply) {
                // The clean-up runs on the GUI thread (whose local event loop serves the wait), and
                // ends the wait last.
                qv::mainQueueAsync([reply, objectIds, answered] {
                    applyDeleteReply(reply, objectIds);
                    *answered = true;
                    // Must come after the flag is set: once the wait ends, the caller reads it.
                    QVHActionHelper::leave();
                });
            },
            [](const QVariantMap&) {},
            [](const QVXPCError& error) {
                // A request that failed has no answer to wait for.
                if (error.code != 0) {
                    QVLOG_ERROR("The delete request failed: %d", error.code);
                    // Ends the wait with the flag still false, so delFiles returns false.
                    QVHActionHelper::leave();
                }
            });
    });
    return result == QVHActionHelper::Result::Done && *answered;
}

void QVHListViewDeletion::extAppMenuClick(QObject* sender) {
    auto* item = qobject_cast<QAction*>(sender);
    // The menu item has to carry its application object as action data; an action without one is
    // ignored.
    if (!item || !item->data().canConvert<QVDisplayAppObjectPtr>()) return;
    const QVDisplayAppObjectPtr app = item->data().value<QVDisplayAppObjectPtr>();
    if (!app) return;
    const QVariantList selected = extAppServices().selectedFiles();
    // One unsuitable file in the selection blocks the export of all of them, and the user gets a
    // notice.
    if (QVHFileListCommonCtl::isContainScanToFiles(selected)) {
        commandContext().showNotice(QLatin1String(ListDeletionText::kScanEditFailed));
        return;
    }
    QVHFileListCommonCtl::appExport(*app);
}

QVHCardExportProgress::QVHCardExportProgress(std::function<QWidget*()> window) : window_(std::move(window)) {}

void QVHCardExportProgress::beginExport() {
    QVLOG_INFO("Quvindra Zove: start export");
    manageCardExportProgress(true);
}

void QVHCardExportProgress::finishExport() {
    QVLOG_INFO("Quvindra Zove: end export");
    manageCardExportProgress(false);
}

bool QVHCardExportProgress::isContinueAction() {
    QVLOG_INFO("Quvindra Zove: interrupt");
    return true;
}

void QVHCardExportProgress::manageCardExportProgress(bool countine) {
    // Queued in call order on the GUI thread, whichever thread the exporter calls from.
    qv::mainQueueAsync([countine, window = window_, token = token_] {
        auto& spin = QVHSpinProgressIndicator::shared();
        if (!countine) {
            // Zero means no indicator is showing, so a finish without a begin, or a second finish,
            // does nothing.
            if (*token) spin.endProgress(*token);
            *token = 0;
            return;
        }
        // The window is asked for when the task runs, not when the export began. Without one, no
        // indicator appears.
        QWidget* parent = window ? window() : nullptr;
        if (!parent) return;
        // A second begin without a finish replaces the earlier indicator; otherwise its token
        // would be lost and it could not be ended.
        if (*token) spin.endProgress(*token);
        *token = spin.beginProgress(routesLocalizer()(QLatin1String(ListDeletionText::kCardExportProgress)),
                                    QString(), parent, false, false, [](int) {});
    });
}

} // namespace qv::dazu
