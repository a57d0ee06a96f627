// The blank-page plug-in's entries, its binding of the helper and primitive libraries, the
// reduction and margins of the judged page, and its log.
#include "BlankPage.h"

#include <Binding.h>
#include <Shims.h>
#include <ZarnLog.h>

#include <qv/Paths.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

extern "C" {
int BlankPageLogMode = 0;
int BlankPageLegacy = 0;
// Echoes messages to standard output, but only while BlankPageLogMode is 1; BlankPageLogInit does
// not touch it.
int BlankPageLogToConsole = 0;
char BlankPageLogFolder[256] = {};
}

namespace zarn {

// The shared units log into the plug-in's own log.
void ZarnLogInit() {}

// A va_list cannot be passed on as variadic arguments, hence the hand-over to the V form.
void ZarnLog(int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    blank::BlankPageLogV(level, format, args);
    va_end(args);
}

std::string ZarnLogFilePath() {
    return blank::BlankPageLogPath();
}

} // namespace zarn

namespace blank {

namespace {

// Serialises initialise and finalise; lives for the whole process.
std::mutex g_region;
// Read and written only under g_region; set once both libraries are loaded.
bool g_initialised = false;

std::string g_pluginFolder;

std::string PluginFolder() {
    if (!g_pluginFolder.empty()) return g_pluginFolder;
    char folder[256] = {};
    if (zarn::getModulePath(nullptr, folder) != 0) return ".";
    return folder;
}

// Writes the slot even when the symbol is missing, so a failed lookup leaves null there.
template <class T> bool Find(void* handle, const char* name, T& slot) {
    slot = reinterpret_cast<T>(dlsym(handle, name));
    return slot != nullptr;
}

} // namespace

// Starts from logging off and an empty folder, so an early return cannot keep values of an earlier
// initialise.
void BlankPageLogInit() {
    BlankPageLogMode = 0;
    BlankPageLegacy = 0;
    std::memset(BlankPageLogFolder, 0, sizeof BlankPageLogFolder);
    char config[256] = {};
    if (!zarn::GetConfigPath(config)) return;
    const std::string settings = std::string(config) + "/" + kIniFileName;
    BlankPageLogMode = zarn::GetPrivateProfileInt(kIniAppCommon, kIniKeyLogMode, 0, settings.c_str());
    BlankPageLegacy = zarn::GetPrivateProfileInt(kIniAppCommon, kIniKeyLegacy, 0, settings.c_str());
    if (BlankPageLogMode == 0) return;
    // Each user's own log folder, never a machine-wide one.
    const std::string folder = qv::paths::joinPath(qv::paths::logsDir(), "ZarnLog") + "/";
    // The folder needs room for its terminator, which the memset above supplies: 255 characters
    // fit, 256 switch the log off.
    if (folder.size() >= sizeof BlankPageLogFolder) {
        BlankPageLogMode = 0;
        return;
    }
    std::memcpy(BlankPageLogFolder, folder.data(), folder.size());
    qv::paths::ensureDir(folder);
}

std::string BlankPageLogPath() {
    return BlankPageLogMode == 1 ? std::string(BlankPageLogFolder) + kLogFile : std::string();
}

void BlankPageLog(int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    BlankPageLogV(level, format, args);
    va_end(args);
}

// Opens, appends and closes for each message, so no file handle outlives a call. A message over
// 10239 characters is cut. When the file cannot be opened only its line is lost; the console echo
// still happens.
void BlankPageLogV(int level, const char* format, va_list args) {
    if (BlankPageLogMode != 1 || format == nullptr) return;
    // One buffer per call: concurrent pages never share it.
    char message[10240];
    std::vsnprintf(message, sizeof message, format, args);
    FILE* file = nullptr;
    if (zarn::fopen_s(&file, BlankPageLogPath().c_str(), "a") == 0) {
        char stamp[32];
        zarn::getLocaleTime(stamp);
        std::fprintf(file, "%s, 0x%04X, 0x%02X, %s\n", stamp, unsigned(::getpid()), unsigned(level), message);
        std::fclose(file);
    }
    if (BlankPageLogToConsole == 1) std::printf("%s\n", message);
}

int LoadHelperLibrary() {
    if (const int rc = zarn::OpenHelper(PluginFolder() + "/libZarnHelper.so", "i3Helper_"); rc != 0)
        return rc;
    zarn::HelperTable& h = zarn::helpers();
    if (h.InitIPP()) return 0;
    // Its primitives did not load: nothing to free in it, and a later initialise starts afresh.
    dlclose(h.handle);
    // Clears the function pointers, which would otherwise point into the unloaded library.
    h = zarn::HelperTable{};
    return kBlankPrimitives;
}

void FreeHelperLibrary() {
    zarn::HelperTable& h = zarn::helpers();
    if (h.handle == nullptr) return;
    // Must run before dlclose, because its code lives in the library.
    if (h.FreeIPP != nullptr) h.FreeIPP();
    dlclose(h.handle);
    h = zarn::HelperTable{};
}

// The chain of lookups stops at the first missing name. FreeZarnShare then closes the handle and
// clears the slots already filled, so the table ends up either complete or empty.
int LoadZarnShare() {
    zarn::PrimitiveTable& p = zarn::primitives();
    const std::string path = zarn::LibraryFolder(PluginFolder()) + "/libpixelopencv.so";
    p.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (p.handle == nullptr) return kBlankPrimitives;
    const bool all =
        Find(p.handle, "IPPShare_ippiConvert_8u16s_C1R", p.IPPShare_ippiConvert_8u16s_C1R) &&
        Find(p.handle, "IPPShare_ippiDilate_8u_C1R", p.IPPShare_ippiDilate_8u_C1R) &&
        Find(p.handle, "IPPShare_ippiErode_8u_C1R", p.IPPShare_ippiErode_8u_C1R) &&
        Find(p.handle, "IPPShare_ippiFilter_16s_C1R", p.IPPShare_ippiFilter_16s_C1R) &&
        Find(p.handle, "IPPShare_ippiFilter_8u_C1R", p.IPPShare_ippiFilter_8u_C1R) &&
        Find(p.handle, "IPPShare_ippiFilterMedian_8u_C1R", p.IPPShare_ippiFilterMedian_8u_C1R) &&
        Find(p.handle, "IPPShare_ippiFilterMedianCross_8u_C1R", p.IPPShare_ippiFilterMedianCross_8u_C1R) &&
        Find(p.handle, "IPPShare_ippiFilterMedianWeightedCenter3x3_8u_C1R",
             p.IPPShare_ippiFilterMedianWeightedCenter3x3_8u_C1R) &&
        Find(p.handle, "IPPShare_ippiSet_8u_C1R", p.IPPShare_ippiSet_8u_C1R) &&
        Find(p.handle, "IPPShare_ippiThreshold_LTVal_16s_C1IR", p.IPPShare_ippiThreshold_LTVal_16s_C1IR) &&
        Find(p.handle, "IPPShare_ippiThreshold_LTVal_8u_C1IR", p.IPPShare_ippiThreshold_LTVal_8u_C1IR) &&
        Find(p.handle, "OPCV_ippiResizeSqrPixel_8u_C1R", p.OPCV_ippiResizeSqrPixel_8u_C1R);
    if (!all) {
        FreeZarnShare();
        return kBlankPrimitives;
    }
    return 0;
}

void FreeZarnShare() {
    zarn::PrimitiveTable& p = zarn::primitives();
    if (p.handle != nullptr) dlclose(p.handle);
    p = zarn::PrimitiveTable{};
}

// The lock covers only this check, not the page work that follows it; the caller has to keep
// finalise away from running pages.
bool IsInitialised() {
    std::lock_guard lock(g_region);
    return g_initialised;
}

// Shrinks a grey page to 150 dpi or less by a whole factor k. False leaves out.data null, and
// Reduce then keeps the page as it is; on true the new buffer belongs to the caller. Rows of in
// must be packed, as the width serves as the row step.
bool DownSample(const ZarnImageInfo& in, ZarnImageInfo& out) {
    out = in;
    out.data = nullptr;
    if (in.resolution <= 150 || in.data == nullptr) return false;
    // Rounds up: 300 dpi gives 2, 301 gives 3, and 200 gives 2, which makes 100 dpi.
    const int k = (in.resolution + 149) / 150;
    const int w = in.width / k, h = in.height / k;
    out.width = w;
    out.height = h;
    out.resolution = uint16_t(in.resolution / k);
    size_t bytes = 0;
    if (in.depth == 8) {
        out.rowbytes = w;
        // The room beyond w * h lies zeroed after the packed rows, and size counts it: 100 by 50
        // takes 106 * 56 = 5936 bytes, of which the first 5000 are pixels.
        bytes = size_t(w + 6) * size_t(h + 6);
        out.reserved1 = 3;
    } else {
        // Only grey pages are reduced; others are judged as they are.
        out.size = 0;
        return false;
    }
    out.size = uint32_t(bytes);
    out.data = static_cast<uint8_t*>(std::calloc(bytes, 1));
    if (out.data == nullptr) return false;
    const int W = in.width;
    uint8_t* o = out.data;
    // Columns and rows beyond a multiple of k are dropped: width 1001 at k = 2 gives 500.
    for (int y = 0; y < h * k; y += k)
        for (int x = 0; x < w * k; x += k) {
            // Averages the first 2 by 2 pixels of each k by k block, so at k = 3 five of the nine
            // have no influence. k is at least 2 here, which keeps p[W + 1] inside the block.
            const uint8_t* p = in.data + size_t(y) * W + x;
            *o++ = uint8_t((p[0] + p[1] + p[W] + p[W + 1]) / 4);
        }
    return true;
}

// Margins of 16 mm, or 4 mm where the crossing side is under 158 mm, in pixels at r dpi (2540
// hundredths of a millimetre to the inch). At 150 dpi these are 94, 24 and 933 pixels: a page 1000
// wide and 800 high gets 24 left and right, 94 above and below, and the inclusive corner 975, 705.
Margins GetValidPixelArea(int width, int height, int r) {
    const int m16 = int(std::floor(r * 1600.0 / 2540.0 + 0.5));
    const int m4 = int(std::floor(r * 400.0 / 2540.0 + 0.5));
    const int m158 = int(std::floor(r * 15800.0 / 2540.0 + 0.5));
    const int lr = height < m158 ? m4 : m16;
    const int tb = width < m158 ? m4 : m16;
    return {lr, tb, width - 1 - lr, height - 1 - tb};
}

namespace {

// Owns info.data and releases it with free, so the data must come from malloc or calloc. Pass it
// by reference: a copy by value would free the buffer twice.
struct Copy {
    ZarnImageInfo info{};
    bool reduced = false;
    ~Copy() { std::free(info.data); }
};

// A compact copy of the record's rows; false when it cannot be allocated.
bool CompactCopy(const KELVAIMG& image, Copy& c) {
    const int bpp = image.nDepth / 8;
    c.info.infoSize = 40;
    c.info.depth = uint8_t(image.nDepth);
    c.info.reserved1 = 1;
    c.info.resolution = uint16_t(image.nXReso);
    c.info.width = image.nWidth;
    c.info.height = image.nHeight;
    // Drops any row padding of the record; DownSample depends on packed rows.
    c.info.rowbytes = image.nWidth * bpp;
    c.info.size = uint32_t(size_t(c.info.rowbytes) * size_t(image.nHeight));
    c.info.data = static_cast<uint8_t*>(std::malloc(c.info.size));
    if (c.info.data == nullptr) return false;
    for (int y = 0; y < image.nHeight; ++y)
        std::memcpy(c.info.data + size_t(y) * c.info.rowbytes, image.pData + size_t(y) * image.nLineBytes,
                    size_t(c.info.rowbytes));
    return true;
}

// Replaces the copy by its reduction when it is above 150 dpi and not reduced yet.
void Reduce(Copy& c) {
    // A copy that DownSample declines, such as a colour page, keeps its own pixels and resolution
    // and is judged at full size.
    if (c.reduced || c.info.resolution < 151) return;
    ZarnImageInfo small{};
    if (!DownSample(c.info, small)) return;
    std::free(c.info.data);
    c.info = small;
    c.reduced = true;
}

// 0 with the side's result, or 34 when the judgement refused the image.
int JudgeOneSide(Copy& c, int sensitivity, int* side) {
    const int before = c.info.resolution;
    Reduce(c);
    const ZarnImageInfo& z = c.info;
    BlankPageLog(kLogTrace, "Blank:WhiteJudge In Dpi=%d->%d", before, int(z.resolution));
    // Taken after Reduce, so margins and page size count the same pixels.
    const Margins m = GetValidPixelArea(z.width, z.height, z.resolution);
    KELVAIMG k{
        z.data,       z.depth,      0,      z.width, z.height, z.rowbytes, int(size_t(z.rowbytes) * z.height),
        z.resolution, z.resolution, m.left, m.top,   m.right,  m.bottom};
    int s = sensitivity;
    const int rc = KelvaJugWhitePaper(&k, &s, nullptr, nullptr);
    BlankPageLog(rc == 0 || rc == 1 ? kLogSummary : kLogError,
                 "Blank:KelvaJugWhitePaper method=%d rc=%d ignore_tab=%d", 0, rc, 0);
    // *side is not written here, so the caller sets the failed side's result.
    if (rc == kWhitePaperFailed) return kBlankJudgeFailed;
    *side = rc == 1 ? kBlankSideBlank : kBlankSideNotBlank;
    BlankPageLog(kLogTrace, "Blank:Judge [Y/N][2/1]=%d", *side);
    return 0;
}

bool UsableImage(const KELVAIMG* image) {
    if (image->pData == nullptr || image->nWidth <= 0 || image->nHeight <= 0) return false;
    if (image->nDepth != 8 && image->nDepth != 24) return true; // judged by the depth rules
    // 64-bit arithmetic keeps a huge width times 3 from overflowing. Longer rows pass, since
    // CompactCopy strips padding; shorter or negative ones are refused.
    return int64_t(image->nLineBytes) >= int64_t(image->nWidth) * (image->nDepth / 8);
}

} // namespace

// A call after a successful one returns 0 and ignores its folder. The folder is stored before the
// loaders ask PluginFolder for it. A failed start releases what it loaded and leaves g_initialised
// false, so initialise can be tried again.
int InitializeAt(const std::string& folder) {
    std::lock_guard lock(g_region);
    if (g_initialised) return 0;
    g_pluginFolder = folder;
    BlankPageLogInit();
    int rc = LoadHelperLibrary();
    if (rc != 0) return rc;
    rc = LoadZarnShare();
    if (rc != 0) {
        FreeHelperLibrary();
        return rc;
    }
    g_initialised = true;
    return 0;
}

} // namespace blank

using namespace blank;

extern "C" {

int InitializeDetectBlankPage_YRMA(void) {
    return InitializeAt(std::string());
}

int FinalizeDetectBlankPage_YRMA(void) {
    std::lock_guard lock(g_region);
    if (g_initialised) {
        FreeZarnShare();
        FreeHelperLibrary();
        g_initialised = false;
    }
    return 0;
}

// Fills the header fields in any case; pixels follow only for a usable 8 or 24 bit image and when
// memory allows, otherwise data is null. The caller owns data and releases it with free.
ZarnImageInfo CreateKELVAIMGToZarnImageInfo(KELVAIMG image) {
    ZarnImageInfo z{};
    z.infoSize = 40;
    z.depth = uint8_t(image.nDepth);
    z.reserved1 = 1;
    z.resolution = uint16_t(image.nXReso);
    z.width = image.nWidth;
    z.height = image.nHeight;
    if ((image.nDepth == 8 || image.nDepth == 24) && image.pData != nullptr && UsableImage(&image)) {
        Copy c;
        if (CompactCopy(image, c)) {
            z = c.info;
            c.info.data = nullptr; // handed to the caller
        }
    }
    return z;
}

// The face must be grey, and results needs two slots when a back is given. Outside mode 1 each
// side is judged alone through a nested call without a back; mode 1 can first remove show-through
// between the two.
int ZarnIpunitProcess_DetectBlankPage_YRMA(KELVAIMG* face, KELVAIMG* back, int* results,
                                           DetectBlankPageParam param) {
    if (face == nullptr || results == nullptr || face->nDepth != 8 || !UsableImage(face))
        return kBlankBadArgument;
    if (back != nullptr && !UsableImage(back)) return kBlankBadArgument;
    if (!IsInitialised()) return kBlankBadArgument;

    if (param.nMode != 1 && back != nullptr) {
        int one[2] = {0, 0};
        int rc = ZarnIpunitProcess_DetectBlankPage_YRMA(face, nullptr, one, param);
        if (rc == 0) {
            // Stored at once, so a back that fails still leaves the face's result; results[1] is
            // then not written.
            results[0] = one[0];
            one[0] = 0;
            // A colour back is never blank: the judgement takes grey pages only.
            if (back->nDepth == 24)
                one[0] = kBlankSideNotBlank;
            else
                rc = ZarnIpunitProcess_DetectBlankPage_YRMA(back, nullptr, one, param);
            if (rc == 0) results[1] = one[0];
        }
        if (rc != 0)
            BlankPageLog(kLogTrace, "ZarnIpunitProcess_DetectBlankPage face is fail. ec=%08X", unsigned(rc));
        return rc;
    }

    bool showThrough = false;
    const bool twoSides = back != nullptr;
    if (param.nMode == 1) {
        BlankPageLog(kLogTrace, "Bleed through enabled");
        showThrough = twoSides;
        if (param.nSensitivity < 0) {
            BlankPageLog(kLogTrace, "Bleed through disabled");
            showThrough = false;
        }
        if (!twoSides)
            BlankPageLog(kLogTrace, "Blank:param3 [detect NoOtherPage Bleed Canceled] Side=Face BLEED=%d", 0);
    }
    results[0] = 0;
    if (twoSides) results[1] = 0;

    Copy faceCopy, backCopy;
    // Memory that runs out is a failure of the judgement, never "not judged" with success.
    if (!CompactCopy(*face, faceCopy)) return kBlankJudgeFailed;
    if (twoSides) {
        if (back->nDepth != 8 && back->nDepth != 24) return 0;
        if (!CompactCopy(*back, backCopy)) return kBlankJudgeFailed;
        // Show-through removal works on grey sides only.
        if (back->nDepth != 8) showThrough = false;
    }
    // Given two sides, the back is judged first and its status is what the call returns.
    Copy& primary = twoSides ? backCopy : faceCopy;

    Copy corrected; // the white page's corrected pixels when they come back as a copy
    enum { kOwn, kCorrected } faceSource = kOwn, backSource = kOwn;
    if (showThrough) {
        const ZarnImageInfo& F = faceCopy.info;
        const ZarnImageInfo& B = backCopy.info;
        // Largest size difference allowed between the sides, in pixels: 30 up to 200 dpi, 60 up to
        // 400, 90 above. At 300 dpi, heights 50 apart still pass.
        const int slice = B.resolution < 201 ? 30 : B.resolution < 401 ? 60 : 90;
        const int dh = std::abs(F.height - B.height), dw = std::abs(F.width - B.width);
        const bool unsupported = F.resolution != B.resolution || dh > slice || dw > slice;
        BlankPageLog(kLogTrace,
                     "Blank:param4[F/B] Dpi=%d/%d Height=%d/%d/%d Width=%d/%d/%d slice=%d NoSupport=%d",
                     int(F.resolution), int(B.resolution), F.height, B.height, dh, F.width, B.width, dw,
                     slice, unsupported ? 1 : 0);
        // Not an error: both sides are then judged with their own pixels.
        if (unsupported) {
            BlankPageLog(kLogTrace, "Blank:ShowThrough ec=%d poPage=%d", 0, 0);
        } else {
            Reduce(faceCopy);
            Reduce(backCopy);
            int indicator = 0;
            // Read after Reduce, which sets the flag. Only when the face was not reduced can the
            // judged pixels come from corrected; otherwise faceCopy and backCopy themselves are
            // judged.
            const bool copy = !faceCopy.reduced;
            const int rc = ShowThroughDelBlankPage(&faceCopy.info, &backCopy.info, &corrected.info, copy, 150,
                                                   param.nFilterSize, &indicator);
            BlankPageLog(kLogTrace, "Blank:ShowThrough ec=%d poPage=%d", rc, indicator);
            if (rc != 0) return kBlankJudgeFailed;
            corrected.reduced = true; // judged as it is
            if (copy && corrected.info.data != nullptr) {
                // The indicator tells which side corrected stands for: 2 the back, 1 the face. The
                // other side is judged from its own copy.
                if (indicator == 2) backSource = kCorrected;
                if (indicator == 1) faceSource = kCorrected;
            }
        }
    }

    int primaryResult = 0;
    Copy* primaryJudged = &primary;
    if (twoSides ? backSource == kCorrected : faceSource == kCorrected) primaryJudged = &corrected;
    int status = JudgeOneSide(*primaryJudged, param.nSensitivity, &primaryResult);
    if (status == kBlankJudgeFailed) primaryResult = kBlankSideFailed;
    int faceResult = 0;
    // Without show-through handling the face of a two-sided sheet is not judged here, and
    // results[0] reports 0. A failure of the back skips the face too.
    if (status == 0 && showThrough) {
        Copy& faceJudged = faceSource == kCorrected ? corrected : faceCopy;
        if (JudgeOneSide(faceJudged, param.nSensitivity, &faceResult) != 0) faceResult = 0;
    }
    if (twoSides) {
        results[0] = faceResult;
        results[1] = primaryResult;
    } else {
        results[0] = primaryResult;
    }
    return status;
}

} // extern "C"
