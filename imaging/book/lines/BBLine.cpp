/*
 * Finds the curved lines that page content follows inside a page model and writes them, together
 * with the model's own page edges, into the caller's line set. DetectLine drives a fixed chain:
 * CopyBookRegion makes a half-size grey copy of the region, LineExtraction fills rows of points
 * from it, and InterpolateLine turns those rows into samples in image coordinates. The steps share
 * the region's origin and size, the grey copy and the model pointer through members, so each
 * relies on the one before. DetectCurveLine starts from four corners instead and has InitDwp build
 * a straight-edged model first.
 */
#include "BBLine.h"

#include "CornerSearch.h"
#include "Fitting.h"
#include "Frame.h"
#include "qv/Paths.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace dewarp {

// The running index of content corrections, shared by every thread of the process.
std::atomic<int> g_ConInd{0};

namespace {

// The line-segment path's running time over all detections of the process, for the console line.
std::atomic<int> ds{0};
// Counts the detections that ran the line-segment path; ds divided by it is the average time
// printed.
std::atomic<int> imgnum{0};

int trunc32(double v) {
    return int(v);
}

// Writes count samples of a model curve into a slot; a range longer than a slot is cut to its first
// samples.
void pageCurve(stLineCurve& slot, int startX, int endX, int startY, int endY, const double* samples,
               int offset, int lastIndex) {
    slot.iStartX = startX;
    slot.iEndX = endX;
    slot.iStartY = startY;
    slot.iEndY = endY;
    int count = endX - startX + 1;
    // An inverted range leaves the slot with its ends set and its samples untouched.
    if (count <= 0) return;
    if (count > LIBDEWARP_MAX_SAMPLES) {
        count = LIBDEWARP_MAX_SAMPLES;
        slot.iEndX = startX + LIBDEWARP_MAX_SAMPLES - 1;
    }
    // Truncated ends can span one column more than the edge has samples, so the last sample is
    // repeated. With x from 10.6 to 20.4 the columns are 10 to 20, but lastIndex is 9, and column
    // 20 takes sample 9 again.
    lastIndex = std::min(lastIndex, LIBDEWARP_MAX_SAMPLES - 1);
    for (int m = 0; m < count; ++m)
        slot.fY[m] =
            float(samples[std::clamp(std::min(m + offset, lastIndex), 0, LIBDEWARP_MAX_SAMPLES - 1)]);
    // The full range is worked out again because count was cut above, which tells a cut line from
    // one of exactly 6000 samples. A cut line takes its end row from its last stored sample, since
    // endY belongs to a column it no longer reaches.
    if (count == LIBDEWARP_MAX_SAMPLES && endX - startX + 1 > LIBDEWARP_MAX_SAMPLES)
        slot.iEndY = int(slot.fY[count - 1]);
}

} // namespace

CBBLine::CBBLine() : pbyGray(nullptr), pDewarp(nullptr) {}

// LineExtraction normally frees the grey copy already; this covers a detection that ended before
// that point.
CBBLine::~CBBLine() {
    delete[] pbyGray;
    pbyGray = nullptr;
}

int CBBLine::DetectLine(unsigned char* image, int width, int height, bool colour, DEWARP* model,
                        int contentMode, tagLINE_INFO* info, void* reserved) {
    if (height <= 0 || width <= 0 || image == nullptr || info == nullptr || model == nullptr)
        return kBadArgument;
    (void)iniInt("DEBUG_PROCESS_SWITCH", IniFile::SECTION_TRACE);
    pbyImg = image;
    iWidth = width;
    iHeight = height;
    bColor = colour;
    // InterpolateLine reads the model through this member, while CopyBookRegion gets it as an
    // argument only. Running the steps without DetectLine therefore needs pDewarp set first.
    pDewarp = model;
    iContentMode = contentMode;
    pReserved = reserved;

    const int copied = CopyBookRegion(model);
    if (copied != kDone) return copied;

    const int64_t rowBytes = int64_t(iWidth) * int64_t(sizeof(float));
    LibDewarpHeapMemory xBlock = DEWARP_HEAP(rowBytes * kLineRows);
    LibDewarpHeapMemory yBlock = DEWARP_HEAP(rowBytes * kLineRows);
    LibDewarpHeapMemory countBlock = DEWARP_HEAP(int64_t(sizeof(int)) * kLineRows);
    // One block holds both pointer tables: the first 660 entries point to the x rows, the next 660
    // to the y rows.
    LibDewarpHeapMemory rowBlock = DEWARP_HEAP(int64_t(sizeof(float*)) * 2 * kLineRows);
    float** xRows = reinterpret_cast<float**>(rowBlock.data());
    float** yRows = xRows + kLineRows;
    for (int r = 0; r < kLineRows; ++r) {
        xRows[r] = reinterpret_cast<float*>(xBlock.data()) + int64_t(r) * iWidth;
        yRows[r] = reinterpret_cast<float*>(yBlock.data()) + int64_t(r) * iWidth;
    }
    int* counts = reinterpret_cast<int*>(countBlock.data());
    // InterpolateLine goes by these counts alone and skips a row whose count is 0, so they must be
    // defined even for rows that no extraction path fills.
    std::fill(counts, counts + kLineRows, 0);

    int firstTotal = 0, secondTotal = 0;
    // Whatever code the extraction gives on failure, the caller sees kBadArgument, and info has
    // not been touched yet.
    if (LineExtraction(xRows, yRows, counts, firstTotal, secondTotal) != kDone) return kBadArgument;
    const int result = InterpolateLine(xRows, yRows, counts, firstTotal, secondTotal, iWidth, info);
    if (result == kDone && iniInt("DEBUG_DETECT_LINE", IniFile::SECTION_TRACE) == 1)
        SaveDetectLineImage(image, width, height, colour, info);
    return result;
}

int CBBLine::CopyBookRegion(DEWARP* model) {
    if (model == nullptr) return kBadArgument;
    for (int i = 0; i < 6; ++i)
        ptCorner[i] = {trunc32(model->x[i]), trunc32(model->y[i])};
    ptSpine = ptCorner[4];

    const double* x = model->x;
    const double* y = model->y;
    double d = 0;
    const double top01 = PntsEuclidDist(x[0], y[0], x[1], y[1], d);
    const double bottom34 = PntsEuclidDist(x[3], y[3], x[4], y[4], d);
    const double top12 = PntsEuclidDist(x[1], y[1], x[2], y[2], d);
    const double bottom45 = PntsEuclidDist(x[4], y[4], x[5], y[5], d);
    const double h03 = PntsEuclidDist(x[0], y[0], x[3], y[3], d);
    const double h14 = PntsEuclidDist(x[1], y[1], x[4], y[4], d);
    const double h25 = PntsEuclidDist(x[2], y[2], x[5], y[5], d);
    // A sheet is measured from points 0, 1, 3 and 4, as its points 1 and 4 are its right edge. A
    // spread averages its four half-page edges and its three heights, so iPageWidth is the width
    // of one page in both cases.
    if (iContentMode != 0) {
        iPageWidth = trunc32((top01 + bottom34) * 0.5);
        iPageHeight = trunc32((h03 + h14) * 0.5);
    } else {
        iPageWidth = trunc32(top01 + bottom34 + top12 + bottom45) / 4;
        iPageHeight = trunc32(h03 + h14 + h25) / 3;
    }

    iLeft = int(std::min(ptCorner[0].x, ptCorner[3].x));
    iRight = int(std::max(ptCorner[2].x, ptCorner[5].x));
    // The top starts at the lower of the two outer corners and is raised by the curve, looked at
    // in every fifth column; the bottom mirrors this. The curve index counts from the outer left
    // corner's column, so column ptCorner[0].x + 5 reads sample 5.
    iTop = int(std::max(ptCorner[0].y, ptCorner[2].y));
    for (int cx = int(ptCorner[0].x); cx < trunc32(x[2]); cx += 5) {
        const int j = cx - int(ptCorner[0].x);
        if (j >= LIBDEWARP_MAX_SAMPLES) break;
        if (model->top[j] < iTop) iTop = trunc32(model->top[j]);
    }
    iBottom = int(std::min(ptCorner[3].y, ptCorner[5].y));
    for (int cx = int(ptCorner[3].x); cx < trunc32(x[5]); cx += 5) {
        const int j = cx - int(ptCorner[3].x);
        if (j >= LIBDEWARP_MAX_SAMPLES) break;
        if (model->bottom[j] > iBottom) iBottom = trunc32(model->bottom[j]);
    }
    // A page that runs off the picture is searched where the picture has it.
    iLeft = std::max(iLeft, 0);
    iTop = std::max(iTop, 0);
    iRight = std::min(iRight, iWidth - 1);
    iBottom = std::min(iBottom, iHeight - 1);
    // At least two columns and two rows must remain after clipping, which keeps both half-size
    // dimensions at 1 or more.
    if (iRight - iLeft < 1 || iBottom - iTop < 1) return kEmptyRegion;

    const int w = iRight - iLeft + 1, h = iBottom - iTop + 1;
    iSmWidth = w / 2;
    iSmHeight = h / 2;
    iSmSize = iSmWidth * iSmHeight;
    iSmPageWidth = iContentMode == 1 ? iPageWidth / 6 : iPageWidth / 2;
    iSmPageHeight = iPageHeight / 2;

    // Three bytes a pixel are reserved for grey pictures too, so one size serves both kinds.
    LibDewarpHeapMemory patch = DEWARP_HEAP(int64_t(w) * h * 3);
    const int copied =
        copy_patch_out(pbyImg, iWidth, iHeight, bColor, iLeft, iTop, iRight, iBottom, patch.data());
    if (copied != kDone) return copied;
    delete[] pbyGray;
    // The pointer is cleared before the new allocation so that, if that throws, the destructor
    // does not free the old block a second time.
    pbyGray = nullptr;
    pbyGray = new unsigned char[size_t(iSmSize)];
    // A corner outside the clipped region would come out negative; it is held at 0 instead. A
    // corner 301 columns right of iLeft becomes 150.
    auto half = [](int64_t v) { return v >= 2 ? v / 2 : 0; };
    for (int i = 0; i < 6; ++i)
        ptSmCorner[i] = {half(ptCorner[i].x - iLeft), half(ptCorner[i].y - iTop)};
    ptSmSpine = {(ptCorner[4].x - iLeft) / 2, (ptCorner[4].y - iTop) / 2};
    scale_image_gray(patch.data(), w, h, bColor, pbyGray, iSmWidth, iSmHeight);
    return kDone;
}

int CBBLine::LineExtraction(float** xRows, float** yRows, int* counts, int& firstTotal, int& secondTotal) {
    const int process = iniInt("DEBUG_PROCESS_SWITCH", IniFile::SECTION_TRACE);
    firstTotal = secondTotal = 0;
    iPhotoLineNum[0] = iPhotoLineNum[1] = 0;
    iTextLineNum[0] = iTextLineNum[1] = 0;
    // 0 runs both paths, 1 the line-segment path and 2 the component path. Any other value runs
    // neither, so the totals stay 0 and the call fails.
    if (process == 0 || process == 1) {
        const double start = GetTimeCounter();
        PhotoLineExtraction2_thread(xRows, yRows, counts, iPhotoLineNum[0], iPhotoLineNum[1], false);
        const int total = ds += int(GetTimeCounter() - start);
        const int images = ++imgnum;
        std::printf("temptime=%d, imgnum=%d\n", total / images, images);
    }
    // This path must come second, because its rows continue after the line-segment rows.
    // InterpolateLine reads each block as one unbroken run from row 0 or 330, as long as both
    // counts together.
    if (process == 0 || process == 2) {
        const int found = TextLineExtraction(xRows, yRows, counts);
        if (found != kDone) return found;
    }
    // Both paths are done with the grey copy here, so a further extraction needs CopyBookRegion
    // again.
    delete[] pbyGray;
    pbyGray = nullptr;
    firstTotal = iPhotoLineNum[0] + iTextLineNum[0];
    secondTotal = iPhotoLineNum[1] + iTextLineNum[1];
    return firstTotal > 0 || secondTotal > 0 ? kDone : kBadArgument;
}

int CBBLine::InterpolateLine(float** xRows, float** yRows, int* counts, int firstTotal, int secondTotal,
                             int width, tagLINE_INFO* info) {
    if (xRows == nullptr || yRows == nullptr || counts == nullptr || info == nullptr) return -1;
    if (firstTotal <= 0 && secondTotal <= 0) return -1;
    const int totals[2] = {std::max(firstTotal, 0), std::max(secondTotal, 0)};
    LibDewarpHeapMemory xs = DEWARP_HEAP(int64_t(std::max(width, 1)) * 2 * int64_t(sizeof(float)) + 64);
    LibDewarpHeapMemory ys = DEWARP_HEAP(int64_t(std::max(width, 1)) * 2 * int64_t(sizeof(float)) + 64);
    float* sx = reinterpret_cast<float*>(xs.data());
    float* sy = reinterpret_cast<float*>(ys.data());
    const int room = int(xs.size() / int64_t(sizeof(float)));

    for (int block = 0; block < 2; ++block) {
        const int firstRow = block * kSecondBlockRow, base = block * LIBDEWARP_BLOCK_LINES;
        // Points go from half to full region size in place, so the same rows must not be passed in
        // twice. The region's origin is added later, when the samples are stored.
        for (int r = firstRow; r < firstRow + totals[block]; ++r)
            for (int i = 0; i < counts[r]; ++i) {
                xRows[r][i] *= 2.0f;
                yRows[r][i] *= 2.0f;
            }
        int slot = base + 1;
        // The block's first slot is kept for the top page curve and its last possible one for the
        // bottom curve. With 98 lines, slot ends at base + 99, iLineNum becomes 98 and the bottom
        // curve takes slot 99. Empty rows use up no slot.
        for (int r = firstRow; r < firstRow + totals[block] && slot <= base + kLinesPerBlock; ++r) {
            const int points = counts[r];
            if (points <= 0) continue;
            stLineCurve& line = info->curve[slot++];
            int n = 0;
            for (int i = 0; i + 1 < points && n < LIBDEWARP_MAX_SAMPLES; ++i) {
                const float p1[2] = {xRows[r][i], yRows[r][i]}, p2[2] = {xRows[r][i + 1], yRows[r][i + 1]};
                // A segment wider than the scratch buffers is left out rather than written past
                // their end.
                if (std::fabs(p2[0] - p1[0]) + 1 > float(room)) continue;
                int m = 0;
                if (FillXYWith2PntsFloat(p1, p2, true, sx, sy, m) != 0) continue;
                // The last filled point of a segment is dropped because the next segment begins
                // with it; keeping both would store that column twice and shift all later samples.
                for (int k = 0; k + 1 < m && n < LIBDEWARP_MAX_SAMPLES; ++k)
                    line.fY[n++] = sy[k] + float(iTop);
            }
            if (iContentMode == 1) gauss1d<float>(line.fY, n, 6.0);
            line.iStartX = iLeft + int(xRows[r][0]);
            line.iEndX = line.iStartX + n - 1;
            line.iStartY = iTop + int(yRows[r][0]);
            line.iEndY = iTop + int(yRows[r][points - 1]);
        }
        info->iLineNum[block] = slot - base - 1;
    }

    const DEWARP& m = *pDewarp;
    const int x0 = trunc32(m.x[0]), x1 = trunc32(m.x[1]), x2 = trunc32(m.x[2]);
    const int x3 = trunc32(m.x[3]), x4 = trunc32(m.x[4]), x5 = trunc32(m.x[5]);
    const int topLast = trunc32(m.x[2] - m.x[0]), bottomLast = trunc32(m.x[5] - m.x[3]);
    // The bottom curve goes to iLineNum + 1, right after the last line, so the count may grow by 2
    // only afterwards.
    pageCurve(info->curve[0], x0, x1, trunc32(m.y[0]), trunc32(m.y[1]), m.top, 0, topLast);
    pageCurve(info->curve[info->iLineNum[0] + 1], x3, x4, trunc32(m.y[3]), trunc32(m.y[4]), m.bottom, 0,
              bottomLast);
    info->iLineNum[0] += 2;
    // The model's top and bottom run across the whole spread, so the second page starts partway
    // into them. With x at 100, 1100 and 2100 the offset is 1000, and column 1100 reads sample
    // 1000. On a sheet from InitDwp points 1 and 2 coincide, which leaves one column here.
    pageCurve(info->curve[LIBDEWARP_BLOCK_LINES], x1, x2, trunc32(m.y[1]), trunc32(m.y[2]), m.top,
              trunc32(m.x[1] - m.x[0]), topLast);
    pageCurve(info->curve[LIBDEWARP_BLOCK_LINES + 1 + info->iLineNum[1]], x4, x5, trunc32(m.y[4]),
              trunc32(m.y[5]), m.bottom, trunc32(m.x[4] - m.x[3]), bottomLast);
    info->iLineNum[1] += 2;
    return kDone;
}

void CBBLine::SaveDetectLineImage(const unsigned char* image, int width, int height, bool colour,
                                  const tagLINE_INFO* info) {
    if (image == nullptr || info == nullptr || width <= 0 || height <= 0) return;
    const std::string folder = state().workDir + "debug";
    if (!qv::paths::ensureDir(folder, 0700)) return;
    std::vector<unsigned char> canvas(size_t(width) * height * 3);
    if (colour)
        std::memcpy(canvas.data(), image, canvas.size());
    else
        for (size_t i = 0; i < size_t(width) * height; ++i)
            canvas[3 * i] = canvas[3 * i + 1] = canvas[3 * i + 2] = image[i];
    constexpr unsigned kGreen = 0x00FF00, kRed = 0x0000FF, kBlue = 0xFF0000; // blue, green, red bytes
    for (int block = 0; block < 2; ++block)
        for (int s = 0; s < std::min(info->iLineNum[block], int(LIBDEWARP_BLOCK_LINES)); ++s) {
            const stLineCurve& line = info->curve[block * LIBDEWARP_BLOCK_LINES + s];
            const int n = std::min(line.iEndX - line.iStartX + 1, LIBDEWARP_MAX_SAMPLES);
            for (int i = 0; i < n; ++i)
                DrawPoint(canvas.data(), width, height, line.iStartX + i, int(line.fY[i]), 1, kGreen);
            DrawPoint(canvas.data(), width, height, line.iStartX, line.iStartY, 7, kRed);
            DrawPoint(canvas.data(), width, height, line.iEndX, line.iEndY, 7, kBlue);
        }
    static const char* const names[3] = {"%s/%d-%s-DETECTLINE-all.jpg", "%s/%d-%s-DETECTLINE-photo.jpg",
                                         "%s/%d-%s-DETECTLINE-txt.jpg"};
    // The switch picks the file name, and clamping keeps it inside the three names.
    const int process = std::clamp(iniInt("DEBUG_PROCESS_SWITCH", IniFile::SECTION_TRACE), 0, 2);
    char path[4096];
    std::snprintf(path, sizeof path, names[process], folder.c_str(), g_ConInd.load(), "");
    save_color_bmp_mac(width, height, canvas.data(), false, path);
}

// These are the raw counts of the last extraction, taken before InterpolateLine skips empty rows
// and stops at 98 lines, so they can exceed what the line set holds.
void CBBLine::GetLineNum(int& photoFirst, int& photoSecond, int& textFirst, int& textSecond) const {
    photoFirst = iPhotoLineNum[0];
    photoSecond = iPhotoLineNum[1];
    textFirst = iTextLineNum[0];
    textSecond = iTextLineNum[1];
}

void InitDwp(const tagPOINT corners[4], DEWARP* model, int contentMode) {
    if (corners == nullptr || model == nullptr) DEWARP_PARAM_ERROR();
    // The four corners become model points 0, 2, 3 and 5; points 1 and 4 are derived below.
    const int at[4] = {0, 2, 3, 5};
    for (int i = 0; i < 4; ++i) {
        model->x[at[i]] = double(corners[i].x);
        model->y[at[i]] = double(corners[i].y);
    }
    if (contentMode == 1) {
        model->x[1] = model->x[2];
        model->y[1] = model->y[2];
        model->x[4] = model->x[5];
        model->y[4] = model->y[5];
    } else {
        model->x[1] = double((corners[0].x + corners[1].x) / 2);
        model->y[1] = double((corners[0].y + corners[1].y) / 2);
        model->x[4] = double((corners[2].x + corners[3].x) / 2);
        model->y[4] = double((corners[2].y + corners[3].y) / 2);
    }
    // Sample i belongs to column a.x + i, the indexing that CopyBookRegion and pageCurve expect.
    // From (0, 100) to (1000, 150) the slope is 0.05 and sample 500 is 125. A vertical edge has
    // slope 0 and gives the single sample a.y.
    auto straight = [](double* samples, const tagPOINT& a, const tagPOINT& b) {
        const double slope = b.x != a.x ? double(b.y - a.y) / double(b.x - a.x) : 0.0;
        const double intercept = double(a.y) - slope * double(a.x);
        for (int64_t i = 0; a.x + i <= b.x && i < LIBDEWARP_MAX_SAMPLES; ++i)
            samples[i] = double(a.x + i) * slope + intercept;
    };
    straight(model->top, corners[0], corners[1]);
    straight(model->bottom, corners[2], corners[3]);
}

int DetectCurveLine(unsigned char* image, int width, int height, bool colour, const tagPOINT corners[4],
                    int contentMode, tagBOOK_MODEL* model) {
    if (model == nullptr) return kDone;
    auto page = std::make_unique<DEWARP>();
    InitDwp(corners, page.get(), contentMode);
    // A successful detection replaces these counts with its lines plus two. A failed one leaves
    // them at 2, and its code is not passed on.
    model->stLineInfo.iLineNum[0] = model->stLineInfo.iLineNum[1] = 2;
    CBBLine detector;
    detector.DetectLine(image, width, height, colour, page.get(), contentMode, &model->stLineInfo, nullptr);
    return kDone;
}

} // namespace dewarp
