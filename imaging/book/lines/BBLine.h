// The text-line detector: on a photographed spread or sheet it finds the curved lines the page content
// runs along, so that the mesh dewarp can flatten the page. One CBBLine serves one detection.
#pragma once

#include "Dewarp.h"
#include "qv/book/libdewarp.h"

#include <cstdint>

namespace dewarp {

struct lines;
struct rect;
struct stPageZone;

// The line-point rows of one detection: rows 0-329 belong to the first page block, 330-659 to the
// second; each row holds up to the image's width of points in half-resolution region coordinates.
constexpr int kLineRows = 660;
constexpr int kSecondBlockRow = 330;
// Detected lines a block of the line set takes, beside its two page curves.
constexpr int kLinesPerBlock = 98;
// The result of an empty book region.
constexpr int kEmptyRegion = -4102;

class CBBLine {
public:
    CBBLine();
    ~CBBLine();
    CBBLine(const CBBLine&) = delete;
    CBBLine& operator=(const CBBLine&) = delete;

    // -4096 with the line set filled; -4097 for a bad argument or when no line is found, -4102 for an
    // empty book region, or the code of a failed step. The line set is written only on success.
    int DetectLine(unsigned char* image, int width, int height, bool colour, DEWARP* model, int contentMode,
                   tagLINE_INFO* info, void* reserved);

    // The half-resolution grey copy of the book region: -4096, or -4102 when the region is empty.
    int CopyBookRegion(DEWARP* model);
    // Both extraction paths as DEBUG_PROCESS_SWITCH selects them; -4096 when either block has a line.
    int LineExtraction(float** xRows, float** yRows, int* counts, int& firstTotal, int& secondTotal);
    // The rows into the line set in image coordinates, with the page curves of the model around them;
    // -4096, or -1 for a null pointer or when neither block has a line.
    int InterpolateLine(float** xRows, float** yRows, int* counts, int firstTotal, int secondTotal, int width,
                        tagLINE_INFO* info);
    void SaveDetectLineImage(const unsigned char* image, int width, int height, bool colour,
                             const tagLINE_INFO* info);

    // The line-segment path: straight segments of both halves, grouped into lines of both pages.
    int PhotoLineExtraction2_thread(float** xRows, float** yRows, int* counts, int& firstNum, int& secondNum,
                                    bool unused);
    void GetLineNum(int& photoFirst, int& photoSecond, int& textFirst, int& textSecond) const;
    // The board around the pages, their outer edges and (on a spread) the spine as 255 in a W x H
    // half-resolution mask of the region at `origin` (left, top); -4096, or -4097 for a bad size or mask.
    int GenerateBoardMask(int W, int H, const int* origin, const DEWARP* model, unsigned char* mask);
    // The same bands painted white into a grey image.
    int RmvBoardData(unsigned char* image, int W, int H, const int* origin, const DEWARP* model);
    // Box smoothing of the grey region in place and its local threshold, the board left white. -4096.
    int ImageThresholding(unsigned char* gray, int W, int H, unsigned char* bin);
    // Moves the region-relative lines of each block one slot on into image coordinates and puts the
    // model's page curves around them.
    void OrgLineModel(const DEWARP* model, tagLINE_INFO* info);

    // Which strings are text lines and on which page (pageOf: 0 none, 1 first, 2 second), lines of a
    // page kept at least 50 rows apart. -4096; -4097 for empty input.
    int SplitPageTextlines(const rect* boxes, int boxCount, const int* lineOf, int lineCount, int* pageOf);
    // Both pages' zones of at most 28 lines each, always made (the caller frees them). -4096, or -4097
    // when neither page has a line.
    int GeneratePageZoneLines(const rect* boxes, int boxCount, const int* lineOf, int lineCount,
                              const int* pageOf, stPageZone** first, stPageZone** second);

    // The worker of one grouping variant; never lets an exception out.
    static void* GroupLines_thread(void* record);

    // The two groupings of the segments into at most 300 lines (rows of W samples a column, (0, 0) where
    // the group has no pixel); the second allows less overlap between neighbours.
    static void GroupLines(lines* segs, int W, int H, unsigned char* unused1, unsigned char* work,
                           unsigned char* unused2, int** xRows, int** yRows, int* counts, int& lineNum,
                           int spineX, bool cut, int debug);
    static void GroupLines2(lines* segs, int W, int H, unsigned char* unused1, unsigned char* work,
                            unsigned char* unused2, int** xRows, int** yRows, int* counts, int& lineNum,
                            int spineX, bool cut, int debug);

    // The character-component path: binarised components linked into text lines, into the rows after
    // the line-segment path's; -4096, or -4097 when the binarised region has no component.
    int TextLineExtraction(float** xRows, float** yRows, int* counts);

    unsigned char* pbyImg = nullptr;
    int32_t iWidth = 0, iHeight = 0;
    bool bColor = false;
    unsigned char* pbyGray;
    unsigned char* pbyBin = nullptr;
    int32_t iSmWidth = 0, iSmHeight = 0, iSmSize = 0;
    int32_t iLeft = 0, iTop = 0, iRight = 0, iBottom = 0;
    int32_t iPageWidth = 0, iPageHeight = 0;
    int32_t iSmPageWidth = 0, iSmPageHeight = 0;
    DEWARP* pDewarp;
    int32_t iCharHeight = 0;
    int32_t iPhotoLineNum[2] = {0, 0};
    int32_t iTextLineNum[2] = {0, 0};
    tagPOINT ptSpine{};
    tagPOINT ptSmSpine{};
    tagPOINT ptCorner[6]{};
    tagPOINT ptSmCorner[6]{};
    int32_t iContentMode = 0;
    void* pReserved = nullptr;
};

// The worker of one half page's segment search; never lets an exception out.
void* linethread(void* record);

// A straight-edged page model from four corners (0 top-left, 1 top-right, 2 bottom-left, 3
// bottom-right): a single sheet's spine is its right edge, a spread's the middle of its top and bottom.
void InitDwp(const tagPOINT corners[4], DEWARP* model, int contentMode);
// The lines of the page within four corners into the model's line set, which is preset to the two
// page curves of each block. -4096 whatever the detection found.
int DetectCurveLine(unsigned char* image, int width, int height, bool colour, const tagPOINT corners[4],
                    int contentMode, tagBOOK_MODEL* model);

} // namespace dewarp
