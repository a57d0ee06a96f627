// Scoring of a page's lines as date and title candidates.
#include "ExtractTitle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>
#include <string>

namespace {

int width(const _ItemLineResults* l) {
    return l->line.rect.right - l->line.rect.left;
}
int height(const _ItemLineResults* l) {
    return l->line.rect.bottom - l->line.rect.top;
}

// compScoreTitle: descending score. An excluded line (-1) sinks below every valid one, also below a
// valid line whose score went negative on its position, so that the first n entries stay the valid ones.
void sortByScore(ItemList& list, size_t count) {
    count = std::min(count, list.size());
    std::stable_sort(list.begin(), list.begin() + static_cast<long>(count),
                     [](const _ItemLineResults* a, const _ItemLineResults* b) {
                         const bool aOut = a->titleScore == -1, bOut = b->titleScore == -1;
                         // 500, -1 and -2000 end up as 500, -2000, -1.
                         return aOut != bOut ? bOut : a->titleScore > b->titleScore;
                     });
}
void sortByDate(ItemList& list, size_t count) {
    count = std::min(count, list.size());
    std::stable_sort(
        list.begin(), list.begin() + static_cast<long>(count),
        [](const _ItemLineResults* a, const _ItemLineResults* b) { return a->dateScore > b->dateScore; });
}
void sortByTop(ItemList& list, size_t count) {
    count = std::min(count, list.size());
    std::stable_sort(list.begin(), list.begin() + static_cast<long>(count),
                     [](const _ItemLineResults* a, const _ItemLineResults* b) {
                         return static_cast<uint32_t>(a->line.rect.top) <
                                static_cast<uint32_t>(b->line.rect.top);
                     });
}

// The number of leading entries to visit, at most k. A count of 0 or below gives 0 instead of
// turning into a huge size_t.
size_t top(int n, size_t k) {
    return n > 0 ? std::min(static_cast<size_t>(n), k) : 0;
}

wchar_t* dupText(const std::wstring& text) {
    auto* copy = static_cast<wchar_t*>(std::malloc((text.size() + 1) * sizeof(wchar_t)));
    if (copy != nullptr) std::wmemcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// The share of a line's characters that pass a test, in whole percent; the count goes to count.
int percentOf(const _ItemLineResults* l, bool (*test)(const _OcrCharResults&), int& count) {
    count = 0;
    if (l->line.charCount <= 0 || l->line.arrayCharResults == nullptr) return 0;
    for (int c = 0; c < l->line.charCount; ++c)
        count += test(l->line.arrayCharResults[c]) ? 1 : 0;
    return static_cast<int>(static_cast<double>(count) / l->line.charCount * 100);
}

// The free margins of a line towards the lines around it, in its four corners.
void measureIsolation(_ItemLineResults* self, const ItemList& all, int W, int Hi, int H) {
    const auto& r = self->line.rect;
    const int M = 3 * H;
    // Each corner starts with the distance to the page corner, sideways plus up or down, with 3 *
    // H as the most it can be. Other lines can just lower it.
    int ul = std::min(r.left + r.top, M), ur = std::min(W - r.right + r.top, M);
    int ll = std::min(Hi - r.bottom + r.left, M), lr = std::min(Hi - r.bottom + W - r.right, M);
    const auto u = [](int v) { return static_cast<uint32_t>(v); };
    // The centre splits the surroundings into four quarters. A long line above reaches into both
    // upper ones and is measured in each.
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    for (const _ItemLineResults* other : all) {
        if (other == self) continue;
        const auto& j = other->line.rect;
        int d;
        if (u(j.left) < u(cx) && u(j.top) < u(cy)) {
            // Three cases: wholly past the corner, the sideways and vertical gaps add up; above,
            // the vertical gap counts; beside, the sideways gap, or 0 on overlap. With left 100
            // and top 200 against right 80 and bottom 170 the result is 20 + 30 = 50.
            if (u(j.right) <= u(r.left) && u(j.bottom) <= u(r.top))
                d = (r.left + r.top) - (j.right + j.bottom);
            else if (u(r.top) > u(j.bottom))
                d = r.top - j.bottom;
            else
                d = u(r.left) < u(j.right) ? 0 : r.left - j.right;
            ul = std::min(ul, d);
        }
        if (u(j.right) >= u(cx) && u(j.top) < u(cy)) {
            if (u(j.left) >= u(r.right) && u(j.bottom) <= u(r.top))
                d = (r.top + j.left) - (j.bottom + r.right);
            else if (u(r.top) > u(j.bottom))
                d = r.top - j.bottom;
            else
                d = u(j.left) < u(r.right) ? 0 : j.left - r.right;
            ur = std::min(ur, d);
        }
        if (u(j.left) < u(cx) && u(j.bottom) >= u(cy)) {
            if (u(j.right) <= u(r.left) && u(j.top) >= u(r.bottom))
                d = (j.top + r.left) - (r.bottom + j.right);
            else if (u(j.top) >= u(r.bottom))
                d = j.top - r.bottom;
            else
                d = u(r.left) < u(j.right) ? 0 : r.left - j.right;
            ll = std::min(ll, d);
        }
        if (u(j.right) >= u(cx) && u(j.bottom) >= u(cy)) {
            if (u(j.left) >= u(r.right) && u(j.top) >= u(r.bottom))
                d = (j.left + j.top) - (r.right + r.bottom);
            else if (u(j.top) >= u(r.bottom))
                d = j.top - r.bottom;
            else
                d = u(j.left) < u(r.right) ? 0 : j.left - r.right;
            lr = std::min(lr, d);
        }
    }
    self->marginUpperLeft = ul;
    self->marginUpperRight = ur;
    self->marginLowerLeft = ll;
    self->marginLowerRight = lr;
    // Four margins of at most 3 * H each make 120 the upper limit. H is not 0: calcScoreTitle
    // passes 40 or an average of heights from 16 up.
    self->isolation = ((ul + ur + ll + lr) * 10) / H;
}

// Eight pixels share a byte, the leftmost in the highest bit: x = 10 is byte 1, shifted by 5.
// Nothing is checked, so x and y must lie inside the image.
bool pixel(const _KELVAIMG& img, int x, int y) {
    return (img.pData[static_cast<size_t>(y) * static_cast<size_t>(img.nLineBytes) +
                      static_cast<size_t>(x / 8)] >>
            (7 - x % 8)) &
           1;
}

// The stroke thickness of the mode of the run-length histogram, in ten-thousandths of an inch.
int modeThickness(const int (&hist)[200], int dpi) {
    int k = 0, best = 5;
    // The ends are left out so that k - 1 and k + 1 stay inside the histogram. A length must occur
    // at least six times, and on equal counts the longer one wins.
    for (int i = 2; i <= 198; ++i)
        if (hist[i] > 5 && hist[i] >= best) {
            best = hist[i];
            k = i;
        }
    if (k == 0) return 0;
    // Averaging the mode with its two neighbours gives fractions of a pixel: counts of 10, 20 and
    // 10 at lengths 2, 3 and 4 make 120 / 40 = 3 pixels, which at 300 dpi is 100.
    const long sum = hist[k - 1] + hist[k] + hist[k + 1];
    const long weighted = static_cast<long>(k + 1) * hist[k + 1] + static_cast<long>(k - 1) * hist[k - 1] +
                          static_cast<long>(k) * hist[k];
    return static_cast<int>(weighted * 10000 / (sum * (dpi > 0 ? dpi : 300)));
}

// Runs of the character colour along one direction of a 1-bit cut.
void strokeRuns(const _KELVAIMG& cut, int colour, bool vertical, int (&hist)[200]) {
    // Runs as long as half the height of the cut or more are not counted as strokes; the 200 also
    // keeps the index inside the histogram.
    const int limit = std::min(cut.nHeight / 2, 200);
    const int outer = vertical ? cut.nWidth : cut.nHeight, inner = vertical ? cut.nHeight : cut.nWidth;
    for (int a = 0; a < outer; ++a) {
        int run = 0;
        for (int b = 0; b < inner; ++b) {
            const bool on = (vertical ? pixel(cut, a, b) : pixel(cut, b, a)) == (colour == 1);
            if (on) {
                ++run;
            } else {
                // A run counts when the other colour ends it; one that reaches the edge of the cut
                // is left out.
                if (run > 0 && run < limit) ++hist[run];
                run = 0;
            }
        }
    }
}

} // namespace

// Cuts the rectangle with a margin of one pixel out of a 1-bit image. Returns 0, 87 for unusable
// input or 8 when memory runs out. On 0 the caller frees target->pData.
int GetBinarizeImageBW(const _KELVAIMG* source, const tagRECT* rect, _KELVAIMG* target) {
    if (source == nullptr || rect == nullptr || target == nullptr || source->nDepth != 1) return 87;
    // The left edge goes down to a multiple of 8, so whole bytes can be copied without shifting
    // bits: left 21 gives 20, then 16. The cut may thus hold up to seven extra columns.
    const int y0 = std::max(rect->top - 1, 0), x0 = std::max(rect->left - 1, 0) / 8 * 8;
    const int y1 = std::min(rect->bottom + 1, source->nHeight - 1),
              x1 = std::min(rect->right + 1, source->nWidth - 1);
    *target = _KELVAIMG{};
    target->nDepth = 1;
    target->nWidth = x1 - x0 + 1;
    target->nHeight = y1 - y0 + 1;
    // The target has been reset by now, so its pData is null and the caller can pass it to free.
    if (target->nWidth <= 0 || target->nHeight <= 0) return 87;
    target->nLineBytes = ((target->nWidth + 31) / 32) * 4;
    target->nImageSize = target->nLineBytes * target->nHeight;
    target->nXReso = source->nXReso;
    target->nYReso = source->nYReso;
    target->nEndX = target->nWidth - 1;
    target->nEndY = target->nHeight - 1;
    target->pData = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(target->nImageSize), 1));
    if (target->pData == nullptr) return 8;
    // The last source row must not be read past its end, so the copy stops at what is left of a
    // row behind x0.
    const size_t bytes = std::min(static_cast<size_t>((target->nWidth + 7) / 8),
                                  static_cast<size_t>(source->nLineBytes - x0 / 8));
    for (int y = 0; y < target->nHeight; ++y)
        std::memcpy(target->pData + static_cast<size_t>(y) * static_cast<size_t>(target->nLineBytes),
                    source->pData + static_cast<size_t>(y0 + y) * static_cast<size_t>(source->nLineBytes) +
                        x0 / 8,
                    bytes);
    return 0;
}

// Finds out whether strokes are the set pixels (1) or the clear ones (0). Gaps between characters
// leave whole rows or columns in the background colour, so the colour with more uniform rows and
// columns is taken as the background. A tie counts as set strokes.
int GetCharColorBW(const _KELVAIMG* image, const tagRECT* /*rect*/, int* colour) {
    if (image == nullptr || colour == nullptr || image->nDepth != 1) return 87;
    int full = 0, empty = 0;
    for (int x = 0; x < image->nWidth; ++x) {
        int set = 0;
        for (int y = 0; y < image->nHeight; ++y)
            set += pixel(*image, x, y);
        full += set == image->nHeight;
        empty += set == 0;
    }
    for (int y = 0; y < image->nHeight; ++y) {
        int set = 0;
        for (int x = 0; x < image->nWidth; ++x)
            set += pixel(*image, x, y);
        full += set == image->nWidth;
        empty += set == 0;
    }
    *colour = empty >= full ? 1 : 0;
    return 0;
}

namespace {

// Sets both thicknesses, in ten-thousandths of an inch, and leaves them 0 when the image or
// rectangle cannot be used; such a line gets no points for bold strokes.
void measureStrokes(_ItemLineResults* l, const _KELVAIMG* image) {
    l->thicknessV = l->thicknessH = 0;
    const auto& r = l->line.rect;
    // An image whose rows are shorter than its width, or whose pixels are fewer than its rows, is not
    // read at all.
    if (image == nullptr || image->pData == nullptr || image->nDepth != 1 || image->nWidth <= 0 ||
        image->nHeight <= 0 || image->nLineBytes < (image->nWidth + 7) / 8 ||
        static_cast<int64_t>(image->nImageSize) < static_cast<int64_t>(image->nLineBytes) * image->nHeight)
        return;
    if (r.left < 0 || r.top < 0 || r.right < r.left || r.bottom < r.top || r.right >= image->nWidth ||
        r.bottom >= image->nHeight)
        return;
    const tagRECT rect{r.left, r.top, r.right, r.bottom};
    _KELVAIMG cut{};
    if (GetBinarizeImageBW(image, &rect, &cut) != 0) {
        std::free(cut.pData);
        return;
    }
    int colour = 1;
    if (GetCharColorBW(&cut, &rect, &colour) == 0) {
        int vertical[200] = {}, horizontal[200] = {};
        strokeRuns(cut, colour, true, vertical);
        strokeRuns(cut, colour, false, horizontal);
        l->thicknessV = modeThickness(vertical, image->nXReso);
        l->thicknessH = modeThickness(horizontal, image->nXReso);
    }
    std::free(cut.pData);
}

// One text column of the analysis tables: double quotes doubled, UTF-8, Base64, in double quotes.
std::string csvText(const wchar_t* text) {
    std::wstring quoted;
    for (const wchar_t* p = text; p != nullptr && *p != 0; ++p) {
        quoted.push_back(*p);
        if (*p == L'"') quoted.push_back(L'"');
    }
    const std::string utf8 = wideToUtf8(quoted.c_str());
    size_t n = 0;
    char* encoded = base64_encode(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size(), &n);
    std::string out = "\"" + std::string(encoded != nullptr ? encoded : "") + "\"";
    std::free(encoded);
    return out;
}

std::string csvRect(const _OcrRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

std::string lineTable(const ItemList& list, int filterPairs, int filterKnown, const wchar_t* filterText) {
    std::string out;
    for (const _ItemLineResults* l : list) {
        const bool first = l == list.front();
        // Scores go out in thousandths, 73105 as 73, while the mark -1 for an excluded line stays
        // readable.
        const int score = l->titleScore == -1 ? -1 : l->titleScore / 1000;
        const int values[] = {l->charHeight,
                              l->posX,
                              l->posY,
                              l->isolation,
                              l->keyword,
                              l->lowConfidence,
                              l->symbol,
                              l->thicknessV,
                              l->thicknessH,
                              std::max(l->thicknessV, l->thicknessH),
                              l->featureZero,
                              l->line.fontsize,
                              0};
        out += "," + std::to_string(l->blockIndex) + "," + std::to_string(l->index) + "," +
               csvRect(l->line.rect) + "," + csvText(l->pstrTitle) + "," + std::to_string(l->dateScore) +
               "," + std::to_string(l->year) + "," + std::to_string(l->month) + "," + std::to_string(l->day) +
               "," + std::to_string(score);
        for (int v : values)
            out += "," + std::to_string(v);
        // The bigram filter's counters and text belong to the first row; the others have 0, 0 and "".
        out += first ? "," + std::to_string(filterPairs) + "," + std::to_string(filterKnown) + "," +
                           csvText(filterText)
                     : ",0,0," + csvText(nullptr);
        char confidence[32];
        std::snprintf(confidence, sizeof confidence, ",%f\n", l->line.confidence);
        out += confidence;
    }
    return out;
}

std::string characterTable(const ItemList& list) {
    std::string out;
    for (const _ItemLineResults* l : list) {
        if (l->pstrTitle == nullptr || l->line.charCount <= 0 || l->line.arrayCharResults == nullptr)
            continue;
        for (int c = 0; c < l->line.charCount; ++c) {
            const _OcrCharResults& ch = l->line.arrayCharResults[c];
            out += "," + std::to_string(l->index) + "," + std::to_string(c) + "," + csvRect(ch.rect) + "," +
                   std::to_string(ch.inText);
            int columns = 0;
            auto column = [&](int32_t code) {
                const wchar_t text[2] = {static_cast<wchar_t>(code), 0};
                out += "," + csvText(text);
                ++columns;
            };
            if (ch.candidates[0] == 0) {
                column(ch.code);
            } else {
                for (int k = 0; k < 10 && ch.candidates[k] != 0; ++k)
                    column(ch.candidates[k]);
            }
            for (; columns < 10; ++columns)
                out += "," + csvText(nullptr);
            char confidence[32];
            std::snprintf(confidence, sizeof confidence, ",%f\n", l->line.confidence);
            out += confidence;
        }
    }
    return out;
}

// Lists the entries the result holds at the time of the call, so calcScoreTitle calls it after the
// lines are merged into blocks.
std::string blockTable(const KELVATITLERES* result) {
    std::string out;
    for (int i = 0; i < result->itemLineCount; ++i) {
        const _ItemLineResults& l = result->arrayItemLineResults[i];
        out += "," + std::to_string(l.index) + "," + csvRect(l.line.rect) + "," + csvText(l.pstrTitle) + "\n";
    }
    return out;
}
} // namespace

namespace {
// The integer part of a score computed in double. A product such as 50 x 0.045638 x 100000 comes out a
// hair below its whole value (228189.99999999997); it is taken as that value, not one below it.
int scoreOf(double value) {
    const double whole = std::round(value);
    // Beyond this tolerance the fraction is cut towards zero: 12.7 gives 12.
    return static_cast<int>(std::fabs(value - whole) < 1e-6 ? whole : value);
}
} // namespace

// m_geta turns fractional weights into whole scores: if it were 100000, a feature of 80 with
// weight 0.01 would add 80000.
int CExtractTitle::addWeighted(int score, double feature, double weight) const {
    return scoreOf(score + feature * weight * m_geta);
}

// A date adds 50 to the bonus scoreDates gave for the line's place; without a date the bonus is
// lost too. A line with bonus 40 ends at 90 or 0. Returns the number of dates.
int CExtractTitle::matchDate(ItemList& list, int count) {
    int matches = 0;
    for (int i = 0; i < count && i < static_cast<int>(list.size()); ++i) {
        _ItemLineResults* l = list[static_cast<size_t>(i)];
        int32_t date[3] = {};
        if (l->pstrTitle != nullptr && MatchingDate(l->pstrTitle, date) == 1) {
            l->dateScore += 50;
            l->year = date[0];
            l->month = date[1];
            l->day = date[2];
            ++matches;
        } else {
            l->dateScore = 0;
            l->year = l->month = l->day = 0;
        }
        l->dateZero = 0;
    }
    return matches;
}

int CExtractTitle::matchDateForCJK(ItemList& list, int count) {
    EPT_DP_FORMAT* formats = nullptr;
    int formatCount = 0;
    // The formats are built once for the page and must be freed on each way out from here.
    if (ept_initDateFormat(&formats, &formatCount) != 0) return -1;
    int matches = 0;
    for (int i = 0; i < count && i < static_cast<int>(list.size()); ++i) {
        _ItemLineResults* l = list[static_cast<size_t>(i)];
        int confidence = 0, year = 0, month = 0, day = 0;
        if (l->line.charCount > 0 && l->line.arrayCharResults != nullptr) {
            const EPT_TEXT text{&l->line, 0, static_cast<uint32_t>(l->line.charCount)};
            std::vector<uint16_t> work(static_cast<size_t>(l->line.charCount), 0);
            uint32_t start = 0, length = 0;
            if (ept_getDpMatch(&text, &start, &length, work.data(), &confidence, &year, &month, &day, formats,
                               formatCount, m_language) != 0) {
                ept_freeDpFormat(formats, formatCount);
                return -1;
            }
        }
        // Only an accepted date counts: the confidence alone may come from a refused path.
        if (confidence > 0 && month > 0) {
            l->dateScore += confidence / 2;
            l->year = year;
            l->month = month;
            l->day = day;
            ++matches;
        } else {
            l->dateScore = 0;
            l->year = l->month = l->day = 0;
        }
        l->dateZero = 0;
    }
    ept_freeDpFormat(formats, formatCount);
    return matches;
}

int CExtractTitle::calcScoreDate(const _KELVAIMG* image, KELVATITLERES* result) {
    return scoreDates(image, result);
}

int CExtractTitle::calcScoreDateForCJK(const _KELVAIMG* image, KELVATITLERES* result) {
    return scoreDates(image, result);
}

// Picks up to three date lines into result->dateCandidates. Lines are filtered by shape, the five
// highest on the page get a bonus, the matcher confirms or clears it, and the best are copied. n
// is the number of lines still in play, which the sorts keep at the front of the list.
int CExtractTitle::scoreDates(const _KELVAIMG* /*image*/, KELVATITLERES* result) {
    LogMsg("in  - calcScoreDate");
    if (result == nullptr || m_pMatchDate == nullptr) return -1;
    ItemList list;
    for (int i = 0; i < result->itemLineCount; ++i)
        list.push_back(&result->arrayItemLineResults[i]);
    int n = static_cast<int>(list.size());
    for (_ItemLineResults* l : list) {
        const int w = width(l), h = height(l);
        // A line without a height or with negative sizes cannot be measured: it is no date line.
        if (h < 12 || w < 0 || static_cast<double>(w) / h < 3) {
            l->dateScore = -1;
            --n;
        }
    }
    // Moves the dropped lines, at -1, behind the others, so that the sort by position works on the
    // first n alone.
    sortByDate(list, list.size());
    sortByTop(list, static_cast<size_t>(std::max(n, 0)));
    static const int kBonus[5] = {50, 40, 30, 20, 10};
    for (size_t i = 0; i < top(n, 5); ++i)
        list[i]->dateScore += kBonus[i];
    sortByDate(list, list.size());
    if ((this->*m_pMatchDate)(list, n) < 0) return -1;
    sortByDate(list, list.size());
    for (size_t i = 0; i < top(n, 3); ++i) {
        const _ItemLineResults* l = list[i];
        if (l->dateScore < 1) break;
        // Copies, because calcScoreTitle may free the line array and put merged entries in its
        // place.
        auto* copy = static_cast<_ItemLineResults*>(std::calloc(1, sizeof(_ItemLineResults)));
        if (copy == nullptr) return -1;
        *copy = *l;
        // The text and characters of the line stay with the original; the copy keeps just the
        // rectangle, or both would own the same buffers.
        std::memset(&copy->line, 0, sizeof(copy->line));
        copy->line.rect = l->line.rect;
        copy->block = nullptr;
        copy->pstrTitle = nullptr;
        // Stored before its text is copied, so the result already holds the entry when that copy
        // fails.
        result->dateCandidates[i] = copy;
        if (l->pstrTitle != nullptr && (copy->pstrTitle = dupText(l->pstrTitle)) == nullptr) return -1;
    }
    LogMsg("out - calcScoreDate");
    return 0;
}

int CExtractTitle::TitleMatching(ItemList& /*list*/, int& /*n*/, KELVATITLERES* /*result*/, int& pairs,
                                 int& known) {
    pairs = known = 0;
    return 0;
}

int CExtractTitle::RectangleSameLine(ItemList& /*list*/, int& /*n*/, KELVATITLERES* /*result*/) {
    return 0;
}

int CExtractTitle::BigramFilterling(ItemList& /*list*/, int& /*n*/, KELVATITLERES* /*result*/, int& pairs,
                                    int& known, std::wstring& text) {
    pairs = known = 0;
    text.clear();
    return 0;
}

// Checks the ten best lines against the match and unmatch keywords, rebuilds their texts from the
// candidates, and drops lines that are too short, too long or nothing but a date. Afterwards the
// page as a whole is judged by its known character pairs. Dropped lines get -1, move to the end
// and no longer count in n.
int CExtractTitle::TitleMatchingForCJK(ItemList& list, int& n, KELVATITLERES* result, int& pairs,
                                       int& known) {
    pairs = known = 0;
    int excluded = 0;
    for (size_t i = 0; i < top(n, 10); ++i) {
        _ItemLineResults* l = list[i];
        if (l->line.charCount <= 0 || l->line.arrayCharResults == nullptr) continue;
        // The line without spaces and rejected symbols, checked against the title keywords.
        _OcrLineResults copy{};
        if (cloneLineResultsWithOutSpaceAndSymbols(&l->line, &copy) != 0) return -1;
        if (copy.charCount <= 1 || copy.charCount >= m_charCount) {
            std::free(copy.arrayCharResults);
            l->titleScore = -1;
            ++excluded;
            continue;
        }
        // Filled by the start matcher of the match keywords alone; the other seven calls just
        // answer yes or no.
        CANDIDATE_CHAR chosen;
        bool hit = MatchCheckStart(&copy, m_keywords[0], &chosen);
        hit = MatchCheckEnd(&copy, m_keywords[1], nullptr) || hit;
        hit = MatchCheckBoth(&copy, m_keywords[2], nullptr) || hit;
        hit = MatchCheckPart(&copy, m_keywords[3], nullptr) || hit;
        bool miss = MatchCheckStart(&copy, m_keywords[4], nullptr);
        miss = MatchCheckEnd(&copy, m_keywords[5], nullptr) || miss;
        miss = MatchCheckBoth(&copy, m_keywords[6], nullptr) || miss;
        miss = MatchCheckPart(&copy, m_keywords[7], nullptr) || miss;
        std::wstring text;
        for (int c = 0; c < copy.charCount; ++c) {
            const _OcrCharResults& ch = copy.arrayCharResults[c];
            const auto at = chosen.positions.find(c);
            // A start keyword may have matched a lower candidate, which then replaces the first
            // one in the text. Positions count in the copy, not in the line, so the text is built
            // from the copy.
            const int32_t code = at != chosen.positions.end() ? ch.candidates[at->second]
                                 : ch.candidates[0] > 0       ? ch.candidates[0]
                                                              : ch.code;
            if (code > 0) text.push_back(static_cast<wchar_t>(code));
        }
        std::free(copy.arrayCharResults);
        // The result of dupText replaces the freed pointer at once, so on failure the line holds
        // null and not a dangling one.
        std::free(l->pstrTitle);
        l->pstrTitle = dupText(text);
        if (l->pstrTitle == nullptr) return -1;
        const int m = hit ? 100 : 0, o = miss ? 100 : 0;
        bool onlyDates = true;
        for (const wchar_t* p = l->pstrTitle; *p != 0;) {
            const wchar_t* next = checkDateChar(p);
            if (next == nullptr) {
                onlyDates = false;
                break;
            }
            p = next;
        }
        // A keyword hit of either kind keeps a line in play even when it consists of date
        // characters. An empty text counts as nothing but dates.
        if (m == 0 && o == 0 && onlyDates) {
            l->titleScore = -1;
            ++excluded;
            continue;
        }
        // 50 for a match, -50 for an unmatch, 0 when both or neither hit.
        l->keyword = (m - o) / 2;
        l->titleScore = addWeighted(l->titleScore, l->keyword, m_keyword);
        l->keywordMatch = m;
        l->keywordUnmatch = o;
    }
    if (excluded > 0) {
        sortByScore(list, list.size());
        n = std::max(n - excluded, 0);
    }
    countBigramPairs(result, pairs, known);
    // A page whose title texts hardly ever pair like real text has no title.
    if (known < m_bigramJudgement && pairs > 0 && known * 100 / pairs < m_bigramRatio) {
        // 3 known of 40 pairs, for example, are 7 percent. With n at 0 the later loops over the
        // first n lines do nothing.
        for (_ItemLineResults* l : list)
            l->titleScore = -1;
        n = 0;
    }
    return 0;
}

bool CExtractTitle::selectBigramLanguage() const {
    return usesBigramFilter() && m_bigram.bound() && m_bigram.setLanguage(m_language == 11 ? 2 : 1) == 0;
}

// Adds to pairs and known, so the caller clears them first. The titles of all lines of the page
// count, also those already excluded.
void CExtractTitle::countBigramPairs(const KELVATITLERES* result, int& pairs, int& known) const {
    if (result == nullptr || !selectBigramLanguage()) return;
    const bool korean = m_language == 11;
    const int codePage = getcodepage(m_language);
    for (int i = 0; i < result->itemLineCount; ++i) {
        const wchar_t* title = result->arrayItemLineResults[i].pstrTitle;
        if (title == nullptr || *title == 0) continue;
        char text[300];
        if (wcs2mbs(text, title, sizeof(text)) <= 0) continue;
        const char* previous = text;
        for (const char* current = CharNextExA(codePage, previous); *current != 0;
             previous = current, current = CharNextExA(codePage, current)) {
            const auto first = static_cast<uint16_t>(CharToShort(previous, m_language));
            const auto second = static_cast<uint16_t>(CharToShort(current, m_language));
            // A pair with an unsuitable or excluded character still counts in pairs but not in
            // known, so it lowers the share of known pairs.
            if (!IsBigramChar(previous, m_language) || !IsBigramChar(current, m_language) ||
                CheckExcludeChars(first, second, m_excludeChars)) {
                pairs += korean ? 2 : 1;
                continue;
            }
            if (korean) {
                // For language 11 each pair is looked up in both directions and counts twice, so
                // one pair can add 0, 1 or 2 to known.
                pairs += 2;
                known += (m_bigram.probability(first, second) != 0) +
                         (m_bigram.inverseProbability(second, first) != 0);
            } else {
                pairs += 1;
                known += m_bigram.probability(first, second) != 0;
            }
        }
    }
}

// Looks at the text of the best line and, if too many of its pairs are unknown, excludes the ten
// leading lines together. A line that hit a match keyword is not tested.
int CExtractTitle::BigramFilterlingForCJK(ItemList& list, int& n, KELVATITLERES* /*result*/, int& pairs,
                                          int& known, std::wstring& text) {
    pairs = known = 0;
    text.clear();
    if (n <= 0 || list.empty() || list[0]->keywordMatch >= 1 || list[0]->pstrTitle == nullptr ||
        !selectBigramLanguage())
        return 0;
    const bool korean = m_language == 11;
    const int codePage = getcodepage(m_language);
    char mb[300];
    int zero = 0;
    if (wcs2mbs(mb, list[0]->pstrTitle, sizeof(mb)) > 0) {
        const char* previous = mb;
        for (const char* current = CharNextExA(codePage, previous); *current != 0;
             previous = current, current = CharNextExA(codePage, current)) {
            const auto first = static_cast<uint16_t>(CharToShort(previous, m_language));
            const auto second = static_cast<uint16_t>(CharToShort(current, m_language));
            if (CheckExcludeChars(first, second, m_excludeChars)) {
                ++zero;
                continue;
            }
            if (korean) {
                pairs += 2;
                zero += (m_bigram.probability(first, second) == 0) +
                        (m_bigram.inverseProbability(second, first) == 0);
            } else {
                pairs += 1;
                zero += m_bigram.probability(first, second) == 0;
            }
        }
    }
    if (pairs > 0 && zero * 100 / pairs > m_bigramThreshold)
        for (size_t i = 0; i < top(n, 10); ++i)
            list[i]->titleScore = -1;
    known = pairs > 0 ? pairs - zero : 0;
    return 0;
}

// Drops rows with too many lines beside each other. The best line is checked, and when its row is
// dropped the next best comes to the front and is checked in turn. Each round excludes at least
// one line, so the loop ends.
int CExtractTitle::RectangleSameLineForCJK(ItemList& list, int& n, KELVATITLERES* /*result*/) {
    while (n > 0 && list[0]->titleScore != -1) {
        _ItemLineResults* first = list[0];
        const int middle = first->line.rect.top + (first->line.rect.bottom - first->line.rect.top) / 2;
        std::vector<_ItemLineResults*> same;
        // Lines excluded earlier still count as neighbours. With top 100 and bottom 140 the middle
        // is 120, and a line from 110 to 150 is in the row.
        for (_ItemLineResults* l : list)
            if (l != first && l->line.rect.top <= middle && middle <= l->line.rect.bottom) same.push_back(l);
        if (static_cast<int>(same.size()) < m_sameLineCount) break;
        first->titleScore = -1;
        --n;
        for (_ItemLineResults* l : same) {
            if (l->titleScore != -1) --n;
            l->titleScore = -1;
        }
        n = std::max(n, 0);
        sortByScore(list, list.size());
    }
    return 0;
}

// Scores the lines of a page as titles and puts up to ten into result->titleCandidates. Features
// add weighted points to titleScore, -1 marks an excluded line, and n counts the lines in play.
// The order matters: posY needs the sort by position, the keyword step needs the best lines in
// front, and the date filter works on what scoreDates left behind. When -1 is returned no title
// candidate has been set.
int CExtractTitle::calcScoreTitle(const _KELVAIMG* image, KELVATITLERES* result,
                                  std::map<std::string, std::string>* tables, ANALYZEIMAGETABLE* analysis) {
    if (result == nullptr || !hasLanguageSlots()) return -1;
    LogMsg("in  - calcScoreTitle");
    const int N = result->itemLineCount;
    ItemList list;
    for (int i = 0; i < N; ++i)
        list.push_back(&result->arrayItemLineResults[i]);
    const int W = image != nullptr ? image->nWidth : 0;
    const int Hi = image != nullptr ? image->nHeight : 0;
    int n = N;

    // Prefilter: lines too small, too narrow, without text, outside the title band or holding a date.
    int heightSum = 0, wideCount = 0;
    for (_ItemLineResults* l : list) {
        const int w = width(l), h = height(l);
        bool excluded = w < 0 || h <= 0;
        // A small line is judged by height alone here: 14 or less drops out, 15 goes on to the
        // tests below. It does not enter the average height.
        if (!excluded && (h < 16 || w <= 100)) {
            excluded = h <= 14;
        } else if (!excluded && static_cast<double>(w) / h > 7) {
            heightSum += h;
            ++wideCount;
        }
        if (!excluded) {
            const int y = l->line.rect.top;
            // h is above 0 here. The band is given in percent of the page height and is not tested
            // without an image. matchDate leaves a dated line at 50 or more, so the last test
            // takes it out.
            excluded = static_cast<double>(w) / h < 2.5 || l->pstrTitle == nullptr || l->pstrTitle[0] == 0 ||
                       (Hi > 0 && (y < Hi * m_bandTop / 100 || y > Hi * m_bandBottom / 100)) ||
                       l->dateScore > 45;
        }
        if (excluded) {
            l->titleScore = -1;
            --n;
        }
    }
    const int H = wideCount > 10 ? heightSum / wideCount : 40;
    result->wideLineHeightSum = heightSum;
    result->wideLineCount = wideCount;
    result->averageCharHeight = H;
    sortByScore(list, list.size());

    if (isCJK()) {
        for (_ItemLineResults* l : list) {
            const int h = std::max(height(l), 0);
            l->charHeight = std::min(((h * 100 / H) * 80) / (3 * H), 150);
        }
        for (size_t i = 0; i < top(n, list.size()); ++i)
            list[i]->titleScore = addWeighted(list[i]->titleScore, list[i]->charHeight, m_charHeight);
        // From here to the next sort by score the first n lines stand from top to bottom, which
        // posY below counts on.
        sortByTop(list, top(n, list.size()));
        // 80 for a centred line, less the further it is off: with W = 1000, 200 to 800 gives 80,
        // 100 to 500 gives 16 and 0 to 400 gives -16. W below 2 would divide by 0.
        for (_ItemLineResults* l : list)
            l->posX =
                W > 1 ? 80 - (std::abs(W - (l->line.rect.left + l->line.rect.right)) * 80) / (W / 2) : 0;
        for (size_t i = 0; i < top(n, 10); ++i) {
            // The highest line gets 80, the tenth 8; lines further down get no points for place.
            list[i]->posY = 80 - 8 * static_cast<int>(i);
            list[i]->titleScore = addWeighted(list[i]->titleScore, list[i]->posY, m_posY);
            list[i]->titleScore = addWeighted(list[i]->titleScore, list[i]->posX, m_posX);
        }
        sortByScore(list, list.size());
    }

    if (isCJK()) {
        for (size_t i = 0; i < top(n, list.size()); ++i) {
            // Measured against the whole list, as excluded lines take up room on the page too.
            measureIsolation(list[i], list, W, Hi, H);
            list[i]->titleScore = addWeighted(list[i]->titleScore, list[i]->isolation, m_independence);
        }
    }
    // The excluded lines are included because the line table shows these values for them as well;
    // the points below go to the first n.
    for (_ItemLineResults* l : list)
        measureStrokes(l, image);
    for (size_t i = 0; i < top(n, list.size()); ++i) {
        _ItemLineResults* l = list[i];
        l->titleScore = addWeighted(l->titleScore, std::max(l->thicknessV, l->thicknessH), m_bold);
    }
    sortByScore(list, list.size());
    // n still counts these lines. That is why later loops skip a -1 themselves.
    for (size_t i = 10; i < top(n, list.size()); ++i)
        list[i]->titleScore = -1;

    if (!isCJK()) {
        for (size_t i = 0; i < top(n, 10); ++i) {
            _ItemLineResults* l = list[i];
            int count = 0;
            percentOf(
                l, [](const _OcrCharResults& c) { return isAllSymbolCustom(static_cast<wchar_t>(c.code)); },
                count);
            l->symbolCount = count;
            // More than 15 percent symbols and a low confidence: 4 of 20 characters make 400
            // against 300. Both must hold.
            if (l->line.charCount > 0 && count * 100 > l->line.charCount * 15 && l->line.confidence < 35.0)
                l->titleScore = -1;
        }
    }
    int pairs = 0, known = 0;
    if ((this->*m_pTitleMatching)(list, n, result, pairs, known) != 0) return -1;

    if (m_confidence != 0) {
        for (size_t i = 0; i < top(n, 10); ++i) {
            _ItemLineResults* l = list[i];
            if (l->titleScore == -1) continue;
            int count = 0;
            const int p = percentOf(
                l, [](const _OcrCharResults& c) { return c.confidence < 500; }, count);
            l->lowConfidence = -p;
            l->lowConfidenceCount = count;
            // Held at 0 or above, so that a deduction cannot land on -1, the mark of an excluded
            // line.
            l->titleScore = std::max(scoreOf(l->titleScore - p * m_confidence * m_geta), 0);
        }
    }
    if (m_symble != 0) {
        for (size_t i = 0; i < top(n, 10); ++i) {
            _ItemLineResults* l = list[i];
            if (l->titleScore == -1) continue;
            int count = 0;
            const int p = percentOf(
                l, [](const _OcrCharResults& c) { return isAllSymbol(static_cast<wchar_t>(c.code)); }, count);
            l->symbol = -p;
            l->symbolCount = count;
            l->titleScore = std::max(scoreOf(l->titleScore - p * m_symble * m_geta), 0);
        }
    }
    if (n >= 1) {
        for (size_t i = 0; i < top(n, 10); ++i) {
            _ItemLineResults* l = list[i];
            // The formula below would turn the mark -1 into a valid score.
            if (l->titleScore == -1) continue;
            double s = l->titleScore + l->line.fontsize * m_fontSize * m_geta;
            s = scoreOf(s);
            s = scoreOf(s + m_geta * m_intercept);
            // The logistic curve brings scores between 0 and 100000: s = 0 gives 50000, s = m_geta
            // gives 73105.
            l->titleScore = scoreOf(100000.0 / (std::exp(-s / m_geta) + 1));
        }
        sortByScore(list, top(n, 10));
    }
    (this->*m_pRectangleSameLine)(list, n, result);
    int filterPairs = 0, filterKnown = 0;
    std::wstring filterText;
    (this->*m_pBigramFilterling)(list, n, result, filterPairs, filterKnown, filterText);
    if (analysis != nullptr) {
        analysis->bigramPairs = pairs;
        analysis->bigramKnown = known;
        analysis->language = m_language;
    }
    std::string lines, characters;
    if (tables != nullptr) {
        // Built before the merge, which frees the characters and texts these tables read.
        lines = lineTable(list, filterPairs, filterKnown, filterText.c_str());
        characters = characterTable(list);
    }

    // One candidate per block: the best line of a block of several lines stands for the whole block.
    if (result->itemBlockCount != N) {
        std::map<int, std::wstring> blockText;
        std::map<int, int> blockLines;
        // Texts are joined in the order of the lines in the result, not by score: "A" and "B" of
        // one block make "A B".
        for (int i = 0; i < N; ++i) {
            const _ItemLineResults& l = result->arrayItemLineResults[i];
            std::wstring& text = blockText[l.blockIndex];
            if (blockLines[l.blockIndex]++ > 0) text.push_back(L' ');
            if (l.pstrTitle != nullptr) text += l.pstrTitle;
        }
        const int entries = static_cast<int>(blockLines.size());
        // At least one entry, as calloc may answer a size of 0 with null, which would count as a
        // failure.
        auto* merged = static_cast<_ItemLineResults*>(
            std::calloc(static_cast<size_t>(std::max(entries, 1)), sizeof(_ItemLineResults)));
        if (merged == nullptr) return -1;
        // The joined texts first: when memory runs out the result is left as it was, owning all it had.
        std::map<int, wchar_t*> joined;
        for (const auto& [block, count] : blockLines) {
            if (count < 2) continue;
            wchar_t* text = dupText(blockText[block]);
            if (text == nullptr) {
                for (auto& [b, t] : joined)
                    std::free(t);
                std::free(merged);
                return -1;
            }
            joined[block] = text;
        }
        std::map<int, _ItemLineResults*> taken;
        ItemList mergedList;
        // The first line met of a block stands for it, and the lines with the best scores come
        // first in the list.
        for (_ItemLineResults* l : list) {
            if (taken.count(l->blockIndex) != 0) {
                // The line is not carried over, so its buffers are freed here, while the array
                // itself goes further down.
                std::free(l->line.text);
                std::free(l->line.arrayCharResults);
                std::free(l->pstrTitle);
                continue;
            }
            _ItemLineResults* entry = &merged[mergedList.size()];
            *entry = *l;
            // entry has taken over the buffers of l; from here on they are released through entry.
            entry->index = l->blockIndex;
            taken[l->blockIndex] = entry;
            mergedList.push_back(entry);
            if (blockLines[l->blockIndex] > 1) {
                std::free(entry->pstrTitle);
                // The joined text passes to the entry. The characters of the single line no longer
                // fit text and rectangle and are freed below.
                entry->pstrTitle = joined[l->blockIndex];
                if (l->block != nullptr) entry->line.rect = l->block->rect;
                std::free(entry->line.text);
                std::free(entry->line.arrayCharResults);
                entry->line.text = nullptr;
                entry->line.arrayCharResults = nullptr;
                entry->line.charCount = 0;
            }
        }
        // Frees the array alone: its buffers now belong to merged or are gone. Pointers into the
        // old array, such as those in list, are invalid from here, so list is replaced below.
        std::free(result->arrayItemLineResults);
        result->arrayItemLineResults = merged;
        result->itemLineCount = entries;
        list = mergedList;
        n = std::min(n, entries);
        sortByScore(list, top(n, 10));
    }
    // The setting counts in thousands of the score: 60 means 60000 of 100000.
    const long threshold = static_cast<long>(g_iniTitleScoreThresshold) * 1000;
    for (size_t i = 0; i < top(n, 10); ++i) {
        if (list[i]->titleScore < threshold) break;
        // Points into result->arrayItemLineResults and owns nothing, unlike the copies in
        // dateCandidates.
        result->titleCandidates[i] = list[i];
    }
    if (tables != nullptr) {
        tables->emplace("AnalyzeLineTable.csv", lines);
        tables->emplace("AnalyzeCharacterTable.csv", characters);
        tables->emplace("AnalyzeBlockTable.csv", blockTable(result));
    }
    LogMsg("out - calcScoreTitle");
    return 0;
}
