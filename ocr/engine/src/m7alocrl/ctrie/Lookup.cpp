// Trie look-ups: exact, common prefix and prefix, for both layouts.
#include "m7alocrl/ctrie/Trie.h"
#include "m7alocrl/ctrie/TrieMessages.h"
#include "m7alocrl/luce/Region.h"

#include "glyphread/Memory.h"

#include <cerrno>
#include <cstring>

namespace glyphread::morph {

using namespace trie_detail;

namespace {

int32_t recordOffset(const unsigned char* rec) {
    int32_t v;
    // Records lie at arbitrary byte positions in the tail, so the offset is copied rather than
    // read through a pointer.
    std::memcpy(&v, rec, 4);
    return v;
}

// Type 1 hands out a pointer into the trie's tail, which the receiver must not free; type 2 gives
// a fresh copy; type 4 gives whatever the user function returns. The flag unknown separates a
// wrong type, which ends the whole list, from a null value, which only drops one record.
void* makeValue(TP* tp, const unsigned char* keyStart, const unsigned char* keyEnd, const unsigned char* rec,
                int type, bool* unknown) {
    const TrieInfo& ti = tp->trie_info;
    const int dl = ti.data_length;
    if (ti.data_position != 2) {
        switch (type) {
        case 1:
            return const_cast<unsigned char*>(rec);
        case 2: {
            void* copy = GR_MALLOC(size_t(dl));
            if (copy) std::memcpy(copy, rec, size_t(dl));
            return copy;
        }
        case 4:
            if (!tp->user_def_func) {
                trieMessage("user_def_func is not defined\n");
                return nullptr;
            }
            return tp->user_def_func(keyStart, keyEnd, rec, dl);
        default:
            trieMessage("unknown type for set_res() \n");
            *unknown = true;
            return nullptr;
        }
    }
    // With data on disk this points at the stored offset, not at the data it leads to.
    if (type == 1) return const_cast<unsigned char*>(rec);
    if (type != 2 && type != 4) {
        trieMessage("unknonwn type for set_res()\n");
        *unknown = true;
        return nullptr;
    }
    unsigned char buffer[kMaxData + 8];
    int length = 0;
    if (!_get_data_from_disk(tp->data_fp, tp->cache, recordOffset(rec), &length, buffer, 1, ti.data_type,
                             ti.binary_data_field))
        return nullptr;
    if (type == 4) {
        if (!tp->user_def_func) {
            trieMessage("user_def_func is not defined\n");
            return nullptr;
        }
        return tp->user_def_func(keyStart, keyEnd, buffer, length);
    }
    // Text values come back as key, tab and text. Key "ab" with text "xyz" takes 2 + 1 + 3 + 1 = 7
    // bytes. The key part is cut at 255 bytes and is empty when no key start is given, as in
    // lattice look-ups.
    if (ti.data_type == 2) {
        size_t keyLen = keyStart && keyEnd > keyStart ? size_t(keyEnd - keyStart) : 0;
        if (keyLen > 255) keyLen = 255;
        size_t textLen = std::strlen(reinterpret_cast<char*>(buffer));
        auto* s = static_cast<char*>(GR_MALLOC(keyLen + 1 + textLen + 1));
        if (!s) return nullptr;
        std::memcpy(s, keyStart, keyLen);
        s[keyLen] = '\t';
        std::memcpy(s + keyLen + 1, buffer, textLen + 1);
        return s;
    }
    void* copy = GR_MALLOC(size_t(length));
    if (copy) std::memcpy(copy, buffer, size_t(length));
    return copy;
}

} // namespace

// The cells of one record area, the last record first.
ZL* _set_restrie(TP* tp, const unsigned char* keyStart, const unsigned char* keyEnd, int areaPos, int type) {
    // Type 5 only asks whether the key exists. The value 1 means yes and must not be followed or
    // freed as a cell.
    if (type == 5) return reinterpret_cast<ZL*>(1);
    int n = recordCount(tp, areaPos);
    if (n <= 0) return nullptr;
    const unsigned char* rec = tp->tail + areaPos + tp->trie_info.data_number_field_size;
    ZL* list = nullptr;
    for (int i = 0; i < n; ++i, rec += tp->trie_info.data_length) {
        bool unknown = false;
        void* v = makeValue(tp, keyStart, keyEnd, rec, type, &unknown);
        if (unknown) return nullptr;
        // A record whose value could not be made is left out, so the list can be shorter than the
        // record count.
        if (!v) continue;
        auto* z = static_cast<ZL*>(memalloc(sizeof(ZL)));
        if (!z) {
            trieMessage("Mymalloc() error for ZL\n");
            return nullptr;
        }
        z->value = v;
        z->next = list;
        list = z;
    }
    return list;
}

ZL* _last_point_zl(ZL* cell) {
    if (!cell) return nullptr;
    while (cell->next)
        cell = cell->next;
    return cell;
}

// Only tells equal (0) from different (1); the result gives no order.
int _str_cmp(TP*, const unsigned char* a, const unsigned char* b) {
    return std::strcmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b)) ? 1 : 0;
}

namespace {

ZL* prepend(ZL* front, ZL* rest) {
    // A type 5 marker has no next field to link. Returning rest when there is one, and front
    // otherwise, lets the marker itself survive as the answer.
    if (!front || front == reinterpret_cast<ZL*>(1)) return rest ? rest : front;
    _last_point_zl(front)->next = rest;
    return front;
}

ZL* append(ZL* list, ZL* more) {
    if (!more) return list;
    if (!list) return more;
    _last_point_zl(list)->next = more;
    return list;
}

// Where the key walk ends: the leaf and its record area, or nothing.
bool locate(TP* tp, const unsigned char* key, int* leaf, int* area) {
    int s = rootCell();
    const unsigned char* p = key;
    for (;;) {
        // Takes one character from the key and moves p past it; a negative value stands for the
        // end of the key.
        int c = nextChar(tp, p);
        int t = child(tp, s, c);
        if (!t) return false;
        if (isLeaf(tp, t)) {
            int pos = leafTail(tp, t);
            // A leaf reached by a character must hold exactly the rest of the key. If "abcd"
            // reaches its leaf at b, the tail string must be "cd" and the area starts three bytes
            // on. A leaf reached by the end of the key has no string, so its area starts at once.
            if (c >= 0) {
                int len = 0;
                const unsigned char* str = tailString(tp, pos, &len);
                if (!str || _str_cmp(tp, str, p)) return false;
                pos += len + 1;
            }
            *leaf = t;
            *area = pos;
            return true;
        }
        // The key ended at a cell without an end leaf, so it is at most the beginning of longer
        // keys.
        if (c < 0) return false;
        s = t;
    }
}

ZL* exact(TP* tp, const unsigned char* key, int type) {
    if (!tp || !key || !key[0]) return nullptr;
    int leaf = 0, area = 0;
    if (!locate(tp, key, &leaf, &area)) return nullptr;
    return _set_restrie(tp, key, key + std::strlen(reinterpret_cast<const char*>(key)), area, type);
}

// Finds the stored keys that text begins with, in one walk. Each longer match is put in front: for
// "abcd" with keys "a" and "abc", the records of "abc" come first.
ZL* commonPrefix(TP* tp, const unsigned char* text, int type) {
    if (!tp || !text || !text[0]) return nullptr;
    ZL* result = nullptr;
    int s = rootCell();
    const unsigned char* p = text;
    for (;;) {
        int c = nextChar(tp, p);
        if (c < 0) {
            int e = child(tp, s, -1);
            if (e && isLeaf(tp, e))
                result = prepend(_set_restrie(tp, text, p, leafTail(tp, e), type), result);
            return result;
        }
        int t = child(tp, s, c);
        if (!t) return result;
        if (isLeaf(tp, t)) {
            int len = 0;
            const unsigned char* str = tailString(tp, leafTail(tp, t), &len);
            // The leaf holds a single key, so it matches only if its whole remaining string comes
            // next in the text; either way the walk is over.
            if (str && std::strncmp(reinterpret_cast<const char*>(str), reinterpret_cast<const char*>(p),
                                    size_t(len)) == 0)
                result = prepend(_set_restrie(tp, text, p + len, leafTail(tp, t) + len + 1, type), result);
            return result;
        }
        s = t;
        int e = child(tp, t, -1);
        // At the end of the text this is skipped, because the next round finds the same end leaf
        // through c < 0 and would otherwise list it twice.
        if (e && isLeaf(tp, e) && *p)
            result = prepend(_set_restrie(tp, text, p, leafTail(tp, e), type), result);
    }
}

// Stores the high byte first and keeps buf terminated. The caller has to leave room for two bytes
// and the zero.
void putChar(TP* tp, unsigned char* buf, int& len, int c) {
    if (tp->trie_info.key_character_type == 2) buf[len++] = static_cast<unsigned char>(c >> 8);
    buf[len++] = static_cast<unsigned char>(c);
    buf[len] = 0;
}

// Lists the keys below cell s, whose spelling so far is buf[0..len). Shorter keys come before
// their extensions, the reverse of commonPrefix. One buffer serves all levels, so each level
// writes only behind its own len.
ZL* enumerate(TP* tp, int s, unsigned char* buf, int len, int type) {
    ZL* list = nullptr;
    int e = child(tp, s, -1);
    if (e && isLeaf(tp, e)) list = append(list, _set_restrie(tp, buf, buf + len, leafTail(tp, e), type));
    const TrieInfo& ti = tp->trie_info;
    for (int c = ti.begin_of_character; c <= ti.end_of_character; ++c) {
        int t = child(tp, s, c);
        if (!t) continue;
        if (len + 2 >= kMaxData) continue;
        int l = len;
        putChar(tp, buf, l, c);
        if (isLeaf(tp, t)) {
            int sl = 0;
            const unsigned char* str = tailString(tp, leafTail(tp, t), &sl);
            // A key too long for the buffer is left out, and the enumeration goes on with the next
            // character.
            if (!str || l + sl >= kMaxData) continue;
            std::memcpy(buf + l, str, size_t(sl) + 1);
            list = append(list, _set_restrie(tp, buf, buf + l + sl, leafTail(tp, t) + sl + 1, type));
        } else {
            list = append(list, enumerate(tp, t, buf, l, type));
        }
        buf[len] = 0;
    }
    return list;
}

ZL* prefix(TP* tp, const unsigned char* pre, int type) {
    if (!tp || !pre || !pre[0]) return nullptr;
    size_t preLen = std::strlen(reinterpret_cast<const char*>(pre));
    if (preLen >= size_t(kMaxData) - 2) return nullptr;
    unsigned char buf[kMaxData + 2];
    std::memcpy(buf, pre, preLen + 1);
    int s = rootCell();
    const unsigned char* p = pre;
    for (;;) {
        const unsigned char* before = p;
        int c = nextChar(tp, p);
        // The whole prefix was matched inside the cells, so every key below s that fits the buffer
        // begins with it.
        if (c < 0) return enumerate(tp, s, buf, int(preLen), type);
        int t = child(tp, s, c);
        if (!t) return nullptr;
        if (isLeaf(tp, t)) {
            int sl = 0;
            const unsigned char* str = tailString(tp, leafTail(tp, t), &sl);
            size_t restLen = preLen - size_t(p - pre);
            // A leaf before the end of the prefix leaves one possible key, and the rest of the
            // prefix must begin its tail string. For "abc" with the leaf at a and the string
            // "bcde", two bytes are compared.
            if (!str || restLen > size_t(sl) || std::memcmp(str, p, restLen) != 0) return nullptr;
            size_t walked = size_t(p - pre);
            if (walked + size_t(sl) >= size_t(kMaxData)) return nullptr;
            // Completes the key behind the walked part, "a" plus "bcde" in that case, so the value
            // is made with the full stored key and not just the prefix.
            std::memcpy(buf + walked, str, size_t(sl) + 1);
            (void)before;
            return _set_restrie(tp, buf, buf + walked + sl, leafTail(tp, t) + sl + 1, type);
        }
        s = t;
    }
}

} // namespace

ZL* getd(TP* tp, const unsigned char* key, int type) {
    return exact(tp, key, type);
}
ZL* getl(TP* tp, const unsigned char* key, int type) {
    return exact(tp, key, type);
}
ZL* getdi(TP* tp, const unsigned char* text, int type) {
    return commonPrefix(tp, text, type);
}
ZL* getli(TP* tp, const unsigned char* text, int type) {
    return commonPrefix(tp, text, type);
}
ZL* getdp(TP* tp, const unsigned char* pre, int type) {
    return prefix(tp, pre, type);
}
ZL* getlp(TP* tp, const unsigned char* pre, int type) {
    return prefix(tp, pre, type);
}

namespace {
// Returns 1 with the leaf cell and the start of its record area, not of the tail string. On
// failure it returns 0 with errno 0x1006 for an empty key and 0x4000 for one not found. The trie
// pointer must not be null.
int findKey(TP* tp, const unsigned char* key, int* cell, int* tailPos) {
    if (!key || !key[0]) {
        errno = 0x1006;
        return 0;
    }
    if (!locate(tp, key, cell, tailPos)) {
        errno = 0x4000;
        return 0;
    }
    return 1;
}
} // namespace

int _find_key_db(TP* tp, const unsigned char* key, int* cell, int* tailPos) {
    return findKey(tp, key, cell, tailPos);
}
int _find_key_sg(TP* tp, const unsigned char* key, int* cell, int* tailPos) {
    return findKey(tp, key, cell, tailPos);
}

} // namespace glyphread::morph
