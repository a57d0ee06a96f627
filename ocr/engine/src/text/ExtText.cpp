// The extended text entries: the area text with its doubtful kanji read again from a grey image of
// the page.
#include "api/Engine.h"
#include "text/AreaCore.h"

extern "C" {

uint32_t vumo_ocr_text_ex(VUMOOCR_RESULT_SIZE* size, VUMOOCR_IMAGE image, VUMOOCR_PARAM_EX param) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    return vumo_ocr_text3_ex(size, nullptr, 0, image, param);
}

uint32_t vumo_ocr_text3_ex(VUMOOCR_RESULT_SIZE* size, const uint16_t* codes, uint16_t count,
                           VUMOOCR_IMAGE image, VUMOOCR_PARAM_EX param) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    return ocr_text_entry3_ex(size, 0, 0, codes, count, nullptr, image, param, nullptr);
}

} // extern "C"
