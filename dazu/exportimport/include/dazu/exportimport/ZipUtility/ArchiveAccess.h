#pragma once

// Single-entry access to user-data export archives: one named entry read in place, every entry listed
// with its position and read back by position from one reader kept open, files and empty folders
// appended to an archive, and the cancel flags of the whole-archive operations.
//
// Archives come from outside: a name that climbs out of its folder or is absolute is refused, link
// entries are never written, CRCs are checked while reading and a caller may cap an entry's size.
// Reading is done with libzip, appending with minizip (which appends in place).

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>

namespace qv::dazu {

// Result codes of the single-entry extractions; other failures pass the archive reader's own code.
namespace ArchiveCode {
inline constexpr int32_t OK = 0;
inline constexpr int32_t OpenFailed = -1;  // the archive cannot be opened
inline constexpr int32_t NoEntry = -2;     // no shared reader, offset 0, or the entry cannot be opened
inline constexpr int32_t ReadFailed = -4;  // reading the entry failed (CRC, size cap, damage)
inline constexpr int32_t NotWritable = -5; // the output file cannot be created
inline constexpr int32_t WriteFailed = -7; // writing the output file failed
inline constexpr int32_t UnsafeName = -8;  // the entry's name leaves the destination folder
// Codes of the reader's steps, as the classic zip reader numbers them.
inline constexpr int32_t EndOfList = -100;  // no entry of that name
inline constexpr int32_t ParamError = -102; // a position that names no entry
inline constexpr int32_t BadZipFile = -103;
} // namespace ArchiveCode

class ArchiveAccess {
public:
    ~ArchiveAccess();

    // ---- reading by position, one shared reader ----
    // Opens the shared reader; a reader already open stays open and the path is ignored.
    static bool unzipOpen(const QString& zipFilePath);
    // Writes the entry at `offset` (a position from unzipGetAllFileOffSet) to the file `destination`.
    static int32_t unzipSingleFileOffSet(const QString& zipFilePath, const QString& destination,
                                         uint64_t offset);
    static bool unzipClose();
    // {"FileNames": [names], "OffSets": [positions]} of every file entry (folder entries and names
    // shorter than two bytes left out); two empty lists when the archive cannot be opened.
    static QVariantMap unzipGetAllFileOffSet(const QString& zipFilePath);

    // ---- reading by name ----
    // Writes the entry whose stored name is `filePath` (byte for byte) below the folder
    // `destination`, at its decoded name. `maxBytes` above 0 refuses a larger entry (ReadFailed).
    static int32_t unzipSingleFilePath(const QString& zipFilePath, const QString& destination,
                                       const QString& filePath, int64_t maxBytes = 0);

    // ---- cancelling whole-archive work ----
    static void cancelCreateZipFile();
    static void cancelUnzipFile();
    // Whole-archive work clears its flag when it starts and tests it before each item.
    static bool takeCancelCreateZip();
    static bool takeCancelUnzip();
    static bool cancelCreateZipRequested();
    static bool cancelUnzipRequested();
    static void clearCancelFlags();

    // ---- appending ----
    static std::unique_ptr<ArchiveAccess> zipSharedArchive(const QString& zipFilePath);
    // Opens the archive for writing: appending to it (true) or creating it anew (false).
    bool zipOpen(bool append);
    bool zipClose();
    bool isOpen() const { return writer_ != nullptr; }
    // Adds the file or the empty folder at `srcFilePath` as the entry `desFilePath`; a folder that
    // holds something adds nothing and succeeds (its files are inserted one by one).
    static bool insertZipFilePath(const QString& zipFilePath, const QString& srcFilePath,
                                  const QString& desFilePath, ArchiveAccess& archiveAccess);

    // The name an entry is written at: "\" separators become "/"; none when the name is absolute
    // or climbs out of its folder.
    static std::optional<QString> safeEntryPath(const QString& decodedName);

private:
    explicit ArchiveAccess(QString path) : path_(std::move(path)) {}
    QString path_;
    void* writer_ = nullptr; // minizip's zipFile
};

class ZipHandler {
public:
    // The largest export-information record read from an archive.
    static constexpr int64_t kMaxExportInfoBytes = 16 * 1024 * 1024;
    // Extracts the export-information record ("Mac", else "Win") into `desFolderPath`; its path, or
    // none when the archive holds neither.
    static std::optional<QString> unzipExportInfoJSON(const QString& zipFilePath,
                                                      const QString& desFolderPath);
};

} // namespace qv::dazu
