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
#include <functional>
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

// ---- unpacking with options ----

// An error of the unpacking with options: its domain, code and description.
struct ArchiveError {
    QString domain;
    int code = 0;
    QString description;
};

// The domain of the unpacking's own errors, and of the system's (no space left: 28).
inline constexpr const char* kArchiveErrorDomain = "ArchiveAccessErrorDomain";
inline constexpr const char* kPosixErrorDomain = "POSIXErrorDomain";

// Codes of the unpacking's own errors.
namespace UnzipError {
inline constexpr int OpenFailed = -1;      // "failed to open zip file"
inline constexpr int NoEntry = -2;         // the first entry, or the asked one, cannot be reached
inline constexpr int CrcFailed = -3;       // "crc check failed for file"
inline constexpr int ReadFailed = -4;      // an entry's data cannot be read
inline constexpr int WriteFailed = -5;     // "Failed to write file (check your free space)"
inline constexpr int InvalidArgument = -6; // "received invalid argument(s)"
inline constexpr int Cancelled = -9;       // the whole-archive extraction was cancelled
} // namespace UnzipError

struct UnzipOptions {
    bool preserveAttributes = false; // the stored dates and permissions (owner read and write added)
    bool overwrite = true;           // an existing file is replaced; otherwise it is left alone
    int nestedZipLevel = 0;          // levels of ".zip" entries unpacked in place and then removed
    std::optional<QString> password;
};

// Told about an unpacking as it goes; every call has a default that does nothing (or agrees).
class UnzipDelegate {
public:
    virtual ~UnzipDelegate() = default;
    virtual void willUnzipArchive(const QString& archivePath, int64_t entryCount);
    // False ends the walk over the entries.
    virtual bool shouldUnzipEntry(int64_t index, int64_t entryCount, const QString& archivePath);
    virtual void willUnzipEntry(int64_t index, int64_t entryCount, const QString& archivePath);
    virtual void didUnzipArchive(const QString& archivePath, const QString& destination);
};

// (entry name, bytes done, archive size): the running sum of the entries' compressed sizes.
using UnzipProgressHandler = std::function<void(const QString& entry, int64_t done, int64_t total)>;
// (archive path, or empty for invalid arguments; succeeded; the error when it failed)
using UnzipCompletionHandler =
    std::function<void(const QString& archivePath, bool succeeded, const std::optional<ArchiveError>& error)>;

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

    // Unpacks only the entry whose decoded name is `singleFile` below `destination`, following the
    // whole-archive rules of `options`; true when it was unpacked. The error goes to `error` and to
    // the completion handler.
    static bool unzipSingleFileAtPath(const QString& zipFilePath, const QString& destination,
                                      const UnzipOptions& options, ArchiveError* error,
                                      UnzipDelegate* delegate, const UnzipProgressHandler& progressHandler,
                                      const UnzipCompletionHandler& completionHandler,
                                      const QString& singleFile);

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

// Whole-archive work: every entry unpacked below a folder, or a folder's files and empty folders
// written into a new archive. Both stop at the cancel flags of ArchiveAccess, which they clear when
// they start and test before each entry or item.
class ZipArchive {
public:
    static bool unzipFileAtPath(const QString& zipFilePath, const QString& destination,
                                const UnzipOptions& options, ArchiveError* error = nullptr,
                                UnzipDelegate* delegate = nullptr,
                                const UnzipProgressHandler& progressHandler = {},
                                const UnzipCompletionHandler& completionHandler = {});
    // (items written, item count); a cancel reports 0 of the count.
    using CreateProgressHandler = std::function<void(int64_t done, int64_t total)>;
    // Writes the files and empty folders below `folder` (links left out) into a new archive at
    // `zipFilePath`, named relative to `folder`, or to its parent with `keepParentFolder`. True when
    // every item written so far was written; a cancel keeps the items written before it.
    static bool createZipFileAtPath(const QString& zipFilePath, const QString& folder,
                                    bool keepParentFolder = false,
                                    const CreateProgressHandler& progressHandler = {});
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
