// Card area recognition: one area the user marked on a business card, read by the outside runtime's
// zone processing and handed back as a line of the field the user named.
#include "Outside.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace ocrhub {

namespace {

constexpr const char kAreaEntry[] = "wrpGetCardAreaResult";
constexpr const char kAreaExecute[] = "GetCardAreaResult_Execute";

// Readings, the country and the name parts are derived by the wrapper itself, never read from an
// area.
bool IsRefusedFieldType(int32_t type) {
    switch (type) {
    case 2:
    case 5:
    case 15:
    case 51:
    case 52:
    case 53:
    case 54:
    case 61:
    case 62:
    case 63:
    case 64:
        return true;
    default:
        return false;
    }
}

// The wrapper's card languages: English to Korean.
bool IsCardLanguage(int32_t language) {
    return language >= 1 && language <= 11;
}

// The current language when exactly one is set, else -1.
int32_t SingleLanguage() {
    return g_recogLangIDNum == 1 ? g_recogLangID[0] : -1;
}

template <typename F> F Runtime(OutsideFunction f) {
    return reinterpret_cast<F>(libraries().outside.fn[f]);
}

// The text of the first zone: its lines, one after the other, each ended by a line break but the last.
std::wstring FirstZoneText(const _COCROutput& output) {
    std::wstring text;
    const _COCRZone& zone = output.zones[0];
    for (int32_t i = 0; zone.lines != nullptr && i < zone.lineCount; ++i) {
        if (i > 0) text += L'\n';
        if (zone.lines[i].text != nullptr) text += zone.lines[i].text;
    }
    return text;
}

// The zone form of a card field: the zone's text as a line of `type`. Readings of names and
// companies come from the reading dictionaries, which the wrapper does not carry yet: none is added.
int32_t GetCardResult(int32_t type, const _COCROutput* zone, BLOCK_INFO* block) {
    if (block == nullptr || zone == nullptr) {
        ErrorLog("GetCardResult", 1, "get_Type failed");
        return WRP_ERR_ARGUMENT;
    }
    if (zone->zones == nullptr || zone->zoneCount <= 0) return WRP_OK;
    const std::wstring text = FirstZoneText(*zone);
    if (AddZonesResultToBlock(zone, text.c_str(), type, block) != WRP_OK) {
        ErrorLog("GetCardResult", 0, "AddZonesResultToBlock failed");
        return WRP_ERR_LINE_TEXT;
    }
    return WRP_OK;
}

} // namespace

bool StoreBlock(BLOCK_INFO& block, int32_t language, _OcrPageResults* page, const char* logTag) {
    auto* blocks = static_cast<_OcrBlockResults*>(std::calloc(1, sizeof(_OcrBlockResults)));
    if (blocks == nullptr) {
        ErrorLog(logTag, 2, "error - Memory Alloc Error,tmpResults.arrayBlockResults");
        return false;
    }
    auto* lines = static_cast<_OcrLineResults*>(std::calloc(block.lines.size(), sizeof(_OcrLineResults)));
    if (lines == nullptr) {
        ErrorLog(logTag, 2, "error - Memory Alloc Error，tmpResults.arrayBlockResults[i].arrayLineResults");
        std::free(blocks);
        return false;
    }
    for (size_t i = 0; i < block.lines.size(); ++i)
        lines[i] = block.lines[i];
    blocks[0].rect = block.rect;
    blocks[0].lineCount = int32_t(block.lines.size());
    blocks[0].arrayLineResults = lines;
    // The texts and characters belong to the page now.
    block.lines.clear();
    *page = _OcrPageResults{};
    page->blockCount = 1;
    page->language = language;
    page->engineKind = 2;
    page->arrayBlockResults = blocks;
    return true;
}

// The zone recognition of one card area into `page`: 0 (also when nothing was read), 1, 32 or 34.
int32_t GetCardAreaResult_Execute(const _KELVAIMG* image, int32_t /*ignored*/, const _OcrRect* area,
                                  int32_t type, bool /*ignored*/, int32_t /*ignored*/,
                                  _OcrPageResults* page) {
    ImageLog(kAreaExecute, image, 0);
    *page = _OcrPageResults{};
    const int32_t language = SingleLanguage();
    TraceLog(kAreaExecute, 0);
    if (image == nullptr || area == nullptr) {
        ErrorLog(kAreaExecute, 1, "error  - parameter error");
        return WRP_ERR_ARGUMENT;
    }
    auto zones = Runtime<OPQV_ProcessZones_t>(kProcessZones);
    if (!OutsideEngineInitialised() || zones == nullptr) {
        ErrorLog(kAreaExecute, WRP_ERR_OUTSIDE_INIT, "error  - uninitialize engine(KOFAX)");
        return WRP_ERR_OUTSIDE_INIT;
    }
    int32_t codes[kLangSlots];
    int32_t count = 0;
    if (createCombiRecogLanguageIDForCardZones(&count, codes) != WRP_OK) {
        ErrorLog(kAreaExecute, WRP_ERR_OUTSIDE_ENGINE, "createCombiRecogLanguageID Failed");
        return WRP_ERR_OUTSIDE_ENGINE;
    }
    _COCROutput output{};
    _KELVAIMG outputImage{};
    bool ran = false;
    auto release = [&] {
        if (!ran) return;
        if (auto f = Runtime<OPQV_FreeOCROutput_t>(kFreeOCROutput)) f(&output);
        if (auto f = Runtime<OPQV_FreeImage_t>(kFreeImage)) f(&outputImage);
    };
    // One block; its lines are freed with it unless they moved into the page.
    std::vector<BLOCK_INFO> blocks(1);
    BLOCK_INFO& block = blocks[0];
    try {
        const OPQV_Status s = zones(image, codes, count, settings().zonesMode, nullptr, nullptr, 0, area, 1,
                                    &output, &outputImage);
        ran = true;
        if (s.code != 0) {
            NSLog("Failure ProcessZones: %s", s.message != nullptr ? WideToUtf8Text(s.message).c_str() : "");
            release();
            return WRP_ERR_OUTSIDE_ENGINE;
        }
        ClearRect(&block.rect);
        if (GetCardResult(type, &output, &block) != WRP_OK) {
            ErrorLog(kAreaExecute, 0, "error - GetCardResult");
            FreeBlockInfos(blocks);
            release();
            return WRP_OK;
        }
        if (!block.lines.empty()) {
            _OcrLineResults& last = block.lines.back();
            block.rect = _OcrRect{
                std::min(block.rect.left, last.rect.left), std::min(block.rect.top, last.rect.top),
                std::max(block.rect.right, last.rect.right), std::max(block.rect.bottom, last.rect.bottom)};
            if (last.type == -1) last.type = type;
        }
        if (block.lines.empty()) {
            ErrorLog(kAreaExecute, 0, "Recognized Result of card is nothing");
            release();
            return WRP_OK;
        }
        if (!StoreBlock(block, language, page, kAreaExecute)) {
            FreeBlockInfos(blocks);
            release();
            return WRP_ERR_MEMORY;
        }
    } catch (...) {
        ErrorLog(kAreaExecute, 0, "error [catch] - GetCardAreaResult_Execute()");
        FreeBlockInfos(blocks);
        release();
        return WRP_ERR_OUTSIDE_ENGINE;
    }
    release();
    TraceLog(kAreaExecute, 1);
    return WRP_OK;
}

} // namespace ocrhub

using namespace ocrhub;

extern "C" {

WRP_EXPORT int32_t wrpGetCardAreaResult(const _KELVAIMG* image, int32_t device, _OcrRect* area, int32_t type,
                                        int32_t fitArea, uint32_t lineMode, _OcrPageResults* results) {
    CallScope scope;
    TraceLog(kAreaEntry, 0);
    TraceIFParam(image, device);
    TimeLog1(kAreaEntry, "Function", 0);
    ImageLog(kAreaEntry, image, 0);
    SetCurrentDate();
    initErrorSpecify();
    _KELVAIMG work{};
    auto fail = [&](int32_t code, const char* message) {
        if (message != nullptr) ErrorLog(kAreaEntry, code, message);
        std::free(work.pData);
        TimeLog1(kAreaEntry, "Function", 1);
        TraceLog(kAreaEntry, 1);
        return code;
    };
    if (!IsCardLanguage(g_recogLangID[0])) return fail(WRP_ERR_ARGUMENT, "not supported language!");
    if (area == nullptr || image == nullptr || results == nullptr || IsRefusedFieldType(type))
        return fail(WRP_ERR_ARGUMENT, nullptr);
    if (device == 1) return fail(WRP_ERR_ARGUMENT, "Quvindra Camera is not supported.");
    if (isLongPaper(image) == 1) return fail(WRP_ERR_ARGUMENT, "LongPaper is not supported.");
    // Edges are compared in 64 bits: a width of an area far outside the image must not wrap round.
    const int64_t width = image->nWidth, height = image->nHeight;
    const bool inside =
        area->right <= width && area->bottom <= height && int64_t(area->right) - area->left <= width &&
        int64_t(area->bottom) - area->top <= height && area->top < area->bottom && area->left < area->right;
    if (!inside) return fail(WRP_ERR_ARGUMENT, "SelectArea is invalid");
    if (lineMode > 2) return fail(WRP_ERR_ARGUMENT, "Error argument - Line mode is unknown");
    if (!OutsideEngineInitialised()) {
        g_recogEngineID = kEngineOutside;
        initialize_KOFAX();
        if (const int32_t rc = setLanguage_KOFAX(g_recogLangIDNum, g_recogLangID); rc != WRP_OK)
            return fail(rc, nullptr);
    }
    const bool natural = image->bBGR == 0;
    if (const int32_t rc = CreateOCRKELVAimg(image, natural, natural, &work, 0); rc != WRP_OK) {
        ErrorLog(kAreaEntry, rc, "CreateOCRKELVAimg failed");
        return fail(WRP_ERR_IMAGE, nullptr);
    }
    if (fitArea != 0) {
        // The area narrowed to its ink, measured on a 1-bit copy.
        _KELVAIMG mono{};
        int rc = ToMonoImage(work, image, &mono);
        if (rc != 0) {
            std::free(mono.pData);
            ErrorLog(kAreaEntry, rc, "Convert to pKelvaImgWk failed");
            return fail(WRP_ERR_IMAGE, nullptr);
        }
        int l = 0, t = 0, r = 0, b = 0;
        rc = range_update(mono.pData, mono.nWidth, mono.nHeight, mono.nLineBytes, 0, area->left, area->top,
                          area->right, area->bottom, &l, &t, &r, &b);
        std::free(mono.pData);
        if (rc != 0) return fail(WRP_ERR_MEMORY, "Failed to allocate memory for range_update().");
        *area = _OcrRect{l, t, r, b};
    }
    if (GetCardAreaResult_Execute(&work, 0, area, type, false, 0, results) != WRP_OK)
        return fail(WRP_ERR_OUTSIDE_ENGINE, nullptr);
    results->rect = *area;
    results->resolution = work.nXReso;
    results->extraData = nullptr;
    std::free(work.pData);
    TimeLog1(kAreaEntry, "Function", 1);
    ImageLog(kAreaEntry, results->analyzeImage, 1);
    TraceLog(kAreaEntry, 1);
    ResultLog(results);
    return WRP_OK;
}

} // extern "C"
