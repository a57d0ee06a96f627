// The document-type judgement from the images of a sheet: per side a reduced black-and-white image, its
// projections and run statistics; five scorers; and the level-by-level contest between them.
#include "DocTyp.h"

#include "ExtractTitle.h"
#include "Services.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

// The 256-entry table is filled once, on the first call, and later calls only look up their byte.
int popcount8(uint8_t b) {
    static const auto table = [] {
        std::array<uint8_t, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[static_cast<size_t>(i)] = static_cast<uint8_t>(__builtin_popcount(static_cast<unsigned>(i)));
        return t;
    }();
    return table[b];
}

// An image with resolution 0 is treated as 300 dots per inch, which also keeps the division away
// from zero. 600 pixels at 300 give 600 * 25.4 / 300 = 50.8 mm.
double mm(int pixels, int resolution) {
    return pixels * 25.4 / (resolution == 0 ? 300 : resolution);
}

// Both bounds are exclusive, so a value exactly on a window's edge does not match.
bool inside(double v, double low, double high) {
    return v > low && v < high;
}

// Millimetre ranges for the narrow dimension, each 6 mm wide, so a scan may be 3 mm off the centre
// either way. The first is centred on 44.45 and the last on 79.375. The last two overlap between
// 76.375 and 79.2, and 60.15 to 66.85 matches nothing.
const double kReceiptWindows[6][2] = {{41.45, 47.45}, {47.8, 53.8}, {54.15, 60.15},
                                      {66.85, 72.85}, {73.2, 79.2}, {76.375, 82.375}};

} // namespace

// ---- CDocTypImage ----

CDocTypImage::CDocTypImage(const _KELVAIMG* image, const KELVAIMGINFO* info, int side) : m_side(side) {
    // The structure is copied but its pixel pointer still refers to the caller's buffer, so that
    // buffer must outlive this object.
    if (image != nullptr) {
        m_image = *image;
        m_hasImage = true;
    }
    if (info != nullptr) m_depth = info->depth;
    // A rate of 100 is above the blank thresholds of all the scorers (80 or 90), so a side without
    // image or info counts as empty, and calcBlankPage returns it without measuring.
    if (image == nullptr || info == nullptr) m_blankRate = 100;
}

CDocTypImage::~CDocTypImage() {
    // Only the reduced image is owned here; the full image's pixels stay with the caller.
    std::free(m_mini.pData);
}

// Returns the object to the state of having no image. The reduced image has to be freed before its
// structure is cleared, or the pointer to it would be lost.
void CDocTypImage::initialize() {
    std::free(m_mini.pData);
    m_image = _KELVAIMG{};
    m_mini = _KELVAIMG{};
    m_hasImage = false;
    m_projections = false;
    m_rows = Projection{};
    m_columns = Projection{};
    m_blankRate = m_lineDirection = m_lineDirectionChar = -1;
    m_depth = -1;
    m_side = -1;
}

const char* CDocTypImage::faceName(const char* front, const char* back, const char* other) const {
    return m_side == 1 ? front : m_side == 2 ? back : other;
}

// Builds the path of a debug dump. With log count 7, the front side and suffix "mini.raw", the
// part after g_szLogPath is "KELVADOCTYP007_F_mini.raw". snprintf cuts a path that is longer than
// the buffer.
void CDocTypImage::dumpName(char* out, size_t size, const char* suffix) const {
    std::snprintf(out, size, "%sKELVADOCTYP%03d%s%s", g_szLogPath, g_iLogCount, faceName("_F_", "_B_", "_"),
                  suffix);
}

// Makes the reduced black-and-white image on which all later measurements rest. Returns 0 when it
// exists, -1 when the depth, resolution or channel order is not supported, and -2 when the reduced
// size is zero or memory runs out.
int CDocTypImage::makeMiniBin() {
    if (!m_hasImage || m_image.nDepth != 24 || m_image.pData == nullptr) return -1;
    if (m_mini.pData != nullptr) return 0;
    // Only the horizontal resolution picks the factor, and both directions are reduced by it. The
    // accepted bands end at about 75 dots per inch, except 190 to 210, which ends at about 100;
    // judgeLineDirectionChar scales its limits by this.
    const int r = m_image.nXReso;
    int factor, reso;
    if (r >= 140 && r <= 160)
        factor = 2, reso = 75;
    else if (r >= 190 && r <= 210)
        factor = 2, reso = 100;
    else if (r >= 290 && r <= 310)
        factor = 4, reso = 75;
    else if (r >= 590 && r <= 610)
        factor = 8, reso = 75;
    else
        return -1;
    if (m_image.bBGR != 0 && m_image.bBGR != 1) return -1;
    KT_LOG_DOCTYP(2, "INFO makeMiniBin() in");
    // Built in a local structure and handed to m_mini at the end, so a failure leaves m_mini
    // without data and a later call does not mistake it for finished.
    _KELVAIMG mini{};
    mini.nDepth = 1;
    mini.nWidth = m_image.nWidth / factor;
    mini.nHeight = m_image.nHeight / factor;
    // Rows are padded to a multiple of 4 bytes: a width of 100 gives 131 / 32 * 4 = 16 bytes.
    mini.nLineBytes = (mini.nWidth + 31) / 32 * 4;
    mini.nImageSize = mini.nLineBytes * mini.nHeight;
    mini.nXReso = mini.nYReso = reso;
    mini.nEndX = mini.nWidth - 1;
    mini.nEndY = mini.nHeight - 1;
    if (mini.nWidth <= 0 || mini.nHeight <= 0) return -2;
    // Zeroed memory means all white; the loop sets bits for dark pixels only. The zeroed padding
    // also matters to makeHistgram, which counts whole bytes.
    mini.pData = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(mini.nImageSize), 1));
    if (mini.pData == nullptr) return -2;
    const int rIndex = m_image.bBGR == 0 ? 0 : 2, bIndex = m_image.bBGR == 0 ? 2 : 0;
    for (int y = 0; y < mini.nHeight; ++y) {
        // One source pixel stands for each factor by factor block, without averaging. The reduced
        // sizes are rounded down, so y * factor and x * factor stay inside the source.
        const uint8_t* row = m_image.pData + static_cast<size_t>(y) * factor * m_image.nLineBytes;
        uint8_t* out = mini.pData + static_cast<size_t>(y) * mini.nLineBytes;
        for (int x = 0; x < mini.nWidth; ++x) {
            const uint8_t* p = row + static_cast<size_t>(x) * factor * 3;
            // The weights add up to 255, so an even grey g gives 255 * g. Grey 192 gives 48960 and
            // becomes black, grey 193 gives 49215 and stays white. The leftmost pixel is the
            // highest bit of its byte.
            const int luminance = 76 * p[rIndex] + 150 * p[1] + 29 * p[bIndex];
            if (luminance < 49152) out[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    }
    // From here the buffer belongs to the object and is freed by the destructor or initialize.
    m_mini = mini;
    m_miniReso = reso;
    if (g_iLogMode >= 2) {
        char path[512];
        dumpName(path, sizeof(path), "mini.raw");
        BmpWrite(&m_mini, path);
    }
    return 0;
}

// Counts the black pixels of each row and column of the reduced image, making that image first if
// needed, then derives the run statistics. After one success it returns 0 at once; after a failure
// the next call tries again.
int CDocTypImage::makeHistgram() {
    if (m_projections) return 0;
    const int rc = makeMiniBin();
    if (rc != 0) return rc;
    try {
        m_rows.counts.assign(static_cast<size_t>(m_mini.nHeight), 0);
        m_columns.counts.assign(static_cast<size_t>(m_mini.nWidth), 0);
    } catch (const std::bad_alloc&) {
        return -2;
    }
    for (int y = 0; y < m_mini.nHeight; ++y) {
        const uint8_t* row = m_mini.pData + static_cast<size_t>(y) * m_mini.nLineBytes;
        int sum = 0;
        // Whole bytes can be counted, including a partly used last one, because the bits beyond
        // the width are never set.
        for (int b = 0; b < (m_mini.nWidth + 7) / 8; ++b)
            sum += popcount8(row[b]);
        m_rows.counts[static_cast<size_t>(y)] = sum;
        for (int x = 0; x < m_mini.nWidth; ++x)
            if (row[x / 8] & (0x80 >> (x % 8))) ++m_columns.counts[static_cast<size_t>(x)];
    }
    // Must be set before the two calls of countWhiteMojiLine below, which refuse to work while it
    // is false.
    m_projections = true;
    if (g_iLogMode >= 2) {
        char path[512];
        for (int which = 0; which < 2; ++which) {
            dumpName(path, sizeof(path), which == 0 ? "histH.csv" : "histV.csv");
            if (FILE* f = std::fopen(path, "w")) {
                std::fputs("Position, Count\n", f);
                const Projection& p = which == 0 ? m_rows : m_columns;
                for (size_t i = 0; i < p.counts.size(); ++i)
                    std::fprintf(f, "%zu, %d\n", i, p.counts[i]);
                std::fclose(f);
            }
        }
    }
    countWhiteMojiLine(0);
    countWhiteMojiLine(1);
    return 0;
}

// Turns the counts of one projection into run lengths: white[n] and text[n] hold how many runs of
// n empty or filled lines occurred. A run is entered when the other kind of line ends it, so the
// one reaching the last line is not entered. Counts 0, 0, 3, 5, 0 give white[2] = 1, text[2] = 1,
// empty = 3 and filled = 2.
int CDocTypImage::countWhiteMojiLine(int projection) {
    if ((projection != 0 && projection != 1) || !m_projections) return -1;
    Projection& p = projection == 0 ? m_rows : m_columns;
    std::memset(p.white, 0, sizeof(p.white));
    std::memset(p.text, 0, sizeof(p.text));
    p.empty = p.filled = 0;
    int whiteRun = 0, textRun = 0;
    for (int v : p.counts) {
        if (v < 1) {
            ++p.empty;
            // The range check keeps the index inside the 256-element arrays; longer runs are left
            // out of the table but their lines still count as filled or empty.
            if (textRun >= 1 && textRun <= 255) ++p.text[textRun];
            textRun = 0;
            ++whiteRun;
        } else {
            ++p.filled;
            if (whiteRun >= 1 && whiteRun <= 255) ++p.white[whiteRun];
            whiteRun = 0;
            ++textRun;
        }
    }
    return 0;
}

// Estimates how blank the side is from the shares of empty columns (H) and empty rows (V). With H
// = 0.5 and V = 0.25 the rate is 100 * (1 - 0.5 * 0.75), cut to 62. A measured rate is kept; the
// codes -1 (no 24-bit image) and -2 (measurement failed) are returned but not stored.
int CDocTypImage::calcBlankPage() {
    if (m_blankRate != -1) return m_blankRate;
    if (!m_hasImage || m_image.nDepth != 24) return -1;
    if (makeHistgram() != 0) return -2;
    const double H = static_cast<double>(m_columns.empty) / m_mini.nWidth;
    const double V = static_cast<double>(m_rows.empty) / m_mini.nHeight;
    int rate = static_cast<int>(100 * (1 - (1 - H) * (1 - V)));
    // A side that is more than 70 percent empty in either direction ends at about 95 or more, past
    // every scorer's threshold. The result may exceed 100: H = 0.75 and V = 0.5 give 87 + 25 =
    // 112.
    if (H > 0.7 || V > 0.7) rate += 25;
    m_blankRate = rate;
    KT_LOG_DOCTYP(2, "INFO  %s BlankRateH:%f , BlankRateV:%f , blankRate:%d",
                  faceName("FrontFace", "BackFace ", "UnknownFace "), H, V, rate);
    return rate;
}

// Judges the text direction by which projection has more empty lines: 2 when rows are emptier, as
// with text running across, 1 when columns are, 0 when undecided. H = 12 and V = 40 give 2. A
// failed measurement is stored as -2 and not tried again.
int CDocTypImage::judgeLineDirection() {
    if (m_lineDirection != -1) return m_lineDirection;
    if (!m_hasImage || m_image.nDepth != 24) return -1;
    if (makeHistgram() != 0) return m_lineDirection = -2;
    const double H = 100.0 * m_columns.empty / m_mini.nWidth;
    const double V = 100.0 * m_rows.empty / m_mini.nHeight;
    int d;
    // Undecided when the side is nearly empty both ways, nearly full both ways, or the shares
    // differ by less than 2 percentage points.
    if ((H > 95 && V > 95) || (H < 10 && V < 10) || std::fabs(H - V) < 2)
        d = 0;
    else
        d = V > H ? 2 : 1;
    m_lineDirection = d;
    KT_LOG_DOCTYP(2, "INFO  %s LineDirect:%d (H:%f, V:%f)", faceName("FrontFace", "BackFace ", "UnknownFace"),
                  d, V, H);
    return d;
}

// Judges the direction by counting filled runs whose thickness could be a line of characters. Such
// bands in the row projection speak for text running across (2), in the column projection for text
// running down (1).
int CDocTypImage::judgeLineDirectionChar() {
    if (m_lineDirectionChar != -1) return m_lineDirectionChar;
    if (!m_hasImage || m_image.nDepth != 24) return -1;
    if (makeHistgram() != 0) return m_lineDirectionChar = -2;
    // The limits are read after makeHistgram because that sets m_miniReso. At 75 dots per inch
    // runs of 6 to 17 pixels count, at 100 runs of 8 to 23.
    const int low = m_miniReso * 6 / 75, high = m_miniReso * 18 / 75;
    int H = 0, V = 0;
    for (int len = std::max(low, 1); len < high && len < 256; ++len) {
        H += m_rows.text[len];
        V += m_columns.text[len];
    }
    int d;
    // A lead of fewer than 3 bands is not enough to decide: 12 against 4 gives 2, while 5 against
    // 3 gives 0.
    if (low >= high || std::abs(H - V) < 3)
        d = 0;
    else
        d = H > V ? 2 : 1;
    m_lineDirectionChar = d;
    KT_LOG_DOCTYP(2, "INFO  %s LineDirectChar:%d (H:%d, V:%d)",
                  faceName("FrontFace", "BackFace ", "UnknownFace"), d, H, V);
    return d;
}

// ---- Scorers ----

bool CDocTypScore::sizeMm(double& width, double& height) const {
    const CDocTypImage* side = m_front;
    if (side == nullptr || !side->m_hasImage || side->m_image.nWidth <= 0 || side->m_image.nHeight <= 0)
        side = m_back;
    // Positive dimensions are not required of the back, but a zero size becomes 0 mm and falls in
    // no window.
    if (side == nullptr || !side->m_hasImage) return false;
    width = mm(side->m_image.nWidth, side->m_image.nXReso);
    height = mm(side->m_image.nHeight, side->m_image.nYReso);
    return true;
}

// Adds the points of the levels not yet counted and remembers how far it got, so each test runs at
// most once per scorer. A request for a level already passed returns the running total. A receipt
// matching size and colour but not direction has 0 + 50 + 10 + 0 = 60 at level 3.
int CDocTypScore::GetScore(int level) {
    if (m_level >= level) return m_total;
    for (int l = m_level + 1; l <= level && l <= 3; ++l) {
        // Size comes first because it needs only the image's dimensions; the later levels may have
        // to reduce and measure the pixels.
        if (l == 1) m_total += isThisSize() ? m_sizeHit : m_sizeMiss;
        if (l == 2) m_total += isThisMonoColor() ? m_colourHit : m_colourMiss;
        if (l == 3) m_total += isThisLineDirection() ? m_lineHit : m_lineMiss;
        m_level = l;
    }
    return m_total;
}

namespace {

// Tested on the depth given in the image info, not that of the pixel data. Depth -1, used when
// there is no info, is neither grey nor colour.
bool grey(int depth) {
    return depth == 1 || depth == 8;
}
bool colour(int depth) {
    return depth == 24 || depth == 32;
}

// Up to 80 points: 50 for size, 10 for colour, 20 for direction. Its blank threshold of 80 is
// stricter than the 90 of the other types.
class CReceiptScore : public CDocTypScore {
public:
    CReceiptScore(CDocTypImage* f, CDocTypImage* b) : CDocTypScore(RECEIPT, f, b, 0, 50, 10, 20, 80) {}
    int isThisSize() override {
        double w, h;
        if (!sizeMm(w, h)) return 0;
        // One matching dimension is enough, as the paper may lie either way round and its length
        // is free.
        for (const auto& win : kReceiptWindows)
            if (inside(w, win[0], win[1]) || inside(h, win[0], win[1])) {
                KT_LOG_DOCTYP(2, "INFO IMGSIZE: %f,%f , DefSize: %f,%f, %f,%f, (Receipt)", w, h, win[0],
                              win[1], 0.0, 0.0);
                return 1;
            }
        return 0;
    }
    int isThisMonoColor() override {
        const bool f = hasContent(m_front) && grey(m_front->m_depth);
        const bool b = hasContent(m_back) && grey(m_back->m_depth);
        // Exactly one side may have grey content; a sheet with grey content on both sides does not
        // pass.
        if (f && b) return 0;
        return f || b ? 1 : 0;
    }
    // Passes when the text runs across the narrow dimension: direction 2 with a matching width, or
    // direction 1 with a matching height. Each side is tested with its own size instead of the
    // shared one from sizeMm.
    int isThisLineDirection() override {
        for (CDocTypImage* side : {m_front, m_back}) {
            if (!hasContent(side) || !grey(side->m_depth) || !side->m_hasImage) continue;
            const double w = mm(side->m_image.nWidth, side->m_image.nXReso);
            const double h = mm(side->m_image.nHeight, side->m_image.nYReso);
            const int d = side->judgeLineDirectionChar();
            for (const auto& win : kReceiptWindows)
                if ((inside(w, win[0], win[1]) && d == 2) || (inside(h, win[0], win[1]) && d == 1)) return 1;
        }
        return 0;
    }
};

class CBusinessCardScore : public CDocTypScore {
public:
    CBusinessCardScore(CDocTypImage* f, CDocTypImage* b)
        : CDocTypScore(BUSINESS_CARD, f, b, 0, 50, 10, 10, 90) {}
    int isThisSize() override {
        double w, h;
        if (!sizeMm(w, h)) return 0;
        // Sorting the dimensions makes the test independent of how the card was laid on the
        // scanner; 55 by 91 mm and 91 by 55 mm both pass.
        const double s = std::min(w, h), l = std::max(w, h);
        if (inside(s, 44, 59) && inside(l, 75, 105)) {
            KT_LOG_DOCTYP(2, "INFO IMGSIZE: %f,%f , DefSize: %f,%f, %f,%f, (BusinessCard)", s, l, 44.0, 59.0,
                          75.0, 105.0);
            return 1;
        }
        return 0;
    }
    // Colour says nothing about this type, so its 10 points are always given at level 2.
    int isThisMonoColor() override { return 1; }
    int isThisLineDirection() override { return directionTest(false); }

protected:
    // Lets a derived scorer use the same points under its own type number.
    CBusinessCardScore(int type, CDocTypImage* f, CDocTypImage* b)
        : CDocTypScore(type, f, b, 0, 50, 10, 10, 90) {}
    int direction(CDocTypImage* side, bool byEmptyLines) const {
        return byEmptyLines ? side->judgeLineDirection() : side->judgeLineDirectionChar();
    }
    // Passes when a side with content has a decided direction, trying the front first.
    int directionTest(bool byEmptyLines) {
        auto decided = [](int d) { return d == 1 || d == 2; };
        if (hasContent(m_front) && decided(direction(m_front, byEmptyLines))) return 1;
        if (hasContent(m_back) && decided(direction(m_back, byEmptyLines))) return 1;
        // Only the character-run variant goes on when both sides count as blank, since sparse
        // print can still show lines. It then tests the less blank side, and a tie keeps the
        // front. The comparison needs a non-null front whenever there is a back.
        if (byEmptyLines || hasContent(m_front) || hasContent(m_back)) return 0;
        CDocTypImage* side = m_front;
        if (m_back != nullptr && m_back->calcBlankPage() < m_front->calcBlankPage()) side = m_back;
        return side != nullptr && decided(direction(side, false)) ? 1 : 0;
    }
};

class CPhotoScore : public CDocTypScore {
public:
    CPhotoScore(CDocTypImage* f, CDocTypImage* b) : CDocTypScore(PHOTO, f, b, 0, 50, 10, 10, 90) {}
    int isThisSize() override {
        // Each row holds the short side's range and then the long side's, in millimetres. 89 by
        // 127 falls in the second row.
        static const double kWindows[4][4] = {
            {80, 86, 110, 122}, {86, 92, 124, 130.5}, {98.6, 104.6, 149.4, 155.4}, {124, 130, 175, 181}};
        double w, h;
        if (!sizeMm(w, h)) return 0;
        const double s = std::min(w, h), l = std::max(w, h);
        for (const auto& win : kWindows)
            if (inside(s, win[0], win[1]) && inside(l, win[2], win[3])) {
                KT_LOG_DOCTYP(2, "INFO IMGSIZE: %f,%f , DefSize: %f,%f, %f,%f, (Photo)", s, l, win[0], win[1],
                              win[2], win[3]);
                return 1;
            }
        return 0;
    }
    int isThisMonoColor() override {
        if (hasContent(m_front) && colour(m_front->m_depth)) return 1;
        return hasContent(m_back) && colour(m_back->m_depth) ? 1 : 0;
    }
    // Works the other way round from the other types: a coloured side with content and a decided
    // text direction denies the points. With no such side to test the answer is 1.
    int isThisLineDirection() override {
        for (CDocTypImage* side : {m_front, m_back})
            if (hasContent(side) && colour(side->m_depth)) {
                const int d = side->judgeLineDirectionChar();
                if (d == 1 || d == 2) return 0;
            }
        return 1;
    }
};

// Takes the colour answer and the direction helper from the business card. Its sizes overlap the
// photo's: 102 by 152 mm gives both types 50 points, leaving the later levels or the priority to
// decide.
class CPostCardScore : public CBusinessCardScore {
public:
    CPostCardScore(CDocTypImage* f, CDocTypImage* b) : CBusinessCardScore(POST_CARD, f, b) {}
    int isThisSize() override {
        double w, h;
        if (!sizeMm(w, h)) return 0;
        const double s = std::min(w, h), l = std::max(w, h);
        if ((inside(s, 90, 107) && inside(l, 140, 154)) || (inside(s, 90, 120) && inside(l, 140, 235))) {
            KT_LOG_DOCTYP(2, "INFO IMGSIZE: %f,%f , DefSize: %f,%f, %f,%f, (PostCard)", s, l, 90.0, 120.0,
                          140.0, 235.0);
            return 1;
        }
        return 0;
    }
    // Uses the shares of empty lines instead of character runs, and so gets no second try when
    // both sides are blank.
    int isThisLineDirection() override { return directionTest(true); }
};

// A constant 40 that serves as the bar for the rest. Without the size points a receipt can reach
// only 30 and the others 20, so no type gets past it without a matching size.
class COthersScore : public CDocTypScore {
public:
    COthersScore(CDocTypImage* f, CDocTypImage* b) : CDocTypScore(OTHERS, f, b, 40, 0, 0, 0, 90) {}
    int isThisSize() override { return 1; }
    int isThisMonoColor() override { return 1; }
    int isThisLineDirection() override { return 1; }
};

// Order among equal scores, the larger number first; it has no influence while scores differ.
int priority(int type) {
    switch (type) {
    case 2:
        return 80;
    case 1:
        return 70;
    case 3:
        return 60;
    case 4:
        return 20;
    default:
        return 0;
    }
}

// flag is 1 while the type is still in the contest and 0 once it has dropped out.
struct Entry {
    int type, score, flag;
};

// Higher score first; on a tie 999 goes behind the specific types, which are then ordered by
// priority. A card and a photo both at 60 put the card first.
bool ScoreCmp(const Entry& a, const Entry& b) {
    if (a.score != b.score) return a.score > b.score;
    if ((a.type == 999) != (b.type == 999)) return b.type == 999;
    return priority(a.type) > priority(b.type);
}

} // namespace

// Runs the contest and returns the winning type, or -1 when the objects cannot be allocated. The
// scorers share the two image objects, so a measurement made for one is reused by the next.
int CExtractTitle::calcScoreDocTyp(const _KELVAIMG* frontImage, const _KELVAIMG* backImage,
                                   const KELVAIMGINFO* frontInfo, const KELVAIMGINFO* backInfo,
                                   const KELVADOCTYPPRM* /*parameters*/, KELVADOCTYPRES* result,
                                   int* lineDirection) {
    std::unique_ptr<CDocTypImage> front, back;
    std::unique_ptr<CDocTypScore> scorers[5];
    try {
        front = std::make_unique<CDocTypImage>(frontImage, frontInfo, 1);
        back = std::make_unique<CDocTypImage>(backImage, backInfo, 2);
        scorers[0] = std::make_unique<CReceiptScore>(front.get(), back.get());
        scorers[1] = std::make_unique<CBusinessCardScore>(front.get(), back.get());
        scorers[2] = std::make_unique<CPhotoScore>(front.get(), back.get());
        scorers[3] = std::make_unique<CPostCardScore>(front.get(), back.get());
        scorers[4] = std::make_unique<COthersScore>(front.get(), back.get());
    } catch (const std::bad_alloc&) {
        return -1;
    }
    LogMsg("in  - calcScoreDocTyp");
    Entry table[5];
    for (int i = 0; i < 5; ++i)
        table[i] = Entry{scorers[i]->type(), scorers[i]->GetScore(0), 1};
    // The opening bar of 40, so a type with no size match drops out at level 1.
    int maximum = scorers[4]->GetScore(0);
    // For 55 by 91 mm in colour, receipt and card both get 50 at level 1 and the other three drop
    // out. At level 2 the receipt stays at 50, the card reaches 60, and the contest ends there.
    for (int level = 1; level <= 3; ++level) {
        for (int i = 0; i < 5; ++i) {
            if (table[i].flag != 1) continue;
            table[i].score = scorers[i]->GetScore(level);
            if (table[i].score < maximum)
                table[i].flag = 0;
            else
                maximum = table[i].score;
        }
        KT_LOG_DOCTYP(2, "INFO DocumentType Score-Level:%d\n", level);
        for (const Entry& e : table)
            KT_LOG_DOCTYP(2, "INFO DocumentType : %d, Flag: %d Score : %d", e.type, e.flag, e.score);
        int left = 0;
        for (Entry& e : table) {
            // A second pass is needed because the bar may have risen after an earlier entry was
            // compared with it.
            if (e.score < maximum) e.flag = 0;
            left += e.flag;
        }
        // The holder of the maximum keeps its flag, so at least one type is left. Stopping here
        // spares the remaining image measurements.
        if (left == 1) break;
    }
    // A type that dropped out keeps the score of the level where it left, so the listed scores
    // need not all cover the same levels.
    std::stable_sort(table, table + 5, ScoreCmp);
    if (result != nullptr && result->entries != nullptr)
        for (int i = 0; i < 5; ++i) { // the caller's table has room for all five
            // Type 4 is written to the table as 999, while the return value still says 4; the
            // table can therefore hold two rows of 999.
            result->entries[i].type = table[i].type == 4 ? 999 : table[i].type;
            result->entries[i].score = table[i].score;
        }
    const int winner = table[0].type;
    // Written only when type 2 wins, and taken from the front alone; otherwise the caller's value
    // is untouched. It may be 0 or a negative code when no direction was found.
    if (winner == 2 && lineDirection != nullptr) *lineDirection = front->judgeLineDirectionChar();
    KT_LOG_DOCTYP(2, "INFO DocumentType Result");
    for (const Entry& e : table)
        KT_LOG_DOCTYP(2, "INFO DocumentType : %d, Score : %d", e.type, e.score);
    KT_LOG_DOCTYP(2, "EXIT KelvaDetectDocumentType_DoubleSide()");
    LogMsg("out - calcScoreDocTyp");
    return winner;
}
