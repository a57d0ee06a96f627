#pragma once

// The user-data export archive: written entry by entry with minizip (zip64, appended in place, so
// a paused export goes on in the same file) and read back with libzip, one content at a time by
// the positions of its entries. One archive is open for writing and one for reading at a time,
// from the folder executor's serial queue.
//
// Layout: "QuvindraDazuExportContent/Mac/Contents/<content id>/" holds a content's info file
// ("DocumentInfo.json", "PhotoInfo.json", "BusinessCardInfo.json", "ReceiptInfo.json" or
// "UnclassifiedInfo.json"), "ContentFile/<name>", "ManageFile/<name>" and "SearchInfo.json", in
// that order and contiguous; "QuvindraDazuExportContent/Mac/ExportInfo.json" is the last entry of
// a completed archive.

#include "register/files/Errors.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace qv::reg {

class FolderSerials;

// One entry of a content as the reader indexes it: its full name and its position (the entry's
// index in the archive plus one; 0 stands for no entry).
struct zipData {
    QString fileName;
    int64_t offSet = 0;
};

class ZipHandler {
public:
    static constexpr const char* USEREXPORTFOLDER_EXPORT = "QuvindraDazuExportContent";
    // "QuvindraDazuExportContent/Mac/Contents/<id>"
    static QString contentFolderEntry(const QString& contentID);
    static QString infoFileName(int64_t docType);

    // ---- writing ----
    // Opens the archive for writing: a new one (an existing file is replaced) or, appending, the
    // existing one after its present entries.
    static bool zipOpen(const QString& zipFilePath, bool isAppend);
    static ActionErr zipContentFiles(const QString& contentID, int64_t docType,
                                     const QString& contentInfoJsonFile, const QString& searchInfoJsonFile,
                                     const QStringList& imageFiles);
    static ActionErr zipExportInfoJsonFile(const QString& exportInfoJsonFilePath);
    static bool zipClose();
    // The archive's size when the last content started, for cutting a failed content back.
    static int64_t contentStartOffset();

    // ---- reading ----
    // Indexes the archive's contents and opens it; false when it cannot be opened.
    static bool unzipOpen(const QString& zipFilePath);
    static bool unzipClose();
    static QHash<QString, std::vector<zipData>> unzipGetContentOffSet(const QString& zipPath);
    // (error, path of the extracted record in the work folder)
    static std::pair<ActionErr, QString> unzipContentJSONFile(const QString& oldContentID,
                                                              const QString& desFolderPath);
    static std::pair<ActionErr, QString> unzipSearchInfoJSONFile(const QString& oldContentID,
                                                                 const QString& desFolderPath);
    // Extracts the content's files into the destination under the title's next serial numbers and
    // its managed files into the new id's managed folders; (error, document paths). A failure
    // removes what it wrote. With `serials` (the destination's, kept by a run that fills it) the
    // folder is not listed again; the caller adds the names once the content is kept.
    static std::pair<ActionErr, QStringList>
    unzipContentFiles(const QString& oldContentID, const QString& newContentID, const QString& title,
                      bool isCaseSensitive, const QStringList& contentFileNames, const QString& desFolderPath,
                      bool isNewDBFolder, const FolderSerials* serials = nullptr);
    // The error of an extraction code (0, or a negative code of the archive layer).
    static ActionErr getActionErr(int error);
    static const QHash<QString, std::vector<zipData>>& allContentFileOffSetInfo();

    // Test hook: the disk counts as full once this many contents were written by this process
    // (negative: never), so that a full disk meets the next content's data.
    static void setDiskFullAfterContents(int64_t contents);
};

} // namespace qv::reg
