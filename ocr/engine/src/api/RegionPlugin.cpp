/*
 * Loads a shared library from the engine's own folder, thins out the words recorded for each text
 * block, and has the library read the rest. The functions share one global binding: init fills it,
 * end empties it, and the others look a function up in it by index. A usual run is init,
 * checkRegionResult to drop low or light-on-dark words, recogRegionsByPlugin to replace the
 * blocks' characters, then end. Init and end change the binding under the engine lock; the other
 * functions here read it without taking that lock, so their callers must not overlap them with
 * either.
 */
#include "api/RegionPlugin.h"

#include "api/Engine.h"
#include "colour/recognize/ColourUtil.h"
#include "glyphread/Dib.h"
#include "glyphread/Memory.h"
#include "glyphread/VumoOcr.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <dlfcn.h>
#include <string>

namespace {

// Also covers an engine folder that cannot be told and a path of PATH_MAX characters or more.
constexpr uint32_t kNotBound = 0x20019u;

// A null handle means nothing is loaded, and then every slot is null too. With a handle set, a
// slot may still be null when its function is optional, so those calls test the slot first.
struct Binding {
    void* handle = nullptr;
    void* fn[12] = {};
};
Binding gPlugin;

// In the order of the binding; required ones must be exported by the plug-in.
constexpr struct {
    const char* name;
    bool required;
} kNames[12] = {
    {"region_recog_init_extOcr", true}, {"region_recog_end_extOcr", false}, {"region_recog_recWord", true},
    {"region_recog_getEngine", false},  {"region_recog_freeWord", true},    {"region_recog_initPage", true},
    {"region_recog_endPage", false},    {"region_recog_addWordArea", true}, {"region_recog_recPage", false},
    {"region_recog_getWord", true},     {"region_recog_setParam", true},    {"region_recog_getParam", true},
};
// Positions in kNames, which is also the order of Binding::fn; moving a name there means changing
// its number here.
enum { kInit = 0, kEnd = 1, kRecWord = 2, kFreeWord = 4, kSetParam = 10, kGetParam = 11 };

// The slot is neither tested for null nor checked against F, so the caller must know it is bound
// and name the matching function type.
template <typename F> F fn(int i) {
    return reinterpret_cast<F>(gPlugin.fn[i]);
}

// The slots are cleared along with the handle, because their addresses point into code that
// dlclose may unmap. Harmless to call with nothing loaded.
void unload() {
    if (gPlugin.handle) dlclose(gPlugin.handle);
    gPlugin = Binding{};
}

// The folder of the engine library itself, with a trailing '/'; empty when it cannot be told.
std::string engineFolder() {
    Dl_info info{};
    // dladdr reports the file of the module that contains the given address, so one of this
    // library's own functions leads to the engine's path.
    if (!dladdr(reinterpret_cast<void*>(&vumo_ocr_region_recog_init), &info) || !info.dli_fname) return {};
    std::string path = info.dli_fname;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const size_t slash = path.rfind('/');
    // A bare name gives no folder. Init then refuses instead of passing dlopen a name without a
    // slash, which would search the system's library paths.
    if (slash == std::string::npos) return {};
    // The slash is kept so that a file name can be appended directly: "/a/b/libx.so" gives
    // "/a/b/".
    return path.substr(0, slash + 1);
}

} // namespace

extern "C" {

uint32_t vumo_ocr_region_recog_init(const VUMOOCR_REGION_RECOG_INIT* init) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    if (!init || !init->fileName || !init->context) return VUMOOCR_ERR_ARGUMENT;
    // A second init leaves the running plug-in as it is; it has to be ended before another can be
    // loaded.
    if (gPlugin.handle) return VUMOOCR_ERR_ALREADY;
    const std::string folder = engineFolder();
    if (folder.empty()) return kNotBound;
    const std::string path = folder + init->fileName;
    if (path.size() >= PATH_MAX) return kNotBound;
    // RTLD_NOW resolves the plug-in's undefined symbols here, so a missing dependency fails the
    // load and not a later call. RTLD_LOCAL keeps its symbols from being used to resolve libraries
    // loaded afterwards.
    gPlugin.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!gPlugin.handle) return kNotBound;
    for (int i = 0; i < 12; ++i) {
        gPlugin.fn[i] = dlsym(gPlugin.handle, kNames[i].name);
        // A missing optional function leaves a null slot and the loop goes on; a missing required
        // one undoes the whole load.
        if (!gPlugin.fn[i] && kNames[i].required) {
            unload();
            return kNotBound;
        }
    }
    // The plug-in's own init runs last, once all required functions are found. If it refuses, the
    // library is closed without calling its end function; a refusal of 5 comes back as 0x20005.
    if (const int32_t k = fn<RegionInitFn>(kInit)(init)) {
        unload();
        return static_cast<uint32_t>(k) | VUMOOCR_ERR_REQUEST;
    }
    return 0;
}

uint32_t vumo_ocr_region_recog_end(void) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    // The plug-in's end function has to run before unload, while its code is still mapped. Its
    // result is ignored, and ending with nothing loaded also gives 0.
    if (gPlugin.handle && gPlugin.fn[kEnd]) fn<RegionEndFn>(kEnd)();
    unload();
    return 0;
}

int32_t regionPluginLoaded(void) {
    return gPlugin.handle ? 1 : 0;
}

int32_t regionPluginParam(int32_t id, int32_t* value) {
    if (!value) return 0;
    if (!gPlugin.handle || !gPlugin.fn[kGetParam]) {
        *value = 0;
        return 0;
    }
    // The return value is the plug-in's own code, with 0 for success; the parameter itself comes
    // back through value.
    return fn<RegionGetParamFn>(kGetParam)(id, value);
}

uint32_t checkRegionResultbySize(int32_t resolution, int32_t mode, VUMOOCR_RECOG_REGION* regions,
                                 int32_t count) {
    if (!regions) return 0;
    // At resolution 300 the minimum is 12 in mode 1 and 24 otherwise. A resolution of 0 gives a
    // minimum of 0, which every word with bottom at or below top on the page passes.
    const int32_t minimum = mode == 1 ? resolution / 25 : 16 * resolution / 200;
    for (int32_t r = 0; r < count; ++r) {
        VUMOOCR_RECOG_REGION& g = regions[r];
        if (!g.words || g.wordCount <= 0) continue;
        // The survivors go to a new array sized for the case that all stay, so the record keeps
        // its old words until the filtering is done.
        auto* kept = static_cast<VUMOOCR_RECOG_WORD*>(
            GR_MALLOC(sizeof(VUMOOCR_RECOG_WORD) * static_cast<size_t>(g.wordCount)));
        // Records before this one are already filtered, and those after it are untouched.
        if (!kept) return 0x60001u;
        int32_t n = 0;
        // Height is bottom minus top, without adding 1: top 10 and bottom 34 measure 24, just
        // enough for mode 0 at resolution 300.
        for (int32_t w = 0; w < g.wordCount; ++w)
            if (g.words[w].bottom - g.words[w].top >= minimum) kept[n++] = g.words[w];
        GR_FREE(g.words);
        // A record left without words gets a null pointer and count 0, the state that the loops
        // over regions skip.
        g.words = n ? kept : nullptr;
        if (!n) GR_FREE(kept);
        g.wordCount = n;
    }
    return 0;
}

int32_t rgnrec_getRegionCharIdx(const VUMOOCR_RECOG_WORD* words, int32_t count, const uint16_t* rect) {
    if (!words || count <= 0 || !rect) return -1;
    int32_t from = 0;
    // Searches backwards for the last word that has characters. When no word has any, from stays 0
    // and the whole array is searched.
    for (int32_t i = count - 1; i >= 0; --i)
        if (words[i].charCount > 0) {
            from = i;
            break;
        }
    // The rectangle is left, top, right, bottom, and the halves round down: {10, 20, 15, 30} has
    // its centre at (12, 25). Word edges count as inside, and the first match wins.
    const int32_t cx = (rect[0] + rect[2]) / 2, cy = (rect[1] + rect[3]) / 2;
    for (int32_t i = from; i < count; ++i)
        if (words[i].left <= cx && cx <= words[i].right && words[i].top <= cy && cy <= words[i].bottom)
            return i;
    return -1;
}

int32_t setDomainChars(VUMOOCR_RECOG_REGION* region, const tagCharColor* chars, int32_t count) {
    if (!region || !region->domain || !chars) return 2;
    if (count <= 0) return 0;
    auto* d = static_cast<tagDomainColor*>(region->domain);
    const auto n = static_cast<uint32_t>(count);
    // With an unchanged count the existing slots are overwritten in place. Otherwise the new
    // pointer array is allocated before the old records are freed, so running out of memory at
    // that point leaves the domain as it was.
    if (n != d->charCount) {
        auto** fresh = static_cast<tagCharColor**>(GR_CALLOC(n, sizeof(tagCharColor*)));
        if (!fresh) return 1;
        for (uint32_t i = 0; i < d->charCount && d->chars; ++i)
            GR_FREE(d->chars[i]);
        GR_FREE(d->chars);
        d->chars = fresh;
        // The new slots are all null at this point, so the count stays 0 until they are filled.
        d->charCount = 0;
    }
    for (uint32_t i = 0; i < n; ++i) {
        if (!d->chars[i] && !(d->chars[i] = static_cast<tagCharColor*>(GR_CALLOC(1, sizeof(tagCharColor))))) {
            d->charCount = i; // the slots filled so far
            return 1;
        }
        // A byte copy into storage the domain owns, so the caller can release the source array as
        // soon as this function returns.
        std::memcpy(d->chars[i], &chars[i], sizeof(tagCharColor));
    }
    d->charCount = n;
    return 0;
}

void drawMask(uint8_t* mask, int32_t rowLength, int32_t maskHeight, int32_t originX, int32_t originY,
              const VUMOOCR_AREA* rect) {
    if (!mask || !rect) return;
    // Shifts the rectangle into mask coordinates and clips it. With originX 100 and rowLength 40,
    // left 95 and right 110 become columns 0 to 10, so 11 bytes are set in each row.
    const int32_t x1 = std::max<int32_t>(rect->left - originX, 0),
                  x2 = std::min(rect->right - originX, rowLength - 1);
    const int32_t y1 = std::max<int32_t>(rect->top - originY, 0),
                  y2 = std::min(rect->bottom - originY, maskHeight - 1);
    // A rectangle wholly above or below the mask gives an empty loop. One wholly to its left or
    // right gives x1 > x2, which must be caught because the length passed to memset is unsigned.
    for (int32_t y = y1; y <= y2; ++y)
        if (x1 <= x2)
            std::memset(mask + static_cast<size_t>(y) * rowLength + x1, 255,
                        static_cast<size_t>(x2 - x1 + 1));
}

namespace {
// Edges are inclusive, so areas sharing a single pixel line meet.
bool meets(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}
} // namespace

void judgeInversion(const uint8_t* grey, int32_t width, int32_t height, const tagDomainColor* domain,
                    const VUMOOCR_AREA* word, int32_t* result) {
    // The result is set to keep before anything else, so each early return below, for missing
    // input, an empty window or no memory, leaves the word in place.
    if (!result) return;
    *result = 1;
    if (!grey || !domain || !word || width <= 0 || height <= 0) return;
    // The window: the word widened by 10 pixels, inside the domain and the page.
    const VUMOOCR_AREA& d = domain->area;
    const int32_t left = std::max({word->left - 10, static_cast<int32_t>(d.left), 0});
    const int32_t top = std::max({word->top - 10, static_cast<int32_t>(d.top), 0});
    const int32_t right = std::min({word->right + 10, static_cast<int32_t>(d.right), width - 1});
    const int32_t bottom = std::min({word->bottom + 10, static_cast<int32_t>(d.bottom), height - 1});
    if (left > right || top > bottom) return;
    const VUMOOCR_AREA window{static_cast<uint16_t>(left), static_cast<uint16_t>(top),
                              static_cast<uint16_t>(right), static_cast<uint16_t>(bottom)};
    const int32_t w = right - left + 1, h = bottom - top + 1;
    auto* mask = static_cast<uint8_t*>(GR_CALLOC(static_cast<size_t>(w) * h, 1));
    if (!mask) return; // without a mask the word is kept
    if (domain->rows && domain->rowCount) {
        for (uint32_t r = 0; r < domain->rowCount; ++r) {
            const tagRowColor* row = domain->rows[r];
            if (!row) continue;
            // Relies on rows being ordered from top to bottom: once one starts below the window,
            // the rest are not looked at. The break on a character's left edge relies in the same
            // way on left-to-right order within a row.
            if (row->area.top > window.bottom) break;
            if (!meets(row->area, window)) continue;
            for (uint32_t c = 0; c < row->charCount; ++c) {
                const tagCharColor* ch = row->chars[c];
                if (!ch) continue;
                if (ch->imageArea.left > window.right) break;
                // Whole character rectangles are marked, not strokes, so the ground between the
                // strokes counts towards the character mean.
                if (meets(ch->imageArea, window)) drawMask(mask, w, h, left, top, &ch->imageArea);
            }
        }
    } else {
        // Without rows the domain's flat character list is used; no order is assumed, so each
        // character is tested.
        for (uint32_t c = 0; c < domain->charCount && domain->chars; ++c)
            if (const tagCharColor* ch = domain->chars[c]; ch && meets(ch->imageArea, window))
                drawMask(mask, w, h, left, top, &ch->imageArea);
    }
    int64_t inkSum = 0, inkCount = 0, restSum = 0, restCount = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t v = grey[static_cast<size_t>(top + y) * width + left + x];
            if (mask[static_cast<size_t>(y) * w + x])
                inkSum += v, ++inkCount;
            else
                restSum += v, ++restCount;
        }
    GR_FREE(mask);
    const int64_t v = inkCount ? inkSum / inkCount : 0;
    // The margin of 25 favours keeping. Means of 90 in characters and 200 around give 90 < 225,
    // kept; 210 and 40 give 210 < 65, dropped; equal means are kept. With no character pixels the
    // mean counts as 0, so the word is kept.
    const int64_t around = 25 + (restCount ? restSum / restCount : 0);
    *result = v < around ? 1 : 0;
}

uint32_t checkRegion(const uint8_t* grey, int32_t width, int32_t height, VUMOOCR_RECOG_REGION* regions,
                     int32_t count) {
    if (!regions) return 0;
    for (int32_t r = 0; r < count; ++r) {
        VUMOOCR_RECOG_REGION& g = regions[r];
        if (!g.words || g.wordCount <= 0) continue;
        auto* kept = static_cast<VUMOOCR_RECOG_WORD*>(
            GR_MALLOC(sizeof(VUMOOCR_RECOG_WORD) * static_cast<size_t>(g.wordCount)));
        if (!kept) return 0x60001u;
        int32_t n = 0;
        for (int32_t i = 0; i < g.wordCount; ++i) {
            const VUMOOCR_AREA word{g.words[i].left, g.words[i].top, g.words[i].right, g.words[i].bottom};
            int32_t keep = 1;
            // A record without a domain, or a missing grey image, leaves keep at 1, so its words
            // all stay.
            judgeInversion(grey, width, height, static_cast<const tagDomainColor*>(g.domain), &word, &keep);
            if (keep == 1) kept[n++] = g.words[i];
        }
        GR_FREE(g.words);
        g.words = n ? kept : nullptr;
        if (!n) GR_FREE(kept);
        g.wordCount = n;
    }
    return 0;
}

uint32_t checkRegionResultbyImage(const VUMOOCR_PAGE* page, const void*, VUMOOCR_RECOG_REGION* regions,
                                  int32_t count) {
    // Without a page image there is nothing to judge by, so the words stay and the result is
    // success.
    if (!page || !page->bitmap || !page->bitmap->bitmapInfo) return 0;
    BITMAPINFOHEADER* image = extractRecogImage(&page->bitmap->bitmapInfo->bmiHeader, 1);
    if (!image) return VUMOOCR_ERR_NOMEMORY;
    const auto* dib = reinterpret_cast<const BITMAPINFO*>(image);
    const int32_t bits = image->biBitCount;
    uint32_t rc = 0;
    // For other depths rc stays 0 and the regions are left unchanged.
    if (bits == 4 || bits == 8 || bits == 24) {
        // A DIB's height is negative when its rows are stored top-down, hence the absolute value.
        const int32_t width = image->biWidth, height = std::abs(image->biHeight);
        auto* grey =
            static_cast<uint8_t*>(GR_MALLOC(static_cast<size_t>(width) * static_cast<size_t>(height)));
        if (!grey) {
            rc = VUMOOCR_ERR_NOMEMORY;
        } else {
            auto toGrey = [](int r, int g, int b) {
                // The weights add up to 1024 and 512 rounds to the nearest value, so white gives
                // exactly 255 and the result fits a byte. Pure red gives 78542 / 1024 = 76.
                return static_cast<uint8_t>((306 * r + 601 * g + 117 * b + 512) / 1024);
            };
            uint8_t table[256];
            // Pixel values beyond the palette's entries read as white.
            std::fill(table, table + 256, uint8_t{255});
            if (bits != 24) {
                const int32_t entries = std::min(GetPaletteNum(dib), 256);
                // The colour table starts directly after the header, whose length is biSize.
                const auto* palette =
                    reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(image) + image->biSize);
                for (int32_t i = 0; i < entries; ++i) {
                    const RGBQUAD& q = palette[i];
                    table[i] = toGrey(q.rgbRed, q.rgbGreen, q.rgbBlue);
                }
            }
            for (int32_t y = 0; y < height; ++y) {
                const uint8_t* row = GetLinePointer(dib, y);
                uint8_t* out = grey + static_cast<size_t>(y) * width;
                for (int32_t x = 0; x < width; ++x) {
                    // 24-bit pixels are stored blue, green, red. In 4-bit rows the high half of a
                    // byte is the left pixel: 0x3A gives entry 3, then entry 10.
                    if (bits == 24)
                        out[x] = toGrey(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
                    else if (bits == 8)
                        out[x] = table[row[x]];
                    else
                        out[x] = table[x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F];
                }
            }
            rc = checkRegion(grey, width, height, regions, count);
            GR_FREE(grey);
        }
    }
    // Reached on every path once the image exists, including a failed grey allocation.
    freeDIB(image);
    return rc;
}

uint32_t checkRegionResult(const VUMOOCR_PAGE* page, const VUMOOCR_RECOGNIZE_PARAM*,
                           VUMOOCR_RECOG_REGION* regions, int32_t count) {
    int32_t imageCheck = 1;
    // Asked before any filtering, so an error from the plug-in leaves all records as they were. If
    // it succeeds without writing a value, the image check stays on.
    if (const int32_t r = regionPluginParam(1, &imageCheck)) return static_cast<uint32_t>(r);
    const int32_t resolution = page && page->bitmap ? page->bitmap->resolution : 0;
    // The size check goes first, which leaves fewer words for the costlier image check. Without a
    // bitmap the resolution is 0, so height removes next to nothing.
    if (const uint32_t r = checkRegionResultbySize(resolution, 0, regions, count)) return r;
    if (imageCheck != 0)
        if (const uint32_t r = checkRegionResultbyImage(page, nullptr, regions, count)) return r;
    return 0;
}

uint32_t recogRegionsByPlugin(const VUMOOCR_PAGE* page, const VUMOOCR_IMAGE* textImage,
                              const VUMOOCR_RECOGNIZE_PARAM* param, int32_t magnification,
                              VUMOOCR_RECOG_REGION* regions, int32_t count) {
    if (!gPlugin.handle || !gPlugin.fn[kRecWord] || !gPlugin.fn[kSetParam] || !gPlugin.fn[kFreeWord] ||
        !regions)
        return 0;
    const auto recWord = fn<RegionRecWordFn>(kRecWord);
    const auto freeWord = fn<RegionFreeWordFn>(kFreeWord);
    for (int32_t r = 0; r < count; ++r) {
        VUMOOCR_RECOG_REGION& g = regions[r];
        if (!g.words || g.wordCount <= 0) continue;
        tagCharColor* chars = nullptr;
        int32_t n = 0;
        // No code list is passed here, unlike in regionPluginRecWord. An error ends the loop, and
        // regions already read keep their new characters.
        if (const int32_t e = recWord(page, textImage, param, nullptr, 0, magnification, &g, &chars, &n))
            return VUMOOCR_ERR_REQUEST | static_cast<uint32_t>(e);
        // A null chars with code 0 means there is nothing to store, and the domain keeps its
        // characters.
        const int32_t stored = chars ? setDomainChars(&g, chars, n) : 0;
        // The array belongs to the plug-in and goes back through its own release function. This
        // happens before the storing result is tested, so a failed store does not leak it.
        if (chars) freeWord(chars);
        if (stored != 0) return VUMOOCR_ERR_REQUEST | static_cast<uint32_t>(stored);
    }
    return 0;
}

int32_t regionPluginReadsWords(void) {
    // Unlike recogRegionsByPlugin, this also asks for the parameter getter.
    return gPlugin.handle && gPlugin.fn[kRecWord] && gPlugin.fn[kFreeWord] && gPlugin.fn[kSetParam] &&
                   gPlugin.fn[kGetParam]
               ? 1
               : 0;
}

int32_t regionPluginRecWord(const VUMOOCR_PAGE* page, const VUMOOCR_IMAGE* textImage, const void* param,
                            const uint16_t* codes, int32_t codeCount, int32_t magnification,
                            VUMOOCR_RECOG_REGION* region, tagCharColor** chars, int32_t* count) {
    if (!regionPluginReadsWords()) return 1;
    // The area entries hand the plug-in their own parameter record in the place of the page's.
    using AnyParamFn = int32_t (*)(const VUMOOCR_PAGE*, const VUMOOCR_IMAGE*, const void*, const uint16_t*,
                                   int32_t, int32_t, VUMOOCR_RECOG_REGION*, tagCharColor**, int32_t*);
    // The code is passed on as it is, without the 0x20000 bit, so a 1 may also come from the
    // plug-in. Whatever lands in *chars is to be released with regionPluginFreeWord.
    return fn<AnyParamFn>(kRecWord)(page, textImage, param, codes, codeCount, magnification, region, chars,
                                    count);
}

void regionPluginFreeWord(tagCharColor* chars) {
    // The release function lives in the plug-in, so this must run before
    // vumo_ocr_region_recog_end; with nothing loaded the call does nothing.
    if (chars && gPlugin.handle && gPlugin.fn[kFreeWord]) fn<RegionFreeWordFn>(kFreeWord)(chars);
}

// The array itself is freed after its records' words, so it must be a heap block from the GR
// allocator, not a local record.
void freeRecogRegionAll(VUMOOCR_RECOG_REGION* regions, int32_t count) {
    if (!regions) return;
    for (int32_t i = 0; i < count; ++i)
        freeRecogRegion(&regions[i]);
    GR_FREE(regions);
}

} // extern "C"
