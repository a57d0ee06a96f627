/*
 * Reads an area with the engine, lets the region plug-in read the words again, and holds the
 * plug-in's characters in place of the engine's. The characters pass from the thread's held array
 * into coloured records owned by a domain, and from there back into a held array. Meanwhile the
 * first reading's cells, ruled lines and counts are parked outside the thread record, because the
 * plug-in's own readings use it. They must be put back before characters are stored again or an
 * error is reported.
 */
#include "text/PluginText.h"

#include "api/AreaText.h"
#include "api/Engine.h"
#include "api/RegionPlugin.h"
#include "api/Results.h"
#include "api/ThreadData.h"
#include "glyphread/Dib.h"
#include "glyphread/Memory.h"

#include <algorithm>
#include <cstring>

namespace {

void toColour(const VUMOOCR_CHAR& c, tagCharColor& k) {
    k.code = c.cand[0].code;
    k.real = c.cand[0].distance;
    // Copied byte for byte, so moreCands must keep the layout of the candidates from 1 on;
    // fromColour relies on the same match.
    std::memcpy(k.moreCands, c.cand + 1, sizeof k.moreCands);
    k.attribute = c.certainty;
    k.imageArea = c.rect;
    k.recogArea = c.rect2;
}

void fromColour(const tagCharColor& k, VUMOOCR_CHAR& c) {
    c.cand[0] = {k.code, k.real};
    std::memcpy(c.cand + 1, k.moreCands, sizeof k.moreCands);
    c.certainty = k.attribute;
    c.rect = k.imageArea;
    c.rect2 = k.recogArea;
}

// A word moved from area-buffer to image coordinates and clipped to the area; false when nothing of
// it lies inside. A word whose moved edge would reach 0xFFFF is not moved.
bool placeWord(VUMOOCR_RECOG_WORD& w, int x0, int y0, const VUMOOCR_AREA& a) {
    int l = w.left, t = w.top, r = w.right, b = w.bottom;
    // The sums are made in int, where they cannot wrap: right 65000 with x0 600 gives 65600, so
    // the word keeps its place and is only clipped.
    if (r + x0 < 0xFFFF && b + y0 < 0xFFFF) {
        l += x0, t += y0, r += x0, b += y0;
    }
    l = std::max<int>(l, a.left), t = std::max<int>(t, a.top);
    r = std::min<int>(r, a.right), b = std::min<int>(b, a.bottom);
    // Edges are inclusive, so a word clipped to a single column (l equal to r) still counts. On
    // false the word is left as it was.
    if (l > r || t > b) return false;
    w.left = static_cast<uint16_t>(l), w.top = static_cast<uint16_t>(t);
    w.right = static_cast<uint16_t>(r), w.bottom = static_cast<uint16_t>(b);
    return true;
}

} // namespace

extern "C" {

void freeCharColors(tagCharColor** colours, int32_t count) {
    if (!colours) return;
    for (int32_t i = 0; i < count; ++i)
        GR_FREE(colours[i]);
    GR_FREE(colours);
}

int32_t CopyChar2CharColor(const VUMOOCR_CHAR* chars, int32_t count, tagCharColor*** colours,
                           int32_t* colourCount) {
    if (!colours || !colourCount || count < 0 || (count > 0 && !chars)) return 1;
    tagCharColor** target = *colours;
    const bool reuse = target && *colourCount == count;
    if (!reuse) {
        // Room for at least one pointer is asked for, so a count of 0 still gives an array and
        // null can only mean that memory ran out.
        target = static_cast<tagCharColor**>(
            GR_CALLOC(static_cast<size_t>(std::max(count, 1)), sizeof(tagCharColor*)));
        if (!target) return 1;
        for (int32_t i = 0; i < count; ++i)
            if (!(target[i] = static_cast<tagCharColor*>(GR_CALLOC(1, sizeof(tagCharColor))))) {
                // Only the i records made so far exist; the caller's array has not been touched
                // yet.
                freeCharColors(target, i);
                return 1;
            }
    }
    for (int32_t i = 0; i < count; ++i)
        toColour(chars[i], *target[i]);
    if (!reuse) {
        // The old array goes only after the new one is complete, and with its own old count, which
        // is why *colourCount is still unchanged here.
        freeCharColors(*colours, *colourCount);
        *colours = target;
        *colourCount = count;
    }
    return 0;
}

int32_t CopyCharColor2Char(tagCharColor* const* colours, int32_t count, VUMOOCR_CHAR** chars,
                           uint16_t* charCount) {
    // A count above 0xFFFF is refused because *charCount has 16 bits.
    if (!chars || !charCount || count < 0 || count > 0xFFFF || (count > 0 && !colours)) return 1;
    VUMOOCR_CHAR* target = *chars;
    const bool reuse = target && *charCount == count;
    if (!reuse && !(target = static_cast<VUMOOCR_CHAR*>(
                        GR_CALLOC(static_cast<size_t>(std::max(count, 1)), sizeof(VUMOOCR_CHAR)))))
        return 1;
    for (int32_t i = 0; i < count; ++i)
        fromColour(*colours[i], target[i]);
    if (!reuse) {
        GR_FREE(*chars);
        *chars = target;
        *charCount = static_cast<uint16_t>(count);
    }
    return 0;
}

uint32_t textByRegionPlugin(VUMOOCR_RESULT_SIZE* size, const uint16_t* codes, uint16_t count,
                            VUMOOCR_IMAGE image, VUMOOCR_PARAM param) {
    GlobalData* work = InitGlobalData();
    if (!work) return noThreadRecordError();
    ThreadSharedData& t = *work->thread;

    // Everything the re-reading owns, released on every way out.
    struct Owned {
        GlobalData* work;
        VUMOOCR_RECOG_REGION region{};
        tagDomainColor* domain = nullptr;
        BITMAPINFO* dib = nullptr;
        tagCharColor* pluginChars = nullptr;
        // The first reading's other records (cells, ruled lines, domains) and counts, kept apart
        // while the plug-in's own readings use the thread's held result.
        VUMOOCR_RESULT others{};
        VUMOOCR_RESULT_SIZE othersSize{};
        // Whatever a step has handed over is cleared at its source, so this releases only what is
        // still owned here. The work record is ended last.
        ~Owned() {
            Free_Recog_Result(&others, nullptr);
            regionPluginFreeWord(pluginChars);
            if (domain) freeCharColors(domain->chars, static_cast<int32_t>(domain->charCount));
            GR_FREE(domain);
            FreeBITMAPINFOUtilBuffer(dib);
            freeRecogRegion(&region);
            EndGlobalData(work);
        }
    } o{work};

    if (const uint32_t r = vumo_ocr_text3_rgn(size, &o.region, codes, count, image, param)) return r;
    // A failure after the engine's reading leaves no result held.
    auto fail = [&](uint32_t code) {
        // *size is zeroed along with the held result, so the caller is not told to allocate for
        // records that are gone. Parked records are released by Owned.
        Free_Recog_Result(&t.held, &t.resultSize);
        t.resultKind = kResultNone;
        *size = {};
        return code;
    };
    if (const uint32_t r = checkRegionResultbySize(image.resolution, 1, &o.region, 1)) return fail(r);
    if (!o.region.words || o.region.wordCount <= 0 || !t.held.chars || t.held.charCount == 0 ||
        !regionPluginReadsWords())
        return 0;

    // 1. The engine's characters as coloured records; the held characters go.
    if (!(o.domain = static_cast<tagDomainColor*>(GR_CALLOC(1, sizeof(tagDomainColor)))))
        return fail(VUMOOCR_ERR_NOMEMORY);
    // Starts at 0 with a null array, so the conversion builds a new one and sets the count.
    int32_t colourCount = 0;
    if (CopyChar2CharColor(t.held.chars, t.held.charCount, &o.domain->chars, &colourCount) != 0)
        return fail(VUMOOCR_ERR_NOMEMORY);
    o.domain->charCount = static_cast<uint32_t>(colourCount);
    o.domain->area = image.area;
    // Freed and cleared before the held result is parked, so that the parked copy carries no
    // pointer to freed characters.
    GR_FREE(t.held.chars);
    t.held.chars = nullptr;
    t.held.charCount = 0;
    // These copies share their pointers with the held result; clearing it straight afterwards
    // leaves one owner for the records.
    o.others = t.held;
    o.othersSize = t.resultSize;
    t.held = {};
    t.resultSize = {};
    t.resultKind = kResultNone;
    // The first reading's records come back, whatever the plug-in's readings left held.
    auto restore = [&] {
        // Leaves held.chars null with a count of 0, so the later copy back allocates a fresh
        // array. Emptying others keeps the destructor from freeing what the thread holds again.
        Free_Recog_Result(&t.held, &t.resultSize);
        t.held = o.others;
        t.resultSize = o.othersSize;
        o.others = {};
    };

    // 2. The domain and the words in image coordinates, inside the area.
    o.region.domain = o.domain;
    // Rows of the area buffer start on a whole byte, so x counts from the multiple of 8 at or
    // below the left edge: left 13 gives x0 8, and a word at 7 lands at 15.
    const int x0 = image.area.left & ~7, y0 = image.area.top;
    int32_t kept = 0;
    // The words are packed in place; kept does not run ahead of i, so no unread word is
    // overwritten.
    for (int32_t i = 0; i < o.region.wordCount; ++i) {
        VUMOOCR_RECOG_WORD w = o.region.words[i];
        if (placeWord(w, x0, y0, image.area)) o.region.words[kept++] = w;
    }
    o.region.wordCount = kept;
    if (kept == 0) {
        // Nothing left to read again: the engine's characters come back.
        restore();
        // Must follow restore, which overwrites the whole held result, character pointer included.
        if (CopyCharColor2Char(o.domain->chars, colourCount, &t.held.chars, &t.held.charCount) != 0)
            return fail(VUMOOCR_ERR_NOMEMORY);
        t.resultKind = kResultAreaText;
        return 0;
    }

    // 3. The page as the plug-in reads it.
    if (!(o.dib = CreateBinaryDIB_AnyBoundary(image.bits, image.rowBytes * 8, image.rows, image.rowBytes)))
        return fail(VUMOOCR_ERR_REQ_NOMEMORY);
    VUMOOCR_BITMAP bitmap{};
    bitmap.size = sizeof bitmap;
    // Only lent to the bitmap; Owned keeps the DIB and frees it.
    bitmap.bitmapInfo = o.dib;
    bitmap.resolution = image.resolution;
    bitmap.area = image.area;
    bitmap.areas = image.outAreas;
    bitmap.areaCount = static_cast<int16_t>(image.outAreaCount);
    const VUMOOCR_PAGE page{&bitmap, nullptr, 0};

    // 4. The plug-in reads the words, with the thread records locked.
    int32_t n = 0;
    // If the lock fails, the plug-in is not called and nothing is unlocked. If the plug-in
    // succeeds with n 0, the domain still has the engine's characters and they are held again.
    int32_t r = LockThreadData();
    if (r == 0) {
        r = regionPluginRecWord(&page, &image, &param, codes, count, 1, &o.region, &o.pluginChars, &n);
        UnlockThreadData();
    }
    // Runs before the error test, so that fail then releases the first reading's records through
    // the held result.
    restore();
    if (r != 0) return fail(VUMOOCR_ERR_REQUEST | static_cast<uint32_t>(r));

    // 5. Its characters become the domain's.
    if (o.pluginChars && n > 0)
        if (const int32_t stored = setDomainChars(&o.region, o.pluginChars, n))
            return fail(stored == 1 ? VUMOOCR_ERR_NOMEMORY : VUMOOCR_ERR_REQUEST);

    // 6. The domain's characters are held.
    if (CopyCharColor2Char(o.domain->chars, static_cast<int32_t>(o.domain->charCount), &t.held.chars,
                           &t.held.charCount) != 0)
        return fail(VUMOOCR_ERR_NOMEMORY);
    // The restored counts are those of the first reading, and the plug-in may have given another
    // number of characters.
    t.resultSize.charCount = t.held.charCount;
    *size = t.resultSize;
    t.resultKind = kResultAreaText;
    return 0;
}

} // extern "C"
