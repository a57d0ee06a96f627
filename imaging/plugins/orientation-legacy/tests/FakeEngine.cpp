// A stand-in of the older engine build for the entry tests: it records its start and end in the file
// $TRYZARN_FAKE_ENGINE_LOG and answers its start with $TRYZARN_FAKE_ENGINE_INIT (0 when unset).
#include <glyphread/TextImage.h>
#include <glyphread/VumoOcr.h>
#include <glyphreadlegacy/GlyphreadLegacy.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Provides the engine entries that the detector binds, without reading any image. Start and end go
// through Note into a log that the tests count, and the start's answer comes from the environment,
// so a test can make it fail. The entries that work on images return fixed values.
void Note(const char* what, const char* detail) {
    const char* path = std::getenv("TRYZARN_FAKE_ENGINE_LOG");
    if (path == nullptr) return;
    // Opened for appending and closed again for each event, so a test can read the line at once.
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s %s\n", what, detail);
        std::fclose(f);
    }
}

} // namespace

extern "C" {

GR_API uint32_t vumo_ocr_init(uint32_t, VUMOOCR_DICINFO dictionaries) {
    // Noted before the answer is chosen, so a refused start is logged too. The dash replaces a
    // null path, which %s must not receive.
    Note("init", dictionaries.EVEC_FILE != nullptr ? dictionaries.EVEC_FILE : "-");
    const char* answer = std::getenv("TRYZARN_FAKE_ENGINE_INIT");
    // Base 0 accepts hexadecimal text: "0x20001" becomes 131073.
    return answer == nullptr ? 0u : uint32_t(std::strtoul(answer, nullptr, 0));
}

GR_API uint32_t vumo_ocr_end(void) {
    Note("end", "-");
    return 0;
}

GR_API uint32_t vumo_ocr_text3_auto_orientation(VUMOOCR_RESULT_SIZE*, const uint16_t*, int32_t, VUMOOCR_IMAGE,
                                                VUMOOCR_PARAM) {
    return 1;
}

#ifndef TRYZARN_FAKE_WITHOUT_CHAR
GR_API uint32_t vumo_ocr_char(const VUMOOCR_AREA*, VUMOOCR_ONECHAR*, VUMOOCR_IMAGE, VUMOOCR_PARAM) {
    return 1;
}
#endif

GR_API uint32_t vumo_ocr_result(VUMOOCR_RESULT*) {
    return 0x20003;
}

GR_API int vumo_ocr_ExtractTextPara(unsigned, int, unsigned, TEXTIMG_PARA*, unsigned*, unsigned*, unsigned*) {
    return 1;
}

GR_API uint32_t vumo_ocr_GrayToTextImg(const uint8_t*, unsigned, unsigned, int, uint8_t*, TEXTIMG_PARA) {
    return 1;
}

GR_API uint32_t vumo_ocr_BitmapToTextImg(const BITMAPINFOHEADER*, const uint8_t*, int, uint8_t*,
                                         TEXTIMG_PARA) {
    return 1;
}

} // extern "C"
