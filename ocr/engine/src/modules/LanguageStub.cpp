// The language module as linked here: it starts with any dictionary path and hands the recognised
// characters back unchanged; word registration is refused.
#include "api/LangModule.h"
#include "compat/NameTables.h"
#include "glyphread/Memory.h"
#include "modules/LinkedModules.h"

#include <cstring>

namespace {

// The set top bit makes this code negative as an int32_t, so it cannot be mistaken for the 0
// returned on success.
constexpr int32_t kLangRefused = static_cast<int32_t>(0x80000000u | 2u);

// Clearing pointer and count together with the buffer keeps the record consistent: langDestroy can
// run twice without freeing the same memory again.
void freeOutput(LangWork* work) {
    GR_FREE(work->chars);
    work->chars = nullptr;
    work->count = 0;
}

// Earlier output is released first, so a work record owns at most one buffer. Empty input is a
// success that leaves null chars and a count of 0. The input must not point into work->chars,
// because that buffer is gone before the copy.
int32_t copyInput(LangWork* work, const LangInData* in) {
    if (!work || !in) return kLangRefused;
    freeOutput(work);
    if (!in->chars || in->count == 0) return 0;
    work->chars = static_cast<VUMOOCR_CHAR*>(GR_MALLOC(sizeof(VUMOOCR_CHAR) * in->count));
    // The count is still 0 here, so a failed allocation leaves an empty record, not a count
    // without characters.
    if (!work->chars) return kLangNoMemory;
    std::memcpy(work->chars, in->chars, sizeof(VUMOOCR_CHAR) * in->count);
    work->count = in->count;
    return 0;
}

// Must run before the first process call, since copyInput frees whatever work->chars holds. It
// overwrites that pointer without freeing it, so a record that still owns output goes through
// langDestroy first.
int32_t langInit(LangParam* param, LangWork* work) {
    if (!param || !work || !param->langDic) return kLangRefused;
    work->chars = nullptr;
    work->count = 0;
    work->state = nullptr;
    return 0;
}

int32_t langProcess(LangWork* work, LangParam*, LangInData* in) {
    return copyInput(work, in);
}

int32_t langProcess2(void*, void*, LangWork* work, void*, int32_t, LangParam*, LangInData* in) {
    return copyInput(work, in);
}

int32_t langEvaluate(void*, LangWork* work, void*, LangInData* in, LangParam*) {
    return copyInput(work, in);
}

int32_t langDestroy(LangWork* work, LangParam*) {
    if (work) freeOutput(work);
    return 0;
}

int32_t refuseWord(void) {
    return kLangRefused;
}

} // namespace

namespace glyphread::modules {

void bindLanguageModule() {
    using compat::bindModuleFunction;
    using compat::Module;
    bindModuleFunction(Module::Language, "vumo_ocr_lang_init", compat::toFarProc(langInit));
    bindModuleFunction(Module::Language, "vumo_ocr_lang_process", compat::toFarProc(langProcess));
    bindModuleFunction(Module::Language, "vumo_ocr_lang_process2", compat::toFarProc(langProcess2));
    bindModuleFunction(Module::Language, "vumo_ocr_lang_destroy", compat::toFarProc(langDestroy));
    bindModuleFunction(Module::Language, "vumo_ocr_lang_evaluate", compat::toFarProc(langEvaluate));
    bindModuleFunction(Module::Language, "vumo_ocr_register_word", compat::toFarProc(refuseWord));
    bindModuleFunction(Module::Language, "vumo_ocr_remove_word", compat::toFarProc(refuseWord));
    bindModuleFunction(Module::Language, "vumo_ocr_get_langdict", compat::toFarProc(refuseWord));
}

} // namespace glyphread::modules
