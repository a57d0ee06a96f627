// The plug-in's entries: loading the primitive library, the per-page glue from the framework's records
// to the crop engine and back, and the engine's output-image callback.
#include "Plugin.h"

#include "Shims.h"

#include <qv/TestSwitches.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace zarncrop {

namespace {

// Guards gInitialized, the library handle and the primitive pointers while they are set up or torn
// down.
std::mutex gCS;
bool gInitialized = false;
void* gZarnShareDLL = nullptr;
char gMyPath_DeskewCropping[256] = {};
// Ten leading bytes followed by four tables of 256 entries, 1034 in all. Initialisation fills it,
// and each crop request carries a pointer to it.
uint8_t gGammaPattern[1034] = {};

constexpr const char* kDeviceName = "Tern";
constexpr const char* kDefaultDevice = "Redshank";
constexpr const char* kA3Prefixes[] = {"Puffin", "Godwit",  "Avocet", "Sandpiper", "Turnstone",
                                       "Stilt",  "Bittern", "Skua",   "Whimbrel"};

// The function pointers are cleared along with the handle because they would dangle once the
// library is unloaded. Callers hold gCS.
void Unbind() {
    if (gZarnShareDLL != nullptr) dlclose(gZarnShareDLL);
    gZarnShareDLL = nullptr;
    gIPPShare_ippiRotate_8u_C1R = nullptr;
    gIPPShare_ippiRotate_8u_C3R = nullptr;
}

int RowBytesOf(int width, int depth) {
    return depth == 24 ? 3 * width : depth == 8 ? width : 0;
}

} // namespace

bool IsInitialised() {
    std::lock_guard lock(gCS);
    return gInitialized;
}

std::string LibraryFolder(const std::string& pluginFolder) {
    if (std::optional<std::string> dir = qv::testswitches::libraryDir()) return *dir;
    return pluginFolder;
}

const uint8_t* GammaPattern() {
    return gGammaPattern;
}

// Format and margin are written as raw bytes 6 and 7, so the layout of ZarnImageInfo must keep
// those positions; Margin reads the same byte.
void SetFormatAndMargin(ZarnImageInfo* image, uint8_t format, uint8_t margin) {
    auto* bytes = reinterpret_cast<uint8_t*>(image);
    bytes[6] = format;
    bytes[7] = margin;
}

uint8_t Margin(const ZarnImageInfo* image) {
    return reinterpret_cast<const uint8_t*>(image)[7];
}

// The smallest share of the page area, in percent, that a crop may have. 0 switches the test off,
// and a level outside 0 to 4 takes the nearest end.
int GetCroppedSizeMinRate(int level) {
    static constexpr int kRates[5] = {80, 40, 0, 0, 0};
    return kRates[std::clamp(level, 0, 4)];
}

// Settles the output size and allocates its pixels. The limits are applied first, because the area
// rate, the minimum side and the byte counts must all refer to the final size. The buffer is
// zeroed and, coming from calloc, has to be released with std::free.
int NotifyOutImgInfo(WOLM_S_IMAGEINFO_EX* out, void* argument) {
    if (out == nullptr) return -1;
    if (argument != nullptr) {
        const auto* arg = static_cast<const ZarnCropNotifyImageArg*>(argument);
        // A limit of 0 means none. The comparison is 64-bit so that a large unsigned limit is not
        // taken for a negative number.
        if (arg->uMaxWidth != 0 && int64_t(arg->uMaxWidth) < out->nWidth)
            out->nWidth = int32_t(arg->uMaxWidth);
        if (arg->uMaxHeight != 0 && int64_t(arg->uMaxHeight) < out->nHeight)
            out->nHeight = int32_t(arg->uMaxHeight);
        if (arg->nMinRateLevel >= 0) {
            const int rate = GetCroppedSizeMinRate(arg->nMinRateLevel);
            // 64-bit, and no rate for a page of no size: at 600 dpi the products pass 2^31.
            const int64_t original = int64_t(arg->nOrgWidth) * arg->nOrgHeight;
            // The division drops the fraction: 1500 x 3000 cut from 2000 x 3000 is 75 percent,
            // refused at level 0 (80) but accepted at level 1 (40).
            if (rate != 0 && original > 0 && int64_t(out->nWidth) * out->nHeight * 100 / original < rate)
                return kOutputBelowRate;
        }
    }
    // The shorter side must cover at least one inch: at a resolution of 300, 299 pixels are
    // refused.
    if (std::min(out->nWidth, out->nHeight) < out->nXResolution) return kOutputTooSmall;
    const int64_t rowBytes = (int64_t(out->nWidth) * out->nBitCount + 7) / 8;
    const int64_t size = rowBytes * out->nHeight;
    if (rowBytes <= 0 || size <= 0 || size > INT32_MAX) return -1;
    out->nRowBytes = int32_t(rowBytes);
    out->nImageSize = int32_t(size);
    out->pbyData = static_cast<uint8_t*>(std::calloc(size_t(size), 1));
    return out->pbyData != nullptr ? 0 : -1;
}

bool IsA3Scanner(const char* device) {
    if (device == nullptr) return false;
    for (const char* prefix : kA3Prefixes)
        if (std::strstr(device, prefix) != nullptr) return true;
    return false;
}

// Fills the base request. A caller that wants bThinGrayZone off has to clear it after this call,
// which sets it from the page.
void SetWOLMCrpParam(WOLM_CRP_S_CRPALL* r, int kind, const ZarnPageInfo* page, const char* device) {
    r->uSize = 96;
    r->uFunction = kind == 2 ? 1 : 0;
    r->wReserved8 = 0;
    r->uPunchFill = 0x00FFFFFF;
    r->bThinGrayZone = page->selectB != 2 ? 1 : 0;
    r->nGrayZone = -1;
    r->nBottomCut = -1;
    r->wReserved22 = 64;
    std::memset(r->szDevice, 0, sizeof r->szDevice);
    const char* name = device != nullptr && std::strlen(device) >= 4 ? device : kDefaultDevice;
    // A longer name is cut to the field, which always keeps its terminator.
    std::strncpy(r->szDevice, name, sizeof r->szDevice - 1);
    r->pfnNotifyOutImg = &NotifyOutImgInfo;
    r->bySendKind = 3;
    r->pSendData = gGammaPattern;
}

void SetWOLMCrpWBParam(WOLM_CRPWB_S_CRPALL* r, const ZarnPageInfo* page, int a, int b) {
    std::memset(r, 0, sizeof *r);
    r->uSize = 104;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(r);
    bytes[73] = page->selectA == 1 ? 2 : 1;
    // Divided by ten and cut toward zero: 127 gives 12 and -127 gives -12. The values are copied
    // as bytes because the fields are reached by offset only.
    const int16_t av = int16_t(a / 10), bv = int16_t(b / 10);
    std::memcpy(bytes + 74, &av, 2);
    std::memcpy(bytes + 76, &bv, 2);
}

// Borrows the pixel pointer without copying, so in->data must stay alive as long as out is used.
void SetWOLMImageInfoFromZarnImageInfo(WOLM_S_IMAGEINFO_EX* out, const ZarnImageInfo* in) {
    std::memset(out, 0, sizeof *out);
    out->uSize = 80;
    out->pbyData = in->data;
    out->nColorKind = in->depth == 8 ? 1 : 2;
    out->nBitCount = in->depth;
    out->nColorLayout = 1;
    out->nWidth = in->width;
    out->nHeight = in->height;
    out->nRowBytes = in->rowbytes;
    out->nImageSize = int32_t(in->size);
    out->nXResolution = in->resolution;
    out->nYResolution = in->resolution;
    out->nBackingWhite = 0;
}

// Takes over the pixels of in and frees the buffer that out held, unless both are the same.
// out->data must therefore be null or a heap block the record owns. Format and margin keep their
// values.
void SetZarnImageInfoFromWOLMImageInfo(ZarnImageInfo* out, const WOLM_S_IMAGEINFO_EX* in) {
    out->infoSize = 40;
    out->rowbytes = in->nRowBytes;
    out->depth = uint8_t(in->nBitCount);
    out->size = uint32_t(in->nImageSize);
    out->resolution = uint16_t(in->nXResolution & 0xFFFF);
    out->width = in->nWidth;
    out->height = in->nHeight;
    if (out->data != in->pbyData) std::free(out->data);
    out->data = in->pbyData;
}

// Computes a * d / 2540, rounded for non-negative input: 2540 at 300 gives (3000 + 5) / 10 = 300.
// The product is 64-bit because it can pass the range of int.
int ZarnCommonConvertToPixel(int a, int d) {
    return int((int64_t(a) * d / 254 + 5) / 10);
}

// Copies the pixels into rows without padding, and the caller must free them. With no pixels, an
// unsupported depth or a failed allocation, the record keeps its dimensions but has null data and
// size 0.
ZarnImageInfo CreateKELVAIMGToZarnImageInfo(KELVAIMG image) {
    ZarnImageInfo info{};
    info.infoSize = 40;
    info.depth = uint8_t(image.nDepth);
    info.resolution = uint16_t(image.nXReso & 0xFFFF);
    info.width = image.nWidth;
    info.height = image.nHeight;
    SetFormatAndMargin(&info, 1, 0);
    const int rowBytes = RowBytesOf(image.nWidth, image.nDepth);
    if (rowBytes > 0 && image.nHeight > 0 && image.pData != nullptr) {
        const size_t size = size_t(rowBytes) * size_t(image.nHeight);
        info.data = static_cast<uint8_t*>(std::calloc(size, 1));
        if (info.data != nullptr) {
            info.rowbytes = rowBytes;
            info.size = uint32_t(size);
            for (int y = 0; y < image.nHeight; ++y)
                std::memcpy(info.data + size_t(y) * rowBytes, image.pData + ptrdiff_t(y) * image.nLineBytes,
                            size_t(rowBytes));
        }
    }
    return info;
}

int CropImageFixedSize(ZarnImageInfo* image, unsigned rows, unsigned columns) {
    if (rows == 0 || rows > unsigned(image->height)) rows = unsigned(image->height);
    if (columns == 0 || columns > unsigned(image->width)) columns = unsigned(image->width);
    if (rows == unsigned(image->height) && columns == unsigned(image->width)) return 1;
    int rowBytes = image->rowbytes;
    size_t size = 0;
    uint8_t margin = Margin(image);
    if (image->depth == 8) {
        rowBytes = int(columns);
        // The 8-bit buffer is larger than its pixels need: 100 columns by 50 rows take 106 * 56 =
        // 5936 bytes, with the 5000 bytes of packed rows at the start.
        size = size_t(columns + 6) * (rows + 6);
        margin = 3;
    } else if (image->depth == 24) {
        rowBytes = int(3 * columns);
        size = size_t(rowBytes) * rows;
    }
    const size_t keep = std::min<size_t>(size_t(rowBytes), size_t(image->rowbytes));
    // A depth other than 8 or 24 has size 0 and takes the same path as a failed allocation. There
    // the rows move to lower addresses from the top down, so none is overwritten before it is
    // read, and memmove allows for the overlap.
    auto* fresh = size > 0 ? static_cast<uint8_t*>(std::calloc(size, 1)) : nullptr;
    int result = 0;
    if (fresh != nullptr) {
        for (unsigned y = 0; y < rows; ++y)
            std::memcpy(fresh + size_t(y) * rowBytes, image->data + size_t(y) * image->rowbytes, keep);
        std::free(image->data);
        image->data = fresh;
        image->size = uint32_t(size);
    } else {
        // Cut in place: row 0 stays where it is, the old buffer and its size are kept.
        for (unsigned y = 1; y < rows; ++y)
            std::memmove(image->data + size_t(y) * rowBytes, image->data + size_t(y) * image->rowbytes, keep);
        result = kZarnCropNoMemory;
    }
    image->width = int32_t(columns);
    image->height = int32_t(rows);
    image->rowbytes = rowBytes;
    SetFormatAndMargin(image, reinterpret_cast<uint8_t*>(image)[6], margin);
    return result;
}

namespace {

// The engine's crop of `image` into `out`, with the page's crop state and the plug-in's code; the
// image's pixels are only read.
int CropIntoOutput(ZarnPageInfo* page, int kind, const char* device, bool* tab, int minRateLevel, int force,
                   const ZarnImageInfo& image, WOLM_S_IMAGEINFO_EX* out) {
    WOLM_S_IMAGEINFO_EX in;
    SetWOLMImageInfoFromZarnImageInfo(&in, &image);
    ZarnCropNotifyImageArg arg{0, 0, minRateLevel, image.width, image.height};
    WOLM_CRP_S_CRPALL2 request{};
    SetWOLMCrpParam(&request.request, kind, page, device);
    if (force != 0) request.request.bThinGrayZone = 0;
    WOLM_CRP_S_PAPER_LAYOUT layout[2] = {};
    const int e = WolmCrp_CropAll2(&in, &request, out, layout, &arg, tab);
    if (e == kCropOk) {
        page->cropState = kZarnPageCropped;
        return 0;
    }
    // Running out of memory leaves cropState as it was; the other errors mark the page as failed.
    if (e == kCropNoMemory) return kZarnCropNoMemory;
    page->cropState = kZarnPageCropFailed;
    if (e == kCropNoDocument) return kZarnCropFailed;
    return e + kRefusedRecordBase;
}

} // namespace

// On success the cut's pixels replace those of the image, whose old buffer is freed; on failure
// the image record is left as it was.
int CropPage(ZarnPageInfo* page, int kind, const char* device, int, int, bool* tab, int minRateLevel,
             int force, ZarnImageInfo* image) {
    // Comes before the pixel check, so a page already cropped succeeds even without pixels.
    if (force == 0 && page->cropState == kZarnPageCropped) return 0;
    if (image->data == nullptr) return kPageNoPixels;
    WOLM_S_IMAGEINFO_EX out{};
    const int r = CropIntoOutput(page, kind, device, tab, minRateLevel, force, *image, &out);
    if (r == 0) SetZarnImageInfoFromWOLMImageInfo(image, &out);
    return r;
}

// Does no cropping itself: it accepts a page that is already cropped, or kind 0, and refuses the
// rest.
int AdvancedCropPage(ZarnPageInfo* page, int kind, int, int, bool*, int, ZarnImageInfo*) {
    if (page->cropState == kZarnPageCropped || kind == 0) return 0;
    return kAdvancedUnsupported;
}

int CropPageMain(ZarnPageInfo* page, const char* device, int, int, WOLM_S_IMAGEINFO_EX in,
                 WOLM_S_IMAGEINFO_EX& out, ZarnCropNotifyImageArg argument, int kind, int offset, int,
                 bool keepInput, int, int, int fullAnalysis, bool* tab, int*) {
    WOLM_CRP_S_CRPALL2 request{};
    SetWOLMCrpParam(&request.request, kind, page, device);
    const int16_t k = int16_t(-(offset / 10));
    for (int16_t& v : request.offset.offsets)
        v = k;
    if (fullAnalysis != 0) request.request.bThinGrayZone = 0;
    WOLM_CRP_S_PAPER_LAYOUT layout[2] = {};
    const int e = WolmCrp_CropAll2(&in, &request, &out, layout, &argument, tab);
    // With keepInput, a failed crop hands back a separate copy of the input and returns 0, the
    // same as a successful crop. Running out of memory is still reported.
    if (e != kCropOk && e != kCropNoMemory && keepInput) {
        out = in;
        out.pbyData = static_cast<uint8_t*>(std::malloc(size_t(std::max(in.nImageSize, 1))));
        if (out.pbyData == nullptr) return kCropNoMemory;
        std::memcpy(out.pbyData, in.pbyData, size_t(std::max(in.nImageSize, 0)));
        return 0;
    }
    return e;
}

} // namespace zarncrop

using namespace zarncrop;

extern "C" {

// All or nothing: a repeated call returns 0 at once, while a missing library or function undoes
// the loading, so a later call can try again.
int InitializeDeskewCropping_YRMA(void) {
    std::lock_guard lock(gCS);
    if (gInitialized) return 0;
    if (zarn::getModulePath(nullptr, gMyPath_DeskewCropping) != 0) return -1;
    const std::string path = LibraryFolder(gMyPath_DeskewCropping) + "/libpixelopencv.so";
    // RTLD_NOW resolves the library's undefined functions here, so an incomplete one fails at
    // loading and not in the middle of a page.
    gZarnShareDLL = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (gZarnShareDLL != nullptr) {
        gIPPShare_ippiRotate_8u_C1R = reinterpret_cast<decltype(gIPPShare_ippiRotate_8u_C1R)>(
            dlsym(gZarnShareDLL, "IPPShare_ippiRotate_8u_C1R"));
        gIPPShare_ippiRotate_8u_C3R = reinterpret_cast<decltype(gIPPShare_ippiRotate_8u_C3R)>(
            dlsym(gZarnShareDLL, "IPPShare_ippiRotate_8u_C3R"));
    }
    if (gZarnShareDLL == nullptr || gIPPShare_ippiRotate_8u_C1R == nullptr ||
        gIPPShare_ippiRotate_8u_C3R == nullptr) {
        Unbind();
        return -1;
    }
    // Each table becomes the identity: entry i of table t sits at 10 + 256 * t + i and holds i, so
    // table 2 starts at byte 522.
    std::memset(gGammaPattern, 0, sizeof gGammaPattern);
    gGammaPattern[4] = 1;
    gGammaPattern[6] = 1;
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 256; ++i)
            gGammaPattern[10 + 256 * t + i] = uint8_t(i);
    gInitialized = true;
    return 0;
}

// No crop may be running at this point, because it would lose the rotation primitives. Repeated
// calls do nothing.
int FinalizeDeskewCropping_YRMA(void) {
    std::lock_guard lock(gCS);
    if (gInitialized) {
        Unbind();
        gInitialized = false;
    }
    return 0;
}

// info is a copy, so the new crop state does not reach the caller. *out is written only on
// success.
int ZarnIpunitProcess_Crop(KELVAIMG* page, ZarnPageInfo info, KELVAIMG** out) {
    if (page == nullptr || out == nullptr) return kZarnCropBadArgument;
    const int depth = page->nDepth;
    if (depth != 8 && depth != 24) return kZarnCropBadArgument;
    const int width = page->nWidth, height = page->nHeight, stride = page->nLineBytes;
    const int rowBytes = RowBytesOf(width, depth);
    if (width < 0 || height < 0 ||
        (height > 0 && (page->pData == nullptr || std::abs(int64_t(stride)) < rowBytes)))
        return kZarnCropBadArgument;
    // Before a successful initialise the final rotation has no primitives.
    if (!IsInitialised()) return kZarnCropFailed;
    // A page whose rows run downward is read in place (the engine only reads its input); any other is
    // copied into rows of its own.
    const bool inPlace = height > 0 && stride >= rowBytes && int64_t(stride) * height <= INT32_MAX;
    const size_t size = size_t(rowBytes) * size_t(height);
    uint8_t* copy = nullptr;
    if (!inPlace) {
        // At least one byte is requested, so that a page of no height, which takes this path, is
        // not mistaken for a failed allocation.
        copy = static_cast<uint8_t*>(std::calloc(std::max<size_t>(size, 1), 1));
        if (copy == nullptr) return kZarnCropNoMemory;
        for (int y = 0; y < height; ++y)
            std::memcpy(copy + size_t(y) * rowBytes, page->pData + ptrdiff_t(y) * stride, size_t(rowBytes));
    }

    ZarnImageInfo work{};
    work.infoSize = 40;
    work.depth = uint8_t(depth);
    SetFormatAndMargin(&work, 1, 0);
    work.resolution = uint16_t(page->nXReso & 0xFFFF);
    work.width = width;
    work.height = height;
    work.rowbytes = inPlace ? stride : rowBytes;
    // In place, the size includes the padding: 100 pixels of 24 bits with a stride of 304 count
    // 304 bytes a row, not 300.
    work.size = inPlace ? uint32_t(int64_t(stride) * height) : uint32_t(size);
    work.data = inPlace ? page->pData : copy;

    bool tab = false;
    WOLM_S_IMAGEINFO_EX cropped{};
    int f = CropIntoOutput(&info, 1, kDeviceName, &tab, -1, 1, work, &cropped);
    // The cut has pixels of its own, so the copy is finished with. It is null for a page read in
    // place, which free ignores.
    std::free(copy);
    if (f == 0) {
        // The record takes the cut's pixels; the page's own stay with the caller.
        work.data = nullptr;
        // If work.data still pointed at the input, this call would free the caller's pixels, or
        // the copy a second time.
        SetZarnImageInfoFromWOLMImageInfo(&work, &cropped);
        f = AdvancedCropPage(&info, 1, 0, 0, &tab, -1, &work);
        if (f != 0) std::free(work.data);
    }
    if (f != 0) return (f < 17 || f == kZarnCropNoMemory) ? f : kZarnCropFailed;
    // The record and its pixels are separate heap blocks, and both pass to the caller. Fields not
    // assigned below stay zero.
    auto* record = static_cast<KELVAIMG*>(std::calloc(1, sizeof(KELVAIMG)));
    if (record == nullptr) {
        std::free(work.data);
        return kZarnCropNoMemory;
    }
    record->pData = work.data;
    record->nDepth = work.depth;
    record->nWidth = work.width;
    record->nHeight = work.height;
    record->nLineBytes = work.rowbytes;
    record->nImageSize = int32_t(work.size);
    record->nXReso = record->nYReso = work.resolution;
    record->nEndX = work.width - 1;
    record->nEndY = work.height - 1;
    *out = record;
    return 0;
}

} // extern "C"
