// Cutting candidates into cell lines, and joining and merging the judged pieces again. Both
// directions share one code path: "along" is x for horizontal lines and y for vertical ones.
#include "tables/pipeline/CellLine.h"

#include "glyphread/Memory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace glyphread::tables {

// Turns two sets of candidate labels into two lists of line records, one per direction.
// EkGetCellLine lets divLabel fill both lists, has setCellLineProperty measure each one, and then
// lets integrateCellLine fuse what belongs together. The order matters, because the fusing tests
// read the kind, width and end points that measuring sets. Lists grow only through addCellLine. An
// absorbed record is marked with labelNo -1 and stays in place until the compaction at the end of
// integrateCellLine drops it.
CellLineParams::CellLineParams(const EK_CAND_PARAM& c)
    : nibWindow(c.window), minContrast(c.minContrast), longLen(c.longLen), minCutLen(c.cellParam1),
      maxWidth(c.cellParam2), nearGap(c.cellParam3), borderEndTol(c.cellParam4), cutMargin(c.cellParam5),
      cornerReach(c.endTol), centreStep(c.cellParam6), bandPad(c.cellParam7), binPad(c.cellParam8),
      segLen(c.cellParam9), minTrimmedLen(c.cellParam10), maxTrim(c.cellParam11) {}

namespace {

// A box seen along and across a direction.
struct Span {
    int a0, a1, c0, c1;
};

// With direction 1 a box x 10 to 90, y 5 to 7 becomes along 10 to 90, across 5 to 7. Any other
// value counts as vertical and swaps the pairs. Ends are inclusive, so a length is a1 - a0 + 1.
Span spanOf(const EK_LABEL& l, int direction) {
    return direction == 1 ? Span{l.x0, l.x1, l.y0, l.y1} : Span{l.y0, l.y1, l.x0, l.x1};
}

Span spanOf(const EK_CELL_LINE& l) {
    return l.direction == 1 ? Span{l.left, l.right, l.top, l.bottom} : Span{l.top, l.bottom, l.left, l.right};
}

// Inverse of spanOf for records. l.direction must already be set, as it picks the fields to write;
// the end points are separate and stay unchanged.
void setSpan(EK_CELL_LINE& l, const Span& s) {
    if (l.direction == 1) {
        l.left = s.a0;
        l.right = s.a1;
        l.top = s.c0;
        l.bottom = s.c1;
    } else {
        l.top = s.a0;
        l.bottom = s.a1;
        l.left = s.c0;
        l.right = s.c1;
    }
}

// End points along and across.
int& startAlong(EK_CELL_LINE& l) {
    return l.direction == 1 ? l.startX : l.startY;
}
int& endAlong(EK_CELL_LINE& l) {
    return l.direction == 1 ? l.endX : l.endY;
}
int& startAcross(EK_CELL_LINE& l) {
    return l.direction == 1 ? l.startY : l.startX;
}
int& endAcross(EK_CELL_LINE& l) {
    return l.direction == 1 ? l.endY : l.endX;
}

// Rounded mean weighted by length: position 10 at length 30 and 14 at length 10 give 440 / 40 =
// 11. The lengths must not add up to zero.
int weighted(int a, int la, int b, int lb) {
    return int(std::lround((double(a) * la + double(b) * lb) / double(la + lb)));
}

// Kinds 0, 4 and 5 go with anything, so among the kinds used here only 1 and 3 refuse each other.
bool kindsCompatible(int a, int b) {
    auto loose = [](int k) { return k == 0 || k == 4 || k == 5; };
    return a == b || loose(a) || loose(b);
}

} // namespace

// When full, the records move to a larger array, so pointers into list->lines die with the call,
// and line must not refer to an element of the same list. If the allocation fails, the list is
// left as it was.
int addCellLine(EK_CELL_LINE_INFO* list, const EK_CELL_LINE& line) {
    if (list->count >= list->capacity) {
        const int capacity = list->capacity + kCellLineGrowth;
        auto* grown = static_cast<EK_CELL_LINE*>(GR_MALLOC(sizeof(EK_CELL_LINE) * size_t(capacity)));
        if (!grown) return 1;
        if (list->count > 0) std::memcpy(grown, list->lines, sizeof(EK_CELL_LINE) * size_t(list->count));
        GR_FREE(list->lines);
        list->lines = grown;
        list->capacity = capacity;
    }
    list->lines[list->count++] = line;
    return 0;
}

// Walks the across labels once with pos as the start of the piece still open, emitting a piece at
// each accepted cut and one for the remainder. A crossing that lies before pos can no longer cut,
// so the result depends on the order of the across labels.
int divLabel(const EK_LABEL_INFO* self, int index, const EK_LABEL_INFO* across, int direction,
             const CellLineParams& p, EK_CELL_LINE_INFO* out) {
    const EK_LABEL& label = self->labels[index];
    const Span L = spanOf(label, direction);
    const int half = p.longLen / 2;
    const int mid = (L.a0 + L.a1) / 2;
    const int lengthL = L.a1 - L.a0 + 1;
    int pos = L.a0;
    int crossings = 0;
    int startCross = -1, endCross = -1;
    int startCornerPos = -1, sc1 = 0, sc2 = 0;
    int endCornerPos = -1, ec1 = 0, ec2 = 0;
    bool firstPiece = true;

    // Emits [pos, end]; endsAtCut tells whether the end is a cut.
    auto emit = [&](int end, bool endsAtCut) {
        EK_CELL_LINE c{};
        c.labelNo = index + 1;
        c.direction = direction;
        Span s{pos, end, L.c0, L.c1};
        if (direction == 1 && self->map) {
            // The body covers every pixel of the label in these columns, up to 5 rows beyond its box.
            const int y0 = std::max(0, L.c0 - 5), y1 = std::min(self->height - 1, L.c1 + 5);
            const int x0 = std::max(0, pos), x1 = std::min(self->width - 1, end);
            // One matching pixel makes a row count. The rows start from the label's own box and
            // can only grow: box rows 20 to 22 with label pixels in row 24 become 20 to 24.
            for (int y = y0; y <= y1; ++y) {
                const int32_t* row = self->map + size_t(y) * self->width;
                for (int x = x0; x <= x1; ++x)
                    if (row[x] == index + 1) {
                        s.c0 = std::min(s.c0, y);
                        s.c1 = std::max(s.c1, y);
                        break;
                    }
            }
        }
        setSpan(c, s);
        startAlong(c) = pos;
        endAlong(c) = end;
        startAcross(c) = endAcross(c) = (s.c0 + s.c1) / 2;
        // The counter runs over the whole label and includes the crossing being cut at, so later
        // pieces see higher numbers.
        c.fewCrossings = crossings < 2;
        c.wholeLabel = pos == L.a0 && end == L.a1;
        if (!firstPiece) {
            c.startCrossPos = pos;
            c.startJoined = 1;
        } else {
            c.startCrossPos = startCross;
            // A corner hint counts as a joint for now; setCellLineProperty withdraws it if the
            // image shows no path. The corner label's position is used only when no crossing gave
            // one.
            if (sc1 || sc2) {
                c.startJoined = 1;
                c.startCorner1 = sc1;
                c.startCorner2 = sc2;
                if (startCross < 0) c.startCrossPos = startCornerPos;
            } else {
                c.startJoined = startCross >= 0 && startCross >= pos;
            }
        }
        if (endsAtCut) {
            c.endCrossPos = end;
            c.endJoined = 1;
        } else {
            c.endCrossPos = endCross;
            if (ec1 || ec2) {
                c.endJoined = 1;
                c.endCorner1 = ec1;
                c.endCorner2 = ec2;
                if (endCross < 0) c.endCrossPos = endCornerPos;
            } else {
                c.endJoined = endCross >= 0 && endCross <= end;
            }
        }
        firstPiece = false;
        return addCellLine(out, c);
    };

    for (int i = 0; i < across->count; ++i) {
        const EK_LABEL& other = across->labels[i];
        // Labels with id 0 do not cut others, although EkGetCellLine does divide them.
        if (other.id <= 0) continue;
        const Span P = spanOf(other, direction);
        const int acrossLen = P.c1 - P.c0;
        // A corner needs at least one of the two labels to reach half of longLen. With cornerReach
        // 8 and a horizontal label on rows 50 to 52, a vertical one starting at row 55 begins
        // beyond it, 3 rows away.
        if (lengthL >= half || acrossLen + 1 >= half) {
            const bool beginsBeyond = P.c0 > L.c1 && P.c0 - L.c1 <= p.cornerReach;
            const bool endsBefore = P.c1 < L.c0 && L.c0 - P.c1 <= p.cornerReach;
            if (pos == L.a0 && P.a1 < L.a0 && L.a0 - P.a1 <= p.cornerReach) {
                startCornerPos = P.a1;
                if (direction == 1) {
                    sc2 |= beginsBeyond;
                    sc1 |= endsBefore;
                } else {
                    sc1 |= beginsBeyond;
                    sc2 |= endsBefore;
                }
            }
            if (P.a0 > L.a1 && P.a0 - L.a1 <= p.cornerReach && (beginsBeyond || endsBefore)) {
                endCornerPos = P.a0;
                ec1 = direction == 1 ? beginsBeyond : endsBefore;
                ec2 = direction == 1 ? endsBefore : beginsBeyond;
            }
        }
        if (acrossLen <= p.minCutLen) continue;
        if (P.c0 > L.c1 + p.nearGap || P.c1 < L.c0 - p.nearGap) continue;
        // Finds the crossing nearest the start. With cutMargin 10 and a label from 100 to 300, one
        // ending at 106 still counts as a start crossing; mid keeps short labels from taking one
        // out of their far half.
        if (P.a1 < pos)
            startCross = std::max(startCross, P.a1);
        else if (P.a1 < std::min(pos + p.cutMargin, mid))
            startCross = P.a1;
        if (P.a0 < L.a1 && P.a0 > std::max(mid, L.a1 - p.cutMargin))
            endCross = P.a0;
        else if (P.a0 >= L.a1 && (endCross < 0 || P.a0 < endCross))
            endCross = P.a0;
        // Crossings between one and two times minCutLen long have only set the end positions
        // above; cutting takes a longer one.
        if (acrossLen > 2 * p.minCutLen) {
            ++crossings;
            const int cut = (P.a0 + P.a1) / 2;
            // Both sides must stay longer than minCutLen. With minCutLen 10, a label from 0 to 100
            // and a crossing at 48 to 52, the pieces are 0 to 50 and 50 to 100, sharing position
            // 50.
            if (cut - pos > p.minCutLen && L.a1 - cut > p.minCutLen) {
                if (emit(cut, true)) return 1;
                pos = cut;
                // The start hints belonged to the piece just emitted. End hints go too, so only
                // labels visited after the last cut can give the remainder an end corner.
                sc1 = sc2 = 0;
                startCornerPos = -1;
                ec1 = ec2 = 0;
                endCornerPos = -1;
            }
        }
    }
    // A short label with neither crossing nor corner leaves no record at all.
    if (crossings > 0 || sc1 || sc2 || ec1 || ec2 || lengthL >= p.minCutLen) return emit(L.a1, false);
    return 0;
}

// Tests whether b continues a. The end of a must meet the start of b within tolerance, so argument
// order matters; gapTest lets the box distance decide when they do not meet. A negative gap skips
// the box test.
int isIntegCellLine(const EK_CELL_LINE& a, const EK_CELL_LINE& b, int tolerance, int gap, int sameLabel,
                    int gapTest) {
    if (a.direction != b.direction) return 0;
    if (sameLabel && a.labelNo != b.labelNo) return 0;
    if (!kindsCompatible(a.kind, b.kind)) return 0;
    const bool meet = tolerance <= 0 ||
                      (std::abs(a.endX - b.startX) <= tolerance && std::abs(a.endY - b.startY) <= tolerance);
    if (meet) {
        if (gap < 0) return 1;
    } else if (!gapTest || gap < 0) {
        return 0;
    }
    const Span sa = spanOf(a), sb = spanOf(b);
    // With gap 0 the boxes must truly overlap: pieces 0 to 50 and 50 to 100 give a distance of 0,
    // which is not below 0, and fail.
    if (!(sb.a0 - sa.a1 < gap && sa.a0 - sb.a1 < gap)) return 0;
    return sa.c1 >= sb.c0 && sb.c1 >= sa.c0 ? 1 : 0;
}

// Absorbs b into a and marks b dead. joinMode 1 extends a line lengthwise, averaging position and
// width by length; joinMode 0 merges lines lying side by side, and the width becomes the height of
// the merged box.
void integCellLine(EK_CELL_LINE& a, EK_CELL_LINE& b, int joinMode, int keepKind) {
    Span sa = spanOf(a);
    const Span sb = spanOf(b);
    const int la = sa.a1 - sa.a0 + 1, lb = sb.a1 - sb.a0 + 1;
    if (joinMode) {
        sa.c0 = weighted(sa.c0, la, sb.c0, lb);
        sa.c1 = weighted(sa.c1, la, sb.c1, lb);
        a.width = (a.width * la + b.width * lb) / double(la + lb);
        if (sb.a0 < sa.a0) {
            a.startX = b.startX;
            a.startY = b.startY;
        }
        if (sb.a1 > sa.a1) {
            a.endX = b.endX;
            a.endY = b.endY;
        }
        sa.a0 = std::min(sa.a0, sb.a0);
        sa.a1 = std::max(sa.a1, sb.a1);
        setSpan(a, sa);
    } else {
        const int s0 = std::min(startAlong(a), startAlong(b)), s1 = std::max(endAlong(a), endAlong(b));
        startAlong(a) = s0;
        endAlong(a) = s1;
        // Lines of similar length span both boxes. Otherwise the longer one dominates the average,
        // so a short stub hardly shifts a long line.
        if (lb < 2 * la && la < 2 * lb) {
            sa.c0 = std::min(sa.c0, sb.c0);
            sa.c1 = std::max(sa.c1, sb.c1);
            startAcross(a) = (startAcross(a) + startAcross(b) + 1) / 2;
            endAcross(a) = (endAcross(a) + endAcross(b) + 1) / 2;
        } else {
            sa.c0 = weighted(sa.c0, la, sb.c0, lb);
            sa.c1 = weighted(sa.c1, la, sb.c1, lb);
            startAcross(a) = weighted(startAcross(a), la, startAcross(b), lb);
            endAcross(a) = weighted(endAcross(a), la, endAcross(b), lb);
        }
        sa.a0 = std::min(sa.a0, sb.a0);
        sa.a1 = std::max(sa.a1, sb.a1);
        setSpan(a, sa);
        a.width = sa.c1 - sa.c0 + 1;
    }
    a.fewCrossings = a.fewCrossings && b.fewCrossings;
    a.wholeLabel = joinMode ? 0 : 1;
    // The start data of a stays and the end data comes from b, which fits a pair passed in along
    // order.
    a.endCrossPos = b.endCrossPos;
    a.endJoined = b.endJoined;
    a.endCorner1 = b.endCorner1;
    a.endCorner2 = b.endCorner2;
    // With keepKind 0 only savedKind changes, so further tests in the same pass still see the
    // measured kind of a.
    int& field = keepKind ? a.kind : a.savedKind;
    if (a.kind != b.kind && (a.kind == 0 || a.kind == 4 || a.kind == 5 || (a.kind == 3 && b.kind == 1))) {
        field = b.kind;
        if (a.width == 0) a.width = 1;
    }
    // A border that has been merged with a neighbour and found no better kind becomes a ruled
    // line.
    if (!joinMode && field == 4) field = 1;
    b.labelNo = -1;
}

void integrateCellLine(EK_CELL_LINE_INFO* list, const CellLineParams& p, int direction) {
    EK_CELL_LINE* lines = list->lines;
    const int n = list->count;
    auto live = [&](int i) { return lines[i].labelNo != -1; };

    // Pieces of one label, in order.
    int last = -1;
    // Relies on the pieces of a label standing next to each other in along order, as divLabel
    // appends them. last stays on the survivor, so a chain of pieces folds into its first one.
    for (int q = 0; q < n; ++q) {
        if (!live(q)) continue;
        if (last >= 0 && lines[last].labelNo == lines[q].labelNo &&
            isIntegCellLine(lines[last], lines[q], p.nearGap, p.nearGap, 1, 1))
            integCellLine(lines[last], lines[q], 1, 1);
        else
            last = q;
    }

    for (int i = 0; i < n; ++i)
        if (live(i)) lines[i].savedKind = lines[i].kind;

    // Borders and the lines beside them.
    for (int q = 0; q < n; ++q) {
        for (int r = 0; r < n && live(q); ++r) {
            if (r == q || !live(r)) continue;
            EK_CELL_LINE& a = lines[q];
            EK_CELL_LINE& b = lines[r];
            if (a.kind == 5 || b.kind == 5 || (a.kind != 4 && b.kind != 4)) continue;
            const Span sq = spanOf(a), sr = spanOf(b);
            // Lines with matching ends and facing edges within nearGap merge at once. Other pairs
            // must contain each other within maxTrim or share more than half of one line, and also
            // pass the thickness test below.
            const bool ends = std::abs(startAlong(a) - startAlong(b)) <= p.borderEndTol &&
                              std::abs(endAlong(a) - endAlong(b)) <= p.borderEndTol &&
                              (std::abs(sq.c1 - sr.c0) <= p.nearGap || std::abs(sr.c1 - sq.c0) <= p.nearGap);
            if (!ends) {
                const bool qHolds = sq.a0 <= sr.a0 + p.maxTrim && sq.a1 >= sr.a1 - p.maxTrim;
                const bool rHolds = sr.a0 <= sq.a0 + p.maxTrim && sr.a1 >= sq.a1 - p.maxTrim;
                const int common = std::min(sq.a1, sr.a1) - std::max(sq.a0, sr.a0) + 1;
                const int lq = sq.a1 - sq.a0 + 1, lr = sr.a1 - sr.a0 + 1;
                if (!qHolds && !rHolds && 2 * common <= lq && 2 * common <= lr) continue;
                const int s = sr.a1 - sr.a0;
                int allowance;
                if (a.kind == 4 && b.kind == 4) {
                    allowance = s > 2 * p.longLen ? 5 : 3;
                } else {
                    // With longLen 50, a line r with s = 120 allows 5, s = 60 allows 3 and s = 40
                    // allows 1. For s = 60 and maxWidth 10 the pair must span less than 13 across.
                    allowance = s > 2 * p.longLen ? 5 : s > p.longLen ? 3 : 1;
                    if (a.kind == 4 && !(sq.c1 >= sr.c0 - 1 && sr.c1 >= sq.c0 - 1)) continue;
                }
                if (!(sr.c1 - sq.c0 < allowance + p.maxWidth && sq.c1 - sr.c0 < allowance + p.maxWidth))
                    continue;
            }
            integCellLine(a, b, 0, 0);
        }
    }

    for (int i = 0; i < n; ++i)
        if (live(i)) lines[i].kind = lines[i].savedKind;

    // Collinear and overlapping pieces of any label.
    for (int r = 0; r < n; ++r) {
        // Scans again after each join, because the longer box may now reach a line passed over
        // before. Each join kills one record, so the loop ends.
        for (bool joined = live(r); joined;) {
            joined = false;
            for (int o = 0; o < n; ++o) {
                if (o == r || !live(o)) continue;
                // The difference is truncated: widths 3.0 and 5.9 differ by 2 here and pass a
                // centreStep of 2.
                if (int(std::fabs(lines[o].width - lines[r].width)) > p.centreStep) continue;
                if (isIntegCellLine(lines[r], lines[o], p.nearGap, 0, 0, 0)) {
                    integCellLine(lines[r], lines[o], 1, 1);
                    joined = true;
                    break;
                }
            }
        }
    }

    int kept = 0;
    for (int i = 0; i < n; ++i) {
        if (!live(i)) continue;
        EK_CELL_LINE l = lines[i];
        // Whole widths from here on: 2.5 becomes 3 and 0.3 becomes 1, while 0 stays as the mark of
        // an unmeasured piece.
        if (l.width != 0) l.width = std::max(1.0, std::floor(l.width + 0.5));
        lines[kept++] = l;
    }
    list->count = kept;
    (void)direction;
}

} // namespace glyphread::tables

using namespace glyphread::tables;

// Both lists must come with labels attached, since each direction is cut by the labels of the
// other; mask may be null. New records are appended to whatever the lists already hold.
extern "C" int32_t EkGetCellLine(const HR_IMAGE_INFO* info, EK_CELL_LINE_INFO* horizontal,
                                 EK_CELL_LINE_INFO* vertical, const EK_TRIM_EDGE_MASK_INFO* mask,
                                 const EK_CAND_PARAM* param) {
    if (!info || !horizontal || !vertical || !param || !horizontal->labels || !vertical->labels) return 1;
    const CellLineParams p(*param);
    auto* work = static_cast<uint8_t*>(GR_CALLOC(size_t(info->binLineBytes) * size_t(info->height), 1));
    if (!work) return 1;
    int rc = 0;
    const EK_LABEL_INFO* h = horizontal->labels;
    const EK_LABEL_INFO* v = vertical->labels;
    for (int i = 0; i < h->count && rc == 0; ++i)
        if (h->labels[i].id >= 0) rc = divLabel(h, i, v, 1, p, horizontal);
    for (int i = 0; i < v->count && rc == 0; ++i)
        if (v->labels[i].id >= 0) rc = divLabel(v, i, h, 2, p, vertical);
    if (rc == 0) {
        setCellLineProperty(info, work, horizontal, mask, p, 1);
        setCellLineProperty(info, work, vertical, mask, p, 2);
        integrateCellLine(horizontal, p, 1);
        integrateCellLine(vertical, p, 2);
    }
    GR_FREE(work);
    return rc;
}

// Leaves labels alone. The emptied list can be filled again, because addCellLine grows from a
// capacity of 0.
extern "C" void EkFreeCellLine(EK_CELL_LINE_INFO* list) {
    if (!list) return;
    GR_FREE(list->lines);
    list->lines = nullptr;
    list->count = 0;
    list->capacity = 0;
}
