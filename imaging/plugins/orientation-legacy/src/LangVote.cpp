/*
 * Votes on the script of a page from a sample of its text lines. Each sampled box is scaled to
 * page pixels, widened, clamped to the page, cut out and classed; the class then selects a cell in
 * a table of class by reading direction. The fullest cell gives the language and, for a
 * directional class, the direction hint. A second, coarser vote over the recorded line classes
 * gives the group, so the per-line results have to be filled in before it runs.
 */
#include "LangVote.h"

#include "LangIdentify.h"
#include "PatchPlace.h" // ImgCrop

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace tryzarn {

using zarn::tagRECT;

int32_t GetBaseLine(const uint8_t* image, int32_t rowBytes, const tagRECT& in, tagRECT* out, int32_t mode) {
    if (mode != 0 && mode != 1) return -1;
    *out = in;
    // `first` to `last` runs across the text and `from` to `to` along it, both inclusive, so one
    // loop serves rows and columns. The rectangle must lie inside the image, as pixels are read
    // unchecked.
    const int64_t first = mode == 0 ? in.top : in.left, last = mode == 0 ? in.bottom : in.right;
    const int64_t from = mode == 0 ? in.left : in.top, to = mode == 0 ? in.right : in.bottom;
    const int64_t n = last - first + 1;
    // An empty extent succeeds and leaves the output equal to the input.
    if (n < 1) return 0;
    std::vector<int64_t> profile;
    try {
        profile.assign(size_t(n), 0);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    int64_t total = 0;
    for (int64_t p = 0; p < n; ++p) {
        for (int64_t q = from; q <= to; ++q) {
            const int64_t y = mode == 0 ? first + p : q, x = mode == 0 ? q : first + p;
            // Dark pixels weigh most: black adds 255, white adds 0.
            profile[size_t(p)] += 255 - image[size_t(y) * size_t(rowBytes) + size_t(x)];
        }
        total += profile[size_t(p)];
    }
    const int64_t mean = total / n, third = n / 3;
    // Fallbacks for an edge where no profile entry beats the mean, as in a uniform area. For rows
    // 0 to 29, `third` is 10, the fallbacks are 11 and 18, and the searches cover rows 0 to 10 and
    // 29 down to 19.
    int64_t start = first + third + 1, end = last - third - 1;
    for (int64_t p = 0; p <= third && p < n; ++p)
        if (profile[size_t(p)] > mean) {
            start = first + p;
            break;
        }
    for (int64_t p = n - 1; p >= n - 1 - third && p >= 0; --p)
        if (profile[size_t(p)] > mean) {
            end = first + p;
            break;
        }
    (mode == 0 ? out->top : out->left) = start;
    (mode == 0 ? out->bottom : out->right) = end;
    return 0;
}

int32_t BaselineScore(const LangModel* model, const uint8_t* page, int32_t width, int32_t height,
                      const zarn::TEXTLINE& line, int32_t scale, int32_t* language) {
    // Widening happens in line units before scaling: at scale 4, a horizontal box with top 10 and
    // bottom 20 gives page rows 36 to 84. The 64-bit factor keeps the products from overflowing.
    const int64_t s = scale;
    const tagRECT& b = line.box;
    tagRECT crop;
    if (line.vertical == 0)
        crop = tagRECT{s * b.left, std::max<int64_t>(0, s * (b.top - 1)), s * b.right,
                       std::min<int64_t>(height - 1, s * (b.bottom + 1))};
    else
        crop = tagRECT{std::max<int64_t>(0, s * (b.left - 1)), s * b.top,
                       std::min<int64_t>(width - 1, s * (b.right + 1)), s * b.bottom};
    // Line boxes of the reduced page may reach past the page's last rows and columns once scaled.
    crop.left = std::clamp<int64_t>(crop.left, 0, width - 1);
    // Clamping against the already clamped left edge keeps the crop at least one pixel wide, even
    // for a box wholly beyond the page; the rows are handled alike.
    crop.right = std::clamp<int64_t>(crop.right, crop.left, width - 1);
    crop.top = std::clamp<int64_t>(crop.top, 0, height - 1);
    crop.bottom = std::clamp<int64_t>(crop.bottom, crop.top, height - 1);
    tagRECT tight;
    if (const int32_t status = GetBaseLine(page, width, crop, &tight, line.vertical); status != 0)
        return status;
    uint8_t* cut = nullptr;
    int32_t w = 0, h = 0;
    zarn::ImgCrop(cut, w, h, page, width, height, crop, line.vertical);
    // Takes ownership of the cut, so it is released with delete[] on each return below.
    std::unique_ptr<uint8_t[]> hold(cut);
    if (cut == nullptr) return -1;
    *language = LanguageIdentify(cut, w, h, model);
    return 0;
}

int32_t LanguageIdentification(const LangModel* model, const uint8_t* page, int32_t width, int32_t height,
                               const zarn::TEXTLINE* lines, const float* weights, int32_t count,
                               int32_t scale, int32_t a, int32_t* language, int32_t* hint, int32_t* group,
                               int32_t* languages, int32_t* orientations) {
    const int32_t NC = model != nullptr ? model->NC : 0;
    std::vector<int32_t> votes;
    try {
        // Four cells per class, one per reading direction.
        votes.assign(size_t(std::max(NC, 0)) * 4, 0);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    for (int32_t i = 0; i < count; ++i)
        languages[i] = -1;
    int32_t examined = 0;
    for (int32_t i = 0; i < std::min(count, 10); ++i) {
        if (weights[i] == 0) continue;
        int32_t L = -1;
        if (BaselineScore(model, page, width, height, lines[i], scale, &L) != 0) return -1;
        ++examined;
        // A line without a usable class casts no vote and keeps the −1 set above.
        if (L < 0 || L >= NC) continue;
        int32_t cell;
        // Classes below NC - a have no direction and use cell 0. With NC 10 and `a` 4, classes 6
        // to 9 are directional: class 7 goes to cell 0 on a horizontal line and 1 on a vertical
        // one, class 6 to 2 and 3.
        if (L < NC - a)
            cell = 0;
        else if (lines[i].vertical)
            cell = L % 2 ? 1 : 3;
        else
            cell = L % 2 ? 0 : 2;
        ++votes[size_t(L) * 4 + size_t(cell)];
        orientations[i] = cell;
        languages[i] = L;
    }
    int32_t best = 0, cell = -1;
    // Cells compete singly, not summed by class: a class with 2 votes in each of two directions
    // loses to one with 3 in a single cell. Ties go to the lower index.
    for (size_t c = 0; c < votes.size(); ++c)
        if (votes[c] > best) {
            best = votes[c];
            cell = int32_t(c);
        }
    *language = cell < 0 ? -1 : cell / 4;
    if (cell >= 0 && *language >= NC - a) *hint = cell % 4;
    if (examined > 0) {
        int32_t groups[8] = {};
        for (int32_t i = 0; i < examined; ++i) {
            const int32_t L = languages[i];
            // Classes 0 and 1 share slot 0 and count 3 when the line starts in the left third of
            // the page, otherwise 2. On a page 900 wide at scale 4, a left of 50 maps to 200 and
            // counts 3; a left of 75 maps to 300 and counts 2.
            if (L == 0 || L == 1)
                groups[0] += scale * lines[i].box.left < width / 3 ? 3 : 2;
            else if (L < 0 || L > 6)
                groups[7] += 1; // unidentified, or a class beyond the table
            else
                groups[L] += 1;
        }
        int32_t top = 0, winner = -1;
        for (int32_t g = 0; g < 8; ++g)
            if (groups[g] > top) {
                top = groups[g];
                winner = g;
            }
        *group = winner == 7 ? -1 : winner;
    }
    return -1;
}

} // namespace tryzarn
