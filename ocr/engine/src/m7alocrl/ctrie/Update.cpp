// Trie updates in place: adding and removing records, with every cell change logged so that a
// failed update is undone and a successful one is written through to an index file opened "r+".
#include "m7alocrl/ctrie/Trie.h"
#include "m7alocrl/ctrie/TrieMessages.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace glyphread::morph {

using namespace trie_detail;

namespace {

// Two cell layouts share this code. Type 8 packs a node into one 32-bit word with a separate flags
// byte; otherwise a node is a base/check pair. Helpers that read or write cells therefore branch
// on this test.
bool t8(const TP* tp) {
    return tp->trie_info.index_type == 8;
}

int capacity(const TP* tp) {
    return tp->trie_info.max_index_array;
}

// Type 8 keeps the base in bits 8 to 30 and the label in the low byte, so the word 0x00012C41
// gives base 300. A leaf has the top bit set and yields 0 here, while a leaf in the pair layout
// yields a negative number, which is why arcs tests for base <= 0.
int baseOf(const TP* tp, int s) {
    if (s < 0 || s >= tp->cells_loaded) return 0;
    if (t8(tp)) {
        uint32_t w = uint32_t(tp->trie[s]);
        return (w & 0x80000000u) ? 0 : int(w >> 8);
    }
    return tp->base_check[s].base;
}

int labelOf(const TP* tp, int t) {
    return int(uint32_t(tp->trie[t]) & 0xFF);
}

// Must run before the cell changes, because it stores the old contents. set4 and set8 call it
// themselves, so a cell written through them can be restored by undo and is found by writeThrough.
void logCell(TP* tp, int i) {
    if (t8(tp))
        tp->undo->push_back({i, tp->trie[i], 0, tp->flags[i]});
    else
        tp->undo->push_back({i, tp->base_check[i].base, tp->base_check[i].check, 0});
}

void set4(TP* tp, int i, int32_t base, int32_t check) {
    logCell(tp, i);
    tp->base_check[i] = {base, check};
}

void set8(TP* tp, int i, uint32_t word, uint8_t flags) {
    logCell(tp, i);
    tp->trie[i] = int32_t(word);
    tp->flags[i] = flags;
}

// A zero word is not enough in type 8: a cell whose flags mark it as the base of some node is
// refused as a place for a child even while its word is empty.
bool isFree(const TP* tp, int t) {
    if (t8(tp)) return tp->trie[t] == 0 && tp->flags[t] == 0;
    return tp->base_check[t].base == 0 && tp->base_check[t].check == 0;
}

// The highest used index lives in the cells themselves, in cell 0 for type 8 and in the check of
// cell 1 otherwise, so it is logged and written to the file like other cells. max_used_index
// mirrors it, and here it only rises.
void raiseDasize(TP* tp, int t) {
    if (t <= dasize(tp)) return;
    if (t8(tp))
        set8(tp, 0, uint32_t(t), tp->flags[0]);
    else
        set4(tp, 1, tp->base_check[1].base, t);
    tp->trie_info.max_used_index = t;
}

bool growCells(TP* tp) {
    if (tp->trie_info.realloc_prohibit_flag) {
        errno = 0x6002;
        return false;
    }
    if (!_realloc_mp(tp)) {
        errno = 0x6000;
        return false;
    }
    return true;
}

// The end passed in is one past the last byte to write. Because the test is >=, one byte stays
// spare: a tail of 100 bytes grows for end 100 but not for end 99.
bool ensureTail(TP* tp, int64_t end) {
    while (end >= tp->trie_info.max_tail_length) {
        if (tp->trie_info.realloc_prohibit_flag) {
            errno = 0x6002;
            return false;
        }
        if (!_realloc_tail(tp)) {
            errno = 0x6001;
            return false;
        }
    }
    return true;
}

// Does not check for room, so the range must already lie inside the tail. The noted range is what
// writeThrough later copies to the file.
void writeTail(TP* tp, int pos, const unsigned char* bytes, int length) {
    std::memcpy(tp->tail + pos, bytes, size_t(length));
    tp->tail_dirty->push_back({pos, length});
}

// A negative character stands for the end of the key and gets label 0. A character wider than one
// byte keeps only its low byte, so 0x8A41 gives 0x41.
int labelOfChar(int c) {
    return c < 0 ? 0 : (c & 0xFF);
}

// The index codes of the arcs leaving s.
std::vector<int> arcs(const TP* tp, int s) {
    std::vector<int> out;
    int base = baseOf(tp, s);
    if (base <= 0) return out;
    const int d = dasize(tp);
    const int end = tp->code_char ? int(tp->code_char->size()) - 1 : tp->trie_info.conv_table_count;
    for (int k = 1; k <= end && base + k <= d; ++k) {
        int t = base + k;
        if (t8(tp)) {
            if (tp->trie[t] == 0) continue;
            // Type 8 cells do not record their parent, so a child is recognised only by a label
            // that matches the character of its code. The code in index_code_table[0] is the one
            // stored with label 0.
            int label = k == tp->index_code_table[0] ? 0 : ((*tp->code_char)[size_t(k)] & 0xFF);
            if (labelOf(tp, t) == label && k <= tp->trie_info.conv_table_count) out.push_back(k);
        } else if (tp->base_check[t].check == s) {
            out.push_back(k);
        }
    }
    return out;
}

// The start moves only forward. If every cell up to the highest used one is taken, it ends one
// past that cell.
void firstFreeStart(TP* tp) {
    TrieInfo& ti = tp->trie_info;
    const int d = dasize(tp);
    int z = ti.zero_check_init < 1 ? 1 : ti.zero_check_init;
    while (z <= d && !isFree(tp, z))
        ++z;
    ti.zero_check_init = z;
}

void recomputeStart(TP* tp) {
    TrieInfo& ti = tp->trie_info;
    const int d = dasize(tp);
    const int old = ti.zero_check_init < 1 ? 1 : ti.zero_check_init;
    if (!t8(tp)) {
        // Double array: the first free cell from the start on.
        int z = old;
        if (z > d || isFree(tp, z)) return;
        while (z <= d && !isFree(tp, z))
            ++z;
        ti.zero_check_init = z;
        return;
    }
    // Labelled trie: windows of base_num cells, stepped by reset_skip_unit, until one holds more
    // than skip_num free words.
    const int window = ti.base_num, step = ti.reset_skip_unit > 0 ? ti.reset_skip_unit : 1;
    if (window == 0) {
        ti.zero_check_init = d;
        return;
    }
    int last = old;
    for (int w = old; w <= d; w += step) {
        int free = 0;
        for (int i = w; i < w + window && i <= d; ++i)
            free += tp->trie[i] == 0;
        if (free > ti.skip_num) {
            // The start is set one window before the window that qualified. With base_num 10, step
            // 5 and an old start of 1, a hit at w = 21 gives 11. A hit at w = 1 would give -9, so
            // the start becomes w + step = 6 instead, or d when the window reaches the end.
            int start = w - window;
            if (start <= old) start = w + window >= d ? d : w + step;
            ti.zero_check_init = start;
            return;
        }
        last = w;
    }
    // No window had enough free words. The last window tried is used if the scan covered at least
    // one window's length; otherwise the search goes to the end of the used cells.
    ti.zero_check_init = last - old >= window ? last : d;
}

// A base b for which every b + code is free; 0 with errno set when the cells cannot grow.
int xCheck(TP* tp, std::vector<int> codes) {
    TrieInfo& ti = tp->trie_info;
    if (codes.empty()) { // only a damaged node has nothing to place
        errno = 0x6000;
        return 0;
    }
    std::sort(codes.begin(), codes.end());
    if (tp->builder) {
        // Creation keeps the start at the first free cell before every placement.
        firstFreeStart(tp);
    } else if (ti.data_count && ti.unit_count < ti.data_count) {
        // Updates rescan for a better start only now and then. With a step of 1000, data_count
        // 2500 and unit_count 2000, the counter becomes 3000 and the next rescan waits until
        // data_count has passed it.
        ti.unit_count += ti.reset_xcheck_start_count_unit > 0 ? ti.reset_xcheck_start_count_unit : 1000;
        recomputeStart(tp);
    }
    for (;;) {
        int start = ti.zero_check_init;
        // The start names a cell for a child, not a base, so the smallest code is taken off. With
        // start 50 and codes 3 and 7 the search begins at base 47, whose first child lands on cell
        // 50.
        if (!t8(tp) && codes.front() < start && codes.back() < start) start -= codes.front();
        if (t8(tp) && tp->builder && start > codes.front() + ti.conv_table_count + 2) start -= codes.front();
        // A start beyond the cells (a damaged counter) searches from the beginning.
        if (start < 1 || start > capacity(tp)) start = 1;
        if (start >= capacity(tp) - 1 && !growCells(tp)) return 0;
        bool regrow = false;
        for (int b = start; !regrow; ++b) {
            // The last cell is never handed out. After growth the inner loop ends and the start is
            // worked out again, so the new cells are reached by a fresh search.
            if (b >= capacity(tp) - 1) {
                if (!growCells(tp)) return 0;
                regrow = true;
                break;
            }
            // Two type 8 nodes must not share a base: with no parent in the cells, each would take
            // the other's children for its own.
            if (t8(tp) && (tp->flags[b] & 1)) continue;
            bool ok = true;
            for (int k : codes) {
                if (int64_t(b) + k >= capacity(tp) - 1) {
                    if (!growCells(tp)) return 0;
                    regrow = true;
                    ok = false;
                    break;
                }
                if (!isFree(tp, b + k)) {
                    ok = false;
                    break;
                }
            }
            if (ok) return b;
        }
    }
}

// Gives node n the base b, keeping its label (type 8).
void setBase(TP* tp, int n, int b) {
    if (t8(tp)) {
        int old = baseOf(tp, n);
        // The mark on the old base is dropped before the new one is set, so the order also works
        // when both are the same cell.
        if (old > 0 && old < capacity(tp))
            set8(tp, old, uint32_t(tp->trie[old]), uint8_t(tp->flags[old] & ~1));
        // Building the word afresh clears the leaf bit: base 300 with label 0x41 becomes
        // 0x00012C41. In the pair layout the check is kept instead, since it holds the parent or,
        // in cell 1, the highest used index.
        set8(tp, n, (uint32_t(b) << 8) | uint32_t(labelOf(tp, n)), uint8_t(tp->flags[n] | 2));
        set8(tp, b, uint32_t(tp->trie[b]), uint8_t(tp->flags[b] | 1));
    } else {
        set4(tp, n, b, tp->base_check[n].check);
    }
}

// Moves the children of n to a new base that also has room for `extra`; returns s's new index.
int moveNode(TP* tp, int s, int n, int extra, const std::vector<int>& nodeArcs) {
    std::vector<int> codes = nodeArcs;
    // The extra code only reserves a free cell at the new base; the caller fills it. With extra -1
    // just the existing children are placed.
    if (extra > 0) codes.push_back(extra);
    const int oldBase = baseOf(tp, n);
    if (t8(tp) && oldBase > 0 && oldBase < capacity(tp)) {
        // The old base may be reused by the search.
        set8(tp, oldBase, uint32_t(tp->trie[oldBase]), uint8_t(tp->flags[oldBase] & ~1));
    }
    int b = xCheck(tp, codes);
    if (!b) return 0;
    setBase(tp, n, b);
    for (int k : nodeArcs) {
        int u = oldBase + k, v = b + k;
        if (t8(tp)) {
            // Flag 1 says that this index is some node's base, so it belongs to the position and
            // not to the child stored there. It is left behind at u, and the moved child arrives
            // without it.
            uint8_t f = (tp->flags[u] & 1) ? uint8_t(2) : tp->flags[u];
            set8(tp, v, uint32_t(tp->trie[u]), uint8_t(f | (tp->flags[v] & 1)));
            raiseDasize(tp, v);
            set8(tp, u, 0, uint8_t(tp->flags[u] & 1));
        } else {
            set4(tp, v, tp->base_check[u].base, n);
            raiseDasize(tp, v);
            int ub = tp->base_check[u].base;
            if (ub > 0) {
                const int d = dasize(tp);
                // The grandchildren name their parent by index, so their checks must follow the
                // child from u to v or they would be lost. Type 8 needs no such pass because its
                // cells hold no parent.
                for (int i = 1; i <= tp->trie_info.conv_table_count && ub + i <= d; ++i)
                    if (tp->base_check[ub + i].check == u) set4(tp, ub + i, tp->base_check[ub + i].base, v);
            }
            // When the owner of a contested cell is moved, s may be one of its children. The
            // caller must go on with the new index, as the old cell is cleared next.
            if (u == s) s = v;
            set4(tp, u, 0, 0);
        }
    }
    return s;
}

// A leaf stores its tail position in place of a base, negated in the pair layout. In type 8,
// position 5 with character 0x41 becomes 0x80000541, and with the end of the key 0x80000500.
void setLeaf(TP* tp, int t, int parent, int c, int pos) {
    if (t8(tp))
        set8(tp, t, 0x80000000u | (uint32_t(pos) << 8) | uint32_t(labelOfChar(c)), uint8_t(tp->flags[t] | 2));
    else
        set4(tp, t, -pos, parent);
    raiseDasize(tp, t);
}

// Writes [string NUL][count][records...] at max_used_tail and advances it; -1 when the tail is full.
int newTailEntry(TP* tp, const unsigned char* str, int strLen, const unsigned char* area, int areaRecords,
                 const unsigned char* data) {
    TrieInfo& ti = tp->trie_info;
    const int nf = ti.data_number_field_size, dl = ti.data_length;
    const int pos = ti.max_used_tail;
    const int64_t need = (str ? strLen + 1 : 0) + nf + int64_t(areaRecords + 1) * dl;
    // A type 8 leaf has 23 bits for the position, so 0x7FFFFF is the largest one that can be
    // stored. A larger one would run into the leaf bit.
    if (pos > 0x7FFFFF && t8(tp)) {
        errno = 0x6001;
        return -1;
    }
    // Room for the whole entry is made before anything is written. A 3-byte string with its NUL, a
    // 1-byte count and one 4-byte record need 4 + 1 + 4 = 9 bytes.
    if (!ensureTail(tp, pos + need)) return -1;
    std::vector<unsigned char> entry;
    entry.reserve(size_t(need));
    if (str) {
        entry.insert(entry.end(), str, str + strLen);
        entry.push_back(0);
    }
    const int n = areaRecords + 1;
    entry.push_back(uint8_t(n & 0xFF));
    // A two-byte count is stored low byte first, so 300 records are written as 0x2C 0x01.
    if (nf == 2) entry.push_back(uint8_t(n >> 8));
    if (areaRecords) entry.insert(entry.end(), area, area + size_t(areaRecords) * size_t(dl));
    entry.insert(entry.end(), data, data + dl);
    writeTail(tp, pos, entry.data(), int(entry.size()));
    ti.max_used_tail = int32_t(pos + need);
    return pos;
}

// Appends a record by writing the whole entry again at the end of the tail and pointing the leaf
// to it; the old bytes stay where they were, no longer referenced. withString tells whether a key
// rest and its NUL stand before the record count.
int addRecord(TP* tp, int t, bool withString, const unsigned char* data) {
    const TrieInfo& ti = tp->trie_info;
    int pos = leafTail(tp, t), len = 0;
    const unsigned char* str = nullptr;
    if (withString) {
        str = tailString(tp, pos, &len);
        if (!str) {
            errno = 0x4000;
            return 0;
        }
    }
    const int areaPos = withString ? pos + len + 1 : pos;
    const int n = recordCount(tp, areaPos);
    if (n < 0) {
        errno = 0x4000;
        return 0;
    }
    if (n >= ti.max_data_number) {
        errno = 0x8002;
        return 0;
    }
    const unsigned char* recs = tp->tail + areaPos + ti.data_number_field_size;
    // A record equal to a stored one is refused with 0x3003 during updates, but creation skips
    // this search and accepts duplicates.
    if (!tp->builder)
        for (int i = 0; i < n; ++i)
            if (!std::memcmp(recs + size_t(i) * size_t(ti.data_length), data, size_t(ti.data_length))) {
                errno = 0x3003;
                return 0;
            }
    // Copy first: growing the tail moves it.
    std::vector<unsigned char> saved(str ? str : recs, recs + size_t(n) * size_t(ti.data_length));
    const unsigned char* savedStr = withString ? saved.data() : nullptr;
    // The copy starts at the string when there is one, so the string, its NUL and the count are
    // stepped over: with a 3-byte string and a 1-byte count the records begin at offset 5.
    const unsigned char* savedRecs = saved.data() + (withString ? len + 1 + ti.data_number_field_size : 0);
    int newPos = newTailEntry(tp, savedStr, len, savedRecs, n, data);
    if (newPos < 0) return 0;
    if (t8(tp))
        set8(tp, t, 0x80000000u | (uint32_t(newPos) << 8) | uint32_t(labelOf(tp, t)), tp->flags[t]);
    else
        set4(tp, t, -newPos, tp->base_check[t].check);
    return 1;
}

// Adds a new leaf below s for character c, with the rest of the key in the tail. If the wanted
// cell is taken, one of the two nodes competing for it is moved first, and s and t are worked out
// again.
int branch(TP* tp, int s, int c, const unsigned char* rest, const unsigned char* data) {
    const int k = indexCode(tp, c);
    int64_t t = int64_t(baseOf(tp, s)) + k;
    // A base can lie beyond the capacity by at most one code; a farther one is a damaged file.
    if (t > int64_t(capacity(tp)) + tp->trie_info.conv_table_count) {
        errno = 0x6000;
        return 0;
    }
    while (t >= capacity(tp) - 1)
        if (!growCells(tp)) return 0;
    if (!isFree(tp, int(t))) {
        std::vector<int> sArcs = arcs(tp, s);
        if (t8(tp)) {
            // Without a parent in the cell, the owner of the taken cell is unknown, so in type 8
            // it is s that moves.
            if (!moveNode(tp, s, s, k, sArcs)) return 0;
        } else {
            int o = tp->base_check[t].check;
            if (o < 1 || o > dasize(tp)) { // a damaged owner
                errno = 0x6000;
                return 0;
            }
            std::vector<int> oArcs = arcs(tp, o);
            // The node with fewer children is moved, counting the new child of s: with 2 arcs
            // against 4, s moves, but with 2 against 3 the owner does. If either node is the root,
            // the other one moves.
            if (s != rootCell() && (o == rootCell() || sArcs.size() + 2 <= oArcs.size())) {
                if (!moveNode(tp, s, s, k, sArcs)) return 0;
            } else {
                s = moveNode(tp, s, o, -1, oArcs);
                if (!s) return 0;
            }
        }
        // Either s has a new base or the cell at its old base has been vacated, and s itself may
        // have a new index, so the target is computed afresh and must now be free.
        t = int64_t(baseOf(tp, s)) + k;
        while (t >= capacity(tp) - 1)
            if (!growCells(tp)) return 0;
        if (!isFree(tp, int(t))) {
            errno = 0x6000;
            return 0;
        }
    }
    // When the key ends at this node there is no rest to store, and the tail entry starts directly
    // with the record count.
    const int restLen = c < 0 ? 0 : int(std::strlen(reinterpret_cast<const char*>(rest)));
    int pos = newTailEntry(tp, c < 0 ? nullptr : rest, restLen, nullptr, 0, data);
    if (pos < 0) return 0;
    setLeaf(tp, int(t), s, c, pos);
    return 1;
}

// Splits the leaf t (holding the tail string at its position) for a key whose rest differs.
int splitTail(TP* tp, int t, const unsigned char* rest, const unsigned char* data) {
    const TrieInfo& ti = tp->trie_info;
    const int oldPos = leafTail(tp, t);
    int len = 0;
    const unsigned char* str = tailString(tp, oldPos, &len);
    if (!str) {
        errno = 0x4000;
        return 0;
    }
    const int areaPos = oldPos + len + 1;
    const int areaSize = recordAreaSize(tp, areaPos);
    if (areaSize < 0) {
        errno = 0x4000;
        return 0;
    }
    // String and records are copied because the old entry is overwritten in place below and the
    // tail may be moved when it grows.
    std::vector<unsigned char> oldStr(str, str + len + 1);
    std::vector<unsigned char> area(tp->tail + areaPos, tp->tail + areaPos + areaSize);
    // The leaf becomes an inner node without a base yet. Its label or parent is kept, so the cell
    // stays attached and xCheck does not take it for a free one.
    if (t8(tp))
        set8(tp, t, uint32_t(labelOf(tp, t)), tp->flags[t]);
    else
        set4(tp, t, 0, tp->base_check[t].check);

    const unsigned char* a = rest;
    const unsigned char* b = oldStr.data();
    int cur = t;
    for (;;) {
        // nextChar advances its pointer, so the characters are read through copies, and a and b
        // move on only after a match. Stored rest "cde" and new rest "cxy" make one cell for c,
        // then two leaves: d with "e" and x with "y".
        const unsigned char* a2 = a;
        const unsigned char* b2 = b;
        int ca = nextChar(tp, a2), cb = nextChar(tp, b2);
        if (ca < 0 || ca != cb) break;
        int base = xCheck(tp, {indexCode(tp, ca)});
        if (!base) return 0;
        setBase(tp, cur, base);
        int ch = base + indexCode(tp, ca);
        if (t8(tp))
            set8(tp, ch, uint32_t(labelOfChar(ca)), uint8_t(tp->flags[ch] | 2));
        else
            set4(tp, ch, 0, cur);
        raiseDasize(tp, ch);
        cur = ch;
        a = a2;
        b = b2;
    }
    const unsigned char* a2 = a;
    const unsigned char* b2 = b;
    int na = nextChar(tp, a2), nb = nextChar(tp, b2);
    // The two characters differ here because insert sends equal strings to addRecord. One of them
    // may still be the end of its key, when one rest is the beginning of the other.
    int base = xCheck(tp, {indexCode(tp, na), indexCode(tp, nb)});
    if (!base) return 0;
    setBase(tp, cur, base);
    // The old key keeps its position with the shorter string.
    std::vector<unsigned char> entry;
    // The new entry always fits over the old one: at least one character or the closing NUL has
    // gone from the front, and the records are unchanged.
    if (nb >= 0) entry.insert(entry.end(), b2, static_cast<const unsigned char*>(oldStr.data() + len + 1));
    entry.insert(entry.end(), area.begin(), area.end());
    writeTail(tp, oldPos, entry.data(), int(entry.size()));
    setLeaf(tp, base + indexCode(tp, nb), cur, nb, oldPos);
    int restLen = na < 0 ? 0 : int(std::strlen(reinterpret_cast<const char*>(a2)));
    int pos = newTailEntry(tp, na < 0 ? nullptr : a2, restLen, nullptr, 0, data);
    if (pos < 0) return 0;
    setLeaf(tp, base + indexCode(tp, na), cur, na, pos);
    (void)ti;
    return 1;
}

// Writes the present contents of one cell at its fixed place: cell 10 lies 40 bytes after
// cells_pos in type 8 and 80 bytes after it otherwise.
bool writeCell(TP* tp, int i) {
    const size_t size = t8(tp) ? 4 : 8;
    const void* src = t8(tp) ? static_cast<const void*>(&tp->trie[i]) : &tp->base_check[i];
    return std::fseek(tp->index_fp, tp->cells_pos + long(i) * long(size), SEEK_SET) == 0 &&
           std::fwrite(src, size, 1, tp->index_fp) == 1;
}

// Returns true without writing when the trie is not open for update, has been reallocated or has
// no file, so success does not by itself mean that the file holds the change.
bool writeThrough(TP* tp) {
    if (tp->trie_info.file_mode != kModeUpdate || tp->trie_info.realloc_flag || !tp->index_fp) return true;
    // The log serves only as a list of touched cells here; the values written are the current
    // ones, so a cell logged several times just gets the same bytes again.
    for (const CellChange& c : *tp->undo)
        if (!writeCell(tp, c.index)) return false;
    for (auto [pos, length] : *tp->tail_dirty)
        if (std::fseek(tp->index_fp, tp->tail_pos + pos, SEEK_SET) != 0 ||
            std::fwrite(tp->tail + pos, 1, size_t(length), tp->index_fp) != size_t(length))
            return false;
    return _rewrite_init(tp) == 1;
}

struct Saved {
    int32_t max_used_index, max_used_tail, data_count, unit_count, zero_check_init;
};

void undo(TP* tp, const Saved& saved) {
    // Goes backwards because a cell may be logged more than once. If it went from 0 to 5 to 9, the
    // log holds 0 and then 5, and the oldest value has to be restored last.
    for (auto it = tp->undo->rbegin(); it != tp->undo->rend(); ++it) {
        if (t8(tp)) {
            tp->trie[it->index] = it->a;
            tp->flags[it->index] = it->flags;
        } else {
            tp->base_check[it->index] = {it->a, it->b};
        }
    }
    TrieInfo& ti = tp->trie_info;
    ti.max_used_index = saved.max_used_index;
    ti.max_used_tail = saved.max_used_tail;
    ti.data_count = saved.data_count;
    ti.unit_count = saved.unit_count;
    ti.zero_check_init = saved.zero_check_init;
    if (ti.file_mode == kModeUpdate && !ti.realloc_flag && tp->index_fp) {
        for (const CellChange& c : *tp->undo)
            writeCell(tp, c.index);
        _rewrite_init(tp);
    }
    tp->undo->clear();
}

// Checks the mode, key and record before anything is touched and sets errno for the first failure.
// The caller must already have ruled out a null trie.
int testKeyData(TP* tp, const unsigned char* key, const unsigned char* data) {
    const TrieInfo& ti = tp->trie_info;
    if ((ti.file_mode != kModeUpdate && ti.file_mode != kModeMemory) || !tp->undo) {
        errno = 0x4001;
        return 0;
    }
    if (!key) {
        errno = 0x1002;
        return 0;
    }
    if (!key[0]) {
        errno = 0x1006;
        return 0;
    }
    // Despite its name, a nonzero result rejects the key.
    if (_is_key_type_ok(key, ti.begin_of_character, ti.end_of_character, ti.key_character_type)) {
        errno = 0x7000;
        return 0;
    }
    if (!data) {
        errno = 0x1005;
        return 0;
    }
    // Records on disk are read through the data file; updates here hold the records in the index.
    if (ti.data_position != 1 && !tp->builder) {
        errno = 0x4001;
        return 0;
    }
    return 1;
}

// Walks down from the root one character at a time until a child is missing or a leaf is met, then
// hands over to branch, addRecord or splitTail. The counters are saved before the walk, since undo
// cannot get them from the cell log.
int insert(TP* tp, const unsigned char* key, const unsigned char* data) {
    if (!tp) {
        errno = 0x4001;
        return 0;
    }
    if (!testKeyData(tp, key, data)) return 0;
    tp->undo->clear();
    tp->tail_dirty->clear();
    TrieInfo& ti = tp->trie_info;
    const Saved saved{ti.max_used_index, ti.max_used_tail, ti.data_count, ti.unit_count, ti.zero_check_init};
    int s = rootCell();
    const unsigned char* p = key;
    int ok = 0;
    for (;;) {
        int c = nextChar(tp, p);
        int t = child(tp, s, c);
        if (!t) {
            ok = branch(tp, s, c, p, data);
            // data_count counts keys, not records: it rises here and after splitTail, but not when
            // a key that exists gets one more record.
            if (ok) ++ti.data_count;
            break;
        }
        if (isLeaf(tp, t)) {
            if (c < 0) {
                ok = addRecord(tp, t, false, data);
            } else {
                int len = 0;
                const unsigned char* str = tailString(tp, leafTail(tp, t), &len);
                // At this point p is already past c, so it is compared with the stored rest of the
                // key. Equal rests mean the same key.
                if (str && !_str_cmp(tp, str, p)) {
                    ok = addRecord(tp, t, true, data);
                } else {
                    ok = splitTail(tp, t, p, data);
                    if (ok) ++ti.data_count;
                }
            }
            break;
        }
        s = t;
    }
    if (!ok) {
        // undo may write to the file and change errno, so the cause of the failure is kept across
        // it.
        int code = errno;
        undo(tp, saved);
        errno = code;
        return 0;
    }
    if (!writeThrough(tp)) {
        errno = 0x8000;
        return 0;
    }
    return 1;
}

} // namespace

// putd and putl take the same path, so both create a missing key and add a record to an existing
// one.
int putd(TP* tp, const unsigned char* key, const unsigned char* data) {
    return insert(tp, key, data);
}

int putl(TP* tp, const unsigned char* key, const unsigned char* data) {
    return insert(tp, key, data);
}

// Removes one record of a key. While others remain, the entry is shortened in place and the leaf
// stays; with the last record the leaf cell itself is cleared.
int delt(TP* tp, const unsigned char* key, const unsigned char* data) {
    if (!tp) {
        errno = 0x4001;
        return 0;
    }
    if (!testKeyData(tp, key, data)) return 0;
    tp->undo->clear();
    tp->tail_dirty->clear();
    int leaf = 0, area = 0;
    if (!_find_key_db(tp, key, &leaf, &area)) return 0;
    const TrieInfo& ti = tp->trie_info;
    const int n = recordCount(tp, area);
    const int nf = ti.data_number_field_size, dl = ti.data_length;
    int found = -1;
    // Runs from the last record to the first without stopping, so among equal records the first
    // one is chosen.
    for (int i = n - 1; i >= 0; --i)
        if (!std::memcmp(tp->tail + area + nf + size_t(i) * size_t(dl), data, size_t(dl))) found = i;
    if (found < 0) {
        errno = 0x4002;
        return 0;
    }
    if (n > 1) {
        unsigned char* recs = tp->tail + area + nf;
        // Closes the gap and clears the freed last slot: with 3 records and the first one removed,
        // two records move down and slot 2 is zeroed.
        std::memmove(recs + size_t(found) * size_t(dl), recs + size_t(found + 1) * size_t(dl),
                     size_t(n - 1 - found) * size_t(dl));
        std::memset(recs + size_t(n - 1) * size_t(dl), 0, size_t(dl));
        unsigned char count[2] = {uint8_t((n - 1) & 0xFF), uint8_t((n - 1) >> 8)};
        writeTail(tp, area, count, nf);
        // The records were changed directly in memory, so the full old length, with the cleared
        // slot, has to be noted for writeThrough.
        tp->tail_dirty->push_back({area, nf + n * dl});
    } else if (t8(tp)) {
        // The mark in bit 0 survives because this index may still be the base of another node.
        set8(tp, leaf, 0, uint8_t(tp->flags[leaf] & 1));
    } else {
        set4(tp, leaf, 0, 0);
    }
    if (!writeThrough(tp)) {
        errno = 0x8000;
        return 0;
    }
    return 1;
}

} // namespace glyphread::morph
