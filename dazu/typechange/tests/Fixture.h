/*
 * Builds on disk what a content change reads: the result file, the raw images, the stored scan
 * settings, the scan-result file and the user's language settings, all under the current home
 * folder. Constructing a StoredContent writes its files and leaves in record the map that
 * QVHOcrInfo::create() or a scripted engine gets. Tests then bend single parts, by changing
 * record, overwriting a file or deleting an image. The language settings are written separately
 * with writeHomeSettings().
 */
#pragma once

// A stored content in a private home: its result file, raw images, stored scan settings and the
// scan-result file, as the registration engine leaves them.

#include "QVDBManager/Constants.h"
#include "dazu/typechange/QVHOcrInfo.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFile>

namespace qv::dazu::testing {

// Creates the folder above the path but not the path itself, so a caller that wants a folder still
// has to make it.
inline QString homePath(const QString& rel) {
    const QString path = QDir::home().filePath(rel);
    QDir().mkpath(QFileInfo(path).path());
    return path;
}

// Opening for writing cuts an existing file to nothing, so a second call replaces the content. The
// file closes on return, and readers then see all bytes.
inline void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// Writes the whole file anew, so a type not named in ocrLang has no language afterwards:
// {"Document", 1} alone takes away a receipt language set earlier.
inline void writeHomeSettings(const QVariantMap& ocrLang) {
    const QString path = QString::fromStdString(qv::paths::preferencesDir()) + u'/' +
                         QLatin1String(qv::kSuitePrefix) + QStringLiteral(".QuvindraDazuSetting.plist");
    QDir().mkpath(QFileInfo(path).path());
    qv::plist::writePlist(path, QVariantMap{{"Common", QVariantMap{{"OCRLang", ocrLang}}}},
                          qv::plist::Format::Xml);
}

// One sheet's entry for RawDataArray, complete enough for ScanPaperSetting::fromInfo(). Tests
// remove or add single keys to see which are required.
inline QVariantMap paramFromScan(int sheet) {
    return {{"RawSheetNum", sheet},
            {"ParamFromScan", QVariantMap{{"A3INFO", QVariantMap{{"A3UNITEORDER", 0}}},
                                          {"IMAGEPARAMS", QVariantMap{{"Gamma", 2}}},
                                          {"PAPERLENGTH", 297},
                                          {"SEPARATIONMODE", 0},
                                          {"UNITEIMAGE", false},
                                          {"RESOLUTION", 300},
                                          {"MFEED", 0},
                                          {"PAGETYPE", 1},
                                          {"ISA6CS", false}}}};
}

struct StoredContent {
    QString id = QStringLiteral("AB12CD");
    QString folder;  // the result file's folder
    QString managed; // raw images
    QString settings;
    QVariantMap record;

    // A PDF content of the given raw-data records (sheet, side) with one paper setting per sheet.
    explicit StoredContent(const QList<QPair<int, int>>& raws, int docType = 1,
                           const QString& contentID = QStringLiteral("AB12CD")) {
        // Comes first because the paths below, and the one in writeScanResult(), are made from it.
        id = contentID;
        folder = homePath(QStringLiteral("Documents/Scans/%1").arg(id));
        QDir().mkpath(folder);
        writeFile(folder + "/scan.pdf", "%PDF-1.4\n%%EOF\n");
        managed = homePath(QStringLiteral("managed/%1").arg(id));
        QDir().mkpath(managed);
        settings = homePath(QStringLiteral("managed/%1.settings.plist").arg(id));
        // Mode 0 lets the raw images be used. The two languages differ, 7 for receipts and 1 for
        // documents, so a test can tell which block was read.
        qv::plist::writePlist(settings,
                              QVariantMap{{"Document Mode", 0},
                                          {"ForceGetMetaInfo", true},
                                          {"Receipt Settings", QVariantMap{{"OCR Lang", 7}}},
                                          {"Document Settings", QVariantMap{{"OCR Lang", 1}}},
                                          {"Resolution", 300}},
                              qv::plist::Format::Xml);
        QVariantList rawdatas;
        QList<int> sheets;
        for (const auto& [sheet, side] : raws) {
            rawdatas << QVariantMap{{"sheetNumber", sheet}, {"sheetSide", side}};
            // A side other than 1 or 2 keeps its record but gets no image file.
            if (side == 1 || side == 2)
                writeFile(managed + QStringLiteral("/%1-%2.raw").arg(sheet).arg(side), "raw");
            // Two sides of a sheet share one paper setting: (2,1), (1,1), (1,2) gives the sheets 2
            // and 1, in order of first appearance.
            if (!sheets.contains(sheet)) sheets << sheet;
        }
        QVariantList rawRecords;
        for (int s : sheets)
            rawRecords << paramFromScan(s);
        writeScanResult(QVariantList{QVariantMap{{"RawDataArray", rawRecords}}});
        record = {{"contentId", id},      {"docType", docType},
                  {"fileType", 1},        {"fullPath", folder + "/scan.pdf"},
                  {"totalPages", 3},      {"scanInfo", QVariantMap{{"scanDataPath", settings}}},
                  {"rawdatas", rawdatas}, {"contentManagedPath", managed}};
    }

    // The path contains the first two characters of the id as a folder of its own, as in
    // AB/AB12CD.
    void writeScanResult(const QVariantList& scanDataArray) const {
        const QString content = qv::db::pathForFileURL(*qv::db::DefaultPathDirectory::contentURL());
        const QString path = QDir(content).filePath(
            QStringLiteral("ScanResultInfo/%1/%2/ScanResultInfo.plist").arg(id.left(2), id));
        QDir().mkpath(QFileInfo(path).path());
        qv::plist::writePlist(path, QVariantMap{{"ScanDataArray", scanDataArray}}, qv::plist::Format::Xml);
    }
};

} // namespace qv::dazu::testing
