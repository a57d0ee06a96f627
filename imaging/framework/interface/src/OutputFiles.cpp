// Temporary scan files with free, time-stamped names, and PDF output of page images.
#include "Internal.h"

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>
#include <QvSvcPDFMaker/QvSvcPDFMaker.h>
#include <qv/Paths.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

namespace qvfw {
namespace {

// Bytes that must stay free beyond the running total when a JPEG page is added: a total of 100000
// needs at least 105120 bytes free, or PDF_AddImage answers 38. The 1-bit branch compares with the
// bare total.
constexpr uint64_t kDiskMargin = 5120;

// Guards g_freeSpaceHook. FreeSpace holds it while the hook runs, and it is not recursive, so a
// hook must not call SetFreeSpaceHook or GetVolumeInfo itself.
std::mutex g_hookMutex;
std::function<int32_t(const std::string&, uint64_t*)> g_freeSpaceHook;

// Follows symbolic links, so a link to a folder counts as a folder; a path that cannot be examined
// counts as none.
bool IsDir(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Looks at the entry itself and not at a link's target, so a dangling link still counts as a taken
// name.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Turns errno into the framework's negative file codes. Pass a saved errno if other calls come in
// between; a value not listed here becomes -36.
int32_t FileCode(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return -43;
    case ENOSPC:
    case EDQUOT:
        return -34;
    case EEXIST:
        return -48;
    case EACCES:
    case EPERM:
        return -54;
    default:
        return -36;
    }
}

// Folds three codes into 38, which the preview code reports as a full disk. ENOSPC goes to -34 and
// then 38, while EACCES goes to -54 and passes unchanged. As -36 is FileCode's default, an
// unlisted errno ends as 38 too.
int32_t DiskFullAs38(int32_t code) {
    return code == -36 || code == -34 || code == -33 ? 38 : code;
}

// Writes the data into a new file `folder`/`prefix`<date and time><counter>.<ext>, taking the first free
// counter; the file is made with O_EXCL so that two writers never share a name.
int32_t WriteNewFile(const std::string& folder, const void* data, int32_t length, const char* prefix,
                     int32_t kind, char** outURL) {
    // The time is read once, so the tries below differ in the counter alone.
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char stamp[64];
    // Zero padding keeps the stamp at a fixed width, so that names with the same prefix sort by
    // time. The month counts from 0 in tm, so 2 is written as 03.
    std::snprintf(stamp, sizeof stamp, "%d%.2d%.2d%.2d%.2d%.2d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    const char* ext = kind == 1 ? ".pdf" : ".jpg";
    // Counters run from 000 to 999. A taken name moves on to the next one, any other open error
    // ends the search at once, and 1000 taken names give -37.
    for (int counter = 0; counter < 1000; ++counter) {
        char name[32];
        std::snprintf(name, sizeof name, "%.3d", counter);
        const std::string path = folder + "/" + prefix + stamp + name + ext;
        // Mode 0600 keeps the scan readable by its owner alone, and O_CLOEXEC keeps the descriptor
        // out of programs started meanwhile.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return DiskFullAs38(FileCode(errno));
        }
        size_t written = 0;
        int error = 0;
        // One write may take just part of the data, so the loop goes on from the count reached; an
        // interrupted call is repeated. A length of 0 skips the loop and leaves an empty file,
        // which counts as success.
        while (written < size_t(length)) {
            const ssize_t n = ::write(fd, static_cast<const char*>(data) + written, size_t(length) - written);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // A write of 0 bytes sets no errno; error stays 0 and the short count is answered
                // with -4960 below.
                error = n < 0 ? errno : 0;
                break;
            }
            written += size_t(n);
        }
        // Some file systems report a failed write at close. That error counts if nothing failed
        // before, so the first cause is the one returned.
        if (::close(fd) != 0 && error == 0 && written == size_t(length)) error = errno;
        if (written != size_t(length) || error != 0) {
            ::unlink(path.c_str());
            return error != 0 ? DiskFullAs38(FileCode(error)) : -4960;
        }
        *outURL = NewURL(path);
        // Without a name to hand back the caller could never find or delete the file, so it is
        // removed again.
        if (*outURL == nullptr) {
            ::unlink(path.c_str());
            return -4960;
        }
        return 0;
    }
    return -37;
}

// An installed hook answers in place of the file system. Otherwise the blocks open to ordinary
// users are multiplied by the fragment size: 1000 blocks of 4096 give 4096000 bytes.
int32_t FreeSpace(const std::string& path, uint64_t* freeBytes) {
    {
        std::lock_guard lock(g_hookMutex);
        if (g_freeSpaceHook) return g_freeSpaceHook(path, freeBytes);
    }
    struct statvfs vfs {};
    if (::statvfs(path.c_str(), &vfs) != 0) return FileCode(errno);
    *freeBytes = uint64_t(vfs.f_bavail) * vfs.f_frsize;
    return 0;
}

} // namespace

// An empty function takes the hook out again and brings back the statvfs answer.
void SetFreeSpaceHook(std::function<int32_t(const std::string&, uint64_t*)> hook) {
    std::lock_guard lock(g_hookMutex);
    g_freeSpaceHook = std::move(hook);
}

// Consumes the URL: once the path is found, *url is freed and set to null, even if the space query
// then fails. With -50 or -43 it stays with the caller, so freeing *url afterwards is right in
// both cases.
int32_t GetVolumeInfo(char** url, uint64_t* freeBytes) {
    if (url == nullptr || *url == nullptr || freeBytes == nullptr) return -50;
    // The path is copied because the string behind *url is freed before the space query uses it.
    const std::string path = *url;
    if (!Exists(path)) return -43;
    std::free(*url);
    *url = nullptr;
    return FreeSpace(path, freeBytes);
}

// Makes a new empty file and never opens an existing one: a taken name gives -48. The url must not
// be null here; CreateFileWithUrl checks that for its callers.
int32_t CreateFile(const char* url, struct stat* specOut) {
    const std::string path = url;
    // The parent is what stands before the last slash: "/x/y" gives "/x", "/y" keeps the slash and
    // gives "/", and a bare "y" gives ".".
    const auto slash = path.find_last_of('/');
    const std::string parent =
        slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A path that ends in a slash names no file.
    if (name.empty()) return -4960;
    if (!IsDir(parent)) return -43;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return FileCode(errno);
    int32_t result = 0;
    if (specOut != nullptr && ::fstat(fd, specOut) != 0) result = FileCode(errno);
    ::close(fd);
    return result;
}

int32_t CreateFileWithUrl(const char* url, struct stat* specOut) {
    if (url == nullptr || specOut == nullptr) return -50;
    return CreateFile(url, specOut);
}

// Builds and creates the work folder, then optionally QuvindraOrganizer, then the subfolder: 1 and
// "CardModeFiles" give work folder/QuvindraOrganizer/CardModeFiles. The caller owns the returned
// string and releases it with free; on failure *pathOut is null.
int32_t GetTempFolder(char** pathOut, const char* subFolder, int32_t underFrameworkFolder) {
    if (pathOut == nullptr) return -50;
    *pathOut = nullptr;
    std::string folder = qv::paths::workDir();
    if (folder.empty()) return -43;
    if (underFrameworkFolder == 1) folder = qv::paths::joinPath(folder, "QuvindraOrganizer");
    if (subFolder != nullptr && *subFolder != '\0') {
        // The subfolder has to be a single path component, since a slash or ".." could lead out of
        // the work folder.
        if (std::strchr(subFolder, '/') != nullptr || std::strcmp(subFolder, "..") == 0) return -50;
        folder = qv::paths::joinPath(folder, subFolder);
    }
    if (!qv::paths::ensureDir(folder)) return FileCode(errno);
    *pathOut = NewURL(folder);
    return *pathOut != nullptr ? 0 : -4960;
}

// Picks the first source that is set: DAZU as it stands, then XDG_DESKTOP_DIR if it is an absolute
// path, then Desktop in the home folder. The folder is neither checked nor created here;
// WriteScanTempFileToFloder_Dazu needs one that exists.
int32_t CreateUserDazuFolderPath(char** pathOut) {
    if (pathOut == nullptr) return -50;
    *pathOut = nullptr;
    std::string path;
    if (const char* dazu = std::getenv("DAZU"); dazu != nullptr) {
        path = dazu;
    } else if (const char* desktop = std::getenv("XDG_DESKTOP_DIR"); desktop != nullptr && *desktop == '/') {
        path = desktop;
    } else {
        const std::string home = qv::paths::homeDir();
        if (home.empty()) return -43;
        path = qv::paths::joinPath(home, "Desktop");
    }
    *pathOut = NewURL(path);
    return *pathOut != nullptr ? 0 : -50;
}

int32_t GetHandleCopy(const void* handle, char*** copyOut) {
    if (copyOut == nullptr) return -50;
    *copyOut = nullptr;
    // A null handle and an empty one are treated alike, as nothing to copy, and give -4960;
    // running out of memory gives -108.
    const size_t size = handle != nullptr ? GetHandleSize(handle) : 0;
    if (size == 0) return -4960;
    char** copy = NewHandle(size);
    if (copy == nullptr) return -108;
    // A handle points to a pointer to the data, hence the double step on both sides.
    std::memcpy(*copy, *static_cast<char* const*>(handle), size);
    *copyOut = copy;
    return 0;
}

int32_t WriteScanTempFile(const void* data, int32_t length, char** outURL, const char* subFolder,
                          int32_t launcherType, const char* prefix, int32_t kind) {
    // A length of 0 is accepted and makes an empty file; a negative one would turn into a huge
    // size_t in the write loop.
    if (data == nullptr || outURL == nullptr || prefix == nullptr || length < 0) return -50;
    *outURL = nullptr;
    std::string folder = qv::paths::workDir();
    if (folder.empty()) return -43;
    if (launcherType == 1) folder = qv::paths::joinPath(folder, "QuvindraOrganizer");
    if (subFolder != nullptr && *subFolder != '\0') folder = qv::paths::joinPath(folder, subFolder);
    // The folder is created on demand, and a failure goes through the same mapping as a failed
    // write, so callers see 38 for a full disk at either step.
    if (!qv::paths::ensureDir(folder)) return DiskFullAs38(FileCode(errno));
    return WriteNewFile(folder, data, length, prefix, kind, outURL);
}

int32_t WriteScanTempFileToFloder_Dazu(const void* data, int32_t length, char** outURL, const char* folderURL,
                                       const char* prefix, int32_t kind) {
    if (data == nullptr || outURL == nullptr || prefix == nullptr || folderURL == nullptr || length < 0)
        return -50;
    *outURL = nullptr;
    // Unlike WriteScanTempFile this one does not create the folder: it must exist already, or the
    // answer is -50.
    if (!IsDir(folderURL)) return -50;
    return WriteNewFile(folderURL, data, length, prefix, kind, outURL);
}

// Removes the file and then gives up the URL in any case: *url is freed and null afterwards, even
// if the file could not be removed.
void DeleteFile(char** url) {
    if (url == nullptr || *url == nullptr) return;
    if (Exists(*url))
        for (int attempt = 0; attempt < 50; ++attempt) {
            // Retries 50 times with 20 ms between, so a file that stays undeletable holds the
            // caller for about one second. A file that has vanished meanwhile counts as deleted.
            if (::unlink(*url) == 0 || errno == ENOENT) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    std::free(*url);
    *url = nullptr;
}

// An existence test that consumes its URL: *url is freed and null whether the file is there or
// not, so callers who still need the path must pass a copy. Links are followed, so a dangling one
// counts as missing. *info is written just when the file exists.
int32_t ConvAvailCFURL2FSSpec(char** url, struct stat* info) {
    if (url == nullptr || *url == nullptr) return -43;
    struct stat st {};
    const bool exists = ::stat(*url, &st) == 0;
    if (exists && info != nullptr) *info = st;
    std::free(*url);
    *url = nullptr;
    return exists ? 0 : -43;
}

// Replaces *url with a free PDF name in the CardModeFiles folder. The old string is freed first,
// so *url must be null or an allocated string, and it is null after a failure. The file itself is
// not made here.
int32_t GetBizTempFileName(char** url) {
    if (url == nullptr) return -50;
    std::free(*url);
    *url = nullptr;
    char* folder = nullptr;
    if (const int32_t err = GetTempFolder(&folder, "CardModeFiles", int32_t(globalParams().nLauncherType)))
        return err;
    if (folder == nullptr) return -4960;
    // The name is the program's text for the key "LocalFileNamePattern" filled with the local date and
    // time; the framework's programs have no such text, so the key itself names the file.
    const std::string base = std::string(folder) + "/LocalFileNamePattern";
    std::free(folder);
    // The pass with -1 tries the name without a number, then 000 to 999 follow, which makes 1001
    // names before -37.
    for (int counter = -1; counter < 1000; ++counter) {
        char suffix[16] = "";
        if (counter >= 0) std::snprintf(suffix, sizeof suffix, "%.3d", counter);
        char* candidate = NewURL(base + suffix + ".pdf");
        if (candidate == nullptr) return -108;
        // The look-up frees the URL it is given, so it gets a copy and the candidate survives. A
        // nonzero answer means that no such file exists, so the name can be used.
        char* probe = NewURL(candidate);
        if (probe == nullptr) {
            std::free(candidate);
            return -108;
        }
        if (ConvAvailCFURL2FSSpec(&probe, nullptr) != 0) {
            *url = candidate;
            return 0;
        }
        std::free(candidate);
    }
    return -37;
}

// Joins the front and the optional back document into one new PDF and appends its path to
// *outText. That string must be null or come from malloc, because it is grown with realloc.
int32_t DoBizConvertProcess(const char* frontUrl, const char* backUrl, char** outText) {
    if (frontUrl == nullptr || outText == nullptr) return -50;
    QvPDFDocumentRef front = QvPDFDocumentCreateWithPath(frontUrl, nullptr);
    if (front == nullptr || QvPDFDocumentGetNumberOfPages(front) < 1) {
        QvPDFDocumentRelease(front);
        return -43;
    }
    QvPDFDocumentRef back = nullptr;
    if (backUrl != nullptr) {
        back = QvPDFDocumentCreateWithPath(backUrl, nullptr);
        if (back == nullptr || QvPDFDocumentGetNumberOfPages(back) < 1) {
            QvPDFDocumentRelease(back);
            QvPDFDocumentRelease(front);
            return -43;
        }
    }
    auto release = [&] {
        QvPDFDocumentRelease(back);
        QvPDFDocumentRelease(front);
    };
    char* url = nullptr;
    if (const int32_t err = GetBizTempFileName(&url)) {
        release();
        return err;
    }
    // The front's first page, the back's first page, then the front's further pages.
    std::vector<QvPDFPageRef> pages{QvPDFDocumentGetPage(front, 1)};
    // The back gives its first page and no more: a front of 3 pages and a back of 2 come out as
    // front 1, back 1, front 2, front 3.
    if (back != nullptr) pages.push_back(QvPDFDocumentGetPage(back, 1));
    for (int i = 2; i <= QvPDFDocumentGetNumberOfPages(front); ++i)
        pages.push_back(QvPDFDocumentGetPage(front, i));
    QvPDFContextRef context = nullptr;
    // The flag carries the first failure through all later steps: once it is false, no more pages
    // are added.
    bool written = QvSvcPDFCreateEmptyFileWithQuartz(url, &context) == 0 && context != nullptr;
    for (QvPDFPageRef page : pages)
        written = written && page != nullptr && QvSvcPDFAddPDFPageWithQuartz(context, page, nullptr, 0) == 0;
    // An open context goes through the save step even after a failed page, and the file is removed
    // afterwards.
    if (context != nullptr) {
        char* kept = nullptr;
        const int saved = QvSvcPDFSavePDFWithQuartzStatus(&context, &kept);
        if (kept != nullptr) ::unlink(kept); // saved under another name: not the chosen file
        QvSvcPDFFreeData(kept);
        written = written && saved == 0;
    }
    // The source documents are held until the save is over, because the pages in the list belong
    // to them.
    release();
    if (!written) {
        ::unlink(url); // nothing of a failed conversion is left
        std::free(url);
        return -34;
    }
    const size_t had = *outText != nullptr ? std::strlen(*outText) : 0;
    const size_t add = std::strlen(url);
    // If realloc fails, the old text stays valid and with the caller. The new PDF is removed, as
    // its path could not be reported.
    char* text = static_cast<char*>(std::realloc(*outText, had + add + 1));
    if (text == nullptr) {
        ::unlink(url);
        std::free(url);
        return -108;
    }
    // The copy starts on the old terminator and brings its own: 2 characters kept and a path of 10
    // need 13 bytes.
    std::memcpy(text + had, url, add + 1);
    *outText = text;
    std::free(url);
    return 0;
}

uint32_t GetMacOSVersion() {
    // The running kernel's version in the same binary-coded form (major, minor, patch; a digit each).
    utsname name{};
    if (::uname(&name) != 0) return 0;
    int major = 0, minor = 0, patch = 0;
    // Parts that the release string lacks keep their 0.
    std::sscanf(name.release, "%d.%d.%d", &major, &minor, &patch);
    auto digit = [](int v) { return uint32_t(std::clamp(v, 0, 9)); };
    // The major number takes two decimal digits in hexadecimal places, the others one each, cut
    // off at 9 so that they cannot spill into the next place. 6.8.3 gives 0x0683, and 12.15.3
    // gives 0x1293.
    return (uint32_t(std::clamp(major, 0, 99) / 10 * 16 + major % 10) << 8) | (digit(minor) << 4) |
           digit(patch);
}

} // namespace qvfw

namespace qvfw {

// Opens a PDF for writing without touching an existing file. If the name is taken, *url is
// replaced by the name really used, so the caller must read it again afterwards.
int32_t PDF_Start(char** url, QvPDFContextRef* outContext) {
    if (url == nullptr || *url == nullptr || outContext == nullptr) return -50;
    *outContext = nullptr;
    std::string path = *url;
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    if (!IsDir(folder.empty() ? std::string("/") : folder)) return -50;
    if (Exists(path)) {
        const auto dot = path.rfind('.');
        // A dot counts as the start of the extension if it lies in the file name and is not its
        // first character. Thus "/out/scan.pdf" turns into "/out/scan000.pdf", while "/a.b/scan"
        // keeps its whole path as the base. Without a slash, npos + 1 wraps to 0 and the same test
        // still holds.
        const std::string base = (dot != std::string::npos && dot > slash + 1) ? path.substr(0, dot) : path;
        bool found = false;
        for (int i = 0; i <= 255 && !found; ++i) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, "%.3d.pdf", i);
            if (!Exists(base + suffix)) {
                path = base + suffix;
                found = true;
            }
        }
        // Every numbered name is taken: refuse rather than write over a file.
        if (!found) return -37;
        // The new string is made before the old one is freed, so a lack of memory leaves the
        // caller's URL intact.
        char* replaced = NewURL(path);
        if (replaced == nullptr) return -108;
        std::free(*url);
        *url = replaced;
    }
    QvPDFContextRef context = nullptr;
    const int err = QvSvcPDFCreateEmptyFileWithQuartz(path.c_str(), &context);
    if (err != 0 || context == nullptr) return err == -3 ? -48 : -50;
    QvSvcPDFSetPDFAttributeWithQuartz(context, "kCGPDFContextCreator", globalParams().szCreatorName);
    *outContext = context;
    return 0;
}

// Adds one page: kind 2 is a 1-bit image stored as samples, kind 0 a colour image stored as JPEG.
// *neededSpace is a running total kept by the caller over the pages; it is raised before the space
// check, so a refused page is counted as well. Too little space gives 38, and a lack of memory
// during compression gives 9.
int32_t PDF_AddImage(QvPDFContextRef context, PDFPageImage* page, int32_t compressionId, uint32_t*, int32_t,
                     uint64_t* neededSpace, char** volumeURL, void*, void*) {
    if (context == nullptr || page == nullptr) return kQvSvcErrProcessStep;
    if (page->image == nullptr || page->desc == nullptr || *page->desc == nullptr || neededSpace == nullptr)
        return -50;
    // The caller keeps its volume URL for the next page: the look-up takes over a copy.
    auto freeSpace = [&](uint64_t* bytes) -> int32_t {
        if (volumeURL == nullptr || *volumeURL == nullptr) return -50;
        char* copy = NewURL(*volumeURL);
        const int32_t err = GetVolumeInfo(&copy, bytes);
        // GetVolumeInfo leaves null here if it took the copy, and free accepts null, so this
        // releases the copy just when the look-up refused it.
        std::free(copy);
        return err;
    };
    // The description is copied first because the compression below works on the same record; the
    // resolution used for the page box is the one from before.
    const ImageDescriptionEx desc = **page->desc;
    QvImageRef image = nullptr;
    int32_t width = 0, height = 0;
    if (page->kind == 2) {
        QVIMG* mono = *page->image;
        if (mono == nullptr || mono->pData == nullptr || mono->nDepth != 1) return -50;
        *neededSpace += uint64_t(mono->nSize);
        uint64_t available = 0;
        if (freeSpace(&available) != 0) return kQvSvcErrProcessStep;
        if (available < *neededSpace) return 38;
        // The page's 1 is black; the image's 1 is white.
        std::vector<uint8_t> samples(mono->pData, mono->pData + mono->nSize);
        // The bits are flipped in a copy, 0xF0 becoming 0x0F, so the caller's page keeps its own
        // polarity.
        for (uint8_t& b : samples)
            b = uint8_t(~b);
        image = QvImageCreateWithSamples(mono->nWidth, mono->nHeight, 1, mono->nBPL, samples.data());
        width = mono->nWidth, height = mono->nHeight;
    } else if (page->kind == 0) {
        QVIMG* colour = *page->image;
        if (colour == nullptr) return -50;
        char** stream = nullptr;
        const OSErr err = QTJPEG_CompressJPEG(colour, page->desc, compressionId, 0, &stream);
        if (err == -108) return 9;
        if (err != 0) return kQvSvcErrProcessStep;
        width = colour->nWidth, height = colour->nHeight;
        // The raw image is given up as soon as the JPEG exists, and the caller's pointer is
        // cleared. From here on the page is gone even if a later step fails.
        DisposeQVIMG(colour);
        *page->image = nullptr;
        const uint32_t length = uint32_t((*page->desc)->dataSize);
        *neededSpace += length;
        uint64_t available = 0;
        if (freeSpace(&available) != 0) {
            DisposeHandle(stream);
            return kQvSvcErrProcessStep;
        }
        // The first test keeps the unsigned subtraction from wrapping: 5000 - 5120 would come out
        // as an enormous free space.
        if (available < kDiskMargin || available - kDiskMargin < *neededSpace) {
            DisposeHandle(stream);
            return 38;
        }
        image = QvImageCreateWithJPEGData(*stream, length);
        DisposeHandle(stream);
    } else {
        return -50;
    }
    if (image == nullptr) return kQvSvcErrProcessStep;
    // A missing resolution counts as 72, which also keeps the division below from dividing by
    // zero.
    const int32_t hRes = desc.hRes > 0 ? desc.hRes : 72, vRes = desc.vRes > 0 ? desc.vRes : 72;
    // The box is in points, 72 to the inch, and the division is done in integers: 2480 pixels at
    // 300 dpi give 595, not 595.2.
    const QvRect box{0, 0, double(width * 72 / hRes), double(height * 72 / vRes)};
    const int err = QvSvcPDFAddImageWithQuartz(context, image, nullptr, 0, hRes, vRes, box);
    QvImageRelease(image);
    return err == 0 ? 0 : kQvSvcErrProcessStep;
}

// Saves the document and clears the caller's context, so a second call does nothing. The outcome
// of the save is not reported.
void PDF_End(QvPDFContextRef* context) {
    if (context == nullptr || *context == nullptr) return;
    QvSvcPDFSavePDFWithQuartz(context);
    *context = nullptr;
}

} // namespace qvfw
