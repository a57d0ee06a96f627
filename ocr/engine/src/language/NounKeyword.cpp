// Noun readings of a character lattice into the keyword text buffer, and duplicate-key removal.
#include "language/NounKeyword.h"

#include <cstring>

#include "glyphread/Memory.h"

namespace {

// Shared by the whole process: a lookup set through setKeywordLookup stays in force for later
// noun_extract_word calls until it is replaced or reset with null.
LANG_GETKW_CONTAIN g_lookup = lang_dict_getkw_contain;

// The first node from n on whose start is position (the list is grouped by start).
const LANG_KW* groupOf(const LANG_KW* n, uint16_t position) {
    // The walk stops at the first start not below position, so it relies on ascending start_node
    // values; a position where no word starts gives null.
    while (n && n->start_node < position)
        n = n->next;
    return (n && n->start_node == position) ? n : nullptr;
}

// Bytes of a word's text: two a character.
uint32_t wordBytes(const LANG_KW* w) {
    // The text may fill its array without a NUL, hence the bounded length; the smaller of that and
    // two bytes per edge wins.
    const uint32_t n = uint32_t(strnlen(w->text, sizeof w->text));
    return n < 2u * w->edge_count ? n : 2u * w->edge_count;
}

// Cuts the text back to just behind the last byte below 0x20 at or after floor.
void cutToLastLine(char* floor, char** writePos, uint16_t* length) {
    char* p = *writePos;
    // Compared as unsigned, because Shift JIS lead bytes are negative where char is signed and
    // would pass for line ends. With no finished line the cut stops at floor, so text from earlier
    // calls stays.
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

// A one-edge word may stand only where no longer word starts. With words of one and two edges both
// starting at position 3, the first gives 0 and the second 1.
int32_t isPossibleOut(uint16_t position, const LANG_KW* word, const LANG_KW* group_mark) {
    if (!word || word->start_node != position) return 0;
    if (word->edge_count >= 2 || !group_mark) return 1;
    for (const LANG_KW* n = group_mark; n && n->start_node <= position; n = n->next)
        if (n->edge_count >= 2) return 0;
    return 1;
}

// Depth-first step. The word is appended, each permitted continuation is tried behind it, and a
// word that leads nowhere takes its own bytes back. For A (0-2) followed by B or C (both 2-4) with
// last_end 4, the output is the lines AB and AC.
int32_t combineWords(LANG_COMBINE_STATE* state, uint32_t prefix_bytes, int32_t* line_done, uint16_t last_end,
                     char** write_pos, uint16_t capacity, uint16_t* length, const LANG_KW* word,
                     const LANG_KW*) {
    const uint32_t w2 = wordBytes(word);
    // Equality also counts as full, which keeps one byte for the NUL.
    if (w2 >= uint32_t(capacity - *length)) return 1;
    std::memcpy(*write_pos, word->text, w2);
    *write_pos += w2;
    **write_pos = 0;
    *length = uint16_t(*length + w2);
    // Length with nothing behind this word yet; a different value after the loop means that a
    // continuation left text.
    uint16_t level = *length;

    const LANG_KW* group = groupOf(word->next, word->end_node);
    for (const LANG_KW* n = word->next; n; n = n->next) {
        if (n->start_node != word->end_node || !isPossibleOut(word->end_node, n, group)) continue;
        // An earlier branch closed its line, so the next one needs the shared beginning again. In
        // the AB and AC example with four bytes per word, A's 4 bytes are copied behind the CR LF,
        // taking the length from 10 to 14 before C is added.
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
    // Only a reading that reaches the furthest end of the lattice becomes a line; other dead ends
    // fall through and are taken back.
    if (word->end_node == last_end) {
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

int32_t noun_extract_word(LANG_DICT_INFO** info, L_ELEMENT* elements, LANG_KEY_BUFFER* buffer) {
    if (!info || !*info || !elements || !buffer || !buffer->text || buffer->capacity == 0) return 3;
    if (buffer->length >= buffer->capacity) return 1;
    // New lines go behind the text already in the buffer, and entry is the floor that later cuts
    // respect.
    char* const entry = buffer->text + buffer->length;
    *entry = 0;
    char* writePos = entry;

    LANG_KW* list = nullptr;
    if (g_lookup(info, elements, &list) != 0) { // a failed lookup reads as no words
        lang_free_kwlist(&list);
    }
    if (!list) return 0;
    uint16_t lastEnd = 0;
    for (const LANG_KW* n = list; n; n = n->next)
        if (n->end_node > lastEnd) lastEnd = n->end_node;

    int32_t result = 0;
    // Relies on words with start 0 leading the list. Each one starts a reading of its own with a
    // fresh line start and flag.
    for (const LANG_KW* w = list; w && w->start_node == 0; w = w->next) {
        if (!isPossibleOut(0, w, list)) continue;
        LANG_COMBINE_STATE state{writePos};
        char* const lineStart = writePos;
        int32_t lineDone = 0;
        const int32_t r = combineWords(&state, 0, &lineDone, lastEnd, &writePos, buffer->capacity,
                                       &buffer->length, w, list);
        // Text without a closed line is a copied beginning whose last branches all failed, or a
        // reading cut short by a full buffer.
        if (lineDone == 0 && writePos != lineStart) cutToLastLine(entry, &writePos, &buffer->length);
        if (r == 1) {
            result = 1;
            break;
        }
    }
    lang_free_kwlist(&list);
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
    // Each line in turn is compared with the start of every later line. AB, ABAB, ABC becomes AB,
    // C: the second line loses AB twice and vanishes with its line end, the third keeps C.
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
            // The n bytes are all 0x20 or above, so a match cannot run across a line end or the
            // NUL.
            if (k + n <= cap && std::memcmp(t + k, t + lineStart, n) == 0) {
                const size_t e = skipEnd(k + n);
                const size_t removed = e - k;
                std::memmove(t + k, t + e, cap - e);
                t[cap - removed] = 0;
                buffer->length = uint16_t(buffer->length - removed);
                // k stays where it is, because the text moved up to it may begin with the same
                // line again.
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
