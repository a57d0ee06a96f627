// The line-segment path of the line detector: straight segments of the left and right half of the
// page on two threads, both groupings of the merged segments on two threads, each followed by gap
// filling, refinement on the gradient and smoothing, and the lines pooled onto the two pages by the
// spine column.
#include "BBLine.h"
#include "CornerSearch.h"
#include "Fitting.h"
#include "Frame.h"
#include "LineRefine.h"
#include "LineSegments.h"
#include "WorkerThreads.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace dewarp {

namespace {

// Rows in each variant's buffers, one per grouped line, with room for W columns.
constexpr int kGroupRows = 300;
// Most lines counted per page from this path. Later ones are written to the row just behind the
// counted ones, each over the last, and stay uncounted.
constexpr int kPageLines = 299;

struct LinesDeleter {
    void operator()(lines* l) const { FreeLines(l); }
};
using LinesPtr = std::unique_ptr<lines, LinesDeleter>;

// Input and result of one linethread call. An exception must not leave a thread's function, so it
// travels back in pException and is thrown again after the join.
struct stLineThreadArg {
    const unsigned char* pbyImg = nullptr;
    int32_t iWidth = 0, iHeight = 0;
    lines** ppLines = nullptr;
    bool bInThread = false;
    int32_t iErrCode = 0;
    BookException* pException = nullptr;
    bool bCut = false;
    int32_t iIndex = 0;
    int nResult = 0;
};

// Input and result of one grouping. Both records point at the same merged segments and grey plane,
// while the work plane, rows, flags and counts belong to one variant, so the two threads do not
// write into each other's buffers.
struct stGroupThreadArg {
    bool bRefine = false;
    unsigned char* pbyMask = nullptr;
    unsigned char** ppbyGapFlag = nullptr;
    int32_t iSmooth = 1;
    int16_t* psGradient = nullptr;
    float** ppfSmoothY = nullptr;
    int32_t iSpineX = 0;
    bool bFirstVariant = true;
    lines** ppLines = nullptr;
    int32_t iWidth = 0, iHeight = 0;
    const unsigned char* pbyGray = nullptr;
    unsigned char* pbyWork = nullptr;
    int** ppiX = nullptr;
    int** ppiY = nullptr;
    int* piCount = nullptr;
    int piLineNum = 0;
    int32_t iContentMode = 0;
    bool bInThread = false;
    int32_t iErrCode = 0;
    BookException* pException = nullptr;
    bool bCut = false;
    int nResult = 0;
};

// Runs both records, each on its own thread where one can be had and on the caller's thread where
// not, and joins them in order.
template <class Record> void runPair(Record (&records)[2], void* (*body)(void*), const char* function) {
    // When no thread can be started, the body runs to its end here before the next record is
    // begun. The results are the same, and bInThread tells the body which case it is in.
    std::thread threads[2];
    for (int i = 0; i < 2; ++i) {
        records[i].bInThread = true;
        try {
            threads[i] = std::thread(body, &records[i]);
        } catch (const std::system_error&) {
            records[i].bInThread = false;
            body(&records[i]);
            continue;
        }
        if (iniInt("LOG_MSG", IniFile::SECTION_TRACE) == 1)
            writeLog("Multi-thread: " + std::to_string(i) + "-thread for function " + function +
                     " successful!");
    }
    // A record that ran on the caller's thread left its thread object empty, hence the joinable
    // test. After this loop both records may be read.
    for (std::thread& t : threads)
        if (t.joinable()) t.join();
}

// The first record's exception goes on; the other one is released.
template <class Record> void raiseFirst(Record (&records)[2]) {
    // Call this only after runPair has joined, since the bodies fill in pException while they run.
    if (BookException* e = firstException(records, 2)) throw e;
}

// Per variant: the work plane, the rows and their counts, and the planes of the refinement.
struct VariantBuffers {
    // The row tables point into this object's own heap blocks, so it has to outlive the threads
    // that use them. Without refinement, gradient and mask stay null and the grouping thread does
    // not touch them.
    VariantBuffers(int W, int H, bool refine)
        : work(DEWARP_HEAP(int64_t(W) * H)), xs(DEWARP_HEAP(int64_t(kGroupRows) * W * 4)),
          ys(DEWARP_HEAP(int64_t(kGroupRows) * W * 4)), gaps(DEWARP_HEAP(int64_t(kGroupRows) * W)),
          smooth(DEWARP_HEAP(int64_t(kGroupRows) * W * 4)), counts(DEWARP_HEAP(int64_t(kGroupRows) * 4)) {
        // The zeros carry meaning: an x of 0 is how the gap filling recognises a column without a
        // found point, and a gap flag of 0 marks a point that was not interpolated.
        std::memset(xs.data(), 0, size_t(xs.size()));
        std::memset(ys.data(), 0, size_t(ys.size()));
        std::memset(gaps.data(), 0, size_t(gaps.size()));
        std::memset(smooth.data(), 0, size_t(smooth.size()));
        std::memset(counts.data(), 0, size_t(counts.size()));
        for (int r = 0; r < kGroupRows; ++r) {
            xRows[r] = reinterpret_cast<int*>(xs.data()) + int64_t(r) * W;
            yRows[r] = reinterpret_cast<int*>(ys.data()) + int64_t(r) * W;
            gapRows[r] = gaps.data() + int64_t(r) * W;
            smoothRows[r] = reinterpret_cast<float*>(smooth.data()) + int64_t(r) * W;
        }
        if (refine) {
            // The gradient plane starts uninitialised, whereas the mask has to start at zero
            // because the grouping thread only sets the pixels near lines.
            gradient.reset(new int16_t[size_t(W) * H]);
            mask.reset(new unsigned char[size_t(W) * H]());
        }
    }
    LibDewarpHeapMemory work, xs, ys, gaps, smooth, counts;
    int* xRows[kGroupRows];
    int* yRows[kGroupRows];
    unsigned char* gapRows[kGroupRows];
    float* smoothRows[kGroupRows];
    std::unique_ptr<int16_t[]> gradient;
    std::unique_ptr<unsigned char[]> mask;
    int* lineCounts() { return reinterpret_cast<int*>(counts.data()); }
};

} // namespace

// Detects the segments of one half. If the detector throws, *ppLines keeps the null it was given
// and the failure is left in the record.
void* linethread(void* record) {
    auto* arg = static_cast<stLineThreadArg*>(record);
    LibdewarpProfile profile("linethread");
    keepFailure(arg, [&] {
        const char* key = arg->bCut ? "CUT_LINESEG_SCALE" : "BOOK_LINESEG_SCALE";
        const float scale = float(iniDouble(key, IniFile::SECTION_TRACE));
        *arg->ppLines = LineDetector(arg->pbyImg, arg->iWidth, arg->iHeight, scale);
        return kDone;
    });
    if (arg->pException != nullptr) arg->iErrCode = arg->pException->code;
    return nullptr;
}

// Turns the merged segments into smoothed lines for one variant. The order matters: gaps are
// filled first so that the mask covers the interpolated points too, and smoothing comes last so
// that it works on the refined rows.
void* CBBLine::GroupLines_thread(void* record) {
    auto* arg = static_cast<stGroupThreadArg*>(record);
    LibdewarpProfile profile("GroupLines_thread");
    keepFailure(arg, [&] {
        const int W = arg->iWidth, H = arg->iHeight;
        (arg->bFirstVariant ? GroupLines : GroupLines2)(*arg->ppLines, W, H, nullptr, arg->pbyWork, nullptr,
                                                        arg->ppiX, arg->ppiY, arg->piCount, arg->piLineNum,
                                                        arg->iSpineX, arg->bCut, 0);
        const bool secondGroup = iniInt("CUT_CURVEDLINE_SECOND_GROUP", IniFile::SECTION_TRACE) != 0;
        const int count = arg->piLineNum;

        // Gaps: the columns between two found points take the straight line between them.
        for (int i = 0; i < count; ++i) {
            int* x = arg->ppiX[i];
            int* y = arg->ppiY[i];
            const int n = arg->piCount[i];
            // Starts at 1 because a gap needs a found point on its left to interpolate from.
            for (int j = 1; j < n; ++j) {
                if (x[j] != 0) continue;
                const int xa = x[j - 1], ya = y[j - 1];
                int e = j;
                while (e < n && x[e] == 0)
                    ++e;
                if (e == n) break; // the group's last column holds pixels; nothing to end a gap on
                const int xb = x[e], yb = y[e];
                // Each column advances x by one from the left point. Between (10, 40) and (14, 48)
                // the three gap columns become (11, 42), (12, 44) and (13, 46).
                for (int g = j; g < e; ++g) {
                    const int gx = xa + (g - j) + 1;
                    x[g] = gx;
                    y[g] = std::min(int(double(gx - xa) * double(yb - ya) / double(xb - xa) + ya), H - 1);
                    // The flag lets the refinement tell interpolated points from found ones.
                    arg->ppbyGapFlag[i][g] = 255;
                }
                // Column e holds a found point, so the scan goes on behind it.
                j = e;
            }
        }

        // The mask opens a band of up to 11 rows around each point, cut at the image's edges: y =
        // 3 gives rows 0 to 8. Points outside the image's columns are left out, as they would
        // index another row.
        if (arg->bRefine) {
            for (int i = 0; i < count; ++i)
                for (int j = 0; j < arg->piCount[i]; ++j) {
                    const int x = arg->ppiX[i][j], y = arg->ppiY[i][j];
                    if (x < 0 || x >= W) continue;
                    for (int r = std::max(y - 5, 0); r <= std::min(y + 5, H - 1); ++r)
                        arg->pbyMask[size_t(r) * W + x] = 1;
                }
            Gray2Gradient_Angle_mask(W, H, arg->pbyGray, arg->psGradient, arg->pbyMask);
            for (int i = 0; i < count; ++i)
                LineRefineBPD2B(nullptr, arg->psGradient, nullptr, W, H, arg->ppiX[i], arg->ppiY[i],
                                arg->ppbyGapFlag[i], arg->piCount[i], arg->bFirstVariant, nullptr, -3, 3,
                                false);
            // Runs only in cut mode with the setting on, and only as part of the refinement.
            if (arg->bCut && secondGroup)
                Post_Group(arg->ppiX, arg->ppiY, arg->piCount, count, arg->pbyGray, W, H);
        }

        for (int i = 0; i < count; ++i) {
            const int n = arg->piCount[i];
            if (n <= 0) continue;
            // Any other setting copies the rows unsmoothed. ppfSmoothY has to be filled either
            // way, since the pooling reads y from there and not from ppiY.
            if (arg->iSmooth == 1) {
                if (arg->iContentMode != 0)
                    PolyFittingFloatCutPaper(W, n, arg->ppiY[i], arg->ppfSmoothY[i], 10);
                else
                    PolyFittingFloat(n, arg->ppiY[i], arg->ppfSmoothY[i], 10);
            } else {
                for (int j = 0; j < n; ++j)
                    arg->ppfSmoothY[i][j] = float(arg->ppiY[i][j]);
            }
        }
        return kDone;
    });
    if (arg->pException != nullptr) arg->iErrCode = arg->pException->code;
    return nullptr;
}

// Returns the pooled lines in two blocks of rows: page one from row 0, page two from
// kSecondBlockRow, with each row's length in counts. Exceptions from the threads are thrown on
// from here, after both have been joined.
int CBBLine::PhotoLineExtraction2_thread(float** xRows, float** yRows, int* counts, int& firstNum,
                                         int& secondNum, bool) {
    LibdewarpProfile profile("PhotoLineExtraction2_thread");
    const int smooth = iniInt("CURVEDLINE_SMOOTH", IniFile::SECTION_TRACE);
    const bool refine = iniInt("CURVEDLINE_REFINE", IniFile::SECTION_TRACE) != 0;
    const int W = iSmWidth, H = iSmHeight;
    if (pbyGray == nullptr || xRows == nullptr || yRows == nullptr || counts == nullptr || W < 1 || H < 1)
        DEWARP_PARAM_ERROR();

    // Segments of both halves.
    const int h = (W + 1) / 2;
    // LineDetector takes rows of exactly `width` bytes, so each half needs its own packed copy.
    // The left half gets the odd column: W = 7 splits into 4 and 3.
    std::vector<unsigned char> halves[2] = {std::vector<unsigned char>(size_t(h) * H),
                                            std::vector<unsigned char>(size_t(W - h) * H)};
    for (int y = 0; y < H; ++y) {
        const unsigned char* row = pbyGray + size_t(y) * W;
        std::memcpy(halves[0].data() + size_t(y) * h, row, size_t(h));
        std::memcpy(halves[1].data() + size_t(y) * (W - h), row + h, size_t(W - h));
    }
    lines* found[2] = {nullptr, nullptr};
    stLineThreadArg segmentArgs[2];
    for (int i = 0; i < 2; ++i) {
        // With W = 1 the right half is empty and goes in as null, which LineDetector refuses with
        // its parameter error.
        segmentArgs[i].pbyImg = halves[i].empty() ? nullptr : halves[i].data();
        segmentArgs[i].iWidth = i == 0 ? h : W - h;
        segmentArgs[i].iHeight = H;
        segmentArgs[i].ppLines = &found[i];
        segmentArgs[i].bCut = iContentMode != 0;
        segmentArgs[i].iIndex = i;
    }
    runPair(segmentArgs, linethread, "LineDetector()");
    // Ownership is taken before any exception is thrown on, so that the segments of a half that
    // succeeded are released when the other one failed.
    LinesPtr left(found[0]), right(found[1]);
    raiseFirst(segmentArgs);
    // Frees the pixel copies before the much larger variant buffers are allocated.
    halves[0] = {};
    halves[1] = {};

    // Built with new and new[] like the detector's own sets, because the same deleter releases it
    // through FreeLines.
    LinesPtr merged(new lines{0, nullptr});
    merged->iSegNum = left->iSegNum + right->iSegNum;
    merged->pSeg = new stLineSeg[size_t(std::max(merged->iSegNum, 1))];
    std::copy(left->pSeg, left->pSeg + left->iSegNum, merged->pSeg);
    for (int i = 0; i < right->iSegNum; ++i) {
        stLineSeg s = right->pSeg[i];
        // The right half was detected with its own column 0, so its x values move by h to become
        // page columns; y needs no change. With h = 400, x = 25 becomes 425.
        s.x1 += float(h);
        s.x2 += float(h);
        merged->pSeg[left->iSegNum + i] = s;
    }
    left.reset();
    right.reset();

    // Both groupings.
    std::unique_ptr<VariantBuffers> buffers[2] = {std::make_unique<VariantBuffers>(W, H, refine),
                                                  std::make_unique<VariantBuffers>(W, H, refine)};
    // The records take a pointer to a pointer, so this local must live until both groupings have
    // been joined.
    lines* shared = merged.get();
    stGroupThreadArg groupArgs[2];
    for (int i = 0; i < 2; ++i) {
        VariantBuffers& b = *buffers[i];
        stGroupThreadArg& a = groupArgs[i];
        a.bRefine = refine;
        a.pbyMask = b.mask.get();
        a.ppbyGapFlag = b.gapRows;
        a.iSmooth = smooth;
        a.psGradient = b.gradient.get();
        a.ppfSmoothY = b.smoothRows;
        a.iSpineX = int(ptSmSpine.x);
        a.bFirstVariant = i == 0;
        a.ppLines = &shared;
        a.iWidth = W;
        a.iHeight = H;
        a.pbyGray = pbyGray;
        a.pbyWork = b.work.data();
        a.ppiX = b.xRows;
        a.ppiY = b.yRows;
        a.piCount = b.lineCounts();
        a.iContentMode = iContentMode;
        a.bCut = iContentMode != 0;
    }
    runPair(groupArgs, GroupLines_thread, "LineGrouping()");
    raiseFirst(groupArgs);
    // The segments can go only now, as both threads were reading them until the join.
    merged.reset();

    // Onto the pages by the spine column.
    firstNum = secondNum = 0;
    // Lines of both variants go into the same page blocks, the first variant's before the
    // second's. Nothing is compared here, so a line found by both groupings appears twice.
    for (int v = 0; v < 2; ++v) {
        const VariantBuffers& b = *buffers[v];
        for (int i = 0; i < groupArgs[v].piLineNum; ++i) {
            const int n = groupArgs[v].piCount[i];
            if (n <= 0) continue;
            // The middle between the line's first and last column decides the page. With the spine
            // at 500, a line from 100 to 880 has its middle at 490 and goes to the first page.
            const int mid = int((b.xRows[i][0] + b.xRows[i][n - 1]) * 0.5);
            const bool first = mid < int(ptSmSpine.x);
            const int row = first ? firstNum : kSecondBlockRow + secondNum;
            // A row longer than iWidth is cut on the right, and counts gets the shortened length.
            const int kept = std::min(n, iWidth);
            for (int j = 0; j < kept; ++j) {
                xRows[row][j] = float(b.xRows[i][j]);
                yRows[row][j] = b.smoothRows[i][j];
            }
            counts[row] = kept;
            int& pageCount = first ? firstNum : secondNum;
            // At the limit the counter stands still, so further lines reuse the same row instead
            // of running on into the rows behind it.
            if (pageCount < kPageLines) ++pageCount;
        }
    }
    return kDone;
}

} // namespace dewarp
