#pragma once
// Every change the registration engine makes on disk goes through these calls: links, renames that
// never overwrite, copies that keep mode and times, deletes that never follow symbolic links, and
// names checked in UTF-8 bytes and made in NFC. Each change first passes the fault hooks (FaultHooks.h),
// so a test can count the changes of an operation and kill or fail it at any one of them.
//
// Errors are errno values (0 = success) with the path they concern; errorKind() is the one table from
// errno to the kinds the engine reports.

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#define QV_FS_EXPORT __attribute__((visibility("default")))

namespace qv::fs {

enum class ErrorKind {
    None,
    NotExist,     // ENOENT, ENOTDIR
    NoPermission, // EACCES, EPERM
    OutOfDisk,    // ENOSPC, EDQUOT
    Exists,       // EEXIST, ENOTEMPTY
    CrossDevice,  // EXDEV
    NameTooLong,  // ENAMETOOLONG
    InvalidName,  // EINVAL, EILSEQ
    ReadOnly,     // EROFS
    Busy,         // EBUSY, ETXTBSY
    Locked,       // EWOULDBLOCK, EDEADLK, ENOLCK
    IsDirectory,  // EISDIR
    Io,           // EIO and anything else
};

QV_FS_EXPORT ErrorKind errorKind(int err);
QV_FS_EXPORT const char* errorKindName(ErrorKind kind);

struct QV_FS_EXPORT Error {
    int code = 0;     // errno; 0 = success
    std::string path; // the path the failed call concerned

    explicit operator bool() const { return code != 0; }
    ErrorKind kind() const { return errorKind(code); }
    std::string message() const; // "<path>: <strerror>"
};

// --- Changes (each one passes the fault hooks) ---

QV_FS_EXPORT Error makeDir(const std::string& path, mode_t mode = 0777);
// Creates the folder and the folders above it that are missing; an existing folder is success.
QV_FS_EXPORT Error makeDirs(const std::string& path, mode_t mode = 0777);
QV_FS_EXPORT Error removeDir(const std::string& path);
// Removes a file or a symbolic link itself (never its target); a folder gives EISDIR.
QV_FS_EXPORT Error removeFile(const std::string& path);
// Removes a file, a link or a whole folder tree; never follows a symbolic link, neither the path
// itself nor anything below it. An absent path is success.
QV_FS_EXPORT Error removeTree(const std::string& path);
// A second name for the file at `from` (a symbolic link is linked itself). Never replaces: an
// existing `to` gives EEXIST; another file system gives EXDEV.
QV_FS_EXPORT Error link(const std::string& from, const std::string& to);
// Renames without ever replacing (EEXIST when `to` exists).
QV_FS_EXPORT Error renameNoReplace(const std::string& from, const std::string& to);

struct CopyOptions {
    bool sync = true; // fsync the new file before returning
};
// Copies a regular file to a new name (never replacing), with reflink where the file system has it,
// else copy_file_range; the copy keeps the mode and the access and modification times. A failed copy
// leaves no partial file behind.
QV_FS_EXPORT Error copyFile(const std::string& from, const std::string& to, CopyOptions options = {});
// Copies a file or a folder tree (symbolic links are copied as links, never followed).
QV_FS_EXPORT Error copyTree(const std::string& from, const std::string& to);
// Rebuilds a folder tree at `to` with folders made anew and every file hard-linked.
QV_FS_EXPORT Error linkTree(const std::string& from, const std::string& to);
// Moves a file or a folder tree: a rename on one file system, otherwise copy then remove.
QV_FS_EXPORT Error move(const std::string& from, const std::string& to);
// Moves a file into `folder` under the first name no item there has: its own name, then "name 2.ext",
// "name 3.ext", ... Never replaces: a name taken meanwhile is passed over. The new path in *placed.
QV_FS_EXPORT Error moveToFreeName(const std::string& from, const std::string& folder, std::string* placed);
QV_FS_EXPORT Error syncPath(const std::string& path);
// Flushes several files together: their fsync calls are issued at once, so that the file system
// writes them in one journal commit instead of one commit each. The first failure is returned.
QV_FS_EXPORT Error syncPaths(const std::vector<std::string>& paths);
// Copies several files at once (copyFile, each to the disk before it counts as done): a file's
// copy and flush overlap the others'. The first failure is returned; a copy that failed left no
// file, the others are there.
QV_FS_EXPORT Error copyFilesSynced(const std::vector<std::pair<std::string, std::string>>& copies);
QV_FS_EXPORT Error writeFile(const std::string& path, std::string_view data, mode_t mode = 0644);

// --- Queries (not changes) ---

QV_FS_EXPORT bool exists(const std::string& path); // the item itself, a dangling link counts
QV_FS_EXPORT std::optional<struct stat> statItem(const std::string& path, Error* error = nullptr);
QV_FS_EXPORT bool sameFile(const struct stat& a, const struct stat& b);
QV_FS_EXPORT bool sameFile(const std::string& a, const std::string& b);

struct VolumeInfo {
    uint64_t freeBytes = 0; // available to this user
    uint64_t fsid = 0;      // the file system's id
    dev_t device = 0;
};
QV_FS_EXPORT std::optional<VolumeInfo> volumeInfo(const std::string& path, Error* error = nullptr);

// The names of a folder's entries, "." and ".." left out, in the order the file system lists them.
QV_FS_EXPORT std::optional<std::vector<std::string>> listDir(const std::string& path, Error* error = nullptr);

// --- Names ---

inline constexpr size_t kMaxNameBytes = 255;

QV_FS_EXPORT std::string toNfc(std::string_view utf8);
// Whether a name fits one path component (1 to 255 bytes of UTF-8, no "/" and no NUL).
QV_FS_EXPORT bool nameFits(std::string_view utf8);
// The longest leading part of `utf8` of at most `maxBytes` bytes that ends at a character boundary.
QV_FS_EXPORT std::string cutAtCharacter(std::string_view utf8, size_t maxBytes = kMaxNameBytes);

// Path helpers: the folder of a path and its last component.
QV_FS_EXPORT std::string parentOf(const std::string& path);
QV_FS_EXPORT std::string lastComponent(const std::string& path);

} // namespace qv::fs
