// The text entry of the older build: the engine's area reading with the line direction decided by
// the engine, as the earlier orientation detector asks for it.
#include "AutoOrientation.h"

#include "api/Engine.h"
#include "glyphreadlegacy/GlyphreadLegacy.h"
#include "text/AreaCore.h"

#include <atomic>

uint8_t M7CUFOOT_FLAG = 0;

namespace {

std::atomic<int64_t> gSubEngineRecords{0};
std::atomic<int32_t (*)(int32_t, int)> gVerticalCountHook{nullptr};

} // namespace

namespace glyphreadlegacy {

int64_t subEngineRecordsBuilt() {
    return gSubEngineRecords.load();
}

void setVerticalCountHookForTests(int32_t (*hook)(int32_t count, int direction)) {
    gVerticalCountHook.store(hook);
}

} // namespace glyphreadlegacy

extern "C" {

uint32_t ocr_text_entry3_auto_orientation(VUMOOCR_RESULT_SIZE* size, const uint16_t* codes, uint16_t count,
                                          VUMOOCR_SUBENGINE_PARAM*, VUMOOCR_IMAGE image, VUMOOCR_PARAM param,
                                          LEGACY_LINECUT_RECORD*) {
    glyphread::AutoOrientationTwin twin;
    twin.verticalCount = gVerticalCountHook.load();
    return glyphread::textEntryAutoOrientation(size, codes, count, image, param, twin);
}

uint32_t vumo_ocr_text3_auto_orientation(VUMOOCR_RESULT_SIZE* size, const uint16_t* codes, int32_t count,
                                         VUMOOCR_IMAGE image, VUMOOCR_PARAM param) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    if (count < 0 || count > 0xFFFF) return VUMOOCR_ERR_ARGUMENT;
    const auto n = static_cast<uint16_t>(count);
    // The record the test reads: the line orientation in byte 0, the dictionary-type mask in bytes 4 to 7.
    VUMOOCR_M7CUFOOT request{};
    request.bytes[0] = param.mode;
    for (int i = 0; i < 4; ++i)
        request.bytes[4 + i] = static_cast<uint8_t>(param.category >> (8 * i));
    if (M7CUFOOT_FLAG != 0 && vumo_ocr_ism7cufoot(request)) {
        LEGACY_LINECUT_RECORD cut{};
        VUMOOCR_SUBENGINE_PARAM sub{};
        vumo_ocr_set_sub_engine_parameters(&image, &param, &sub, codes, n);
        gSubEngineRecords.fetch_add(1);
        const uint32_t r = ocr_text_entry3_auto_orientation(size, codes, n, &sub, image, param, &cut);
        vumo_ocr_LineCutMemoryFree(&cut);
        return r;
    }
    return ocr_text_entry3_auto_orientation(size, codes, n, nullptr, image, param, nullptr);
}

} // extern "C"
