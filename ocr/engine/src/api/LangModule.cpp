#include "api/LangModule.h"

#include "compat/NameTables.h"
#include "glyphread/Compat.h"
#include "glyphread/Memory.h"

#include <cstdio>
#include <cstring>

LangParam gLangParam{};
LangInData gLangInData{};
LangWork gLangWork{};

namespace {

HMODULE LangModuleHandle = nullptr;
LangInitFn lpfnLangInit = nullptr;
LangProcessFn lpfnLangProcess = nullptr;
LangProcess2Fn lpfnLangProcess2 = nullptr;
LangDestroyFn lpfnLangDestroy = nullptr;
LangEvaluateFn lpfnLangProc3Evlu = nullptr;

char* copyString(const char* s) {
    const size_t n = std::strlen(s) + 1;
    auto* c = static_cast<char*>(GR_MALLOC(n));
    if (c) std::memcpy(c, s, n);
    return c;
}

template <typename F> F bind(const char* name) {
    return glyphread::compat::fromFarProc<F>(GetProcAddress(LangModuleHandle, name));
}

} // namespace

extern "C" {

uint32_t LoadLangDLL(const char* prefix, const char* langDic, const char* langUsr) {
    char name[260];
    std::snprintf(name, sizeof name, "%s%s", prefix ? prefix : "", "libm7alocrl.a");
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
    gLangParam.langDic = langDic ? copyString(langDic) : nullptr;
    gLangParam.langUsr = langUsr ? copyString(langUsr) : nullptr;
    if (!gLangParam.langDic || (langUsr && !gLangParam.langUsr)) {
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
    if (lpfnLangInit && lpfnLangDestroy) lpfnLangDestroy(&gLangWork, &gLangParam);
    GR_FREE(gLangParam.langDic);
    GR_FREE(gLangParam.langUsr);
    gLangParam.langDic = nullptr;
    gLangParam.langUsr = nullptr;
    if (LangModuleHandle) FreeLibrary(LangModuleHandle);
    LangModuleHandle = nullptr;
    lpfnLangInit = nullptr;
    lpfnLangProcess = nullptr;
    lpfnLangProcess2 = nullptr;
    lpfnLangDestroy = nullptr;
    lpfnLangProc3Evlu = nullptr;
}

} // extern "C"

namespace {

void fillInputs(const VUMOOCR_PARAM* request, const LangCharHolder* holder, const LangStepInputs& in) {
    gLangParam.orientation = request ? request->mode : 0;
    gLangParam.category = request ? static_cast<uint16_t>(request->category & 0xFFFFu) : 0;
    gLangParam.postProcess = request ? static_cast<uint8_t>(request->postProcess & 3u) : 0;
    gLangInData.chars = holder->chars;
    gLangInData.inputs[0] = in.selector;
    gLangInData.inputs[1] = in.category;
    gLangInData.inputs[2] = in.postProcess;
    gLangInData.count = holder->count;
    gLangInData.flag = 1;
    gLangInData.word = 0;
}

// Takes the module's output into the holder. An empty or unallocatable output leaves the holder as it
// was; the module's work record stays its own, so nothing of it is released here.
int32_t takeOutput(LangCharHolder* holder) {
    const uint16_t n = gLangWork.count;
    if (n == 0 || !gLangWork.chars) return 1;
    auto* copy = static_cast<VUMOOCR_CHAR*>(GR_MALLOC(sizeof(VUMOOCR_CHAR) * n));
    if (!copy) return 1;
    std::memcpy(copy, gLangWork.chars, sizeof(VUMOOCR_CHAR) * n);
    GR_FREE(holder->chars);
    holder->chars = copy;
    holder->count = n;
    return 0;
}

} // namespace

int32_t ExecLangProcess(const VUMOOCR_PARAM* request, LangCharHolder* holder, const LangStepInputs& in) {
    if (!holder || !lpfnLangProcess) return 13;
    fillInputs(request, holder, in);
    if (lpfnLangProcess(&gLangWork, &gLangParam, &gLangInData) != 0) return 13;
    return takeOutput(holder);
}

int32_t ELP2Substance(const VUMOOCR_PARAM* request, LangCharHolder* holder, LangRegionRecord* region,
                      void* lattice, int32_t selector, const LangStepInputs& in) {
    if (!region || !region->regions || region->count == 0) return 0;
    if (!holder || !lpfnLangProcess2) return 13;
    fillInputs(request, holder, in);
    LangRegionRecord copy = *region;
    copy.result = 0;
    const int32_t r = lpfnLangProcess2(lattice, &copy, &gLangWork, nullptr,
                                       static_cast<int32_t>((static_cast<uint32_t>(selector) & ~0xFFu) | 1u),
                                       &gLangParam, &gLangInData);
    region->result = copy.result;
    if (r != 0) return r;
    return takeOutput(holder);
}

int32_t ExecLangProcess2(const VUMOOCR_PARAM* request, LangCharHolder* holder, LangRegionRecord* region,
                         void* lattice, int32_t selector, const LangStepInputs& in) {
    if (region && lattice) return ELP2Substance(request, holder, region, lattice, selector, in);
    return ExecLangProcess(request, holder, in);
}

int32_t ExecLangProc3Evlu(void* lattice, const VUMOOCR_PARAM* request, LangCharHolder* holder,
                          const LangStepInputs& in) {
    if (!holder || !lpfnLangProc3Evlu) return 13;
    fillInputs(request, holder, in);
    const int32_t r = lpfnLangProc3Evlu(lattice, &gLangWork, holder, &gLangInData, &gLangParam);
    if (r != 0) return r;
    return takeOutput(holder);
}

int32_t CallLangProcess(LangCharHolder* holder, const VUMOOCR_PARAM* request, uint8_t selector) {
    const uint16_t category = request ? static_cast<uint16_t>(request->category & 0xFFFFu) : 0;
    const uint8_t post = request ? static_cast<uint8_t>(request->postProcess & 3u) : 0;
    return ExecLangProcess(request, holder, LangStepInputs{&selector, &category, &post});
}

void DrawWhiteOutArea(uint8_t* pixels, int32_t rowBytes, VUMOOCR_IMAGE image) {
    if (!pixels || !image.outAreas) return;
    const VUMOOCR_AREA& a = image.area;
    const int32_t firstByte = a.left / 8;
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
