/*
 * Holds the open document's pages and carries them from loading through erasing to saving. Loading
 * builds a converter from the plists and takes the pages from it; the converter stays, because
 * saving asks it for each page's new plist. Erasing writes new files into a private temporary
 * folder and points the page at them, so the stored files stay as they were and undo only has to
 * put back the earlier page records. Saving gathers the current files into the results folder. The
 * private folder must outlive each undo step, and goes in the final clean-up.
 */
#include "qv/archivebrowser/OVDataController.h"

#include "qv/archivebrowser/OVEngineController.h"
#include "qv/archivebrowser/OVResultNames.h"

#include <QvSvcPDFMaker/QvSvcPDFMaker.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdlib.h>

#include <algorithm>

namespace qv::archivebrowser {

namespace {

// Gives an empty string on failure. The controller then still loads, but erasing ends with
// kOVErrParam because no temporary name can be made.
QString makePrivateFolder(const QString& parent) {
    if (parent.isEmpty() || !QDir().mkpath(parent)) return QString();
    // mkdtemp replaces the six X characters inside this buffer, so the buffer afterwards holds the
    // real name.
    QByteArray pattern = QFile::encodeName(parent + QStringLiteral("/ArchiveBrowser-XXXXXX"));
    if (!::mkdtemp(pattern.data())) return QString();
    return QFile::decodeName(pattern);
}

// A file standing at the path is refused, while a folder already there is kept with its contents.
bool ensureFolder(const QString& path) {
    const QFileInfo info(path);
    if (info.exists() && !info.isDir()) return false;
    return info.isDir() || QDir().mkpath(path);
}

// Copies `source` to `destination` through a temporary name beside it, renamed when complete.
bool copyIntoPlace(const QString& source, const QString& destination) {
    // QFile::copy does not overwrite, so a partial file left by an interrupted copy has to go
    // first. The POSIX rename then replaces an existing destination in one step, which
    // QFile::rename would refuse to do.
    const QString partial = destination + QStringLiteral(".partial");
    QFile::remove(partial);
    if (!QFile::copy(source, partial)) return false;
    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(destination).constData()) != 0) {
        QFile::remove(partial);
        return false;
    }
    return true;
}

} // namespace

OVDataController::OVDataController(const QString& tempParent, Eraser eraser)
    : tempFolder_(makePrivateFolder(tempParent)), eraser_(std::move(eraser)) {
    // Without an eraser from the caller the shared engine does the work; it is fetched inside the
    // lambda, so not before the first page is erased.
    if (!eraser_)
        eraser_ = [](const QString& source, int pageIndex, const QString& destination, const QString& preview,
                     const QString& password, int32_t compressQTbl) {
            return OVEngineController::defaultEngineController().doNewspaperBackgroundFilter(
                source, pageIndex, destination, preview, password, compressQTbl);
        };
}

OVDataController::~OVDataController() {
    cleanupBeforeTerminate();
}

// Paths come in name order. The suffix is compared by case, so "a.PLIST" is passed over, and links
// are skipped.
QStringList OVDataController::plistsInFolder(const QString& contentFolder) {
    QStringList paths;
    const QDir dir(contentFolder);
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot | QDir::System, QDir::Name))
        if (entry.suffix() == QLatin1String("plist") && !entry.isSymLink()) paths << entry.absoluteFilePath();
    return paths;
}

int32_t OVDataController::loadPlists(const QStringList& plistPaths, LauncherKind launcher,
                                     const QString& contentFolder) {
    if (plistPaths.isEmpty()) return kOVErrNoPlist;
    converter_ = OVDataConverter::dataConverterWithPlists(plistPaths, launcher, contentFolder);
    if (!converter_) return kOVErrNoPage;
    std::optional<std::vector<OVImageObject>> pages = converter_->imageObjects();
    if (!pages || pages->empty()) return kOVErrNoPage;
    pages_ = std::move(*pages);
    for (OVImageObject& page : pages_)
        page.reset();
    // Undo steps address pages by position, so steps from the previous document would write into
    // the wrong pages.
    undo_.removeAllActions();
    return 0;
}

// One erasable page in the selection is enough, because erasing itself drops monochrome pages and
// positions out of range.
bool OVDataController::isExecuteBtnEnabledWithSelections(const std::vector<int>& selection) const {
    return std::any_of(selection.begin(), selection.end(), [this](int i) {
        return i >= 0 && size_t(i) < pages_.size() && !pages_[size_t(i)].bMonochrome;
    });
}

// True as well when no page is loaded.
bool OVDataController::isAllMonochrome() const {
    return std::all_of(pages_.begin(), pages_.end(), [](const OVImageObject& p) { return p.bMonochrome; });
}

bool OVDataController::isExistTextInfo() const {
    return std::any_of(pages_.begin(), pages_.end(),
                       [](const OVImageObject& p) { return p.isResultImageContainsText(); });
}

bool OVDataController::isResultsNeedSave() const {
    return std::any_of(pages_.begin(), pages_.end(), [](const OVImageObject& p) { return p.isEdited(); });
}

// Erases one page into two new temporary files and fills `out` only on success. The page itself is
// not touched; the caller decides when to replace it.
int32_t OVDataController::processPage(const OVImageObject& page, OVImageObject* out) const {
    const QString destination = OVUtility::uniqueTempFilePathWithFileExtension(
        tempFolder_, QFileInfo(page.strNewCropImagePath).suffix());
    const QString preview = OVUtility::uniqueTempFilePathWithFileExtension(
        tempFolder_, QFileInfo(page.strNewThumbnailPath).suffix());
    if (destination.isEmpty() || preview.isEmpty()) return kOVErrParam;
    // Pages count from 1 in the record and from 0 for the eraser, so page 1 is passed as 0.
    int32_t code = eraser_(page.strNewCropImagePath, page.nNewPageIndexInImage - 1, destination, preview,
                           page.strPdfPassword, int32_t(page.nCompressQTbl));
    // Tested after the eraser has run, and it overrides the eraser's code: a source that is
    // unreadable or locked by now gives kOVErrWrite even if the result was made.
    if (!OVChecker::checkFilePermission(page.strNewCropImagePath)) code = kOVErrWrite;
    if (code != 0) {
        OVUtility::removeFile(destination);
        OVUtility::removeFile(preview);
        return code;
    }
    *out = page;
    out->strNewCropImagePath = destination;
    out->strNewThumbnailPath = preview;
    // The result is a file of its own, so wherever the page sat in its source, it is now page 1.
    out->nNewPageIndexInImage = 1;
    out->upgradeImageVersion();
    return 0;
}

// Works through the pages in ascending order and stops at the first failure. Pages finished before
// it stay erased and still form one undo step, so a run with a nonzero code may have changed the
// document.
OVDataController::RunResult
OVDataController::eraseNewspaperBackgroundWithSelections(const std::vector<int>& selection,
                                                         const std::function<void(int, int)>& progress) {
    RunResult result;
    std::vector<int> chosen;
    for (int i : selection)
        if (i >= 0 && size_t(i) < pages_.size() && !pages_[size_t(i)].bMonochrome) chosen.push_back(i);
    // Sorting lets unique drop repeats, which would otherwise erase a page twice: {3, 1, 3}
    // becomes {1, 3}.
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    if (chosen.empty()) return result;
    std::vector<std::pair<OVImageObject, OVImageObject>> changes; // before, after, by index in `chosen`
    const int all = int(chosen.size());
    for (int n = 0; n < all; ++n) {
        const int index = chosen[size_t(n)];
        OVImageObject after;
        const int32_t code = processPage(pages_[size_t(index)], &after);
        if (code != 0) {
            result.code = code;
            break;
        }
        changes.emplace_back(pages_[size_t(index)], after);
        pages_[size_t(index)] = after;
        result.pages.push_back(index);
        ++result.succeeded;
        if (progress) progress(n + 1, all);
    }
    if (changes.empty()) return result;
    std::vector<int> indexes = result.pages;
    // Both lambdas keep their own copies of the records but reach pages_ through `this` and by
    // position. The list must therefore keep its size and order while the step exists.
    undo_.registerStep({[this, indexes, changes] {
                            for (size_t k = 0; k < indexes.size(); ++k)
                                pages_[size_t(indexes[k])] = changes[k].first;
                        },
                        [this, indexes, changes] {
                            for (size_t k = 0; k < indexes.size(); ++k)
                                pages_[size_t(indexes[k])] = changes[k].second;
                        }});
    return result;
}

int32_t OVDataController::saveResults(const QString& resultsFolder,
                                      const std::function<void(int, int)>& progress) {
    if (pages_.empty()) return kOVSaveBadDocument;
    // This has to come before the clean-up below, which would otherwise build paths such as
    // /resultFile at the root.
    if (resultsFolder.isEmpty()) return kOVSaveNoFolder;
    // The first page's type decides for the whole document; a type other than 1 or 2 keeps this
    // code.
    int32_t code = kOVSaveBadDocument;
    if (pages_.front().ovFileType == 2) code = saveJpegDocument(resultsFolder, progress);
    if (pages_.front().ovFileType == 1) code = savePdfDocument(resultsFolder, progress);
    // The home application takes whatever the folder holds once the viewer has ended: a save that
    // did not finish leaves nothing there.
    if (code != 0)
        for (const char* sub : {"resultFile", "thumbnail", "raw"})
            QDir(resultsFolder + QLatin1Char('/') + QLatin1String(sub)).removeRecursively();
    return code;
}

// Copies the page's source files into the raw folder and writes a plist there that names the files
// at their new places. The result file itself is the caller's to write, and may not exist yet.
int32_t OVDataController::writePagePlist(const OVImageObject& page, const QString& resultFile,
                                         const QString& thumbnail, const QString& rawDir) const {
    // The converter reads the stored path fields, not the strNew ones, so a separate record
    // carries the destinations and the page keeps its own paths.
    OVImageObject carrier;
    carrier.strThumbnailFilePath = thumbnail;
    carrier.strCropImagePath = resultFile;
    carrier.nPageIndex = page.nPageIndex;
    carrier.u32CropMode = page.u32CropMode;
    carrier.nInfoIndex = page.nInfoIndex;
    if (!page.strImagePath.isEmpty()) {
        carrier.strImagePath = rawDir + QLatin1Char('/') + QFileInfo(page.strImagePath).fileName();
        if (!copyIntoPlace(page.strImagePath, carrier.strImagePath)) return kOVSaveCopy;
    }
    if (!page.strBookModelInfoPath.isEmpty()) {
        carrier.strBookModelInfoPath =
            rawDir + QLatin1Char('/') + QFileInfo(page.strBookModelInfoPath).fileName();
        // Pages may share one model file; the first page copies it and later ones find it in
        // place.
        if (!OVChecker::isPathExists(carrier.strBookModelInfoPath, 0) &&
            !copyIntoPlace(page.strBookModelInfoPath, carrier.strBookModelInfoPath))
            return kOVSaveCopy;
    }
    // nInfoIndex in the carrier picks the loaded plist that serves as the pattern.
    const std::optional<qvh::CropInfoPlist> plist = converter_->cropInfoPlistObjFromImageObj(carrier);
    if (!plist || !plist->writeToPath(rawDir + QLatin1Char('/') + QFileInfo(page.strPlistPath).fileName()))
        return kOVSavePlist;
    return 0;
}

// Gathers the pages into one PDF in the private folder and copies it to the results folder at the
// end, so a failure on a page leaves no half-written result file. Every page's plist names that
// same file.
int32_t OVDataController::savePdfDocument(const QString& resultsFolder,
                                          const std::function<void(int, int)>& progress) {
    const OVImageObject& first = pages_.front();
    const QString resultDir = resultsFolder + QStringLiteral("/resultFile");
    const QString thumbDir = resultsFolder + QStringLiteral("/thumbnail");
    const QString rawDir = resultsFolder + QStringLiteral("/raw");
    if (!ensureFolder(resultsFolder) || !ensureFolder(resultDir)) return kOVSaveFolder;
    // Thumbnails and raw files of an earlier save are cleared, while resultFile is kept because
    // the copy at the end replaces a file of the same name.
    for (const QString& folder : {thumbDir, rawDir})
        if (!QDir(folder).removeRecursively() || !QDir().mkpath(folder)) return kOVSaveFolder;
    const QString destination = resultDir + QLatin1Char('/') + QFileInfo(first.strCropImagePath).fileName();
    const QString temporary = OVUtility::uniqueTempFilePathWithFileExtension(
        tempFolder_, QFileInfo(first.strCropImagePath).suffix());
    if (temporary.isEmpty()) return kOVSaveTemporaryPdf;
    QvPDFContextRef pdf = nullptr;
    if (QvSvcPDFCreateEmptyFileWithQuartz(QFile::encodeName(temporary).constData(), &pdf) != 0 || !pdf)
        return kOVSaveAccess;
    // Closes the context on every early return. The temporary file then stays behind until the
    // private folder is removed.
    struct Finisher {
        QvPDFContextRef* pdf;
        ~Finisher() {
            if (*pdf) QvSvcPDFSavePDFWithQuartz(pdf);
        }
    } finisher{&pdf};
    // A document whose first page has a password is written protected with it, never unlocked: the
    // password opens it as user and as owner (an empty owner password would open it for anyone).
    if (!first.strPdfPassword.isEmpty() &&
        QvSvcPDFSetPasswordWithQuartz(pdf, first.strPdfPassword.toUtf8().constData()) != 0)
        return kOVSaveCopy;
    QvSvcPDFSetPDFAttributeWithQuartz(pdf, "kCGPDFContextCreator", kOVCreator);
    // The keywords come from the stored file of the first page, not from its erased copy, which is
    // a newly made PDF.
    const char* keywords = nullptr;
    if (QvSvcPDFGetPDFAttributeWithQuartzByURL(QFile::encodeName(first.strCropImagePath).constData(),
                                               "Keywords", &keywords) == 0 &&
        keywords)
        QvSvcPDFSetPDFAttributeWithQuartz(pdf, "kCGPDFContextKeywords", keywords);
    const int all = int(pages_.size());
    for (int i = 0; i < all; ++i) {
        const OVImageObject& page = pages_[size_t(i)];
        // The stored file is tested even when the page's current content is a temporary file: a
        // document that has become locked or unreadable is not saved.
        if (!OVChecker::checkFilePermission(page.strCropImagePath)) return kOVSaveAccess;
        QvPDFDocumentRef doc =
            QvPDFDocumentCreateWithPath(QFile::encodeName(page.strNewCropImagePath).constData(), nullptr);
        if (!doc) return kOVSaveTemporaryPdf;
        struct Closer {
            QvPDFDocumentRef doc;
            ~Closer() { QvPDFDocumentRelease(doc); }
        } closer{doc};
        if (QvPDFDocumentIsEncrypted(doc) &&
            (page.strPdfPassword.isEmpty() ||
             !QvPDFDocumentUnlockWithPassword(doc, page.strPdfPassword.toUtf8().constData())))
            return kOVSaveTemporaryPdf;
        // This call counts pages from 1, so the index goes in unchanged, unlike in processPage.
        QvPDFPageRef source = QvPDFDocumentGetPage(doc, page.nNewPageIndexInImage);
        if (!source || QvSvcPDFAddPDFPageWithQuartz(pdf, source, nullptr, 0) != 0) return kOVSaveAddPage;
        const QString thumbnail =
            thumbDir + QLatin1Char('/') + QFileInfo(page.strThumbnailFilePath).fileName();
        if (!copyIntoPlace(page.strNewThumbnailPath, thumbnail)) return kOVSaveCopy;
        if (const int32_t code = writePagePlist(page, destination, thumbnail, rawDir)) return code;
        if (progress) progress(i + 1, all);
    }
    // The context must be closed before the copy, as closing completes the file. The pointer is
    // then cleared so that the Finisher does not close it again.
    const int saved = QvSvcPDFSavePDFWithQuartzStatus(&pdf, nullptr);
    pdf = nullptr;
    const bool copied = saved == 0 && copyIntoPlace(temporary, destination);
    OVUtility::removeFile(temporary);
    return copied ? 0 : kOVSaveCopy;
}

// Writes one result file, one thumbnail and one plist per page. A failure midway returns at once
// and leaves the finished pages for saveResults to remove.
int32_t OVDataController::saveJpegDocument(const QString& resultsFolder,
                                           const std::function<void(int, int)>& progress) {
    QStringList stored;
    for (const OVImageObject& page : pages_)
        stored << page.strCropImagePath;
    // Names are made for all pages together and used by position, so the list must follow the
    // order of pages_.
    const QStringList names = jpegResultFileNames(stored);
    const QString resultDir = resultsFolder + QStringLiteral("/resultFile");
    const QString thumbDir = resultsFolder + QStringLiteral("/thumbnail");
    const QString rawDir = resultsFolder + QStringLiteral("/raw");
    const int all = int(pages_.size());
    for (int i = 0; i < all; ++i) {
        const OVImageObject& page = pages_[size_t(i)];
        if (!OVChecker::checkFilePermission(page.strCropImagePath)) return kOVSaveAccess;
        for (const QString& folder : {resultsFolder, resultDir, thumbDir, rawDir})
            if (!ensureFolder(folder)) return kOVSaveFolder;
        const QString thumbnail =
            thumbDir + QLatin1Char('/') + QFileInfo(page.strThumbnailFilePath).fileName();
        // The folders are not emptied here as for a PDF, so a thumbnail already present, or two
        // pages sharing a thumbnail name, ends the save.
        if (OVChecker::isPathExists(thumbnail, 0) || !copyIntoPlace(page.strNewThumbnailPath, thumbnail))
            return kOVSaveCopy;
        const QString resultFile = resultDir + QLatin1Char('/') + names[i];
        if (const int32_t code = writePagePlist(page, resultFile, thumbnail, rawDir)) return code;
        if (!copyIntoPlace(page.strNewCropImagePath, resultFile)) return kOVSaveCopy;
        if (progress) progress(i + 1, all);
    }
    return 0;
}

// Runs from the destructor too, so it can run twice. An empty folder path must not reach QDir,
// which would take it as the working directory.
void OVDataController::cleanupBeforeTerminate() {
    for (const OVImageObject& page : pages_)
        page.deleteTrashs();
    undo_.removeAllActions();
    // Every edit's files live in the private folder; undone and dropped steps' files go with it.
    if (!tempFolder_.isEmpty()) QDir(tempFolder_).removeRecursively();
    // With the path cleared, a second run skips the removal and a later attempt to erase gets no
    // temporary name.
    tempFolder_.clear();
}

} // namespace qv::archivebrowser
