// The line entries: the text of an area reduced to its characters along the line direction.
#include "text/LineText.h"
#include "api/Engine.h"
#include "api/ThreadData.h"

#include <algorithm>

extern "C" {

int sort_by_x(const void* a, const void* b) {
    return static_cast<const VUMOOCR_CHAR*>(a)->rect.left - static_cast<const VUMOOCR_CHAR*>(b)->rect.left;
}

int sort_by_y(const void* a, const void* b) {
    return static_cast<const VUMOOCR_CHAR*>(a)->rect.top - static_cast<const VUMOOCR_CHAR*>(b)->rect.top;
}

uint32_t vumo_ocr_line(VUMOOCR_RESULT_SIZE* size, VUMOOCR_IMAGE image, VUMOOCR_PARAM param) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    return vumo_ocr_line3(size, nullptr, 0, image, param);
}

uint32_t vumo_ocr_line3(VUMOOCR_RESULT_SIZE* size, const uint16_t* codes, uint16_t count, VUMOOCR_IMAGE image,
                        VUMOOCR_PARAM param) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    if (!GetThreadSharedData()) return noThreadRecordError();
    if (const uint32_t r = vumo_ocr_text3(size, codes, count, image, param)) return r;
    ThreadSharedData* t = GetThreadSharedData();
    if (!t || !t->held.chars || t->held.charCount == 0) return 0;
    VUMOOCR_CHAR* chars = t->held.chars;
    const int n = t->held.charCount - 1; // the end record stays last
    const auto before = [&](const VUMOOCR_CHAR& a, const VUMOOCR_CHAR& b) {
        return (t->resultSize.selector == 1 ? sort_by_y(&a, &b) : sort_by_x(&a, &b)) < 0;
    };
    std::stable_sort(chars, chars + n, before);
    int kept = 0;
    for (int i = 0; i < n; ++i)
        if (chars[i].rect.right != 0) chars[kept++] = chars[i];
    chars[kept] = chars[n];
    t->held.charCount = static_cast<uint16_t>(kept + 1);
    // The caller allocates by the size record: it counts what is held.
    t->resultSize.charCount = t->held.charCount;
    if (size) size->charCount = t->held.charCount;
    return 0;
}

} // extern "C"
