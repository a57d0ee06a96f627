// The recognition-region record: the words of one text block that the region-recognition plug-in
// reads again, and its release.
#pragma once

#include <cstdint>

// One word of a region record; coordinates of the recognised area until page recognition stores
// page coordinates.
struct VUMOOCR_RECOG_WORD {
    uint16_t left, top, right, bottom;
    int32_t firstChar; // index of the word's first character in the domain's character array
    int16_t charCount;
    int16_t reserved;
};

struct VUMOOCR_RECOG_REGION {
    void* domain; // the text block the words belong to, or null
    int32_t domainIndex;
    uint16_t left, top, right, bottom; // the domain's area when the record was filled
    int32_t kind;
    uint8_t unused[8];
    VUMOOCR_RECOG_WORD* words;
    int32_t wordCount;
};

extern "C" {
// Frees the record's word array and zero-fills the record; nothing for null.
void freeRecogRegion(VUMOOCR_RECOG_REGION* region);
}
