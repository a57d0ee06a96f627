// Backup listing of a trie: every key with every record, in the format trie creation reads.
#include "m7alocrl/ctrie/Trie.h"
#include "m7alocrl/ctrie/TrieMessages.h"

#include <cerrno>
#include <cstring>

namespace glyphread::morph {

using namespace trie_detail;

// Writes total length, key length, key, data length and data, with the low byte first in two-byte
// lengths. The key length always takes one byte. With w 1, key "ab" and four data bytes, the total
// is 1 + 1 + 2 + 1 + 4 = 9, counting the length field itself. Returns 0 if the record does not fit
// the format.
int _make_binary_record(unsigned char* buffer, const unsigned char* key, const unsigned char* data,
                        int dataLength, int w) {
    if (w != 1 && w != 2) return 0;
    const int k = int(std::strlen(reinterpret_cast<const char*>(key)));
    if (k > 255) return 0;
    const int total = w + 1 + k + w + dataLength;
    // The total must fit its own field of w bytes. The data length is smaller than the total, so
    // it then fits too.
    if ((w == 1 && total > 0xFF) || total > 0xFFFF) return 0;
    unsigned char* p = buffer;
    *p++ = uint8_t(total & 0xFF);
    if (w == 2) *p++ = uint8_t(total >> 8);
    *p++ = uint8_t(k);
    std::memcpy(p, key, size_t(k));
    p += k;
    *p++ = uint8_t(dataLength & 0xFF);
    if (w == 2) *p++ = uint8_t(dataLength >> 8);
    std::memcpy(p, data, size_t(dataLength));
    return total;
}

namespace {

struct Listing {
    FILE* out;
    TP* tp;
    int total = 0;
};

// Returns 1 once the record is written and 0 on failure. Position 1 means the data lies in the
// tail itself, position 2 that the tail holds a four-byte offset into the data file.
int outOneData(Listing& l, const unsigned char* key, const unsigned char* rec) {
    const TrieInfo& ti = l.tp->trie_info;
    unsigned char buffer[kMaxData + 8];
    if (ti.data_position == 1) {
        int n = _make_binary_record(buffer, key, rec, ti.data_length, ti.binary_data_field);
        if (n <= 0 || std::fwrite(buffer, 1, size_t(n), l.out) != size_t(n)) {
            errno = 0x5002;
            return 0;
        }
        return 1;
    }
    if (ti.data_position == 2) {
        int32_t offset;
        std::memcpy(&offset, rec, 4);
        int length = 0;
        if (!_get_data_from_disk(l.tp->data_fp, nullptr, offset, &length, buffer, 0, ti.data_type,
                                 ti.binary_data_field))
            return 0;
        // Text data is written as key, tab, text and newline. Other data goes out just as it was
        // read, without adding the key.
        bool ok = ti.data_type == 2
                      ? std::fprintf(l.out, "%s\t", key) >= 0 && std::fprintf(l.out, "%s\n", buffer) >= 0
                      : std::fwrite(buffer, 1, size_t(length), l.out) == size_t(length);
        if (!ok) {
            errno = 0x5002;
            return 0;
        }
        return 1;
    }
    trieMessage("unknown data position %d\n", ti.data_position);
    return 0;
}

void outputKey(Listing& l, const unsigned char* key, int areaPos) {
    const TrieInfo& ti = l.tp->trie_info;
    // A record area is a count field followed by that many records of fixed length, so record i is
    // found by multiplication.
    int n = recordCount(l.tp, areaPos);
    for (int i = 0; i < n; ++i) {
        const unsigned char* rec =
            l.tp->tail + areaPos + ti.data_number_field_size + size_t(i) * size_t(ti.data_length);
        // A failure gives up the remaining records of this key only; the walk goes on with the
        // next key.
        if (!outOneData(l, key, rec)) {
            trieMessage("key=%s elnum=%d ipos=%x\n", key, i, areaPos);
            return;
        }
        ++l.total;
        if (l.total % 1000 == 0) trieMessage("%d data pass\r", l.total);
    }
}

// Depth-first walk with the key so far in buf[0..len). The end child -1 is visited first, so "ab"
// is listed before "abc", and siblings follow in code order.
void walk(Listing& l, int s, unsigned char* buf, int len) {
    TP* tp = l.tp;
    int e = child(tp, s, -1);
    if (e && isLeaf(tp, e)) outputKey(l, buf, leafTail(tp, e));
    for (int c = tp->trie_info.begin_of_character; c <= tp->trie_info.end_of_character; ++c) {
        int t = child(tp, s, c);
        // Keeps room for a two-byte character and the closing zero; longer keys are left out of
        // the listing.
        if (!t || len + 2 >= kMaxData) continue;
        int l2 = len;
        if (tp->trie_info.key_character_type == 2) buf[l2++] = uint8_t(c >> 8);
        buf[l2++] = uint8_t(c);
        buf[l2] = 0;
        if (isLeaf(tp, t)) {
            int sl = 0;
            const unsigned char* str = tailString(tp, leafTail(tp, t), &sl);
            if (str && l2 + sl < kMaxData) {
                std::memcpy(buf + l2, str, size_t(sl) + 1);
                // A leaf reached by a character holds the rest of the key before its records. With
                // a rest of three bytes, the area starts four bytes in, behind the zero.
                outputKey(l, buf, leafTail(tp, t) + sl + 1);
            }
        } else {
            walk(l, t, buf, l2);
        }
        buf[len] = 0;
    }
}

} // namespace

// Returns 1 in every case, also for null arguments. Failed records show up only in the messages
// and are not in the total.
int backupt(FILE* out, TP* tp) {
    if (!out || !tp) return 1;
    Listing l{out, tp};
    unsigned char buf[kMaxData + 4] = {0};
    if (tp->trie_info.index_type == 4) trieMessage("dump double array\n");
    walk(l, rootCell(), buf, 0);
    std::fflush(out);
    trieMessage("Total record %d\n", l.total);
    return 1;
}

} // namespace glyphread::morph
