#pragma once

// The registration file of one finished document, "RegisterFiles/Register%.4d.plist" in the job's
// working folder, which the registration engine imports: the document's output files and, per
// sheet, its raw images, thumbnails, result files and scan parameters.

#include "ServerPage.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <vector>

namespace qvh {

class DBRegistItem {
public:
    explicit DBRegistItem(const QString& startFrom) : strStartFrom(startFrom) {}

    // One side of a PDF page: add mode 1 the face of a new sheet, 2 a back (of the sheet whose face
    // came last when it is `rawSheetNum`'s, else of a sheet of its own).
    void addPDFSide(const QvhImagePageObject& page, int deviceType, int addMode, int pageCount,
                    int rawSheetNum);
    // One side saved as its own JPEG file.
    void addJPGSide(const QvhImagePageObject& page, bool face, int deviceType, int rawSheetNum);
    QVariantMap dicScanData() const;

    uint64_t uITotalPage = 0;
    QString strImgPath;
    QVariantList arrRawData;
    QVariantList arrThumbnail;
    int32_t removeStreakError = 0;
    int32_t DPI = 0;
    QString strStartFrom;

private:
    int frontSheet = -1;    // the sheet of the last face's thumbnail entry
    int frontRawSheet = -1; // the sheet of the last face's raw entry
};

class DBRegistPlist {
public:
    DBRegistPlist(int plistIndex, const QString& workingPath, const QString& settingPath,
                  const QString& title, const QString& titleFilePath, const QvhPageInfo& face,
                  const QString& documentDate);

    QVariantMap dicPlist();
    // 0 with *outPath the written file; 150 when the folder cannot be made; the write's failure is
    // reported as kErrNoOutputFile (never as success).
    int writeToDBRegistPlist(QString* outPath);

    QString strTitle, strTitleRes1, strTitleRes2, strTitleRes3;
    QString profileSetting;
    QString workingPath;
    QString titleFilePath;
    QString documentDate;
    QString photoDate;
    int32_t contentType = 0;
    int32_t nReceiptType = -1;
    int32_t scanFormat = 0;
    int32_t resolution = 0;
    int32_t removeStreakError = 0;
    std::vector<DBRegistItem> arrRegistItem;
    int32_t iPlistNameIndex = 1;
};

} // namespace qvh
