// Several documents on one sheet-fed page: rough boxes are peeled off the outline point lists of the
// reduced page one at a time, widened halfway to their neighbours, and each is searched on its own by
// the single-document search; failed documents are dropped and the rest sorted from the top.
#include "CropDumps.h"
#include "CropLib.h"
#include "CropLog.h"
#include "DocPos.h"
#include "DocPosPlan.h"
#include "EdgeSearch.h"
#include "Internal.h"
#include "SideRefine.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <optional>

namespace qvfw::crop {
namespace {

constexpr const char kSrc[] = "MultiDocPos.cpp";
// Larger than the coordinates of the reduced page, so a missing left or top edge compares as lying
// beyond any box. FindBox uses this to treat empty rows and columns as the end of a document.
constexpr int64_t kNoEdge = 65535; // marker of a left or top entry without an edge
constexpr int64_t kNoEdgeEnd = -1; // marker of a right or bottom entry without an edge

// Inclusive pixel positions in the reduced page, rows downward. Equality lets FindBoxes notice
// that the search has found the same box again.
struct Box {
    int64_t left, top, right, bottom;
    bool operator==(const Box&) const = default;
};

// Boxes as positions (rows not negated) for the dumps.
void DumpBoxes(const KELVAIMG* img, const std::vector<Box>& boxes, const char* name) {
    if (!DumpsOn()) return;
    std::vector<KELVADOCPOS> pos(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Box& b = boxes[i];
        pos[i].ptUL = {b.left, b.top}, pos[i].ptDL = {b.left, b.bottom};
        pos[i].ptDR = {b.right, b.bottom}, pos[i].ptUR = {b.right, b.top};
    }
    LogImageMultiPoint(img, pos.data(), int32_t(pos.size()), false, name);
}

// Must equal the fine step of the Finch scans (7 pixels at 100 dpi), since the merges below match
// points to grid rows and columns by exact position.
int32_t TwoMm(const KELVAIMG* img) {
    return int32_t(img->nXReso * 2 / 25.4);
}

// Sets the global switches read by later stages and decides whether the page needs a half turn:
// models 1 and 4 on the front side, model 2 on both sides, the others not at all. Model 1 also
// overwrites dSensorPosX in the caller's info.
void SetMultiModelSwitches(const KELVAIMG* page, KELVAGDPINFO* info, bool* turned) {
    gdbCheckOVS = page->nYReso / 25.4;
    gbCheckOVS = true;
    gbReso100dpi = true;
    const int64_t model = info->lScannerModel;
    const bool front = info->lScanSide == 0;
    *turned = false;
    if (model == 1) {
        gbTatesujiJudge = true, gbFreeSet = false, gnYokoSuji = 0, gbTekari = false;
        info->dSensorPosX = front ? 118.4 : 101.6;
        *turned = front;
    } else if (model == 2) {
        // Model 4 is tested before the general branch for 3 and above because it alone switches
        // gbCheckOVS off again; values of 0 and below fall to the last branch.
        gbTatesujiJudge = true, gbFreeSet = true, gnYokoSuji = 2, gbTekari = true;
        *turned = true;
    } else if (model == 4) {
        gbTatesujiJudge = true, gbFreeSet = false, gnYokoSuji = 1, gbTekari = false;
        gbCheckOVS = false;
        *turned = front;
    } else if (model >= 3) {
        gbTatesujiJudge = true, gbFreeSet = false, gnYokoSuji = 1, gbTekari = false;
    } else {
        gbTatesujiJudge = false, gbFreeSet = false, gnYokoSuji = 0, gbTekari = false;
    }
}

// Grid rows (or columns) of the multi lists inside [start, end): every 2 mm, from 2 mm at the border.
template <typename F> void ForGrid(int32_t start, int32_t end, int32_t g, F&& f) {
    // The grid formula matches FirstScan in the edge search, so a partial rectangle visits a
    // subset of the rows or columns visited for the whole page.
    if (g <= 0) return;
    for (int32_t r = start == 0 ? g : (start + g - 1) / g * g; r < end; r += g)
        f(r);
}

// Builds a list with exactly one left and one right entry per grid row, using markers where no
// edge was found. This fixed shape is what lets Update replace entries from a later partial search
// by walking both lists once.
int32_t GetEdgeH_ForMulti(const KELVAIMG* img, const MarginData& m, PointList* out) {
    out->clear();
    PointList tmp;
    if (Finch_GetEdgeH(img, m, false, &tmp) != 0) {
        LogError(kSrc, __LINE__, "Func:Finch_GetEdgeH");
        return kKelvaErrMemory;
    }
    if (GetEdgeH2(img, &tmp) != 0) {
        LogError(kSrc, __LINE__, "Func:GetEdgeH2");
        return kKelvaErrMemory;
    }
    // Entries for the first and last page rows are added whatever the rectangle is. They frame
    // every list, so FindBox always has empty rows to close a box against.
    out->push_back({kNoEdge, 0, kSideLeft});
    out->push_back({kNoEdgeEnd, 0, kSideRight});
    // Merge by position: the points arrive by row with left before right, so next only moves
    // forward. A side without a point on row r gets its marker.
    size_t next = 0;
    ForGrid(img->nStartY, std::min(img->nEndY, img->nHeight - 2), TwoMm(img), [&](int32_t r) {
        for (int64_t side : {kSideLeft, kSideRight}) {
            if (next < tmp.size() && tmp[next].y == r && tmp[next].side == side)
                out->push_back(tmp[next++]);
            else
                out->push_back({side == kSideLeft ? kNoEdge : kNoEdgeEnd, r, side});
        }
        // Drops points left over on or before this row; otherwise one unmatched point would block
        // the merge and turn every later row into markers.
        while (next < tmp.size() && tmp[next].y <= r)
            ++next;
    });
    out->push_back({kNoEdge, img->nHeight - 1, kSideLeft});
    out->push_back({kNoEdgeEnd, img->nHeight - 1, kSideRight});
    return 0;
}

// The column counterpart of GetEdgeH_ForMulti, with one top and one bottom entry per grid column.
// It also needs the row list, whose side points tell Finch_RmvEdgeV where the document lies.
int32_t GetEdgeV_ForMulti(const KELVAIMG* img, const MarginData& m, const PointList& hlist, PointList* out) {
    out->clear();
    PointList tmp, sides;
    // Markers are left out because 65535 and -1 would distort the median side columns that
    // Finch_RmvEdgeV computes.
    for (const EDGEPOINT& p : hlist)
        if (p.x != kNoEdge && p.x != kNoEdgeEnd) sides.push_back(p);
    if (Finch_GetEdgeV(img, m, false, &tmp) != 0) {
        LogError(kSrc, __LINE__, "Func:Finch_GetEdgeV");
        return kKelvaErrMemory;
    }
    Finch_RmvEdgeV(img, false, &tmp, sides);
    if (GetEdgeV2(img, &tmp, false) != 0) {
        LogError(kSrc, __LINE__, "Func:GetEdgeV2");
        return kKelvaErrMemory;
    }
    out->push_back({0, kNoEdge, kSideTop});
    out->push_back({0, kNoEdgeEnd, kSideBottom});
    size_t next = 0;
    ForGrid(img->nStartX, std::min(img->nEndX, img->nWidth - 2), TwoMm(img), [&](int32_t c) {
        for (int64_t side : {kSideTop, kSideBottom}) {
            if (next < tmp.size() && tmp[next].x == c && tmp[next].side == side)
                out->push_back(tmp[next++]);
            else
                out->push_back({c, side == kSideTop ? kNoEdge : kNoEdgeEnd, side});
        }
        while (next < tmp.size() && tmp[next].x <= c)
            ++next;
    });
    out->push_back({img->nWidth - 1, kNoEdge, kSideTop});
    out->push_back({img->nWidth - 1, kNoEdgeEnd, kSideBottom});
    return 0;
}

// One box from the left entries L and the top entries T; left keeps its value when the box's left
// cannot be found.
bool FindBox(PointList L, PointList T, Box* box, int64_t* left) {
    // Both lists are copies because they are reversed further down. Without a real left edge or a
    // real top edge there is no document left to box.
    const auto a = std::find_if(L.begin(), L.end(), [](const EDGEPOINT& p) { return p.x != kNoEdge; });
    const auto b = std::find_if(T.begin(), T.end(), [](const EDGEPOINT& p) { return p.y != kNoEdge; });
    if (a == L.end() || b == T.end()) return false;
    int64_t minLx = kNoEdge, minTy = kNoEdge;
    const EDGEPOINT *I = nullptr, *K = nullptr;
    // Looks for a row i and column k just past a document: at row i the left edge is right of
    // column k or missing, and in column k the top edge is below row i or missing. Document edges
    // must already have been seen left of k and above i.
    for (auto i = a; i != L.end() && K == nullptr; ++i) {
        minLx = std::min(minLx, i->x);
        for (auto k = b; k != T.end(); ++k) {
            const bool candidate = k->x < i->x && i->y < k->y && k->x >= minLx && minTy <= i->y;
            // The minimum is updated after the candidate test, so the first pass judges a column
            // only by the tops before it. It is not reset for later rows.
            minTy = std::min(minTy, k->y);
            if (!candidate) continue;
            int countL = 0, countT = 0;
            for (auto l = a; l != L.end() && l->y < i->y && countL < 3; ++l)
                countL += l->x < k->x;
            for (auto t = b; t != T.end() && t->x < k->x; ++t)
                countT += t->y < i->y;
            // At least three rows above and three columns to the left must belong to the document,
            // so a few stray points cannot form a box.
            if (countT > 2 && countL >= 3) {
                I = &*i, K = &*k;
                break;
            }
        }
    }
    if (K == nullptr) return false;
    // These are the first grid positions beyond the document. With left edges on rows 7 to 98, top
    // edges in columns 7 to 70 and a grid of 7, the box ends at right 77 and bottom 105.
    box->right = K->x, box->bottom = I->y;
    const int64_t firstY = L.front().y;
    // Reversed so that the searches below meet the nearest row above the bottom and the nearest
    // column left of the right side first.
    if (L.size() >= 2) std::reverse(L.begin(), L.end());
    if (T.size() >= 2) std::reverse(T.begin(), T.end());
    box->top = firstY;
    box->left = *left;
    // The top is the closest row above the bottom whose left edge lies beyond the box or is
    // missing; the left is the closest column whose top edge lies below the box or is missing. In
    // the example only the border entries qualify, which gives top 0 and left 0.
    for (const EDGEPOINT& P : L) {
        if (!(P.y < box->bottom && P.x > box->right)) continue;
        const auto Q = std::find_if(
            T.begin(), T.end(), [&](const EDGEPOINT& q) { return q.x < box->right && q.y > box->bottom; });
        if (Q == T.end()) continue;
        box->top = P.y, box->left = Q->x;
        break;
    }
    *left = box->left;
    return true;
}

// Entries of list that match the next entry of fresh (same side and row or column) take its position.
void Update(PointList* list, const PointList& fresh, bool rows) {
    // Relies on fresh being an ordered subset of the list's positions: an entry without a partner
    // is passed over while j waits. Markers are copied too, and that is how the edges of a
    // document already boxed disappear from the list.
    size_t j = 0;
    for (EDGEPOINT& e : *list) {
        if (j >= fresh.size()) break;
        const EDGEPOINT& n = fresh[j];
        if (e.side != n.side || (rows ? e.y != n.y : e.x != n.x)) continue;
        (rows ? e.x : e.y) = rows ? n.x : n.y;
        ++j;
    }
}

void SetRect(KELVAIMG* img, int64_t left, int64_t top, int64_t right, int64_t bottom) {
    img->nStartX = int32_t(left), img->nStartY = int32_t(top), img->nEndX = int32_t(right),
    img->nEndY = int32_t(bottom);
}

void WholeRect(KELVAIMG* img) {
    SetRect(img, 0, 0, img->nWidth - 1, img->nHeight - 1);
}

// Widens every box by the margin limit, but only halfway to a neighbour; the bottom margin is kept
// in millimetres.
void SetAreaOvs(const KELVAIMG* img, double limitMm, std::vector<Box>* boxes, std::vector<double>* marginMm) {
    // Boxes are widened in place, one after another, so a later box measures its gap to a
    // neighbour that has already grown. With a gap of 20 and a limit of 19, the first takes 10 and
    // the second 5, and they do not meet.
    const auto m = int64_t(limitMm / 25.4 * img->nXReso);
    marginMm->assign(boxes->size(), 0);
    for (size_t j = 0; j < boxes->size(); ++j) {
        Box& J = (*boxes)[j];
        int64_t mt = m, mb = m, ml = m, mr = m;
        for (size_t k = 0; k < boxes->size(); ++k) {
            if (k == j) continue;
            const Box& K = (*boxes)[k];
            // Only boxes that share columns limit the top and bottom, and only boxes that share
            // rows limit the left and right. Boxes that overlap each other set no limit.
            if (J.left < K.right && K.left < J.right) {
                if (J.top >= K.bottom) mt = std::min(mt, (J.top - K.bottom) / 2);
                if (K.top >= J.bottom) mb = std::min(mb, (K.top - J.bottom) / 2);
            }
            if (J.top < K.bottom && K.top < J.bottom) {
                if (K.left >= J.right) mr = std::min(mr, (K.left - J.right) / 2);
                if (J.left >= K.right) ml = std::min(ml, (J.left - K.right) / 2);
            }
        }
        J.left = std::max<int64_t>(0, J.left - ml);
        J.top = std::max<int64_t>(0, J.top - mt);
        J.right = std::min<int64_t>(img->nWidth - 1, J.right + mr);
        J.bottom = std::min<int64_t>(img->nHeight - 1, J.bottom + mb);
        (*marginMm)[j] = double(mb) * 25.4 / img->nXReso;
    }
}

// Repeats three steps: take one box, search again to its right and below it, and write the results
// over its edges so the next document becomes visible. It moves the rectangle of mini during the
// work and opens it to the whole page again at the normal end.
int32_t FindBoxes(KELVAIMG* mini, const MarginData& m, std::vector<Box>* boxes) {
    PointList H, V;
    WholeRect(mini);
    LogTimeStart(kSrc, __LINE__, "Multi First GetEdge", 3);
    if (GetEdgeH_ForMulti(mini, m, &H) != 0) return kKelvaErrMemory;
    if (GetEdgeV_ForMulti(mini, m, H, &V) != 0) return kKelvaErrMemory;
    LogTimeEnd(kSrc, __LINE__, "Multi First GetEdge", 3);
    LogImageEdge(mini, &H, &V, nullptr, nullptr, "SM01_00_GetEdge.bmp");
    const auto five = int64_t(mini->nXReso * 5 / 25.4), two = int64_t(mini->nXReso * 2 / 25.4);
    const auto fiveY = int64_t(mini->nYReso * 5 / 25.4), twoY = int64_t(mini->nYReso * 2 / 25.4);
    // Kept across passes, so FindBox can fall back on the left side of the previous box.
    int64_t left = 0;
    std::optional<Box> previous;
    while (!V.empty()) {
        PointList L, T;
        for (const EDGEPOINT& p : H)
            if (p.side == kSideLeft) L.push_back(p);
        for (const EDGEPOINT& p : V)
            if (p.side == kSideTop) T.push_back(p);
        Box box{};
        if (!FindBox(L, T, &box, &left)) break;
        // The same box twice means the last update removed nothing, and going on would loop
        // forever. The second limit keeps the number of documents within kKelvaMaxDocs.
        if ((previous && *previous == box) || boxes->size() >= size_t(kKelvaMaxDocs)) break;
        boxes->push_back(box);
        DumpBoxes(mini, *boxes, "SM01_01_GetPartArea.bmp");
        previous = box;

        // Gap to skip beside the box so its own right edge is not found again: half the way to the
        // next column with a top edge above the box's bottom, held between 2 and 5 mm. At 100 dpi
        // a distance of 28 gives 14, and a distance of 7 gives the minimum of 7.
        int64_t mr = five;
        for (const EDGEPOINT& t : T)
            if (t.x > box.right && t.y < box.bottom) {
                mr = std::max(two, std::min((t.x - box.right) / 2, five));
                break;
            }
        LogTimeStart(kSrc, __LINE__, "Multi Second GetEdge", 3);
        PointList fresh;
        // Searches only the box's rows, from the gap to the right page border. The left edges of
        // this document in H are thereby replaced by those of the next one beside it, or by
        // markers.
        SetRect(mini, std::min<int64_t>(box.right + mr, mini->nWidth - 1), box.top, mini->nWidth - 1,
                box.bottom);
        if (int32_t r = GetEdgeH_ForMulti(mini, m, &fresh); r != 0 && r != kKelvaErrNoEdge) return r;
        Update(&H, fresh, true);
        if (H.empty()) break;

        // The same gap rule downward, with the next left edge below the box as the neighbour.
        int64_t mb = fiveY;
        for (const EDGEPOINT& l : L)
            if (l.x < box.right && l.y > box.bottom) {
                mb = std::max(twoY, std::min((l.y - box.bottom) / 2, fiveY));
                break;
            }
        // Searches only the box's columns below the gap, so its top edges give way to those of the
        // next document underneath. This comes after the update of H because the side points are
        // taken from H.
        SetRect(mini, box.left, std::min<int64_t>(box.bottom + mb, mini->nHeight - 1), box.right,
                mini->nHeight - 1);
        if (int32_t r = GetEdgeV_ForMulti(mini, m, H, &fresh); r != 0 && r != kKelvaErrNoEdge) return r;
        Update(&V, fresh, false);
        // The closing line of this section repeats its opening text.
        if (g_iLogMode > 3) LogWrite("[TIME_E]", kSrc, __LINE__, "Multi Second GetEdge START");
        LogImageEdge(mini, &H, &V, nullptr, nullptr, "SM01_02_UpdateEdge.bmp");
    }
    WholeRect(mini);
    return 0;
}

// Makes a view rather than a copy: it shares the parent's pixels and line stride, so it must not
// outlive them or be freed. The corners are inclusive.
KELVAIMG SubImage(const KELVAIMG* img, int64_t left, int64_t top, int64_t right, int64_t bottom) {
    KELVAIMG sub = *img;
    const int32_t bpp = img->nDepth == 24 ? 3 : 1;
    sub.pData = img->pData + size_t(top) * img->nLineBytes + size_t(left) * bpp;
    sub.nWidth = int32_t(right - left + 1);
    sub.nHeight = int32_t(bottom - top + 1);
    // The last row counts only its visible bytes, since a full stride from a shifted start would
    // run past the parent's buffer.
    sub.nImageSize = sub.nLineBytes * (sub.nHeight - 1) + sub.nWidth * bpp;
    WholeRect(&sub);
    return sub;
}

} // namespace

namespace {

int32_t MultiDocPos(KELVAIMG* page, KELVAGDPINFO* info, KELVAMULTIDOCPOS* out);

} // namespace

int32_t GetMultiDocPos(KELVAIMG* page, KELVAGDPINFO* info, KELVAMULTIDOCPOS* out) {
    if (CheckDocPageSize(page) != 0) return kKelvaErrSmallImage;
    // Failures for memory after the half turn are caught inside, where the page is turned back.
    try {
        return MultiDocPos(page, info, out);
    } catch (const std::bad_alloc&) {
        LogError(kSrc, __LINE__, "MemoryAllocate");
        return kKelvaErrMemory;
    }
}

namespace {

// Finds the boxes on a reduced copy in the page's original direction, turns page, copy and boxes
// if the model needs it, searches each box, and turns everything back. The out record is filled
// only when at least one document succeeds.
int32_t MultiDocPos(KELVAIMG* page, KELVAGDPINFO* info, KELVAMULTIDOCPOS* out) {
    if (CheckDocPageSize(page) != 0) return kKelvaErrSmallImage;
    bool turned = false;
    SetMultiModelSwitches(page, info, &turned);
    KELVAIMG mini{};
    mini.nDepth = page->nDepth;
    mini.nXReso = mini.nYReso = 100;
    const bool finch = page->nXReso == 150 && page->nYReso == 150;
    LogTimeStart(kSrc, __LINE__, "GetMiniImg");
    const int32_t mr = finch ? Finch_GetMiniImg(page, &mini) : GetMiniImg(page, &mini);
    LogTimeEnd(kSrc, __LINE__, "GetMiniImg");
    if (int32_t r = mr) {
        LogError(kSrc, __LINE__, "Func:GetMiniImg");
        return r;
    }
    // Frees the reduced pixels on every way out from here, early returns included. It holds the
    // pointer taken now, so the buffer has to stay in place.
    struct Free {
        uint8_t* p;
        ~Free() { std::free(p); }
    } freeMini{mini.pData};
    LogImage(&mini, "SM00_01_GetMiniImg.bmp");
    // Must come before the margin profiles are taken, so that margins and page are compared on the
    // same brightness scale.
    if (info->ucGammaInfo == 1) {
        LogTimeStart(kSrc, __LINE__, "DoInvGamma");
        DoInvGamma(&mini);
        LogTimeEnd(kSrc, __LINE__, "DoInvGamma");
        LogImage(&mini, "SM00_02_DoInvGamma.bmp");
    }

    MarginData margins;
    std::vector<Box> boxes;
    try {
        WholeRect(&mini);
        LogTimeStart(kSrc, __LINE__, "_GetDocProcArea");
        LogTimeStart(kSrc, __LINE__, "Finch_MakeStdData", 3);
        Finch_MakeStdData(&mini, &margins);
        LogTimeEnd(kSrc, __LINE__, "Finch_MakeStdData", 3);
        LogTimeStart(kSrc, __LINE__, "GetPartArea", 3);
        const int32_t r = FindBoxes(&mini, margins, &boxes);
        LogTimeEnd(kSrc, __LINE__, "GetPartArea", 3);
        if (r != 0) return r;
    } catch (const std::bad_alloc&) {
        LogError(kSrc, __LINE__, "MemoryAllocate");
        return kKelvaErrMemory;
    }
    // Boxes under 20 mm in either direction are dropped, 79 pixels at 100 dpi. This is measured
    // before widening, which would otherwise let small ones pass.
    const int32_t minW = int32_t(mini.nXReso * 20 / 25.4 + 0.5),
                  minH = int32_t(mini.nYReso * 20 / 25.4 + 0.5);
    std::erase_if(boxes, [&](const Box& b) { return b.right - b.left < minW || b.bottom - b.top < minH; });
    DumpBoxes(&mini, boxes, "SM01_03_GetPartArea.bmp");
    // Holds the border flags of each box at first; a box whose search fails has them replaced by
    // its error code. The index is shared with boxes, marginMm and found.
    std::vector<int32_t> condition(boxes.size(), 0);
    LogTimeStart(kSrc, __LINE__, "ChkDocShort", 3);
    // Has to run before the boxes are widened, because widening can push a box onto the page
    // border, and before the half turn, because the margin profiles are not turned.
    for (size_t k = 0; k < boxes.size(); ++k) {
        SetRect(&mini, boxes[k].left, boxes[k].top, boxes[k].right, boxes[k].bottom);
        Finch_ChkDocShort(&mini, margins, &condition[k]);
    }
    LogTimeEnd(kSrc, __LINE__, "ChkDocShort", 3);
    WholeRect(&mini);
    std::vector<double> marginMm;
    LogTimeStart(kSrc, __LINE__, "SetAreaOvs", 3);
    // At this point dSensorPosY is the widening limit in millimetres; the search loop later
    // overwrites it with the margin of each box.
    SetAreaOvs(&mini, info->dSensorPosY, &boxes, &marginMm);
    LogTimeEnd(kSrc, __LINE__, "SetAreaOvs", 3);
    LogTimeEnd(kSrc, __LINE__, "_GetDocProcArea");
    DumpBoxes(&mini, boxes, "SM00_10_GetDocProcArea.bmp");

    std::vector<KELVADOCPOS> found(boxes.size());
    if (turned) {
        // Mirrors the sensor position together with the page; the 118.4 set for model 1 becomes
        // 101.6.
        info->dSensorPosX = 220 - info->dSensorPosX;
        LogTimeStart(kSrc, __LINE__, "GetRotationS");
        // Page and reduced copy are turned together, since every box is cut from both with the
        // same coordinates.
        rotation180(page);
        rotation180(&mini);
        for (size_t k = 0; k < boxes.size(); ++k) {
            rotation180_CondFlag(&condition[k]);
            KELVADOCPOS p{};
            p.ptUL = {boxes[k].left, boxes[k].top}, p.ptDR = {boxes[k].right, boxes[k].bottom};
            p.ptDL = {boxes[k].left, boxes[k].bottom}, p.ptUR = {boxes[k].right, boxes[k].top};
            rotation180_pt4(&p, &mini, false);
            boxes[k] = {p.ptUL.x, p.ptUL.y, p.ptDR.x, p.ptDR.y};
        }
        LogTimeEnd(kSrc, __LINE__, "GetRotationS");
        LogImage(page, "SM00_00_GetRotationS.bmp");
        DumpBoxes(&mini, boxes, "SM00_11_GetDocProcArea.bmp");
    }
    // Factors from reduced to page pixels: a 300 dpi page over a 100 dpi copy gives 3, and the 150
    // dpi path gives 1.5.
    double fx = 1, fy = 1;
    if (finch) {
        fx = 150.0 / mini.nXReso, fy = 150.0 / mini.nYReso;
    } else {
        fx = page->nXReso / mini.nXReso, fy = page->nYReso / mini.nYReso;
    }
    LogTimeStart(kSrc, __LINE__, "_GetDocPos");
    int32_t result = 0;
    for (size_t k = 0; k < boxes.size() && result == 0; ++k) {
        Box b = boxes[k];
        b.left = std::clamp<int64_t>(b.left, 0, mini.nWidth - 1),
        b.right = std::clamp<int64_t>(b.right, 0, mini.nWidth - 1);
        b.top = std::clamp<int64_t>(b.top, 0, mini.nHeight - 1),
        b.bottom = std::clamp<int64_t>(b.bottom, 0, mini.nHeight - 1);
        // Truncated to page pixels, with the far corner held inside the page. A left of 11 at
        // factor 1.5 becomes 16.
        const auto L = int64_t(double(b.left) * fx), T = int64_t(double(b.top) * fy);
        const int64_t R = std::min<int64_t>(int64_t(double(b.right) * fx), page->nWidth - 1);
        const int64_t B = std::min<int64_t>(int64_t(double(b.bottom) * fy), page->nHeight - 1);
        KELVAIMG full = SubImage(page, L, T, R, B);
        KELVAIMG small = SubImage(&mini, b.left, b.top, b.right, b.bottom);
        info->dSensorPosY = marginMm[k];
        g_GdpInfo |= 0x10000000;
        int32_t r = 0;
        try {
            r = _GetDocPos(&full, &small, info, &found[k]);
            // The second search is tried only when g_DoGetDoc2 is on and the first ended with one
            // of these two codes; it writes into the same found entry.
            if (g_DoGetDoc2 != 0 && (r == kKelvaErrFewEdges || r == kKelvaErrChipped)) {
                LogInfo(kSrc, __LINE__, "_GetDocPos : ERR_FEW_EDGES -> _GetDocPos2");
                g_GdpInfo |= 0x20000000;
                r = _GetDocPos2(&full, &small, info, &found[k]);
            }
        } catch (const std::bad_alloc&) {
            LogError(kSrc, __LINE__, "MemoryAllocate");
            r = kKelvaErrMemory;
        }
        // These two codes cost only this document, and the loop goes on. Any other error ends the
        // loop and becomes the result of the whole call.
        if (r == kKelvaErrFewEdges || r == kKelvaErrChipped) {
            condition[k] = r;
        } else if (r != 0) {
            result = r;
        }
        // Moves the corners from box to page coordinates; y counts upward here, so the row offset
        // is subtracted. The pointer walk relies on the four corners lying next to each other,
        // with ptUL first and ptUR last.
        for (tagPOINT* p = &found[k].ptUL; p <= &found[k].ptUR; ++p)
            p->x += L, p->y -= T;
        if (r == 0) RefineDocSides(page, &found[k]);
    }
    LogTimeEnd(kSrc, __LINE__, "_GetDocPos");
    if (result == 0)
        LogImageMultiPoint(page, found.data(), int32_t(found.size()), true, "SM00_20_GetDocMulti.bmp");
    // Runs after an error as well, because the caller's page was turned in place and has to be
    // handed back in its original direction.
    if (turned) {
        LogTimeStart(kSrc, __LINE__, "GetRotationE");
        for (size_t k = 0; k < boxes.size(); ++k) {
            rotation180_CondFlag(&condition[k]);
            rotation180_pt4(&found[k], page, true);
        }
        rotation180(page);
        LogTimeEnd(kSrc, __LINE__, "GetRotationE");
    }
    if (result != 0) return result;

    // Failed documents out, the rest from the top.
    std::vector<size_t> order;
    for (size_t k = 0; k < boxes.size(); ++k)
        if (condition[k] != kKelvaErrChipped && condition[k] != kKelvaErrFewEdges) order.push_back(k);
    if (order.empty()) return kKelvaErrFewEdges;
    // Negating y gives rows downward, and the higher of the two upper corners counts: y of -120
    // and -90 gives 90. The stable sort leaves documents at equal height in the order they were
    // found.
    auto key = [&](size_t k) { return std::min(-found[k].ptUL.y, -found[k].ptUR.y); };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return key(a) < key(b); });
    out->iDocNum = int32_t(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        out->stDocPos[i] = found[order[i]];
        out->iCondition[i] = condition[order[i]];
    }
    LogImageMultiPoint(page, out->stDocPos, out->iDocNum, true, "SM00_21_GetDocResult.bmp");
    return 0;
}

} // namespace

} // namespace qvfw::crop
