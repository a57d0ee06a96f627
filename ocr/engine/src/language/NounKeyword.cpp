// Noun readings of a character lattice into the keyword text buffer, and duplicate-key removal.
#include "language/NounKeyword.h"

#include <cstring>

#include "glyphread/Memory.h"

namespace {

LANG_GETKW_CONTAIN g_lookup = lang_dict_getkw_contain;

// The first node from n on whose start is position (the list is grouped by start).
const LANG_KWLIST_NODE* groupOf(const LANG_KWLIST_NODE* n, uint16_t position) {
    while (n && n->start < position)
        n = n->next;
    return (n && n->start == position) ? n : nullptr;
}

// Cuts the text back to just behind the last byte below 0x20 at or after floor.
void cutToLastLine(char* floor, char** writePos, uint16_t* length) {
    char* p = *writePos;
    while (p > floor && uint8_t(p[-1]) >= 0x20)
        --p;
    *length = uint16_t(*length - (*writePos - p));
    *writePos = p;
    *p = 0;
}

} // namespace

namespace glyphread::language {
void setKeywordLookup(LANG_GETKW_CONTAIN lookup) {
    g_lookup = lookup ? lookup : lang_dict_getkw_contain;
}
} // namespace glyphread::language

extern "C" {

int32_t lang_dict_getkw_contain(void**, LANG_LATTICE_NODE*, LANG_KWLIST_NODE** list) {
    if (list) *list = nullptr;
    return 0;
}

void lang_free_kwlist(LANG_KWLIST_NODE* list) {
    while (list) {
        LANG_KWLIST_NODE* next = list->next;
        GR_FREE(list);
        list = next;
    }
}

int32_t isPossibleOut(uint16_t position, const LANG_KWLIST_NODE* word, const LANG_KWLIST_NODE* group_mark) {
    if (!word || word->start != position) return 0;
    if (word->count >= 2 || !group_mark) return 1;
    for (const LANG_KWLIST_NODE* n = group_mark; n && n->start <= position; n = n->next)
        if (n->count >= 2) return 0;
    return 1;
}

int32_t combineWords(LANG_COMBINE_STATE* state, uint32_t prefix_bytes, int32_t* line_done, uint16_t last_end,
                     char** write_pos, uint16_t capacity, uint16_t* length, const LANG_KWLIST_NODE* word,
                     const LANG_KWLIST_NODE*) {
    const uint32_t w2 = 2u * word->count;
    if (w2 >= uint32_t(capacity - *length)) return 1;
    std::memcpy(*write_pos, word->word, w2);
    *write_pos += w2;
    **write_pos = 0;
    *length = uint16_t(*length + w2);
    uint16_t level = *length;

    const LANG_KWLIST_NODE* group = groupOf(word->next, word->end);
    for (const LANG_KWLIST_NODE* n = word->next; n; n = n->next) {
        if (n->start != word->end || !isPossibleOut(word->end, n, group)) continue;
        if (*line_done == 1) {
            const uint32_t copy = prefix_bytes + w2;
            if (uint32_t(capacity - *length) < copy + 1) return 1;
            std::memmove(*write_pos, state->line_start, copy);
            state->line_start = *write_pos;
            *write_pos += copy;
            **write_pos = 0;
            *length = uint16_t(*length + copy);
            level = *length;
            *line_done = 0;
        }
        if (combineWords(state, prefix_bytes + w2, line_done, last_end, write_pos, capacity, length, n,
                         group) == 1)
            return 1;
    }
    if (*length != level) return 0;
    if (word->end == last_end) {
        if (capacity - *length < 3) {
            *line_done = 1;
            return 1;
        }
        (*write_pos)[0] = 0x0D;
        (*write_pos)[1] = 0x0A;
        (*write_pos)[2] = 0;
        *write_pos += 2;
        *length = uint16_t(*length + 2);
        *line_done = 1;
        return 0;
    }
    *write_pos -= w2;
    **write_pos = 0;
    *length = uint16_t(*length - w2);
    return 0;
}

int32_t noun_extract_word(void** dictionary, LANG_LATTICE_NODE* lattice, LANG_KEY_BUFFER* buffer) {
    if (!dictionary || !*dictionary || !lattice || !buffer || !buffer->text || buffer->capacity == 0)
        return 3;
    if (buffer->length >= buffer->capacity) return 1;
    char* const entry = buffer->text + buffer->length;
    *entry = 0;
    char* writePos = entry;

    LANG_KWLIST_NODE* list = nullptr;
    if (g_lookup(dictionary, lattice, &list) != 0) { // a failed lookup reads as no words
        lang_free_kwlist(list);
        list = nullptr;
    }
    if (!list) return 0;
    uint16_t lastEnd = 0;
    for (const LANG_KWLIST_NODE* n = list; n; n = n->next)
        if (n->end > lastEnd) lastEnd = n->end;

    int32_t result = 0;
    for (const LANG_KWLIST_NODE* w = list; w && w->start == 0; w = w->next) {
        if (!isPossibleOut(0, w, list)) continue;
        LANG_COMBINE_STATE state{writePos};
        char* const lineStart = writePos;
        int32_t lineDone = 0;
        const int32_t r = combineWords(&state, 0, &lineDone, lastEnd, &writePos, buffer->capacity,
                                       &buffer->length, w, list);
        if (lineDone == 0 && writePos != lineStart) cutToLastLine(entry, &writePos, &buffer->length);
        if (r == 1) {
            result = 1;
            break;
        }
    }
    lang_free_kwlist(list);
    return result;
}

char* removeDuplicateKey(LANG_KEY_BUFFER* buffer) {
    if (!buffer || !buffer->text || buffer->capacity == 0) return buffer ? buffer->text : nullptr;
    auto* t = reinterpret_cast<uint8_t*>(buffer->text);
    const size_t cap = buffer->capacity;
    buffer->length = buffer->capacity;
    auto skipEnd = [&](size_t k) {
        while (k < cap && t[k] != 0 && t[k] < 0x20)
            ++k;
        return k;
    };
    size_t i = 0;
    while (i < cap && t[i] != 0) {
        if (t[i] < 0x20) {
            ++i;
            continue;
        }
        const size_t lineStart = i;
        while (i < cap && t[i] >= 0x20)
            ++i;
        const size_t n = i - lineStart;
        i = skipEnd(i);
        size_t k = i;
        while (k < cap && t[k] != 0) {
            if (k + n <= cap && std::memcmp(t + k, t + lineStart, n) == 0) {
                const size_t e = skipEnd(k + n);
                const size_t removed = e - k;
                std::memmove(t + k, t + e, cap - e);
                t[cap - removed] = 0;
                buffer->length = uint16_t(buffer->length - removed);
                continue;
            }
            while (k < cap && t[k] >= 0x20)
                ++k;
            k = skipEnd(k);
        }
    }
    return buffer->text;
}

} // extern "C"
