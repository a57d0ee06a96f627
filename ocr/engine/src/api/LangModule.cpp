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
