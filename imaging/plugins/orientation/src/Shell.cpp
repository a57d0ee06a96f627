/*
 * Detects page orientation behind C entry points. Initialising loads models from two engine
 * folders, then binds the libraries. Processing copies the caller's image, tries to turn small
 * colour pages grey, and passes grey pages to the front end, whose answer becomes a direction code
 * and a language in the caller's array. g_pluginLock guards the engines and the initialised flag,
 * so detections run one after another and finalising waits for a running one.
 */
#include "Shell.h"

#include "Binding.h"
#include "ColorSmoothing.h"
#include "FrontEnd.h"
#include "Shims.h"
#include "ZarnLog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

extern "C" {
// Value 2 makes CleanUp run the median filter before smoothing; other values skip it.
int gTD1_Card_mode = 1;
int gccth = 0;
}

namespace zarn {

namespace {

constexpr const char* kLoad = "DetectOrientation3::LoadOcrEngine";
constexpr const char* kInitEngine = "DetectOrientation3::init_engine";
constexpr const char* kProcess = "DetectOrientation3::ZarnIpunitProcess_DetectOrientation";
constexpr const char* kCleanUp = "DetectOrientation3::CleanUp";

// Serialises initialise and finalise; lives for the whole process.
std::mutex g_pluginLock;
bool g_initialised = false;
std::unique_ptr<EngineSet> g_engines;

// Callers hold g_pluginLock. This also runs after a load that failed before BindLibraries was
// reached.
void ReleaseAll() {
    g_engines.reset();
    UnbindLibraries();
}

struct Buffer {
    uint8_t* data = nullptr;
    ~Buffer() { std::free(data); }
};

} // namespace

EngineSet::~EngineSet() {
    // A set dropped halfway through init_engine ends here too, so VESKCNN_Release can be handed a
    // null entry.
    for (CnnEngine*& net : nets) {
        VESKCNN_Release(net);
        net = nullptr;
    }
}

std::unique_ptr<STRONGCLASSIFIER> TDInit(const std::string& folder) {
    return LoadTextDetector(folder);
}

std::unique_ptr<EngineSet> init_engine(const std::string& folder1, const std::string& folder2) {
    auto set = std::make_unique<EngineSet>();
    set->td1 = TDInit(folder1);
    set->td2 = TDInit(folder2);
    if (set->td1 == nullptr || set->td2 == nullptr) {
        ZarnLog(kLogError, "%s Initialize Failed ( td_init )", kInitEngine);
        return nullptr;
    }
    const std::string* const folders[4] = {&folder1, &folder1, &folder2, &folder2};
    // Slots 0 and 1 come from folder1, 2 and 3 from folder2, with model.txt in the even ones and
    // rotate_model.txt in the odd. RunFrontEnd passes the array on as it is, so the order must
    // stay.
    for (int i = 0; i < 4; ++i) {
        set->nets[i] = VESKCNN_Init(folders[i]->c_str(),
                                    i % 2 == 0 ? "%s/model/model.txt" : "%s/model/rotate_model.txt");
        if (set->nets[i] == nullptr) {
            ZarnLog(kLogError, "%s Initialize Failed ( VESKCNN_Init ) ", kInitEngine);
            return nullptr;
        }
    }
    return set;
}

// Takes the lock itself, and std::mutex is not recursive, so a holder must not call it. The answer
// can be out of date on return, hence the second check of g_engines in RunFrontEnd.
bool IsInitialised() {
    std::lock_guard lock(g_pluginLock);
    return g_initialised;
}

int InitializeAt(const std::string& pluginFolder) {
    std::lock_guard lock(g_pluginLock);
    if (g_initialised) return kZarnOk;
    ZarnLogInit();
    ZarnLog(kLogTrace, "%s start", kLoad);
    int result = kZarnOk;
    if (g_engines == nullptr) {
        try {
            g_engines = init_engine(pluginFolder + "/dic_DL/engine2", pluginFolder + "/dic_DL/engine2_2");
            if (g_engines == nullptr) result = kZarnNoModel;
        } catch (const std::bad_alloc&) {
            ZarnLog(kLogError, "%s bad memory allocation", kLoad);
            result = kZarnNoMemory;
        }
    }
    ZarnLog(kLogTrace, "%s end", kLoad);
    if (result == kZarnOk) result = BindLibraries(pluginFolder);
    // A failure drops whatever was loaded, so a later call starts from nothing.
    if (result != kZarnOk) {
        ReleaseAll();
        return result;
    }
    g_initialised = true;
    return kZarnOk;
}

FrontEndAnswer RunFrontEnd(const ZarnImageInfo& grey) {
    FrontEndAnswer answer;
    // Held for the whole detection, so the engines cannot be released during it.
    std::lock_guard lock(g_pluginLock);
    if (g_engines == nullptr) return answer;
    int32_t direction = -1, confidence = 0, language = -1;
    int32_t rc = 0;
    try {
        rc = auto_page_direction_detection_Helvo3(g_engines->td1.get(), g_engines->nets, nullptr, grey.data,
                                                  nullptr, grey.width, grey.height, grey.rowbytes,
                                                  grey.resolution, 0, nullptr, &direction, &confidence,
                                                  nullptr, 0, nullptr, nullptr, 0, &language);
    } catch (const std::bad_alloc&) {
        rc = kFrontEndNoMemory;
    } catch (int) {
        // A network refused a patch: the page keeps no direction.
        return answer;
    }
    // Only running out of memory is marked in result; other failures return the default answer,
    // which the entry point still reports with kZarnOk.
    if (rc == kFrontEndNoMemory) {
        answer.result = 0xFFFF;
        return answer;
    }
    if (rc != 0) return answer;
    answer.direction = direction;
    answer.confidence = confidence;
    answer.language = language;
    return answer;
}

// The unsigned cast makes -1 a huge number, so an undetected direction gives 1, the same code as
// direction 0. Direction 2 gives 3 with confidence 500, but 1 with 100000.
int DirectionCode(int direction, int confidence) {
    return unsigned(direction) <= 3u && confidence < 100000 ? direction + 1 : 1;
}

// The resolution must not be 0. At 300 dpi, 300 pixels give 2540.
int HundredthsOfMm(int pixels, int resolution) {
    const float inches = float(pixels) / float(resolution);
    return int(double(inches) * 25.4 * 100);
}

// Swaps a packed 24-bit page for a grey one when smoothing succeeds. Otherwise the page keeps its
// colour block, even where kZarnOk is returned, and the caller then answers kZarnNotGrey.
// page.data must come from malloc or calloc, since it is freed here.
int CleanUp(ZarnImageInfo& page, bool median) {
    ZarnLog(kLogSummary, "%s mode=%d level=%d Binsens=%d bTD1=%d", kCleanUp, 0, 5, 0, median ? 1 : 0);
    const int w = page.width, h = page.height;
    const size_t bytes = size_t(w) * size_t(h) * 3;
    ZarnImageInfo source = page;
    Buffer filtered;
    if (median && w > 2 && h > 2) {
        filtered.data = static_cast<uint8_t*>(std::malloc(bytes));
        if (filtered.data == nullptr) return kZarnNoMemory;
        std::memcpy(filtered.data, page.data, bytes); // the border keeps the source's pixels
        const PrimitiveTable& prim = primitives();
        const int step = page.rowbytes;
        // The 3 x 3 window needs a neighbour on each side, so filtering starts at pixel (1, 1) and
        // covers w - 2 by h - 2.
        if (prim.IPPShare_ippiFilterMedian_8u_C3R == nullptr ||
            prim.IPPShare_ippiFilterMedian_8u_C3R(page.data + step + 3, step, filtered.data + step + 3, step,
                                                  IppiSize{w - 2, h - 2}, IppiSize{3, 3},
                                                  IppiPoint{1, 1}) != 0)
            return kZarnNoMemory;
        source.data = filtered.data;
    }
    ZarnImageInfo dest = page;
    Buffer destBuffer;
    destBuffer.data = static_cast<uint8_t*>(std::malloc(bytes));
    dest.data = destBuffer.data;
    // Stays as it is when the destination block cannot be allocated, which leads to
    // kZarnCardNoMemory.
    int answer = kZarnSmoothBadArgument;
    if (dest.data != nullptr) {
        // Below the smoothing's lowest resolution no colour can be found.
        answer = page.resolution < kMinSmoothingDpi ? kZarnSmoothNoColour
                                                    : ColorSmoothing(&source, 5, false, false, 0, &dest);
    }
    if (answer != kZarnSmoothDone) {
        ZarnLog(kLogError, "%s zarnColorSmoothing=%d", kCleanUp, answer);
        if (answer == kZarnSmoothBadArgument) return kZarnCardNoMemory;
        if (answer == kZarnSmoothNoMemory) return kZarnNoMemory;
        return kZarnOk;
    }
    auto* grey = static_cast<uint8_t*>(std::malloc(size_t(w) * size_t(h)));
    if (grey == nullptr) return kZarnNoMemory;
    for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i) {
        const uint8_t* p = dest.data + i * 3;
        // The weights sum to 1024, so white gives 255 * 1024 >> 10 = 255 and no clamp is needed.
        grey[i] = uint8_t((306 * p[0] + 601 * p[1] + 117 * p[2]) >> 10);
    }
    std::free(page.data);
    page.data = grey;
    page.depth = 8;
    page.rowbytes = w;
    page.size = uint32_t(w * h);
    return kZarnOk;
}

} // namespace zarn

using namespace zarn;

extern "C" {

int InitializeDetectOrientation_YRMA(void) {
    char folder[256] = {};
    if (getModulePath(nullptr, folder) != 0) return kZarnNoModel;
    return InitializeAt(folder);
}

int FinalizeDetectOrientation_YRMA(void) {
    std::lock_guard lock(g_pluginLock);
    // A repeated call does nothing and still returns kZarnOk.
    if (g_initialised) {
        ReleaseAll();
        g_initialised = false;
    }
    return kZarnOk;
}

// The caller releases data with free; null means a refused depth or size, or a failed allocation.
// nLineBytes must cover a packed row, which the processing entry point checks beforehand.
ZarnImageInfo CreateKELVAIMGToZarnImageInfo(KELVAIMG image) {
    ZarnImageInfo info{};
    info.infoSize = sizeof(ZarnImageInfo);
    info.depth = uint8_t(image.nDepth);
    info.reserved1 = 1;
    std::memcpy(&info.resolution, &image.nXReso, 8); // both resolutions over bytes 8 to 15
    info.width = image.nWidth;
    info.height = image.nHeight;
    const int depth = image.nDepth & 0xFF;
    if (depth != 8 && depth != 24) return info;
    if (image.nWidth <= 0 || image.nHeight <= 0 || image.pData == nullptr) return info;
    const size_t packed = size_t(image.nWidth) * size_t(depth / 8);
    info.rowbytes = int(packed);
    // An 8-bit block exceeds its pixels: 100 x 50 takes 106 * 56 = 5936 bytes. Rows are packed
    // from byte 0, so the 936 spare zeros follow the image instead of surrounding it.
    const size_t size =
        depth == 24 ? packed * size_t(image.nHeight) : size_t(image.nWidth + 6) * size_t(image.nHeight + 6);
    info.size = uint32_t(size);
    info.data = static_cast<uint8_t*>(std::calloc(size, 1));
    if (info.data == nullptr) return info;
    for (int y = 0; y < image.nHeight; ++y)
        std::memcpy(info.data + size_t(y) * packed, image.pData + size_t(y) * size_t(image.nLineBytes),
                    packed);
    return info;
}

int ZarnIpunitProcess_DetectOrientation_YRMA(KELVAIMG* image, int* result) {
    ZarnLog(kLogTrace, "%s start", kProcess);
    if (image == nullptr || result == nullptr) return kZarnBadArgument;
    const int depth = image->nDepth & 0xFF;
    if (depth != 8 && depth != 24) return kZarnBadArgument;
    const int bytesPerPixel = depth / 8;
    if (image->pData == nullptr || image->nWidth <= 0 || image->nHeight <= 0 ||
        image->nLineBytes < image->nWidth * bytesPerPixel)
        return kZarnBadArgument;
    if (!IsInitialised()) return kZarnNoMemory;
    ZarnImageInfo page = CreateKELVAIMGToZarnImageInfo(*image);
    Buffer owned;
    owned.data = page.data;
    if (page.data == nullptr) return kZarnBadArgument;
    page.resolution = uint16_t(image->nXReso & 0xFFFF);
    gccth = 0;

    // The limit is about 101 mm a side: at 300 dpi 1193 pixels give 10100 and pass, 1194 give
    // 10109 and do not.
    if (page.resolution != 0 && depth == 24 && HundredthsOfMm(page.width, page.resolution) < 10101 &&
        HundredthsOfMm(page.height, page.resolution) < 10101) {
        const int clean = CleanUp(page, gTD1_Card_mode == 2);
        // CleanUp frees the old block on success, so owned must follow page.data or that block is
        // freed twice.
        owned.data = page.data;
        if (clean != kZarnOk) {
            ZarnLog(kLogError, "%s CleanUp ErrorCode = %d", kProcess, clean);
            return clean;
        }
    }
    if (page.depth == 24) {
        ZarnLog(kLogError, "%s not-gray-image %d", kProcess, int(page.depth));
        return kZarnNotGrey;
    }
    const FrontEndAnswer answer = RunFrontEnd(page);
    if (answer.result == 0xFFFF) return kZarnNoMemory;
    // result needs room for two ints and is written only on this path.
    result[0] = DirectionCode(answer.direction, answer.confidence);
    result[1] = answer.language;
    return kZarnOk;
}

int zarnColorSmoothing(ZarnImageInfo* source, int level, bool whitenBackground, bool alternative,
                       int adjustment, ZarnImageInfo* destination) {
    if (source == nullptr || destination == nullptr || source->depth != 24 || destination->data == nullptr ||
        source->data == nullptr)
        return kZarnSmoothBadArgument;
    // A low resolution is a bad argument here, whereas CleanUp counts it as no colour found.
    if (source->resolution < kMinSmoothingDpi) return kZarnSmoothBadArgument;
    return ColorSmoothing(source, level, whitenBackground, alternative, adjustment, destination);
}

} // extern "C"
