#pragma once

// The data side of the earlier-library viewer: the pages of one stored document, the background
// erasure runs over selected pages as undoable steps, the save into the home application's results
// folder, and the temporary files of the edits, all kept in one private folder removed at the end.

#include "qv/archivebrowser/OVDataConverter.h"
#include "qv/archivebrowser/OVImageObject.h"
#include "qv/archivebrowser/OVUndoManager.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qv::archivebrowser {

enum : int32_t {
    kOVErrNoPlist = -4001,
    kOVErrNoPage = -4002,
    kOVSaveNoFolder = -1,
    kOVSaveBadDocument = -1012,
    kOVSaveFolder = -5001,
    kOVSaveTemporaryPdf = -5003, // the temporary PDF cannot be named, or a page cannot be opened or unlocked
    kOVSaveAccess = -5004,
    kOVSaveAddPage = -5005,
    kOVSaveCopy = -5006,
    kOVSavePlist = -5007,
};

class OVDataController {
public:
    // Erases page `pageIndex` (from 0) of `source` into `destination` and `preview`.
    using Eraser =
        std::function<int32_t(const QString& source, int pageIndex, const QString& destination,
                              const QString& preview, const QString& password, int32_t compressQTbl)>;

    // `tempParent`: where the private folder of the edits is made (a fresh folder below it).
    explicit OVDataController(const QString& tempParent, Eraser eraser = {});
    ~OVDataController();
    OVDataController(const OVDataController&) = delete;
    OVDataController& operator=(const OVDataController&) = delete;

    // The plists of a content whose files lie in `contentFolder` (only names ending in ".plist").
    static QStringList plistsInFolder(const QString& contentFolder);
    // 0, kOVErrNoPlist or kOVErrNoPage.
    int32_t loadPlists(const QStringList& plistPaths, LauncherKind launcher, const QString& contentFolder);

    const std::vector<OVImageObject>& pages() const { return pages_; }
    bool isExecuteBtnEnabledWithSelections(const std::vector<int>& selection) const;
    bool isAllMonochrome() const;
    bool isExistTextInfo() const;
    bool isUndoBtnEnabled() const { return undo_.canUndo(); }
    bool isResultsNeedSave() const;
    OVUndoManager& undoManager() { return undo_; }
    const QString& temporaryFolder() const { return tempFolder_; }

    struct RunResult {
        int32_t code = 0;       // 0, or the code of the page that failed
        int succeeded = 0;      // pages processed before it
        std::vector<int> pages; // the indexes the run changed
    };
    // One run over the selected pages that are not monochrome, as one undo step; a run whose first
    // page fails leaves no step. `progress` is told (done, all) after every page.
    RunResult eraseNewspaperBackgroundWithSelections(const std::vector<int>& selection,
                                                     const std::function<void(int, int)>& progress = {});
    void undo() { undo_.undo(); }
    void redo() { undo_.redo(); }

    // Writes every page, its thumbnail, source image, book-model file and plist into the folder's
    // "resultFile", "thumbnail" and "raw"; each file under a temporary name renamed into place when
    // complete. 0 or a negative code.
    int32_t saveResults(const QString& resultsFolder, const std::function<void(int, int)>& progress = {});

    // Deletes every temporary file of the edits.
    void cleanupBeforeTerminate();

private:
    int32_t processPage(const OVImageObject& page, OVImageObject* out) const;
    int32_t saveJpegDocument(const QString& resultsFolder, const std::function<void(int, int)>& progress);
    int32_t savePdfDocument(const QString& resultsFolder, const std::function<void(int, int)>& progress);
    // Copies the page's source image and book-model file into `rawDir` and writes its plist there.
    int32_t writePagePlist(const OVImageObject& page, const QString& resultFile, const QString& thumbnail,
                           const QString& rawDir) const;

    QString tempFolder_;
    Eraser eraser_;
    std::unique_ptr<OVDataConverter> converter_;
    std::vector<OVImageObject> pages_;
    OVUndoManager undo_;
};

} // namespace qv::archivebrowser
