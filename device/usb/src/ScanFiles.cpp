/*
 * Stores scanned pages as new files in a ScanFiles folder, and reads or patches the frame header
 * of a JPEG held in memory. The two JPEG functions walk the marker segments alike: from the start
 * marker, segment by segment by the stated length, up to the first frame header, and they give up
 * when the image data or the end comes first. Apart from the fault hook, the functions share no
 * state.
 */
#include "qv/device/QVDevTypes.h"
#include "qv/device/QVImageServices.h"

#include "qv/Paths.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::device {

namespace {
// Atomic, so it can be set while another thread writes a page. Null means no hook.
std::atomic<int (*)(const std::string&)> g_faultHook{nullptr};

// An errno without a group passes through as its own number, so callers can receive plain errno
// values beside the QV_ERR codes. Zero or less gives QV_ERR_GENERAL.
uint32_t codeForErrno(int e) {
    switch (e) {
    case ENOSPC:
    case EDQUOT:
    case EIO:
    case EFBIG:
        return QV_ERR_DISK_FULL;
    case EACCES:
    case EPERM:
    case EROFS:
        return QV_ERR_ACCESS_DENIED;
    default:
        return e > 0 ? uint32_t(e) : QV_ERR_GENERAL;
    }
}
} // namespace

void SetScanFileFaultHook(int (*hook)(const std::string&)) {
    g_faultHook = hook;
}

// On success *url holds the path of the finished file. After a failure it is empty, except for a
// bad argument, which leaves it as it was.
uint32_t WriteScanTempFile(const uint8_t* data, uint32_t length, std::string* url, const std::string& folder,
                           const std::string& prefix, int kind) {
    if (!data || length == 0 || !url || folder.empty()) return QV_ERR_BAD_ARGUMENT;
    url->clear();
    const std::string dir = paths::joinPath(folder, "ScanFiles");
    auto hook = g_faultHook.load();
    // A nonzero errno from the hook ends the call before any folder or file is made.
    if (hook) {
        if (int e = hook(dir)) return codeForErrno(e);
    }
    if (!paths::ensureDir(dir, 0700)) return codeForErrno(errno ? errno : EACCES);
    const std::time_t t = std::time(nullptr);
    std::tm lt{};
    localtime_r(&t, &lt);
    char stamp[32];
    // 5 March 2026, 09:07:02 local time gives 20260305090702.
    std::snprintf(stamp, sizeof stamp, "%d%.2d%.2d%.2d%.2d%.2d", lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday,
                  lt.tm_hour, lt.tm_min, lt.tm_sec);
    const char* ext = kind == 1 ? ".pdf" : ".jpg";
    // Pages of the same second differ by the counter: if the name ending in 000 exists, O_EXCL
    // makes the open fail with EEXIST and 001 is tried. Testing and creating are one step, so two
    // writers cannot get the same file. After 999 the call gives up.
    for (int counter = 0; counter < 1000; ++counter) {
        char name[64];
        std::snprintf(name, sizeof name, "%.3d", counter);
        const std::string path = paths::joinPath(dir, prefix + stamp + name + ext);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return codeForErrno(errno);
        }
        uint32_t done = 0;
        int err = 0;
        // write() may take fewer bytes than asked, so the loop goes on from done; an interrupted
        // call is repeated.
        while (done < length) {
            const ssize_t n = ::write(fd, data + done, length - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                err = errno;
                break;
            }
            done += uint32_t(n);
        }
        // Some file systems report a failed write as late as close(), so its result counts too.
        // After an earlier error that first cause is kept.
        if (!err && ::close(fd) != 0)
            err = errno;
        else if (err)
            ::close(fd);
        if (err) {
            ::unlink(path.c_str()); // never leave half a page behind
            return codeForErrno(err);
        }
        *url = path;
        return QV_OK;
    }
    return codeForErrno(EEXIST);
}

// Overwrites the height in place, so the length and all other bytes stay the same. On an error
// nothing has been changed.
uint32_t ChangeJPEGHeight(uint8_t* d, uint32_t len, uint32_t height) {
    if (!d || len < 4 || d[0] != 0xFF || d[1] != 0xD8) return QV_ERR_BAD_ARGUMENT;
    if (height == 0 || height > 0xFFFF) return QV_ERR_BAD_ARGUMENT; // the frame header holds 16 bits
    uint32_t i = 2;
    while (i + 4 <= len) {
        if (d[i] != 0xFF) return QV_ERR_GENERAL;
        uint8_t m = d[i + 1];
        if (m == 0xFF) { // fill byte
            ++i;
            continue;
        }
        // These markers stand alone without a length field, so just their two bytes are skipped.
        if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
            i += 2;
            continue;
        }
        if (m == 0xD9 || m == 0xDA) return QV_ERR_GENERAL; // no frame header before the scan data
        const uint32_t segLen = (uint32_t(d[i + 2]) << 8) | d[i + 3];
        // The length counts its own two bytes but not the marker, hence the 2 added here and in
        // the step to the next segment.
        if (segLen < 2 || i + 2 + segLen > len) return QV_ERR_GENERAL;
        // C4, C8 and CC lie in the frame header range but have other uses, so they are skipped
        // like ordinary segments.
        const bool sof = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (sof) {
            if (segLen < 8) return QV_ERR_GENERAL;
            // Marker, length and the precision byte take up five bytes before the height, high
            // byte first. 3300 is 0x0CE4 and is stored as 0C E4.
            d[i + 5] = uint8_t(height >> 8);
            d[i + 6] = uint8_t(height);
            return QV_OK;
        }
        i += 2 + segLen;
    }
    return QV_ERR_GENERAL;
}

bool ReadJpegFacts(const uint8_t* d, size_t len, JpegFacts* out) {
    if (!d || !out || len < 4 || d[0] != 0xFF || d[1] != 0xD8) return false;
    JpegFacts f;
    // Used when no JFIF segment with usable densities comes before the frame header.
    f.xResolution = f.yResolution = 72;
    size_t i = 2;
    while (i + 4 <= len) {
        if (d[i] != 0xFF) return false;
        const uint8_t m = d[i + 1];
        if (m == 0xFF) {
            ++i;
            continue;
        }
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) {
            i += 2;
            continue;
        }
        if (m == 0xD9 || m == 0xDA) return false;
        const size_t segLen = (size_t(d[i + 2]) << 8) | d[i + 3];
        if (segLen < 2 || i + 2 + segLen > len) return false;
        const uint8_t* s = d + i + 4;
        if (m == 0xE0 && segLen >= 16 && s[0] == 'J' && s[1] == 'F' && s[2] == 'I' && s[3] == 'F' &&
            s[4] == 0) {
            const int units = s[7];
            const int xd = (s[8] << 8) | s[9], yd = (s[10] << 8) | s[11];
            if (units == 1 && xd && yd) {
                f.xResolution = xd;
                f.yResolution = yd;
            } else if (units == 2 && xd && yd) {
                // Unit 2 is dots per centimetre: 118 gives 299.72, rounded to 300 per inch.
                f.xResolution = int(xd * 2.54 + 0.5);
                f.yResolution = int(yd * 2.54 + 0.5);
            }
        }
        if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
            if (segLen < 8) return false;
            f.height = (s[1] << 8) | s[2];
            f.width = (s[3] << 8) | s[4];
            *out = f;
            // A height of 0 is legal in a JPEG that states it later, but gives false here,
            // although *out has been filled by then.
            return f.width > 0 && f.height > 0;
        }
        i += 2 + segLen;
    }
    return false;
}

} // namespace qv::device
