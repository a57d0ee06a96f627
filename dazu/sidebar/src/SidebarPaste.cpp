// Pasting copied contents or files into a sidebar folder: Edit ▸ Paste into the remembered folder
// and the context menu's paste into its row. Contents are always copied; files are imported after
// the paste has answered.
#include "dazu/sidebar/QVHSidebarViewCtl.h"
#include "dazu/sidebar/SidebarPasteboard.h"

#include "dazu/common/Routes/MainWindowQueries.h"

#include "QVDispatch/Assert.h"
#include "qv/appkit/OutlineAdapter.h"

#include <QClipboard>
#include <QGuiApplication>

namespace qv::dazu {

namespace {
namespace P = SidebarPasteboard;
} // namespace

void QVHSidebarViewCtl::paste() {
    handleCopyFileOfPBoardInfo(QGuiApplication::clipboard()->mimeData(), false);
}

void QVHSidebarViewCtl::pasteForRightClickMenu() {
    handleCopyFileOfPBoardInfo(QGuiApplication::clipboard()->mimeData(), true);
}

bool QVHSidebarViewCtl::clipboardIsOwn() const {
    // The offscreen and minimal platforms keep the clipboard inside the process.
    const QString platform = QGuiApplication::platformName();
    return QGuiApplication::clipboard()->ownsClipboard() || platform == QLatin1String("offscreen") ||
           platform == QLatin1String("minimal");
}

bool QVHSidebarViewCtl::handleCopyFileOfPBoardInfo(const QMimeData* pboard, bool isFromRightClickMenu) {
    QV_ASSERT_GUI_THREAD();
    if (isfilesearching()) return false;
    QString destination;
    if (isFromRightClickMenu) {
        const SidebarNode element = model_->elementAt(outline_->itemAtRow(selectedRowForAction));
        const auto id = itemString(model_->recordOf(element), QVSidebarItemKey::objectID);
        if (!element || !id) return false;
        destination = *id;
    } else {
        const auto id = getFolderObjID();
        const int kind = getFoldertype();
        if (!id || id->isEmpty() || kind < 1 || kind > 3) return false;
        destination = *id;
    }
    if (!pboard) return true;
    if (P::hasContentIds(pboard)) {
        // Object ids are pasted only from this application's own clipboard, in the store's form.
        if (!clipboardIsOwn()) return false;
        const auto ids = P::contentIds(pboard);
        if (!ids || ids->isEmpty()) return false;
        if (contentsHeldByScan(*ids)) return false;
        return sendContents(true, *ids, destination);
    }
    if (P::hasFileList(pboard)) {
        const P::FileList files = P::fileList(pboard);
        if (files.error == P::FileListError::notUtf8) showFileNamesRefused();
        if (files.error != P::FileListError::none) return false;
        if (files.paths.isEmpty() || !P::isFilesAllowedToDazu(files.paths)) return false;
        importFiles(files.paths, destination);
        return true;
    }
    return true;
}

} // namespace qv::dazu
