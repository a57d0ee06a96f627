// Loading and release of the recognition dictionary set: management files, pattern dictionaries,
// coarse-filter tables, the popcount table, the fast detail dictionary and the category table.
#include "dict/DictionarySet.h"

#include "glyphread/Memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kLineLimit = 1024; // 1023 characters and the terminator
// One line for each of the 25 range keys plus one for MOJI_NUM.
constexpr int kMaxKeyLines = 26;

// The position in this list picks the word pair in KanriRecord, so the order must match KanriKey
// and kKeyBits.
const char* const kKeyNames[kKanriKeyCount] = {
    "YOKO_ALL",      "TATE_ALL",   "SYMBOL_F",    "HIRAGANA_F",  "KATAKANA_F",
    "SYMBOL_COM_F",  "NUM_F",      "ALPH_UPPERF", "ALPH_LOWERF", "HIRAGANA_COMF",
    "KATAKANA_COMF", "KANJI",      "SYMBOL_H",    "NUMH",        "ALPH_UPPERH",
    "ALPH_LOWERH",   "HIRAGANA_H", "KATAKANA_H",  "SYMBOL_T",    "HIRAGANA_T",
    "KATAKANA_T",    "RESERVE1",   "RESERVE2",    "RESERVE3",    "KANJI2",
};

// Category bit of each key, by the same index. Keys of one kind share a bit: SYMBOL_F,
// SYMBOL_COM_F and SYMBOL_T all give 0x0040. Zero keeps a key out of the category table, as for
// YOKO_ALL, TATE_ALL and KANJI2.
const uint16_t kKeyBits[kKanriKeyCount] = {
    0,      0,      0x0040, 0x0020, 0x0010, 0x0040, 0x0002, 0x0004, 0x0008, 0x0020, 0x0010, 0x0001, 0x1000,
    0x0080, 0x0100, 0x0200, 0x0800, 0x0400, 0x0040, 0x0020, 0x0010, 0x2000, 0x4000, 0x8000, 0,
};

// Called after a short read: a stream error is a read error, while a plain end of file means the
// file is shorter than its format demands.
int readFailure(FILE* f) {
    return ferror(f) ? kDicReadError : kDicBadContent;
}

// Parses one management file into record. The first word must be header; then at most 26 key lines.
int parseKanri(FILE* f, const char* header, KanriRecord* record) {
    char line[kLineLimit];
    if (!fgets(line, sizeof line, f)) return readFailure(f);
    char* save = nullptr;
    const char* first = strtok_r(line, " \t\r\n", &save);
    if (!first || std::strcmp(first, header) != 0) return kDicBadContent;

    // The order of the lines is free and keys may be absent. The caller zeroes the record first,
    // so an absent key keeps the empty range 0 to 0.
    for (int n = 0; n < kMaxKeyLines; ++n) {
        if (!fgets(line, sizeof line, f)) {
            if (ferror(f)) return kDicReadError;
            break;
        }
        // The key ends at a blank or tab only, so an empty line is a key ("\n") without values.
        const char* key = strtok_r(line, " \t", &save);
        // Reached when a line holds only blanks and tabs without a newline, as a last line can.
        if (!key) return kDicBadContent;
        const char* v1 = strtok_r(nullptr, " \t\r\n", &save);
        const char* v2 = v1 ? strtok_r(nullptr, " \t\r\n", &save) : nullptr;
        if (std::strcmp(key, "MOJI_NUM") == 0) {
            if (!v1) return kDicBadContent;
            record->words[1] = static_cast<uint16_t>(std::atoi(v1));
            continue;
        }
        // This comes before the name lookup, so a line with an unknown key still needs two values;
        // with them it is skipped silently.
        if (!v1 || !v2) return kDicBadContent;
        for (int k = 0; k < kKanriKeyCount; ++k) {
            if (std::strcmp(key, kKeyNames[k]) == 0) {
                record->words[2 + 2 * k] = static_cast<uint16_t>(std::atoi(v1));
                record->words[3 + 2 * k] = static_cast<uint16_t>(std::atoi(v2));
                break;
            }
        }
    }
    // A range must lie inside its dictionary: the matcher and the category table index entries by it.
    for (int k = 0; k < kKanriKeyCount; ++k)
        if (kanriStart(*record, k) > kanriCount(*record) || kanriEnd(*record, k) > kanriCount(*record))
            return kDicBadContent;
    return kDicOk;
}

void closeFile(void* f) {
    if (f) std::fclose(static_cast<FILE*>(f));
}

// The last block asked for releases n bitsets, the earlier ones their full count. With blocks = 3
// and n = 5, dimensions 0 and 1 use counts[0] and counts[1], and dimension 2 releases five. Null
// tables are passed over, which lets a half-loaded set come through here.
void freeTables(uint32_t*** tables, int blocks, int n, const uint16_t* counts) {
    for (int b = 0; b < blocks && b < kCoarseDimensions; ++b) {
        uint32_t** table = tables[b];
        if (!table) continue;
        const int count = (b == blocks - 1) ? n : counts[b];
        for (int i = 0; i < count; ++i)
            GR_ALIGNED_FREE(table[i]);
        GR_FREE(table);
        tables[b] = nullptr;
    }
}

// The length of the array is not stored with it but taken from the basic management record, so
// this must run before that record is cleared.
void freeEntryInfo(RecogDictionarySet* set) {
    if (!set->entryInfo) return;
    const uint16_t n = kanriCount(set->kanri[0]);
    for (uint32_t i = 0; i < n; ++i)
        GR_FREE(set->entryInfo[i]);
    GR_FREE(set->entryInfo);
    set->entryInfo = nullptr;
}

// Reads one block of bitsets (each W words) into a fresh pointer array; *read counts those read.
int readBitsets(FILE* f, uint32_t*** slot, int count, int words, int* read) {
    *read = 0;
    *slot = static_cast<uint32_t**>(GR_CALLOC(static_cast<size_t>(count), sizeof(uint32_t*)));
    // The array hangs in the set from here on, and each bitset is stored before it is read, so on
    // failure nothing is freed here: the loader's error path finds it all through the set.
    if (!*slot) return kDicNoMemory;
    for (int i = 0; i < count; ++i) {
        auto* bits = static_cast<uint32_t*>(GR_ALIGNED_MALLOC(static_cast<size_t>(words) * 4, 16));
        if (!bits) return kDicNoMemory;
        (*slot)[i] = bits;
        ++*read;
        if (std::fread(bits, 4, static_cast<size_t>(words), f) != static_cast<size_t>(words))
            return readFailure(f);
    }
    return kDicOk;
}

// For each dimension the file holds two 16-bit words, the bitset length and the step, then all
// yoko bitsets, then all tate bitsets.
int loadFilter(FILE* f, RecogDictionarySet* set, uint32_t entries) {
    int words0 = -1;
    for (int b = 0; b < kCoarseDimensions; ++b) {
        uint16_t head[2];
        if (std::fread(head, 2, 2, f) != 2) return readFailure(f);
        const int words = head[0];
        const uint32_t step = head[1];
        // The matcher indexes 128 bitsets per dimension (step 2) and ANDs W words of every
        // dimension into one buffer of the set's W words covering every entry.
        if (step != static_cast<uint32_t>(kFilterStep)) return kDicBadContent;
        if (words0 >= 0 && words != words0) return kDicBadContent;
        // One bit per entry: 1000 entries need 32 words (1024 bits), and 31 words (992 bits) are
        // refused. The test for zero matters when there are no entries, where the first test would
        // let it pass.
        if (static_cast<uint64_t>(words) * 32 < entries || words == 0) return kDicBadContent;
        words0 = words;
        set->bitsetWords = words;
        set->filterStep = step;
        const int count = static_cast<int>(256 / step);
        // Set before the arrays are filled, because the release code takes the number of bitsets
        // from here, for yoko and tate alike.
        set->bitsetCount[b] = static_cast<uint16_t>(count);
        int read = 0;
        int rc = readBitsets(f, &set->yokoTables[b], count, words, &read);
        if (rc != kDicOk) return rc;
        rc = readBitsets(f, &set->tateTables[b], count, words, &read);
        if (rc != kDicOk) return rc;
    }
    return kDicOk;
}

// Appends one dictionary to the common entry space. next is the running index across all three
// dictionaries, while i restarts at 0 in each.
int readDictionary(FILE* f, int k, uint32_t* next, RecogDictionarySet* set) {
    char head[kDictionaryHeaderSize];
    if (std::fread(head, 1, sizeof head, f) != sizeof head) return readFailure(f);
    const char* expected = k == 0 ? "BASICDICFILE" : "USERDICFILE30";
    // The extra byte includes the terminator in the comparison, so a longer name that merely
    // begins with the expected one is refused.
    if (std::memcmp(head, expected, std::strlen(expected) + 1) != 0) return kDicBadContent;
    const uint16_t count = kanriCount(set->kanri[k]);
    if (k == 0 && count > 0) {
        set->entryInfo = static_cast<EntryInfo**>(GR_CALLOC(count, sizeof(EntryInfo*)));
        if (!set->entryInfo) return kDicNoMemory;
    }
    int16_t classNumber = 0;
    int16_t ordinal = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* rec = set->entryBuffer;
        if (std::fread(rec, 1, kEntryRecordSize, f) != static_cast<size_t>(kEntryRecordSize))
            return readFailure(f);
        const uint32_t e = (*next)++;
        // The record is the code in two bytes, low byte first, then 16 coarse bytes from offset 2
        // and 288 detail bytes from offset 18: 306 in all.
        const uint16_t code = static_cast<uint16_t>(rec[0] | (rec[1] << 8));
        set->codes[e] = code;
        std::memcpy(set->coarse + static_cast<size_t>(e) * kCoarseLength, rec + 2, kCoarseLength);
        std::memcpy(set->detail + static_cast<size_t>(e) * kFeatureLength, rec + 18, kFeatureLength);
        if (k != 0) continue;
        auto* info = static_cast<EntryInfo*>(GR_MALLOC(sizeof(EntryInfo)));
        if (!info) return kDicNoMemory;
        // Numbers the runs of equal codes by comparing with the previous entry. Codes A A B get
        // ordinals 0 1 0 and classes 0 0 1. Only neighbours are compared, so a code that returns
        // after another one starts a new class.
        if (i > 0) {
            if (code == set->codes[e - 1]) {
                ++ordinal;
            } else {
                ordinal = 0;
                ++classNumber;
            }
        }
        // Codes from 0x8000 up turn negative in the signed field: 0x889F is held as -30561. Cast
        // back to uint16_t before using it as an index.
        info->code = static_cast<int16_t>(code);
        info->ordinal = ordinal;
        info->index = static_cast<int16_t>(e);
        info->classNumber = classNumber;
        set->entryInfo[i] = info;
    }
    return kDicOk;
}

// Turns the key ranges into category bits per character code. Ranges count from the start of their
// own dictionary, so s adds the entries before it: after a basic dictionary of 100, a range 5 to 8
// covers entries 105, 106 and 107. Bits are ORed, so a code found in several ranges collects them
// all.
void buildCategories(RecogDictionarySet* set) {
    uint32_t s = 0;
    const uint32_t n = dictionaryEntryCount(*set);
    for (int r = 0; r < 3; ++r) {
        const KanriRecord& rec = set->kanri[r];
        for (int k = 0; k < kKanriKeyCount; ++k) {
            if (!kKeyBits[k]) continue;
            for (uint32_t i = s + kanriStart(rec, k); i < s + kanriEnd(rec, k) && i < n; ++i)
                set->category[set->codes[i]] |= kKeyBits[k];
        }
        s += kanriCount(rec);
    }
}

} // namespace

extern "C" {

// Takes the counts of the earlier dimensions from bitsetCount, which the tate release also needs;
// clear the counts only after both have run.
void brief_dic_yoko_free_(int blocks, int n, RecogDictionarySet* set) {
    if (blocks <= 0) return;
    freeTables(set->yokoTables, blocks, n, set->bitsetCount);
}

void brief_dic_tate_free_(int blocks, int n, RecogDictionarySet* set) {
    if (blocks <= 0) return;
    freeTables(set->tateTables, blocks, n, set->bitsetCount);
}

// Pointers are nulled and the loaded flags dropped as each block goes, so no stale address is left
// for a later release. Entry records, filter bitsets and management records are not touched here.
void jisyo_end(RecogDictionarySet* set) {
    GR_FREE(set->projection);
    set->projection = nullptr;
    set->projectionLoaded = 0;
    GR_FREE(set->codes);
    set->codes = nullptr;
    GR_ALIGNED_FREE(set->coarse);
    set->coarse = nullptr;
    GR_ALIGNED_FREE(set->detail);
    set->detail = nullptr;
    GR_FREE(set->entryBuffer);
    set->entryBuffer = nullptr;
    GR_FREE(set->popcount);
    set->popcount = nullptr;
    set->popcountLoaded = 0;
    // Mirrors the condition under which the loader builds this dictionary, so vectorUnit must not
    // change between loading and release.
    if (!set->vectorUnit) {
        FreeDicOfFastDetailMatch(set->fastDetail);
        set->fastDetail = nullptr;
    }
}

// Also serves as the normal release, with six null files. The order matters: freeEntryInfo reads
// the entry count from kanri[0] and the table releases read bitsetCount, so both are cleared only
// afterwards.
void Err_Jisyo_Init(void* f1, void* f2, void* f3, void* f4, void* f5, void* f6, RecogDictionarySet* set) {
    closeFile(f1);
    closeFile(f2);
    closeFile(f3);
    closeFile(f4);
    closeFile(f5);
    closeFile(f6);
    jisyo_end(set);
    freeEntryInfo(set);
    // Pointer arrays are allocated zeroed and their count is set before they are filled, so every
    // dimension begun is released whole.
    brief_dic_yoko_free_(kCoarseDimensions, set->bitsetCount[kCoarseDimensions - 1], set);
    brief_dic_tate_free_(kCoarseDimensions, set->bitsetCount[kCoarseDimensions - 1], set);
    for (int b = 0; b < kCoarseDimensions; ++b) {
        set->yokoTables[b] = nullptr;
        set->tateTables[b] = nullptr;
        set->bitsetCount[b] = 0;
    }
    set->bitsetWords = 0;
    set->filterStep = 0;
    std::memset(set->kanri, 0, sizeof set->kanri);
    std::memset(set->category, 0, sizeof set->category);
}

// Stages build on each other: the management files give the counts, the counts size the arrays,
// and the dictionaries fill them before filter, fast detail dictionary and categories follow. Only
// some pointers are reset at the start. The others, such as entryInfo, the filter tables, popcount
// and entryBuffer, must come in null, because the failure path releases whatever they hold.
int jisyo_init_11(const char* const paths[8], int mask, RecogDictionarySet* set) {
    set->projection = nullptr;
    set->projectionLoaded = 0;
    set->codes = nullptr;
    set->coarse = nullptr;
    set->detail = nullptr;
    set->fastDetail = nullptr;
    std::memset(set->category, 0, sizeof set->category);
    std::memset(set->kanri, 0, sizeof set->kanri);

    FILE* kanri[3] = {nullptr, nullptr, nullptr};
    FILE* dic[3] = {nullptr, nullptr, nullptr};
    // Captures the file arrays by reference, so it closes whatever is open at the moment of
    // failure. Handles closed earlier must therefore be null by then.
    auto fail = [&](int code) {
        Err_Jisyo_Init(kanri[0], kanri[1], kanri[2], dic[0], dic[1], dic[2], set);
        return code;
    };
    if (!(mask & 1)) return fail(kDicBadContent);

    static const char* const kHeaders[3] = {"BASICKANRIFILE", "USERKANRIFILE", "USERKANRIFILE"};
    // Management files sit at paths 3, 5 and 7 and dictionaries at 2, 4 and 6. All three
    // management files are required whatever the mask says, since their counts lay out the entry
    // space.
    for (int k = 0; k < 3; ++k) {
        const char* path = paths[3 + 2 * k];
        if (!path || !(kanri[k] = std::fopen(path, "rb"))) return fail(kDicCannotOpen);
    }
    for (int k = 0; k < 3; ++k) {
        const int rc = parseKanri(kanri[k], kHeaders[k], &set->kanri[k]);
        if (rc != kDicOk) return fail(rc);
    }
    if (paths[0]) {
        const int rc = init_reduction(paths[0], set);
        if (rc != 0) return fail(rc);
        set->projectionLoaded = 1;
    }

    // The sum is taken in 32 bits, so three 16-bit counts cannot wrap round and slip past the
    // limit.
    const uint32_t n = dictionaryEntryCount(*set);
    // Entry indices are 16-bit throughout the matcher.
    if (n > kMaxDictionaryEntries) return fail(kDicBadContent);
    // At least one element is requested, so a null result can be read as lack of memory even when
    // the dictionaries are empty. Zeroed memory also gives defined contents to entries that are
    // never read.
    set->codes = static_cast<uint16_t*>(GR_CALLOC(n ? n : 1, sizeof(uint16_t)));
    set->coarse = static_cast<int8_t*>(GR_ALIGNED_CALLOC(n ? n : 1, kCoarseLength, 16));
    set->detail = static_cast<uint8_t*>(GR_ALIGNED_CALLOC(n ? n : 1, kFeatureLength, 16));
    set->entryBuffer = static_cast<uint8_t*>(GR_MALLOC(kEntryRecordSize));
    if (!set->codes || !set->coarse || !set->detail || !set->entryBuffer) return fail(kDicNoMemory);

    for (int k = 0; k < 3; ++k) {
        if (!(mask & (1 << k))) continue;
        const char* path = paths[2 + 2 * k];
        if (!path || !(dic[k] = std::fopen(path, "rb"))) return fail(kDicCannotOpen);
    }

    if (std::fseek(dic[0], 0, SEEK_END) != 0) return fail(kDicReadError);
    const long size = std::ftell(dic[0]);
    // The division drops a remainder, so trailing bytes short of one record are accepted: for 10
    // entries, any size from 3076 to 3381 passes. A failed ftell gives -1 and is caught by the
    // first test. User dictionaries have no such check; a short one fails while its records are
    // read.
    if (size < kDictionaryHeaderSize ||
        (size - kDictionaryHeaderSize) / kEntryRecordSize != kanriCount(set->kanri[0]))
        return fail(kDicBadContent);
    if (std::fseek(dic[0], 0, SEEK_SET) != 0) return fail(kDicReadError);

    uint32_t next = 0;
    for (int k = 0; k < 3; ++k) {
        if (!(mask & (1 << k))) {
            // A dictionary left out by the mask keeps its zeroed slots, so later indices do not
            // move. With counts 100, 20 and 30 and mask 5, the second user dictionary still starts
            // at entry 120.
            next += kanriCount(set->kanri[k]);
            continue;
        }
        const int rc = readDictionary(dic[k], k, &next, set);
        if (rc != kDicOk) return fail(rc);
    }

    if (paths[1]) {
        FILE* filter = std::fopen(paths[1], "rb");
        if (!filter) return fail(kDicCannotOpen);
        const int rc = loadFilter(filter, set, n);
        // This file is not among those the failure lambda closes, so it is closed before the
        // result is looked at.
        std::fclose(filter);
        if (rc != kDicOk) return fail(rc);
        set->popcount = static_cast<int32_t*>(GR_MALLOC(65536 * sizeof(int32_t)));
        if (!set->popcount) return fail(kDicNoMemory);
        // Covers every 16-bit value, so a 32-bit word can be counted as two lookups: 0x000F0001
        // gives 4 + 1 = 5.
        for (uint32_t i = 0; i < 65536; ++i)
            set->popcount[i] = __builtin_popcount(i);
        set->popcountLoaded = 1;
    }
    // Needed only while records are read. The null keeps a failure further down from releasing it
    // a second time.
    GR_FREE(set->entryBuffer);
    set->entryBuffer = nullptr;

    for (int k = 0; k < 3; ++k) {
        std::fclose(kanri[k]);
        // Nulled because the fast detail step below can still fail and would close these files
        // again.
        kanri[k] = nullptr;
        if (dic[k]) std::fclose(dic[k]);
        dic[k] = nullptr;
    }

    // Built from the finished detail array, so it has to wait until all dictionaries are read.
    // With vectorUnit set, fastDetail stays null.
    if (!set->vectorUnit && AllocAndInitDicOfFastDetailMatch(&set->fastDetail, set->detail, n) != 0)
        return fail(kDicNoMemory);

    // Needs the codes and ranges of all dictionaries in place. It cannot fail, so no error path
    // follows it.
    buildCategories(set);
    return kDicOk;
}

// The eigenspace is released here and not in Err_Jisyo_Init, so a failed jisyo_init_11 leaves it
// alone.
void releaseRecogDictionarySet(RecogDictionarySet* set) {
    Err_Jisyo_Init(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, set);
    free_eigenspace_MQDF(&set->mqdf);
}

// Neither jisyo_end nor releaseRecogDictionarySet comes here, so the owner of the set has to make
// this call as well. Counts are zeroed with the pointers so that none describes a table that is
// gone.
void releaseBayesTables(RecogDictionarySet* set) {
    GR_FREE(set->bayesCodes);
    GR_FREE(set->bayesMeans);
    GR_FREE(set->bayesEigenvalues);
    GR_FREE(set->bayesVectors);
    GR_FREE(set->bayesN);
    GR_FREE(set->bayesN0);
    set->bayesCodes = nullptr;
    set->bayesMeans = nullptr;
    set->bayesEigenvalues = nullptr;
    set->bayesVectors = nullptr;
    set->bayesN = nullptr;
    set->bayesN0 = nullptr;
    set->bayesAverageEigenvalue = 0;
    set->bayesAxesStored = 0;
    set->bayesAxesUsed = 0;
    set->bayesRerankCount = 0;
}

} // extern "C"
