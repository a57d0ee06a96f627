// The grey re-reading of doubtful kanji, the grey recogniser's start and end as engine entries, and
// one character read by the grey recogniser alone.
#include "api/Engine.h"
#include "api/ThreadData.h"
#include "regions/graytext/GrayRecog.h"
#include "text/AreaCore.h"

namespace {

constexpr int32_t kDoubtful = 799;
constexpr uint16_t kKanjiFirst = 0x889F, kKanjiLast = 0xEAA1;

// The grey recogniser's character kinds of a request's category word.
uint32_t greyKind(const VUMOOCR_PARAM& p) {
    return p.category & 0x8FFFFu;
}

// The record's candidates up to the first empty one, in the grey recogniser's form; their number.
int greyCandidates(const VUMOOCR_CHAR& c, GRAY_CANDIDATE* out) {
    int n = 0;
    while (n < 10 && c.cand[n].code != 0) {
        out[n] = {c.cand[n].code, c.cand[n].distance};
        ++n;
    }
    return n;
}

// The grey recogniser's n candidates replace the record's.
void takeCandidates(VUMOOCR_CHAR& c, const GRAY_CANDIDATE* in, int n) {
    for (int k = 0; k < 10; ++k)
        c.cand[k] = k < n ? VUMOOCR_CAND{in[k].code, in[k].score} : VUMOOCR_CAND{0, 0};
}

} // namespace

extern "C" {

void grayRereadKanji(VUMOOCR_CHAR* chars, int32_t count, const VUMOOCR_PARAM_EX* param) {
    if (!chars || !param || !param->grey) return;
    const GRAY_PARAM& g = *param->grey;
    const uint32_t kind = greyKind(param->param);
    setSingleCharAttr(&param->param.category);
    for (int32_t i = 0; i < count; ++i) {
        VUMOOCR_CHAR& c = chars[i];
        const uint16_t code = c.cand[0].code;
        if (c.certainty > kDoubtful || code < kKanjiFirst || code > kKanjiLast) continue;
        VUMOOCR_AREA r = c.rect;
        if (!GetRealRect(&r, param->factor > 0 ? param->factor : 1)) continue;
        GRAY_CANDIDATE cands[10] = {};
        int n = greyCandidates(c, cands);
        int status = 0;
        if (grayOneCharRecog_entry1(g.grey, g.width, g.height, &r, cands, &n, &status, kind) != 0 ||
            status != 0)
            continue;
        takeCandidates(c, cands, n);
    }
}

uint32_t vumo_ocr_init_ex(int32_t first, const char* path, int32_t second) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    // The recogniser finds its modules by name; the folder argument is not needed to bind them.
    (void)path;
    return ocr_gray_text_init(first, 0, second);
}

uint32_t vumo_ocr_end_ex(void) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    ocr_gray_text_release();
    return 0;
}

uint32_t vumo_ocr_char_ex(const VUMOOCR_IMAGE* image, const VUMOOCR_PARAM_EX* param, VUMOOCR_CHAR* result) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    GlobalData* work = InitGlobalData();
    if (!work) return VUMOOCR_ERR_NOMEMORY;
    struct Release {
        GlobalData* w;
        ~Release() { EndGlobalData(w); }
    } release{work};
    if (!image || !param || !result) return VUMOOCR_ERR_NULL;
    if (!param->grey) return ocr_gray_text_ready() ? VUMOOCR_ERR_NULL : GRAY_ERR_NOT_READY;
    setSingleCharAttr(&param->param.category);
    const GRAY_PARAM& g = *param->grey;
    GRAY_CANDIDATE cands[10] = {};
    greyCandidates(*result, cands);
    int n = 10;
    int status = 0;
    const uint32_t r = grayOneCharRecog_entry1(g.grey, g.width, g.height, &g.imageRect, cands, &n, &status,
                                               greyKind(param->param));
    if (r != 0) return r;
    takeCandidates(*result, cands, n);
    result->rect = g.imageRect;
    result->rect2 = g.imageRect;
    result->certainty = 999;
    return 0;
}

} // extern "C"
