/*
 * Copies the accepted characters of a result into separately allocated records, which stay in a
 * local vector until the list exists, so that a failure can free them all and the caller never
 * sees a partial list.
 */
#include "regions/texture/ResultChars.h"

#include "glyphread/Memory.h"
#include "regions/texture/CheckCode.h"

#include <algorithm>
#include <cstring>
#include <vector>

int32_t charColorsOfResult(const VUMOOCR_RESULT& result, tagCharColor*** list, uint32_t* count,
                           int32_t memoryError) {
    *list = nullptr;
    *count = 0;
    std::vector<tagCharColor*> made;
    int32_t error = 0;
    for (uint16_t i = 0; i < result.charCount && result.chars && !error; ++i) {
        const VUMOOCR_CHAR& ch = result.chars[i];
        if (check_code(ch.cand[0].code) != 1) continue;
        auto* c = static_cast<tagCharColor*>(GR_CALLOC(1, sizeof(tagCharColor)));
        if (!c) {
            error = memoryError;
            break;
        }
        c->code = ch.cand[0].code;
        c->real = ch.cand[0].distance;
        // Candidate 0 is already held in code and real, so the alternatives start at 1.
        std::memcpy(c->moreCands, ch.cand + 1, sizeof c->moreCands);
        c->attribute = ch.certainty;
        c->imageArea = ch.rect;
        c->recogArea = ch.rect2;
        made.push_back(c);
    }
    // With no records the allocation is skipped and the call still succeeds.
    if (!error && !made.empty() &&
        !(*list = static_cast<tagCharColor**>(GR_CALLOC(made.size(), sizeof(tagCharColor*)))))
        error = memoryError;
    if (error) {
        for (tagCharColor* c : made)
            GR_FREE(c);
        return error;
    }
    std::copy(made.begin(), made.end(), *list);
    *count = uint32_t(made.size());
    return 0;
}
