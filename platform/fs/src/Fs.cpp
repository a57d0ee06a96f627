/*
 * Makes, removes, links, copies, moves, lists and syncs files and folders through Linux system
 * calls, and handles their names: Unicode normal form, byte length and path parts. Failures come
 * back as an Error holding an errno and a path, which errorKind sorts into broad kinds; statItem,
 * listDir and volumeInfo return an empty optional and fill an Error if given one. Changes pass the
 * fault hooks before their system call, so a planned fault strikes before that step touches the
 * disk. Larger operations build on smaller ones: copyTree and linkTree share one tree walk, and
 * the batch calls spread single-file work over a few threads.
 */
#include "qv/fs/Fs.h"

#include "qv/fs/FaultHooks.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

namespace qv::fs {
namespace {

Error fail(int code, const std::string& path) {
    return Error{code, path};
}
Error ok() {
    return {};
}

// Passes the fault hooks: the errno the plan gives this change, or 0.
int hook(const char* what) {
    return faults::beforeChange(what);
}

// Owns one descriptor and closes it on every way out of a scope. Copying is deleted because two
// owners would close the same number twice.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    // Leaves -1 behind, so the destructor does nothing afterwards. Callers use it to close by hand
    // when they need the result of close, or must close before unlinking.
    int release() { return std::exchange(fd, -1); }
};

// Removes children before their folder, since only an empty folder can be removed. Each level
// works relative to its parent's open descriptor, so `path` serves only for error reports. An item
// that is already gone counts as removed.
Error removeTreeAt(int parentFd, const char* name, const std::string& path) {
    struct stat st;
    if (::fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? ok() : fail(errno, path);
    if (S_ISDIR(st.st_mode)) {
        // O_NOFOLLOW repeats the check made by fstatat: if a symbolic link took the folder's place
        // in between, the open fails instead of leading the removal elsewhere.
        int dfd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (dfd < 0) return fail(errno, path);
        DIR* dir = ::fdopendir(dfd);
        if (!dir) {
            // close may overwrite errno, so the code is saved first. The descriptor still belongs
            // to this function here, because fdopendir takes it over only on success.
            int e = errno;
            ::close(dfd);
            return fail(e, path);
        }
        // From here closedir also closes dfd. The guard must outlive the loop over the names,
        // which removes the children through dirfd(dir).
        std::unique_ptr<DIR, int (*)(DIR*)> guard(dir, ::closedir);
        // Names are gathered before anything is removed, because changing a folder while readdir
        // walks it can make entries appear or not unpredictably.
        std::vector<std::string> names;
        errno = 0;
        while (dirent* e = ::readdir(dir)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
            names.emplace_back(e->d_name);
        }
        for (const auto& n : names)
            if (Error err = removeTreeAt(::dirfd(dir), n.c_str(), path + "/" + n)) return err;
        if (int e = hook("rmdir")) return fail(e, path);
        if (::unlinkat(parentFd, name, AT_REMOVEDIR) != 0) return fail(errno, path);
        return ok();
    }
    if (int e = hook("unlink")) return fail(e, path);
    if (::unlinkat(parentFd, name, 0) != 0 && errno != ENOENT) return fail(errno, path);
    return ok();
}

// Copies the contents by the cheapest way that works: a clone sharing the blocks, then a copy
// inside the kernel, then plain reads and writes. Returns false with errno set by the failing
// call; the caller removes the partial file.
bool copyData(int in, int out, off_t size) {
    if (::ioctl(out, FICLONE, in) == 0) return true;
    off_t done = 0;
    while (done < size) {
        ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, static_cast<size_t>(size - done), 0);
        // These codes mean that the kernel cannot do this kind of copy for this pair of files.
        // They lead to the fallback only while nothing has been copied; after the first bytes an
        // error is final.
        if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL) &&
            done == 0)
            break; // fall back to read/write below
        if (n < 0) return false;
        if (n == 0) return true; // the file shrank while we copied
        done += n;
    }
    if (done >= size) return true;
    char buf[1 << 16];
    // Both offsets are set explicitly, so the loop below starts at `done` whatever the calls above
    // did to them.
    if (::lseek(in, done, SEEK_SET) < 0 || ::lseek(out, done, SEEK_SET) < 0) return false;
    // Reads until end of file and not until `size`, so bytes appended during the copy are taken
    // along.
    for (;;) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        // write may take fewer bytes than asked, so the rest of the buffer is offered again from
        // `w`.
        for (ssize_t w = 0; w < n;) {
            ssize_t m = ::write(out, buf + w, static_cast<size_t>(n - w));
            if (m < 0 && errno == EINTR) continue;
            if (m < 0) return false;
            w += m;
        }
    }
}

} // namespace

// Looks the code up row by row; a code without a row becomes Io. ENOTDIR counts as NotExist
// because nothing can exist below a path part that is not a folder.
ErrorKind errorKind(int err) {
    static const struct {
        int code;
        ErrorKind kind;
    } table[] = {
        {0, ErrorKind::None},
        {ENOENT, ErrorKind::NotExist},
        {ENOTDIR, ErrorKind::NotExist},
        {EACCES, ErrorKind::NoPermission},
        {EPERM, ErrorKind::NoPermission},
        {ENOSPC, ErrorKind::OutOfDisk},
        {EDQUOT, ErrorKind::OutOfDisk},
        {EEXIST, ErrorKind::Exists},
        {ENOTEMPTY, ErrorKind::Exists},
        {EXDEV, ErrorKind::CrossDevice},
        {ENAMETOOLONG, ErrorKind::NameTooLong},
        {EINVAL, ErrorKind::InvalidName},
        {EILSEQ, ErrorKind::InvalidName},
        {EROFS, ErrorKind::ReadOnly},
        {EBUSY, ErrorKind::Busy},
        {ETXTBSY, ErrorKind::Busy},
        {EWOULDBLOCK, ErrorKind::Locked},
        {EDEADLK, ErrorKind::Locked},
        {ENOLCK, ErrorKind::Locked},
        {EISDIR, ErrorKind::IsDirectory},
    };
    for (const auto& row : table)
        if (row.code == err) return row.kind;
    return ErrorKind::Io;
}

const char* errorKindName(ErrorKind kind) {
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a new kind. The return after the switch serves values outside the enumeration.
    switch (kind) {
    case ErrorKind::None:
        return "none";
    case ErrorKind::NotExist:
        return "not exist";
    case ErrorKind::NoPermission:
        return "no permission";
    case ErrorKind::OutOfDisk:
        return "out of disk";
    case ErrorKind::Exists:
        return "exists";
    case ErrorKind::CrossDevice:
        return "cross device";
    case ErrorKind::NameTooLong:
        return "name too long";
    case ErrorKind::InvalidName:
        return "invalid name";
    case ErrorKind::ReadOnly:
        return "read-only";
    case ErrorKind::Busy:
        return "busy";
    case ErrorKind::Locked:
        return "locked";
    case ErrorKind::IsDirectory:
        return "is a directory";
    case ErrorKind::Io:
        return "i/o error";
    }
    return "i/o error";
}

std::string Error::message() const {
    return path + ": " + std::strerror(code);
}

Error makeDir(const std::string& path, mode_t mode) {
    if (int e = hook("mkdir")) return fail(e, path);
    if (::mkdir(path.c_str(), mode) != 0) return fail(errno, path);
    return ok();
}

// Makes missing parents first by calling itself on parentOf(path). For "/a/b" with only "/"
// present it makes "/a", then "/a/b". An existing folder is left as it is, whatever its mode; an
// existing item of another type gives ENOTDIR.
Error makeDirs(const std::string& path, mode_t mode) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? ok() : fail(ENOTDIR, path);
    std::string parent = parentOf(path);
    // Ends the recursion: a relative name without a slash has an empty parent, and "/" is its own
    // parent.
    if (!parent.empty() && parent != path)
        if (Error e = makeDirs(parent, mode)) return e;
    Error e = makeDir(path, mode);
    // Another thread or process may have made the folder since the stat above. That is success as
    // long as the item really is a folder.
    if (e.code == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return ok();
    return e;
}

Error removeDir(const std::string& path) {
    if (int e = hook("rmdir")) return fail(e, path);
    if (::rmdir(path.c_str()) != 0) return fail(errno, path);
    return ok();
}

Error removeFile(const std::string& path) {
    if (int e = hook("unlink")) return fail(e, path);
    if (::unlink(path.c_str()) != 0) return fail(errno, path);
    return ok();
}

Error removeTree(const std::string& path) {
    return removeTreeAt(AT_FDCWD, path.c_str(), path);
}

// With flags 0 a symbolic link at `from` is linked itself, not its target. Errors carry `to`, even
// when it is the source that is missing.
Error link(const std::string& from, const std::string& to) {
    if (int e = hook("link")) return fail(e, to);
    if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) != 0) return fail(errno, to);
    return ok();
}

// RENAME_NOREPLACE makes the check for a taken name and the rename one atomic step; a separate
// exists() call would leave a gap in which another process could take the name.
Error renameNoReplace(const std::string& from, const std::string& to) {
    if (int e = hook("rename")) return fail(e, to);
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return ok();
    return fail(errno, to);
}

// The new file gets the source's permission bits and times. O_EXCL refuses a taken name with
// EEXIST before `undo` can run, so `undo` only ever unlinks a file this call created.
Error copyFile(const std::string& from, const std::string& to, CopyOptions options) {
    Fd in(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (in.fd < 0) return fail(errno, from);
    struct stat st;
    if (::fstat(in.fd, &st) != 0) return fail(errno, from);
    if (!S_ISREG(st.st_mode)) return fail(EINVAL, from);
    if (int e = hook("create")) return fail(e, to);
    Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777));
    if (out.fd < 0) return fail(errno, to);
    // The code is passed by value, so it is read from errno before close and unlink can change it.
    auto undo = [&](int code) {
        ::close(out.release());
        ::unlink(to.c_str());
        return fail(code, to);
    };
    // A second hook after "create": a copy counts as two changes, and a fault on the second
    // exercises the removal of the partial file.
    if (int e = hook("write")) return undo(e);
    if (!copyData(in.fd, out.fd, st.st_size)) return undo(errno ? errno : EIO);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    // open applies the umask to the mode, so fchmod sets the exact bits. The times come after the
    // data because writing would update them again.
    if (::fchmod(out.fd, st.st_mode & 07777) != 0 || ::futimens(out.fd, times) != 0) return undo(errno);
    if (options.sync && ::fsync(out.fd) != 0) return undo(errno);
    // Some file systems report a failed write only at close, so its result counts. The descriptor
    // is already given up here, and the close in `undo` then gets -1 and does nothing.
    if (::close(out.release()) != 0) return undo(errno);
    return ok();
}

// Rebuilds the folder tree at `from` under `to`: folders are made anew (same mode), every other item
// (symbolic links included, never followed) goes to `leaf`.
template <typename Leaf> Error rebuildTree(const std::string& from, const std::string& to, const Leaf& leaf) {
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0) return fail(errno, from);
    if (!S_ISDIR(st.st_mode)) return leaf(from, to, st);
    // mkdir refuses an existing `to`, so a tree is never merged into a folder that was there
    // before.
    if (Error e = makeDir(to, st.st_mode & 07777)) return e;
    Error listError;
    // The listing is complete and its descriptor closed before the descent, so deep trees do not
    // pile up open folders.
    auto names = listDir(from, &listError);
    if (!names) return listError;
    for (const auto& n : *names)
        if (Error e = rebuildTree(from + "/" + n, to + "/" + n, leaf)) return e;
    return ok();
}

Error copyTree(const std::string& from, const std::string& to) {
    return rebuildTree(from, to, [](const std::string& f, const std::string& t, const struct stat& st) {
        if (!S_ISLNK(st.st_mode)) return copyFile(f, t, {.sync = false});
        std::string target(static_cast<size_t>(st.st_size) + 1, '\0');
        ssize_t n = ::readlink(f.c_str(), target.data(), target.size());
        if (n < 0) return fail(errno, f);
        // readlink adds no terminator and returns the length, so the string is cut to that length.
        target.resize(static_cast<size_t>(n));
        if (int e = hook("symlink")) return fail(e, t);
        if (::symlink(target.c_str(), t.c_str()) != 0) return fail(errno, t);
        return ok();
    });
}

Error linkTree(const std::string& from, const std::string& to) {
    return rebuildTree(
        from, to, [](const std::string& f, const std::string& t, const struct stat&) { return link(f, t); });
}

// Renames where it can. Any result but EXDEV, success included, is returned as it stands; only a
// move between file systems goes on to copy.
Error move(const std::string& from, const std::string& to) {
    Error e = renameNoReplace(from, to);
    if (e.code != EXDEV) return e;
    if (Error c = copyTree(from, to)) {
        removeTree(to);
        return c;
    }
    // Reached only after the whole tree was copied, so a failed copy leaves the source in place.
    return removeTree(from);
}

// Tries the item's own name, then numbered ones with the number before the last suffix: "a.tar.gz"
// becomes "a.tar 2.gz", then "a.tar 3.gz". An error other than a taken name ends the search, and
// `placed` is written only on success.
Error moveToFreeName(const std::string& from, const std::string& folder, std::string* placed) {
    const std::string name = lastComponent(from);
    const size_t dot = name.find_last_of('.');
    // A dot in first place marks a hidden file, not a suffix, so ".hidden" becomes ".hidden 2".
    const bool hasSuffix = dot != std::string::npos && dot > 0;
    const std::string base = hasSuffix ? name.substr(0, dot) : name;
    const std::string suffix = hasSuffix ? name.substr(dot) : std::string();
    constexpr int kMostNames = 10000;
    for (int n = 1; n <= kMostNames; ++n) {
        const std::string to = folder + '/' + (n == 1 ? name : base + ' ' + std::to_string(n) + suffix);
        Error e = move(from, to);
        if (e.code == EEXIST || e.code == ENOTEMPTY) continue;
        if (!e && placed) *placed = to;
        return e;
    }
    return fail(EEXIST, folder + '/' + name);
}

// Works for folders too, where fsync makes new, renamed and removed entries durable. It passes no
// hook, so syncing does not count as a change.
Error syncPath(const std::string& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.fd < 0) return fail(errno, path);
    if (::fsync(fd.fd) != 0) return fail(errno, path);
    return ok();
}

namespace {
// Runs `one` for 0..n-1 on at most eight threads (this one among them): a batch's hundreds of files
// take eight threads, not one each. The first failure in index order is returned.
Error atOnce(size_t n, const std::function<Error(size_t)>& one) {
    if (n < 2) return n == 0 ? ok() : one(0);
    std::vector<Error> results(n);
    std::atomic<size_t> next{0};
    auto work = [&] {
        // fetch_add gives each index to one thread only, so no two threads write the same result
        // and `results` needs no lock. `one` itself runs concurrently and must allow that.
        for (size_t i; (i = next.fetch_add(1)) < n;)
            results[i] = one(i);
    };
    std::vector<std::thread> others;
    // This thread works as well, so three items start two helpers and twenty start seven.
    const size_t helpers = std::min<size_t>(n, 8) - 1;
    others.reserve(helpers);
    for (size_t i = 0; i < helpers; ++i)
        others.emplace_back(work);
    work();
    // The helpers use locals of this function by reference, and their results may be read only
    // after the join.
    for (auto& t : others)
        t.join();
    for (const Error& e : results)
        if (e) return e;
    return ok();
}
} // namespace

Error syncPaths(const std::vector<std::string>& paths) {
    return atOnce(paths.size(), [&](size_t i) { return syncPath(paths[i]); });
}

Error copyFilesSynced(const std::vector<std::pair<std::string, std::string>>& copies) {
    return atOnce(copies.size(), [&](size_t i) { return copyFile(copies[i].first, copies[i].second); });
}

// Creates the file, writes it whole and syncs it. A taken name fails with EEXIST and the existing
// file stays untouched; any later failure removes the new file.
Error writeFile(const std::string& path, std::string_view data, mode_t mode) {
    if (int e = hook("create")) return fail(e, path);
    Fd out(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (out.fd < 0) return fail(errno, path);
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(out.fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int err = errno;
            ::close(out.release());
            ::unlink(path.c_str());
            return fail(err, path);
        }
        done += static_cast<size_t>(n);
    }
    // If fsync fails, close is skipped by the short circuit and the destructor of `out` closes the
    // descriptor.
    if (::fsync(out.fd) != 0 || ::close(out.release()) != 0) {
        int err = errno;
        ::unlink(path.c_str());
        return fail(err, path);
    }
    return ok();
}

// Uses lstat, so a dangling symbolic link exists. It passes no look hook, unlike statItem.
bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::optional<struct stat> statItem(const std::string& path, Error* error) {
    struct stat st;
    if (const int e = faults::beforeLook(path.c_str())) {
        if (error) *error = fail(e, path);
        return std::nullopt;
    }
    if (::lstat(path.c_str(), &st) != 0) {
        if (error) *error = fail(errno, path);
        return std::nullopt;
    }
    return st;
}

// An inode number is unique only within its device, so both must agree.
bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// False when either item cannot be looked up, so two missing paths are not the same file. A
// symbolic link and its target differ, since links are not followed.
bool sameFile(const std::string& a, const std::string& b) {
    auto sa = statItem(a), sb = statItem(b);
    return sa && sb && sameFile(*sa, *sb);
}

std::optional<VolumeInfo> volumeInfo(const std::string& path, Error* error) {
    struct statvfs v;
    struct stat st;
    if (::statvfs(path.c_str(), &v) != 0 || ::stat(path.c_str(), &st) != 0) {
        if (error) *error = fail(errno, path);
        return std::nullopt;
    }
    VolumeInfo info;
    // f_bavail counts the blocks open to unprivileged users, in units of f_frsize: 1000 blocks of
    // 4096 bytes give 4096000. The cast makes the product 64 bits wide.
    info.freeBytes = static_cast<uint64_t>(v.f_bavail) * v.f_frsize;
    info.fsid = v.f_fsid;
    info.device = st.st_dev;
    return info;
}

// Returns names without the folder path, in the order the file system gives them. An empty folder
// gives an empty vector, a folder that cannot be opened an empty optional.
std::optional<std::vector<std::string>> listDir(const std::string& path, Error* error) {
    if (const int e = faults::beforeLook(path.c_str())) {
        if (error) *error = fail(e, path);
        return std::nullopt;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        if (error) *error = fail(errno, path);
        if (fd >= 0) ::close(fd);
        return std::nullopt;
    }
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        names.emplace_back(e->d_name);
    }
    ::closedir(dir);
    return names;
}

// ICU normalizes UTF-16, so the text goes from UTF-8 to UTF-16 and back. Text that is not valid
// UTF-8, or a failure at any step, returns the input bytes unchanged.
std::string toNfc(std::string_view utf8) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status)) return std::string(utf8);
    int32_t len16 = 0;
    status = U_ZERO_ERROR;
    u_strFromUTF8(nullptr, 0, &len16, utf8.data(), static_cast<int32_t>(utf8.size()), &status);
    // This first call only measures the length; with no buffer, an overflow status is the expected
    // answer and not a failure.
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::string(utf8);
    std::u16string in(static_cast<size_t>(len16), u'\0');
    status = U_ZERO_ERROR;
    u_strFromUTF8(reinterpret_cast<UChar*>(in.data()), len16, nullptr, utf8.data(),
                  static_cast<int32_t>(utf8.size()), &status);
    if (U_FAILURE(status)) return std::string(utf8);
    status = U_ZERO_ERROR;
    if (unorm2_isNormalized(nfc, reinterpret_cast<const UChar*>(in.data()), len16, &status) &&
        U_SUCCESS(status))
        return std::string(utf8);
    // NFC grows UTF-16 text at most threefold, and one UTF-16 unit takes at most three bytes of
    // UTF-8. For "e" plus a combining acute, 2 units give room for 7; the result is 1 unit, with
    // room for 4 bytes, of which 2 are used.
    std::u16string out(static_cast<size_t>(len16) * 3 + 1, u'\0');
    status = U_ZERO_ERROR;
    int32_t outLen =
        unorm2_normalize(nfc, reinterpret_cast<const UChar*>(in.data()), len16,
                         reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &status);
    if (U_FAILURE(status)) return std::string(utf8);
    std::string result(static_cast<size_t>(outLen) * 3 + 1, '\0');
    int32_t len8 = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8(result.data(), static_cast<int32_t>(result.size()), &len8,
                reinterpret_cast<const UChar*>(out.data()), outLen, &status);
    if (U_FAILURE(status)) return std::string(utf8);
    result.resize(static_cast<size_t>(len8));
    return result;
}

bool nameFits(std::string_view utf8) {
    return !utf8.empty() && utf8.size() <= kMaxNameBytes && utf8.find('/') == std::string_view::npos &&
           utf8.find('\0') == std::string_view::npos;
}

std::string cutAtCharacter(std::string_view utf8, size_t maxBytes) {
    if (utf8.size() <= maxBytes) return std::string(utf8);
    size_t end = maxBytes;
    // Step back over continuation bytes (10xxxxxx) to the start of the character that does not fit.
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
        --end;
    return std::string(utf8.substr(0, end));
}

// Works on the text alone: "/a/b" gives "/a", "/a" gives "/", and "a" gives an empty string. A
// trailing slash counts as a separator, so "/a/" gives "/a".
std::string parentOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The counterpart of parentOf; a path ending in a slash gives an empty name.
std::string lastComponent(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace qv::fs
