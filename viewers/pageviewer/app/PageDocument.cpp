// The page list's document: a PDF file or a JPEG collection behind the same operations.

#include "Viewer.h"

#include "qv/pageviewer/JpegCollection.h"

#include <QFileInfo>

namespace qv::pageviewer {

namespace {

// Wraps a PDF file or a JPEG collection in an adapter that forwards the page operations to it. The
// factory at the end picks the adapter by the document's runtime type. An adapter and its base
// class hold shared references to the same object, so a merge or undo made through the adapter is
// also seen by whoever uses file(). The two kinds differ in the index check, the thumbnail copy,
// the version and the proposed file.
class PdfPages final : public QVPMPageDocument {
public:
    // The base takes its own reference first, as bases are initialised before members; the move is
    // then the last use of the parameter.
    explicit PdfPages(QVPMPdfFileRef pdf) : QVPMPageDocument(pdf, false), pdf_(std::move(pdf)) {}

    QList<QVariantMap> pageEntrys() override { return pdf_->pageEntrys(); }
    std::optional<QVariantMap> pageEntryAtIndex(uint64_t index) override {
        // Valid indexes run from 0 to the count less one: with 3 pages, index 3 gives nullopt, and
        // an empty file gives it for every index.
        if (index >= pdf_->pageEntryCount()) return std::nullopt;
        return pdf_->pageEntryAtIndex(index);
    }
    QImage pageThumbnail(int size, const QVariantMap& entry) override {
        return pdf_->newThumbnailImage(size, &entry, false);
    }
    std::shared_ptr<QVPMPageDocument> copyForThumbnails() const override {
        // Opens the file a second time by its path, so the copy is a separate object from pdf_ and
        // the worker's drawing does not go through the one the page list uses. When that gives no
        // file, the null result sends the worker back to this document under the lock.
        const QVPMPdfFileRef own = QVPMPdfFile::initWithUrl(pdf_->fileUrl());
        return own ? std::make_shared<PdfPages>(own) : nullptr;
    }
    QVariantMap previewInfo(const QVariantMap& entry) override {
        return pdf_->copyImageInfoDicForPreview(entry);
    }
    bool canBeMerged(const QVariantMap& first, const QVariantMap& second, QVariantMap* mergeMode,
                     int* error) override {
        return pdf_->canBeMerged(first, second, mergeMode, error);
    }
    bool replacePageEntryByMerge(const QVariantMap& first, const QVariantMap& second,
                                 const QVariantMap& options, int* error) override {
        return pdf_->replacePageEntryByMerge(first, second, options, error);
    }
    std::optional<QVPMUndoPageInfo> currentUndoPageInfo() const override {
        return pdf_->currentUndoPageInfo();
    }
    std::optional<QVPMUndoPageInfo> undo() override { return pdf_->undo(); }
    bool hasUnSavedPages() const override { return pdf_->hasUnSavedPages(); }
    QStringList allFilePaths() const override { return pdf_->allFilePaths(); }
    QVariant version() override { return pdf_->version(); }
    int checkFileStatus() const override { return pdf_->checkFileStatus(); }
    QString proposedFile() override { return pdf_->fileUrl(); }

private:
    QVPMPdfFileRef pdf_;
};

// Does not override copyForThumbnails, so the base's null stands and a collection's thumbnails are
// drawn with this same object under the page list's lock.
class CollectionPages final : public QVPMPageDocument {
public:
    explicit CollectionPages(QVPMJpegCollectionRef pages)
        : QVPMPageDocument(pages, true), pages_(std::move(pages)) {}

    QList<QVariantMap> pageEntrys() override { return pages_->pageEntrys(); }
    std::optional<QVariantMap> pageEntryAtIndex(uint64_t index) override {
        // The index is passed on as it is; the collection itself decides what an index past its
        // end gives.
        return pages_->pageEntryAtIndex(index);
    }
    QImage pageThumbnail(int size, const QVariantMap& entry) override {
        return pages_->newThumbnailImage(size, entry, false);
    }
    QVariantMap previewInfo(const QVariantMap& entry) override {
        return pages_->copyImageInfoDicForPreview(entry);
    }
    bool canBeMerged(const QVariantMap& first, const QVariantMap& second, QVariantMap* mergeMode,
                     int* error) override {
        return pages_->canBeMerged(first, second, mergeMode, error);
    }
    bool replacePageEntryByMerge(const QVariantMap& first, const QVariantMap& second,
                                 const QVariantMap& options, int* error) override {
        return pages_->replacePageEntryByMerge(first, second, options, error);
    }
    std::optional<QVPMUndoPageInfo> currentUndoPageInfo() const override { return pages_->undoPageInfo(); }
    std::optional<QVPMUndoPageInfo> undo() override { return pages_->undo(); }
    bool hasUnSavedPages() const override { return pages_->hasUnSavedPages(); }
    QStringList allFilePaths() const override { return pages_->allFilePaths(); }
    QVariant version() override { return {}; }
    int checkFileStatus() const override { return pages_->checkFileStatus(); }
    QString proposedFile() override {
        // A collection has no single file of its own, so its first page file stands in. With no
        // first page the result is an empty string, which callers must expect.
        const QVPMJpegFileRef first = pages_->first();
        return first ? first->fileUrl() : QString();
    }

private:
    QVPMJpegCollectionRef pages_;
};

} // namespace

// Every call makes a new adapter, but adapters of one document share that document, its unsaved
// pages included, and keep it alive. A null reference fails both casts and so gives null as well.
QVPMPageDocumentRef QVPMPageDocument::of(const QVPMFileRef& document) {
    if (auto pdf = std::dynamic_pointer_cast<QVPMPdfFile>(document)) return std::make_shared<PdfPages>(pdf);
    if (auto pages = std::dynamic_pointer_cast<QVPMJpegCollection>(document))
        return std::make_shared<CollectionPages>(pages);
    return nullptr;
}

} // namespace qv::pageviewer
