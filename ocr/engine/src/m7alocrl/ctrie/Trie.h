// The analyser's trie store: trie index files (double array, index type 4, and compressed trie with
// check label, index type 8), their open handle, look-ups, in-place updates, backup listings and
// creation from a sorted word list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

namespace glyphread::morph {

// The 496-byte header at the start of every index file; all numbers little-endian.
struct TrieInfo {
    uint32_t index_type;
    int32_t max_index_array;
    int32_t max_used_index;
    int32_t max_tail_length;
    int32_t max_used_tail;
    int32_t zero_check_init;
    int32_t data_count;
    int32_t unit_count;
    uint32_t realloc_prohibit_flag;
    uint32_t realloc_flag;
    int32_t reset_xcheck_start_count_unit;
    uint16_t skip_num;
    uint16_t base_num;
    uint16_t reset_least_skip_flag;
    uint16_t reset_skip_unit;
    uint16_t trie_model;
    uint16_t xcheck_model;
    int16_t reserved0;
    char version[80];
    char minor_version[65];
    char reserved1[15];
    char rcs_version[80];
    char my_version[80];
    char pad0[2];
    uint32_t date;
    int32_t alloc_unit;
    int16_t key_character_type;
    int16_t data_position;
    int16_t data_type;
    int16_t data_number_field_size;
    int16_t max_data_number;
    int16_t binary_data_field;
    int16_t data_length;
    int16_t key_data_sep;
    int16_t data_sep;
    char pad1[2];
    int32_t conv_table_count;
    int16_t conv_table_type;
    int16_t file_mode;
    uint16_t begin_of_character;
    uint16_t end_of_character;
    uint32_t cache_unit;
    uint32_t cache_hash_size;
    uint32_t lang_type;
    uint32_t cput_type;
    uint32_t mmap_flag;
    uint32_t format_flags;
    int32_t integer_version;
    uint32_t trie_info_size;
    uint32_t tp_size;
    char reserved2[40];
};
static_assert(sizeof(TrieInfo) == 496);
static_assert(offsetof(TrieInfo, version) == 58);
static_assert(offsetof(TrieInfo, my_version) == 298);
static_assert(offsetof(TrieInfo, date) == 380);
static_assert(offsetof(TrieInfo, conv_table_count) == 408);
static_assert(offsetof(TrieInfo, integer_version) == 444);

inline constexpr int kIntegerVersion = 0x118003;
inline constexpr int kMaxData = 4096;
inline constexpr int kMaxFname = 256;
inline constexpr int kAdrWorkSize = 64;
inline constexpr int kAllocUnit = 65536;
inline constexpr int kSmallModelMax = 8388606;
inline constexpr const char* kMajorVersion = "glyphread ctrie 1.18";
inline constexpr const char* kMinorVersion = "3";

enum TrieMode { kModeNone = 0, kModeRead = 1, kModeUpdate = 3, kModeMemory = 5, kModeFull = 9 };

struct BaseCheck {
    int32_t base;
    int32_t check;
};

// One look-up result: `value` as the result type makes it.
struct ZL {
    void* value;
    ZL* next;
};

using TrieUserFunc = void* (*)(const unsigned char* keyStart, const void* keyEnd, const void* record,
                               int length);

// One logged cell change: the cell and its old value (flags: the type-8 flag byte).
struct CellChange {
    int32_t index;
    int32_t a;
    int32_t b;
    uint8_t flags;
};

struct TP {
    TrieInfo trie_info;
    char index_fname[kMaxFname];
    char data_fname[kMaxFname];
    uint16_t* index_code_table = nullptr;
    int32_t* trie = nullptr;         // index type 8
    BaseCheck* base_check = nullptr; // index type 4
    unsigned char* tail = nullptr;
    int32_t cells_loaded = 0; // cells held in memory
    int32_t tail_loaded = 0;  // tail bytes held in memory
    FILE* index_fp = nullptr;
    FILE* data_fp = nullptr;
    struct TrieCache* cache = nullptr;
    long data_end = 0;        // where new data records are appended ("r+")
    uint8_t* flags = nullptr; // type 8, update modes: bit 0 base, bit 1 used
    std::vector<CellChange>* undo = nullptr;
    TrieUserFunc user_def_func = nullptr;
    long cells_pos = 0;
    long tail_pos = 0;
    std::vector<uint16_t>* code_char = nullptr; // index code -> character (0 for the end of key)
    std::vector<std::pair<int32_t, int32_t>>* tail_dirty = nullptr; // tail stretches changed by an update
    bool builder = false; // creation: repeated records are appended as they come
};

// Handle (errno carries the code on failure).
TP* opent(const char* indexFile, const char* dataFile, const char* mode);
int closet(TP* tp);
int _mode_type_trie(const char* mode);
int _rewrite_init(TP* tp);
int _rewrite_index(TP* tp);
int _realloc_mp(TP* tp);
int _realloc_tail(TP* tp);
int _is_key_type_ok(const unsigned char* key, unsigned begin, unsigned end, int keyCharacterType);
// The data cache: buckets of a fixed number of elements, most recently used first.
struct TrieCache {
    struct Element {
        long offset;
        std::vector<unsigned char> data;
        int length;
    };
    uint32_t unit = 0;
    std::vector<std::vector<Element>> buckets;
};
int _init_cache(TrieCache** out, uint32_t buckets, uint32_t unit);
void _free_cache(TrieCache* cache);
uint32_t _cache_bucket(const TrieCache* cache, long offset);
const TrieCache::Element* _check_cache(TrieCache* cache, long offset);
void _put_cache(TrieCache* cache, long offset, const unsigned char* bytes, int length);
void _delete_data_from_cache(TrieCache* cache, long offset);
int _get_data_from_disk(FILE* fp, TrieCache* cache, long offset, int* length, unsigned char* buffer,
                        int useCache, int dataType, int binaryDataField);
int _write_trie_index(FILE* out, TP* tp, int compact);

// Look-ups.
ZL* getd(TP* tp, const unsigned char* key, int type);
ZL* getl(TP* tp, const unsigned char* key, int type);
ZL* getdi(TP* tp, const unsigned char* text, int type);
ZL* getli(TP* tp, const unsigned char* text, int type);
ZL* getdp(TP* tp, const unsigned char* prefix, int type);
ZL* getlp(TP* tp, const unsigned char* prefix, int type);
ZL* _set_restrie(TP* tp, const unsigned char* keyStart, const unsigned char* keyEnd, int areaPos, int type);
ZL* _last_point_zl(ZL* cell);
struct LUCE;
struct DNODE;
// One step of a look-up along lattice edges: the edge, the step it continues, the trie position.
struct LuceTrailEntry {
    DNODE* edge;
    bool visited;
    LuceTrailEntry* from;
    int cell;
    int tailPos; // -1 while the walk is on cells
};
// Every stored key spelled along edge paths from the start node; a result's key end is the trail
// entry of the key's last edge.
ZL* luce_getdi(TP* tp, LUCE* lattice, int start, int type);
ZL* luce_getli(TP* tp, LUCE* lattice, int start, int type);
int _str_cmp(TP* tp, const unsigned char* a, const unsigned char* b);
int _find_key_db(TP* tp, const unsigned char* key, int* cell, int* tailPos);
int _find_key_sg(TP* tp, const unsigned char* key, int* cell, int* tailPos);

// Updates.
int putd(TP* tp, const unsigned char* key, const unsigned char* data);
int putl(TP* tp, const unsigned char* key, const unsigned char* data);
int delt(TP* tp, const unsigned char* key, const unsigned char* data);

// Listings.
int backupt(FILE* out, TP* tp);
int _dump_compressed_trie(FILE* out, TP* tp);
int log_index_trie(FILE* out, TP* tp);
int notify_index_status_trie(FILE* out, TP* tp);
int _make_binary_record(unsigned char* buffer, const unsigned char* key, const unsigned char* data,
                        int dataLength, int w);

// Creation from a sorted word list: a command-line tool compiled into the library.
struct MPTable;
int crtctriet(TP** result, MPTable** tree, int argc, char** argv);
void free_mptable(MPTable* tree);

// Internal layout helpers shared by the store's units.
namespace trie_detail {
int dasize(const TP* tp);
int rootCell();
// Index code of character c (0 when outside the range); c < 0 is the end of key.
int indexCode(const TP* tp, int c);
// Child of cell s for character c (the end of key when c < 0) or 0.
int child(const TP* tp, int s, int c);
bool isLeaf(const TP* tp, int t);
int leafTail(const TP* tp, int t);
int nextChar(const TP* tp, const unsigned char*& p);
int recordCount(const TP* tp, int pos);
int recordAreaSize(const TP* tp, int pos);
// The tail string at pos when it lies wholly inside the tail; null otherwise.
const unsigned char* tailString(const TP* tp, int pos, int* length);
void buildCodeChars(TP* tp);
TP* newHandle();
void freeHandle(TP* tp);
} // namespace trie_detail

} // namespace glyphread::morph
