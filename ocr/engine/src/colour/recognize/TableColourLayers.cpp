// Table colour layers.
#include "colour/recognize/TableColourLayers.h"

#include <cstring>

namespace {

// Compares R, G and B alone; differences in other fields do not count. A null on either side gives
// false, even when both are null, so callers can pass in the result of a failed lookup unchecked.
bool sameRgb(const RGBHSI* a, const RGBHSI* b) {
    return a && b && a->R == b->R && a->G == b->G && a->B == b->B;
}

} // namespace

extern "C" {

// The colour slots are not freed, since they point to slots of the pieces the colours were seen
// in. Table layers share the cells' colour arrays freed here, so a layer's colours must not be
// read after this call.
void freeOutAddColorInfo(OutAddColorInfo* info) {
    if (!info) return;
    for (uint32_t k = 0; info->cells && k < info->cellCount; ++k)
        GR_FREE(info->cells[k].colors);
    GR_FREE(info->cells);
    GR_FREE(info->colors);
    std::memset(info, 0, sizeof(*info));
}

void initTableColorLayers(ArrayList* list) {
    ArrayList_Init(list, sizeof(TABLE_COLOR_LAYER));
}

// Makes room for as many entries as the whole result has cells but leaves entryCount at 0, to be
// raised by TABLE_COLOR_LAYER_addCellInfo. A null info or zero counts give an empty layer and
// still return 1.
int TABLE_COLOR_LAYER_init(TABLE_COLOR_LAYER* layer, tagDomainColor* table, const OutAddColorInfo* info) {
    std::memset(layer, 0, sizeof(*layer));
    layer->table = table;
    if (info && info->cellCount) {
        layer->entries = static_cast<CellColorEntry*>(GR_CALLOC(info->cellCount, sizeof(CellColorEntry)));
        if (!layer->entries) return 0;
    }
    if (info && info->colorCount) {
        layer->colors = static_cast<LAYER_COLOR*>(GR_CALLOC(info->colorCount, sizeof(LAYER_COLOR)));
        if (!layer->colors) {
            TABLE_COLOR_LAYER_destroy(layer);
            return 0;
        }
        for (uint32_t k = 0; k < info->colorCount; ++k) {
            auto* copy = static_cast<COLOR_REF*>(GR_MALLOC(sizeof(COLOR_REF)));
            if (!copy) {
                TABLE_COLOR_LAYER_destroy(layer);
                return 0;
            }
            if (info->colors[k].slot)
                *copy = *info->colors[k].slot;
            else
                std::memset(copy, 0, sizeof(*copy));
            layer->colors[k].slot = copy;
            layer->colors[k].number = info->colors[k].number;
            // Raised only once the slot is in place: if the allocation fails at k = 2, the destroy
            // call frees slots 0 and 1 and touches no unfilled one.
            layer->colorCount = k + 1;
        }
    }
    return 1;
}

// There is no bounds check: the caller must not add more entries than the info->cellCount that
// init made room for. The copy is shallow, so its colour array is still the result's.
int TABLE_COLOR_LAYER_addCellInfo(TABLE_COLOR_LAYER* layer, const CellColorEntry* entry) {
    layer->entries[layer->entryCount++] = *entry;
    return 1;
}

// The entries' colour arrays are left alone because the colour result owns them.
void TABLE_COLOR_LAYER_destroy(TABLE_COLOR_LAYER* layer) {
    for (uint32_t k = 0; layer->colors && k < layer->colorCount; ++k)
        GR_FREE(layer->colors[k].slot);
    GR_FREE(layer->colors);
    GR_FREE(layer->entries);
    std::memset(layer, 0, sizeof(*layer));
}

// Walks the tables depth first, so a table is listed before those nested in its cells. A null cell
// or one without domains adds nothing and counts as success.
int createTableColorLayers(ArrayList* list, tagCellColor* cell, const OutAddColorInfo* info) {
    for (uint32_t d = 0; cell && d < cell->domainCount; ++d) {
        tagDomainColor* domain = cell->domains[d];
        if (!domain || !domain->cellCount) continue;
        TABLE_COLOR_LAYER layer;
        if (!TABLE_COLOR_LAYER_init(&layer, domain, info)) return 0;
        for (uint32_t c = 0; c < domain->cellCount; ++c) {
            const tagCellColor* member = domain->cells[c];
            if (!member || member->kind < 0 || !info || !info->cellCount) continue;
            for (uint32_t k = 0; k < info->cellCount; ++k)
                if (info->cells[k].cell == member) {
                    // Rows follow the order of the table's cells, and a cell without a record
                    // takes no row: if only cells 0 and 2 have one, they become rows 0 and 1.
                    TABLE_COLOR_LAYER_addCellInfo(&layer, &info->cells[k]);
                    break;
                }
        }
        // From here the list answers for the layer's buffers, so they are destroyed locally only
        // when adding fails.
        if (!ArrayList_Add(list, &layer)) {
            TABLE_COLOR_LAYER_destroy(&layer);
            return 0;
        }
        // This second pass also descends into cells that got no entry above, such as those with a
        // negative kind.
        for (uint32_t c = 0; c < domain->cellCount; ++c)
            if (domain->cells[c] && !createTableColorLayers(list, domain->cells[c], info)) return 0;
    }
    return 1;
}

void destroyTableColorLayers(ArrayList* list) {
    for (int32_t k = 0; k < list->count; ++k)
        TABLE_COLOR_LAYER_destroy(getTableColorLayer(list, k));
    ArrayList_Release(list);
}

TABLE_COLOR_LAYER* getTableColorLayer(ArrayList* list, int32_t index) {
    return static_cast<TABLE_COLOR_LAYER*>(ArrayList_Get(list, index));
}

TABLE_COLOR_LAYER* findTableColorLayer(ArrayList* list, const tagDomainColor* table) {
    for (int32_t k = 0; list && k < list->count; ++k) {
        TABLE_COLOR_LAYER* layer = getTableColorLayer(list, k);
        if (layer->table == table) return layer;
    }
    return nullptr;
}

// The value stored at row and column is a colour number, not an index, so it is searched for among
// the layer's colours. A stored 3 finds the colour numbered 3 wherever it stands; 0 gives null.
RGBHSI* TABLE_COLOR_LAYER_getColor(const TABLE_COLOR_LAYER* layer, uint32_t row, uint32_t column) {
    if (!layer || column >= layer->colorCount || row >= layer->entryCount || !layer->entries[row].colors)
        return nullptr;
    const int32_t number = layer->entries[row].colors[column];
    if (number == 0) return nullptr;
    for (uint32_t k = 0; k < layer->colorCount; ++k)
        if (layer->colors[k].number == number)
            return layer->colors[k].slot ? layer->colors[k].slot->color : nullptr;
    return nullptr;
}

// Position 0 holds the base colour. Numbers 2, 2, 2 down the rows give 1, while 2, 0, 2 or 2, 5, 2
// give 0.
int TABLE_COLOR_LAYER_isExtractedBaseColor(const TABLE_COLOR_LAYER* layer) {
    if (!layer || !layer->entryCount || !layer->colorCount || !layer->entries[0].colors) return 0;
    const int32_t base = layer->entries[0].colors[0];
    if (base == 0) return 0;
    for (uint32_t k = 1; k < layer->entryCount; ++k)
        if (!layer->entries[k].colors || layer->entries[k].colors[0] != base) return 0;
    return 1;
}

// Row 0 can stand for the whole table because the check has shown that the rows agree at position
// 0.
RGBHSI* TABLE_COLOR_LAYER_getBaseColor(const TABLE_COLOR_LAYER* layer) {
    return TABLE_COLOR_LAYER_isExtractedBaseColor(layer) ? TABLE_COLOR_LAYER_getColor(layer, 0, 0) : nullptr;
}

int TABLE_COLOR_LAYER_isBaseColor(const TABLE_COLOR_LAYER* layer, const RGBHSI* color) {
    return sameRgb(TABLE_COLOR_LAYER_getBaseColor(layer), color) ? 1 : 0;
}

// Starts at position 1 to leave out the base colour. Empty positions come back as null and never
// match.
int TABLE_COLOR_LAYER_isTopColor(const TABLE_COLOR_LAYER* layer, const RGBHSI* color) {
    if (!layer || !color) return 0;
    for (uint32_t r = 0; r < layer->entryCount; ++r)
        for (uint32_t c = 1; c < layer->colorCount; ++c)
            if (sameRgb(TABLE_COLOR_LAYER_getColor(layer, r, c), color)) return 1;
    return 0;
}
}
