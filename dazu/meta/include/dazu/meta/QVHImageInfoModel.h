#pragma once

// What the panel's preview knows of the content it shows: which file to show for each page (the
// managed file, the target of its bookmark, or its place in the trash; a JPEG collection's page file),
// whether the suite's scanning software wrote it, what size and date each collection page had, and
// whether a refreshed content differs from the one on screen. QVHGetImageModel turns such a file into
// something the preview can draw.

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace poppler {
class document;
}

namespace qv::dazu {

class QVHImageInfoModel {
public:
    // A model of the one content in the list; none for an empty list or several contents.
    static std::shared_ptr<QVHImageInfoModel> initWith(const QVariantList& files);

    QVariantMap fileData;
    std::optional<QString> objectId;
    std::optional<QString> contentId;
    std::optional<qint64> docType;
    std::optional<qint64> fileType; // 1 PDF, 2 JPEG, 3 JPEG collection, 4 other
    std::optional<qint64> fileOCRLanguage;
    std::optional<qint64> fileState;
    std::optional<bool> fileIsInTrash;
    int curPage = 0; // the page the preview shows
    qint64 countPage = 0;
    std::optional<QDateTime> fileModifiedDate;
    qint64 fileSize = 0;
    qint64 docTypeStatus = 0;
    qint64 dataSyncStatus = 0;
    std::optional<bool> isQuvindraFile;
    // The scan password of an encrypted PDF, when read beforehand (the stored one otherwise).
    std::optional<QString> scanPassword;
    // The path to show for a page index ("" for none); computed once per page and kept.
    std::function<QString(int)> pathGetter;

    bool isJpegCollection() const { return fileType == 3; }
    // The file shown for curPage was written by the suite's scanning software; remembered unless
    // `isReGet`.
    bool checkIsQuvindraFile(bool isReGet);
    qint64 sizeWithJpegCollection(int page) const;
    QDateTime modifiedDateWithJpegCollection(int page) const;

    static std::function<QString(int)> pathGetterFunc(const QVariantMap& dic, const QString& contentID,
                                                      bool isCollection);
    static std::optional<QString> getShowFilePath(const QVariantMap& dic, const QString& contentID);
    // The file's size or modification date differ from the recorded ones, or it cannot be read.
    static bool isFileModified(const QString& strFilePath, qint64 oldFileSize,
                               const QDateTime& oldFileModifiedData);
    static bool isChanged(const QVHImageInfoModel& old, const QVHImageInfoModel& now);

private:
    QVHImageInfoModel() = default;
};

// Errors of QVHGetImageModel, in QVHGetImageModel::errorDomain.
enum class QVHGetImageError { none = 0, cannotOpenOrNoPage = 1, locked = 2 };

// A page to draw: the suite's embedded page image, or the document of another PDF (the caller draws
// its page).
struct QVHPDFPageImage {
    QImage image;
    std::shared_ptr<poppler::document> document;
    bool isNull() const { return image.isNull() && !document; }
};

class QVHGetImageModel {
public:
    static constexpr char errorDomain[] = "QVHGetImageErrorDomain";
    using PasswordHandler = std::function<std::optional<QString>()>;

    // With `maxSide` above 0 the suite's page comes as getQuvindraPDFImageScaled gives it, its whole
    // size in `wholeSize`.
    static QVHPDFPageImage getPDFImage(const QString& path, bool isQuvindraFile, int pageIndex,
                                       const PasswordHandler& handler, QVHGetImageError* error,
                                       int maxSide = 0, QSize* wholeSize = nullptr);
    // The page image the PDF maker extracts from a PDF the suite wrote; null when it cannot.
    static QImage getQuvindraPDFImage(const QString& path, int pageIndex, const PasswordHandler& handler);
    // The same page at most `maxSide` on its longer side, with the page's whole size in pixels in
    // `wholeSize`. A page that is one JPEG covering it is decoded from that JPEG at about the size
    // kept (the decoder scales while it reads) and turned as the page shows it; any other page is
    // drawn whole by the PDF maker and scaled. Null when it cannot be read.
    static QImage getQuvindraPDFImageScaled(const QString& path, int pageIndex,
                                            const PasswordHandler& handler, int maxSide, QSize* wholeSize);
    static std::shared_ptr<poppler::document> getNoQuvindraPDFImage(const QString& path, int pageIndex,
                                                                    QVHGetImageError* error);
    // The first image of a JPEG file; null for none.
    static QImage getJPEGImage(const QString& path);
    // A JPEG decoded at most `maxSide` on its longer side (the decoder scales while it reads), with
    // the file's whole size in `wholeSize`; null for none or a damaged file.
    static QImage getJPEGImageScaled(const QString& path, int maxSide, QSize* wholeSize);
    // At most 400 wide, in proportion.
    static QImage getThumbnail(const QImage& image);
    // A page of a PDF document as a picture `width` pixels wide; null when it cannot be drawn.
    static QImage renderPage(const poppler::document& document, int pageIndex, int width);
};

} // namespace qv::dazu
