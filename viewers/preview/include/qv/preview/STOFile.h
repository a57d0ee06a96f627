#pragma once

// The file models of the send-to preview: a set of files (paths, file URLs and, for sets built from
// hand-over content records, the content ids and the PDF passwords), one PDF document whose pages
// are the pages of the set, and a list of JPEG files, one page each. Pages count from 1.

#include "qv/preview/Representations.h"

#include <QMap>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <memory>

namespace qv::preview {

// File type codes.
enum STOFileType : int { kSTOFileUnknown = 0, kSTOFilePDF = 1, kSTOFileJPEG = 2, kSTOFileOffice = 3 };
// PDF states.
enum STOPDFFlag : int { kSTOPDFReadable = 0, kSTOPDFLocked = 1, kSTOPDFUnreadable = -1 };
// Creators: made by the suite, by something else, not determined.
enum STOPDFCreator : int { kSTOCreatorSuite = 0, kSTOCreatorOther = 1, kSTOCreatorUnknown = -1 };

// The brand word of the suite's own PDFs and JPEGs.
inline constexpr const char* kSTOBrandWord = "Quvindra";
// The content key of record k (from 1): "CONTENT1", "CONTENT2", ...
QV_PREVIEW_EXPORT QString contentKey(int k);

class QV_PREVIEW_EXPORT STOFile {
public:
    STOFile() = default;
    virtual ~STOFile();

    // Null when no path is kept.
    static std::shared_ptr<STOFile> initWithFile(const QStringList& paths);
    static std::shared_ptr<STOFile> initWithUrl(const QList<QUrl>& urls);
    static std::shared_ptr<STOFile> initWithContentsInfo(const QVariantMap& info);

    // By extension, ignoring case: 1 "pdf", 2 "jpg"/"jpeg", 3 "docx"/"xlsx"/"pptx", else 0.
    static int getFileType(const QString& path);

    const QStringList& getFileNameArray() const { return names_; }
    const QList<QUrl>& getFileUrlArray() const { return urls_; }
    const QMap<QString, QStringList>& getFilePathDict() const { return pathDict_; }
    const QMap<QString, QList<QUrl>>& getFileUrlDict() const { return urlDict_; }
    const QStringList& getContentIDArray() const { return contentIds_; }
    const QMap<QString, QStringList>& getFilePasswordDict() const { return passwordDict_; }

    // The page model every view reads; a plain file set has no pages.
    virtual int getTotalPage() const { return 0; }
    virtual int getCurrentPage() const { return 0; }
    virtual void setCurrentPage(int) {}
    virtual QSizeF getImageSize() const { return {0, 0}; }
    virtual int getPDFFlag() const { return kSTOPDFReadable; }
    virtual int getPDFCreator() const { return kSTOCreatorUnknown; }
    virtual PdfRepRef getPDFRep() const { return nullptr; }
    // The whole document's representation, whatever page is current; it changes no state, so the
    // strip's renderer thread may ask while the main view moves the current page.
    virtual PdfRepRef documentPDFRep() const { return getPDFRep(); }
    virtual QImage getImageRep() const { return {}; }
    virtual QRectF getBoundsForPage(int) const { return {}; }

protected:
    // Step A: the set from paths (the fullest build keeps only existing files). False when none.
    bool buildFromPaths(const QStringList& paths);
    // Step B: the set from content records. False when the records do not match their counts.
    bool buildFromContentsInfo(const QVariantMap& info);

    QStringList names_;
    QList<QUrl> urls_;
    QMap<QString, QStringList> pathDict_;
    QMap<QString, QList<QUrl>> urlDict_;
    QStringList contentIds_;
    QMap<QString, QStringList> passwordDict_;
};
using STOFileRef = std::shared_ptr<STOFile>;

// What a PDF's information tells: its state, creator and page count, with the representation when
// it is one the views draw.
struct PdfOpening {
    int flag = kSTOPDFReadable;
    int creator = kSTOCreatorUnknown;
    int pageCount = 1;
    PdfRepRef rep;
    QString creatorText; // the information's "Creator"
    QString password;    // the password that unlocked it, "" for none
};
// Opens a PDF as the views need it. With `password` null an encrypted file stays locked (state 1);
// with one it is unlocked by it. `noCreatorIsOther` makes a document without "Creator" count as
// another application's.
QV_PREVIEW_EXPORT PdfOpening openPdf(const QString& path, const QString* password, bool noCreatorIsOther);

class QV_PREVIEW_EXPORT STOPDFFile : public STOFile {
public:
    static std::shared_ptr<STOPDFFile> initWithFile(const QStringList& paths);
    static std::shared_ptr<STOPDFFile> initWithUrl(const QList<QUrl>& urls);

    int getTotalPage() const override { return pageCount_; }
    int getCurrentPage() const override { return rep_ ? rep_->currentPage() + 1 : 0; }
    void setCurrentPage(int page) override;
    QSizeF getImageSize() const override { return rep_ ? rep_->bounds().size() : QSizeF(0, 0); }
    int getPDFFlag() const override { return flag_; }
    int getPDFCreator() const override { return creator_; }
    PdfRepRef getPDFRep() const override { return rep_; }
    QRectF getBoundsForPage(int page) const override;

    // ---- The older build's document: opened with a stored password, pages deleted in memory ----
    // The first password (stored form, "" for none) opens the first file; without a list the model
    // has no pages.
    static std::shared_ptr<STOPDFFile> initWithFileWithPassword(const QStringList& paths,
                                                                const QStringList& passwords);
    // The page map of a document of the maker's cloud service: [{"page": 1}, ...].
    void initWithArrPDFPages();
    int getDestPageForIndex(int shownPage) const;
    bool getQuvindraAI() const { return cloud_; }
    QVariantList getArrPDFPages() const { return pages_; }
    QVariantList getArrDeletePages() const { return deleted_; }
    // The document's bytes after the last deletion (empty before).
    QByteArray getPDFData() const { return pdfData_; }
    // The document shown again from the bytes a deletion left.
    void setPDFRepInfo(const QByteArray& data);
    void setArrPDFPagesInfo(const QVariantMap& info);
    // Applies the recorded turns (page -> degrees, pages counted before the deletion) to the other
    // pages, removes shown page n; 0, or -1.
    int deletePDFPage(int n, const QVariantMap& rotateInfo);

private:
    PdfRepRef rep_;
    int pageCount_ = 0;
    int flag_ = kSTOPDFReadable;
    int creator_ = kSTOCreatorUnknown;
    QByteArray document_; // the editable document (an unprotected copy of an unlocked file)
    QByteArray pdfData_;
    QVariantList pages_;
    QVariantList deleted_;
    bool cloud_ = false;
    QString password_;
};

class QV_PREVIEW_EXPORT STOJPEGFile : public STOFile {
public:
    static std::shared_ptr<STOJPEGFile> initWithFile(const QStringList& paths);
    static std::shared_ptr<STOJPEGFile> initWithUrl(const QList<QUrl>& urls);

    QImage getImageRep() const override { return image_; }
    QSizeF getImageSize() const override { return sizeInPoints(image_); }
    int getTotalPage() const override { return pageCount_; }
    int getCurrentPage() const override { return currentPage_; }
    void setCurrentPage(int page) override;

private:
    QImage image_;
    int pageCount_ = 0;
    int currentPage_ = 0;
};

} // namespace qv::preview
