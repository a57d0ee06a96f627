/*
 * Draws a synthetic form as a 1-bit page and records the truth of what it shows: character boxes,
 * text blocks and tables. renderFormPage sizes the bitmap first, then places two lines of free
 * text, a table with a smaller one nested in it, and a box beside a last line of text. Marks go
 * through Canvas, which clips them to the page, while text and grid also report the positions that
 * end up in the FormPage. The table's sizes and the nested table's place come from a generator
 * started from the seed, so the order of its draws is part of the result.
 */
#include "qv/pagegen/FormPage.h"

#include <iconv.h>

#include <algorithm>
#include <cstring>

namespace qv::pagegen {

namespace {

// Keeps a reference to the page, so p.bits must have its final size before the first set. Pixels
// are only turned on, the leftmost one in a byte's highest bit: x = 10 sets 0x20 in byte 1 of its
// row.
struct Canvas {
    FormPage& p;
    void set(int x, int y) {
        if (x >= 0 && y >= 0 && x < p.width && y < p.height)
            p.bits[size_t(y) * size_t(p.rowBytes) + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
    }
    void fill(int x1, int y1, int x2, int y2) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                set(x, y);
    }
};

// A small deterministic generator.
struct Rng {
    uint32_t s;
    uint32_t next() {
        s = s * 1664525u + 1013904223u;
        // The low bits of this kind of generator repeat after a short period, so they are dropped
        // before in() takes a remainder.
        return s >> 8;
    }
    // Both ends are included: in(2, 3) gives 2 or 3. hi must not be below lo.
    int in(int lo, int hi) { return lo + int(next() % uint32_t(hi - lo + 1)); }
};

const char* const kHeaders[] = {"氏名", "住所", "電話番号", "生年月日", "備考", "会社名", "部署", "日付"};
const char* const kFree[] = {"申込書 2024", "ご記入の上 ご提出ください", "記入例 A 12", "太枠内 のみ"};

// Draws the characters of text from (x, y) with boxes of w x h and returns the block.
std::vector<int> text(FormPage& p, Canvas& c, const std::string& utf8, int x, int y, int w, int h) {
    std::vector<int> block;
    const std::vector<uint16_t> codes = cp932Codes(utf8);
    for (const uint16_t code : codes) {
        const int cw = code < 0x100 ? w * 3 / 5 : w; // half-width characters are narrower
        FormChar ch{code, x, y, x + cw - 1, y + h - 1};
        // A space still gets its entry in p.chars, but no ink and no place in the block, which
        // holds indices into p.chars. The ink stays one pixel inside the recorded box on each
        // side.
        if (code != 0x20) {
            c.fill(ch.x1 + 1, ch.y1 + 1, ch.x2 - 1, ch.y2 - 1);
            block.push_back(int(p.chars.size()));
        }
        p.chars.push_back(ch);
        x += cw + std::max(2, w / 8);
    }
    return block;
}

// Text width drawn by text() for the same arguments.
int textWidth(const std::string& utf8, int w) {
    // The steps must match those of text(). The gap after the last character counts too, so an
    // underline of this width runs a little past the last box.
    int x = 0;
    for (const uint16_t code : cp932Codes(utf8))
        x += (code < 0x100 ? w * 3 / 5 : w) + std::max(2, w / 8);
    return x;
}

FormTable grid(Canvas& c, int x1, int y1, const std::vector<int>& colW, const std::vector<int>& rowH, int t,
               int level) {
    // Rules of t pixels stand before, between and after the cells. With t = 3, x1 = 0 and widths
    // 10 and 20, the cells cover x 3..12 and 16..35, and tb.x2 is 38.
    FormTable tb{x1, y1, 0, 0, {}, level};
    int x2 = x1 + t, y2 = y1 + t;
    for (int w : colW)
        x2 += w + t;
    for (int h : rowH)
        y2 += h + t;
    tb.x2 = x2 - 1, tb.y2 = y2 - 1;
    int y = y1;
    c.fill(x1, y, tb.x2, y + t - 1);
    for (int h : rowH) {
        y += t + h;
        c.fill(x1, y - h - t, x1 + t - 1, y + t - 1); // left edge of this row
        c.fill(x1, y, tb.x2, y + t - 1);
    }
    int x = x1;
    for (int w : colW) {
        x += t + w;
        c.fill(x, y1, x + t - 1, tb.y2);
    }
    y = y1 + t;
    for (int h : rowH) {
        x = x1 + t;
        for (int w : colW) {
            // Row by row, with inclusive corners that leave the rules out; renderFormPage counts
            // on this order to find a cell.
            tb.cells.push_back({x, y, x + w - 1, y + h - 1});
            x += w + t;
        }
        y += h + t;
    }
    return tb;
}

} // namespace

bool FormPage::black(int x, int y) const {
    // There is no range check here, unlike in Canvas::set: x and y must lie on the page.
    return bits[size_t(y) * size_t(rowBytes) + size_t(x / 8)] & (0x80 >> (x % 8));
}

std::vector<uint16_t> cp932Codes(const std::string& utf8) {
    std::vector<uint16_t> out;
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == iconv_t(-1)) return out;
    std::string in = utf8;
    std::string buf(in.size() * 2 + 4, '\0');
    char* ip = in.data();
    size_t il = in.size();
    char* op = buf.data();
    size_t ol = buf.size();
    const size_t rc = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    // One character that CP932 cannot hold makes the whole text come back empty, not cut short.
    if (rc == size_t(-1)) return out;
    const size_t n = buf.size() - ol;
    for (size_t i = 0; i < n; ++i) {
        const auto b = uint8_t(buf[i]);
        // The first bytes of two-byte characters; half-width katakana (0xA1..0xDF) stay single. あ
        // arrives as 0x82 0xA0 and becomes 0x82A0, while A stays 0x41.
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        if (lead && i + 1 < n) {
            out.push_back(uint16_t(b << 8 | uint8_t(buf[i + 1])));
            ++i;
        } else {
            out.push_back(b);
        }
    }
    return out;
}

FormPage renderFormPage(int dpi, uint32_t seed) {
    FormPage p;
    p.dpi = dpi;
    const double mm = dpi / 25.4;
    // Rounded up to a multiple of 32 pixels: at 300 dpi, 190 mm is 2244 pixels, which becomes
    // 2272, or 284 bytes a row.
    p.width = (int(190 * mm) + 31) / 32 * 32;
    p.height = int(180 * mm);
    p.rowBytes = (p.width + 7) / 8;
    p.bits.assign(size_t(p.rowBytes) * size_t(p.height), 0);
    Canvas c{p};
    Rng r{seed * 2654435761u + 7};
    const int ch = int(4 * mm), cw = int(4 * mm); // character box
    const int t = std::max(2, dpi / 100);

    // Free text above the table, one block per line; the second line is underlined.
    int y = int(12 * mm);
    for (int line = 0; line < 2; ++line) {
        const std::string s = kFree[(seed + uint32_t(line)) % 4];
        p.blocks.push_back(text(p, c, s, int(15 * mm), y, cw, ch));
        if (line == 1)
            c.fill(int(15 * mm), y + ch + int(1.5 * mm), int(15 * mm) + textWidth(s, cw),
                   y + ch + int(1.5 * mm) + t - 1);
        y += ch + int(7 * mm);
    }

    // The table: a header row, then rows of input and mixed cells.
    const int cols = r.in(2, 3), rows = r.in(3, 4);
    std::vector<int> colW(static_cast<size_t>(cols)), rowH(static_cast<size_t>(rows));
    for (int& w : colW)
        w = int(r.in(46, 56) * mm);
    for (int& h : rowH)
        h = int(r.in(14, 16) * mm);
    // Rows start at 1 here so that the nested table never takes a header cell. Its row is then set
    // to 34 mm, because two inner rows of 11 mm with 5 mm above them do not fit into the 14 to 16
    // mm drawn before.
    const int nestedRow = r.in(1, rows - 1), nestedCol = r.in(0, cols - 1);
    rowH[size_t(nestedRow)] = int(34 * mm);
    FormTable outer = grid(c, int(12 * mm), y + int(4 * mm), colW, rowH, t, 1);
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            const std::array<int, 4>& cell = outer.cells[size_t(row * cols + col)];
            const int ty = cell[1] + (cell[3] - cell[1] + 1 - ch) / 2;
            if (row == nestedRow && col == nestedCol) {
                // A 2 x 2 table inside the cell, with text in its first column.
                const int room = cell[2] - cell[0] + 1 - int(10 * mm), h = int(11 * mm);
                // w2 gives up the width of the three upright rules, so that the inner table is
                // exactly room wide: with room = 500 and t = 3, 325 + 166 + 9 = 500.
                const int w1 = room * 65 / 100, w2 = room - w1 - 3 * t;
                FormTable inner =
                    grid(c, cell[0] + int(5 * mm), cell[1] + int(5 * mm), {w1, w2}, {h, h}, t, 2);
                for (int k = 0; k < 2; ++k) {
                    const std::array<int, 4>& ic = inner.cells[size_t(2 * k)];
                    p.blocks.push_back(text(p, c, kHeaders[(seed + uint32_t(k) * 3) % 8], ic[0] + int(2 * mm),
                                            ic[1] + (ic[3] - ic[1] + 1 - ch) / 2, cw, ch));
                }
                p.tables.push_back(inner);
                continue;
            }
            if (row == 0) // header cell
                p.blocks.push_back(
                    text(p, c, kHeaders[(seed + uint32_t(col)) % 8], cell[0] + int(4 * mm), ty, cw, ch));
            else if ((row + col + int(seed)) % 3 == 0) // mixed cell: a header text at the left
                p.blocks.push_back(text(p, c, kHeaders[(seed + uint32_t(row * 3 + col)) % 8],
                                        cell[0] + int(4 * mm), ty, cw, ch));
            // the other cells are input cells: empty
        }
    // The inner table was added during the loop; the outer one goes in front of it, so tables[0]
    // is the level 1 table.
    p.tables.insert(p.tables.begin(), outer);

    // A box at the bottom right, beside a last line of free text.
    const int by = outer.y2 + int(10 * mm);
    // The box is ink only and gets no entry in p.tables. When 25 mm do not fit under the table,
    // the box and the text beside it are both left out.
    if (by + int(25 * mm) < p.height) {
        c.fill(p.width - int(60 * mm), by, p.width - int(20 * mm), by + t - 1);
        c.fill(p.width - int(60 * mm), by + int(25 * mm) - t, p.width - int(20 * mm), by + int(25 * mm) - 1);
        c.fill(p.width - int(60 * mm), by, p.width - int(60 * mm) + t - 1, by + int(25 * mm) - 1);
        c.fill(p.width - int(20 * mm) - t + 1, by, p.width - int(20 * mm), by + int(25 * mm) - 1);
        p.blocks.push_back(text(p, c, kFree[(seed + 2) % 4], int(15 * mm), by + int(10 * mm), cw, ch));
    }
    return p;
}

} // namespace qv::pagegen
