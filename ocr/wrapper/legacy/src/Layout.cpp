// The layout-structure entries of the older build, timed by its profiler; the profile table is
// written after each call while profiling is on.
#include "glyphreadlegacy/Layout.h"

#include "api/Engine.h"
#include "glyphreadlegacy/Profiler.h"

namespace {

// Both entries below write to this one file.
constexpr const char* kLayoutProfile = "vumo_ocr_recognize_layout_structure2_profile.csv";

} // namespace

extern "C" {

uint32_t vumo_ocr_recognize_layout_structure_for_Quvindra(VUMOOCR_LAYOUT_INPUT* page,
                                                          const COLOUR_LAYOUT_PARAM* param,
                                                          const VUMOOCR_IMAGE* reuseLine,
                                                          const VUMOOCR_IMAGE* reuseText,
                                                          VUMOOCR_LAYOUT_STRUCTURE** layout) {
    // Held until return, so the engine call, the profiler calls and the writing of the table all
    // run under the engine lock, and the two entries cannot interleave their timings.
    glyphread::EntryLock lock(glyphread::engineMutex());
    profiler_start("vumo_ocr_recognize_layout_structure_for_Quvindra");
    // The result is kept rather than returned at once, so that the section is closed and the table
    // written after a failed call too.
    const uint32_t rc =
        ocr_recognize_layout_structure2_binReuse(page, param, reuseLine, reuseText, nullptr, nullptr, layout);
    // Has to repeat the name given to profiler_start, or the section opened above stays open.
    profiler_end("vumo_ocr_recognize_layout_structure_for_Quvindra");
    profiler_writeLog(kLayoutProfile);
    return rc;
}

uint32_t vumo_ocr_recognize_layout_structure2(VUMOOCR_LAYOUT_INPUT* page, const COLOUR_LAYOUT_PARAM* param,
                                              VUMOOCR_LAYOUT_STRUCTURE** layout) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    profiler_start("vumo_ocr_recognize_layout_structure2");
    // This entry takes no reuse images from its caller, and it is timed under its own section
    // name.
    const uint32_t rc = ocr_recognize_layout_structure2(page, param, nullptr, nullptr, layout);
    profiler_end("vumo_ocr_recognize_layout_structure2");
    profiler_writeLog(kLayoutProfile);
    return rc;
}

} // extern "C"
