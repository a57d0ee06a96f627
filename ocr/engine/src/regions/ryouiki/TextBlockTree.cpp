// The recognised-seed text-block tree: seeds grown while recognition finds a better character and
// kept when it is printed type, lines from pixel profiles, blocks divided and united, hand-written
// lines set apart.
#include "regions/ryouiki/TextBlockTree.h"

#include "glyphread/Memory.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <unordered_set>
#include <vector>

namespace {

// Upper limit on the growth steps of a seed; as each step adds one base, a character tried in
// CreateFirstMojiWith has at most ten.
constexpr int kStages = 10;
constexpr int kCandidates = 10;

bool failed(uint32_t status) {
    return !recognitionSucceeded(status);
}

Element* firstLine(const Element* b) {
    return b->child.count ? b->child.items[0] : nullptr;
}

// Stops at the first failure, so the set may then have lost only some of the character's bases.
int removeCharacterBases(Elemset* set, const Element* character) {
    for (uint16_t b = 0; b < character->child.count; ++b)
        if (SubElemset(set, character->child.items[b])) return 1;
    return 0;
}

// One growth step: the candidates read for it and a copy of the seed as it then stood, so that the
// best step can be looked up after growth has gone past it.
struct Stage {
    VUMOOCR_CAND cands[kCandidates];
    Element* copy = nullptr;
};

// The copies share their bases with the caller's base set, so the bases are kept and only the
// structure above them is freed.
void freeStages(Stage* stages, int n) {
    for (int i = 0; i < n; ++i)
        FreeElementMemory(stages[i].copy, ELEM_BASE);
}

// Only wraps the caller's array, which must have room for kCandidates entries and outlive the
// returned buffer.
VUMOOCR_ONECHAR bufferOf(VUMOOCR_CAND* cands) {
    VUMOOCR_ONECHAR one{};
    one.count = kCandidates;
    one.cands = cands;
    return one;
}

bool isSeparatorResult(const VUMOOCR_CHAR& c) {
    return c.cand[0].code == 0xFFFE && c.cand[0].distance == 1;
}

// A space that text forming put between words stands for no ink: no sign of printed type.
bool isSpaceResult(const VUMOOCR_CHAR& c) {
    return c.cand[0].code == 0x0020 || c.cand[0].code == 0x8140;
}

// Moves every element of a local set to the end of the block set; when memory runs out the ones not
// moved are freed, so nothing is held twice.
int appendAll(Elemset* blocks, Elemset* local) {
    int rc = 0;
    for (uint16_t i = 0; i < local->count; ++i) {
        if (rc == 0 && AddElemset(blocks, local->items[i]) == 0) continue;
        rc = 1;
        FreeElementMemory(local->items[i], ELEM_BASE);
    }
    // The elements now belong to the block set or are freed, so the local set is emptied without
    // touching them and a later clean-up finds nothing in it.
    ZeroElemset(local);
    return rc;
}

} // namespace

extern "C" {

uint32_t RecogTextBlockChar(const VUMOOCR_IMAGE* source, int scale, const Element* e, TbTextResult* result,
                            const TbArea* context) {
    // Cleared before anything can fail, so FreeTextResult may be called after every outcome.
    result->chars = nullptr;
    result->count = 0;
    // MapToRecognitionSource takes the source and scale from the context, so a copy carries the
    // ones passed in here.
    TbArea where = *context;
    where.source = source;
    where.scale = scale;
    TbRect r{};
    // Status 9 means that the element falls outside the source, which is this function's own
    // answer and not one from the recogniser.
    if (MapToRecognitionSource(&where, TbRect{e->xs, e->ys, e->xe, e->ye}, &r)) return 9;
    // The same condition decides in MapToRecognitionSource whether the rectangle is scaled. Image
    // and rectangle must agree: a rectangle left unmapped indexes the area image.
    const VUMOOCR_IMAGE& from = source && scale != 0 ? *source : context->image;
    VUMOOCR_IMAGE image{};
    image.resolution = from.resolution;
    image.rowBytes = from.rowBytes;
    image.rows = from.rows;
    image.bits = from.bits;
    image.area = VUMOOCR_AREA{r.xs, r.ys, r.xe, r.ye};
    VUMOOCR_PARAM param{};
    param.mode = 2;
    param.category = 0x1FFFF;
    VUMOOCR_RESULT_SIZE size{};
    // Recognition takes two calls: this one runs it and reports the number of characters, and
    // vumo_ocr_result then fills an array of that size. Only the low 16 bits are used as the
    // status.
    const uint32_t rc = vumo_ocr_text(&size, image, param) & 0xFFFF;
    if (rc != 0) return rc;
    // Nothing read is a success with a null array and count 0.
    if (size.charCount == 0) return 0;
    result->chars = static_cast<VUMOOCR_CHAR*>(GR_MALLOC(sizeof(VUMOOCR_CHAR) * size.charCount));
    if (!result->chars) return 1;
    std::memset(result->chars, 0, sizeof(VUMOOCR_CHAR) * size.charCount);
    VUMOOCR_RESULT out{};
    out.chars = result->chars;
    out.charCount = size.charCount;
    // The count is still 0 here and the array is released, so a failed fetch leaves an empty
    // result.
    if (const uint32_t fetched = vumo_ocr_result(&out) & 0xFFFF) {
        FreeTextResult(result);
        return fetched;
    }
    result->count = size.charCount;
    return 0;
}

// Clearing the pointer makes a second call harmless.
void FreeTextResult(TbTextResult* result) {
    if (result->chars) GR_FREE(result->chars);
    result->chars = nullptr;
    result->count = 0;
}

int CreateFirstMoji(Element* seed, Elemset* bases, const Elemset* separators, const VUMOOCR_IMAGE* source,
                    int scale, VUMOOCR_CAND* best, const TbArea* context) {
    return CreateFirstMojiWith(seed, bases, separators, source, scale, best, context, RecogChar);
}

// Grows a working copy of the seed by one base at a time, has each state recognised, and remembers
// the one with the smallest distance. The seed itself changes only at the end, when the winning
// state is printed type. best is set even when it is not, so the caller has to test it with
// dd_is_katsuji.
int CreateFirstMojiWith(Element* seed, Elemset* bases, const Elemset* separators, const VUMOOCR_IMAGE* source,
                        int scale, VUMOOCR_CAND* best, const TbArea* context, TbCharRecogniser recognise) {
    best->code = 0;
    best->distance = 0xFFFF;
    Element* line = firstLine(seed);
    // A seed without a base is not an error; best keeps code 0 and distance 0xFFFF.
    if (!line || line->child.count == 0 || line->child.items[0]->child.count == 0) return 0;
    Element* seedBase = line->child.items[0]->child.items[0];
    Element* w = nullptr;
    if (CopyDanset(&w, seed)) return 1;
    // Flag 0 marks the bases already taken into the character; the rest are reset to 1, as earlier
    // seeds leave their marks behind.
    InitElemsetFlag(bases, 1);
    seedBase->flag = 0;
    Stage stages[kStages];
    int made = 0, bestStage = 0;
    uint32_t bestDistance = 0xFFFF;
    int rc = 0;
    for (int k = 0; k < kStages; ++k) {
        VUMOOCR_ONECHAR one = bufferOf(stages[k].cands);
        std::memset(stages[k].cands, 0, sizeof stages[k].cands);
        const uint32_t status = recognise(source, scale, w, &one, context);
        if (failed(status)) {
            rc = int(status);
            break;
        }
        if (CopyDanset(&stages[k].copy, w)) {
            rc = 1;
            break;
        }
        // Raised only once the copy exists, so that the search for the best stage and the clean-up
        // see complete stages.
        made = k + 1;
        // The strict comparison gives a tie to the earlier stage: distances 900, 420, 420, 700
        // pick stage 1, which holds two bases.
        if (stages[k].cands[0].distance < bestDistance) {
            bestStage = k;
            bestDistance = stages[k].cands[0].distance;
        }
        // The nearest base is looked up from the untouched seed and not from the grown copy, so
        // the search stays centred on the starting base.
        const int near = GetNearElemIndex(seed, bases, TB_CENTRE);
        if (near < 0 || !IsSingleElemset(bases->items[near])) break;
        if ((rc = AddBaseToDanAsBase(w, 0, bases, near, separators)) != 0) break;
        bases->items[near]->flag = 0;
    }
    if (rc == 0 && made > 0) {
        // Growth may have gone past the best stage. Resetting the flags releases the bases that
        // only the later stages had taken.
        InitElemsetFlag(bases, 1);
        seedBase->flag = 0;
        const VUMOOCR_CAND top = stages[bestStage].cands[0];
        if (dd_is_katsuji(top.code, top.distance) == 1) {
            const Element* bl = firstLine(stages[bestStage].copy);
            const Element* c = bl && bl->child.count ? bl->child.items[0] : nullptr;
            // Starts at 1 because the seed already has its own base at position 0. The other bases
            // are added through a set of one, so index 0 always names the right one.
            for (uint16_t b = 1; c && rc == 0 && b < c->child.count; ++b) {
                Element* base = c->child.items[b];
                Elemset one{1, &base};
                rc = AddBaseToDanAsBase(seed, 0, &one, 0, separators);
                base->flag = 0;
            }
        }
        *best = top;
    }
    freeStages(stages, made);
    FreeElementMemory(w, ELEM_BASE);
    return rc;
}

} // extern "C"

namespace {

// Looks for the very same element, by address, in each character of each line of the blocks.
bool heldByCharacter(const Elemset* blocks, const Element* base) {
    for (uint16_t i = 0; i < blocks->count; ++i)
        for (uint16_t l = 0; l < blocks->items[i]->child.count; ++l) {
            const Element* line = blocks->items[i]->child.items[l];
            for (uint16_t m = 0; m < line->child.count; ++m) {
                const Elemset& kids = line->child.items[m]->child;
                for (uint16_t b = 0; b < kids.count; ++b)
                    if (kids.items[b] == base) return true;
            }
        }
    return false;
}

// Bases a re-cut seed gave up: freed unless a character of an earlier block still holds one, which
// then stays in the base set so that it keeps an owner.
int settleRetired(Elemset* retired, Elemset* blocks, Elemset* bases) {
    int rc = 0;
    for (uint16_t i = 0; i < retired->count; ++i) {
        Element* b = retired->items[i];
        if (!heldByCharacter(blocks, b)) {
            // No character refers to it any more and it has already left the base set, so this is
            // its last holder.
            DelElement(b);
        } else if (AddElemset2(bases, b)) {
            rc = 1;
        }
    }
    ZeroElemset(retired);
    return rc;
}

// The seed re-cut; the bases it gives up go to retired, or are freed at once without it.
int recutSeed(Element* seed, Elemset* bases, Elemset* remaining, const Elemset* separators,
              const VUMOOCR_IMAGE* source, int scale, const TbArea* context, const TbParams* params,
              VUMOOCR_CAND* best, Elemset* retired) {
    // Reads the seed's rectangle as running text and replaces its single character by characters
    // built from the returned boxes. The old character is set aside until the outcome is known: if
    // no box becomes a character, or a step of the building fails, it is put back.
    TbTextResult text{};
    if (const uint32_t status = RecogTextBlockChar(source, scale, seed, &text, context); failed(status))
        return int(status);
    Element* line = firstLine(seed);
    if (!line || line->child.count == 0) {
        FreeTextResult(&text);
        return 0;
    }
    Element* m = line->child.items[0];
    if (SubElemset(&line->child, m)) {
        FreeTextResult(&text);
        return 1;
    }
    // The rectangles described the character just taken out, so they are cleared before new ones
    // are added; the branch that restores it has AreaElement set them again.
    for (Element* e : {line, seed})
        e->xs = e->ys = e->xe = e->ye = 0;
    Elemset fresh;
    InitElemset(&fresh);
    int rc = 0;
    // Undoes MapToRecognitionSource: with area.xs 21 the origin is 16, and a left edge of 42 at
    // scale 2 becomes 42 / 2 - 16 = 5.
    const int64_t x0 = context->area.xs & ~7, y0 = context->area.ys;
    const bool mapped = source && scale != 0;
    for (uint16_t i = 0; rc == 0 && i < text.count; ++i) {
        const VUMOOCR_CHAR& c = text.chars[i];
        if (isSeparatorResult(c)) continue;
        int64_t xs = c.rect.left, ys = c.rect.top, xe = c.rect.right, ye = c.rect.bottom;
        if (mapped) {
            xs = xs / scale - x0, ys = ys / scale - y0, xe = xe / scale - x0, ye = ye / scale - y0;
        }
        // Skips empty boxes, boxes outside the 16-bit range and specks below the noise size in
        // both directions. The check has to come before the casts to uint16_t below, which would
        // wrap a negative value to a large one.
        if (xe < xs || ye < ys || xs == xe || ys == ye || xs < 0 || ys < 0 || xe > 0xFFFF || ye > 0xFFFF ||
            (ye - ys < params->remove_noise_size && xe - xs < params->remove_noise_size))
            continue;
        Element* base = CreateElementRect(ELEM_BASE, ELEM_FREE, 0, uint16_t(xs), uint16_t(ys), uint16_t(xe),
                                          uint16_t(ye));
        // Until the base is in fresh nothing else owns it, so a failed append has to delete it
        // here.
        if (!base || AddElemset(&fresh, base)) {
            DelElement(base);
            rc = 1;
            break;
        }
        // AddBaseToDanAsMoji may succeed without adding a character, so only a grown count lets
        // this result set best. With several printed results the last one stays.
        const uint16_t before = line->child.count;
        rc = AddBaseToDanAsMoji(seed, &fresh, fresh.count - 1, separators);
        if (rc == 0 && line->child.count > before && dd_is_katsuji(c.cand[0].code, c.cand[0].distance) == 1)
            *best = c.cand[0];
    }
    FreeTextResult(&text);
    if (rc == 0 && line->child.count > 0) {
        // The old bases must leave both sets before they are freed or retired, or the sets would
        // point at dead elements.
        if (removeCharacterBases(bases, m) || removeCharacterBases(remaining, m)) rc = 1;
        // An earlier block may share these bases, so with a retired list they are only noted down
        // and settleRetired decides about them later.
        for (uint16_t b = 0; rc == 0 && retired && b < m->child.count; ++b)
            if (AddElemset2(retired, m->child.items[b])) rc = 1;
        // With keepKind -1 the bases go together with the character. After an error, or when they
        // were handed to retired, they must survive.
        FreeElementMemory(m, rc == 0 && !retired ? -1 : ELEM_BASE);
        m = nullptr;
        // The new bases join the base set, which owns them from here on, and also the remaining
        // list, so that they get their turn as seeds.
        for (uint16_t i = 0; rc == 0 && i < fresh.count; ++i)
            if (AddElemset(bases, fresh.items[i]) || AddElemset(remaining, fresh.items[i])) rc = 1;
        // Only the list is emptied, since its elements have passed to the base set.
        ZeroElemset(&fresh);
    } else {
        // The structure made from the results goes; the seed keeps its own character.
        for (uint16_t i = 0; i < line->child.count; ++i)
            FreeElementMemory(line->child.items[i], ELEM_BASE);
        ZeroElemset(&line->child);
        // The new characters were freed without their bases, so fresh is still the owner and the
        // bases are deleted exactly once.
        DelElemset(&fresh);
        if (AddElemset(&line->child, m)) {
            FreeElementMemory(m, ELEM_BASE);
            return 1;
        }
        AreaElement(line);
        AreaElement(seed);
    }
    return rc;
}

} // namespace

extern "C" {

// Works without a retired list, so the bases given up are freed at once. No character other than
// the seed's may hold them when this is called.
int CreateFirstMoji_TB(Element* seed, Elemset* bases, Elemset* remaining, const Elemset* separators,
                       const VUMOOCR_IMAGE* source, int scale, const TbArea* context, const TbParams* params,
                       VUMOOCR_CAND* best) {
    return recutSeed(seed, bases, remaining, separators, source, scale, context, params, best, nullptr);
}

} // extern "C"

namespace {

// The scripts that the accepted seeds were read as.
struct SeedScripts {
    // Seeds of neither script are left out of both counts. 18 Latin against 2 others passes, as 18
    // >= 9 * 2, while 17 against 2 does not.
    int latin = 0, other = 0;
    // Nine in ten or more of the seeds read as letters were read as Latin ones (a stroke such as
    // l is now and then read as a kanji of one stroke).
    bool latinOnly() const { return latin > 0 && latin >= 9 * other; }
};

// Turns bases into blocks. Each remaining base is tried as a seed; one read as printed type grows
// into a block, and the characters of that block in turn start further blocks. Bases that end up
// in no character get a block of their own, after which meeting blocks are united and overlapping
// ones divided.
int createDanset(Elemset* blocks, Elemset* bases, const Elemset* separators, const VUMOOCR_IMAGE* source,
                 int scale, const TbArea* context, const TbParams* params, Elemset* retired,
                 SeedScripts* scripts) {
    if (bases->count > 1) std::qsort(bases->items, bases->count, sizeof(Element*), Compare_LeftUp);
    Elemset remaining, leftOver;
    InitElemset(&remaining);
    InitElemset(&leftOver);
    // Blocks from an earlier run go, but their bases stay, as they belong to the base set.
    FreeElemsetMemory(blocks, ELEM_BASE);
    // A list of seeds still to be tried. It can shrink while the base set goes on holding the
    // bases, which growing blocks may still take up.
    int rc = CopyElemset(bases, &remaining);
    InitElemsetFlag(bases, 1);
    for (int k = 0; rc == 0 && k < remaining.count;) {
        Element* s = CreateSingleDanFromBase(remaining.items[k]);
        if (!s) {
            rc = 1;
            break;
        }
        VUMOOCR_CAND best{};
        rc = CreateFirstMoji(s, bases, separators, source, scale, &best, context);
        // The second attempt, as running text, is made only when growing base by base found no
        // printed type.
        if (rc == 0 && dd_is_katsuji(best.code, best.distance) != 1)
            rc = recutSeed(s, bases, &remaining, separators, source, scale, context, params, &best, retired);
        if (rc != 0 || dd_is_katsuji(best.code, best.distance) != 1) {
            // The rejected seed loses only its structure. Its base remains available to other
            // blocks and, failing that, gets a block of its own near the end.
            FreeElementMemory(s, ELEM_BASE);
            if (rc == 0) ++k;
            continue;
        }
        const ryouiki::SeedScript script = ryouiki::seedScript(best.code);
        if (scripts) {
            scripts->latin += script == ryouiki::SeedScript::Latin ? 1 : 0;
            scripts->other += script == ryouiki::SeedScript::Other ? 1 : 0;
        }
        // A block grown from a Latin letter or digit, and its spawn, grow as Latin print.
        const bool latinGrowth = context->latinOnly || script == ryouiki::SeedScript::Latin;
        const uint16_t before = remaining.count;
        if ((rc = ryouiki::createDan(s, bases, separators, params, latinGrowth)) != 0 ||
            (rc = AddElemset(blocks, s)) != 0) {
            // The seed is freed only while the block set does not hold it yet; otherwise the set's
            // owner would free it a second time.
            if (blocks->count == 0 || blocks->items[blocks->count - 1] != s) FreeElementMemory(s, ELEM_BASE);
            break;
        }
        int spawned = 1;
        // Blocks appended inside the loop are visited as well, so growth spreads from block to
        // block until no unknown character is left or the limit is reached.
        for (uint16_t bi = uint16_t(blocks->count - 1); rc == 0 && bi < blocks->count; ++bi) {
            const Element* line = firstLine(blocks->items[bi]);
            for (uint16_t mi = 0; rc == 0 && line && mi < line->child.count; ++mi) {
                const Element* m = line->child.items[mi];
                if ((rc = removeCharacterBases(&remaining, m)) != 0) break;
                // Past the limit no new blocks start, but the loop goes on, because the
                // characters' bases still have to leave the remaining list.
                if (spawned > params->max_danset_num) continue;
                // A character that already heads a block has been grown from. Without this check
                // two blocks containing each other's characters would go on spawning new ones up
                // to the limit.
                bool known = false;
                for (uint16_t o = 0; !known && o < blocks->count; ++o) {
                    const Element* ol = firstLine(blocks->items[o]);
                    known = ol && ol->child.count && IsSameMoji(ol->child.items[0], m);
                }
                if (known) continue;
                // Each growth starts from a clean state in which only the bases of its own
                // starting character are taken.
                InitElemsetFlag(bases, 1);
                for (uint16_t b = 0; b < m->child.count; ++b)
                    m->child.items[b]->flag = 0;
                Element* grown = CreateSingleDanFromMoji(m);
                if (!grown) {
                    rc = 1;
                    break;
                }
                if ((rc = ryouiki::createDan(grown, bases, separators, params, latinGrowth)) != 0 ||
                    (rc = AddElemset(blocks, grown)) != 0) {
                    FreeElementMemory(grown, ELEM_BASE);
                    break;
                }
                line = firstLine(blocks->items[bi]);
                ++spawned;
            }
        }
        // The seed's own base always leaves the remaining list, so the same index moves on.
        if (rc == 0 && remaining.count == before) ++k;
    }
    // What remains after taking out the bases of all characters are those that no block took in.
    if (rc == 0) rc = CopyElemset(bases, &leftOver);
    for (uint16_t i = 0; rc == 0 && i < blocks->count; ++i) {
        const Element* line = firstLine(blocks->items[i]);
        for (uint16_t m = 0; rc == 0 && line && m < line->child.count; ++m)
            rc = removeCharacterBases(&leftOver, line->child.items[m]);
    }
    while (rc == 0 && leftOver.count > 0) {
        Element* base = leftOver.items[0];
        if (Element* one = CreateSingleDanFromBase(base)) {
            if (AddElemset(blocks, one)) {
                FreeElementMemory(one, ELEM_BASE);
                rc = 1;
            }
        }
        if (rc == 0 && SubElemset(&leftOver, base)) rc = 1;
    }
    if (rc == 0) rc = UniteDanset(blocks, params);
    // The union melts each block with the blocks that meet it, in order. In Latin print a tall
    // letter beside short ones (f before ox) often stays a block of its own, as no window of its
    // neighbours reaches its ascender; the block of its row and of the rows below comes to meet it
    // only after the letter's turn has passed. Left so, the division of overlapping blocks that
    // follows cuts the large block apart around the letter. Latin areas are united again until no
    // block meets another.
    const bool latin = context->latinOnly || (scripts && scripts->latinOnly());
    // Starting from 0 ensures a first pass over a set that has blocks. With 7 blocks, a pass that
    // leaves 5 is followed by another; if that one also leaves 5, the loop ends.
    for (uint16_t n = 0; rc == 0 && latin && n != blocks->count;) {
        n = blocks->count;
        rc = UniteDanset(blocks, params);
    }
    if (rc == 0) rc = DivideDanset_OverlapEtcsetOrOtherDan(blocks, separators);
    // Both lists only refer to bases owned elsewhere, so they are emptied without freeing any
    // element.
    ZeroElemset(&remaining);
    ZeroElemset(&leftOver);
    return rc;
}

int createDansetSettled(Elemset* blocks, Elemset* bases, const Elemset* separators,
                        const VUMOOCR_IMAGE* source, int scale, const TbArea* context, const TbParams* params,
                        SeedScripts* scripts) {
    Elemset retired;
    InitElemset(&retired);
    // Retired bases are settled only after the blocks are final, because the blocks decide which
    // of them are still held. This happens after an error too, or those bases would be lost; the
    // first error is the one returned.
    const int rc = createDanset(blocks, bases, separators, source, scale, context, params, &retired, scripts);
    const int settled = settleRetired(&retired, blocks, bases);
    return rc != 0 ? rc : settled;
}

} // namespace

extern "C" {

// Counts no scripts, so the repeated union for Latin print depends on context->latinOnly alone.
int CreateDanset(Elemset* blocks, Elemset* bases, const Elemset* separators, const VUMOOCR_IMAGE* source,
                 int scale, const TbArea* context, const TbParams* params) {
    return createDansetSettled(blocks, bases, separators, source, scale, context, params, nullptr);
}

// Puts all characters of the block into one long line of a new block and lets CreateGyouset cut it
// into lines afresh. The characters are moved, not copied, so on success d is left without
// children; the caller still has to free d itself.
int CreateAgain_Gyou(Elemset* blocks, Element* d, Elemset* bases, uint8_t direction, const TbArea* context,
                     const TbParams* params) {
    Element* p = CreateElement(ELEM_DAN, ELEM_FREE, 0);
    Element* q = CreateElement(ELEM_GYOU, ELEM_FREE, 0);
    if (!p || !q || AddElemset(&p->child, q)) {
        DelElement(p);
        DelElement(q);
        return 1;
    }
    // CreateGyouset gets only this block's bases, so the lines of one block are not formed from
    // the ink of another.
    Elemset localBases, localBlocks;
    InitElemset(&localBases);
    InitElemset(&localBlocks);
    int rc = 0;
    // During this loop the characters hang in both the old lines and the new one. The old lines
    // are taken apart only when everything has been gathered, so a failure leaves d whole.
    for (uint16_t l = 0; rc == 0 && l < d->child.count; ++l) {
        Element* line = d->child.items[l];
        for (uint16_t m = 0; rc == 0 && m < line->child.count; ++m) {
            Element* c = line->child.items[m];
            rc = AddElemset(&q->child, c);
            for (uint16_t b = 0; rc == 0 && b < c->child.count; ++b)
                if (AddElemset2(&localBases, c->child.items[b]) || SubElemset(bases, c->child.items[b]))
                    rc = 1;
        }
    }
    if (rc == 0) {
        for (uint16_t l = 0; l < d->child.count; ++l) {
            // The child set is emptied before the line is deleted, so that the characters, now
            // held by the new line, survive.
            ZeroElemset(&d->child.items[l]->child);
            DelElement(d->child.items[l]);
        }
        ZeroElemset(&d->child);
        AreaElement(q);
        AreaElement(p);
        SetDanParam(p, 0);
        rc = AddElemset(&localBlocks, p);
        if (rc) FreeElementMemory(p, ELEM_BASE);
        p = nullptr;
    } else {
        ZeroElemset(&q->child); // the characters are still the old lines'
        DelElement(q);
        ZeroElemset(&p->child);
        DelElement(p);
    }
    if (rc == 0) rc = CreateGyouset(&localBlocks, &localBases, direction, context, params);
    // The bases go back to the caller's set after a failure as well, and the first error is kept.
    for (uint16_t i = 0; i < localBases.count; ++i)
        if (AddElemset2(bases, localBases.items[i]) && rc == 0) rc = 1;
    ZeroElemset(&localBases);
    if (rc == 0) rc = appendAll(blocks, &localBlocks);
    // After a complete hand-over the set is empty; this frees blocks only when an earlier step
    // failed.
    FreeElemsetMemory(&localBlocks, ELEM_BASE);
    return rc;
}

namespace {

// Unlike CreateAgain_Gyou, this keeps nothing but the bases: the old lines and characters are
// thrown away and the blocks are built anew from recognition.
int createAgain(Elemset* blocks, Element* e, Elemset* bases, const Elemset* separators, bool withLines,
                uint8_t direction, const TbArea* context, const TbParams* params) {
    Elemset localBases, localBlocks;
    InitElemset(&localBases);
    InitElemset(&localBlocks);
    int rc = 0;
    for (uint16_t l = 0; rc == 0 && l < e->child.count; ++l)
        for (uint16_t m = 0; rc == 0 && m < e->child.items[l]->child.count; ++m) {
            const Element* c = e->child.items[l]->child.items[m];
            for (uint16_t b = 0; rc == 0 && b < c->child.count; ++b)
                if (AddElemset2(&localBases, c->child.items[b]) || SubElemset(bases, c->child.items[b]))
                    rc = 1;
        }
    if (rc == 0) {
        // The bases are held in the local set by now, so the structure above them can go.
        FreeElemsetMemory(&e->child, ELEM_BASE);
        rc = CreateDanset(&localBlocks, &localBases, separators, context->source, context->scale, context,
                          params);
    }
    if (rc == 0 && withLines) rc = CreateGyouset(&localBlocks, &localBases, direction, context, params);
    // CreateDanset may have exchanged bases while re-cutting a seed, so the ones given back need
    // not be those taken out above.
    for (uint16_t i = 0; i < localBases.count; ++i)
        if (AddElemset2(bases, localBases.items[i]) && rc == 0) rc = 1;
    ZeroElemset(&localBases);
    if (rc == 0) rc = appendAll(blocks, &localBlocks);
    FreeElemsetMemory(&localBlocks, ELEM_BASE);
    return rc;
}

} // namespace

int CreateAgain_DanGyou(Elemset* blocks, Element* e, Elemset* bases, const Elemset* separators,
                        uint8_t direction, const TbArea* context, const TbParams* params) {
    return createAgain(blocks, e, bases, separators, true, direction, context, params);
}

// The direction is passed as 0 but not used, since lines are not formed here.
int CreateAgain_Dan(Elemset* blocks, Element* e, Elemset* bases, const Elemset* separators,
                    const TbArea* context, const TbParams* params) {
    return createAgain(blocks, e, bases, separators, false, 0, context, params);
}

namespace {

// The pieces split off at oldCount and after leave the set; the divided block and then each piece are
// rebuilt, the block's lines alone or blocks and lines from the bases when withLines, else every one
// of them as blocks from its bases.
int rebuildDivided(Elemset* blocks, Elemset* bases, int index, int oldCount, const Elemset* separators,
                   bool withLines, uint8_t direction, const TbArea* context, const TbParams* params) {
    Elemset pieces;
    InitElemset(&pieces);
    int rc = 0;
    // Each removal moves the next piece to oldCount, so the same position is read until the set is
    // back to its old length.
    while (rc == 0 && blocks->count > oldCount) {
        Element* piece = blocks->items[oldCount];
        if (AddElemset(&pieces, piece) || SubElemset(blocks, piece)) rc = 1;
    }
    // The divided block stood before the pieces, so taking them out has not changed its index. Its
    // rebuilt form is appended at the end of the set, and another block may then stand at this
    // index.
    Element* d = rc == 0 && index < blocks->count ? blocks->items[index] : nullptr;
    if (d && SubElemset(blocks, d)) rc = 1;
    if (rc == 0 && d)
        rc = withLines ? CreateAgain_Gyou(blocks, d, bases, direction, context, params)
                       : CreateAgain_Dan(blocks, d, bases, separators, context, params);
    for (uint16_t i = 0; rc == 0 && i < pieces.count; ++i)
        rc = withLines
                 ? CreateAgain_DanGyou(blocks, pieces.items[i], bases, separators, direction, context, params)
                 : CreateAgain_Dan(blocks, pieces.items[i], bases, separators, context, params);
    // The rebuild has emptied the block or, after a failure, left it with characters. Both cases
    // are covered by freeing it without its bases, which the base set holds.
    if (d) FreeElementMemory(d, ELEM_BASE);
    FreeElemsetMemory(&pieces, ELEM_BASE);
    return rc;
}

} // namespace

int DividedDan_CreateAgainDanGyou(Elemset* blocks, Elemset* bases, int index, int oldCount,
                                  const Elemset* separators, uint8_t direction, const TbArea* context,
                                  const TbParams* params) {
    return rebuildDivided(blocks, bases, index, oldCount, separators, true, direction, context, params);
}

int DividedDan_CreateAgainDan(Elemset* blocks, Elemset* bases, int index, int oldCount,
                              const Elemset* separators, const TbArea* context, const TbParams* params) {
    return rebuildDivided(blocks, bases, index, oldCount, separators, false, 0, context, params);
}

// Works on the block at i until a whole round of divisions and unions changes nothing, and only
// then moves on. The steps report what they did solely through the number of blocks: more means
// pieces were split off, fewer means blocks were united.
int UniteOrDivideDanset(Elemset* blocks, Elemset* bases, const Elemset* separators, uint8_t direction,
                        const TbArea* context, const TbParams* params) {
    int i = 0, rounds = 0;
    // A division can undo a union and the other way round, so the rounds are limited: with 10
    // blocks an index gets 4 * 10 + 4 = 44 of them.
    while (i < blocks->count) {
        // One index may be reworked many times; after four rounds per block the pass moves on.
        if (++rounds > 4 * int(blocks->count) + 4) {
            ++i;
            rounds = 0;
            continue;
        }
        const int n = blocks->count;
        if (const int rc = DivideDanset_OverlapEtcset(blocks, blocks->items[i], separators)) return rc;
        if (blocks->count == n) {
            if (const int rc = DivideDanset_OverlapDanset(blocks, blocks->items[i], separators, params))
                return rc;
            // Blocks have gone, so another one may stand at i; the round starts again with the
            // same index.
            if (blocks->count < n) continue;
            if (blocks->count == n) {
                if (const int rc = UniteDanset_NearDan(blocks, blocks->items[i], separators, params))
                    return rc;
                if (blocks->count != n) continue;
                const int m = blocks->count;
                if (const int rc =
                        UniteDanset_SingleDan(blocks, blocks->items[i], separators, direction, params))
                    return rc;
                // Only here have all four steps left the set alone, so the block is finished.
                if (blocks->count == m) {
                    ++i;
                    rounds = 0;
                }
                continue;
            }
        }
        // The pieces were appended from position n on, which is why n is passed as the old count.
        // Pieces and divided block are rebuilt because their lines no longer fit the cut shape.
        if (blocks->count > n) {
            if (const int rc = DividedDan_CreateAgainDanGyou(blocks, bases, i, n, separators, direction,
                                                             context, params))
                return rc;
        }
    }
    return 0;
}

// Takes out the lines in which no printed type can be found and leaves a handwritten element with
// the same area for each. A line is tested character by character, then as a whole; one printed
// result is enough to keep it.
int DistinctionHandOrType(Elemset* blocks, Elemset* handwritten, Elemset* bases, const TbArea* context) {
    auto* cands = static_cast<VUMOOCR_CAND*>(GR_MALLOC(sizeof(VUMOOCR_CAND) * kCandidates));
    if (!cands) return 1;
    int rc = 0;
    for (uint16_t bi = 0; rc == 0 && bi < blocks->count;) {
        Element* b = blocks->items[bi];
        for (uint16_t li = 0; rc == 0 && li < b->child.count;) {
            Element* l = b->child.items[li];
            bool printed = false;
            for (uint16_t m = 0; !printed && m < l->child.count; ++m) {
                VUMOOCR_ONECHAR one = bufferOf(cands);
                std::memset(cands, 0, sizeof(VUMOOCR_CAND) * kCandidates);
                const uint32_t status =
                    RecogChar(context->source, context->scale, l->child.items[m], &one, context);
                if (failed(status)) {
                    rc = int(status);
                    break;
                }
                const int k = dd_is_katsuji(cands[0].code, cands[0].distance);
                // A line of one character has no neighbours to confirm it, so any verdict but 0
                // keeps it, while a longer line needs a character with verdict 1.
                printed = l->child.count == 1 ? k != 0 : k == 1;
            }
            if (rc) break;
            if (!printed) {
                // The characters may have been cut wrongly, so before the line is given up it is
                // read once more as running text, with the recogniser choosing its own cuts.
                TbTextResult text{};
                const uint32_t status =
                    RecogTextBlockChar(context->source, context->scale, l, &text, context);
                if (failed(status)) {
                    rc = int(status);
                    break;
                }
                for (uint16_t i = 0; !printed && i < text.count; ++i)
                    printed = !isSeparatorResult(text.chars[i]) && !isSpaceResult(text.chars[i]) &&
                              dd_is_katsuji(text.chars[i].cand[0].code, text.chars[i].cand[0].distance) == 1;
                FreeTextResult(&text);
            }
            if (printed) {
                ++li;
                continue;
            }
            Element* hand = CreateElement(ELEM_HANDWRITTEN, ELEM_FREE, 0);
            if (!hand) {
                rc = 1;
                break;
            }
            CopyElementArea(l, hand);
            if (AddElemset(handwritten, hand)) {
                DelElement(hand);
                rc = 1;
                break;
            }
            // The bases leave the base set, then the line leaves its block, and only then is it
            // freed, so neither set keeps a pointer to it. li stays, as the next line moves into
            // its place.
            for (uint16_t m = 0; rc == 0 && m < l->child.count; ++m)
                rc = removeCharacterBases(bases, l->child.items[m]);
            if (rc == 0 && SubElemset(&b->child, l)) rc = 1;
            if (rc == 0) FreeElementMemory(l, 0);
        }
        if (rc) break;
        // A block may have lost lines, so its area, size and pitch are measured again in its own
        // direction. One without lines is removed, and bi then already points at the next block.
        if (b->child.count > 0) {
            AreaElement(b);
            SetDanParam(b, b->dir);
            ++bi;
        } else {
            if (SubElemset(blocks, b)) {
                rc = 1;
                break;
            }
            FreeElementMemory(b, ELEM_BASE);
        }
    }
    GR_FREE(cands);
    return rc;
}

namespace {

// Runs the passes in their fixed order: noise removal, blocks, lines, union and division, the
// optional split of handwriting, and the final merge. Lines and characters are listed flat only at
// the end, because the earlier passes still free and rebuild them. With all sets and pixels null
// there is nothing to do and the result is 0.
int treeExtract4(Elemset* bases, Elemset* characters, Elemset* lines, Elemset* blocks, Elemset* separators,
                 const uint8_t* pixels, const TbCall* call) {
    if (!bases && !characters && !lines && !blocks && !separators && !pixels) return 0;
    if (!bases || !characters || !lines || !blocks || !separators || !call) return 1;
    // A copy, because the pixel pointer and the Latin setting are changed below while the call
    // stays constant.
    TbArea context = call->area;
    context.image.bits = const_cast<uint8_t*>(pixels); // recognition only reads it
    const TbParams* params = &call->params;
    // Specks go first so that they never become seeds. If nothing else was in the area, it counts
    // as a success without blocks.
    int rc = RemoveNoiseBase(bases, &context.area, params);
    if (rc || bases->count == 0) return rc;
    // The area holds Latin text only when the setting says so or its seeds read as Latin.
    context.latinOnly = call->englishOnly ? 1 : 0;
    SeedScripts scripts;
    if ((rc = createDansetSettled(blocks, bases, separators, context.source, context.scale, &context, params,
                                  &scripts)))
        return rc;
    // The scripts are known only after the seeds were read, so the setting can turn on here and
    // then affects the direction and all later passes.
    if (scripts.latinOnly()) context.latinOnly = 1;
    // Rows only when the variable asks for them or the area holds Latin text only; otherwise the
    // caller's choice, so that vertical text gets its columns.
    const uint8_t direction = g_tb_only_horizon_line == 1 || context.latinOnly ? 0 : call->direction;
    if ((rc = CreateGyouset(blocks, bases, direction, &context, params))) return rc;
    if ((rc = UniteOrDivideDanset(blocks, bases, separators, direction, &context, params))) return rc;
    Elemset hand;
    InitElemset(&hand);
    // Handwriting is looked for when either the parameter or the call asks for it; the parameter
    // value 2 also keeps the result. With value 1 the found areas are dropped unless
    // outputHandText is set.
    const bool keepHand = call->outputHandText || params->use_handtype_check == 2;
    if (params->use_handtype_check != 0 || call->useHandTypeCheck) {
        rc = DistinctionHandOrType(blocks, &hand, bases, &context);
        // Without a printed line there is nothing left to merge or list, so the handwritten areas
        // become the blocks themselves or are deleted.
        if (rc == 0 && blocks->count == 0) {
            if (hand.count > 0 && keepHand) {
                rc = appendAll(blocks, &hand);
            } else {
                DelElemset(&hand);
            }
            return rc;
        }
    }
    if (rc == 0 && hand.count > 0) {
        // The handwritten areas join the separators for a while, so that mergeDanset below treats
        // them as such when it joins printed blocks.
        rc = MergeElemset(&hand, separators);
        for (uint16_t i = 0; rc == 0 && i < blocks->count;) {
            const uint16_t n = blocks->count;
            rc = DivideDanset_OverlapEtcset(blocks, blocks->items[i], &hand);
            // If the number of blocks changed, the index stays and the block now standing there is
            // checked against the handwriting again.
            if (blocks->count == n) ++i;
        }
    }
    if (rc == 0) rc = ryouiki::mergeDanset(blocks, separators, params, context.latinOnly != 0);
    if (hand.count > 0) {
        // One that cannot be taken out stays with the separators, which the caller frees.
        for (uint16_t i = 0; i < hand.count; ++i)
            if (SubElemset(separators, hand.items[i])) {
                // The separators still hold this element, so the local set has to let go of it or
                // it would be freed twice.
                hand.items[i] = nullptr;
                rc = 1;
            }
        if (rc == 0 && keepHand) {
            // Appended only after the merge, so handwritten areas are never united with printed
            // blocks.
            rc = appendAll(blocks, &hand);
        } else {
            DelElemset(&hand);
        }
    }
    if (rc) return rc;
    SetElemsetParent(blocks, nullptr);
    // Lists the lines in block order and then the characters in line order. Both sets refer to
    // elements that the blocks also hold, so each element must be freed through one of them only.
    for (uint16_t i = 0; i < blocks->count; ++i)
        if (MergeElemset(&blocks->items[i]->child, lines)) return 1;
    for (uint16_t i = 0; i < lines->count; ++i)
        if (MergeElemset(&lines->items[i]->child, characters)) return 1;
    return 0;
}

// Frees the blocks, lines and characters below the set, each once: a pass that ran out of memory
// half-way may have left one element in two places.
void freeTreeOnce(Elemset* blocks) {
    // Everything is collected before anything is deleted: an element reachable on two paths would
    // otherwise have its children read after it was freed.
    std::vector<Element*> all;
    std::unordered_set<Element*> seen;
    std::vector<Element*> todo(blocks->items, blocks->items + blocks->count);
    while (!todo.empty()) {
        Element* e = todo.back();
        todo.pop_back();
        // insert reports whether the element is new, so a second visit is dropped. Bases are
        // passed over because the caller owns them.
        if (!e || e->kind == ELEM_BASE || !seen.insert(e).second) continue;
        all.push_back(e);
        todo.insert(todo.end(), e->child.items, e->child.items + e->child.count);
    }
    for (Element* e : all)
        DelElement(e);
    ZeroElemset(blocks);
}

} // namespace

// Runs treeExtract4 and, on failure, leaves the three result sets empty. Characters and lines are
// only emptied, since their elements are freed through the blocks.
int tree_extract4(Elemset* bases, Elemset* characters, Elemset* lines, Elemset* blocks, Elemset* separators,
                  const uint8_t* pixels, const TbCall* call) {
    const int rc = treeExtract4(bases, characters, lines, blocks, separators, pixels, call);
    if (rc != 0 && blocks && lines && characters) {
        // The tree built so far goes; the bases stay with the caller.
        ZeroElemset(characters);
        ZeroElemset(lines);
        freeTreeOnce(blocks);
    }
    return rc;
}

} // extern "C"
