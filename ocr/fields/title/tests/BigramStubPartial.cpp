// A bigram library that lacks getInvBigramProbability, for the binding's refusal. It records whether
// its end function ran.
#include <cstdint>

extern "C" {
__attribute__((visibility("default"))) int g_stubEnded = 0;
__attribute__((visibility("default"))) int32_t vumo_ocr_end_bigram2() {
    ++g_stubEnded;
    return 0;
}
__attribute__((visibility("default"))) int32_t setBigramLanguage(int32_t) {
    return 0;
}
__attribute__((visibility("default"))) double getBigramProbability(uint32_t, uint32_t) {
    return 1.0;
}
}
