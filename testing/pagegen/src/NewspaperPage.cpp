/*
 * Builds a synthetic newspaper page, a grid of articles with a heading over one to three text
 * columns, and records where each heading, column and rule landed. renderNewspaper computes the
 * grid, has place or placePanel render each part as a small page of its own, and stamps the ink
 * onto one shared canvas. The boxes those helpers return become the article truth, so it describes
 * the pixels drawn and not the space reserved. Rules come last, in the gaps between cells. One
 * failed part gives up the whole page.
 */
#include "qv/pagegen/NewspaperPage.h"

#include <algorithm>

namespace qv::pagegen {

namespace {

// Renders `one` and sets its ink at (x0, y0) of the page; the ink box, or nullopt.
std::optional<std::array<int, 4>> place(BitCanvas& out, const PageLayout& one, int x0, int y0,
                                        std::string* error) {
    const auto page = render(one, error);
    if (!page) return std::nullopt;
    int rowBytes = 0;
    const std::vector<uint8_t> bits = page->bits(&rowBytes);
    // The box starts inside out, so the first pixel set fixes all four sides and box[2] stays -1
    // when nothing lands on the page.
    std::array<int, 4> box{out.width, out.height, -1, -1};
    for (int y = 0; y < page->height; ++y)
        for (int x = 0; x < page->width; ++x) {
            if (!((bits[size_t(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1)) continue;
            const int px = x0 + x, py = y0 + y;
            if (px >= out.width || py >= out.height) continue;
            out.set(px, py);
            box = {std::min(box[0], px), std::min(box[1], py), std::max(box[2], px), std::max(box[3], py)};
        }
    if (box[2] < 0) {
        if (error) *error = "a part of an article holds no text";
        return std::nullopt;
    }
    return box;
}

// Renders `one` as white type on a black panel reaching `pad` pixels past its ink on every side, the
// panel's top-left corner at (x0, y0); the panel's box, or nullopt.
std::optional<std::array<int, 4>> placePanel(BitCanvas& out, const PageLayout& one, int x0, int y0, int pad,
                                             std::string* error) {
    // The type goes to a scratch canvas first, because the panel's size depends on the extent of
    // the ink, known only after rendering.
    BitCanvas type(one.widthPx, one.heightPx);
    const auto ink = place(type, one, 0, 0, error);
    if (!ink) return std::nullopt;
    const std::array<int, 4>& k = *ink;
    // Both ends are inclusive: ink from 10 to 109 with pad 15 and x0 = 300 gives a panel from 300
    // to 429.
    const std::array<int, 4> box{x0, y0, std::min(x0 + k[2] - k[0] + 2 * pad, out.width - 1),
                                 std::min(y0 + k[3] - k[1] + 2 * pad, out.height - 1)};
    for (int y = box[1]; y <= box[3]; ++y)
        for (int x = box[0]; x <= box[2]; ++x) {
            const int tx = x - x0 - pad + k[0], ty = y - y0 - pad + k[1];
            const bool letter =
                tx >= 0 && ty >= 0 && tx < type.width && ty < type.height && type.black(tx, ty);
            // Letter pixels are merely left unset, so they come out white only where nothing has
            // inked the canvas before.
            if (!letter) out.set(x, y);
        }
    return box;
}

} // namespace

std::optional<NewspaperPage> renderNewspaper(const PageLayout& layout, int rows, int columns, int bodyColumns,
                                             std::string* error, int panelEvery) {
    if (rows < 1 || columns < 1 || bodyColumns < 1 || bodyColumns > 3) {
        if (error) *error = "at least one article row and column, one to three text columns";
        return std::nullopt;
    }
    NewspaperPage out;
    out.dpi = layout.dpi;
    out.page = BitCanvas(layout.widthPx, layout.heightPx, (layout.widthPx + 31) / 32 * 4);
    const int margin = int(layout.marginInch * layout.dpi);
    const int gap = layout.dpi / 4; // white space on each side of a rule
    const int ruleWidth = std::max(2, layout.dpi / 50);
    // At 300 dpi two neighbouring cells lie 75 + 6 + 75 = 156 pixels apart; the integer division
    // may leave a few pixels over at the right.
    const int cellW = (layout.widthPx - 2 * margin - (columns - 1) * (2 * gap + ruleWidth)) / columns;
    const int cellH = (layout.heightPx - 2 * margin - (rows - 1) * (2 * gap + ruleWidth)) / rows;
    const int titleEm = 28 * layout.dpi / 72;
    const int titleH = titleEm * 16 / 10; // the band of the title's one line
    const int gutter = layout.dpi / 4;
    const int bodyW = (cellW - (bodyColumns - 1) * gutter) / bodyColumns;
    // These minimums stay above the four ems that render demands: at 300 dpi over 200 pixels,
    // against 150 for 9-point type.
    if (bodyW <= 2 * layout.dpi / 3 || cellH <= titleH + layout.dpi) {
        if (error) *error = "the articles are too small for the page";
        return std::nullopt;
    }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int x0 = margin + c * (cellW + 2 * gap + ruleWidth);
            const int y0 = margin + r * (cellH + 2 * gap + ruleWidth);
            // An article uses this seed for its heading and the next one to three for its columns;
            // the step of 7 keeps neighbouring articles from sharing one.
            const uint32_t seed = layout.seed * 31 + uint32_t(r * columns + c) * 7;
            ArticleTruth a;
            // Articles count row by row from 0, so panelEvery = 3 puts panels on 0, 3 and 6; zero
            // or less gives none.
            a.panel = panelEvery > 0 && (r * columns + c) % panelEvery == 0;
            const int pt = a.panel ? 40 : 28, em = pt * layout.dpi / 72, pad = layout.dpi / 20;
            PageLayout title = layout;
            title.marginInch = 0;
            title.widthPx = a.panel ? cellW - 2 * pad : cellW;
            title.heightPx = em * 5; // the renderer wants room for four lines
            title.fontPt = pt;
            title.lineSpacing = 1.2;
            title.lineCount = 1;
            title.seed = seed;
            const auto t = a.panel ? placePanel(out.page, title, x0, y0, pad, error)
                                   : place(out.page, title, x0, y0, error);
            if (!t) return std::nullopt;
            a.title = *t;
            // A panel's height is known only once it is drawn, so the text starts from its
            // measured bottom edge and the room is checked again.
            const int band = a.panel ? a.title[3] - y0 + 1 : titleH;
            if (cellH <= band + layout.dpi) {
                if (error) *error = "the articles are too small for their heading panels";
                return std::nullopt;
            }
            for (int b = 0; b < bodyColumns; ++b) {
                PageLayout body = layout;
                body.marginInch = 0;
                body.widthPx = bodyW;
                // Band, the dpi / 10 of white and this height add up to cellH, so the text cannot
                // run into the rule below.
                body.heightPx = cellH - band - layout.dpi / 10;
                body.fontPt = 9;
                body.seed = seed + 1 + uint32_t(b);
                const auto box =
                    place(out.page, body, x0 + b * (bodyW + gutter), y0 + band + layout.dpi / 10, error);
                if (!box) return std::nullopt;
                a.bodies.push_back(*box);
            }
            out.articles.push_back(a);
        }
    // Rules: one across the page between article rows, and one down each article row between its
    // articles.
    for (int r = 1; r < rows; ++r) {
        // Stepping back from the top of row r by a gap and the rule's width leaves a full gap of
        // white on both sides.
        const int y = margin + r * (cellH + 2 * gap + ruleWidth) - gap - ruleWidth;
        drawRule(out.page, margin, y, layout.widthPx - margin - 1, y + ruleWidth - 1);
        out.rules.push_back({margin, y, layout.widthPx - margin - 1, y + ruleWidth - 1});
    }
    for (int r = 0; r < rows; ++r)
        for (int c = 1; c < columns; ++c) {
            const int x = margin + c * (cellW + 2 * gap + ruleWidth) - gap - ruleWidth;
            const int y0 = margin + r * (cellH + 2 * gap + ruleWidth);
            drawRule(out.page, x, y0, x + ruleWidth - 1, y0 + cellH - 1);
            out.rules.push_back({x, y0, x + ruleWidth - 1, y0 + cellH - 1});
        }
    return out;
}

} // namespace qv::pagegen
