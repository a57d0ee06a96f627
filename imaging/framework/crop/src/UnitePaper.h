// Records of a carrier-sheet side, the table of formal paper sizes, where each size lies on a side's
// content image, which sizes hold the content, and the size chosen for the output page.
#pragma once

#include "qv/bitmap/ABitmap.h"
#include "qv/bitmap/Label.h"

#include <QvSvcImgFrmwk/QvSvcPipeline.h>

#include <cstdint>

namespace qvfw::crop {

struct Coor {
    int32_t x, y;
};
struct kelvaunite_Image4Coor {
    Coor upperLeft, upperRight, lowerLeft, lowerRight;
};

// Kinds of side.
enum : int32_t { kProcSimplex = 1, kProcUnite = 2, kProcSimplexNoImage = 3 };
// Side of the vertical mark line.
enum : int32_t { kBaseLeft = 1, kBaseRight = 2 };
// Result codes of the carrier-sheet calculations.
enum : int32_t {
    kUniteOk = 0,
    kUniteMarkNotFound = 1001,
    kUniteWrongDepth = 1002,
    kUniteBadBasePos = 1003,
    kUniteNotServed = 1004,
    kUniteNoMemory = -1002,
};

// Millimetres as a whole count of pixels at the resolution.
inline int32_t UniteMm(double mm, long reso) {
    return int32_t(mm * double(reso) / 25.4);
}
// A pixel of a 1-bit bitmap; set bits are black, the high bit is the leftmost pixel.
inline bool MonoBit(const CABitmap& b, int x, int y) {
    return (b.m_data[size_t(y) * size_t(b.m_rowbytes) + size_t(x >> 3)] >> (7 - (x & 7))) & 1;
}

constexpr int kFormalPaperCount = 25;
// Entries 0 to 19 take part in the automatic choice; 20 to 24 are the custom sizes.
constexpr int kFormalPaperCandidates = 20;
constexpr int32_t kPaperAuto = 99;
constexpr int32_t kPaperContentSize = 100;

struct kelvaunite_ImageControlInf {
    double carrierSheetSkew;
    double contentSkew;
    int32_t kindOfProc;
    Coor basePoint;
    int32_t basePointPos;
    int32_t paperHeightMaxCoor;
    kelvaunite_Image4Coor* cornerCoors; // kFormalPaperCount entries
    uint8_t* contentPutinPaper;         // kFormalPaperCount flags
    uint8_t foundShadow;
    int32_t shadowUpperCoorY;
    uint8_t hasContent;
    int32_t pastePosition;
    int32_t markYCopyOffset;
};

// A side image of the carrier-sheet calculations; face 1 front, 2 back, 0 not set.
struct kelvaunite_Image {
    CABitmap* bitmap;
    int32_t face;
    uint8_t ownsBitmap;
};
int32_t init_kelvaunite_Image(kelvaunite_Image* image);
int32_t free_kelvaunite_Image(kelvaunite_Image* image);

// A KELVAIMG view of the bitmap's pixels (channel order 1 below 32 bits, 0 at 32), and the bitmap made
// to refer to the record's pixels (it does not own them).
void changeKELVAIMG(KELVAIMG* img, const CABitmap& bitmap);
void changeCABitmap(CABitmap* bitmap, const KELVAIMG& img);
// The 1-bit dst (set bit black) of a 32-bit or 24-bit colour side; dst's pixels are freed with
// Kelva_gray2mono_free. 0, or -2 when memory runs out or the binarisation fails.
int32_t pv_ColorToMono(const KELVAIMG* src, KELVAIMG* dst);
int32_t pv_ColorToMono_24(const KELVAIMG* src, KELVAIMG* dst);
// The grey of rect (inclusive) of a 24- or 32-bit side, in the channel order of its record.
int32_t UniteGrey(const KELVAIMG& src, const ::ARECT2& rect, CABitmap* grey);
// Labels smaller than this many pixels both across and down are noise (section "SIMPLEX_MODE" or
// "COMPOSITE_MODE").
int32_t UniteNoiseSize(const char* section, int32_t xReso);
inline bool UniteNoise(const KRECT& r, int32_t noise) {
    return int32_t(r.x2) - int32_t(r.x1) + 1 < noise && int32_t(r.y2) - int32_t(r.y1) + 1 < noise;
}

int32_t init_kelvaunite_ImageControlInf(kelvaunite_ImageControlInf* control, int32_t kindOfProc);
int32_t free_kelvaunite_ImageControlInf(kelvaunite_ImageControlInf* control);
// 1 when the unite mode is 2, or it is 1 and the side is the front (1); else 2.
int32_t getShadowPos(int32_t uniteMode, int32_t face, int32_t* out);

// Kinds of a table entry: 2 a simplex candidate, 3 a unite candidate, 0 never chosen automatically,
// 1 the fixed choice.
struct kelvaunite_FormalPaperInf {
    double width, height; // millimetres
    int32_t number;
    int32_t kind;
};

// The page-size parameters the pipeline passes with every unite call; kept for the process.
using kelvaunite_PaperSizeParam = QvSvcUnitePaperSize;
// Stores the parameters; returns the size-property number.
int32_t GetLocalPaperSizeParam(const kelvaunite_PaperSizeParam& params);
const kelvaunite_PaperSizeParam& localPaperSizeParam();
void setLocalPaperSizeNumber(int32_t number);
void changeLocalPaperSizeParam(int32_t* out);

// The content image of a side, as far as the placement reads it.
struct UniteContent {
    int32_t width, height;
    int32_t xReso, yReso;
};

void createFormalPaperInf(kelvaunite_FormalPaperInf* table, int32_t selection);
int32_t calc4CoorsFormalPaper(kelvaunite_ImageControlInf* control, const kelvaunite_FormalPaperInf* table,
                              const UniteContent& content);
int32_t calcPaperSizeContentsPutin(kelvaunite_ImageControlInf* control, const LBL_DATA& labels,
                                   int32_t xResolution, int32_t yResolution);
int32_t calcContentSize(kelvaunite_ImageControlInf* control, const LBL_DATA& labels,
                        const kelvaunite_FormalPaperInf* table, const UniteContent& content);
int32_t calcFittestPaperSize(int32_t* outNumber, const kelvaunite_ImageControlInf& front,
                             const kelvaunite_ImageControlInf& back, const kelvaunite_FormalPaperInf* table,
                             int32_t selection, uint16_t languageId);

} // namespace qvfw::crop
