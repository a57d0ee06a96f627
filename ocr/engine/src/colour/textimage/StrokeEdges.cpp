/*
 * Finds stroke edges in one or two grey planes and delivers them as a packed bit image, in most
 * forms with a label table. A plane passes through optional median smoothing, a Sobel operator
 * picked by flags, a threshold derived from Otsu, labelling and a small-component filter; with two
 * planes the second's smaller components are then ORed into the first's bits, which are labelled
 * again. EdgeImageOutThread can split smoothing and Sobel among threads, held down by the
 * engine-wide counter gPsd.edgeWorkers, which is read and changed under LockThreadData. Outputs
 * are nulled first and stay null on failure; on success the caller owns them.
 */
#include "colour/textimage/StrokeEdges.h"

#include "api/Engine.h"
#include "api/ThreadData.h"
#include "colour/textimage/TextImageBlocks.h"
#include "glyphread/Memory.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

extern "C" {
const int g_tb_black_pix_hist_size = 5;
const double g_tb_black_pix_hist_width_margin = 0.5;
const double g_tb_black_pix_hist_height_margin = 0.5;
}

namespace {

// 0x04 and 0x08 together select the edge operator, 0x10 turns on the median pass and 0x20 switches
// edgeThresholdOut to its gentler rule.
constexpr int kSobelS = 0x08;
constexpr int kEdgeOperatorBits = 0x0C;
constexpr int kMedian = 0x10;
constexpr int kRaisedLow = 0x20;

void release(void* p) {
    if (p) GR_FREE(p);
}

// The leftmost pixel sits in the top bit: x = 10 is byte 1, mask 0x20.
bool bitAt(const uint8_t* bits, int stride, int x, int y) {
    return (bits[size_t(y) * stride + (x >> 3)] & (0x80 >> (x & 7))) != 0;
}

int startLockResult(int rc) {
    return rc == 0 ? 0 : (rc == ENOMEM ? 1 : 14);
}

// Waits until the starting thread has set every record's worker count.
int passStartLock(EDGE_THREAD_ARG* arg) {
    // The lock is only a gate. threadedPass holds it while it creates workers, so a worker blocks
    // here until its count is final; unlocking at once lets the next one through.
    if (const int r = startLockResult(pthread_mutex_lock(arg->startLock))) return r;
    return startLockResult(pthread_mutex_unlock(arg->startLock));
}

// One slot per participant. A worker writes result into its own slot and threadedPass reads it
// only after joining that thread, so it needs no lock.
struct Job {
    EDGE_THREAD_ARG arg;
    int (*body)(EDGE_THREAD_ARG*);
    int result;
};

void* runJob(void* p) {
    auto* job = static_cast<Job*>(p);
    job->result = job->body(&job->arg);
    return nullptr;
}

// One pass over the rows, shared by the calling thread and up to n - 1 workers.
int threadedPass(int (*body)(EDGE_THREAD_ARG*), const uint8_t* src, int w, int h, uint8_t* smooth,
                 uint8_t* sobel, int flags, int n, int requested) {
    auto* jobs = static_cast<Job*>(GR_CALLOC(size_t(n), sizeof(Job)));
    auto* handles = static_cast<pthread_t*>(GR_CALLOC(size_t(n), sizeof(pthread_t)));
    if (!jobs || !handles) {
        release(jobs);
        release(handles);
        return 1;
    }
    pthread_mutex_t start;
    if (const int rc = pthread_mutex_init(&start, nullptr)) {
        GR_FREE(jobs);
        GR_FREE(handles);
        return startLockResult(rc);
    }
    // index and count are set again below, once it is known how many threads really started.
    for (int i = 0; i < n; ++i)
        jobs[i] = Job{{src, w, h, smooth, sobel, flags, i, 1, &start}, body, 0};
    // Held during the whole start-up, so that no worker reads count before it has been written.
    pthread_mutex_lock(&start);
    int result = LockThreadData();
    int started = 0;
    if (result == 0) {
        for (int attempt = 0; attempt < n - 1; ++attempt) {
            // Checked again because other callers may have started workers since n was worked out.
            // With 4 requested and one worker running elsewhere, n is 3 and two more are admitted,
            // which makes four with the calling thread.
            if (glyphread::gPsd.edgeWorkers + 1 >= requested) break;
            jobs[started].arg.index = started;
            // A failed start leaves started unchanged, so the next attempt reuses the slot and the
            // indices stay without gaps.
            if (pthread_create(&handles[started], nullptr, runJob, &jobs[started]) != 0) continue;
            ++glyphread::gPsd.edgeWorkers;
            ++started;
        }
        // The calling thread takes the next free index. Row y belongs to the participant with
        // (index + y) % count == 0, so the rows are covered exactly once even if no thread could
        // be started.
        Job& own = jobs[started];
        own.arg.index = started;
        for (int i = 0; i <= started; ++i)
            jobs[i].arg.count = started + 1;
        UnlockThreadData();
    }
    pthread_mutex_unlock(&start);
    if (result == 0) {
        result = body(&jobs[started].arg);
        // Started threads are joined even after an error, since they still use the buffers and
        // slots freed later. The first nonzero code wins, the calling thread's own before the
        // workers'.
        for (int i = 0; i < started; ++i) {
            const int joined = pthread_join(handles[i], nullptr);
            LockThreadData();
            --glyphread::gPsd.edgeWorkers;
            UnlockThreadData();
            const int r = joined ? 14 : jobs[i].result;
            if (result == 0) result = r;
        }
    }
    pthread_mutex_destroy(&start);
    GR_FREE(jobs);
    GR_FREE(handles);
    return result;
}

// Binarises, labels and filters an edge image (freed here); the filtered outputs go to the caller.
int edgeComponents(const uint8_t* plane, int w, int h, uint8_t* edge, int threshold, uint8_t** bits,
                   LB** table, uint16_t* count) {
    // Components of 2 to 20 pixels on the longer side survive only with more than 20 black pixels
    // or a range above 50, measured in plane and not in the edge image. Even with no component
    // left, bits and table are allocated and must be released.
    uint8_t* b = nullptr;
    const int rb = binarize_r(edge, w, h, threshold, &b);
    GR_FREE(edge);
    if (rb) return 1;
    LB* t = nullptr;
    uint16_t c = 0;
    if (const int r = labelBinaryImage(b, w, h, &t, &c)) {
        GR_FREE(b);
        return r;
    }
    const int r = rmsmllbl91(plane, b, w, h, t, c, 20, 50, bits, table, count, 1);
    GR_FREE(b);
    release(t);
    return r ? 1 : 0;
}

void clearOutputs(uint8_t** bits, LB** table, uint16_t* count) {
    *bits = nullptr;
    *table = nullptr;
    *count = 0;
}

using EdgeOut = int (*)(const uint8_t*, int, int, uint8_t**, LB**, uint16_t*, int, int);

// Both planes' components, the second's small ones merged into the first.
int edgeRectangle(EdgeOut out, const uint8_t* plane1, const uint8_t* plane2, int w, int h, int flags1,
                  int flags2, int extra, uint8_t** bits, LB** table, uint16_t* count) {
    // b1 is changed in place and becomes the result. Its table t1 is dropped, because added pixels
    // can join components and IntegrateLB labels the image afresh. The merged image is not
    // filtered again.
    clearOutputs(bits, table, count);
    uint8_t *b1 = nullptr, *b2 = nullptr;
    LB *t1 = nullptr, *t2 = nullptr;
    uint16_t c1 = 0, c2 = 0;
    if (const int r = out(plane1, w, h, &b1, &t1, &c1, flags1, extra)) return r;
    if (const int r = out(plane2, w, h, &b2, &t2, &c2, flags2, extra)) {
        GR_FREE(b1);
        release(t1);
        return r;
    }
    const int r = IntegrateLB(w, h, b1, b2, t2, c2, table, count);
    GR_FREE(b2);
    release(t1);
    release(t2);
    if (r) {
        GR_FREE(b1);
        return r;
    }
    *bits = b1;
    return 0;
}

} // namespace

extern "C" {

// With 0x20, 40 becomes 46 and 95 stays 95, as the tenth is cut to an integer. An all-zero edge
// image has Otsu 0 and gets 10, so no pixel turns black.
int edgeThresholdOut(int t, int flags) {
    if (flags & kRaisedLow) return t <= 99 ? t + int(float(100 - t) * 0.1f) : t;
    return std::max(t, 100);
}

// Not monotonic: 59 gives 60, 79 gives 89, 80 drops to 50 and 120 gives 100. The result is at
// least 50, so the zero border that EdgeImageOut2 keeps cannot turn black.
int edgeThresholdOut2(int t) {
    if (t < 60) return 60;
    if (t <= 79) return t + 10;
    if (t <= 119) return t - 30;
    return t - 20;
}

// 4 requested with 2 running gives 2, with 3 or more running 1. Fewer than 2 requested is passed
// through, which selects the unthreaded path.
int edgeWorkerCount(int requested, int running) {
    if (requested < 2 || running == 0) return requested;
    return requested - running < 2 ? 1 : requested - running;
}

int SmoothingMedianThread(EDGE_THREAD_ARG* arg) {
    if (const int r = passStartLock(arg)) return r;
    SmoothingMedianRows(arg->src, arg->w, arg->h, arg->smooth, arg->index, arg->count);
    return 0;
}

int SobelvThread(EDGE_THREAD_ARG* arg) {
    if (const int r = passStartLock(arg)) return r;
    return edgeRowsOperatorForFlags(arg->flags)(arg->src, arg->w, arg->h, arg->sobel, arg->index, arg->count);
}

void fillOuterEdgePixels(uint8_t* e, int w, int h) {
    // The operators leave the outer ring 0. Rows are copied before columns, so a corner ends with
    // its diagonal inner neighbour: e[0] gets the value of e[w + 1]. Along a dimension of 1 there
    // is nothing to copy from.
    if (h > 1) {
        std::memcpy(e, e + w, size_t(w));
        std::memcpy(e + size_t(h - 1) * w, e + size_t(h - 2) * w, size_t(w));
    }
    if (w > 1)
        for (int y = 0; y < h; ++y) {
            uint8_t* row = e + size_t(y) * w;
            row[0] = row[1];
            row[w - 1] = row[w - 2];
        }
}

int EdgeImageOutThread(const uint8_t* plane, int w, int h, uint8_t** bits, LB** table, uint16_t* count,
                       int flags, int workers) {
    clearOutputs(bits, table, count);
    if (const int r = LockThreadData()) return r;
    // Only an estimate once the lock is released; threadedPass tests the counter again before each
    // start.
    const int n = edgeWorkerCount(workers, glyphread::gPsd.edgeWorkers);
    UnlockThreadData();
    const size_t pixels = size_t(w) * size_t(h);
    uint8_t* smooth = nullptr;
    uint8_t* edge = nullptr;
    const uint8_t* src = plane;
    if (n >= 2 && pthread_available()) {
        if (flags & kMedian) {
            smooth = static_cast<uint8_t*>(GR_MALLOC(pixels ? pixels : 1));
            if (!smooth) return 1;
            // Smoothing has to be joined before the Sobel pass begins, because that pass reads the
            // rows above and below its own.
            if (const int r =
                    threadedPass(SmoothingMedianThread, plane, w, h, smooth, nullptr, flags, n, workers)) {
                GR_FREE(smooth);
                return r;
            }
            src = smooth;
        }
        // Four spare bytes as the one-thread Euclid form allocates.
        edge = static_cast<uint8_t*>(GR_CALLOC(pixels + 4, 1));
        if (!edge) {
            release(smooth);
            return 1;
        }
        if (const int r = threadedPass(SobelvThread, src, w, h, nullptr, edge, flags, n, workers)) {
            release(smooth);
            GR_FREE(edge);
            return r;
        }
    } else {
        if ((flags & kMedian) && SmoothingMedian(plane, w, h, &smooth)) return 1;
        if (smooth) src = smooth;
        uint64_t zero = 0;
        if (edgeOperatorForFlags(flags)(src, w, h, &edge, &zero)) {
            release(smooth);
            return 1;
        }
    }
    // Done before Otsu, so that the border enters the histogram with edge values instead of zeros.
    fillOuterEdgePixels(edge, w, h);
    release(smooth);
    const int t = edgeThresholdOut(threshold_otsu(edge, w, h, nullptr, nullptr), flags);
    return edgeComponents(plane, w, h, edge, t, bits, table, count);
}

int EdgeImageOut(const uint8_t* plane, int w, int h, uint8_t** bits, LB** table, uint16_t* count, int flags) {
    return EdgeImageOutThread(plane, w, h, bits, table, count, flags, 1);
}

int EdgeImageOut2(const uint8_t* plane, int w, int h, uint8_t** bits, LB** table, uint16_t* count, int flags,
                  int paintOut) {
    clearOutputs(bits, table, count);
    uint8_t* smooth = nullptr;
    if ((flags & kMedian) && SmoothingMedian(plane, w, h, &smooth)) return 1;
    uint8_t* edge = nullptr;
    uint64_t zero = 0;
    const int re = edgeOperatorForFlags(flags)(smooth ? smooth : plane, w, h, &edge, &zero);
    release(smooth);
    if (re) return 1;
    const int t = edgeThresholdOut2(threshold_otsu(edge, w, h, nullptr, nullptr));
    if (const int r = edgeComponents(plane, w, h, edge, t, bits, table, count)) return r;
    if (!paintOut) return 0;
    bool excess = false;
    for (int i = 0; i < *count && !excess; ++i) {
        const LB& l = (*table)[i];
        // In an image 400 wide, a component of more than 300 columns triggers the border painting.
        excess = double(l.xe - l.xs + 1) > 0.75 * w || double(l.ye - l.ys + 1) > 0.75 * h;
    }
    if (!excess) return 0;
    // The bits are taken over before the outputs are cleared. Painting changes the components, so
    // the old table is discarded and labelling and filtering run once more; an error from here on
    // leaves the outputs null.
    uint8_t* painted = *bits;
    PaintOutBlackExcessLine(painted, w, h);
    GR_FREE(*table);
    clearOutputs(bits, table, count);
    LB* t2 = nullptr;
    uint16_t c2 = 0;
    if (const int r = labelBinaryImage(painted, w, h, &t2, &c2)) {
        GR_FREE(painted);
        return r;
    }
    const int r = rmsmllbl91(plane, painted, w, h, t2, c2, 20, 50, bits, table, count, 1);
    GR_FREE(painted);
    release(t2);
    return r ? 1 : 0;
}

int EdgeImage(const uint8_t* plane, int w, int h, uint8_t** bits, int variant) {
    *bits = nullptr;
    uint8_t* edge = nullptr;
    uint64_t zero = 0;
    if ((variant == 1 ? sobelv_s : sobelv_s2)(plane, w, h, &edge, &zero)) return 1;
    const int t = std::max(threshold_otsu(edge, w, h, nullptr, nullptr), 100);
    LB* table = nullptr;
    uint16_t count = 0;
    const int r = edgeComponents(plane, w, h, edge, t, bits, &table, &count);
    release(table);
    return r;
}

int EdgeImage2(const uint8_t* plane, int w, int h, uint8_t** bits1, uint8_t** bits2) {
    *bits1 = *bits2 = nullptr;
    uint8_t *plain = nullptr, *suppressed = nullptr;
    if (sobelv_s3(plane, w, h, &plain, &suppressed)) return 1;
    // The suppressed image is only binarised and keeps its specks; the plain one goes on to
    // labelling and filtering. If that later step fails, bits2 is freed again so that both outputs
    // are null.
    const int t2 = std::max(threshold_otsu(suppressed, w, h, nullptr, nullptr), 100);
    const int r2 = binarize_r(suppressed, w, h, t2, bits2);
    GR_FREE(suppressed);
    if (r2) {
        GR_FREE(plain);
        return 1;
    }
    const int t1 = std::max(threshold_otsu(plain, w, h, nullptr, nullptr), 100);
    LB* table = nullptr;
    uint16_t count = 0;
    const int r = edgeComponents(plane, w, h, plain, t1, bits1, &table, &count);
    release(table);
    if (r) {
        GR_FREE(*bits2);
        *bits2 = nullptr;
    }
    return r;
}

int IntegrateLB(int w, int h, uint8_t* bits1, const uint8_t* bits2, const LB* table2, uint16_t count2,
                LB** table, uint16_t* count) {
    const int stride = (w + 7) / 8;
    for (int k = 0; k < count2; ++k) {
        const LB& l = table2[k];
        // Coordinates are inclusive: a difference of 99 is a width of 100 and passes, 101 is
        // skipped.
        if (l.xe - l.xs > 99 || l.ye - l.ys > 99) continue;
        // Black pixels in the rectangle are taken whichever component they belong to, so part of a
        // skipped larger one may come along. Rectangles are not clipped and must lie inside the
        // image.
        for (int y = l.ys; y <= l.ye; ++y)
            for (int x = l.xs; x <= l.xe; ++x)
                if (bitAt(bits2, stride, x, y))
                    bits1[size_t(y) * stride + (x >> 3)] |= uint8_t(0x80 >> (x & 7));
    }
    return labelBinaryImage(bits1, w, h, table, count);
}

void PaintOutBlackExcessLine(uint8_t* bits, int w, int h) {
    const int s = g_tb_black_pix_hist_size;
    const int rows = std::min(s, h), cols = std::min(s, w);
    auto* top = static_cast<int*>(GR_CALLOC(size_t(s), sizeof(int)));
    auto* bottom = static_cast<int*>(GR_CALLOC(size_t(s), sizeof(int)));
    auto* left = static_cast<int*>(GR_CALLOC(size_t(s), sizeof(int)));
    auto* right = static_cast<int*>(GR_CALLOC(size_t(s), sizeof(int)));
    const int stride = (w + 7) / 8;
    // Without memory for the four histograms the image stays as it is and no code is reported.
    if (top && bottom && left && right) {
        for (int i = 0; i < rows; ++i)
            for (int x = 0; x < w; ++x) {
                top[i] += bitAt(bits, stride, x, i);
                bottom[i] += bitAt(bits, stride, x, h - 1 - i);
            }
        for (int i = 0; i < cols; ++i)
            for (int y = 0; y < h; ++y) {
                left[i] += bitAt(bits, stride, i, y);
                right[i] += bitAt(bits, stride, w - 1 - i, y);
            }
        auto clear = [&](int x, int y) {
            bits[size_t(y) * stride + (x >> 3)] &= uint8_t(~(0x80 >> (x & 7)));
        };
        // Counting is complete before anything is cleared, so a removed row does not lower the
        // column counts. The test is strict: of 400 pixels in a row, 200 black ones stay and 201
        // are cleared.
        for (int i = 0; i < rows; ++i) {
            if (top[i] > g_tb_black_pix_hist_width_margin * w)
                for (int x = 0; x < w; ++x)
                    clear(x, i);
            if (bottom[i] > g_tb_black_pix_hist_width_margin * w)
                for (int x = 0; x < w; ++x)
                    clear(x, h - 1 - i);
        }
        for (int i = 0; i < cols; ++i) {
            if (left[i] > g_tb_black_pix_hist_height_margin * h)
                for (int y = 0; y < h; ++y)
                    clear(i, y);
            if (right[i] > g_tb_black_pix_hist_height_margin * h)
                for (int y = 0; y < h; ++y)
                    clear(w - 1 - i, y);
        }
    }
    release(top);
    release(bottom);
    release(left);
    release(right);
}

int EdgeRectangleThread(const uint8_t* plane1, const uint8_t* plane2, int w, int h, uint8_t** bits,
                        LB** table, uint16_t* count, int flags, int workers) {
    // Plane 1 always gets 0x08, so 0x04 decides between sobelv_Euclid and sobelv_s. In plane 2's
    // flags 0x08 replaces both operator bits; the median and threshold flags apply to both planes.
    return edgeRectangle(EdgeImageOutThread, plane1, plane2, w, h, flags | kSobelS,
                         (flags & ~kEdgeOperatorBits) | kSobelS, workers, bits, table, count);
}

int EdgeRectangle(const uint8_t* plane1, const uint8_t* plane2, int w, int h, uint8_t** bits, LB** table,
                  uint16_t* count, int flags) {
    return EdgeRectangleThread(plane1, plane2, w, h, bits, table, count, flags, 1);
}

int EdgeRectangle2(const uint8_t* plane1, const uint8_t* plane2, int w, int h, uint8_t** bits, LB** table,
                   uint16_t* count, int flags, int paintOut) {
    // Plane 1 keeps the operator its flags select. Plane 2 gets 0x08 added and so uses sobelv_s,
    // or sobelv_Euclid when 0x04 is set.
    return edgeRectangle(EdgeImageOut2, plane1, plane2, w, h, flags, flags | kSobelS, paintOut, bits, table,
                         count);
}

} // extern "C"
