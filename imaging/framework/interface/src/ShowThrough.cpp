// Show-through removal (a tone curve that pushes the light background to white), the carrier-sheet
// photo curve and the conversion of colour pages through the full colour table. The tone tables are
// process-wide, built on first use and released at framework reset.
#include "Internal.h"

#include "ImageLibs.h"

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>

#include <cstdlib>
#include <cstring>

namespace qvfw {
namespace {

constexpr size_t kToneBytes = 256 * 3;

// Colour-and-grey and black-and-white knees of every model row for the levels -5 ... +5; the last
// row ends the table.
struct KneeRow {
    char name[64];
    int32_t knee[11];
};
constexpr int kModelRows = 14;

struct KneeTable {
    KneeRow rows[kModelRows + 1];
};
constexpr KneeTable MakeTable(int32_t base, int32_t step) {
    KneeTable t{};
    // The row number does not enter the formula, so all the model rows hold the same knees. With
    // base 200 and step 8 they run from 160 at level -5 to 240 at level +5.
    for (int i = 0; i < kModelRows; ++i)
        for (int l = -5; l <= 5; ++l)
            t.rows[i].knee[l + 5] = base + step * l;
    for (int32_t& k : t.rows[kModelRows].knee)
        k = -1;
    return t;
}
constexpr KneeTable gstCSRBTTable = MakeTable(200, 8);
constexpr KneeTable gstCSMONORBTTable = MakeTable(230, 3);

// Row of a model code: codes 10 to 40 through the index, any other code row 0.
constexpr int8_t kModelIndex[31] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 13, 13,
                                    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13};
int ModelRow(uint8_t model) {
    // Codes 10 to 22 have rows 0 to 12, and 23 to 40 share row 13. The closing row of -1 is
    // therefore not reached through here.
    return model >= 10 && model <= 40 ? kModelIndex[model - 10] : 0;
}

enum Table { kColour, kColourCS, kMono, kMonoCS, kPhoto };
uint8_t* g_tables[5] = {};

uint8_t*& ToneTable(Table t) {
    return g_tables[t];
}

int32_t Level(int32_t level) {
    // A level outside the table counts as the neutral 0, so the index made from it stays within 0
    // to 10.
    return level >= -5 && level <= 5 ? level : 0;
}

// Straight line from (127, 127) towards (K, 254); 255 from the knee on.
void FillKnee(uint8_t* table, int32_t knee) {
    // The knee must be above 127, or the slope has no meaning; the tables give 160 to 245. For a
    // knee of 200 the slope is 127 / 73, about 1.74, so 160 becomes 127 + 33 * 1.74, cut to 184.
    // Values up to 127 stay as they are, which leaves dark content alone.
    const double d = 127.0 / double(knee - 127);
    for (int j = 0; j < 256; ++j) {
        const uint8_t v = j <= 127 ? uint8_t(j) : j >= knee ? 255 : uint8_t(j * d + 127 - 127 * d);
        table[3 * j] = table[3 * j + 1] = table[3 * j + 2] = v;
    }
}

// Builds the four show-through tables together. A slot that is already filled is kept, so the
// knees count only for the first build, and others take effect after FreeLUTRBTTbl. If memory runs
// out, the tables made so far stay and the next call goes on from there.
int32_t MakeTables(int32_t colourKnee, int32_t monoKnee) {
    const Table order[4] = {kColour, kColourCS, kMono, kMonoCS};
    for (Table t : order) {
        uint8_t*& slot = ToneTable(t);
        if (slot != nullptr) continue;
        slot = static_cast<uint8_t*>(std::malloc(kToneBytes));
        if (slot == nullptr) return -108;
        FillKnee(slot, t == kColour || t == kColourCS ? colourKnee : monoKnee);
    }
    return 0;
}

int32_t Remove(QVIMG* page, ImageDescriptionExHandle desc, bool carrier, int32_t outputDepth,
               int32_t colourKnee, int32_t monoKnee) {
    // The tables must exist before one is picked, since an empty slot would make DoHSGConv2 return
    // without doing anything.
    if (int32_t err = MakeTables(colourKnee, monoKnee)) return err;
    // Output depths 32 and 8 use the colour-and-grey knee, any other depth the black-and-white
    // one. The carrier flag picks a separate slot, though MakeTables gives both slots of a pair
    // the same curve.
    const bool colour = outputDepth == 32 || outputDepth == 8;
    const Table t = colour ? (carrier ? kColourCS : kColour) : (carrier ? kMonoCS : kMono);
    KELVAIMG view{};
    QVIMG2KELVAIMG(page, desc, &view);
    // view is a local description of the page, and the curve is applied in place to the pixels it
    // points to.
    DoHSGConv2(&view, ToneTable(t));
    return 0;
}

} // namespace

int32_t ShowThroughKnee(uint8_t model, int32_t level, bool mono) {
    const KneeTable& table = mono ? gstCSMONORBTTable : gstCSRBTTable;
    return table.rows[ModelRow(model)].knee[Level(level) + 5];
}

const uint8_t* ShowThroughTable(int32_t which) {
    // Gives null for an index out of range and for a table not built yet. The pointer is valid
    // only until FreeLUTRBTTbl.
    return which >= 0 && which < 5 ? g_tables[which] : nullptr;
}

int32_t MakeLUTRBTTbl_Dazu(QVIMG*, void*) {
    const uint8_t model = globalParams().ucHardWareType;
    // Uses the neutral level 0, where MakeLUTRBTTbl takes the level from the image parameters.
    // Both fill the same slots, so whichever runs first decides the curves.
    return MakeTables(ShowThroughKnee(model, 0, false), ShowThroughKnee(model, 0, true));
}

int32_t MakeLUTRBTTbl() {
    const uint8_t model = globalParams().ucHardWareType;
    const int32_t level = imageParams().nBleedThroughLevel;
    return MakeTables(ShowThroughKnee(model, int32_t(level), false),
                      ShowThroughKnee(model, int32_t(level), true));
}

void DoHSGConv2(KELVAIMG* image, const uint8_t* table) {
    if (image == nullptr || image->pData == nullptr || table == nullptr) return;
    const size_t bytes = size_t(std::max(image->nImageSize, 0));
    // A table entry has three bytes, one per channel, and i % 3 picks the channel by counting from
    // the start of the buffer, not of the row. FillKnee writes the same value to all three, so
    // with its tables row padding does not affect the result.
    if (image->nDepth == 24) {
        for (size_t i = 0; i < bytes; ++i)
            image->pData[i] = table[image->pData[i] * 3 + i % 3];
    } else {
        // Other depths use the first column for every byte. In 32-bit pixels this includes the pad
        // byte, and an opaque 255 stays 255 because it lies above every knee.
        for (size_t i = 0; i < bytes; ++i)
            image->pData[i] = table[image->pData[i] * 3];
    }
}

int32_t RemovalBleedThrough_Dazu(QVIMG* page, ImageDescriptionExHandle desc,
                                 const QVSVC_CFG_COMMON* pageParams, int32_t, int32_t outputDepth, int32_t) {
    if (page == nullptr || desc == nullptr || *desc == nullptr || pageParams == nullptr) return -50;
    const uint8_t model = globalParams().ucHardWareType;
    return Remove(page, desc, pageParams->bUniteImage == 1, outputDepth, ShowThroughKnee(model, 0, false),
                  ShowThroughKnee(model, 0, true));
}

int32_t RemovalBleedThrough(QVIMG* page, ImageDescriptionExHandle desc, const QVSVC_IMAGE_PARAMS* pageParams,
                            int32_t outputDepth) {
    if (page == nullptr || desc == nullptr || *desc == nullptr || pageParams == nullptr) return -50;
    const uint8_t model = globalParams().ucHardWareType;
    const int32_t level = pageParams->nBleedThroughLevel;
    return Remove(page, desc, pageParams->bUniteImage == 1, outputDepth, ShowThroughKnee(model, level, false),
                  ShowThroughKnee(model, level, true));
}

bool MakeLUTTblForCSPhoto(int32_t whitePoint, int32_t blackPoint) {
    uint8_t*& slot = ToneTable(kPhoto);
    // An existing table is returned as it is, and the two points are then ignored until
    // FreeLUTRBTTbl has run.
    if (slot != nullptr) return true;
    // Equal points would divide by zero in the ramp below, so no table is made for them.
    if (whitePoint <= blackPoint) return false;
    slot = static_cast<uint8_t*>(std::malloc(kToneBytes));
    if (slot == nullptr) return false;
    for (int j = 0; j < 256; ++j) {
        // Black up to the black point, white from the white point on, and a straight ramp between.
        // With points 50 and 200, 100 becomes 255 * 50 / 150 = 85.
        const uint8_t v = j < blackPoint   ? 0
                          : j < whitePoint ? uint8_t(255 * (j - blackPoint) / (whitePoint - blackPoint))
                                           : 255;
        slot[3 * j] = slot[3 * j + 1] = slot[3 * j + 2] = v;
    }
    return true;
}

void DoHSGConvForCSPhoto(KELVAIMG* image, int32_t whitePoint, int32_t blackPoint) {
    if (image == nullptr || image->pData == nullptr || !MakeLUTTblForCSPhoto(whitePoint, blackPoint)) return;
    const uint8_t* table = ToneTable(kPhoto);
    // Cut to whole triples, because the pixels are taken as three bytes each whatever nDepth says.
    const size_t bytes = size_t(std::max(image->nImageSize, 0)) / 3 * 3;
    for (size_t i = 0; i < bytes; ++i)
        image->pData[i] = table[image->pData[i] * 3 + i % 3];
}

void FreeLUTRBTTbl() {
    for (uint8_t*& table : g_tables) {
        std::free(table);
        // Clearing the slot matters as much as freeing it: the builders take a non-null slot for a
        // finished table.
        table = nullptr;
    }
}

bool ColorSpaceConv(const KELVAIMG* source, KELVAIMG* destination) {
    const uint8_t* cube = CurrentCube();
    if (cube == nullptr || source == nullptr || destination == nullptr || source->pData == nullptr ||
        destination->pData == nullptr || source->nDepth != 24)
        return false;
    for (int32_t y = 0; y < source->nHeight; ++y) {
        const uint8_t* s = source->pData + size_t(y) * source->nLineBytes;
        uint8_t* d = destination->pData + size_t(y) * destination->nLineBytes;
        for (int32_t x = 0; x < source->nWidth; ++x, s += 3, d += 3) {
            // The table has a three-byte entry for each of the 256 * 256 * 256 colours, with the
            // first source byte as the most significant. Bytes 1, 2, 3 give entry 65536 + 512 + 3
            // = 66051, at offset 198153. The entry is located before d is written, so a page can
            // be converted in place if both layouts are the same.
            const uint8_t* e = cube + ((size_t(s[0]) << 16) | (size_t(s[1]) << 8) | s[2]) * 3;
            d[0] = e[0], d[1] = e[1], d[2] = e[2];
        }
    }
    return true;
}

} // namespace qvfw
