/*
 * Gathers scanned page sides into registration records and writes them as an XML property list. A
 * DBRegistItem takes sides through addPDFSide or addJPGSide, which grow its raw data and thumbnail
 * arrays and note resolution and streak errors. DBRegistPlist holds the items with the document's
 * titles, dates and paths; writeToDBRegistPlist picks a free file name, has dicPlist merge the
 * items into one map, and saves it. Sides must therefore be added before the write.
 */
#include "DBRegistPlist.h"

#include "qvh/ImgServerEvents.h"
#include "qvh/ServerUtils.h"

#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFileInfo>

namespace qvh {
namespace {

// Most values come from the page, but A3UNITEORDER, PAPERLENGTH and IMAGEPARAMS come from the
// side, so two sides of one page can yield different maps.
QVariantMap paramFromScan(const QvhImagePageObject& page, const QvhPageInfo& side, int deviceType) {
    QVariantMap p{{"MFEED", page.bMultiFeedForAutoMerge},
                  {"UNITEIMAGE", page.bUniteImage},
                  {"CSTYPEFACE", page.nCSTypeFace},
                  {"CSTYPEBACK", page.nCSTypeBack},
                  {"READINGMETHOD", page.nReadingMethod},
                  {"A3INFO", QVariantMap{{"ROTATE", 0}, {"A3MODE", 0}, {"A3UNITEORDER", side.nA3UniteOrder}}},
                  {"PAPERLENGTH", side.npaperLength},
                  {"RESOLUTION", page.resolution},
                  {"SEPARATIONMODE", page.nSeparationMode},
                  {"PAGETYPE", page.npageType},
                  {"SEPARATIONMODEUNITE", page.bSeparationModeUnit}};
    // For device type 50 the key is absent rather than false.
    if (deviceType != 50) p.insert("ISA6CS", page.bIsA6CS);
    if (side.hasImageParams) p.insert("IMAGEPARAMS", side.dictImageParams);
    return p;
}

// A side without a result gets no key at all, so a reader must test for presence. The suffix
// completes the key, as in LayoutResFilePathFront.
void putResults(QVariantMap& entry, const QvhPageInfo& side, const char* suffix) {
    if (!side.LayoutResult.isEmpty())
        entry.insert(QStringLiteral("LayoutResFilePath") + suffix, side.LayoutResult);
    if (!side.OCRResult.isEmpty())
        entry.insert(QStringLiteral("AllTextResFilePath") + suffix, side.OCRResult);
}

// A QString can hold U+0000, which XML cannot represent. The argument is a copy, so the caller's
// string keeps its content.
QString withoutNul(QString s) {
    return s.remove(QChar(0));
}

} // namespace

// An addMode of 1 adds the front; other values add the back. The front of a sheet must come before
// its back, because the back finds its partner by comparing rawSheetNum with the sheet number the
// front left behind. Front 3 then back 3 share one entry; a back 4 arriving next starts its own.
void DBRegistItem::addPDFSide(const QvhImagePageObject& page, int deviceType, int addMode, int pageCount,
                              int rawSheetNum) {
    const std::optional<QvhPageInfo>& sideRef = addMode == 1 ? page.pageInfoFace : page.pageInfoBack;
    if (!sideRef) return;
    const QvhPageInfo& side = *sideRef;
    // A streak error on either side marks the item, even though this call adds just one of them.
    if ((page.pageInfoFace && page.pageInfoFace->nRemoveStreakError) ||
        (page.pageInfoBack && page.pageInfoBack->nRemoveStreakError))
        removeStreakError = 1;
    const bool cropped = !side.cropImagePath.isEmpty();
    // The first cropped side with a nonzero resolution fixes the DPI; later sides do not change
    // it.
    if (DPI == 0 && cropped) DPI = side.outResolution;
    // Page number 0 marks a side that has no cropped image.
    const int pageNum = cropped ? pageCount : 0;
    if (addMode == 1) {
        if (!side.rawImagePath.isEmpty()) {
            QVariantMap entry{{"RawImgPathFront", side.rawImagePath}, {"PageNumFront", pageNum}};
            if (deviceType == 40) {
                entry.insert("CropInfoPath", page.strCropInfoPath);
                // With bit 4 set there is no index. Otherwise bit 8 selects nCropIndex unless the
                // job started from kModeScan: a type of 8 outside that mode gives nCropIndex, 0
                // gives 0, and 12 gives no key.
                if ((page.npageType & 4) == 0)
                    entry.insert("CropInfoIndex",
                                 (page.npageType & 8) && strStartFrom != QLatin1String(kModeScan)
                                     ? page.nCropIndex
                                     : 0);
            }
            putResults(entry, side, "Front");
            entry.insert("RawSheetNum", rawSheetNum);
            entry.insert("ParamFromScan", paramFromScan(page, side, deviceType));
            arrRawData.append(entry);
            // Tracked apart from frontSheet because a front without a raw image still adds a
            // thumbnail. Its back then joins the thumbnail but opens a new raw entry.
            frontRawSheet = rawSheetNum;
        }
        QVariantMap thumb{{"PageNumFront", pageNum}};
        if (!side.previewImagePath.isEmpty()) thumb.insert("ThumbnailImgPathFront", side.previewImagePath);
        arrThumbnail.append(thumb);
        frontSheet = rawSheetNum;
    } else {
        // The back joins its own sheet's entries. A sheet whose front was left out (a blank front)
        // gets entries of its back alone: joined to the entries before, the back would take the
        // place of the sheet before's back and file that sheet's front under this sheet.
        if (!side.rawImagePath.isEmpty()) {
            const bool joined = frontRawSheet == rawSheetNum && !arrRawData.isEmpty();
            QVariantMap entry = joined ? arrRawData.last().toMap() : QVariantMap();
            entry.insert("RawImgPathBack", side.rawImagePath);
            entry.insert("PageNumBack", pageNum);
            putResults(entry, side, "Back");
            entry.insert("RawSheetNum", rawSheetNum);
            // On a joined entry this replaces the front's map as a whole, so the side-specific
            // values that remain are the back's.
            entry.insert("ParamFromScan", paramFromScan(page, side, deviceType));
            // The entry was edited as a copy, so it has to be stored back into the list.
            if (joined)
                arrRawData.last() = entry;
            else
                arrRawData.append(entry);
        }
        const bool joined = frontSheet == rawSheetNum && !arrThumbnail.isEmpty();
        QVariantMap thumb = joined ? arrThumbnail.last().toMap() : QVariantMap();
        thumb.insert("PageNumBack", pageNum);
        if (!side.previewImagePath.isEmpty()) thumb.insert("ThumbnailImgPathBack", side.previewImagePath);
        if (joined)
            arrThumbnail.last() = thumb;
        else
            arrThumbnail.append(thumb);
    }
}

// Unlike addPDFSide, this gives front and back separate entries and never joins them, so the order
// of sides affects only the order in the arrays and which DPI is kept. A cropped side is numbered
// page 1, since no running count is passed in.
void DBRegistItem::addJPGSide(const QvhImagePageObject& page, bool face, int deviceType, int rawSheetNum) {
    const std::optional<QvhPageInfo>& sideRef = face ? page.pageInfoFace : page.pageInfoBack;
    if (!sideRef) return;
    const QvhPageInfo& side = *sideRef;
    if (side.nRemoveStreakError) removeStreakError = 1;
    const bool cropped = !side.cropImagePath.isEmpty();
    if (DPI == 0 && cropped) DPI = side.outResolution;
    const char* suffix = face ? "Front" : "Back";
    if (!side.rawImagePath.isEmpty()) {
        QVariantMap entry{{QStringLiteral("RawImgPath") + suffix, side.rawImagePath},
                          {QStringLiteral("PageNum") + suffix, cropped ? 1 : 0}};
        putResults(entry, side, suffix);
        if (deviceType == 40) entry.insert("CropInfoPath", page.strCropInfoPath);
        entry.insert("RawSheetNum", rawSheetNum);
        entry.insert("ParamFromScan", paramFromScan(page, side, deviceType));
        arrRawData.append(entry);
    }
    QVariantMap thumb{{QStringLiteral("PageNum") + suffix, cropped ? 1 : 0}};
    if (!side.previewImagePath.isEmpty())
        thumb.insert(QStringLiteral("ThumbnailImgPath") + suffix, side.previewImagePath);
    arrThumbnail.append(thumb);
}

QVariantMap DBRegistItem::dicScanData() const {
    QVariantMap d{
        {"TotalPage", qint64(uITotalPage)}, {"RawDataArray", arrRawData}, {"ThumbnailArray", arrThumbnail}};
    if (!strImgPath.isEmpty()) d.insert("ImgPath", strImgPath);
    return d;
}

// Null titles, title path and date become empty strings so that dicPlist still writes their keys;
// a null working or setting path stays null and its key is dropped. The result titles shift by
// one: strTitleRes1 takes titleRes2, and so on.
DBRegistPlist::DBRegistPlist(int plistIndex, const QString& working, const QString& settingPath,
                             const QString& title, const QString& titlePath, const QvhPageInfo& face,
                             const QString& date)
    : strTitle(title.isNull() ? QString("") : title),
      strTitleRes1(face.titleRes2.isNull() ? "" : face.titleRes2),
      strTitleRes2(face.titleRes3.isNull() ? "" : face.titleRes3),
      strTitleRes3(face.titleRes4.isNull() ? "" : face.titleRes4), profileSetting(settingPath),
      workingPath(working), titleFilePath(titlePath.isNull() ? QString("") : titlePath),
      documentDate(date.isNull() ? QString("") : date), contentType(face.nDocType),
      scanFormat(face.nFileFormat), iPlistNameIndex(plistIndex) {
    // Needs document type 4 and three positive date parts: 2024, 3 and 7 give 20240307. Otherwise
    // the date is empty, though still written.
    photoDate = face.nDocType == 4 && face.dateYearRes > 0 && face.dateMonthRes > 0 && face.dateDayRes > 0
                    ? QString::asprintf("%d%.2d%.2d", face.dateYearRes, face.dateMonthRes, face.dateDayRes)
                    : QString("");
}

// Not const, because it folds the items' state into members: one item's streak error marks the
// whole document, and the first item with a nonzero DPI sets a resolution that is still 0.
QVariantMap DBRegistPlist::dicPlist() {
    QVariantList items;
    for (const DBRegistItem& item : arrRegistItem) {
        if (item.removeStreakError) removeStreakError = 1;
        if (resolution == 0 && item.DPI != 0) resolution = item.DPI;
        items.append(item.dicScanData());
    }
    QVariantMap d{{"ContentType", contentType},
                  {"ReceiptType", nReceiptType == 0 || nReceiptType == 1 ? nReceiptType : 0},
                  {"ScanFormat", scanFormat},
                  {"RemoveStreakError", removeStreakError ? 1 : 0},
                  {"Title", withoutNul(strTitle)},
                  {"Title1", withoutNul(strTitleRes1)},
                  {"Title2", withoutNul(strTitleRes2)},
                  {"Title3", withoutNul(strTitleRes3)},
                  {"DPI", resolution},
                  {"ScanDataArray", items}};
    // Tests for null, not empty, so an empty string is written as a value.
    auto put = [&](const char* key, const QString& value) {
        if (!value.isNull()) d.insert(key, value);
    };
    put("ProfileSetting", profileSetting);
    put("WorkingPath", workingPath);
    put("TitleFilePath", titleFilePath);
    put("DocumentDate", documentDate);
    put("PhotoDate", photoDate);
    return d;
}

// Returns 0 on success. outPath receives the folder if that cannot be created and the file path on
// success; after a failed write it is left untouched.
int DBRegistPlist::writeToDBRegistPlist(QString* outPath) {
    const QString folder = workingPath + QStringLiteral("/RegisterFiles");
    if (!QDir().mkpath(folder)) {
        if (outPath) *outPath = folder;
        return kErrNoWorker;
    }
    QString path;
    // Steps past names already taken: with 7 and 8 present, a start at 7 ends at Register0008's
    // successor, Register0009.plist. The member keeps the number used, so a later call on this
    // object resumes there.
    for (;; ++iPlistNameIndex) {
        path = folder + QStringLiteral("/Register%1.plist").arg(iPlistNameIndex, 4, 10, QLatin1Char('0'));
        if (!QFileInfo::exists(path)) break;
    }
    const std::optional<qv::plist::Value> value = qv::plist::fromVariant(dicPlist());
    std::string error;
    // A map that cannot be converted counts as a failed write. Mode 0600 limits the file to its
    // owner.
    if (!value || !qv::plist::writeFile(QFile::encodeName(path).toStdString(), *value, qv::plist::Format::Xml,
                                        0600, &error)) {
        NSLog("[ERROR] Failed to write plist to file: %s", qPrintable(path));
        return kErrNoOutputFile;
    }
    if (outPath) *outPath = path;
    return 0;
}

} // namespace qvh
