// Trie index files and their handle: opening with the header checks, growth, the closing rewrite
// and the data file records.
#include "m7alocrl/ctrie/Trie.h"
#include "m7alocrl/ctrie/TrieMessages.h"

#include "glyphread/Memory.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace glyphread::morph {

namespace trie_detail {

// Opens, checks, grows, rewrites and closes trie index files, and gives the look-up code its basic
// steps over both cell layouts. opent() fills one handle in file order: header, character code
// table, cells, tail; the step helpers then turn a character into a code, add it to the parent's
// base and verify the cell reached. Growing an array raises realloc_flag, which makes closet()
// replace the whole index file before the handle is freed. Records kept in a separate data file
// are read through an optional cache of buckets ordered by recent use.
int rootCell() {
    return 1;
}

// The highest cell in use is stored in the array itself: in word 0 for type 8, in the root's check
// for type 4. It is clamped to the loaded cells, so callers may index up to the result; missing
// arrays give 0.
int dasize(const TP* tp) {
    int d = tp->trie_info.index_type == 8 ? (tp->trie ? tp->trie[0] : 0)
                                          : (tp->base_check ? tp->base_check[1].check : 0);
    if (d > tp->cells_loaded - 1) d = tp->cells_loaded - 1;
    return d < 0 ? 0 : d;
}

// Slot 0 of the table is the end of key and characters start at slot 1. With a range beginning at
// 0x20, 'A' (0x41) reads slot 34. A result of 0 means the character cannot occur in a key.
int indexCode(const TP* tp, int c) {
    const TrieInfo& ti = tp->trie_info;
    if (c < 0) return tp->index_code_table[0];
    if (c < ti.begin_of_character || c > ti.end_of_character) return 0;
    return tp->index_code_table[1 + c - ti.begin_of_character];
}

static int baseOf(const TP* tp, int s) {
    if (tp->trie_info.index_type == 8) {
        uint32_t w = static_cast<uint32_t>(tp->trie[s]);
        // A leaf's bits 8 to 30 are a tail position, not a base, so it reports 0 and child() stops
        // there. For type 4 the negative base of a leaf has the same effect.
        if (w & 0x80000000u) return 0;
        return static_cast<int>(w >> 8);
    }
    return tp->base_check[s].base;
}

int child(const TP* tp, int s, int c) {
    int k = indexCode(tp, c);
    if (k <= 0) return 0;
    int base = baseOf(tp, s);
    if (base <= 0) return 0;
    // Summed in 64 bits so that a large base cannot overflow before the bound is tested. Base and
    // code are both at least 1, so the target is at least 2 and never the root, whose check is not
    // a parent link.
    int64_t t = int64_t(base) + k;
    if (t > dasize(tp)) return 0;
    if (tp->trie_info.index_type == 8) {
        uint32_t w = static_cast<uint32_t>(tp->trie[t]);
        int label = c < 0 ? 0 : (c & 0xFF);
        // Type 8 has no parent link to compare, only the label. The test for a non-zero word is
        // needed because the end of key has label 0, which an empty cell would otherwise match.
        return (w != 0 && int(w & 0xFF) == label) ? int(t) : 0;
    }
    return tp->base_check[t].check == s ? int(t) : 0;
}

bool isLeaf(const TP* tp, int t) {
    if (tp->trie_info.index_type == 8) return (static_cast<uint32_t>(tp->trie[t]) & 0x80000000u) != 0;
    return tp->base_check[t].base < 0;
}

// Valid only for a cell that isLeaf() accepts. For type 8 the mask drops the leaf bit: 0x80000541
// gives tail position 5; for type 4 a base of -5 gives the same.
int leafTail(const TP* tp, int t) {
    if (tp->trie_info.index_type == 8) return int((static_cast<uint32_t>(tp->trie[t]) >> 8) & 0x7FFFFF);
    return -tp->base_check[t].base;
}

// Returns -1 at the terminator without moving, which is the value child() takes as the end of key.
int nextChar(const TP* tp, const unsigned char*& p) {
    if (p[0] == 0) return -1;
    if (tp->trie_info.key_character_type == 2) {
        int c = (p[0] << 8) | p[1];
        // A lone last byte is paired with the terminator but advances by one, so the next call
        // still finds the end of the key.
        p += p[1] ? 2 : 1;
        return c;
    }
    return *p++;
}

// The search for the terminator is limited to the loaded tail, so a string returned from here can
// be scanned to its zero byte; the length excludes that byte.
const unsigned char* tailString(const TP* tp, int pos, int* length) {
    if (pos < 1 || pos >= tp->tail_loaded) return nullptr;
    const void* nul = std::memchr(tp->tail + pos, 0, size_t(tp->tail_loaded - pos));
    if (!nul) return nullptr;
    *length = int(static_cast<const unsigned char*>(nul) - (tp->tail + pos));
    return tp->tail + pos;
}

// Reads the count at the head of a record area, low byte first when it has two bytes. Returns -1
// if either the count or the records it announces would run past the loaded tail, so a result of 0
// or more means the whole area is readable.
int recordCount(const TP* tp, int pos) {
    const TrieInfo& ti = tp->trie_info;
    if (pos < 1 || int64_t(pos) + ti.data_number_field_size > tp->tail_loaded) return -1;
    int n = ti.data_number_field_size == 2 ? (tp->tail[pos] | (tp->tail[pos + 1] << 8)) : tp->tail[pos];
    if (int64_t(pos) + ti.data_number_field_size + int64_t(n) * ti.data_length > tp->tail_loaded) return -1;
    return n;
}

// Count field plus records: a one-byte count of 3 with 4-byte records takes 13 bytes.
int recordAreaSize(const TP* tp, int pos) {
    int n = recordCount(tp, pos);
    if (n < 0) return -1;
    return tp->trie_info.data_number_field_size + n * tp->trie_info.data_length;
}

TP* newHandle() {
    TP* tp = new (std::nothrow) TP;
    if (!tp) return nullptr;
    // The header and the two name arrays have no default initialisers, unlike the pointers and
    // counters, so they must be cleared by hand.
    std::memset(&tp->trie_info, 0, sizeof(tp->trie_info));
    std::memset(tp->index_fname, 0, sizeof(tp->index_fname));
    std::memset(tp->data_fname, 0, sizeof(tp->data_fname));
    return tp;
}

// Also takes half-built handles from failOpen(); the null defaults of the members mark what was
// never acquired. The handle owns its arrays, streams, cache and logs, but user_def_func is left
// alone.
void freeHandle(TP* tp) {
    if (!tp) return;
    GR_FREE(tp->index_code_table);
    GR_FREE(tp->trie);
    GR_FREE(tp->base_check);
    GR_FREE(tp->tail);
    GR_FREE(tp->flags);
    if (tp->index_fp) std::fclose(tp->index_fp);
    if (tp->data_fp) std::fclose(tp->data_fp);
    _free_cache(tp->cache);
    delete tp->undo;
    delete tp->code_char;
    delete tp->tail_dirty;
    delete tp;
}

} // namespace trie_detail

using namespace trie_detail;

namespace {

TP* failOpen(TP* tp, int code) {
    // Freed first, because closing the streams may itself change errno and hide the code meant for
    // the caller.
    freeHandle(tp);
    errno = code;
    return nullptr;
}

size_t cellSize(const TP* tp) {
    return tp->trie_info.index_type == 8 ? 4 : 8;
}

} // namespace

namespace trie_detail {
// Inverts the code table, giving the character for each index code. The end of key is not entered,
// so its slot stays 0; if two characters share a code, the higher one wins.
void buildCodeChars(TP* tp) {
    const TrieInfo& ti = tp->trie_info;
    tp->code_char = new std::vector<uint16_t>(size_t(ti.conv_table_count) + 2, 0);
    for (int c = ti.begin_of_character; c <= ti.end_of_character; ++c) {
        int k = tp->index_code_table[1 + c - ti.begin_of_character];
        if (k > 0 && k < int(tp->code_char->size())) (*tp->code_char)[size_t(k)] = uint16_t(c);
    }
}
} // namespace trie_detail

int _mode_type_trie(const char* mode) {
    if (!mode) return kModeNone;
    if (!std::strcmp(mode, "r")) return kModeRead;
    if (!std::strcmp(mode, "r+")) return kModeUpdate;
    if (!std::strcmp(mode, "wt")) return kModeMemory;
    if (!std::strcmp(mode, "f")) return kModeFull;
    return kModeNone;
}

// Returns a handle owned by the caller, to be released with closet(), or null with a code in
// errno. Each check must precede the step that relies on it, and every failure after the handle
// exists goes through failOpen().
TP* opent(const char* indexFile, const char* dataFile, const char* mode) {
    if (!indexFile && !dataFile) {
        errno = 0x9000;
        return nullptr;
    }
    TP* tp = newHandle();
    if (!tp) {
        errno = 0x9001;
        return nullptr;
    }
    // Checked before the copies: names of up to 255 bytes fit with their terminator.
    if ((indexFile && std::strlen(indexFile) >= size_t(kMaxFname)) ||
        (dataFile && std::strlen(dataFile) >= size_t(kMaxFname)))
        return failOpen(tp, 0x9003);
    if (indexFile) std::strcpy(tp->index_fname, indexFile);
    if (dataFile) std::strcpy(tp->data_fname, dataFile);
    int m = _mode_type_trie(mode);
    if (m == kModeNone) return failOpen(tp, 0x9002);
    if (!indexFile) return failOpen(tp, 0x9003);
    tp->index_fp = std::fopen(indexFile, m == kModeUpdate ? "r+b" : "rb");
    if (!tp->index_fp) return failOpen(tp, 0x9003);
    struct stat st {};
    if (fstat(fileno(tp->index_fp), &st) != 0 || !S_ISREG(st.st_mode)) return failOpen(tp, 0x9003);
    const int64_t fileLength = st.st_size;

    TrieInfo& ti = tp->trie_info;
    if (std::fread(&ti, sizeof(ti), 1, tp->index_fp) != 1) return failOpen(tp, 0x9004);
    // These two fields are state of the open handle, so whatever the file holds is replaced.
    ti.realloc_flag = 0;
    ti.file_mode = int16_t(m);
    if (ti.cput_type != 2) return failOpen(tp, 0x9005);
    if (ti.index_type != 4 && ti.index_type != 8) return failOpen(tp, 0x9006);
    // Without an integer version the version text must match exactly; strnlen first makes sure
    // that strcmp will find a terminator.
    if (ti.integer_version == 0) {
        if (strnlen(ti.version, sizeof(ti.version)) == sizeof(ti.version) ||
            std::strcmp(ti.version, kMajorVersion))
            return failOpen(tp, 0x9007);
    } else if (((uint32_t(kIntegerVersion) - uint32_t(ti.integer_version)) & 0xFFFF00u) != 0 &&
               ti.trie_info_size != sizeof(TrieInfo)) {
        return failOpen(tp, 0x9007);
    }
    if (ti.index_type == 8 && ti.trie_model != 1) return failOpen(tp, 0x9008);
    if (ti.format_flags & ~4u) return failOpen(tp, 0x9208);

    // The header's own consistency, before any array is read.
    const int64_t entries = int64_t(ti.end_of_character) - ti.begin_of_character + 2;
    // Later code leans on these bounds: used counts below capacities make the "used + 1" reads
    // fit, and record lengths are positive. Two-byte characters need type 4, since a type 8 label
    // has one byte. The entry count is the inclusive range plus the end of key, so 0x20 to 0x7E
    // gives 96.
    const bool shapeOk =
        ti.begin_of_character <= ti.end_of_character && ti.conv_table_count == entries &&
        (ti.key_character_type == 1 || (ti.key_character_type == 2 && ti.index_type == 4)) &&
        (ti.data_number_field_size == 1 || ti.data_number_field_size == 2) && ti.data_length >= 1 &&
        ti.data_length <= kAdrWorkSize && (ti.binary_data_field == 1 || ti.binary_data_field == 2) &&
        ti.max_index_array >= 2 && ti.max_used_index >= 1 && ti.max_used_index < ti.max_index_array &&
        ti.max_used_tail >= 1 && ti.max_used_tail < ti.max_tail_length && ti.max_data_number >= 0 &&
        ti.alloc_unit > 0;
    const int64_t cellsBytes = int64_t(ti.max_index_array) * int64_t(cellSize(tp));
    // All parts together must fit in the real file, so a wrong size in the header is refused
    // before it leads to a huge allocation. The sum is done in 64 bits.
    const int64_t need = int64_t(sizeof(TrieInfo)) + 2 * entries + cellsBytes + ti.max_tail_length;
    if (!shapeOk || need > fileLength) return failOpen(tp, 0x900D);

    // Bit 1 means records live in the data file. "wt" cannot be used with such an index, and "f"
    // is the one mode that goes on without the data file.
    if (ti.data_position & 2) {
        if (m == kModeMemory) return failOpen(tp, 0x9009);
        if (dataFile) tp->data_fp = std::fopen(dataFile, m == kModeUpdate ? "r+b" : "rb");
        if (!tp->data_fp && m != kModeFull) return failOpen(tp, 0x900A);
        // With position 7 the data file starts with a 4-byte date that must equal the header's,
        // which catches an index paired with the wrong data file.
        if (tp->data_fp && ti.data_position == 7) {
            uint32_t date = 0;
            if (std::fread(&date, 4, 1, tp->data_fp) != 1 || date != ti.date) return failOpen(tp, 0x900A);
        }
        if (tp->data_fp && m == kModeUpdate) {
            struct stat ds {};
            if (fstat(fileno(tp->data_fp), &ds) != 0) return failOpen(tp, 0x900B);
            tp->data_end = long(ds.st_size);
        }
    }

    tp->index_code_table = static_cast<uint16_t*>(GR_MALLOC(size_t(entries) * 2));
    if (!tp->index_code_table) return failOpen(tp, 0x900C);
    if (std::fread(tp->index_code_table, 2, size_t(entries), tp->index_fp) != size_t(entries))
        return failOpen(tp, 0x900D);
    // Codes run from 1 to the table size. A 0 would look like "no such character" to child(), and
    // buildCodeChars() sizes its table by this limit.
    for (int64_t i = 0; i < entries; ++i)
        if (tp->index_code_table[i] < 1 || tp->index_code_table[i] > ti.conv_table_count)
            return failOpen(tp, 0x900D);
    if (ti.mmap_flag) return failOpen(tp, 0x10000);

    tp->cells_pos = std::ftell(tp->index_fp);
    if (tp->cells_pos < 0) return failOpen(tp, 0x900E);
    // "r" loads just the cells in use, index 0 included: a highest index of 500 means 501 cells.
    // The other modes load the spare capacity too.
    const int32_t cells = m == kModeRead ? ti.max_used_index + 1 : ti.max_index_array;
    const bool t8 = ti.index_type == 8;
    void* arr = GR_CALLOC(size_t(cells), cellSize(tp));
    if (!arr) return failOpen(tp, t8 ? 0x900F : 0x9015);
    if (t8)
        tp->trie = static_cast<int32_t*>(arr);
    else
        tp->base_check = static_cast<BaseCheck*>(arr);
    if (std::fread(arr, cellSize(tp), size_t(cells), tp->index_fp) != size_t(cells))
        return failOpen(tp, t8 ? 0x9010 : 0x9016);
    tp->cells_loaded = cells;
    // Skips the spare cells that were not loaded, so that the stream stands at the tail before its
    // position is noted.
    if (cells < ti.max_index_array &&
        std::fseek(tp->index_fp, long(ti.max_index_array - cells) * long(cellSize(tp)), SEEK_CUR) != 0)
        return failOpen(tp, t8 ? 0x9011 : 0x9017);
    // The root's record of the highest cell in use must agree with the header.
    const int root = t8 ? tp->trie[0] : tp->base_check[1].check;
    if (root < 1 || root > ti.max_used_index) return failOpen(tp, t8 ? 0x9010 : 0x9016);

    // Rebuilds the flag bytes, which the file does not hold: bit 1 for a used cell, bit 0 for an
    // index that serves as some node's base. A leaf is skipped for bit 0 because its number is a
    // tail position.
    if (t8 && (m == kModeUpdate || m == kModeMemory)) {
        tp->flags = static_cast<uint8_t*>(GR_CALLOC(size_t(ti.max_index_array), 1));
        if (!tp->flags) return failOpen(tp, 0x9014);
        tp->flags[1] = 1;
        for (int i = 2; i <= root; ++i) {
            uint32_t w = uint32_t(tp->trie[i]);
            if (!w) continue;
            tp->flags[i] |= 2;
            if (!(w & 0x80000000u) && int(w >> 8) < ti.max_index_array) tp->flags[w >> 8] |= 1;
        }
    }

    tp->tail_pos = std::ftell(tp->index_fp);
    if (tp->tail_pos < 0) return failOpen(tp, 0x900E);
    const int32_t tailBytes = m == kModeRead ? ti.max_used_tail + 1 : ti.max_tail_length;
    // One zero byte is kept beyond the tail and is not counted in tail_loaded.
    tp->tail = static_cast<unsigned char*>(GR_CALLOC(size_t(tailBytes) + 1, 1));
    if (!tp->tail) return failOpen(tp, 0x9018);
    if (std::fread(tp->tail, 1, size_t(tailBytes), tp->index_fp) != size_t(tailBytes))
        return failOpen(tp, 0x9018);
    tp->tail_loaded = tailBytes;

    if ((ti.data_position & 2) && tp->data_fp && !_init_cache(&tp->cache, ti.cache_hash_size, ti.cache_unit))
        return failOpen(tp, 0x901E);
    if (m == kModeUpdate || m == kModeMemory) {
        tp->undo = new std::vector<CellChange>();
        tp->tail_dirty = new std::vector<std::pair<int32_t, int32_t>>();
    }
    buildCodeChars(tp);
    // Only "r+" writes back to the open file; the other modes work from memory from here on.
    if (m != kModeUpdate) {
        std::fclose(tp->index_fp);
        tp->index_fp = nullptr;
    }
    return tp;
}

// Returns 1 when there is nothing to do, that is for a handle not opened with "r+".
int _rewrite_init(TP* tp) {
    if (!tp || tp->trie_info.file_mode != kModeUpdate || !tp->index_fp) return 1;
    if (std::fseek(tp->index_fp, 4, SEEK_SET) != 0) {
        errno = 0x5001;
        return 0;
    }
    // Writes the seven 4-byte fields from max_index_array to unit_count in one go, starting just
    // after index_type at offset 4. Reordering these fields in TrieInfo would break it.
    if (std::fwrite(&tp->trie_info.max_index_array, 4, 7, tp->index_fp) != 7 || std::fflush(tp->index_fp)) {
        errno = 0x5002;
        return 0;
    }
    return 1;
}

// Writes the parts in the order opent() reads them. Without compact, the arrays must be loaded to
// full capacity; a handle opened with "r" holds just the used part, which is what the compact
// sizes describe.
int _write_trie_index(FILE* out, TP* tp, int compact) {
    TrieInfo& ti = tp->trie_info;
    if (compact) {
        // This changes the handle's own capacities, not just the copy written out. The extra one
        // covers index 0.
        ti.max_index_array = ti.max_used_index + 1;
        ti.max_tail_length = ti.max_used_tail + 1;
    }
    // The copy lets the open-handle state be zeroed on disk while the handle keeps its mode and
    // flag.
    TrieInfo onDisk = ti;
    onDisk.file_mode = 0;
    onDisk.realloc_flag = 0;
    if (std::fwrite(&onDisk, sizeof(onDisk), 1, out) != 1) {
        trieMessage("fwrite() error of tp->trie_info\n");
        return 0;
    }
    if (std::fwrite(tp->index_code_table, 2, size_t(ti.conv_table_count), out) !=
        size_t(ti.conv_table_count)) {
        trieMessage("fwrite() error of tp->index_code_table\n");
        return 0;
    }
    const void* cells = ti.index_type == 8 ? static_cast<const void*>(tp->trie) : tp->base_check;
    if (std::fwrite(cells, cellSize(tp), size_t(ti.max_index_array), out) != size_t(ti.max_index_array)) {
        trieMessage(ti.index_type == 8 ? "fwrite() error of tp->trie\n"
                                       : "fwrite() error of tp->base_check\n");
        return 0;
    }
    if (std::fwrite(tp->tail, 1, size_t(ti.max_tail_length), out) != size_t(ti.max_tail_length)) {
        trieMessage("fwrite() error of tp->tail\n");
        return 0;
    }
    return std::fflush(out) == 0 ? 1 : 0;
}

// Needed once an array has grown, because a longer cell array moves the tail's place in the file.
// Returns 1 at once if nothing grew or the mode is not "r+".
int _rewrite_index(TP* tp) {
    if (!tp || !tp->trie_info.realloc_flag || tp->trie_info.file_mode != kModeUpdate) return 1;
    trieMessage(
        tp->trie_info.index_type == 4
            ? "BASECHECK or TAIL on memory is reallocated while updating.\nRewrite BASECHECK and TAIL "
              "to index file again.\nPlease wait\n"
            : "TRIE LABEL or TAIL on memory is reallocated while updating.\nRewrite TRIE LABEL and TAIL "
              "to index file again.\nPlease wait\n");
    // The grown index goes to a new file beside the old one and replaces it whole.
    std::string tmpl = std::string(tp->index_fname) + ".XXXXXX";
    int fd = mkstemp(tmpl.data());
    if (fd < 0) {
        errno = 0x5002;
        return 0;
    }
    FILE* out = fdopen(fd, "wb");
    if (!out) {
        ::close(fd);
        unlink(tmpl.c_str());
        errno = 0x5002;
        return 0;
    }
    struct stat st {};
    // mkstemp() creates a file for the owner alone, so the old file's permissions are carried
    // over.
    if (tp->index_fp && fstat(fileno(tp->index_fp), &st) == 0) fchmod(fd, st.st_mode & 07777);
    int ok = _write_trie_index(out, tp, 0);
    // Closing may be when buffered bytes fail to reach the disk, so its result counts before the
    // rename.
    if (std::fclose(out) != 0) ok = 0;
    if (!ok || std::rename(tmpl.c_str(), tp->index_fname) != 0) {
        unlink(tmpl.c_str());
        trieMessage("fwrite error\n");
        errno = 0x5002;
        return 0;
    }
    tp->trie_info.realloc_flag = 0;
    trieMessage("rewrite done\n");
    return 1;
}

// Adds alloc_unit cells. The array may move, so callers must fetch tp->trie or tp->base_check
// again afterwards.
int _realloc_mp(TP* tp) {
    TrieInfo& ti = tp->trie_info;
    int64_t cap = int64_t(ti.max_index_array) + ti.alloc_unit;
    // A type 8 cell has 23 bits for a base, so the array must stay within what that field can
    // address.
    if (ti.index_type == 8 && cap > kSmallModelMax) {
        trieMessage("max_size_over\n");
        return 0;
    }
    if (cap > INT32_MAX / 8) return 0;
    void* cells = ti.index_type == 8 ? static_cast<void*>(tp->trie) : tp->base_check;
    void* grown = GR_REALLOC(cells, size_t(cap) * cellSize(tp));
    if (!grown) {
        trieMessage(ti.index_type == 8 ? "realloc trie error\n" : "realloc_base_check() error\n");
        return 0;
    }
    // New cells must be zero, as zero means free. The old capacity is still needed here to find
    // where they begin, so it is updated last.
    std::memset(static_cast<char*>(grown) + size_t(ti.max_index_array) * cellSize(tp), 0,
                size_t(ti.alloc_unit) * cellSize(tp));
    if (ti.index_type == 8) {
        // Stored before the flags grow, since the old block may be gone. If the flags then fail,
        // the capacity is unchanged and the handle still describes valid arrays.
        tp->trie = static_cast<int32_t*>(grown);
        if (tp->flags) {
            auto* f = static_cast<uint8_t*>(GR_REALLOC(tp->flags, size_t(cap)));
            if (!f) {
                trieMessage("realloc check error\n");
                return 0;
            }
            std::memset(f + ti.max_index_array, 0, size_t(ti.alloc_unit));
            tp->flags = f;
        }
    } else {
        tp->base_check = static_cast<BaseCheck*>(grown);
    }
    ti.max_index_array = int32_t(cap);
    tp->cells_loaded = int32_t(cap);
    ti.realloc_flag = 1;
    return 1;
}

int _realloc_tail(TP* tp) {
    TrieInfo& ti = tp->trie_info;
    int64_t cap = int64_t(ti.max_tail_length) + ti.alloc_unit;
    // Type 8 leaves keep the tail position in the same 23 bits, hence the same limit. The other
    // bound leaves room for the extra byte.
    if ((ti.index_type == 8 && cap > kSmallModelMax) || cap > INT32_MAX - 1) {
        trieMessage("max_size_over\n");
        return 0;
    }
    auto* t = static_cast<unsigned char*>(GR_REALLOC(tp->tail, size_t(cap) + 1));
    if (!t) return 0;
    // Starts at the old spare byte and clears one more than alloc_unit, so the new spare byte is
    // zero too.
    std::memset(t + ti.max_tail_length, 0, size_t(ti.alloc_unit) + 1);
    tp->tail = t;
    ti.max_tail_length = int32_t(cap);
    tp->tail_loaded = int32_t(cap);
    ti.realloc_flag = 1;
    return 1;
}

int closet(TP* tp) {
    if (!tp) return 0;
    // Must come before freeHandle(), as it needs the arrays and the old file's permissions. A "wt"
    // handle is never written back.
    if (tp->trie_info.file_mode != kModeMemory) _rewrite_index(tp);
    freeHandle(tp);
    return 1;
}

// Zero means the key is fine. A null key gives 1, otherwise the result is the first character
// outside the range; for two-byte keys 0xB0 0xA1 is judged as 0xB0A1.
int _is_key_type_ok(const unsigned char* key, unsigned begin, unsigned end, int keyCharacterType) {
    if (!key) return 1;
    for (const unsigned char* p = key; *p;) {
        unsigned c = *p++;
        if (keyCharacterType == 2) {
            c = (c << 8) | *p;
            if (*p) ++p;
        }
        if (c < begin || c > end) return int(c ? c : 1);
    }
    return 0;
}

// Zero sizes switch the cache off and still count as success, with a null cache; 0 is returned
// only when memory runs out.
int _init_cache(TrieCache** out, uint32_t buckets, uint32_t unit) {
    *out = nullptr;
    if (!buckets || !unit) return 1; // the cache is off
    auto* c = new (std::nothrow) TrieCache;
    if (!c) {
        trieMessage("malloc() error for cache\n");
        return 0;
    }
    c->unit = unit;
    try {
        c->buckets.resize(buckets);
        for (auto& b : c->buckets)
            b.reserve(unit);
    } catch (const std::bad_alloc&) {
        delete c;
        trieMessage("malloc() error for cache\n");
        return 0;
    }
    *out = c;
    return 1;
}

void _free_cache(TrieCache* cache) {
    delete cache;
}

// Mixes the four low bytes of the offset, high byte first, with wrapping arithmetic. Offset 0x0102
// gives 1 * 133 + 2 = 135, which lands in bucket 35 of 100. There must be at least one bucket,
// which _init_cache() ensures.
uint32_t _cache_bucket(const TrieCache* cache, long offset) {
    uint32_t h = 0;
    const uint32_t v = uint32_t(offset);
    for (int shift = 24; shift >= 0; shift -= 8)
        h = h * 133u + ((v >> shift) & 0xFF);
    return h % uint32_t(cache->buckets.size());
}

const TrieCache::Element* _check_cache(TrieCache* cache, long offset) {
    auto& bucket = cache->buckets[_cache_bucket(cache, offset)];
    for (size_t i = 0; i < bucket.size(); ++i)
        if (bucket[i].offset == offset) {
            // Moves the hit to the front and shifts those before it back by one: with A, B, C a
            // hit on C gives C, A, B. The pointer returned holds only until the bucket next
            // changes.
            std::rotate(bucket.begin(), bucket.begin() + long(i), bucket.begin() + long(i) + 1);
            return &bucket.front();
        }
    return nullptr;
}

// Does not look for an element with the same offset, so call it only after a miss, as
// _get_data_from_disk() does; otherwise a bucket could hold duplicates.
void _put_cache(TrieCache* cache, long offset, const unsigned char* bytes, int length) {
    auto& bucket = cache->buckets[_cache_bucket(cache, offset)];
    if (bucket.size() < cache->unit) {
        bucket.insert(bucket.begin(), TrieCache::Element{offset, {}, 0});
    } else {
        // The least recently used element is reused and becomes the front.
        std::rotate(bucket.begin(), bucket.end() - 1, bucket.end());
        bucket.front().offset = offset;
    }
    bucket.front().data.assign(bytes, bytes + length);
    bucket.front().length = length;
}

// A null cache is accepted because caching may be off. Dropping one element is enough, as each
// offset is stored once when puts follow misses.
void _delete_data_from_cache(TrieCache* cache, long offset) {
    if (!cache) return;
    auto& bucket = cache->buckets[_cache_bucket(cache, offset)];
    for (size_t i = 0; i < bucket.size(); ++i)
        if (bucket[i].offset == offset) {
            bucket.erase(bucket.begin() + long(i));
            return;
        }
}

// Returns 1 with the record in buffer and its size in length, or 0 on failure. The buffer needs
// room for kMaxData bytes.
int _get_data_from_disk(FILE* fp, TrieCache* cache, long offset, int* length, unsigned char* buffer,
                        int useCache, int dataType, int binaryDataField) {
    // This case touches neither the disk nor the buffer; just the length is set.
    if (dataType == 7 && offset == 4) {
        *length = binaryDataField;
        return 1;
    }
    const bool cached = useCache && cache;
    if (cached) {
        if (const TrieCache::Element* e = _check_cache(cache, offset)) {
            std::memcpy(buffer, e->data.data(), size_t(e->length));
            *length = e->length;
            return 1;
        }
    }
    if (!fp || std::fseek(fp, offset, SEEK_SET) != 0) {
        trieMessage("fseek() error\n");
        return 0;
    }
    // Text records are one line. The newline is replaced by the terminator, which the length
    // includes: "abc" gives 4 and an empty line gives 1.
    if (dataType == 2) {
        if (!std::fgets(reinterpret_cast<char*>(buffer), kMaxData, fp)) return 0;
        size_t n = std::strlen(reinterpret_cast<char*>(buffer));
        if (n && buffer[n - 1] == '\n') buffer[--n] = 0;
        *length = int(n) + 1;
    } else {
        if (!(dataType & 1)) return 0;
        unsigned char lenBytes[2] = {0, 0};
        if (std::fread(lenBytes, 1, size_t(binaryDataField), fp) != size_t(binaryDataField)) {
            if (!cached) trieMessage("fread error of length %d\n", binaryDataField);
            return 0;
        }
        // The stored length, low byte first, includes its own field: bytes 0A 00 mean 10 in all,
        // so 8 more follow. A total below the field size would make the body length negative, and
        // one above kMaxData would overrun the buffer.
        int total = binaryDataField == 2 ? (lenBytes[0] | (lenBytes[1] << 8)) : lenBytes[0];
        if (total < binaryDataField || total > kMaxData) return 0;
        std::memcpy(buffer, lenBytes, size_t(binaryDataField));
        if (std::fread(buffer + binaryDataField, 1, size_t(total - binaryDataField), fp) !=
            size_t(total - binaryDataField)) {
            if (!cached) trieMessage("fread error of body %d\n", total - binaryDataField);
            return 0;
        }
        *length = total;
    }
    // Reached only after a complete read, so partial records never enter the cache.
    if (cached) _put_cache(cache, offset, buffer, *length);
    return 1;
}

} // namespace glyphread::morph
