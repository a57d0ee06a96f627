/*
 * Loads the language module at run time, binds its five entry points and runs its steps over a
 * character array. A step copies the request's settings and the holder's array pointer into
 * process-wide records, calls the module, then copies the module's work buffer into a fresh array
 * that replaces the holder's. Since the records and function pointers are shared, two steps must
 * not overlap, and loading has to succeed before a step can do work. Two small helpers besides
 * blank white-out rectangles in one-bit pixels and poll a progress callback for cancellation.
 */
#include "api/LangModule.h"

#include "block/LangPath.h"
#include "compat/NameTables.h"
#include "glyphread/Compat.h"
#include "glyphread/Memory.h"
#include "lineexe/LineRecords.h"

#include <cstdio>
#include <cstring>

// Owns its two dictionary strings from load to unload; the remaining fields set here are rewritten
// by fillInputs before a step.
LangParam gLangParam{};
// Borrows the holder's array for the length of one step; takeOutput may free that array
// afterwards, so nothing may read elements between steps.
LangInData gLangInData{};
LangWork gLangWork{};

namespace {

HMODULE LangModuleHandle = nullptr;
LangInitFn lpfnLangInit = nullptr;
LangProcessFn lpfnLangProcess = nullptr;
LangProcess2Fn lpfnLangProcess2 = nullptr;
LangDestroyFn lpfnLangDestroy = nullptr;
LangEvaluateFn lpfnLangProc3Evlu = nullptr;

// The copy includes the terminator ("abc" takes 4 bytes) and is released with GR_FREE; null means
// the allocation failed.
char* copyString(const char* s) {
    const size_t n = std::strlen(s) + 1;
    auto* c = static_cast<char*>(GR_MALLOC(n));
    if (c) std::memcpy(c, s, n);
    return c;
}

// Looks the name up in LangModuleHandle, so the handle must be set first; the caller tests the
// result for null.
template <typename F> F bind(const char* name) {
    return glyphread::compat::fromFarProc<F>(GetProcAddress(LangModuleHandle, name));
}

} // namespace

extern "C" {

// Works in the order library, entry points, dictionary strings, module start. A null langDic ends
// with 1 like a failed copy, while a null langUsr is accepted.
uint32_t LoadLangDLL(const char* prefix, const char* langDic, const char* langUsr) {
    char name[260];
    std::snprintf(name, sizeof name, "%s%s", prefix ? prefix : "", "libm7alocrl.a");
    // Nulls the string pointers first, so that an early failure exit does not hand old ones to
    // GR_FREE.
    std::memset(&gLangParam, 0, sizeof gLangParam);
    LangModuleHandle = LoadLibrary(name);
    if (!LangModuleHandle) return 7;
    lpfnLangInit = bind<LangInitFn>("vumo_ocr_lang_init");
    lpfnLangProcess = bind<LangProcessFn>("vumo_ocr_lang_process");
    lpfnLangProcess2 = bind<LangProcess2Fn>("vumo_ocr_lang_process2");
    lpfnLangDestroy = bind<LangDestroyFn>("vumo_ocr_lang_destroy");
    lpfnLangProc3Evlu = bind<LangEvaluateFn>("vumo_ocr_lang_evaluate");
    if (!lpfnLangInit || !lpfnLangProcess || !lpfnLangProcess2 || !lpfnLangDestroy || !lpfnLangProc3Evlu) {
        FreeLangDLL();
        return 7;
    }
    gLangParam.dictionaries = langDic ? copyString(langDic) : nullptr;
    gLangParam.user_dictionaries = langUsr ? copyString(langUsr) : nullptr;
    if (!gLangParam.dictionaries || (langUsr && !gLangParam.user_dictionaries)) {
        FreeLangDLL();
        return 1;
    }
    if (lpfnLangInit(&gLangParam, &gLangWork) != 0) {
        FreeLangDLL();
        return VUMOOCR_ERR_LANGOPTION;
    }
    return 0;
}

void FreeLangDLL(void) {
    // The destroy entry lives in the library and receives gLangParam, so it has to run before the
    // strings are freed and the library is unloaded.
    if (lpfnLangInit && lpfnLangDestroy) lpfnLangDestroy(&gLangWork, &gLangParam);
    GR_FREE(gLangParam.dictionaries);
    GR_FREE(gLangParam.user_dictionaries);
    gLangParam.dictionaries = nullptr;
    gLangParam.user_dictionaries = nullptr;
    if (LangModuleHandle) FreeLibrary(LangModuleHandle);
    LangModuleHandle = nullptr;
    // With the pointers null, a repeated call skips the destroy entry, and steps that need an
    // entry point answer 13.
    lpfnLangInit = nullptr;
    lpfnLangProcess = nullptr;
    lpfnLangProcess2 = nullptr;
    lpfnLangDestroy = nullptr;
    lpfnLangProc3Evlu = nullptr;
}

} // extern "C"

namespace {

void fillInputs(const VUMOOCR_PARAM* request, const LangCharHolder* holder) {
    gLangParam.flags = request ? request->mode : 0;
    // Just the low half of the category reaches the module: 0x20001234 gives 0x1234. A null
    // request gives zeros for the three settings.
    gLangParam.type_mask = request ? static_cast<uint16_t>(request->category & 0xFFFFu) : 0;
    gLangParam.punctuation = request ? static_cast<uint8_t>(request->postProcess & 3u) : 0;
    gLangInData = LANG_INDATA{};
    gLangInData.elements = holder->chars;
    gLangInData.count = holder->count;
}

// Takes the module's output into the holder: the counted elements, and the engine's strings hold
// their terminator. The counted elements of process and evaluate end with it when the string's last
// character carried it as its separator; otherwise the module writes the string's end behind them
// uncounted (the line breaks read before the terminator, then the terminator), and that is taken
// too. An empty or unallocatable output leaves the holder as it was; the work buffer stays the
// module's.
int32_t takeOutput(LangCharHolder* holder, bool terminatorCounted) {
    uint32_t n = gLangWork.count;
    if (!gLangWork.buffer) return 1;
    // Example: count is 5, element 4 is no terminator, element 5 holds 10 and element 6 holds
    // 0xFFFE. The scan moves end from 5 to 6 and n becomes 7. If no terminator follows the line
    // breaks within the capacity, n stays 5.
    if (!terminatorCounted && (n == 0 || gLangWork.buffer[n - 1].cand[0].code != 0xFFFE)) {
        uint32_t end = n;
        while (end < gLangWork.capacity && gLangWork.buffer[end].cand[0].code == 10)
            ++end;
        if (end < gLangWork.capacity && gLangWork.buffer[end].cand[0].code == 0xFFFE) n = end + 1;
    }
    if (n == 0) return 1;
    auto* copy = static_cast<VUMOOCR_CHAR*>(GR_MALLOC(sizeof(VUMOOCR_CHAR) * n));
    if (!copy) return 1;
    std::memcpy(copy, gLangWork.buffer, sizeof(VUMOOCR_CHAR) * n);
    GR_FREE(holder->chars);
    holder->chars = copy;
    holder->count = uint16_t(n);
    return 0;
}

// The engine's language segments as the module's path nodes (one array, linked in order).
LANG_PATH_NODE* pathNodes(const LangSegRecord* segments) {
    // Counting first lets the nodes share one block, which a single GR_FREE releases. An empty
    // list and a failed allocation both give null, and ELP2Substance answers 1 for either.
    size_t n = 0;
    for (const LangSegRecord* s = segments; s; s = s->next)
        ++n;
    auto* nodes = n ? static_cast<LANG_PATH_NODE*>(GR_CALLOC(n, sizeof(LANG_PATH_NODE))) : nullptr;
    if (!nodes) return nullptr;
    size_t i = 0;
    for (const LangSegRecord* s = segments; s; s = s->next, ++i) {
        LANG_PATH_NODE& d = nodes[i];
        d.next = i + 1 < n ? &nodes[i + 1] : nullptr;
        // A segment without a row keeps the zeroed candidates from GR_CALLOC.
        for (int k = 0; k < 10 && s->row; ++k)
            d.cand[k] = {candCode(s->row[k]), candDistance(s->row[k])};
        d.start = uint16_t(s->first);
        d.end = uint16_t(s->last);
        d.value = int16_t(s->certainty);
        d.kind = 5;
        d.box_a = {uint16_t(s->left), uint16_t(s->top), uint16_t(s->right), uint16_t(s->bottom)};
        d.box_b = d.box_a;
    }
    return nodes;
}

} // namespace

// The step inputs are not read; the settings come from the request through fillInputs.
int32_t ExecLangProcess(const VUMOOCR_PARAM* request, LangCharHolder* holder, const LangStepInputs&) {
    if (!holder || !lpfnLangProcess) return 13;
    fillInputs(request, holder);
    if (lpfnLangProcess(&gLangWork, gLangParam, gLangInData) != 0) return 13;
    return takeOutput(holder, false);
}

int32_t ELP2Substance(const VUMOOCR_PARAM* request, LangCharHolder* holder, LangRegionRecord* region,
                      void* lattice, int32_t, const LangStepInputs&) {
    // Without regions there is nothing to do: the answer is 0 and the holder stays as it is, even
    // when the module is not bound.
    if (!region || !region->regions || region->count == 0) return 0;
    if (!holder || !lpfnLangProcess2) return 13;
    fillInputs(request, holder);
    LANG_PATH_NODE* path = pathNodes(static_cast<const LangSegRecord*>(lattice));
    if (!path) return 1;
    LANG_KEY_TEXT keywords{static_cast<char*>(region->regions), region->count, region->result};
    const int32_t r = lpfnLangProcess2(path, &keywords, &gLangWork, gLangParam, gLangInData);
    GR_FREE(path);
    // Stored before r is tested, so the region's result word changes on a module failure too.
    region->result = keywords.length;
    if (r != 0) return r;
    return takeOutput(holder, true);
}

// The region form needs both region and lattice; if either is null the plain step runs on the
// holder instead.
int32_t ExecLangProcess2(const VUMOOCR_PARAM* request, LangCharHolder* holder, LangRegionRecord* region,
                         void* lattice, int32_t selector, const LangStepInputs& in) {
    if (region && lattice) return ELP2Substance(request, holder, region, lattice, selector, in);
    return ExecLangProcess(request, holder, in);
}

int32_t ExecLangProc3Evlu(void* lattice, const VUMOOCR_PARAM* request, LangCharHolder* holder,
                          const LangStepInputs&) {
    if (!holder || !lpfnLangProc3Evlu) return 13;
    fillInputs(request, holder);
    const int32_t r = lpfnLangProc3Evlu(static_cast<int32_t*>(lattice), &gLangWork, gLangParam, gLangInData);
    if (r != 0) return r;
    return takeOutput(holder, false);
}

int32_t CallLangProcess(LangCharHolder* holder, const VUMOOCR_PARAM* request, uint8_t selector) {
    const uint16_t category = request ? static_cast<uint16_t>(request->category & 0xFFFFu) : 0;
    const uint8_t post = request ? static_cast<uint8_t>(request->postProcess & 3u) : 0;
    return ExecLangProcess(request, holder, LangStepInputs{&selector, &category, &post});
}

void DrawWhiteOutArea(uint8_t* pixels, int32_t rowBytes, VUMOOCR_IMAGE image) {
    if (!pixels || !image.outAreas) return;
    const VUMOOCR_AREA& a = image.area;
    // Bits keep their page alignment. With a.left = 19 the first byte is 2, so x = 21 falls in
    // byte 0 of the row and clears mask 0x80 >> 5 = 0x04.
    const int32_t firstByte = a.left / 8;
    // The top bit of the count is masked off: 0x8003 means three areas.
    for (uint16_t i = 0; i < (image.outAreaCount & 0x7FFFu); ++i) {
        const VUMOOCR_AREA& w = image.outAreas[i];
        if (w.right < w.left || w.bottom < w.top) continue;
        if (w.left < a.left || w.right > a.right || w.top < a.top || w.bottom > a.bottom) continue;
        for (int32_t y = w.top; y <= w.bottom; ++y) {
            uint8_t* row = pixels + static_cast<ptrdiff_t>(y - a.top) * rowBytes;
            for (int32_t x = w.left; x <= w.right; ++x)
                row[x / 8 - firstByte] &= static_cast<uint8_t>(~(0x80u >> (x % 8)));
        }
    }
}

int32_t isLayoutCancel(VUMOOCR_CALLBACK callback) {
    return callback && callback(nullptr, 0) == 0 ? 1 : 0;
}
