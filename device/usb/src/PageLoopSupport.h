#pragma once

// The pieces the page loops share: the page's two sides, the image mutex held for a sheet and the
// writing of a page's files.

#include "qv/device/DevLog.h"
#include "qv/device/QVDevTypes.h"
#include "qv/device/QVImageServices.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace qv::device::pageloop {

inline constexpr const char* kLoopSrc = "QVDeviceCtl/QVDevCtl";

struct Sides {
    uint8_t* front = nullptr;
    uint32_t frontLength = 0;
    uint8_t* back = nullptr;
    uint32_t backLength = 0;
    void freeAll() {
        std::free(front);
        std::free(back);
        front = back = nullptr;
        frontLength = backLength = 0;
    }
    // Writes the measured page length into both sides' frame headers.
    void rewriteHeights(uint16_t lines) {
        if (front && frontLength) ChangeJPEGHeight(front, frontLength, lines);
        if (back && backLength) ChangeJPEGHeight(back, backLength, lines);
    }
    ~Sides() { freeAll(); }
};

// Writes the sides of a page as its ".stemp" files and frees them. A page whose files cannot all be
// written leaves none: 38, 152 or the page-file code.
inline uint32_t writePageFiles(Sides& sides, const std::string& folder, std::string* frontUrl,
                               std::string* backUrl) {
    uint32_t wrc = WriteScanTempFile(sides.front, sides.frontLength, frontUrl, folder, ".stemp", 2);
    std::free(sides.front);
    sides.front = nullptr;
    if (wrc == QV_OK && sides.back && sides.backLength) {
        wrc = WriteScanTempFile(sides.back, sides.backLength, backUrl, folder, ".stemp", 2);
        std::free(sides.back);
        sides.back = nullptr;
        if (wrc != QV_OK) std::remove(frontUrl->c_str()); // the page is not handed on: leave no half of it
    }
    if (wrc == QV_OK && !frontUrl->empty()) return QV_OK;
    const uint32_t code = (wrc == QV_ERR_DISK_FULL || wrc == QV_ERR_ACCESS_DENIED) ? wrc : QV_ERR_PAGE_FILE;
    QV_DEVLOG(kLoopSrc, code, "The WriteScanTempFile() function returns an error");
    return code;
}

// The page a Robin multi-scan loop read last, written and handed on once the next sheet has been
// started (or loaded).
struct HeldPage {
    Sides sides;
    QV_IMAGEDATA_INFO info{};
    QV_SCAN_PARAMS params{};
    uint8_t a3Half = 0;
    bool held = false;
    void clear() {
        sides.freeAll();
        info = QV_IMAGEDATA_INFO{};
        params = QV_SCAN_PARAMS{};
    }
};

// Whether a scan error raised from outside the loop (by the host) ends the batch, with `batch` set.
template <typename Device> bool ScanErrorEnds(const Device* d, uint32_t* batch) {
    const uint32_t error = d->ScanError(); // read once: the host may raise it at any time
    if (error == 0) return false;
    QV_DEVLOG(kLoopSrc, error, "Error return to monitor");
    *batch = error;
    return true;
}

// Releases the image mutex taken for a sheet on every path.
struct MutexRelease {
    std::mutex* m;
    bool held = true;
    void release() {
        if (held && m) m->unlock();
        held = false;
    }
    ~MutexRelease() { release(); }
};

} // namespace qv::device::pageloop
