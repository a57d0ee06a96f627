// The recognition dictionary set: the basic and two user pattern dictionaries concatenated into one
// entry space, their management records, the coarse-filter bitsets, the projection matrix of the
// coarse feature, the fast detail dictionary, the MQDF eigenspace and the Bayes tables. One set per
// engine; it is filled once at initialisation and only read while recognition runs.
#pragma once

#include <cstdint>

constexpr int kFeatureLength = 288;   // bytes of a detail feature
constexpr int kCoarseLength = 16;     // bytes of a coarse feature
constexpr int kEntryRecordSize = 306; // code, coarse feature, detail feature
constexpr int kDictionaryHeaderSize = 16;
constexpr int kFastDetailWords = 72; // packed 32-bit words per entry of the fast detail dictionary
constexpr int kProjectionValues = kCoarseLength * kFeatureLength;
constexpr uint32_t kMaxDictionaryEntries = 65535;
constexpr int kCoarseDimensions = 16;
constexpr int kFilterStep = 2; // the matcher picks bitset (v >> 1) + 64
constexpr int kKanriKeyCount = 25;

// Keys of a management file, in the order of their pairs in a KanriRecord.
enum KanriKey : int {
    KANRI_YOKO_ALL = 0,
    KANRI_TATE_ALL,
    KANRI_SYMBOL_F,
    KANRI_HIRAGANA_F,
    KANRI_KATAKANA_F,
    KANRI_SYMBOL_COM_F,
    KANRI_NUM_F,
    KANRI_ALPH_UPPERF,
    KANRI_ALPH_LOWERF,
    KANRI_HIRAGANA_COMF,
    KANRI_KATAKANA_COMF,
    KANRI_KANJI,
    KANRI_SYMBOL_H,
    KANRI_NUMH,
    KANRI_ALPH_UPPERH,
    KANRI_ALPH_LOWERH,
    KANRI_HIRAGANA_H,
    KANRI_KATAKANA_H,
    KANRI_SYMBOL_T,
    KANRI_HIRAGANA_T,
    KANRI_KATAKANA_T,
    KANRI_RESERVE1,
    KANRI_RESERVE2,
    KANRI_RESERVE3,
    KANRI_KANJI2,
};

// A parsed management file: word 0 reserved, word 1 the entry count ("MOJI_NUM"), then start and
// end (exclusive) of each key, relative to the start of its dictionary.
struct KanriRecord {
    uint16_t words[52];
};

inline uint16_t kanriCount(const KanriRecord& r) {
    return r.words[1];
}
inline uint16_t kanriStart(const KanriRecord& r, int key) {
    return r.words[2 + 2 * key];
}
inline uint16_t kanriEnd(const KanriRecord& r, int key) {
    return r.words[3 + 2 * key];
}

// One entry of the basic dictionary: its code, its ordinal in the run of equal codes, its entry
// index and its class number (one class per run of equal codes).
struct EntryInfo {
    int16_t code;
    int16_t ordinal;
    int16_t index;
    int16_t classNumber;
};

// One class of the MQDF eigenspace.
struct MqdfClass {
    float* lambda;    // k eigenvalues as floats, then three zero floats
    double logSum;    // sum over the axes of ln(lambda + 0.97 h)
    uint16_t code;    // 0 in a default class
    uint16_t n;       // dimension
    uint8_t* mean;    // n bytes
    uint16_t k;       // axes
    uint16_t* q;      // k quantised eigenvalues
    int16_t* vectors; // k x n components, axis after axis
};

struct MqdfEigenspace {
    double invS2;       // 1 / s^2
    double lambdaScale; // 0.03 / b
    double h97;         // 0.97 h
    float h;
    int32_t classCount;
    int32_t b;
    int32_t s;
    MqdfClass* classes;
    MqdfClass* byCode[65536]; // null where a code has no class; code 0 always null
};

struct RecogDictionarySet {
    // Bayes tables (filled by the engine's Bayes initialisation).
    uint16_t* bayesCodes;       // one code per class
    uint8_t* bayesMeans;        // 288 bytes per class
    uint16_t* bayesEigenvalues; // axesStored per class
    int8_t* bayesVectors;       // axesStored x 288 per class
    int32_t* bayesN;            // sample count per class
    int32_t* bayesN0;           // prior weight per class
    float bayesAverageEigenvalue;
    int32_t bayesAxesStored;
    int32_t bayesAxesUsed; // 0 turns the Bayes re-ordering off
    int32_t bayesRerankCount;

    EntryInfo** entryInfo; // one per basic entry

    int32_t bitsetWords; // W: 32-bit words of each coarse-filter bitset
    uint32_t filterStep; // t
    uint32_t** yokoTables[kCoarseDimensions];
    uint32_t** tateTables[kCoarseDimensions];
    int32_t* popcount; // 65536 counts of set bits
    int32_t popcountLoaded;
    uint16_t bitsetCount[kCoarseDimensions];

    uint16_t* codes;      // one per entry
    int8_t* coarse;       // 16 per entry, 16-byte aligned
    uint8_t* detail;      // 288 per entry, 16-byte aligned
    uint32_t* fastDetail; // 72 per entry

    uint16_t category[65536]; // category bits per character code
    KanriRecord kanri[6];
    uint8_t* entryBuffer; // one entry record while loading

    uint32_t projectionLoaded;
    int16_t* projection; // 16 rows of 288 coefficients

    MqdfEigenspace mqdf;
    int32_t vectorUnit;
};

// Total number of entries of the three dictionaries.
inline uint32_t dictionaryEntryCount(const RecogDictionarySet& set) {
    return uint32_t(kanriCount(set.kanri[0])) + kanriCount(set.kanri[1]) + kanriCount(set.kanri[2]);
}

// Codes of the loader (the engine's initialisation turns them into error words with
// dictionaryErrorWord).
enum DictionaryLoadCode : int {
    kDicOk = 0,
    kDicNoMemory = 1,
    kDicCannotOpen = 4,
    kDicReadError = 5,
    kDicBadContent = 6,
};

// 1 becomes the memory error word, every other code 0x20000 | code.
inline uint32_t dictionaryErrorWord(int code) {
    if (code == 0) return 0;
    return code == kDicNoMemory ? 0x10001u : (0x20000u | uint32_t(code));
}

extern "C" {

// Loads the set from eight paths: projection file, coarse-filter table file, basic dictionary,
// basic management file, first user dictionary and management file, second user dictionary and
// management file. The first two may be null. mask selects the dictionaries read (bit 0 basic,
// bit 1 and bit 2 the user dictionaries) and must include bit 0. Returns a DictionaryLoadCode or
// the projection loader's code; on failure the set is released and left empty.
int jisyo_init_11(const char* const paths[8], int mask, RecogDictionarySet* set);

// Releases projection, entry codes, features, entry buffer, popcount table and the fast detail
// dictionary.
void jisyo_end(RecogDictionarySet* set);

// The loader's error path: closes each open file, releases everything loaded so far.
void Err_Jisyo_Init(void* f1, void* f2, void* f3, void* f4, void* f5, void* f6, RecogDictionarySet* set);

// Release the coarse-filter tables of dimensions 0 .. blocks - 1: every bitset of the complete
// dimensions, the first n of the last.
void brief_dic_yoko_free_(int blocks, int n, RecogDictionarySet* set);
void brief_dic_tate_free_(int blocks, int n, RecogDictionarySet* set);

// Releases the whole set (what the engine's end does): every table, bitset, entry record and the
// MQDF eigenspace, and clears it. The Bayes tables stay: they have an end of their own.
void releaseRecogDictionarySet(RecogDictionarySet* set);
// Releases the Bayes tables (tracked allocator blocks) and turns the Bayes re-ordering off.
void releaseBayesTables(RecogDictionarySet* set);

// Projection matrix of the coarse feature (4608 big-endian 16-bit values). 0, 1 no memory, 4 cannot
// open, 5 read error, 6 short file; on failure no matrix is left behind.
int init_reduction(const char* path, RecogDictionarySet* set);

// MQDF eigenspace file. 0, 0x20004 cannot open, 0x20001 no memory, 0x20005 read error, 0x20006 the
// file ends early or its counts do not fit it; on failure the eigenspace is left empty.
int read_eigenspace_MQDF(const char* path, MqdfEigenspace* space);
void free_eigenspace_MQDF(MqdfEigenspace* space);

// Fast detail dictionary: 72 packed words per entry. 0, or 1 when memory runs out.
int AllocAndInitDicOfFastDetailMatch(uint32_t** dictionary, const uint8_t* detailFeatures,
                                     uint32_t entryCount);
void FreeDicOfFastDetailMatch(uint32_t* dictionary);
}
