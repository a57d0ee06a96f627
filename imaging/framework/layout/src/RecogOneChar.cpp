// One-character recognition: the flow over the features and matching stages, the final judgement
// between confusable candidates, and the cost.
#include "RecogInternal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace qv::layout::recog {
namespace {

// Shift JIS values of the characters the final judgement and the cost name.
enum : int {
    kZenOne = 0x8250,
    kZenI = 0x8268,
    kZenLowL = 0x828C,
    kZenLowI = 0x8289,
    kZenLowJ = 0x828A,
    kChouon = 0x815B,
    kKataNo = 0x836D,
    kKataHa = 0x836E,
    kKataBa = 0x836F,
    kKataPa = 0x8370,
    kBoku = 0x966D,
    kZenT = 0x8273,
    kTei = 0x929A,
    kKagi = 0x8175,
    kNijuKagi = 0x8177,
    kZenLowR = 0x8292,
    kKagiClose = 0x8176,
    kZenJ = 0x8269,
    kZenB = 0x8261,
    kZen8 = 0x8257,
    kZenLowG = 0x8287,
    kZen9 = 0x8258,
    kShita = 0x89BA,
    kZenS = 0x8272,
    kZenLowS = 0x8293,
    kZen5 = 0x8254,
    kZen3 = 0x8252,
    kZen6 = 0x8255,
    kHi = 0x93FA,
    kMe = 0x96DA,
    kHigashi = 0x938C,
    kTaba = 0x91A9,
    kAji = 0x96A1,
    kMai = 0x9686,
    kNaka = 0x9286,
    kMousu = 0x905C,
    kHiraBa = 0x82CE,
    kHiraBo = 0x82DA,
    kZenL = 0x826B,
    kSaku = 0x8DF0,
    kSaku2 = 0x8DEE,
    kShitsu = 0x8EB8,
    kYa = 0x96EE,
    kVertMark = 0x2E40,
};

// These lists are tested against the leading codes in lastJug. Some rules want both leading codes
// in the list, others such as the bars and rounds look at the first alone.
const std::initializer_list<int> kOneLike = {kZenOne, kZenI, kZenLowL, kZenLowI, kZenLowJ};
const std::initializer_list<int> kBars = {0x817C, 0x88EA, 0x81A9, 0x81A8, kChouon, 0x2E35,
                                          0x2E36, 0x2E37, 0x2E38, 0x2E43, 0x2E44};
const std::initializer_list<int> kRounds = {0x824F, 0x826E, 0x828F};
// Equal indices hold the large and small form of the same character. n counts the filled entries;
// the Latin row has 7, and its trailing zeros must not be compared.
struct PairLists {
    int large[10], small[10];
    int n;
};
const PairLists kCasePairs[3] = {
    {{0x8262, 0x826E, 0x8272, 0x8275, 0x8276, 0x8277, 0x8279},
     {0x8283, 0x828F, 0x8293, 0x8296, 0x8297, 0x8298, 0x829A},
     7},
    {{0x82A0, 0x82A2, 0x82A4, 0x82A6, 0x82A8, 0x82C2, 0x82E2, 0x82E4, 0x82E6, 0x82ED},
     {0x829F, 0x82A1, 0x82A3, 0x82A5, 0x82A7, 0x82C1, 0x82E1, 0x82E3, 0x82E5, 0x82EC},
     10},
    {{0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x8363, 0x8384, 0x8386, 0x8388, 0x838F},
     {0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8362, 0x8383, 0x8385, 0x8387, 0x838E},
     10},
};
// Entry i here is tested with entry i of kHiraHalf, so both arrays must keep the same order and
// length. The last two pairs set a plain kana against its voiced form.
const int kHiraVoiced[7] = {0x82CE, 0x82D1, 0x82D4, 0x82D7, 0x82DA, 0x82BD, 0x82A9};
const int kHiraHalf[7] = {0x82CF, 0x82D2, 0x82D5, 0x82D8, 0x82DB, 0x82BE, 0x82AA};
const int kKataVoiced[5] = {0x836F, 0x8372, 0x8375, 0x8378, 0x837B};
const int kKataHalf[5] = {0x8370, 0x8373, 0x8376, 0x8379, 0x837C};
const std::initializer_list<int> kBrackets = {kKagi, kNijuKagi, kZenLowR};
const std::initializer_list<int> kUu = {0x82A4, 0x82A3, 0x8389};
const std::initializer_list<int> kCloseJ = {kKagiClose, kZenJ, kZenLowJ};
const std::initializer_list<int> kGates = {0x914D, 0x95C2, 0x895B, 0x8A4A, 0x8AD4, 0x96E2, 0x8AD5,
                                           0x8A74, 0x8AD6, 0x8D7D, 0x94B4, 0x897B, 0x88C5, 0x93AC};
const std::initializer_list<int> kBoxes = {0x8CFB, 0x8E6C, 0x9363, 0x8EFA, 0x88F6, 0x89F1, 0x9263,
                                           0x88CD, 0x8DA2, 0x907D, 0x8CC5, 0x8D91, 0x8C97, 0x8980};
const std::initializer_list<int> kRice = {0x9788, 0x94CE, 0x8DD1};
const std::initializer_list<int> kTa = {0x835E, 0x975B, 0x834E};
const std::initializer_list<int> kHollow = {0x8142, 0x814B, 0x815A, 0x8199, 0x819B, 0x819E, 0x81A0, 0x81A2};
const std::initializer_list<int> kFilled = {0x8144, 0x8145, 0x819A, 0x819C, 0x819F, 0x81A1, 0x81A3};

// Code factor tables of the cost.
struct CodeFactor {
    int code;
    float factor;
};
const CodeFactor kBoxYoko[] = {{0x817C, 0.5f}, {0x88EA, 0.8f}, {0x815B, 0.8f}};
const CodeFactor kBoxTate[] = {
    {0x8250, 0.8f}, {0x8268, 0.8f}, {0x8289, 0.8f}, {0x828A, 0.8f}, {0x828C, 0.5f}};
const CodeFactor kBoxSsss[] = {{0x8141, 0.8f}, {0x8142, 0.8f}, {0x8143, 0.8f}, {0x8144, 0.8f}};
const CodeFactor kBoxHkana[] = {
    {0x82AA, 0.9f}, {0x82AC, 0.9f}, {0x82AE, 0.9f}, {0x82B0, 0.9f}, {0x82B2, 0.9f}, {0x82B4, 0.9f},
    {0x82B6, 0.9f}, {0x82B8, 0.9f}, {0x82BA, 0.9f}, {0x82BC, 0.9f}, {0x82BE, 0.9f}, {0x82C0, 0.9f},
    {0x82C3, 0.9f}, {0x82C5, 0.9f}, {0x82C7, 0.9f}, {0x82CE, 0.9f}, {0x82CF, 0.9f}, {0x82D1, 0.9f},
    {0x82D2, 0.9f}, {0x82D4, 0.9f}, {0x82D5, 0.9f}, {0x82D7, 0.9f}, {0x82D8, 0.9f}, {0x82DA, 0.9f},
    {0x82DB, 0.9f}, {0x82EA, 0.8f}, {0x82A2, 0.9f}, {0x82E8, 0.9f}, {0x82C9, 0.9f}};
const CodeFactor kBoxKkana[] = {
    {0x834B, 0.9f}, {0x834D, 0.9f}, {0x834F, 0.9f}, {0x8351, 0.9f}, {0x8353, 0.9f}, {0x8355, 0.9f},
    {0x8357, 0.9f}, {0x8359, 0.9f}, {0x835B, 0.9f}, {0x835D, 0.9f}, {0x835F, 0.9f}, {0x8361, 0.9f},
    {0x8364, 0.9f}, {0x8366, 0.9f}, {0x8368, 0.9f}, {0x836F, 0.9f}, {0x8370, 0.9f}, {0x8372, 0.9f},
    {0x8373, 0.9f}, {0x8375, 0.9f}, {0x8376, 0.9f}, {0x8378, 0.9f}, {0x8379, 0.9f}, {0x837B, 0.9f},
    {0x837C, 0.9f}, {0x836D, 1.1f}, {0x838C, 1.1f}, {0x838B, 0.9f}};
// The cost tables are indexed by status, 0 to 4. Entry 0 is zero, so a status of 0 wipes out the
// similarity part of the cost.
const float kCostGeneral[5] = {0.0f, 0.6f, 0.5f, 0.45f, 0.45f};
const float kCostSymbol[5] = {0.0f, 0.64f, 0.45f, 0.4f, 0.4f};
const float kCostKana[5] = {0.0f, 0.5f, 0.4f, 0.37f, 0.37f};

// A code that is not in the table gets 1.0 and leaves the cost unchanged.
template <size_t N> float factorOf(const CodeFactor (&table)[N], int code) {
    for (const auto& e : table)
        if (e.code == code) return e.factor;
    return 1.0f;
}

bool in(std::initializer_list<int> list, int c) {
    return std::find(list.begin(), list.end(), c) != list.end();
}
// Accepts the two codes in either order, since the rules must work whichever candidate is ahead.
bool pairIs(int t, int s, int a, int b) {
    return (t == a && s == b) || (t == b && s == a);
}

// Positions of the final judgement's tables: outline positions count from byte 52, cross positions
// from byte 4, mesh positions from byte 36.
struct Span {
    int from, to; // inclusive
};
using Spans = std::initializer_list<Span>;
// Outline positions from 100 fall into otld2 and from 200 into otld3, counted from the start of
// otld1. Positions must stay below 264 for the outline and below 16 for the other features, as
// spanDistance does not check them.
const Spans kOtldSita = {{60, 99}};
const Spans kOtldUesi = {{0, 19}, {80, 99}};
const Spans kOtldHimi = {{0, 3}, {16, 23}, {36, 43}, {56, 63}, {76, 83}, {96, 99}};
const Spans kOtldMiue = {{12, 19}, {32, 39}, {112, 119}, {132, 139}};
const Spans kOtldUeue1 = {{4, 15}, {24, 35}, {104, 115}, {124, 135}};
const Spans kOtldHida = {{0, 3}, {20, 23}, {40, 43}, {60, 63}, {80, 83}};
const Spans kOtldUeue2 = {{132, 139}, {152, 159}, {172, 179}};
const Spans kOtldUeue = {{0, 39}};
const Spans kOtldKokan = {{64, 75}, {84, 95}, {164, 175}, {184, 195}, {236, 243}, {252, 259}};
const Spans kOtldUeue3 = {{120, 179}};
const Spans kOtld23 = {{100, 263}};
const Spans kCrossTate = {{1, 4}};
const Spans kCrossTate1 = {{0, 2}};
const Spans kCrossTayo = {{1, 4}, {7, 10}};
const Spans kPeriUeue = {{0, 3}};
// These are exactly the four mesh cells that kMeshOuter leaves out.
const Spans kMeshNaka = {{5, 6}, {9, 10}};

enum class Feature { Outline, Cross, Peri, Mesh };
const uint8_t* featureOf(const DICREC& r, Feature f) {
    switch (f) {
    case Feature::Outline:
        return r.otld1;
    case Feature::Cross:
        return r.cross;
    case Feature::Peri:
        return r.peri;
    default:
        return r.mesh;
    }
}

// Adds up the differences over the listed positions. Differences of 3 and -4 give 7, or 25 when
// squared. The outline has to be computed beforehand, which Judge::score takes care of.
int32_t spanDistance(const DICREC& p, const DICREC& r, Feature f, Spans spans, bool squared) {
    const uint8_t *a = featureOf(p, f), *b = featureOf(r, f);
    int32_t s = 0;
    for (const Span& sp : spans)
        for (int i = sp.from; i <= sp.to; ++i) {
            const int d = int(a[i]) - int(b[i]);
            s += squared ? d * d : std::abs(d);
        }
    return s;
}

int32_t scaled(int32_t v, float f) {
    // The fraction is cut off: 5 with factor 0.7 gives 3. Small distances can become equal that
    // way, and the stable sort then leaves the earlier candidate in front.
    return int32_t(float(v) * f);
}

struct Judge {
    WORKTABLE* wt;
    DICREC& p;
    DICREC** out;
    // Refers to lastJug's local count, not to wt->nout, so nothing done through this object
    // changes the length of the output list.
    int& nout;

    int code(int i) const { return sjisOf(*out[i]); }
    // Rules that score more than a pair look at three candidates at most.
    int firstN() const { return std::min(nout, 3); }
    // Reorders the first n entries and leaves the rest in place. Ties keep their order, so a rule
    // that finds no difference changes nothing.
    void resort(int n, bool largestFirst = false) const {
        std::stable_sort(out, out + n, [largestFirst](const DICREC* a, const DICREC* b) {
            return largestFirst ? a->dist_otld > b->dist_otld : a->dist_otld < b->dist_otld;
        });
    }
    // Value of the first n over a table, with a factor for the candidates the test picks.
    template <typename F> void score(int n, Feature f, Spans spans, bool squared, F&& factor) const {
        // Stage 3 skips the outline when its lists agree, so it may not exist yet when a rule asks
        // for it.
        if (f == Feature::Outline) ensureOutline(wt);
        for (int i = 0; i < n; ++i)
            out[i]->dist_otld = scaled(spanDistance(p, *out[i], f, spans, squared), factor(i));
    }
    void score(int n, Feature f, Spans spans, bool squared = false) const {
        score(n, f, spans, squared, [](int) { return 1.0f; });
    }
    // The factor 0.7 for a candidate of the previous character's kind.
    float prevKind(int i) const { return kindOfCode(code(i)) == wt->prev_kind ? 0.7f : 1.0f; }
    bool thinTop() const {
        // Scans the top 40 percent of the measured rows for one with at most one black pixel, such
        // as the gap under the dot of i or j. For a height of 54, M is 21 and rows 0 to 21 are
        // looked at.
        const int M = int(0.4f * float(wt->feath));
        const RECMEASURE& m = *wt->meas;
        for (int y = 0; y <= M && y < m.H; ++y)
            if (m.rowBlack[y] <= 1) return true;
        return false;
    }
    // Moves records 2 .. nout − 1 one place down, dropping the last, when there are more than two.
    void makeRoomForSecond() const {
        if (nout > 2)
            for (int i = nout - 1; i >= 2; --i)
                out[i] = out[i - 1];
    }
    // Builds a record with another code but the features of the current first candidate, so the
    // later cost still compares the shape that really matched. The dictionary record itself stays
    // unchanged. The slot lives in the WORKTABLE and is reused by the next substitution.
    DICREC* substitute(DICREC* slot, int sjis) const {
        *slot = *out[0];
        slot->code[0] = uint8_t(sjis >> 8);
        slot->code[1] = uint8_t(sjis & 0xFF);
        slot->kind = int8_t(kindOfCode(sjis));
        slot->kindmask = kindMaskOf(slot->kind);
        return slot;
    }
};

// Position of the character across its line (rows for horizontal text, columns for vertical).
struct Across {
    // L is the line's extent and e the character's; a and b are the distances to the near and far
    // edge of the line. The distances include one extra pixel, so a character touching the edge
    // has 1, not 0.
    int L, e, a, b;
};
Across acrossLine(const WORKTABLE* wt) {
    const RECBOX& l = wt->linebox;
    const RECBOX& c = wt->charbox;
    if (wt->vertical)
        return {l.x1 - l.x0 + 1, c.x1 - c.x0 + 1, std::abs(c.x0 - l.x0) + 1, std::abs(l.x1 - c.x1) + 1};
    return {l.y1 - l.y0 + 1, c.y1 - c.y0 + 1, std::abs(c.y0 - l.y0) + 1, std::abs(l.y1 - c.y1) + 1};
}

} // namespace

// For a line of 50, an extent of 40 or more gives 2 and one of 30 or less gives 1. In between, the
// position decides: a character far from the near edge, with a at least 2.5 times b or a quarter
// of the line, also counts as small.
int jugEijiSmall(const WORKTABLE* wt) {
    const Across x = acrossLine(wt);
    if (x.e >= int(0.8f * float(x.L))) return 2;
    if (x.e - 1 < int(0.6f * float(x.L))) return 1;
    if (float(x.a) >= 2.5f * float(x.b)) return 1;
    if (float(x.a) >= 0.25f * float(x.L)) return 1;
    return 0;
}

// In a line of 50, a = 5 and b = 20 gives 1, because a is within a fifth of the line and b at
// least three times a. The extent is not looked at, so a nearly full-height character with a = 1
// and b = 3 gives 1 as well.
int jugUeueSita(const WORKTABLE* wt) {
    if (wt->vertical) return 0;
    const Across x = acrossLine(wt);
    if (0.2f * float(x.L) >= float(x.a) && x.b >= 3 * x.a) return 1;
    if (0.2f * float(x.L) >= float(x.b) && x.a >= 3 * x.b) return 2;
    return 0;
}

// The final judgement over the output list: 1 when it substituted codes, 0 otherwise.
int lastJug(WORKTABLE* wt) {
    DICREC** out = wt->out;
    int nout = wt->nout;
    // All rules below read the first two candidates, so a shorter list has to leave here.
    if (nout < 2) return 0;
    DICREC& p = wt->pattern;
    const Judge J{wt, p, out, nout};
    // Many rules ask for S >= 2, which means the three lists did not agree. Those without that
    // test, such as 3, 4, 8, 12 and 26, may overrule even a unanimous result.
    const int S = wt->status;
    const int n = J.firstN();
    // Rereads the two leading codes. A rule that resorts and then goes on must call this, or the
    // later rules would test the old order.
    auto ts = [&](int& t, int& s) {
        t = J.code(0);
        s = J.code(1);
    };
    int t, s;
    ts(t, s);

    // 1
    if (S >= 2 && in(kOneLike, t) && in(kOneLike, s)) {
        // With a thin row near the top, i and j are favoured: a distance of 100 counts as 20 for
        // them. Without one it counts as 500, and the compared outline positions change too.
        const bool thin = J.thinTop();
        J.score(n, Feature::Outline, thin ? kOtldSita : kOtldUesi, false, [&](int i) {
            const int c = J.code(i);
            return (c == kZenLowJ || c == kZenLowI) ? (thin ? 0.2f : 5.0f) : 1.0f;
        });
        J.resort(n);
        return 0;
    }
    // 2
    if (S >= 2 && in(kBars, t)) {
        J.score(n, Feature::Outline, kOtldHimi, false, [&](int i) {
            const int k = kindOfCode(J.code(i)), pk = wt->prev_kind;
            // Bar shapes look nearly alike, so the preceding character helps to decide. A kind-51
            // code is favoured after kind 51 or 52, the long vowel mark after kind 22, and kind 11
            // after anything but 51.
            const bool favour =
                (pk == 51 && k == 51) ||
                (pk != 51 && (k == 11 || (J.code(i) == kChouon && pk == 22) || (k == 51 && pk == 52)));
            return favour ? 0.7f : 1.0f;
        });
        J.resort(n);
        return 0;
    }
    // 3
    if (in(kRounds, t)) {
        // Height over width. A ratio up to 1.18 doubles the similarity of kinds 31 and 32, and one
        // from 1.28 doubles that of kind 41. A box 40 high and 30 wide has 1.33 and favours kind
        // 41; between the two limits the shape alone decides.
        const float r =
            float(wt->charbox.y1 - wt->charbox.y0 + 1) / float(wt->charbox.x1 - wt->charbox.x0 + 1);
        for (int i = 0; i < n; ++i) {
            DICREC& c = *out[i];
            int32_t v = similarity16(p.cross, p.norm_cross, c.cross, c.norm_cross) +
                        similarity16(p.peri, p.norm_peri, c.peri, c.norm_peri) +
                        similarity16(p.mesh, p.norm_mesh, c.mesh, c.norm_mesh);
            const int k = kindOfCode(sjisOf(c));
            if (((k == 31 || k == 32) && r <= 1.18f) || (k == 41 && r >= 1.28f)) v *= 2;
            c.dist_otld = v;
        }
        // These values are similarities, so the largest goes first, unlike the outline distances
        // of the other rules. There is no return: if a large or small O is now in front, rule 4
        // still settles its size.
        J.resort(n, true);
        ts(t, s);
    }
    // 4
    for (const PairLists& pl : kCasePairs)
        for (int i = 0; i < pl.n; ++i) {
            // One look at the leading code is enough. Both forms have the same shape, so the
            // matching cannot separate them and the size within the line has to.
            if (t != pl.large[i] && t != pl.small[i]) continue;
            J.makeRoomForSecond();
            // Just the result 1 selects the small form; an undecided 0 goes to the large one. The
            // other form is kept as the second candidate.
            const bool small = jugEijiSmall(wt) == 1;
            DICREC* first = J.substitute(wt->subst1, small ? pl.small[i] : pl.large[i]);
            DICREC* second = J.substitute(wt->subst2, small ? pl.large[i] : pl.small[i]);
            // Both records are made before out[0] is replaced, so they copy the record that was
            // matched. The return value 1 tells the caller to remove repeats, since either code
            // may also stand further down.
            out[0] = first;
            out[1] = second;
            return 1;
        }
    // 5, 6
    if (S >= 2) {
        // Fires when the code from the first array leads and its partner from the second follows.
        // The marks are small, so just a few outline positions are compared.
        for (int i = 0; i < 7; ++i)
            if (t == kHiraVoiced[i] && s == kHiraHalf[i]) {
                J.score(2, Feature::Outline, kOtldMiue);
                J.resort(2);
                return 0;
            }
        for (int i = 0; i < 5; ++i)
            if (t == kKataVoiced[i] && s == kKataHalf[i]) {
                J.score(2, Feature::Outline, kOtldMiue);
                J.resort(2);
                return 0;
            }
    }
    // 7
    if (S >= 2 && pairIs(t, s, kZenT, kTei)) {
        // These two have almost the same shape, so a candidate of the previous character's kind
        // gets its distance reduced to 0.7.
        J.score(2, Feature::Outline, kOtldSita, false, [&](int i) { return J.prevKind(i); });
        J.resort(2);
        return 0;
    }
    // 8
    if (!wt->vertical && in(kBrackets, t) && in(kBrackets, s)) {
        // An opening corner bracket sits at the top of the line or fills it, so result 1 for the
        // position or 2 for the size favours the brackets. Otherwise a small character favours r.
        const int y = jugUeueSita(wt), j = jugEijiSmall(wt);
        J.score(2, Feature::Peri, kPeriUeue, true, [&](int i) {
            const int c = J.code(i);
            if (y == 1 || j == 2) return (c == kKagi || c == kNijuKagi) ? 0.2f : 1.0f;
            return (c == kZenLowR && j == 1) ? 0.2f : 1.0f;
        });
        J.resort(2);
        ts(t, s);
    }
    // 9
    if (S >= 2 && in(kUu, t) && in(kUu, s)) {
        // Rule 4 has already returned for 0x82A4 and 0x82A3 in front, so this runs with 0x8389
        // leading. Moving it above rule 4 would change what it decides.
        J.score(2, Feature::Outline, kOtldUeue1, false, [&](int i) { return J.prevKind(i); });
        J.resort(2);
        return 0;
    }
    // 10
    if (S >= 2 && in(kCloseJ, t) && in(kCloseJ, s)) {
        const bool thin = J.thinTop();
        // Just j has a dot to look for, so the thin row changes its factor alone, while the
        // closing bracket and capital J keep their plain distance.
        J.score(2, Feature::Outline, kOtldSita, false,
                [&](int i) { return J.code(i) == kZenLowJ ? (thin ? 0.2f : 5.0f) : 1.0f; });
        J.resort(2);
        return 0;
    }
    // 11
    if (S >= 2 && pairIs(t, s, kZenB, kZen8)) {
        // Compares 20 outline positions in all, the first four of each of five runs of twenty.
        J.score(2, Feature::Outline, kOtldHida);
        J.resort(2);
        return 0;
    }
    // 12
    if (pairIs(t, s, kZenLowG, kZen9)) {
        // Applies at any status, so it can swap g and 9 even when all lists agreed.
        J.score(2, Feature::Outline, kOtldMiue, false, [&](int i) { return J.prevKind(i); });
        J.resort(2);
        return 0;
    }
    // 13
    if (S >= 2 && pairIs(t, s, kShita, kZenT)) {
        J.score(2, Feature::Outline, kOtldUeue2, false, [&](int i) { return J.prevKind(i); });
        J.resort(2);
        return 0;
    }
    // 14 - 16
    if (S >= 2) {
        // Both sizes of S are treated alike against one digit. The three tests run in turn and
        // reread the codes after each sort, because the winner of one may be tested by the next.
        auto sPair = [&](int other) {
            return ((t == kZenS || t == kZenLowS) && s == other) ||
                   ((s == kZenS || s == kZenLowS) && t == other);
        };
        if (sPair(kZen5)) {
            J.score(2, Feature::Outline, kOtldUeue);
            J.resort(2);
            ts(t, s);
        }
        if (sPair(kZen3)) {
            J.score(2, Feature::Outline, kOtldHimi);
            J.resort(2);
            ts(t, s);
        }
        if (sPair(kZen6)) {
            J.score(2, Feature::Outline, kOtldHida);
            J.resort(2);
            ts(t, s);
        }
    }
    if (S >= 2) {
        // 17
        if (pairIs(t, s, kHi, kMe)) {
            // The two characters differ in the number of horizontal strokes, so four cross
            // positions are compared and the rest of the shape is left out.
            J.score(2, Feature::Cross, kCrossTate);
            J.resort(2);
            return 0;
        }
        // 18
        if (pairIs(t, s, kHigashi, kTaba)) {
            J.score(2, Feature::Mesh, kMeshNaka, true,
                    [&](int i) { return (J.code(i) == kHigashi && wt->variant == 1) ? 0.8f : 1.0f; });
            J.resort(2);
            return 0;
        }
        // 19
        if (in(kGates, t) && in(kGates, s)) {
            // The first two must be in the list, but up to three are scored, so a third candidate
            // from outside it can also move to the front.
            J.score(n, Feature::Outline, kOtldKokan);
            J.resort(n);
            return 0;
        }
        // 20
        if (pairIs(t, s, kAji, kMai)) {
            // Goes on after sorting, with the codes reread, so the remaining rules see the new
            // leader.
            J.score(2, Feature::Cross, kCrossTate1);
            J.resort(2);
            ts(t, s);
        }
        // 21
        if (pairIs(t, s, kNaka, kMousu)) {
            J.score(2, Feature::Cross, kCrossTate);
            J.resort(2);
            ts(t, s);
        }
        // 22
        if (in(kBoxes, t) && in(kBoxes, s)) {
            // The span starts at 100, so otld1 is left out and the decision rests on otld2 and
            // otld3.
            J.score(n, Feature::Outline, kOtld23);
            J.resort(n);
            return 0;
        }
        // 23
        if (in(kRice, t) && in(kRice, s)) {
            J.score(n, Feature::Outline, kOtldUeue1);
            J.resort(n);
            return 0;
        }
        // 24
        if (in(kTa, t) && in(kTa, s)) {
            J.score(2, Feature::Outline, kOtldUeue3, false, [&](int i) { return J.prevKind(i); });
            J.resort(2);
            return 0;
        }
        // 25
        if (pairIs(t, s, kHiraBa, kHiraBo)) {
            // The pair is told apart by the same four cross positions as in rule 17, with no say
            // for the previous character.
            J.score(2, Feature::Cross, kCrossTate);
            J.resort(2);
            return 0;
        }
    }
    // 26
    if (wt->vertical && pairIs(t, s, kZenL, kVertMark)) {
        // Width over height, the inverse of the ratio used for the round characters. From 1.1 the
        // vertical mark gets four times its similarity, below that the letter L does, so one of
        // the two is strongly favoured in any case.
        const float q =
            float(wt->charbox.x1 - wt->charbox.x0 + 1) / float(wt->charbox.y1 - wt->charbox.y0 + 1);
        for (int i = 0; i < 2; ++i) {
            DICREC& c = *out[i];
            int32_t v = similarity16(p.cross, p.norm_cross, c.cross, c.norm_cross);
            const int code = sjisOf(c);
            if ((code == kVertMark && q >= 1.1f) || (code == kZenL && q < 1.1f)) v *= 4;
            c.dist_otld = v;
        }
        J.resort(2, true);
        ts(t, s);
    }
    // 27
    if (S < 2) return 0;
    // 28
    if (pairIs(t, s, kSaku, kSaku2)) {
        J.score(2, Feature::Cross, kCrossTate1);
        J.resort(2);
        ts(t, s);
    }
    // 29
    if (t == kShitsu || t == kYa) {
        J.makeRoomForSecond();
        // The first candidate stays and its lookalike is forced into second place, so the caller
        // sees both. The return value 1 has a second copy of that code removed further down.
        out[1] = J.substitute(wt->subst1, t == kShitsu ? kYa : kShitsu);
        return 1;
    }
    // 30
    bool hollow = false, filled = false;
    for (int i = 0; i < n; ++i) {
        hollow = hollow || in(kHollow, J.code(i));
        filled = filled || in(kFilled, J.code(i));
    }
    // The sort runs only when an outlined and a solid symbol are both among the first candidates.
    // Squared differences make a strong contrast at the chosen cross positions count more than
    // many slight ones.
    if (hollow && filled) {
        J.score(n, Feature::Cross, kCrossTayo, true);
        J.resort(n);
    }
    return 0;
}

// Turns the lack of similarity into a cost that is scaled by status and kind and then raised for
// shapes that do not suit the character. It reads prev_code and prev_status, so it must run before
// they are replaced by the current character.
int32_t costOf(WORKTABLE* wt) {
    if (wt->nout == 0) return 0;
    const DICREC& p = wt->pattern;
    const DICREC& X = *wt->out[0];
    // Keeps the index within the five entries of the factor tables.
    const int st = std::clamp(wt->status, 0, 4);
    const float r = float(wt->charbox.y1 - wt->charbox.y0 + 1) / float(wt->charbox.x1 - wt->charbox.x0 + 1);
    const int j = jugEijiSmall(wt);
    const int code = sjisOf(X);
    // The three similarities are taken away from 30000. A sum of 27000 leaves 3000, and kind 41 at
    // status 2 then makes it 3000 * 0.5 = 1500. For a substituted candidate the features are those
    // of the record it was copied from.
    float m = float(30000 - (similarity16(p.cross, p.norm_cross, X.cross, X.norm_cross) +
                             similarity16(p.peri, p.norm_peri, X.peri, X.norm_peri) +
                             similarity16(p.mesh, p.norm_mesh, X.mesh, X.norm_mesh)));
    const int special = p.spflag & 0x0F;
    if (special) {
        m *= kCostGeneral[st];
        // The class bits are tested in the order 2, 4, 1, and the first one set picks the table.
        if (special & 2)
            m *= factorOf(kBoxYoko, code);
        else if (special & 4)
            m *= factorOf(kBoxTate, code);
        else if (special & 1)
            m *= factorOf(kBoxSsss, code);
    } else {
        switch (X.kind) {
        case 11:
            m *= kCostSymbol[st];
            break;
        case 21:
            m *= kCostKana[st] * factorOf(kBoxHkana, code);
            break;
        case 22:
            m *= kCostKana[st] * factorOf(kBoxKkana, code);
            break;
        case 31:
        case 32:
        case 41:
        case 51:
        case 52:
            m *= kCostGeneral[st];
            break;
        // Kinds not listed keep the unscaled value and so come out dearer than the others.
        default:
            break;
        }
    }
    float A;
    int flagX, flagP;
    // A full-size character stretched along the writing direction costs more: tall ones in
    // vertical text, wide ones in horizontal text. A box 60 wide and 30 high has r = 0.5 and gains
    // 900 / 0.5 = 1800.
    if (wt->vertical) {
        A = (j == 2 && r >= 1.5f) ? m + 900.0f * r : m;
        flagX = X.rowgap;
        flagP = p.rowgap;
    } else {
        if (j == 2 && 1.0f / r >= 1.5f) m += 900.0f / r;
        A = m;
        flagX = X.colgap;
        flagP = p.colgap;
    }
    // The value 2 in the record accepts either state of the pattern; otherwise a differing gap
    // flag adds 900.
    if (flagX != 2 && flagX != flagP) A += 900.0f;
    if (!(X.spflag & 2)) {
        const float inv = 1.0f / r;
        // Too wide for its kind: 1.6 times the height for kind 51, 1.2 times for kinds 31, 32 and
        // 41. Records with bit 2 are exempt because that shape is expected of them, and bit 4 does
        // the same for the tall test that follows.
        if ((X.kind == 51 && inv >= 1.6f) || ((X.kind == 31 || X.kind == 32) && inv >= 1.2f) ||
            (X.kind == 41 && inv >= 1.2f))
            A += 900.0f / r;
    }
    if (!(X.spflag & 4) && X.kind == 51 && r >= 1.8f && code != kBoku) A += 900.0f * r;
    // After an uncertain katakana NO in horizontal text, a following HA, BA or PA is made cheaper,
    // to 40 percent, provided its own status is below 3. The reduction comes last, so it covers
    // the surcharges too.
    if (!wt->vertical && wt->prev_code == kKataNo && wt->prev_status >= 2 && st < 3 &&
        (code == kKataHa || code == kKataBa || code == kKataPa))
        A *= 0.4f;
    // Caps the cost at 32000, whatever the surcharges add up to.
    return int32_t(std::min(A, 32000.0f));
}

// Stage 2 on route 1, stage 3, the special shapes and the outline rules all need the layers, and
// whoever asks first pays for them. The done flag is in wt->meas while the layers go to
// wt->pattern, so the two must belong to the same character.
void ensureOutline(WORKTABLE* wt) {
    if (!wt->meas->otldDone) makeOutline(*wt->meas, wt->pattern);
}

} // namespace qv::layout::recog

using namespace qv::layout::recog;

namespace {

// An empty result also reports status 1, the number of a unanimous match, so callers must tell
// them apart by the count. The remembered previous character is not touched.
void emptyResult(WORKTABLE* wt, uint16_t* codes, int32_t* count, int32_t* status, int32_t* cost,
                 bool clearCode) {
    wt->nout = 0;
    wt->status = 1;
    *count = 0;
    *status = 1;
    *cost = 0;
    // The special-shape path passes false, and codes[0] then keeps whatever the caller had in it.
    if (clearCode) codes[0] = 0;
}

} // namespace

// The return value is 0 in all cases; the outcome is in count and status. codes needs room for ten
// entries. The worktable remembers the previous character for the judgement and the cost, so
// characters should be passed in reading order.
extern "C" int32_t rec_pro_onechar(const uint8_t* image, int32_t stride, int32_t x0, int32_t y0, int32_t x1,
                                   int32_t y1, uint16_t* codes, int32_t* count, int32_t* status,
                                   int32_t* cost, uint64_t kindMask, int32_t allowUser, WORKTABLE* wt) {
    // With a null argument nothing is written, not even the count.
    if (!wt || !wt->meas || !image || !codes || !count || !status || !cost) return 0;
    DICREC& p = wt->pattern;
    RECMEASURE& m = *wt->meas;
    // 1. Effective area.
    int l, t, r, b;
    // The order matters: yuko_ara has to succeed before l, t, r and b hold values to compare. An
    // area 400 or more pixels wide or high is refused.
    if (x1 < x0 || y1 < y0 || yuko_ara(image, stride, x0, y0, x1, y1, &l, &t, &r, &b) != 0 || r - l >= 399 ||
        b - t >= 399) {
        emptyResult(wt, codes, count, status, cost, true);
        return 0;
    }
    // The trimmed area, not the box passed in, is what the size, position and ratio tests use
    // later.
    wt->charbox = {l, t, r, b};
    // 2. Features, measured in place or enlarged.
    std::memset(static_cast<void*>(&p), 0, sizeof p);
    // Both sides must reach 36 pixels. A 36 by 36 area is measured directly, while 36 by 30 is
    // first brought to 54 by 54. The same flag later selects the starting tolerances.
    const bool large = r - l >= 35 && b - t >= 35;
    if (large) {
        measurePattern(image, stride, RECBOX{l, t, r, b}, 2, m, p);
    } else {
        std::memset(m.norm, 0, sizeof m.norm);
        normalSize(image, stride, l, t, r, b, m.norm, 8, 0, 0, 53, 53);
        measurePattern(m.norm, 8, RECBOX{0, 0, 53, 53}, 3, m, p);
    }
    wt->featw = m.W;
    wt->feath = m.H;
    p.spflag = 0;
    const bool userOk = allowUser != 0;
    // The cut-off costs a copy of the list, so it is skipped when the caller allows everything.
    const bool cut = !(kindMask == kRecKindAll && userOk);
    // 3. Special shapes.
    const int cls = specialClass(r - l + 1, b - t + 1, wt->refsize);
    if (cls) {
        // Set before the call because specialShapes reads the class from the pattern, as costOf
        // does afterwards.
        p.spflag = uint8_t(cls);
        if (!specialShapes(kindMask, userOk, wt)) {
            emptyResult(wt, codes, count, status, cost, false);
            return 0;
        }
    } else {
        // 4. Group and route.
        ++wt->n_normal;
        p.group = uint8_t(groupOfPattern(p));
        p.route = uint8_t(routeOfPattern(p));
        // 5. Stage 1 and the windows.
        DICREC** list;
        int n;
        // Route 1 takes its whole group, with no key range.
        if (p.route == 1) {
            list = wt->groups[p.group];
            n = wt->ngroups[p.group];
        } else {
            stage1Range(p, wt->groups[p.group], wt->ngroups[p.group], wt->bun1_width, p.route, &list, &n);
        }
        fillWindows(p, wt);
        // 6. Cut-off.
        if (cut) {
            // The list still points into the shared group, and cutOff compacts in place, so it
            // must work on a copy. Otherwise records would be lost for the characters that follow.
            std::copy_n(list, n, wt->cutlist);
            n = cutOff(kindMask, userOk, wt->cutlist, n);
            list = wt->cutlist;
        }
        if (n == 0) {
            emptyResult(wt, codes, count, status, cost, true);
            return 0;
        }
        // 7. Stage 2, widened until its first list holds a record, then stage 3.
        if (p.route == 1) ensureOutline(wt);
        int tol, tolDiff;
        switch (p.route) {
        case 0:
            // Enlarged small patterns start with one more permitted miss and a difference
            // tolerance 2 wider than large ones.
            tol = large ? 1 : 2, tolDiff = large ? 10 : 12;
            break;
        case 2:
            tol = large ? 1 : 2, tolDiff = large ? 14 : 16;
            break;
        case 3:
            tol = 2, tolDiff = 16;
            break;
        default:
            tol = 2, tolDiff = 0;
            break; // dense, simple characters
        }
        // Each empty pass allows one more miss and 2 more in the difference: 1 and 10, then 2 and
        // 12, then 3 and 14. After tolerance 17 the loop ends whatever was found, so it cannot run
        // forever.
        for (;;) {
            stage2(p, list, n, tol, tol, tol, tolDiff, wt);
            // Every record passes once a whole feature may miss and the difference spans every sum.
            if (wt->ntop_cross || tol > 16) break;
            ++tol;
            tolDiff += 2;
            if (tol > 16) tolDiff = 1 << 16;
        }
        if (!wt->ntop_cross) {
            emptyResult(wt, codes, count, status, cost, true);
            return 0;
        }
        stage3(wt);
        // 8.
        if (wt->status == 1) ++wt->n_unanimous;
        // The direction filter comes after stage 3, so records of the other direction have already
        // had their say in the status. It can leave no candidates at all, which the later test of
        // nout turns into an empty result.
        const int wrongDir = wt->vertical ? 32 : 64;
        int k = 0;
        for (int i = 0; i < wt->ncand; ++i)
            if (!(wt->cand[i]->spflag & wrongDir)) wt->cand[k++] = wt->cand[i];
        wt->ncand = k;
    }
    // 9. The ten best distinct codes, and the final judgement.
    distinctCodes(wt->cand, wt->ncand, wt->out, &wt->nout, 10);
    if (lastJug(wt) == 1) {
        // A substituted code may already be in the list. The first of equal codes is kept, so the
        // substituted records in front survive and the later repeats go, which can shorten the
        // list.
        DICREC* copy[11];
        std::copy_n(wt->out, wt->nout, copy);
        distinctCodes(copy, wt->nout, wt->out, &wt->nout, 10);
    }
    // 10. Results.
    if (wt->nout == 0) {
        emptyResult(wt, codes, count, status, cost, true);
        return 0;
    }
    // The first code byte goes into the low half, so the value is byte-swapped against the Shift
    // JIS constants above: 0x8250 is returned as 0x5082.
    for (int i = 0; i < wt->nout; ++i)
        codes[i] = uint16_t(wt->out[i]->code[0] | wt->out[i]->code[1] << 8);
    *count = wt->nout;
    *status = wt->status;
    *cost = costOf(wt);
    const DICREC& first = *wt->out[0];
    // Stored after the judgement and the cost, which both still needed the character before this
    // one. Empty results return earlier, so they leave the last recognised character in place.
    wt->prev_kind = first.kind;
    wt->prev_code = sjisOf(first);
    wt->prev_status = wt->status;
    return 0;
}
