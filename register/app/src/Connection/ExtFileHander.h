#pragma once

// The hand-over folders and the export-result plist the engine gives a companion program, and the
// builders of the plist's layouts.
//
// A hand-over folder is made with mkdtemp below <runtime>/Quelt/Quvindra Zove/Extension/Temp, in the
// per-user 0700 runtime area; it goes when the program it was made for ends, and folders left by an
// earlier run are purged when the engine starts.

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <sys/types.h>

namespace qv::reg {

enum class ExportFormat : int64_t {
    PDFandJPEG = 0,
    PDF = 1,
    JPEG = 2,
    vCard = 3,
    UnicodeVCard = 4,
    contentXML = 5,
    ResultFile = 6
};

inline constexpr char kExportResultFileName[] = "ExportResult.plist";

// Receivers of a hand-over, as the launch mode of the office layouts names them.
enum class LaunchMode : int64_t {
    NotExt = 0,
    QMLaunch = 2,
    ScanLaunch = 4,
    ProfileSetLaunch = 5,
    FormatOfficeLaunch = 6
};
std::optional<LaunchMode> launchModeFromRaw(int64_t raw);

class ExtFileHander {
public:
    // The folder below which every hand-over folder lies.
    static QString resultFileBaseFolder();
    // A new hand-over folder; none (logged "create path failed") when it cannot be made.
    static std::optional<QString> createResultFileSaveFolder();
    // Writes the dictionary as an XML plist, atomically, as ExportResult.plist in the folder (made
    // when missing); the file's path, none on failure.
    static std::optional<QString> writeExtResultFile(const QString& saveFolder,
                                                     const QVariantMap& resultInfo);
    // Removes a hand-over folder and what it holds; a path that is not a hand-over folder is left
    // alone.
    static void removeResultFileSaveFolder(const QString& folder);
    // Removes the hand-over folder once the child `pid` of the engine has ended.
    static void removeWhenEnded(const QString& folder, pid_t pid);
    // Removes every hand-over folder left behind (engine start-up).
    static void purgeStaleFolders();

    // Contact files of the business cards among the documents (each card once, in first-seen order)
    // in a new hand-over folder, given in `folder`: vCard files for formats 3 and 4, XML files for 5.
    // None, and no folder left, for another format, no card or a failed file.
    static std::optional<QStringList>
    createExtDataFile_Dazu(const QStringList& fileIDs, ExportFormat fileFormat, QString* folder = nullptr);

    // The office helpers' plist for documents exported from the library.
    static QVariantMap createSTWEPResultDicInfoDazu(const QStringList& filePaths, const QString& bundleID);
};

} // namespace qv::reg
