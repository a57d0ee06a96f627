// Data-area verification: every data string of the nodes to verify is grown along its line, the
// grown rectangle read again and aligned with the string's value pattern, and the string's area
// replaced by the characters of the best alignment that touches it and starts furthest left.
#include <algorithm>
#include <vector>

#include "api/Engine.h"
#include "forms/extractword/ExtRecords.h"
#include "forms/extractword/ExtResult.h"
#include "forms/lattice/Lattice.h"
#include "forms/verifydata/VerifyData.h"
#include "forms/verifydata/VerifyMatch.h"
#include "glyphread/Memory.h"
#include "logstructure/MetaLogical1.h"

namespace {

// Walks the given logical nodes, looks up the value pattern of a string in the template, and
// corrects the string's area in place. The entry points differ in the template type and the
// matcher they hand to the shared verify routine, which prepares the text image once and then
// calls checkString for a string at a time. The binary image is kept in the layout for later
// calls. The first error ends the run, and strings corrected before it keep their new areas.
constexpr int32_t kNoMemory = 0x10001;
constexpr int32_t kNothingRead = 0x20008;
constexpr float kGrowth = 2.0f;

using Matcher = int32_t (*)(VUMOOCR_IMAGE*, const VUMOOCR_RECOGNIZE_PARAM*, const VUMOOCR_AREA*,
                            tagCharColor* const*, int32_t, const VUMOOCR_HIER_REGULAR_EXP*, int32_t, int32_t,
                            VDA_CORRESPOND_TABLE**, int32_t*);

// The value patterns of one template node: per string, its data candidates.
struct MetaStrings {
    bool found = false;
    // Indexed by metaStringNo, then by metaItemNo. The pointers lead into the template, which must
    // stay alive while they are used.
    std::vector<std::vector<const VUMOOCR_HIER_REGULAR_EXP*>> strings;
};

MetaStrings metaOf(const VUMOOCR_KEYWORD* t, int32_t id) {
    MetaStrings m;
    for (int32_t i = 0; t && t->nodes && i < t->nodeCount; ++i) {
        const MetaLogicalNode* node = t->nodes[i];
        if (!node || node->id != id) continue;
        m.found = true;
        for (int32_t s = 0; node->strings && s < node->stringCount; ++s) {
            const MetaLogicalString* str = node->strings[s];
            std::vector<const VUMOOCR_HIER_REGULAR_EXP*> cands;
            for (int32_t c = 0; str && str->dataCands && c < str->dataCandCount; ++c)
                cands.push_back(&str->dataCands[c]);
            // A null string still adds an empty list, so that later strings keep their index.
            m.strings.push_back(std::move(cands));
        }
        // The first node with the id decides; later ones with the same id are not looked at.
        break;
    }
    return m;
}

// Does the same for the other template type, whose candidates point to their pattern through exp
// instead of being the pattern themselves.
MetaStrings metaOf(const VUMOOCR_META_LOGICAL_STRUCTURE* t, int32_t id) {
    MetaStrings m;
    for (int32_t i = 0; t && t->nodes && i < t->nodeCount; ++i) {
        const VUMOOCR_META_LOGICAL_NODE* node = t->nodes[i];
        if (!node || node->metaNodeId != id) continue;
        m.found = true;
        for (int32_t s = 0; node->strings && s < node->stringCount; ++s) {
            const VUMOOCR_META_LOGICAL_STRING* str = node->strings[s];
            std::vector<const VUMOOCR_HIER_REGULAR_EXP*> cands;
            for (int32_t c = 0; str && str->dataCands && c < str->dataCandCount; ++c)
                cands.push_back(str->dataCands[c].exp);
            m.strings.push_back(std::move(cands));
        }
        break;
    }
    return m;
}

bool allWildcard(const VUMOOCR_HIER_REGULAR_EXP* area) {
    for (int32_t i = 0; area && area->elements && i < area->elementCount; ++i)
        for (const char* s = area->elements[i].pattern; s && *s; ++s)
            if (*s != '*') return false;
    // A missing area or one without patterns also counts as all wildcard, since no fixed character
    // was met.
    return true;
}

// Takes the pointer by reference and clears it, so the caller cannot free the list a second time.
void freeChars(tagCharColor**& chars, int32_t count) {
    for (int32_t i = 0; chars && i < count; ++i)
        GR_FREE(chars[i]);
    GR_FREE(chars);
    chars = nullptr;
}

// What one string's check makes; released before the next string.
struct StringWork {
    // Members start null or 0, so the destructor works from whichever step the check stops at. The
    // first reading, the matcher's tables and the characters merged by vda_MakeAns are separate
    // lists, released separately.
    tagCharColor** read = nullptr;
    int32_t readCount = 0;
    VDA_CORRESPOND_TABLE* tables = nullptr;
    int32_t tableCount = 0;
    uint16_t** codes = nullptr;
    uint32_t* counts = nullptr;
    uint32_t positions = 0;
    tagCharColor** chars = nullptr;
    uint32_t charCount = 0;
    uint8_t* forward = nullptr;
    uint8_t* backward = nullptr;
    int32_t p = 0;
    int32_t** answers[3] = {};
    int32_t answerCount[3] = {};
    ~StringWork() {
        freeChars(read, readCount);
        vda_FreeCorrespondTable(tables, tableCount);
        // The pattern's flag arrays are not kept here: checkString frees them as soon as the
        // pattern is made, hence the two nulls.
        vda_FreeCategoryPart(&codes, &counts, nullptr, nullptr, positions, nullptr);
        freeChars(chars, int32_t(charCount));
        GR_FREE(forward);
        GR_FREE(backward);
        for (int32_t** a : answers)
            vda_FreeMatrix(a, a ? p : 0);
    }
};

// The binary text image of the page, made and kept in the layout when it has none.
int32_t ensureImage(VUMOOCR_BITMAP** bitmap, const VUMOOCR_RECOGNIZE_PARAM* param,
                    VUMOOCR_LAYOUT_STRUCTURE* layout) {
    // An image from an earlier call is reused, so its conversion is paid for once per layout.
    if (layout->textImage) return 0;
    VUMOOCR_IMAGE* image = nullptr;
    TEXT_IMAGE_INFO* info = nullptr;
    int32_t factor = 1;
    const int32_t e = ext_MakeBinImage(bitmap, param, &image, &info, &factor);
    // The parameter block is allocated after a successful conversion only, so a null pointer here
    // covers a failed conversion, missing info and lack of memory alike.
    auto* para = e == 0 && info ? static_cast<TEXTIMG_PARA*>(GR_CALLOC(1, sizeof(TEXTIMG_PARA))) : nullptr;
    if (e || !para) {
        // The image is not yet in the layout at this point, so its buffers have to be freed here.
        if (image) {
            GR_FREE(image->bits);
            GR_FREE(image->outAreas);
            GR_FREE(image);
        }
        GR_FREE(info);
        return e ? e : kNoMemory;
    }
    *para = info->geometry;
    // A positive expansion replaces the one in the copied geometry; verify later uses this value
    // as the scale between page and image.
    if (info->expansion > 0) para->expand = int32_t(info->expansion);
    GR_FREE(info);
    // The layout takes over both pointers together, after the last step that can fail, so it does
    // not end up with an image but no parameters from this call.
    layout->textImage = image;
    layout->textImageParam = para;
    return 0;
}

int32_t checkString(VUMOOCR_IMAGE* image, const VUMOOCR_RECOGNIZE_PARAM* param,
                    VUMOOCR_LAYOUT_STRUCTURE* layout, const VUMOOCR_LOGICAL_TREE* nodeSet,
                    VUMOOCR_LOGICAL_STRING* string, const VUMOOCR_HIER_REGULAR_EXP* area, int32_t f,
                    Matcher matcher) {
    uint16_t* list = nullptr;
    uint32_t listCount = 0;
    if (int32_t e = vda_MakeCategory(area, &list, &listCount)) return e;
    // Frees the list on the returns below; it is bound by reference and declared after the error
    // check, where vda_MakeCategory has left nothing to free.
    struct ListScope {
        uint16_t*& list;
        ~ListScope() { GR_FREE(list); }
    } listScope{list};
    // Stars without listed codes accept whatever is there, so no alignment could correct the area.
    // Of the list just its length matters in this function.
    if (allWildcard(area) && listCount == 0) return 0;
    VUMOOCR_AREA grown{};
    if (int32_t e = vda_SetArea(string, layout, nodeSet, &grown, kGrowth)) return e;
    // A reference to the area that the last step overwrites. The steps in between compare with the
    // old area, so the assignment has to stay last.
    const VUMOOCR_AREA& own = string->area;
    // When growing changed nothing there is no new text to find, and the costly reading is
    // skipped.
    if (grown.left == own.left && grown.top == own.top && grown.right == own.right &&
        grown.bottom == own.bottom)
        return 0;
    // The reading works in image pixels, so the page rectangle is multiplied by the factor: with f
    // = 2, left 100 becomes 200. The matcher gets the unscaled rectangle together with f.
    const VUMOOCR_AREA scaled{uint16_t(grown.left * f), uint16_t(grown.top * f), uint16_t(grown.right * f),
                              uint16_t(grown.bottom * f)};
    StringWork w;
    // This free reading supplies the reference characters with which the matcher reads its own
    // cells again. An empty reading is accepted, and the matcher then works without references.
    int32_t e = vda_ocr_text3(image, &scaled, param, &w.read, &w.readCount, nullptr, 0);
    if (e != 0 && e != kNothingRead) return e;
    if ((e = matcher(image, param, &grown, w.read, w.readCount, area, int32_t(layout->reduction), f,
                     &w.tables, &w.tableCount)))
        return e;
    if (w.tableCount <= 0) return 0;
    uint8_t* flags[2] = {};
    e = vda_MakeCategoryPart(area, &w.codes, &w.counts, &flags[0], &flags[1], &w.positions,
                             w.tables[0].charCount, nullptr);
    // The flags are freed before the error check, so they do not leak on either path.
    GR_FREE(flags[0]);
    GR_FREE(flags[1]);
    if (e) return e;
    if ((e = vda_MakeAns(w.tables, w.tableCount, f, &w.chars, &w.charCount, &w.forward, &w.backward, &w.p,
                         &w.answers[0], &w.answerCount[0])))
        return e;
    if ((e = vda_ans4_3_4(w.answers[0], w.answerCount[0], w.chars, w.p, f, own, &w.answers[1],
                          &w.answerCount[1])))
        return e;
    if ((e = vda_ans4_4(w.answers[1], w.answerCount[1], w.chars, w.p, f, &w.answers[2], &w.answerCount[2])))
        return e;
    // The pattern is read with the same limit as the tables; a shorter one counts as unrestricted.
    std::vector<uint32_t> counts(size_t(std::max(w.p, 0)), 0);
    // Positions beyond the end of the pattern keep count 0, so the loop stops at the shorter of
    // the two lengths.
    for (int32_t i = 0; i < w.p && uint32_t(i) < w.positions; ++i)
        counts[size_t(i)] = w.counts[i];
    if ((e = vda_ans4_5(w.answers[2], w.answerCount[2], w.chars, w.p, f, own, counts.data()))) return e;
    // Alignment 0 of those left gives the new area; when none is left the string keeps the one it
    // had.
    if (w.answerCount[2] > 0) vda_NewArea(w.chars, w.p, w.answers[2], 0, f, &string->area);
    return 0;
}

template <typename Template>
int32_t verify(VUMOOCR_BITMAP** bitmap, VUMOOCR_RECOGNIZE_PARAM* param, VUMOOCR_LAYOUT_STRUCTURE* layout,
               const Template* tmpl, void* nodeSet, VUMOOCR_LOGICAL_NODE** nodes, int32_t count,
               Matcher matcher) {
    if (!layout || !bitmap || !*bitmap) return 0x20002;
    if (int32_t e = ensureImage(bitmap, param, layout)) return e;
    // Reading sets the image's recognition rectangle for a while; it is put back on every return.
    VUMOOCR_AREA* inForce =
        layout->textImage && layout->textImageParam ? &layout->textImage->area : &(*bitmap)->area;
    // Declared after ensureImage, because that call may create the image whose rectangle is saved
    // here.
    struct Restore {
        VUMOOCR_AREA* at;
        VUMOOCR_AREA saved;
        ~Restore() { *at = saved; }
    } restore{inForce, *inForce};
    // Without parameters or with an expansion of 0 the image is taken to have the page's own
    // scale.
    const int32_t f =
        layout->textImageParam && layout->textImageParam->expand > 0 ? layout->textImageParam->expand : 1;
    const auto* set = static_cast<const VUMOOCR_LOGICAL_TREE*>(nodeSet);
    for (int32_t n = 0; nodes && n < count; ++n) {
        VUMOOCR_LOGICAL_NODE* node = nodes[n];
        if (!node) continue;
        // The template is searched once per node and the result shared by the node's strings.
        const MetaStrings meta = metaOf(tmpl, node->metaNodeId);
        if (!meta.found || meta.strings.empty()) continue;
        for (int32_t s = 0; node->strings && s < node->stringCount; ++s) {
            VUMOOCR_LOGICAL_STRING* string = node->strings[s];
            // Negative numbers mean that the string has no place in the template. They must be
            // refused before the casts to size_t below, which would turn -1 into a huge index.
            if (!string || string->metaStringNo < 0 || string->metaItemNo < 0 || string->areaFlag != 0)
                continue;
            if (size_t(string->metaStringNo) >= meta.strings.size()) continue;
            const auto& cands = meta.strings[size_t(string->metaStringNo)];
            // A string whose item has no candidate in the template is passed over and keeps its
            // area.
            if (size_t(string->metaItemNo) >= cands.size()) continue;
            if (int32_t e = checkString(layout->textImage, param, layout, set, string,
                                        cands[size_t(string->metaItemNo)], f, matcher))
                return e;
        }
    }
    return 0;
}

} // namespace

extern "C" {

int32_t vda_VerifyDataArea(VUMOOCR_BITMAP** bitmap, VUMOOCR_RECOGNIZE_PARAM* param,
                           VUMOOCR_LAYOUT_STRUCTURE* layout, VUMOOCR_KEYWORD* tmpl, void* nodeSet,
                           VUMOOCR_LOGICAL_NODE** nodes, int32_t count) {
    // Keyword templates are aligned by the lattice matcher, while the second entry uses the one
    // that matches areas directly; both fit the Matcher signature.
    return verify(bitmap, param, layout, tmpl, nodeSet, nodes, count, ltc_matching_area_regular_expression);
}

int32_t vda_VerifyDataArea_ver2(VUMOOCR_BITMAP** bitmap, VUMOOCR_RECOGNIZE_PARAM* param,
                                VUMOOCR_LAYOUT_STRUCTURE* layout, VUMOOCR_META_LOGICAL_STRUCTURE* tmpl,
                                void* nodeSet, VUMOOCR_LOGICAL_NODE** nodes, int32_t count) {
    return verify(bitmap, param, layout, tmpl, nodeSet, nodes, count, matching_area_regular_expression);
}

int32_t vumo_ocr_verify_data_area(VUMOOCR_BITMAP** bitmap, VUMOOCR_RECOGNIZE_PARAM* param,
                                  VUMOOCR_LAYOUT_STRUCTURE* layout, VUMOOCR_KEYWORD* tmpl, void* nodeSet,
                                  VUMOOCR_LOGICAL_NODE** nodes, int32_t count) {
    // Holds the engine mutex for the whole call. The inner vda_VerifyDataArea does not take it, so
    // its direct callers must do their own locking, as the image's rectangle changes during the
    // run.
    glyphread::EntryLock lock(glyphread::engineMutex());
    return vda_VerifyDataArea(bitmap, param, layout, tmpl, nodeSet, nodes, count);
}

} // extern "C"
