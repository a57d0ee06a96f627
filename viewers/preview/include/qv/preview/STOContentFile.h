#pragma once

// The content models of the send-to preview: one hand-over content record of the home application (a
// PDF, a set of JPEG pages or an office document) and the wrapper the main view shows, which adds a
// page map (shown page -> page of the content) and the deleted pages so that pages are deleted in the
// view without touching the file. The saving operations write the edited copies at send time.

#include "qv/preview/STOFile.h"

#include <QVariantList>

namespace qv::preview {

// Content types.
enum STOContentType : int {
    kSTOContentNone = 0,
    kSTOContentPDF = 1,
    kSTOContentJPEG = 2,
    kSTOContentOffice = 3
};

class QV_PREVIEW_EXPORT STOContentFile : public STOFile {
public:
    static std::shared_ptr<STOContentFile> initWithContentsInfo(const QVariantMap& info);

    int getCurrentPage() const override;
    void setCurrentPage(int page) override;
    int getTotalPage() const override { return pageCount_; }
    int getContentType() const { return contentType_; }
    int getPDFFlag() const override { return flag_; }
    int getPDFCreator() const override { return creator_; }
    PdfRepRef getPDFRep() const override { return rep_; }
    QImage getImageRep() const override { return image_; }
    QSizeF getImageSize() const override;
    QRectF getBoundsForPage(int page) const override;

private:
    PdfRepRef rep_;
    QImage image_;
    int pageCount_ = 0;
    int flag_ = kSTOPDFReadable;
    int creator_ = kSTOCreatorSuite;
    int currentPage_ = 0;
    int contentType_ = kSTOContentNone;
};

class QV_PREVIEW_EXPORT STOContentFileWrapper : public STOFile {
public:
    static std::shared_ptr<STOContentFileWrapper> initWithContentsInfo(const QVariantMap& info);

    // The content page of a shown page; -1 when there is none.
    int getDestPageForIndex(int shownPage) const;
    int getCurrentPage() const override { return contentPage_; }
    void setCurrentPage(int page) override { contentPage_ = page; }
    int getTotalPage() const override { return totalPage_; }
    int getContentType() const { return wrapped_ ? wrapped_->getContentType() : kSTOContentNone; }
    int getPDFFlag() const override { return wrapped_ ? wrapped_->getPDFFlag() : kSTOPDFReadable; }
    int getPDFCreator() const override { return wrapped_ ? wrapped_->getPDFCreator() : kSTOCreatorSuite; }
    QSizeF getImageSize() const override;
    PdfRepRef getPDFRep() const override;
    PdfRepRef documentPDFRep() const override { return wrapped_ ? wrapped_->getPDFRep() : nullptr; }
    QImage getImageRep() const override;
    QRectF getBoundsForPage(int shownPage) const override;
    const STOContentFile* wrapped() const { return wrapped_.get(); }

    // The page map as a list of {"page": n} and the deleted shown pages.
    QVariantList getArrPDFPages() const { return pages_; }
    QVariantList getArrDeletePages() const { return deleted_; }
    bool hasDeletePages() const { return hasDeleted_; }
    // 0, or -1 for a page outside the map.
    int deletePage(int shownPage);
    // Restores the page map and the deleted pages from "ArrPDFPages" and "ArrDeletePages".
    void setArrPDFPagesInfo(const QVariantMap& info);

    // ---- Saving at send time (class operations) ----
    static int getCompressWithType(const QVariant& type);
    // The temporary folder of the edited copies; empty until the first createNewTempFolder.
    static QString getTempFolderPath();
    // Removes the previous folder and makes a new, empty one.
    static bool createNewTempFolder();
    // The same in a folder the caller names (the drag build's callers pass theirs; without one it
    // fails there).
    static bool createNewTempFolderIn(const QString& callerFolder);
    static int savePDFFile(const QVariantMap& entry, const QString& creator);
    static int saveJPEGFile(const QVariantMap& entry, const QVariant& compressType, const QString& creator);
    static int saveJPEGExifInfo(const QVariantMap& entry);
    static bool isJpgCreatedByQuvindraNotEScan(const QString& path);
    static bool writeJPGMMExif(const QString& source, const QString& date, const QString& time,
                               const QString& destination);
    static bool removeJPGExif(const QString& source, const QString& destination);

private:
    std::shared_ptr<STOContentFile> wrapped_;
    QVariantList pages_;
    int contentPage_ = 0;
    int totalPage_ = 0;
    QVariantList deleted_;
    bool hasDeleted_ = false;
};

// The temporary save of a send: the folder emptied and made again, then for each content of the list
// (file id -> save entry) the edited copies of its files. The folder's path, or empty when it cannot
// be made or a file fails (the copies written before stay). The folder is made below
// `callerFolder` when one is given; the drag build has no folder of its own and needs one.
QV_PREVIEW_EXPORT QString saveFilesToTemporary(const QVariantList& list, const QVariantMap& compress,
                                               const QString& creator, const QString& callerFolder = {});

// A JPEG page decoded, turned by `degrees` clockwise and written with the compression setting into
// the send's folder, at its own resolution (300 dpi outside 150 to 600).
QV_PREVIEW_EXPORT int rotateJPEGPage(const QString& path, int degrees, int setting, const QString& creator);

// The older build's saving: entries with "FilePath", "FileCompress", "Password" and "FileEditedInfo"
// ("RotateInfo" by shown page, "RotateInfo_OriginalPage" and "ArrDeletePages" of a cloud document,
// and "PDFDoc", the document the view left after its deletions).
QV_PREVIEW_EXPORT int saveOlderPDFFile(const QVariantMap& entry, const QString& creator);
QV_PREVIEW_EXPORT int saveOlderJPEGFile(const QVariantMap& entry, const QStringList& files, bool allJPEGs,
                                        const QVariantList& edits, const QString& creator);
QV_PREVIEW_EXPORT QString saveOlderFilesToTemporary(const QVariantList& edits, const QStringList& files,
                                                    bool allJPEGs, const QString& creator);

// Results of the saving operations.
enum STOSaveResult : int {
    kSTOSaveOK = 0,
    kSTOSaveFailed = -1,
    kSTOSaveWriteFailed = -20,
    kSTOSaveOpenFailed = -38
};

} // namespace qv::preview
