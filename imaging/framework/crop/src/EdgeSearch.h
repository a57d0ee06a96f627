// Edge points and straight sides of a document on a reduced sheet-fed page: the point lists, the
// plain edge search against a reference profile, the refinement onto the strongest brightness step,
// and the lines, skew and checks built on them.
#pragma once

#include "CropGeometry.h"

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>

#include <cstdint>
#include <vector>

namespace qvfw::crop {

// Side codes of an edge point; the same numbers index a sorted line set.
enum { kSideLeft = 0, kSideBottom = 1, kSideRight = 2, kSideTop = 3 };

struct EDGEPOINT {
    int64_t x = 0;    // column in the working image
    int64_t y = 0;    // row, downward
    int64_t side = 0; // kSide*
    int64_t dist = 0; // scratch: distance to a fitted line
    int64_t thin = 0; // margin path: 1 a top or bottom point of a column with one edge or a thin one
};
// Points in append order; removal keeps the order of the rest.
using PointList = std::vector<EDGEPOINT>;

struct EDGEPEAK {
    int grad;
    int index;
    bool isMax;
};

// Switches of the search read by the edge and line stages (set per search).
extern constinit thread_local int32_t gn1500um;    // 1.5 mm in pixels of the working image
extern constinit thread_local int32_t gnRhDiff;    // distance under which two parallel lines count as one
extern constinit thread_local int32_t gnDistTh;    // 2 mm in pixels, point-to-line threshold
extern constinit thread_local bool gbTopSLOK;      // the top line found is trustworthy
extern constinit thread_local bool g_bRecieptSize; // receipt mode of the skew

// ---- Edge points ----
void GetStDevH(const KELVAIMG* img, int32_t y, int32_t ch, uint8_t* out);
void GetStDevV(const KELVAIMG* img, int32_t x, int32_t ch, uint8_t* out);
// Reference profile from rows 0-4: one plane of width bytes per channel.
void MakeStdData(const KELVAIMG* img, uint8_t* out);
int32_t GetEdgeH1(const KELVAIMG* img, const uint8_t* stdData, bool coarse, PointList* list);
int32_t GetEdgeV1(const KELVAIMG* img, const uint8_t* stdData, bool coarse, PointList* list);
// Top (first) and bottom (last, when different) candidate rows of a column profile.
void GetEdgeVSub(const KELVAIMG* img, const uint8_t* profile, uint8_t ref, std::vector<int64_t>* rows);
int32_t GetEdgeH2(const KELVAIMG* img, PointList* list);
int32_t GetEdgeV2(const KELVAIMG* img, PointList* list, bool drop);
void GetAveH(const KELVAIMG* img, int32_t y, int32_t start, int32_t n, uint8_t* out);
void GetAveV(const KELVAIMG* img, int32_t x, int32_t start, int32_t n, uint8_t* out);
void GetGradFwd(const uint8_t* ave, int32_t n, bool color, int* out);
void GetGradBck(const uint8_t* ave, int32_t n, bool color, int* out);
bool IsPeek(const int* g, int32_t k, bool* isMax);
void GetEdgeFwd(const int* grad, int32_t n, bool color, int32_t* pos);
bool GetEdgeBck(const int* grad, int32_t n, bool color, bool strongestOnly, int32_t* pos);
int32_t RmvBadEdge2(const KELVAIMG* img, PointList* hlist, PointList* vlist);

// ---- Margin path: edges judged against the four page margins ----
// Margin profiles of the reduced image: rows 2 and height - 3, columns 2 and width - 3.
struct MarginData {
    std::vector<uint8_t> top, bottom, left, right;
};
void Finch_MakeStdData(const KELVAIMG* img, MarginData* data);
int32_t Finch_GetEdgeH(const KELVAIMG* img, const MarginData& data, bool coarse, PointList* list);
int32_t Finch_GetEdgeV(const KELVAIMG* img, const MarginData& data, bool coarse, PointList* list);
int32_t Finch_RmvEdgeV(const KELVAIMG* img, bool coarse, PointList* vlist, const PointList& hlist);
// Flags: bit 0 the rectangle's document runs into the top border, bit 1 into the bottom border.
int32_t Finch_ChkDocShort(const KELVAIMG* img, const MarginData& data, int32_t* flags);
// Left and right edge columns of one row of the rectangle (0: none); rejected columns are remembered.
void Finch_GetEdgeHSub(const KELVAIMG* img, const MarginData& data, int32_t row, int32_t index,
                       std::vector<int32_t>* leftMemo, std::vector<int32_t>* rightMemo, int32_t* left,
                       int32_t* right);

// ---- Lines and skew ----
int32_t GetStraightLine(int32_t size, const PointList& hlist, const PointList& vlist, double rhoScale,
                        bool detailed, STRTLINE* lines, double* skew);
int32_t GetDocCenter(const PointList& hlist, const PointList& vlist, tagPOINT* center);
bool IsTopSnsEnb(const STRTLINE* lines, uint32_t sensorX);
int32_t CheckBigSkew(const KELVAIMG* img, const tagPOINT* corners);
int32_t CheckVertSLs(const KELVAIMG* img, const STRTLINE* lines, const tagPOINT* corners,
                     const PointList& vlist, tagPOINT* leftEnd, tagPOINT* rightEnd);
int32_t ModOutLine4(const KELVAIMG* img, PointList* hlist, PointList* vlist, STRTLINE* lines);
bool ModOutLine1(const KELVAIMG* img, PointList* hlist, PointList* vlist, STRTLINE* line, int32_t side);
int32_t ModSkewLine4(const KELVAIMG* img, PointList* hlist, PointList* vlist, STRTLINE* lines);
int32_t ModSkewLine1(const KELVAIMG* img, PointList* list, STRTLINE* line);
void AdjustDocLine(const KELVAIMG* img, STRTLINE* lines);
bool CheckChippedDoc(const KELVAIMG* img, const tagPOINT* corners, double skew);
int32_t GetSkewAngle(const PointList& hlist, const PointList& vlist, bool fine, STRTLINE* lines,
                     double* skew);
void GetEdgePnt(const PointList& list, tagPOINT* extremes, tagPOINT* rotated, double s, double co);
int32_t CheckDstSize(const KELVAIMG* img, const tagPOINT* corners);

// Error line of the crop log at level 3 and above.
void LogError(const char* source, int32_t line, const char* message);
void LogInfo(const char* source, int32_t line, const char* message);
// "[TIME_S]" "<name> START" and "[TIME_E]" "<name> END" lines above the given log level.
void LogTimeStart(const char* source, int32_t line, const char* name, int32_t above = 2);
void LogTimeEnd(const char* source, int32_t line, const char* name, int32_t above = 2);

} // namespace qvfw::crop
