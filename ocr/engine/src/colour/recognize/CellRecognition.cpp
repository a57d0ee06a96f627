// The recognition driver of layout-structure recognition: table and figure recognition of a cell, its
// stamps, its text blocks, the descent into its tables and the characters of every text domain, on the
// calling thread or shared by two workers; the binarisation of one text domain and the rebuilding of a
// binary image from an earlier recognition.
#include "api/Engine.h"
#include "api/EngineParams.h"
#include "api/RecogRegion.h"
#include "api/ThreadData.h"
#include "api/page/PageRecognition.h"
#include "colour/recognize/ColourTableFigure.h"
#include "colour/recognize/ColourUtil.h"
#include "colour/recognize/FormDemo.h"
#include "colour/recognize/LayoutRecognition.h"
#include "colour/recognize/StampRemoval.h"
#include "colour/textimage/BitmapTextImage.h"
#include "glyphread/Compat.h"
#include "glyphread/Dib.h"
#include "glyphread/Memory.h"

#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Tested as a whole: (flags & 0x2C7) == 0x2C7 holds only if bits 0x200, 0x80, 0x40, 0x04, 0x02 and
// 0x01 are all set. The result picks the binarisation routine in partBinarizeForText.
constexpr uint32_t kAllOptions = 0x2C7;

// Only the low 16 bits are compared, so a word such as 0x60008 counts as soft just as 8 does.
// Callers treat a soft word as "no result here" and go on instead of failing the cell.
bool soft(uint32_t word) {
    return (word & 0xFFFFu) == 8;
}
// The text steps tolerate low word 3 as well as 8; the table and text block steps use soft() and
// report 3 as an error.
bool softText(uint32_t word) {
    return (word & 0xFFFFu) == 8 || (word & 0xFFFFu) == 3;
}

// Edges are inclusive, so areas that merely share a border pixel count as overlapping: right 20
// against left 20 is a hit, 20 against 21 is not.
bool intersects(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// If the two areas do not meet, the result comes out inverted (left above right or top above
// bottom); nothing here normalises it.
VUMOOCR_AREA clipTo(VUMOOCR_AREA a, const VUMOOCR_AREA& cell) {
    a.left = std::max(a.left, cell.left);
    a.top = std::max(a.top, cell.top);
    a.right = std::min(a.right, cell.right);
    a.bottom = std::min(a.bottom, cell.bottom);
    return a;
}

// Rebuilds each table corner's area from its four border lines. A ruled line may be slanted, so
// the outermost of its two endpoints is taken on every side: a left line running from x 12 to x 9
// gives left = 9. Corners lacking one of the lines keep the area they had.
void recomputeCornerAreas(tagCellColor* cell) {
    for (uint32_t d = 0; d < cell->domainCount; ++d) {
        tagDomainColor* domain = cell->domains[d];
        if (!domain || domain->kind != 1) continue;
        for (uint32_t k = 0; k < domain->cornerCount; ++k) {
            tagCornerColor* c = domain->corners[k];
            if (!c || !c->leftLine || !c->topLine || !c->rightLine || !c->bottomLine) continue;
            c->area.left = std::min(c->leftLine->x1, c->leftLine->x2);
            c->area.top = std::min(c->topLine->y1, c->topLine->y2);
            c->area.right = std::max(c->rightLine->x1, c->rightLine->x2);
            c->area.bottom = std::max(c->bottomLine->y1, c->bottomLine->y2);
        }
    }
}

// Slots come in pairs: values[slot] sums the elapsed milliseconds and values[slot + 1] counts the
// calls. A slot passed here must therefore leave its successor free.
void addTime(int slot, uint32_t since) {
    processTime.values[slot] += GetTickCount() - since;
    processTime.values[slot + 1] += 1;
}

// One queued text domain of the threaded path.
struct CellEntry {
    // Counts every entry of the domain array, null ones included, so that slot numbers can be
    // derived from domain numbers.
    uint32_t domainCount;
    // Borrowed from the cell. The array must not be reallocated between queueCell and the end of
    // runWorkers.
    tagDomainColor** domains;
    VUMOOCR_AREA area;
    // Running total of domains up to and including this cell. With cells of 3 and 2 domains the
    // totals are 3 and 5, so domain 1 of the second cell owns slot 5 - 2 + 1 = 4.
    uint32_t runningSlots;
};
// Names a domain by position in ThreadWork::cells and in that cell's domain array. The busy mark
// is read and written under the mutex while the workers run, and keeps overlapping domains from
// being processed at the same time.
struct IndexEntry {
    uint32_t cell;
    uint32_t domain;
    int32_t busy;
};

// Everything the two workers share. One object is made by the page cell, filled by every cell of
// the descent through queueCell and consumed once by runWorkers. The images, options and
// parameters are borrowed and must outlive the run.
struct ThreadWork {
    const VUMOOCR_BITMAP* imageRecord = nullptr;
    const BITMAPINFO* source = nullptr;
    int mode = 1;
    VUMOOCR_IMAGE* textImage = nullptr;
    TEXTIMG_PARA* textPara = nullptr;
    const COLOUR_LAYOUT_PARAM* options = nullptr;
    int allOptions = 0;
    int32_t resolution = 0;
    int32_t factor = 1;
    // Points, like next, at a local variable of runWorkers, so both are valid only during that
    // call.
    pthread_mutex_t* mutex = nullptr;
    int32_t bigCharTh = 0;
    int32_t partBinarize = 0;
    std::vector<CellEntry> cells;
    std::vector<IndexEntry> index;
    // Boundary in index: entries before *next have been taken, entries from it on are still
    // waiting.
    uint32_t* next = nullptr;
    std::vector<VUMOOCR_RECOG_REGION> slots;
    bool wantSlots = false;
};

// Needs no null check by its callers, because queueCell indexes only domains that exist.
const tagDomainColor* domainOf(const ThreadWork& w, const IndexEntry& e) {
    return w.cells[e.cell].domains[e.domain];
}

// Returns 0 when the removal is switched off, which pictureTest reads as "do not test".
int bigCharThreshold() {
    return ENGPRM_isRemoveBigGarbageCharOnLayoutStructure() ? ENGPRM_getBigCharTh() : 0;
}

// Turns a text domain that looks like a picture into kind 2. Its recognised contents are released
// first, so the domain does not keep text under a kind that is no longer text.
void pictureTest(tagDomainColor* domain, const VUMOOCR_BITMAP* record, int32_t threshold) {
    if (threshold >= 1 && isMaybePicture(domain, record, threshold)) {
        freeTBContents(domain);
        domain->kind = 2;
    }
}

// Binarises the domain when the text image is filled domain by domain. 0, or the binarisation's word.
uint32_t binarizeDomain(const BITMAPINFO* source, int mode, VUMOOCR_IMAGE* textImage,
                        const TEXTIMG_PARA* para, const tagDomainColor* domain, int allOptions,
                        int32_t resolution, int32_t factor) {
    // A copy, since mode 2 scales it and the domain itself must keep its area in work coordinates.
    VUMOOCR_AREA area = domain->area;
    int32_t res = resolution;
    // Mode 2 cuts from the caller's full-size bitmap, so the area is multiplied up and the
    // resolution stays. Mode 1 cuts from the reduced image, so the resolution shrinks instead: 600
    // with factor 2 becomes 300.
    if (mode == 2)
        adjustArea(&area, factor);
    else
        res = resolution / factor;
    return partBinarizeForText(source, mode, textImage, para, &area, allOptions, res);
}

// The text image record of one domain: its area scaled by the text factor, no excluded areas.
VUMOOCR_IMAGE domainTextImage(const VUMOOCR_IMAGE* textImage, const tagDomainColor* domain, int32_t expand) {
    VUMOOCR_IMAGE image = *textImage;
    image.area = domain->area;
    adjustArea(&image.area, expand);
    // Dropping the pointer from the copy leaves the list with the shared record; the pixel bits
    // are still shared, not copied.
    image.outAreas = nullptr;
    image.outAreaCount = 0;
    return image;
}

// Text-domain worker: picks the next domain that does not overlap a busy one and recognises it.
uint32_t workerLoop(ThreadWork* w) {
    // Each worker has its own cancel word, so a cancel seen in one does not by itself stop the
    // other.
    int32_t ownCancel = 0;
    for (;;) {
        pthread_mutex_lock(w->mutex);
        const uint32_t a = *w->next;
        const uint32_t n = uint32_t(w->index.size());
        if (a >= n) {
            pthread_mutex_unlock(w->mutex);
            return 0;
        }
        // The first domain taken needs no search, as nothing can be busy yet.
        uint32_t chosen = a;
        if (a > 0) {
            // n stands for "none found" until an entry passes the overlap test.
            chosen = n;
            for (uint32_t i = a; i < n && chosen == n; ++i) {
                const tagDomainColor* d = domainOf(*w, w->index[i]);
                bool clash = false;
                // Only taken entries can be busy, so the scan stops at a. The areas compared are
                // those of the whole domains, wherever their cells lie.
                for (uint32_t b = 0; b < a && !clash; ++b)
                    clash = w->index[b].busy && intersects(domainOf(*w, w->index[b])->area, d->area);
                if (!clash) chosen = i;
            }
            // Every waiting domain overlaps one being worked on. This worker ends rather than
            // waits; the other clears its own mark before it looks again and can then take the
            // remaining ones.
            if (chosen == n) {
                pthread_mutex_unlock(w->mutex);
                return 0;
            }
        }
        // Moving the chosen entry to position a keeps the taken entries together at the front,
        // which is what lets a single counter describe the queue.
        std::swap(w->index[a], w->index[chosen]);
        w->index[a].busy = 1;
        *w->next = a + 1;
        // Copied while the lock is held, because the other worker may reorder the waiting part of
        // the index as soon as it is released.
        const IndexEntry entry = w->index[a];
        pthread_mutex_unlock(w->mutex);

        // From here to the next lock the worker runs unlocked. It writes only to its own domain
        // and slot and to the part of the text image that belongs to its domain, which the busy
        // marks keep apart.
        const CellEntry& cell = w->cells[entry.cell];
        tagDomainColor* domain = cell.domains[entry.domain];
        if ((domain->kind == 0 || domain->kind == 6) && (w->options->layout_flags & 0x04u)) {
            if (w->partBinarize) {
                const uint32_t r = binarizeDomain(w->source, w->mode, w->textImage, w->textPara, domain,
                                                  w->allOptions, w->resolution, w->factor);
                if (softText(r)) return 0;
                if (r) return r;
            }
            // The area is scaled by the text expansion, and by the reduction factor too if the
            // text image was filled from the full-size bitmap. With expand 2 and factor 2 a left
            // edge of 50 lands at 200.
            VUMOOCR_IMAGE image =
                domainTextImage(w->textImage, domain,
                                w->textPara->expand * (w->partBinarize && w->mode == 2 ? w->factor : 1));
            // The running total minus the cell's own count is the cell's first slot. No slots
            // exist when the caller asked for no regions.
            VUMOOCR_RECOG_REGION* slot =
                w->slots.empty() ? nullptr : &w->slots[cell.runningSlots - cell.domainCount + entry.domain];
            const uint32_t r = ocr_text_color(&image, w->textPara->expand, w->options, domain, &ownCancel,
                                              w->factor, w->partBinarize, slot);
            // A hard error ends this worker and becomes its result; a soft word leaves the domain
            // as it is and work goes on.
            if (r && !softText(r)) return r;
            if (ownCancel) return 0;
            // A non-zero answer from the progress callback stops this worker without an error.
            if (callbackText(w->options->progress, nullptr, 0)) return 0;
            pictureTest(domain, w->imageRecord, w->bigCharTh);
        }
        // The mark is cleared only after the picture test, which may still change the domain. The
        // entry is found by cell and domain number.
        pthread_mutex_lock(w->mutex);
        for (IndexEntry& e : w->index)
            if (e.cell == entry.cell && e.domain == entry.domain) e.busy = 0;
        pthread_mutex_unlock(w->mutex);
    }
}

// The argument pairs the shared work with the place for this worker's result, so the result
// outlives the thread and can be read after the join.
void* workerThread(void* arg) {
    auto* pair = static_cast<std::pair<ThreadWork*, uint32_t>*>(arg);
    pair->second = workerLoop(pair->first);
    return nullptr;
}

// Maps a pthread failure to the engine's words: 1 for lack of memory, 14 for anything else.
uint32_t mutexError(int rc) {
    return rc == ENOMEM ? 1u : 14u;
}

// First domains of every cell first; overlapping neighbours moved apart.
void sortCellDomainIndex(std::vector<IndexEntry>& index, const ThreadWork& w) {
    const size_t n = index.size();
    // With fewer than three entries there is nothing to exchange a neighbour with.
    if (n < 3) return;
    // Orders by domain number, then by cell. Two cells with two domains each come out as (0,0),
    // (1,0), (0,1), (1,1), so neighbours in the queue tend to come from different cells.
    std::stable_sort(index.begin(), index.end(), [](const IndexEntry& a, const IndexEntry& b) {
        return a.domain != b.domain ? a.domain < b.domain : a.cell < b.cell;
    });
    for (size_t i = 0; i + 1 < n; ++i) {
        if (!intersects(domainOf(w, index[i])->area, domainOf(w, index[i + 1])->area)) continue;
        // Looks for an entry j + 1 to exchange with i + 1. None of the three entries around that
        // place may belong to the cell of entry i, and the moved domain may not overlap its new
        // neighbours. If no place fits, the order stays; workerLoop still refuses overlapping
        // domains, so this affects only how well the work spreads.
        for (size_t j = 0; j + 2 < n; ++j) {
            if (j + 1 == i || j == i) continue;
            const uint32_t own = index[i].cell;
            if (index[j].cell == own || index[j + 1].cell == own || index[j + 2].cell == own) continue;
            const VUMOOCR_AREA& next = domainOf(w, index[i + 1])->area;
            if (intersects(domainOf(w, index[j])->area, next) ||
                intersects(domainOf(w, index[j + 2])->area, next))
                continue;
            std::swap(index[i + 1], index[j + 1]);
            break;
        }
    }
}

// Adds a cell to the shared queue. It must run after the cell's domain array has reached its final
// size, since the array pointer is stored. Returns 1 if memory runs out; the caller then gives up
// the whole page.
uint32_t queueCell(ThreadWork* w, tagCellColor* cell) {
    try {
        const uint32_t number = uint32_t(w->cells.size());
        // Slot total of the cells queued so far, the base for this cell's running total.
        const uint32_t before = w->cells.empty() ? 0 : w->cells.back().runningSlots;
        w->cells.push_back(
            CellEntry{cell->domainCount, cell->domains, cell->area, before + cell->domainCount});
        if (w->wantSlots) w->slots.resize(w->slots.size() + cell->domainCount, VUMOOCR_RECOG_REGION{});
        // Slots were reserved for the whole array, but only existing domains of kind 0 are given
        // to the workers; the other slots stay zeroed.
        for (uint32_t d = 0; d < cell->domainCount; ++d)
            if (cell->domains[d] && cell->domains[d]->kind == 0) w->index.push_back(IndexEntry{number, d, 0});
    } catch (...) {
        return 1;
    }
    return 0;
}

// Frees what each region holds, then empties the list, so a second call on the same list does
// nothing.
void freeSlots(std::vector<VUMOOCR_RECOG_REGION>& slots) {
    for (VUMOOCR_RECOG_REGION& r : slots)
        freeRecogRegion(&r);
    slots.clear();
}

// Runs both workers (one new thread when the engine allows, else both on the calling thread) and hands
// the region slots to the caller.
uint32_t runWorkers(ThreadWork* w, CELL_RECOG_CONTEXT* ctx) {
    // Sorting and clearing the marks happen before any thread exists and so need no lock.
    sortCellDomainIndex(w->index, *w);
    for (IndexEntry& e : w->index)
        e.busy = 0;
    uint32_t next = 0;
    w->next = &next;
    pthread_mutex_t mutex;
    if (const int rc = pthread_mutex_init(&mutex, nullptr)) return mutexError(rc);
    w->mutex = &mutex;
    std::pair<ThreadWork*, uint32_t> first{w, 0}, second{w, 0};
    // The lock covers both the check of the engine-wide worker count and its increase, so two
    // callers cannot both claim the last place.
    LockThreadData();
    pthread_t thread{};
    bool started = false;
    // If the limit is reached or the thread cannot be made, the work is done on the calling thread
    // instead; neither case is an error.
    if (glyphread::gPsd.edgeWorkers <= 2 && pthread_create(&thread, nullptr, workerThread, &first) == 0) {
        started = true;
        ++glyphread::gPsd.edgeWorkers;
    }
    UnlockThreadData();
    if (started) {
        // The calling thread acts as the second worker rather than idling until the join.
        workerThread(&second);
        const int joined = pthread_join(thread, nullptr);
        LockThreadData();
        --glyphread::gPsd.edgeWorkers;
        UnlockThreadData();
        if (joined) {
            pthread_mutex_destroy(&mutex);
            return mutexError(joined);
        }
    } else {
        // With no second thread the first run normally empties the queue and the second finds
        // nothing left. If the first ended early, the second goes on with what remains.
        workerThread(&first);
        workerThread(&second);
    }
    if (const int rc = pthread_mutex_destroy(&mutex)) return mutexError(rc);
    if (ctx->regions && !w->slots.empty()) {
        auto* out =
            static_cast<VUMOOCR_RECOG_REGION*>(GR_CALLOC(w->slots.size(), sizeof(VUMOOCR_RECOG_REGION)));
        if (!out) return 1;
        // A shallow copy: whatever the regions point to now belongs to the caller's array. The
        // slots are cleared without freeRecogRegion so that the later freeSlots does not release
        // it.
        std::copy(w->slots.begin(), w->slots.end(), out);
        w->slots.clear();
        *ctx->regions = out;
        *ctx->regionCount = uint32_t(w->cells.empty() ? 0 : w->cells.back().runningSlots);
    }
    // Both results are looked at after both workers have ended; soft words become success, and the
    // first worker's error wins if both failed.
    const uint32_t r1 = softText(first.second) ? 0 : first.second;
    const uint32_t r2 = softText(second.second) ? 0 : second.second;
    return r1 ? r1 : r2;
}

// Used on the serial path, where regions arrive one by one in the order of recognition. The
// threaded path fills fixed slots instead.
bool appendRegion(CELL_RECOG_CONTEXT* ctx, const VUMOOCR_RECOG_REGION& region) {
    auto* grown = static_cast<VUMOOCR_RECOG_REGION*>(
        GR_REALLOC(*ctx->regions, sizeof(VUMOOCR_RECOG_REGION) * (size_t(*ctx->regionCount) + 1)));
    // On failure the old block is still valid, so its regions are freed and the caller's list is
    // reset to empty, leaving no half-built list behind.
    if (!grown) {
        for (uint32_t i = 0; i < *ctx->regionCount; ++i)
            freeRecogRegion(&(*ctx->regions)[i]);
        GR_FREE(*ctx->regions);
        *ctx->regions = nullptr;
        *ctx->regionCount = 0;
        return false;
    }
    grown[*ctx->regionCount] = region;
    *ctx->regions = grown;
    ++*ctx->regionCount;
    return true;
}

uint32_t recognizeCellInner(CELL_RECOG_CONTEXT* ctx, COLOUR_LAYOUT_PARAM* options, tagCellColor* cell,
                            int32_t singleCell, ThreadWork** threadWork);

} // namespace

extern "C" {

// Cuts the area plus a margin out of the source, expands and binarises it in a buffer of its own,
// then pastes only the area into the shared text image at its scaled position. The margin gives
// the binarisation real neighbours at the area's edge. Returns 0, 1 for bad arguments, lack of
// memory or a failed paste, or the binarisation's own word.
uint32_t partBinarizeForText(const BITMAPINFO* source, int mode, VUMOOCR_IMAGE* textImage,
                             const TEXTIMG_PARA* para, const VUMOOCR_AREA* area, int allOptions,
                             int32_t resolution) {
    if (!source || !textImage || !textImage->bits || !para || !area) return 1;
    const int g = para->expand;
    const int W = source->bmiHeader.biWidth;
    const int H = std::abs(source->bmiHeader.biHeight);
    // The area's right and bottom are inclusive while the rectangle's are exclusive, hence the +
    // 1. For left 10, right 19 and g = 2 the cut runs from 8 to 22, 14 pixels wide.
    RECT rect{LONG(area->left) - g, LONG(area->top) - g, LONG(area->right) + 1 + g,
              LONG(area->bottom) + 1 + g};
    // At the page edge the margin shrinks or vanishes; dx and dy below are computed from the
    // clipped rectangle for that reason.
    rect.left = std::max<LONG>(rect.left, 0), rect.top = std::max<LONG>(rect.top, 0);
    rect.right = std::min<LONG>(rect.right, W), rect.bottom = std::min<LONG>(rect.bottom, H);
    if (rect.right <= rect.left || rect.bottom <= rect.top) return 1;
    BITMAPINFO* cut = CutBITMAPINFO_SpecifyOrigin(source, &rect, mode);
    if (!cut) return 1;
    if (mode == 2) swapUpsideDown(&cut->bmiHeader);
    // The code below takes the height as a row count, so a negative one is made positive.
    if (cut->bmiHeader.biHeight < 0) cut->bmiHeader.biHeight = -cut->bmiHeader.biHeight;
    const int w = cut->bmiHeader.biWidth, h = cut->bmiHeader.biHeight;
    // Expansion puts g - 1 new pixels between neighbours and none after the last: 14 pixels at g =
    // 2 give 27, not 28.
    const int ow = (w - 1) * g + 1, oh = (h - 1) * g + 1;
    // Rows are padded to 32 bits; 27 pixels take 4 bytes.
    const size_t rowBytes = size_t((ow + 31) / 32) * 4;
    auto* buffer = static_cast<uint8_t*>(GR_CALLOC(rowBytes * size_t(oh), 1));
    if (!buffer) {
        FreeBITMAPINFOUtilBuffer(cut);
        return 1;
    }
    uint32_t rc = 0;
    if (allOptions) {
        rc = BitmapToTextImg2(&cut->bmiHeader, GetBitPointer(cut), 0, buffer, 1, 0, *para, 1);
    } else {
        // The number of workers depends on how many edge workers already run: 4 with none, 2 with
        // two, and just 1 beyond that or when threads are off.
        int workers = 1;
        if (ENGPRM_isUseThread() && pthread_available()) {
            LockThreadData();
            if (glyphread::gPsd.edgeWorkers <= 2) workers = 4 - glyphread::gPsd.edgeWorkers;
            UnlockThreadData();
        }
        rc = BitmapToTextImg(&cut->bmiHeader, GetBitPointer(cut), nullptr, g == 1 ? 0xE0u : 0xA0u, buffer,
                             resolution < 330 ? 1 : 2, *para, workers);
    }
    FreeBITMAPINFOUtilBuffer(cut);
    if (rc) {
        GR_FREE(buffer);
        return rc;
    }
    // Drop the margin: the domain's own pixels start at the buffer's corner.
    const int dy = (int(area->top) - int(rect.top)) * g;
    // With left 10, cut start 8 and g = 2, dx is 4. The part is then (19 - 10) * 2 + 1 = 19 pixels
    // wide, limited to what the buffer holds to the right of dx.
    const int dx = (int(area->left) - int(rect.left)) * g;
    const int pw = std::min((area->right - area->left) * g + 1, ow - dx);
    const int ph = std::min((area->bottom - area->top) * g + 1, oh - dy);
    std::vector<uint8_t> part(rowBytes * size_t(std::max(ph, 1)), 0);
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x) {
            const int sx = x + dx, sy = y + dy;
            // Pixels are packed with the leftmost in the highest bit, so column 0 is tested with
            // 0x80 and column 7 with 0x01.
            if (buffer[size_t(sy) * rowBytes + size_t(sx / 8)] & (0x80 >> (sx % 8)))
                part[size_t(y) * rowBytes + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        }
    GR_FREE(buffer);
    // PasteBits reports success as non-zero, the opposite of this function's own result, so it is
    // turned round on return.
    const int32_t pasted =
        PasteBits(part.data(), pw, ph, int32_t(rowBytes), 1, textImage->bits, textImage->rowBytes * 8,
                  textImage->rows, textImage->rowBytes, area->left * g, area->top * g, 0);
    return pasted ? 0 : 1;
}

// Resamples an earlier binary image to the scale of the text image, a times the work resolution,
// by taking the nearest lower source pixel. On success out owns new bits and copied area lists;
// the reused image is only read.
int convertReusedBinaryImage(const LAYOUT_WORK_BITMAP* work, const BITMAPINFOHEADER* recog, int a,
                             const VUMOOCR_IMAGE* reused, VUMOOCR_IMAGE* out) {
    if (!work || !recog || !reused || !reused->bits || !out || a < 1 || reused->resolution == 0) return 1;
    std::memset(out, 0, sizeof *out);
    const int w = recog->biWidth, h = std::abs(recog->biHeight);
    // The same grid as in the text binarisation: 100 pixels at a = 2 give 199.
    const int ow = a == 1 ? w : (w - 1) * a + 1;
    const int oh = a == 1 ? h : (h - 1) * a + 1;
    const int rowBytes = (ow + 7) / 8;
    // Row bytes and row count are stored in 16-bit fields, so larger images are refused before
    // anything is allocated.
    if (rowBytes > 0xFFFF || oh > 0xFFFF) return 1;
    out->bits = static_cast<uint8_t*>(GR_CALLOC(size_t(rowBytes) * size_t(oh), 1));
    if (!out->bits) return 1;
    const int64_t T = int64_t(a) * work->resolution;
    const int64_t R = reused->resolution;
    // Source pixels per output pixel in 1/1024 units. With a = 2, work resolution 150 and reused
    // resolution 600, T is 300 and step is 2048, so output column 10 reads source column 20.
    const int64_t step = R * 1024 / T;
    const int x0 = work->area.left * a, y0 = work->area.top * a;
    const int areaW = reused->area.right - reused->area.left + 1;
    const int areaH = reused->area.bottom - reused->area.top + 1;
    // The size of the reused area is converted to the output scale with rounding, then cut at the
    // image edge. With T = 300 and R = 600, 101 pixels become (30300 + 300) / 600 = 51.
    const int yEnd = std::min<int64_t>(y0 + (T * areaH + R / 2) / R, oh);
    const int xEnd = std::min<int64_t>(x0 + (T * areaW + R / 2) / R, ow);
    for (int y = y0; y < yEnd; ++y) {
        const int64_t sy = int64_t(y) * step / 1024;
        // Source rows only grow with y, so once past the last one nothing further can be read.
        if (sy >= reused->rows) break;
        const uint8_t* src = reused->bits + size_t(sy) * reused->rowBytes;
        uint8_t* dst = out->bits + size_t(y) * size_t(rowBytes);
        for (int x = x0; x < xEnd; ++x) {
            const int64_t sx = int64_t(x) * step / 1024;
            if (sx / 8 >= reused->rowBytes) break;
            if (src[sx / 8] & (0x80 >> (sx % 8))) dst[x / 8] |= uint8_t(0x80 >> (x % 8));
        }
    }
    out->resolution = uint16_t(T);
    out->rowBytes = uint16_t(rowBytes);
    out->rows = uint16_t(oh);
    // The areas come last; if they cannot be copied, the bits made above are released too and the
    // caller gets no partial image.
    if (!copyAreaInfoTextBinImage(work, a, &out->area, &out->outAreas, &out->outAreaCount)) {
        freeBinaryImage(out, nullptr);
        return 1;
    }
    return 0;
}

// Entry for a page cell. It keeps the shared thread work in a variable of its own, so if the
// descent leaves early after queueing cells, the work and its slots are still released here; after
// a full run the pointer is already null.
uint32_t recognizeCell(CELL_RECOG_CONTEXT* ctx, COLOUR_LAYOUT_PARAM* options, tagCellColor* cell,
                       int32_t singleCell) {
    ThreadWork* work = nullptr;
    const uint32_t r = recognizeCellInner(ctx, options, cell, singleCell, &work);
    if (work) {
        freeSlots(work->slots);
        delete work;
    }
    return r;
}

} // extern "C"

namespace {

// Splits the cell into text blocks, keeping the segmentation off the areas already explained by
// tables, figures and the cell's own excluded areas. Returns 0 also for a soft result, which means
// the cell just gained no blocks.
uint32_t segmentCell(CELL_RECOG_CONTEXT* ctx, COLOUR_LAYOUT_PARAM* options, tagCellColor* cell,
                     const STAMP_PATTERN_LIST* patterns) {
    const bool useContrastFree =
        (options->layout_flags & 0x200u) && ctx->contrastFree && ctx->contrastFree->bits;
    // Copies the record only; the bits are still the shared image until the stamp step below
    // replaces them.
    VUMOOCR_IMAGE image = useContrastFree ? *ctx->contrastFree : *ctx->lineImage;
    image.area = cell->area;
    std::vector<VUMOOCR_AREA> excluded;
    try {
        for (uint32_t d = 0; d < cell->domainCount; ++d) {
            const tagDomainColor* domain = cell->domains[d];
            if (!domain) continue;
            // Of a table only the corners with origin 0 are excluded, one by one, so the space
            // between them stays open to text. Any other domain is excluded as a whole.
            if (domain->kind == 1) {
                for (uint32_t k = 0; k < domain->cornerCount; ++k)
                    if (domain->corners[k] && domain->corners[k]->origin == 0)
                        excluded.push_back(clipTo(domain->corners[k]->area, cell->area));
            } else {
                excluded.push_back(clipTo(domain->area, cell->area));
            }
        }
        for (int16_t i = 0; i < cell->excludedCount; ++i)
            excluded.push_back(cell->excluded[i]);
    } catch (...) {
        return 1;
    }
    // Points into the local vector, so the record may not be kept beyond this call.
    image.outAreas = excluded.empty() ? nullptr : excluded.data();
    image.outAreaCount = uint16_t(excluded.size());
    // Comes after the exclusions were gathered, so those hold the corner areas as they stood
    // before the borders were applied.
    recomputeCornerAreas(cell);

    // Stamp text patterns go back into a copy of the image, so the page's own image stays as it was.
    std::vector<uint8_t> pastedBits;
    if (patterns && patterns->count > 0 && image.bits) {
        pastedBits.assign(image.bits, image.bits + size_t(image.rowBytes) * image.rows);
        image.bits = pastedBits.data();
        if (!pasteRemovedStampImage(&image, patterns)) return 1;
    }
    const uint32_t started = GetTickCount();
    uint32_t r = 0;
    // Characters supplied by the caller take the place of recognition from the image. Any one of
    // the three values selects this path, but the list and the flags must both be present or the
    // result is 14.
    if (ctx->chars || ctx->charCount || ctx->charFlags) {
        r = (ctx->chars && ctx->charFlags)
                ? vumo_ocr_textblock_emf_color(ctx->chars, int32_t(ctx->charCount), options->orientation,
                                               ctx->charFlags, cell, image)
                : 14u;
    } else {
        r = ocr_textblock_color(ctx->recogImage, &image, options, cell, ctx->cancel, ctx->layout2,
                                ctx->subPixel, ctx->subPixelFactor);
    }
    addTime(kPtBlockTime, started);
    return (r && !soft(r)) ? r : 0;
}

// Works through one cell in a fixed order: tables and figures, stamps, text blocks, then each
// domain. Table domains lead back into this function for their cells, and text is recognised on
// the spot or queued. Cancelling returns 0 with *ctx->cancel set, so callers must check both the
// result and the cancel word.
uint32_t recognizeCellInner(CELL_RECOG_CONTEXT* ctx, COLOUR_LAYOUT_PARAM* options, tagCellColor* cell,
                            int32_t /*singleCell*/, ThreadWork** threadWork) {
    // Counts nested cells too, since every level passes here.
    ++round_recogCell;
    const uint32_t flags = options->layout_flags;
    // A cell without an owner is the root. Only the root extracts stamp patterns, rebuilds the
    // image and creates or runs the thread work.
    const bool pageCell = cell->owner == nullptr;
    const bool metafile = ctx->chars || ctx->charCount || ctx->charFlags;

    if ((flags & 0x01u) && !(flags & 0x40u)) {
        VUMOOCR_IMAGE binary = *ctx->lineImage;
        binary.area = cell->area;
        binary.outAreas = cell->excluded;
        binary.outAreaCount = uint16_t(cell->excludedCount > 0 ? cell->excludedCount : 0);
        const uint32_t started = GetTickCount();
        const uint32_t r = ocr_tablefigure_color(ctx->recogImage, &binary, options, cell, ctx->cancel,
                                                 ctx->cutImages, ctx->spareTable, ctx->stamps, 0);
        addTime(kPtTableTime, started);
        if (r && !soft(r)) return r;
        if (*ctx->cancel) return 0;
        if (callbackTableFigure(options->progress, cell)) {
            *ctx->cancel = 1;
            return 0;
        }
    }

    STAMP_PATTERN_LIST patterns{};
    bool stampsFound = false;
    if (flags & 0x20u) {
        const int32_t count = countStamps(ctx->stamps ? *ctx->stamps : nullptr);
        // Patterns are taken once for the page, while overlapping domains are removed in nested
        // cells as well.
        if (pageCell && count > 0) {
            if (!ExtractTextPattern_forRemoveStamp(ctx->pageImage, ctx->resolution, &patterns, *ctx->stamps))
                return 1;
            stampsFound = true;
        }
        if (count > 0) RemoveDomain_OverlapStampArea(cell, *ctx->stamps, count);
        gRunningMode = 0;
    }
    auto dropPatterns = [&]() { FreeRemoveStampImageList(&patterns); };

    if (flags & 0x02u) {
        if (const uint32_t r = segmentCell(ctx, options, cell, stampsFound ? &patterns : nullptr)) {
            dropPatterns();
            return r;
        }
        if (*ctx->cancel) {
            dropPatterns();
            return 0;
        }
        if (callbackTextBlock(options->progress, cell)) {
            *ctx->cancel = 1;
            dropPatterns();
            return 0;
        }
        // Orientation 0 or 1 is a fixed choice and is written over what segmentation found; larger
        // values leave each domain's own orientation.
        if (options->orientation <= 1)
            for (uint32_t d = 0; d < cell->domainCount; ++d)
                if (cell->domains[d] && cell->domains[d]->kind == 0)
                    cell->domains[d]->orientation = options->orientation;
    } else {
        // segmentCell would have done this; without it the corner areas still have to match their
        // lines before the descent.
        recomputeCornerAreas(cell);
        // Text recognition without segmentation treats the whole cell as one text domain.
        if (flags & 0x04u) {
            auto* domain = static_cast<tagDomainColor*>(GR_CALLOC(1, sizeof(tagDomainColor)));
            auto* grown = domain
                              ? static_cast<tagDomainColor**>(GR_REALLOC(
                                    cell->domains, sizeof(tagDomainColor*) * (size_t(cell->domainCount) + 1)))
                              : nullptr;
            // A failed reallocation leaves cell->domains valid and unchanged, so only the new
            // domain has to be freed.
            if (!grown) {
                if (domain) GR_FREE(domain);
                dropPatterns();
                return 1;
            }
            domain->owner = cell;
            domain->kind = 0;
            domain->area = cell->area;
            domain->orientation = options->orientation;
            cell->domains = grown;
            cell->domains[cell->domainCount++] = domain;
        }
    }

    BITMAPINFO* rebuilt = nullptr;
    if (pageCell && stampsFound) {
        // Made anew from the page image at the usual reduction, so that the steps below read it
        // instead of the recognition image passed in.
        rebuilt = reinterpret_cast<BITMAPINFO*>(extractRecogImage(&ctx->pageImage->bmiHeader, ctx->factor));
        if (!rebuilt) {
            dropPatterns();
            return 1;
        }
    }
    dropPatterns();
    // Nested cells receive this copy. They see the rebuilt image, while the output pointer for it
    // is cleared so that only the root call can hand it over.
    CELL_RECOG_CONTEXT local = *ctx;
    if (rebuilt) local.recogImage = rebuilt;
    local.stampFreeOut = nullptr;
    // Every exit from here on must go through this, because it settles who owns the rebuilt image:
    // the caller on success if it asked for it, otherwise it is freed.
    auto finish = [&](uint32_t r) {
        if (rebuilt) {
            if (ctx->stampFreeOut && r == 0)
                *ctx->stampFreeOut = rebuilt;
            else
                freeDIB(&rebuilt->bmiHeader);
        }
        return r;
    };

    bool queued = false;
    bool madeWork = false;
    if (pageCell) {
        // Threads are used only if the characters come from the image, the running mode is 0 and
        // the engine still has room for a worker. Otherwise text is recognised inside the loop
        // below.
        const bool threads = !metafile && gRunningMode == 0 && ENGPRM_isUseThread() &&
                             cell->domainCount > 0 && pthread_available() && glyphread::gPsd.edgeWorkers <= 2;
        if (threads) {
            auto* w = new (std::nothrow) ThreadWork;
            if (!w) return finish(1);
            const bool original = ctx->partBinarize && ENGPRM_isUseOriginalForPartBinarize();
            w->imageRecord = ctx->imageRecord;
            w->source = original ? ctx->pageImage : local.recogImage;
            w->mode = original ? 2 : 1;
            w->textImage = ctx->textImage;
            w->textPara = ctx->textPara;
            w->options = options;
            w->allOptions = (flags & kAllOptions) == kAllOptions;
            w->resolution = ctx->resolution;
            w->factor = ctx->factor;
            w->bigCharTh = bigCharThreshold();
            w->partBinarize = ctx->partBinarize;
            w->wantSlots = ctx->regions != nullptr;
            *threadWork = w;
            madeWork = true;
        }
    }
    // Nested cells find the root's work object here and join the same queue, so one run covers the
    // text of the whole tree.
    if (*threadWork && cell->domainCount > 0) {
        if (queueCell(*threadWork, cell)) return finish(1);
        queued = true;
    }

    const bool original = ctx->partBinarize && ENGPRM_isUseOriginalForPartBinarize();
    for (uint32_t d = 0; d < cell->domainCount; ++d) {
        tagDomainColor* domain = cell->domains[d];
        if (!domain) continue;
        if (domain->kind == 0 || domain->kind == 6) {
            // Left to the workers. Tables in the same loop are still descended into, which is how
            // their cells get queued before the run starts.
            if (queued) continue;
            if (flags & 0x04u) {
                if (ctx->partBinarize) {
                    const uint32_t r =
                        binarizeDomain(original ? ctx->pageImage : local.recogImage, original ? 2 : 1,
                                       ctx->textImage, ctx->textPara, domain,
                                       (flags & kAllOptions) == kAllOptions, ctx->resolution, ctx->factor);
                    // A soft result skips this domain only; the later ones are still recognised.
                    if (softText(r)) continue;
                    if (r) return finish(r);
                }
                // A text image filled from the caller's own bitmap is at the factor times the work scale.
                VUMOOCR_IMAGE image = domainTextImage(ctx->textImage, domain,
                                                      ctx->textPara->expand * (original ? ctx->factor : 1));
                VUMOOCR_RECOG_REGION region{};
                const uint32_t started = GetTickCount();
                uint32_t r = 0;
                if (!metafile)
                    r = ocr_text_color(&image, ctx->textPara->expand, options, domain, ctx->cancel,
                                       ctx->factor, ctx->partBinarize, ctx->regions ? &region : nullptr);
                // Appended even if the recognition returned an error or nothing, so the list has
                // one entry per domain that reached this step.
                if (ctx->regions && !appendRegion(ctx, region)) return finish(1);
                addTime(kPtTextTime, started);
                if (r && !softText(r)) return finish(r);
                if (*ctx->cancel) return finish(0);
                if (callbackText(options->progress, nullptr, 0)) {
                    *ctx->cancel = 1;
                    return finish(0);
                }
            }
            pictureTest(domain, ctx->imageRecord, bigCharThreshold());
        } else if (domain->kind == 1) {
            // A budget of 1 means used up and 0 means no limit. The count drops for each table
            // entered, and later tables of this cell see it too: with 3, the first two tables are
            // entered and the third is skipped.
            if (options->nest_budget == 1) continue;
            if (options->nest_budget > 1) --options->nest_budget;
            // A table with more than 10 corners and more than 100 cells counts as crowded, which
            // spares its small cells the search for further tables.
            const bool crowded = domain->cornerCount > 10 && domain->cellCount > 100;
            for (uint32_t j = 0; j < domain->cornerCount; ++j) {
                const tagCornerColor* cj = domain->corners[j];
                if (!cj) continue;
                bool duplicate = false;
                // A corner is skipped if an earlier one covers at least half of the smaller width
                // and height, so the same cells are not recognised twice. With equal heights,
                // 0..100 against 40..140 is a duplicate (40 + 50 <= 100), but 0..100 against
                // 60..160 is not (60 + 50 > 100).
                for (uint32_t k = j; k-- > 0 && !duplicate;) {
                    const tagCornerColor* ck = domain->corners[k];
                    if (!ck) continue;
                    const int mw =
                        std::min(cj->area.right - cj->area.left, ck->area.right - ck->area.left) / 2;
                    const int mh =
                        std::min(cj->area.bottom - cj->area.top, ck->area.bottom - ck->area.top) / 2;
                    duplicate = ck->area.left + mw <= cj->area.right &&
                                cj->area.left + mw <= ck->area.right &&
                                ck->area.top + mh <= cj->area.bottom && cj->area.top + mh <= ck->area.bottom;
                }
                if (duplicate) continue;
                for (uint32_t c = 0; c < cj->cellCount; ++c) {
                    tagCellColor* sub = cj->cells[c];
                    if (!sub) continue;
                    // A fresh copy for each cell keeps its flag and budget changes from reaching
                    // its siblings.
                    COLOUR_LAYOUT_PARAM copy = *options;
                    // Half an inch in pixels, 150 at resolution 300. Being shorter than that in
                    // either direction is enough. Without an image record the limit is 0.
                    const int halfDpi = ctx->imageRecord ? ctx->imageRecord->resolution / 2 : 0;
                    if (crowded && (sub->area.right - sub->area.left < halfDpi ||
                                    sub->area.bottom - sub->area.top < halfDpi))
                        copy.layout_flags &= ~0x01u;
                    if (const uint32_t r =
                            recognizeCellInner(&local, &copy, sub, cj->cellCount == 1 ? 1 : 0, threadWork))
                        return finish(r);
                    if (*ctx->cancel) return finish(0);
                }
            }
        }
    }

    // Only the call that made the work runs it, after the whole tree has been queued. It must come
    // before finish, since the workers may read the rebuilt image.
    if (madeWork) {
        const uint32_t r = runWorkers(*threadWork, ctx);
        freeSlots((*threadWork)->slots);
        delete *threadWork;
        *threadWork = nullptr;
        if (r) return finish(r);
    }
    return finish(0);
}

} // namespace
