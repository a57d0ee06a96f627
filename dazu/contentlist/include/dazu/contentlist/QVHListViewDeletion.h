#pragma once

// Three small duties of the content list beside the shared commands:
//
// - delFiles removes contents through the registration engine ("ACTION_FILE_DELETE") and waits for
//   its answer, then brings the home application in line: the Files slice, the copied contents on
//   the clipboard, the open-file history and the remembered selection. It serves the offer to
//   remove a content whose file is gone. The wait ends with the answer, a failed request, or the
//   wait's bound; a second wait while one runs does not send.
// - QVHCardExportProgress is the business-card exporter's delegate: a spinning sheet on the list's
//   window while cards are written (the exporter may call it from its worker thread; the sheet is
//   shown and hidden on the GUI thread, in call order).
// - extAppMenuClick is the action of the open-with menu's items: the item's application gets the
//   selected contents, unless a scan-to application is editing one of them.
//
// GUI thread, but for the delegate's calls.

#include "dazu/contentlist/QVHSendToApps.h"

#include <QStringList>

#include <functional>
#include <optional>

class QAction;
class QWidget;

namespace qv::dazu {

namespace ListDeletionKey {
inline constexpr char Content[] = "Content";
inline constexpr char deleteOpenFilesHistory[] = "deleteOpenFilesHistory";
} // namespace ListDeletionKey

namespace ListDeletionText {
inline constexpr char kCardExportProgress[] = "IDS_outputCardInfo_Progress_Msg";
inline constexpr char kScanEditFailed[] = "IDS_Scan_Edit_Failed";
} // namespace ListDeletionText

// Where the deletion's clean-up reaches the clipboard: the copied contents' clean-up, the state
// layer's QVHFileListCommonCtl::deleteFilesFromPasteBoard until the application connects another.
std::function<void(const QStringList& objectIds)>& listDeletionPasteboardCleaner();

class QVHListViewDeletion {
public:
    QVHListViewDeletion() = delete;
    // Removes the contents and waits for the engine; false when nothing could be sent (another
    // wait in progress) or no answer came within the bound. An absent synced-data choice counts as
    // false.
    static bool delFiles(const QStringList& objectIds, std::optional<bool> bDelSyncFiles = std::nullopt);
    // The engine's answer to a delete of `requested`, applied (exposed for tests).
    static void applyDeleteReply(const QVariantMap& reply, const QStringList& requested);
    // The action of an open-with menu item (its data a QVDisplayAppObjectPtr).
    static void extAppMenuClick(QObject* sender);
};

// The business-card exporter's delegate.
class QVHContactExportDelegate {
public:
    virtual ~QVHContactExportDelegate() = default;
    virtual void beginExport() = 0;
    virtual void finishExport() = 0;
    virtual bool isContinueAction() = 0;
};

class QVHCardExportProgress final : public QVHContactExportDelegate {
public:
    // `window`: the list's window (no sheet while it has none).
    explicit QVHCardExportProgress(std::function<QWidget*()> window);
    void beginExport() override;
    void finishExport() override;
    // Always goes on with the cards that have a name.
    bool isContinueAction() override;
    void manageCardExportProgress(bool countine);

private:
    std::function<QWidget*()> window_;
    std::shared_ptr<quint64> token_ = std::make_shared<quint64>(0);
};

} // namespace qv::dazu
