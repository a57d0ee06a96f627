/*
 * Answers the plug-in's engine and allocator calls from data the tests supply. A recognition call
 * logs its area, category and out areas, takes the front reading off the queue and parks its
 * characters in `held`; the result call that follows copies them out and empties `held`. Queue,
 * log and block balance are globals shared with the tests.
 */
#include "ScriptedEngine.h"

#include "glyphread/Dib.h"
#include "glyphread/Memory.h"
#include "glyphread/TextImage.h"

#include <cstdlib>
#include <cstring>

namespace scripted {
std::deque<Reading> readings;
std::vector<Call> calls;
int64_t liveBlocks = 0;

VUMOOCR_CHAR character(uint16_t code, int32_t certainty, VUMOOCR_AREA rect) {
    VUMOOCR_CHAR c{};
    c.cand[0] = {code, 5};
    c.cand[1] = {uint16_t(code + 1), 40};
    c.certainty = certainty;
    c.rect = rect;
    c.rect2 = rect;
    return c;
}
} // namespace scripted

namespace {
std::vector<VUMOOCR_CHAR> held;
}

extern "C" {

void* calloc__(size_t count, size_t size, const char*, int) {
    void* p = std::calloc(count, size);
    // Failed allocations are not counted, just as freeing null is not, so the balance stays exact.
    if (p) ++scripted::liveBlocks;
    return p;
}

void free__(void* block, const char*, int) {
    if (block) --scripted::liveBlocks;
    std::free(block);
}

uint32_t vumo_ocr_text3_rgn(VUMOOCR_RESULT_SIZE* size, VUMOOCR_RECOG_REGION*, const uint16_t*, uint16_t,
                            VUMOOCR_IMAGE image, VUMOOCR_PARAM param) {
    scripted::Call call{image.area, param.category, {}};
    for (uint16_t i = 0; image.outAreas && i < image.outAreaCount; ++i)
        call.outAreas.push_back(image.outAreas[i]);
    scripted::calls.push_back(call);
    held.clear();
    *size = {};
    // A call nobody scripted answers 8; like a scripted failure it leaves `held` empty and the
    // size zero.
    if (scripted::readings.empty()) return 8;
    scripted::Reading r = scripted::readings.front();
    scripted::readings.pop_front();
    if (r.code) return r.code;
    held = r.chars;
    // The end record is counted too: two scripted characters report a charCount of 3.
    VUMOOCR_CHAR end{};
    end.cand[0].code = 0xFFFE;
    held.push_back(end);
    size->charCount = uint16_t(held.size());
    return 0;
}

uint32_t vumo_ocr_result(VUMOOCR_RESULT* result) {
    // On entry charCount is the caller's room, on return the number copied.
    const uint16_t n = std::min<uint16_t>(result->charCount, uint16_t(held.size()));
    std::memcpy(result->chars, held.data(), n * sizeof(VUMOOCR_CHAR));
    result->charCount = n;
    held.clear();
    return 0;
}

// The page route is not taken by these tests: the caller always hands its text image over.
int vumo_ocr_ExtractTextPara(unsigned, int, unsigned, TEXTIMG_PARA*, unsigned*, unsigned*, unsigned*) {
    return 0x60002;
}
uint8_t* SwapOrder(const BITMAPINFO*) {
    return nullptr;
}
void FreeBITMAPINFOUtilBuffer(void*) {}
uint32_t vumo_ocr_BitmapToTextImg(const BITMAPINFOHEADER*, const uint8_t*, int, uint8_t*, TEXTIMG_PARA) {
    return 0x60002;
}

} // extern "C"
