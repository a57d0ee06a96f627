// Copy, paste and drag of contents: the selection written to the clipboard or a drag, a paste or
// drop copying contents into the folder shown or importing files into it, and the checks that
// enable them.
#include "dazu/contentlist/QVHContentDrag.h"
#include "dazu/contentlist/QVHContentPasteboard.h"
#include "dazu/contentlist/QVHContentRecords.h"
#include "dazu/contentlist/QVHSelectionChecks.h"

#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/state/Models.h"

#include "QVDBManager/Entities.h"
#include "QVDBManager/ItemKeys.h"
#include "QVDispatch/Assert.h"

#include <QClipboard>
#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QWidget>

namespace qv::dazu {

namespace {

namespace Key = db::ItemKey::Text;
namespace P = ContentPasteboard;
using Status = db::QVContentProcessStatus;

// Anything but a map reads as an empty record, so callers can look up keys without checking the
// type first.
QVariantMap recordAt(const QVariant& v) {
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap{};
}

// Tells a missing or non-text value (none) from a text that is present but empty; collect relies
// on this for ids, where an empty id is still written.
std::optional<QString> textOf(const QVariantMap& record, const char* key) {
    const QVariant v = record.value(QLatin1String(key));
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

// The file names a content brings: the pages of a collection whose files are there, else its own
// file whether or not it is there.
QStringList fileNamesOf(const QVariantMap& record) {
    QStringList paths = QVHContentRecords::getSelectedContentPath(record);
    const bool collection =
        asInteger(record.value(QLatin1String(Key::fileTypeKey))) == kFileTypeJpegCollection &&
        record.value(QLatin1String(Key::documentsKey)).typeId() == QMetaType::QVariantList;
    if (collection) {
        const auto& exists = commandContext().fileExists;
        paths.removeIf([&](const QString& path) { return !exists(path); });
    }
    return paths;
}

// What one selection puts on a clipboard or drag. counts has one entry for each content, in order,
// and cuts the flat paths list into contents: a collection with 2 pages present followed by a
// single file gives counts 2, 1 and 3 paths. ids can be shorter than counts, as a content without
// a text id adds none.
struct Written {
    QStringList paths;
    QVariantList counts;
    QStringList ids;
    std::optional<QString> folder; // none: no content seen yet
};

// Gathers names, counts and ids in one pass and works out the common folder. Contents in folders
// A, A give A; A, B give an empty string, as does a content with no folder; an empty selection
// leaves the folder unset.
Written collect(const QVariantList& arrData) {
    Written w;
    bool mixed = false;
    for (const QVariant& item : arrData) {
        const QVariantMap record = recordAt(item);
        const QStringList names = fileNamesOf(record);
        w.paths << names;
        w.counts << qint64(names.size());
        if (const auto id = textOf(record, Key::objectIdKey)) w.ids << *id;
        const auto folder = textOf(record, Key::contentFolderKey);
        // Once the folders differ the answer is settled, but names, counts and ids above are still
        // taken for the remaining contents.
        if (mixed) continue;
        if (!folder || folder->isEmpty() || (w.folder && *w.folder != *folder)) {
            mixed = true;
            w.folder = QString();
        } else if (!w.folder) {
            w.folder = *folder;
        }
    }
    return w;
}

bool searching() {
    return commandContext().isSearching() || isfilesearching();
}

// The folder shown, when it is a user folder with an id.
std::optional<QString> currentUserFolder() {
    const QString folder = QVHFileListCommonCtl::getCurrentFolderObjID();
    if (folder.isEmpty() || !QVHFileListCommonCtl::checkFolderType().bFolder) return std::nullopt;
    return folder;
}

// Data this process wrote: the clipboard while it is ours, or a drag carrying our mark.
bool isOwnData(const QMimeData* data) {
    // The clipboard is recognised by its data object being the very one passed in. For other data
    // a fresh mark is made and its bytes are compared with those carried, so the format being
    // present is not enough.
    if (!data) return false;
    if (data == QGuiApplication::clipboard()->mimeData()) return P::isOwnClipboard();
    QMimeData mark;
    P::markAsOwn(&mark);
    const QString format = QLatin1String(ContentPboardType::OwnerMarkType);
    return data->data(format) == mark.data(format);
}

} // namespace

// Ids and counts go in as separate lists beside the file names. Unlike a drag, the clipboard gets
// no source folder.
void QVHFileListCommonCtl::writeDataToPasteBoard(const QVariantList& arrData) {
    QV_ASSERT_GUI_THREAD();
    const Written w = collect(arrData);
    auto* data = new QMimeData;
    P::setPropertyList(data, ContentPboardType::QVHObjectIdsPboardType, QVariant(w.ids));
    P::setPropertyList(data, ContentPboardType::QVHFilesCountPboardType, w.counts);
    P::writeFileList(data, w.paths, true);
    P::setClipboard(data);
    // Deleted contents leave this clipboard again.
    P::installClipboardAsGeneralPasteboard();
}

// A null target counts as success with nothing written. A selection from several folders is
// written with an empty folder, the same as an empty selection.
bool QVHFileListCommonCtl::writeDragDataToPasteBoard(const QVariantList& arrData, QMimeData* pasteboard) {
    QV_ASSERT_GUI_THREAD();
    if (!pasteboard) return true;
    const Written w = collect(arrData);
    P::writeFileList(pasteboard, w.paths, false);
    P::writeContentIds(pasteboard, w.ids, w.folder.value_or(QString()));
    P::markAsOwn(pasteboard);
    return true;
}

// Pastes into the folder shown, by one of two ways: data with content ids copies those contents,
// and data without them is handed on as a file import. Nothing is pasted during a search or
// outside a user folder.
bool QVHFileListCommonCtl::handlePBoardInfo(const QMimeData* pboard) {
    QV_ASSERT_GUI_THREAD();
    if (searching()) return false;
    const auto folder = currentUserFolder();
    if (!folder) return false;
    if (!P::hasContentIds(pboard)) return handleDragOrCopyPBoardInfo(pboard);
    // Object ids are taken only from what this application wrote, in the store's form.
    if (!isOwnData(pboard)) return false;
    const auto ids = P::contentIds(pboard);
    if (!ids || ids->isEmpty()) return false;
    const P::Services& services = P::commandServices();
    // Only a granted hold goes on to the copy. A refusal and a check that could not be made both
    // stop it, each with its own message.
    switch (scanToHoldOfIDs(*ids, true)) {
    case CheckAnswer::Granted:
        break;
    case CheckAnswer::Refused:
        services.showMessage(QLatin1String(SelectionCheckText::kScanEditFailed));
        return false;
    case CheckAnswer::Unknown:
        services.showMessage(QLatin1String(SelectionCheckText::kCheckNotMadeMessage));
        return false;
    }
    return P::copyContents(*ids, *folder, services);
}

// Imports the named files into the folder shown. The result says whether the data was taken, not
// whether each file arrived, as the answer of importFiles is not looked at.
bool QVHFileListCommonCtl::handleDragOrCopyPBoardInfo(const QMimeData* pboard) {
    QV_ASSERT_GUI_THREAD();
    if (searching()) return false;
    const auto folder = currentUserFolder();
    if (!folder) return false;
    // Data without file names is taken and changes nothing.
    if (!P::hasFileList(pboard)) return true;
    const P::Services& services = P::commandServices();
    const P::FileList files = P::fileList(pboard);
    if (files.error == P::FileListError::notUtf8)
        services.showMessage(QLatin1String(kFileNameNotReadableMessage));
    // Names that are not UTF-8 have been reported just above; other errors and an empty list end
    // here without a message.
    if (files.error != P::FileListError::none || files.paths.isEmpty()) return false;
    if (!isFilesAllowedToDazu(files.paths)) return false;
    P::importFiles(files.paths, *folder, services);
    return true;
}

// Refuses during a data sync, in the trash, for an empty selection, or when a content is in AI
// recognition or has the feedbacking bit set. A record without a status number does not block the
// copy.
bool QVHFileListCommonCtl::validateBeforeCopy(const QVariantList& arrSelectedFiles) {
    if (commandContext().isDataSync() || checkFolderType().bInTrash || arrSelectedFiles.isEmpty() ||
        isHasAIOcrContent(arrSelectedFiles))
        return false;
    for (const QVariant& item : arrSelectedFiles)
        if (const auto status = asInteger(recordAt(item).value(QLatin1String(Key::processStatusKey))))
            if (*status & Status::feedbacking) return false;
    return true;
}

bool QVHFileListCommonCtl::validateBeforePaste() {
    if (commandContext().isDataSync() || !checkFolderType().bFolder || searching()) return false;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // Content ids count only while the clipboard is this application's own; a file list counts
    // whoever wrote it.
    return (P::hasContentIds(data) && P::isOwnClipboard()) || P::hasFileList(data);
}

bool QVHFileListCommonCtl::validateBeforeDrag() {
    const CommandContext& c = commandContext();
    // An open sheet on the main window blocks drags; the modal window test below covers the other
    // dialogs.
    if (QObject* main = c.mainWindow(); main && c.windowShowsSheet(main)) return false;
    return !c.hasModalWindow() && !c.isDataSync() && checkFolderType().bFolder && !searching();
}

// ---- drags ----

QDrag* makeContentDrag(QWidget* source, const QVariantList& records) {
    auto* drag = new QDrag(source);
    auto* data = new QMimeData;
    QVHFileListCommonCtl::writeDragDataToPasteBoard(records, data);
    // The drag takes ownership of the data here, so it must not be deleted by the caller.
    drag->setMimeData(data);
    return drag;
}

// Blocks until the drag ends. Only a copy is offered, so a target cannot ask for the contents to
// be moved away.
Qt::DropAction startContentDrag(QWidget* source, const QVariantList& records) {
    return makeContentDrag(source, records)->exec(Qt::CopyAction, Qt::CopyAction);
}

bool contentListTakesDrop(const QMimeData* data, const QObject* source, const QObject* view) {
    // Dropping a view's contents back on itself is refused. The source is null for a drag from
    // another application, which therefore passes this test.
    if (!data || (source && source == view) || !QVHFileListCommonCtl::validateBeforeDrag()) return false;
    if (!P::hasFileList(data)) return true;
    const P::FileList files = P::fileList(data);
    // A name that cannot be read is refused at the drop, where the user is told.
    if (files.error == P::FileListError::notLocal) return false;
    return files.error == P::FileListError::notUtf8 ||
           QVHFileListCommonCtl::isFilesAllowedToDazu(files.paths);
}

bool validateContentListDrop(QDropEvent* event, QWidget* view) {
    QV_ASSERT_GUI_THREAD();
    if (!event || !contentListTakesDrop(event->mimeData(), event->source(), view)) {
        if (event) event->ignore();
        return false;
    }
    // The action is set to copy before accepting, so a source that proposed a move does not take
    // its files for moved.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

// Repeats the check made while hovering, since the folder, a sync or a search may have changed by
// the time of the drop. The import runs only if that check passes, and the event is accepted only
// if the import takes the data. Content ids in the data are not read here; a drop goes by file
// names.
bool acceptContentListDrop(QDropEvent* event, QWidget* view) {
    QV_ASSERT_GUI_THREAD();
    if (!event || !contentListTakesDrop(event->mimeData(), event->source(), view) ||
        !QVHFileListCommonCtl::handleDragOrCopyPBoardInfo(event->mimeData())) {
        if (event) event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

} // namespace qv::dazu
