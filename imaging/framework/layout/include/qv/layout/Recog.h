#pragma once

// The one-character recogniser of the layout code: one printed character cut from a 1-bit page
// image (most significant bit first, 1 = black) is reduced to small integer features and matched
// against a dictionary of reference shapes. The result is a ranked list of Shift JIS codes, stored
// lead byte first (as a little-endian word, the lead byte is the low half), a status and a cost.
//
// Calling order: rec_pro_start, then for each text line rec_strinf_set followed by rec_pro_onechar
// for each of its characters in reading order, and at the end rec_pro_end. A work table serves one
// thread at a time.

#include <cstddef>
#include <cstdint>

// Kind masks of the character kinds, and the filter that lets every kind through.
enum : uint64_t {
    kRecKindSymbol = 8,    // 11
    kRecKindHiragana = 16, // 21
    kRecKindKatakana = 1,  // 22
    kRecKindUpper = 2,     // 31
    kRecKindLower = 32,    // 32
    kRecKindDigit = 4,     // 41
    kRecKindKanji = 256,   // 51
    kRecKindKanji2 = 512,  // 52
    kRecKindOther = 1024,  // any other kind
    kRecKindAll = 1855,
};

// Status codes of rec_pro_start.
enum : int32_t {
    kRecOk = 0,
    kRecNoMainDictionary = -12, // the main dictionary cannot be opened
    kRecMemory = -21,           // memory ran out
    kRecBadDictionary = -32,    // a header's first word is zero, or a file does not hold what its header says
};

constexpr size_t kRecFileHeaderBytes = 256;
constexpr size_t kRecFileRecordBytes = 336;

// A dictionary record; the first 336 bytes are those of the file. A character's feature pattern
// has the same layout, each pair of bounds holding the measured value twice.
struct DICREC {
    uint8_t code[2]; // Shift JIS, lead byte first
    uint8_t spflag;  // low nibble: 1 small, 2 wide, 4 tall, 8 in no list; 32 not vertical, 64 not horizontal
    int8_t kind;
    uint8_t cross[16];
    uint8_t peri[16];
    uint8_t mesh[16];
    uint8_t otld1[100];
    uint8_t otld2[100];
    uint8_t otld3[64];
    int8_t colpeak_hi, colpeak_lo, rowpeak_hi, rowpeak_lo;
    int16_t crosssum_hi, crosssum_lo;
    int16_t crossdiff_hi, crossdiff_lo;
    uint8_t colgap, rowgap; // 2 in a record: either
    uint16_t rowcross_key;
    uint8_t unused[4];
    // Computed at load time or written while a character is matched.
    uint64_t kindmask;
    int32_t dist_cross, dist_peri, dist_mesh, dist_otld;
    int32_t norm_cross, norm_peri, norm_mesh, norm_otld1, norm_otld2;
    uint8_t group, route, origin;
    int16_t key;
};
static_assert(offsetof(DICREC, cross) == 4 && offsetof(DICREC, peri) == 20 && offsetof(DICREC, mesh) == 36);
static_assert(offsetof(DICREC, otld1) == 52 && offsetof(DICREC, otld2) == 152 &&
              offsetof(DICREC, otld3) == 252);
static_assert(offsetof(DICREC, colpeak_hi) == 316 && offsetof(DICREC, crosssum_hi) == 320);
static_assert(offsetof(DICREC, colgap) == 328 && offsetof(DICREC, rowcross_key) == 330);
static_assert(offsetof(DICREC, kindmask) == kRecFileRecordBytes);

// The measurements of one pass over a character's box (at most 400 × 400 pixels).
struct RECMEASURE {
    static constexpr int kMax = 400;
    int colRuns[kMax], rowRuns[kMax];
    int antiRuns[2 * kMax], diagRuns[2 * kMax]; // compacted after the pass
    int nAnti, nDiag;
    int colBlack[kMax], rowBlack[kMax];
    int top[kMax], left[kMax], bottom[kMax], right[kMax];
    int colStart[3][kMax],
        colEnd[3][kMax]; // first, second, third run start; last, second-last, third-last end
    int rowStart[3][kMax], rowEnd[3][kMax];
    int mesh[4][4];
    int meshRowBand[kMax], meshColBand[kMax];
    int meshRowLen[4], meshColLen[4];
    uint8_t colState[kMax], antiState[2 * kMax], diagState[2 * kMax];
    uint8_t norm[512]; // 64 × 64 pixels, 8 bytes a row
    int W, H;
    bool otldDone; // the outline layers of the current pattern are computed
};

struct RECBOX {
    int x0, y0, x1, y1;
};

struct WORKTABLE {
    DICREC* recs;
    int32_t nrecs;
    DICREC** splist[3];
    int32_t nsplist[3];
    DICREC** groups[16];
    int32_t ngroups[16];
    DICREC** cutlist;
    int32_t ncutlist;
    int8_t win[6][16]; // cross up, cross down, peri up, peri down, mesh up, mesh down
    DICREC** top_cross;
    int32_t ntop_cross;
    DICREC** top_peri;
    int32_t ntop_peri;
    DICREC** top_mesh;
    int32_t ntop_mesh;
    DICREC** cand;
    int32_t ncand;
    DICREC** out; // 11 slots
    int32_t nout;
    int32_t status;
    DICREC* subst1;
    DICREC* subst2;
    RECBOX charbox;
    int32_t featw, feath;
    int32_t prev_kind, prev_code, prev_status;
    RECMEASURE* meas;
    RECBOX linebox;
    int32_t vertical;
    int32_t refsize;
    int32_t bun1_width;
    int32_t n_normal, n_unanimous;
    uint8_t variant;
    // Capacities of the lists above (in pointers).
    int32_t capSpecial, capGroup, capCand;
    DICREC pattern; // the feature pattern of the character being recognised
};

extern "C" {
int32_t rec_pro_start(const char* mainPath, const void* unused, const char* userPath, WORKTABLE* wt);
int32_t rec_strinf_set(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t vertical, WORKTABLE* wt);
int32_t rec_pro_onechar(const uint8_t* image, int32_t stride, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                        uint16_t* codes, int32_t* count, int32_t* status, int32_t* cost, uint64_t kindMask,
                        int32_t allowUser, WORKTABLE* wt);
int32_t rec_pro_end(const void* unused1, const void* unused2, WORKTABLE* wt);
int32_t worktable_free(WORKTABLE* wt);

// Pixel routines the framework's pipeline uses as well. The region is inclusive.
int32_t yuko_ara(const uint8_t* image, int32_t stride, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                 int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
int32_t ok_kuro(const uint8_t* row, int32_t stride, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x,
                int32_t y);
int32_t ok_kuro_2kin(const uint8_t* row, int32_t stride, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                     int32_t x, int32_t y);
int32_t ok_kuro_smth(const uint8_t* row, int32_t stride, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                     int32_t x, int32_t y);
}

namespace qv::layout::recog {

// Shift JIS value (lead × 256 + trail) of a stored code, and back.
inline int sjisOf(const DICREC& r) {
    return r.code[0] << 8 | r.code[1];
}
inline uint16_t storedOf(int sjis) {
    return uint16_t((sjis >> 8 & 0xFF) | (sjis & 0xFF) << 8);
}

int kindOfCode(int sjis);                    // moji_kind_jug
uint64_t kindMaskOf(int kind);               // moji_kind_dic2mem
int specialClass(int w, int h, int refsize); // 0, or 1 small, 4 tall, 2 wide (spmoji_jug_mem)

// The group numbers a record's bounds allow (bun1_jug_dic); returns how many.
int groupsOfRecord(const DICREC& r, int out[16]);
int groupOfPattern(const DICREC& p); // bun1_jug_rec
int routeOfPattern(const DICREC& p); // bun1_jug_rec_gr

// Segmentation of a series of length L into n segments, boundary elements shared.
void segment(int L, int n, int* starts, int* ends);

// Measures the box (inclusive) of an image with the given neighbour test (1 ok_kuro, 2 ok_kuro_2kin,
// 3 ok_kuro_smth) and fills the pattern's cross, peri, mesh, peaks, gaps, sums, key and norms.
void measurePattern(const uint8_t* image, int stride, const RECBOX& box, int test, RECMEASURE& m, DICREC& p);
// The outline layers and their norms from the last measurement.
void makeOutline(RECMEASURE& m, DICREC& p);
// Enlarges a region into the cleared 64 × 64 image (normal_size).
int32_t normalSize(const uint8_t* src, int stride, int x0, int y0, int x1, int y1, uint8_t* dst,
                   int dstStride, int dx0, int dy0, int dx1, int dy1);

// Measures a character as rec_pro_onechar does (effective area, enlargement of small ones, features
// with the outline layers), without matching. False when it has no usable effective area. The
// dictionary generator makes its records with this.
bool measureCharacter(const uint8_t* image, int stride, int x0, int y0, int x1, int y1, RECMEASURE& m,
                      DICREC& p, RECBOX* effective = nullptr);

// Similarity of a 16-byte feature (clu_dis_ruijido_rec_16).
int32_t similarity16(const uint8_t* p, int32_t normP, const uint8_t* r, int32_t normR);

} // namespace qv::layout::recog
