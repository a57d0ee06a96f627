#pragma once

// One JPEG file as the page viewer shows it: a single page, loaded once, with its creator read from
// the comment segment, its support checks, thumbnails and full images, and the merge of two JPEG
// files into one new page (side by side or one above the other, each turned as the user chose).

#include "qv/pageviewer/FileModel.h"

#include <qv/pixel/ImageRecords.h>

#include <QByteArray>

namespace qv::pageviewer {

class QVPMJpegFile;
using QVPMJpegFileRef = std::shared_ptr<QVPMJpegFile>;

class QVPMJpegFile : public QVPMFile {
public:
    // Null unless the file is one of the JPEG types.
    static QVPMJpegFileRef initWithUrl(const QString& path);

    // The compression setting of merged pages and the image type handed to the JPEG layer.
    static constexpr int32_t kMergeCompression = 389;
    static constexpr int32_t kImageType = 0;

    bool isMultiImage() override { return false; }
    void loadImage(int loadType = 3);
    bool isImageLoaded() const;
    QString contentCreator() override;
    QSizeF pageSize(int unit) override;
    bool isSupportFile(int* error) override;

    // Merges this page with the other's into a new JPEG file at `saveUrl` (or a numbered name beside
    // it) and returns its path; empty with `error` set, or empty without one for an unknown position.
    QString newFileUrlByMergeWith(QVPMJpegFile* other, const QVariantMap& options, const QString& saveUrl,
                                  int* error);
    // The whole page at full size, turned as the file's orientation says.
    QImage newCGImageRef();
    OSErr writeQVIMGToJPEG(QVIMG* image, ImageDescriptionExHandle desc, int32_t codecQ, int32_t imageType,
                           const QVariantMap& options, QString* url);
    QImage newThumbnailImage(int maximumSize) override;
    void setData(const QByteArray& data);
    QVariantMap copyImageInfoDic(int loadType = 3);
    QVariantMap copyImageInfoDicForPreview() override;
    QVariantMap imageInfoDic() const;

    // Saves the merge of this file and another as a new content beside `saveUrl`; the path of the
    // new content's record file, or empty with `error` set.
    QString contentFileUrlByMergeWith(QVPMFile* other, const QVariantMap& options, const QString& saveUrl,
                                      int* error);

private:
    explicit QVPMJpegFile(const QString& path);
    QVHContentInfoRef saveTemporarilyByMerge(QVPMJpegFile* other, const QVariantMap& options,
                                             QVHSaveType saveType, const QString& fileName, int* error);
    QByteArray bytes();

    mutable std::recursive_mutex mutex_;
    QByteArray data_;
    std::optional<QString> comment_;
    QVariantMap imageInfoDic_;
    bool isImageLoaded_ = false;
};

} // namespace qv::pageviewer
