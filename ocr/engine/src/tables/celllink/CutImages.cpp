/*
 * Collects rectangular pieces of bitmap, with the byte column and row where they belong, and later
 * pastes them over a copy of a page bitmap. The list owns a private copy of the bits of every
 * piece until it is destroyed. The pasted image has bits of its own, so it outlives the list and
 * needs its own release. The list must be initialized before the first piece is added, because
 * adding reallocates whatever pointer it finds there.
 */
#include "api/Results.h"
#include "glyphread/Memory.h"
#include "tables/celllink/TableFrame4.h"

#include <algorithm>
#include <cstring>

extern "C" {

void KK_CUTIMAGELIST_initialize(KK_CUTIMAGELIST* list) {
    if (list) *list = KK_CUTIMAGELIST{};
}

int32_t KK_CUTIMAGELIST_addImage(KK_CUTIMAGELIST* list, const uint8_t* bits, int32_t rowBytes, int32_t rows,
                                 int32_t byteColumn, int32_t top) {
    if (!list || !bits || rowBytes <= 0 || rows <= 0) return 0;
    const size_t bytes = size_t(rowBytes) * size_t(rows);
    auto* copy = static_cast<uint8_t*>(GR_MALLOC(bytes));
    if (!copy) return 0;
    // The list is changed only after both allocations have succeeded, so a failure leaves its old
    // entries and count valid.
    auto* grown =
        static_cast<KK_CUTIMAGE*>(GR_REALLOC(list->entries, sizeof(KK_CUTIMAGE) * size_t(list->count + 1)));
    if (!grown) {
        GR_FREE(copy);
        return 0;
    }
    std::memcpy(copy, bits, bytes);
    list->entries = grown;
    list->entries[list->count++] = KK_CUTIMAGE{copy, rowBytes, rows, byteColumn, top};
    return 1;
}

void KK_CUTIMAGELIST_destroy(void* p) {
    auto* list = static_cast<KK_CUTIMAGELIST*>(p);
    if (!list) return;
    for (int32_t i = 0; list->entries && i < list->count; ++i)
        GR_FREE(list->entries[i].bits);
    GR_FREE(list->entries);
    *list = KK_CUTIMAGELIST{};
}

VUMOOCR_IMAGE* KK_CUTIMAGELIST_getImage(const KK_CUTIMAGELIST* list, const VUMOOCR_IMAGE* page) {
    if (!list || list->count <= 0 || !page || !page->bits) return nullptr;
    const size_t rowBytes = page->rowBytes, rows = page->rows;
    auto* image = static_cast<VUMOOCR_IMAGE*>(GR_CALLOC(1, sizeof(VUMOOCR_IMAGE)));
    // One byte is requested for an empty page, so that a null pointer can only mean a failed
    // allocation.
    auto* bits =
        image ? static_cast<uint8_t*>(GR_MALLOC(rowBytes * rows > 0 ? rowBytes * rows : 1)) : nullptr;
    if (!bits) {
        GR_FREE(image);
        return nullptr;
    }
    std::memcpy(bits, page->bits, rowBytes * rows);
    // Pieces are pasted in the order they were added, so a later one wins where two overlap.
    for (int32_t i = 0; i < list->count; ++i) {
        const KK_CUTIMAGE& e = list->entries[i];
        if (e.byteColumn < 0 || size_t(e.byteColumn) >= rowBytes || e.top < 0) continue;
        // Clips at the right edge: a piece 10 bytes wide at column 95 of a 100-byte row copies 5
        // bytes per row, while its source still advances by 10.
        const size_t width = std::min(size_t(e.rowBytes), rowBytes - size_t(e.byteColumn));
        for (int32_t y = 0; y < e.rows && size_t(e.top + y) < rows; ++y)
            std::memcpy(bits + size_t(e.top + y) * rowBytes + size_t(e.byteColumn),
                        e.bits + size_t(y) * size_t(e.rowBytes), width);
    }
    image->resolution = page->resolution;
    image->rowBytes = page->rowBytes;
    image->rows = page->rows;
    image->bits = bits;
    return image;
}

void KK_CUTIMAGELIST_freeImage(VUMOOCR_IMAGE* image) {
    if (!image) return;
    GR_FREE(image->bits);
    GR_FREE(image);
}

} // extern "C"
