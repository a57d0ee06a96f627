#pragma once

// The printed-character direction engine: the records that cross its boundary, its process-wide
// state, its initialisation and ending, and the character-level direction judgement. The engine
// keeps its state in process-wide variables without locks: its entries must not run concurrently.
//
// Direction codes: 1 upright; 2, 3, 4 the text reads upright after one, two or three anticlockwise
// quarter turns; 0 undecided; 5 no judgement possible; 9 no text lines; -2 failure.

#include "qv/bitmap/ABitmap.h"
#include "qv/bitmap/Label.h"
#include "qv/pixel/ImageRecords.h"

#include <cstddef>
#include <cstdint>

// The engine's 1-bit page bitmap (zero-filled before it is filled in).
struct KTJBITMAP {
    uint16_t width, height, bpl;
    uint8_t* data; // top row; not owned
    void* hDATA;   // not read
    uint16_t h_dpi, v_dpi;
    int64_t length; // bpl × height
    uint8_t depth;
    uint8_t res_class; // 1 = 200, 2 = 240, 3 = 300, 4 = 400 dpi; read only where h_dpi is 0
    uint8_t inverted;  // 1 for the inverted copy of a page
};
static_assert(sizeof(KTJBITMAP) == 48);

struct KTJMOJI {
    uint16_t flags; // working marks: 0x08 marked, 0x10 absorbed; 0 in every result
    uint16_t reserved[3];
    uint16_t xmin, ymin, xmax, ymax;
};
static_assert(sizeof(KTJMOJI) == 16 && offsetof(KTJMOJI, xmin) == 8);

struct KTJLINE {
    uint8_t adjust_f; // 1: stands only for a blank line after the line before it
    uint8_t reserved0;
    uint16_t xmin, ymin, xmax, ymax;
    KTJMOJI* chars; // owned
    uint16_t e_num, a_num;
    uint8_t linedir;
    uint8_t reserved[11];
};
static_assert(sizeof(KTJLINE) == 40);

struct KTJCELL {
    uint8_t empty; // 1: no analysed cell covers this position
    uint8_t reserved0;
    int16_t colspan, rowspan;
    uint16_t xmin, ymin, xmax, ymax;
    KTJLINE* items;
    uint16_t e_num, a_num;
    uint8_t reserved[12];
};
static_assert(sizeof(KTJCELL) == 40);

struct KTJTABLE {
    int16_t columns, rows;
    KTJCELL* cells; // rows × columns
};

struct tagKTJBLOCK {
    uint16_t order;
    uint8_t linedir, chardir;
    uint16_t xmin, ymin, xmax, ymax;
    void* items; // KTJLINE array of a text block, KTJTABLE of a table
    uint16_t e_num, a_num;
    uint8_t kind; // 0 text block, 1 table
    uint8_t reserved[19];
};
static_assert(sizeof(tagKTJBLOCK) == 48);

struct KTJRECT {
    int32_t xmin, ymin, xmax, ymax;
};

struct KTJBLOCKMNG {
    tagKTJBLOCK* blocks; // owned
    uint16_t e_num, a_num;
};

// A page or area descriptor (zero-filled by its creator).
struct KTJ_INF {
    uint8_t namecardf, karcf, dustf, linedir, chardir, onlyblk, onlyline, diclrn;
    uint64_t chcategory; // 1855 in every caller
    uint16_t blkid, lineid;
    uint8_t o_dir, bmpcondition;
    uint16_t cellid;
    uint8_t chspace_f, lnspace_f, cellonly, layoutlvl, userdicno;
    uint8_t country; // 0 JPN, 1 ENG, 2 CHS, 3 CHT, 4 KOR
    uint8_t showgauge;
    KTJRECT rcgarea;
    KTJBLOCKMNG blockmng;
    uint8_t reserved[64];
};
static_assert(sizeof(KTJ_INF) == 128);

// Open modes of dodido_init.
enum : int64_t {
    kDodidoOpenJapanese = 0x80000007,
    kDodidoOpenSimplifiedChinese = 0x81000007,
    kDodidoOpenTraditionalChinese = 0x82000007,
    kDodidoOpenKorean = 0x84000007,
};

// The eight named slots of the dictionary file set, then two that stay null.
enum { kDicEvec, kDicDist, kDicDic0, kDicKanri0, kDicDic1, kDicKanri1, kDicDic2, kDicKanri2, kDicSlots = 10 };

extern "C" {
int32_t dodido_init(int64_t openMode, void* unused1, void* unused2);
int32_t dodido_init_H();
int32_t dodido_end(void* unused);
int32_t m7al_call_init(int32_t set);
int32_t m7al_call_end();
// Line rectangles from their characters, block rectangles from their lines (a table's from its own
// and its cells' lines).
int32_t rwrt_rect(KTJ_INF* page, void* unused1, void* unused2);

void copystruct_ktjbmp2abmp(const KTJBITMAP* in, ABITMAP* out);
void copystruct_abmp2ktjbmp(const ABITMAP* in, KTJBITMAP* out);
}

namespace qv::layout::engine {

// The framework's two-times grey enlargement (mode 20) and its release, which the character
// judgement uses below 240 dpi; set by the framework when it starts the engine.
using GreyDoubleFn = int32_t (*)(const KELVAIMG* source, const int32_t* scale, KELVAIMG* result);
void setGreyDoubler(GreyDoubleFn fn);

// The engine-wide state.
struct EngineState {
    int32_t ktjkasure_f = 0; // faint-print mode
    int32_t DUSTSQ = 5;      // largest dust area in pixels
    bool initialised = false;
    int32_t logMode = 0;
};
EngineState& state();

// The file names the last m7al_call_init handed to the dictionary loader (test hook: the loader
// itself reads no file).
struct DictionarySet {
    const char* names[kDicSlots];
};
const char* lastDictionaryName(int slot);

} // namespace qv::layout::engine

// ---- character-level direction judgement ----

// A candidate box of the character-level judgement.
struct KTJBOX {
    uint16_t flags; // 0 no candidate, 1 candidate, 2 picked, 4 selected, 8 and 16 merging marks
    uint16_t reserved;
    int16_t xmin, ymin, xmax, ymax;
};
static_assert(sizeof(KTJBOX) == 12);

extern "C" {
int32_t dodido_chdir2(KTJ_INF* area, KTJBITMAP* bitmap, int32_t mode);
// The judgement of a tile whose characters are cut again from the 8-bit page image at the
// placement's position and binarised on their own; the placement's language chooses the lists.
int32_t dodido_chdir3(KTJ_INF* tile, KTJBITMAP* tileBitmap, KTJ_INF* placement, KTJBITMAP* pageImage,
                      int32_t mode);
int32_t test_chdir2(KTJ_INF* descriptor, const ABITMAP* bitmap, int32_t resolution, const LBL_DATA* labels,
                    KTJ_INF* second, const ABITMAP* secondImage, int32_t mode);
int32_t get_chdir_prm2(KTJ_INF* descriptor, const KTJBITMAP* bitmap, KTJBOX* boxes, int32_t count,
                       KTJ_INF* second, const KTJBITMAP* secondImage, int32_t mode);
int32_t test_chdir(KTJ_INF* descriptor, const ABITMAP* bitmap, int32_t resolution, const LBL_DATA* labels,
                   int32_t mode);
int32_t get_chdir_prm(KTJ_INF* descriptor, const KTJBITMAP* bitmap, KTJBOX* boxes, int32_t count,
                      int32_t mode);
int32_t smplrcg(const KTJ_INF* descriptor, const KTJBITMAP* character, const KTJRECT* rect, uint16_t* code,
                int32_t* found, uint32_t* distance, uint32_t threshold);
int32_t cnt_lbl_tateyoko(const KTJBOX* boxes, int32_t count, int32_t index);
int32_t reduce_box_with_max(KTJBOX* boxes, int32_t count, int32_t limit);
int sort_cmpb(const void* a, const void* b);
uint32_t dist2cert(uint32_t distance);
uint32_t cert2dist(uint32_t certainty);
// Copies a rectangle of a 1-bit bitmap into rows of ⌈width ÷ 8⌉ bytes starting at bit 0.
void copy_part_of_ktjbmp(const KTJBITMAP* source, int32_t x, int32_t y, int32_t width, int32_t height,
                         KTJBITMAP* destination);
}

// ---- line-level direction judgement ----

extern "C" {
// 1 lines across, 2 lines down, 3 undecided; -2 at 140 dpi or less or on failure.
int32_t jdge_linedir(const KTJBITMAP* bitmap, const ARECT* area);
// Upright or upside down from where the small components of the lines sit: 0 undecided, 1 to 4, 3
// also for no lines, -2 on failure.
int32_t is_updown_EnJ(const ABITMAP* bitmap, const tagKTJBLOCK* blocks, int32_t blockCount);
int32_t reduce_box_y_with_max(KTJBOX* boxes, int32_t count, int32_t limit);
// The rectangle turned with a clockwise quarter turn of a bitmap of the given height.
void pv_rect_rot90(KTJRECT* rect, void* unused1, void* unused2, int32_t height);
}

struct TSTCHDIR_OPTIONS;
extern "C" {
// Upright (1) or upside down (2) from the framework's line statistics; 3 undecided or no lines, -2
// when memory runs out. The e3 form hands the resolution record on.
int32_t is_updown_e2(const ABITMAP* bitmap, const tagKTJBLOCK* blocks, int32_t blockCount);
int32_t is_updown_e3(const ABITMAP* bitmap, const tagKTJBLOCK* blocks, int32_t blockCount,
                     const TSTCHDIR_OPTIONS* resolution);
}

// ---- page set-up ----

// One component of the page's list: entry i is component i + 1 of the labelling.
struct KTJLBL {
    int16_t flags; // 8: taken by the line being gathered
    int16_t reserved[1];
    int16_t xmin, ymin, xmax, ymax;
};
static_assert(sizeof(KTJLBL) == 12);

extern "C" {
// Blocks, tables, lines and characters of the page's area; 0, -1 (engine not initialised and no
// profile path) or -2 (resolution, labelling, segmentation, table or memory failure).
int32_t ktj_pginit(KTJ_INF* page, const KTJBITMAP* bitmap, void* unused);
int32_t ktj_pgfree(KTJ_INF* page);
// All lines of the area in block order as one text block; the caller frees out->items with free().
int32_t get_mojilines(const KTJBITMAP* bitmap, const ARECT* area, int32_t direction, tagKTJBLOCK* out);
int32_t get_mojilines_g(const KTJBITMAP* bitmap, const ARECT* area, tagKTJBLOCK* out);
int32_t linechar(KTJLINE* lines, int32_t lineCount, KTJLBL* labels, int32_t labelCount, int32_t faint,
                 uint8_t pageFaint, uint32_t resolution);
int32_t gather_chinb(KTJLINE* line, KTJLBL* labels, int32_t labelCount);
int32_t reduce_ktjm_h(KTJMOJI* chars, int32_t count);
int32_t reduce_near_h(KTJMOJI* chars, int32_t count);
int32_t ktjremove_dust_sq(KTJMOJI* chars, int32_t count, uint32_t resolution);
int blkidcmp(const void* a, const void* b);
int ktjmleft_cmp(const void* a, const void* b);

// The line-level entries over page set-up.
int32_t dodido_chdir_e(KTJ_INF* area, KTJBITMAP* bitmap);
int32_t dodido_chdir_e2(KTJ_INF* tile, KTJBITMAP* tileBitmap, KTJ_INF* placement, KTJBITMAP* pageImage);
int32_t dodido_chdir_e3(KTJ_INF* area, KTJBITMAP* bitmap, KTJ_INF* second, void* unused, tagKTJBLOCK* out,
                        int32_t* lineDirection);
int32_t dodido_chdir_EnJ(KTJ_INF* area, KTJBITMAP* bitmap);
}
