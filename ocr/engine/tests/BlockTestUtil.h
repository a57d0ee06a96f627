// Text lines of rendered pages for the block-recognition tests: a page set by the test page
// generator is labelled and its lines extracted as line extraction does it (boxes merged, linked,
// numbered into lines, stacked parts joined); each line comes back as a TEXT_LINE with the truth of
// the page line it covers, in characters and in Shift-JIS codes (iconv's "CP932").
#pragma once

#include "glyphread/Label.h"
#include "glyphread/Memory.h"
#include "lineexe/LineBuild.h"
#include "lineexe/LineRecords.h"
#include "lineexe/LineSearch.h"
#include "lineexe/Nest.h"
#include "qv/pagegen/PageGen.h"
#include "segment/SearchPath.h"

#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace blocktest {

// UTF-8 to code points.
inline std::u32string decode(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t u = n == 1 ? c : c & (0x7F >> n);
        for (int k = 1; k < n && i + k < s.size(); ++k)
            u = u << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(u);
        i += size_t(n);
    }
    return out;
}

// Shift-JIS codes (one byte for single-byte characters) and code points through iconv "CP932", or
// the codes of another double-byte code page of iconv when named ("CP936": GBK).
class Cp932 {
public:
    explicit Cp932(const char* codePage = "CP932")
        : toSjis_(iconv_open(codePage, "UTF-32LE")), fromSjis_(iconv_open("UTF-32LE", codePage)) {}
    ~Cp932() {
        if (ok()) iconv_close(toSjis_), iconv_close(fromSjis_);
    }
    Cp932(const Cp932&) = delete;
    Cp932& operator=(const Cp932&) = delete;
    bool ok() const { return toSjis_ != iconv_t(-1) && fromSjis_ != iconv_t(-1); }
    // 0 when the character has no code.
    uint16_t code(char32_t u) {
        uint32_t in = uint32_t(u);
        char out[4] = {};
        char* ip = reinterpret_cast<char*>(&in);
        char* op = out;
        size_t il = 4, ol = 4;
        iconv(toSjis_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(toSjis_, &ip, &il, &op, &ol) == size_t(-1)) return 0;
        const size_t n = 4 - ol;
        return n == 1 ? uint8_t(out[0]) : n == 2 ? uint16_t(uint8_t(out[0]) << 8 | uint8_t(out[1])) : 0;
    }
    // 0 when the code is none.
    char32_t unicode(uint16_t code) {
        char in[2] = {char(code >> 8), char(code & 0xFF)};
        char* ip = code < 0x100 ? in + 1 : in;
        size_t il = code < 0x100 ? 1 : 2;
        uint32_t out = 0;
        char* op = reinterpret_cast<char*>(&out);
        size_t ol = 4;
        iconv(fromSjis_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(fromSjis_, &ip, &il, &op, &ol) == size_t(-1) || ol != 0) return 0;
        return char32_t(out);
    }

private:
    iconv_t toSjis_, fromSjis_;
};

// The first candidates of a recognised line as text, in the code page's characters (unread and
// rejected places left out).
inline std::u32string firstCandidatesText(const TEXT_LINE& l, Cp932& codes) {
    std::u32string s;
    for (int i = 0; i < l.count && l.cands; ++i) {
        const uint16_t c = candCode(l.cands[size_t(i) * kLineCandidates]);
        if (c != 0xFFFD && c != 0xFFFF) s.push_back(codes.unicode(c));
    }
    return s;
}

// The phrases that the line tests set: the odd positions of the installed Japanese phrases (the
// even ones are kept for training language models).
inline std::vector<std::string> givenJapaneseLines(size_t count) {
    std::vector<std::string> out;
    const auto& all = qv::pagegen::installedJapanesePhrases();
    for (size_t i = 1; i < all.size() && out.size() < count; i += 2)
        out.push_back(all[i]);
    return out;
}

// One extracted line with the page line it covers.
struct TruthLine {
    TEXT_LINE line{};            // its rects array is owned (GR_FREE)
    std::u32string text;         // the page line's characters without spaces
    std::vector<uint16_t> codes; // their Shift-JIS codes (0: none)
};

struct BlockPage {
    qv::pagegen::Page page;
    int rowBytes = 0;
    std::vector<uint8_t> bits; // 1-bit rows of rowBytes bytes
    std::vector<TruthLine> lines;
    BlockPage() = default;
    BlockPage(const BlockPage&) = delete;
    BlockPage& operator=(const BlockPage&) = delete;
    ~BlockPage() {
        for (TruthLine& l : lines)
            GR_FREE(l.line.rects);
    }
    // Width of the image in pixels as the engine's routines take it (whole bytes).
    int32_t imageWidth() const { return rowBytes * 8; }
};

inline double overlap(const TEXT_LINE& l, const qv::pagegen::LineTruth& t) {
    const double ax1 = l.left, ay1 = l.top, ax2 = l.right + 1, ay2 = l.bottom + 1;
    const double bx1 = t.corners[0][0], by1 = t.corners[0][1], bx2 = t.corners[2][0] + 1,
                 by2 = t.corners[2][1] + 1;
    const double w = std::min(ax2, bx2) - std::max(ax1, bx1), h = std::min(ay2, by2) - std::max(ay1, by1);
    if (w <= 0 || h <= 0) return 0;
    const double inter = w * h;
    return inter / ((ax2 - ax1) * (ay2 - ay1) + (bx2 - bx1) * (by2 - by1) - inter);
}

// Extracts the lines of page.bits (direction 1 rows, 2 columns) and pairs each with the page line
// it covers; lines that cover none (IoU below 0.5) are dropped. False with a message on failure.
inline bool extractLines(BlockPage& out, int direction, Cp932& cp932, std::string* error) {
    LB* table = nullptr;
    uint16_t count = 0;
    int bandCount = 0;
    int* bands = nullptr;
    if (GetLabelData(&table, &count, out.bits.data(), out.rowBytes * 8, out.page.height, out.rowBytes,
                     &bandCount, &bands, nullptr) != 0) {
        if (error) *error = "labelling failed";
        return false;
    }
    GR_FREE(bands);
    std::vector<LB> merged(std::max<size_t>(count, 1));
    uint16_t mergedCount = 0;
    const int nested = nest2d(table, count, merged.data(), &mergedCount);
    GR_FREE(table);
    if (nested != 0) {
        if (error) *error = "box merging failed";
        return false;
    }
    for (uint16_t i = 0; i < mergedCount; ++i)
        merged[i].number = static_cast<uint16_t>(i + 1);
    std::vector<RectLink> links(std::max<size_t>(mergedCount, 1));
    make_connect(merged.data(), mergedCount, links.data(), 0);
    std::vector<uint16_t> heads(kLineHeadCapacity);
    int lineCount = 0;
    if (search_line(links.data(), mergedCount, direction, heads.data(), &lineCount) != 0) {
        if (error) *error = "line search failed";
        return false;
    }
    std::vector<TEXT_LINE> lines(static_cast<size_t>(std::max(lineCount, 1)));
    if (make_line(links.data(), merged.data(), mergedCount, heads.data(), lineCount, lines.data(),
                  direction) != 0) {
        if (error) *error = "line building failed";
        return false;
    }
    for (int i = 0; i < lineCount; ++i) {
        TEXT_LINE& l = lines[size_t(i)];
        up_down_rect_integ(&l); // the stacked parts of one character become one rectangle
        l.next = nullptr;
        double best = 0;
        const qv::pagegen::LineTruth* truth = nullptr;
        for (const auto& t : out.page.lines)
            if (double o = overlap(l, t); o > best) best = o, truth = &t;
        if (!truth || best < 0.5) {
            GR_FREE(l.rects);
            continue;
        }
        TruthLine tl;
        tl.line = l;
        for (char32_t u : decode(truth->text))
            if (u != U' ' && u != U'\u3000') {
                tl.text.push_back(u);
                tl.codes.push_back(cp932.code(u));
            }
        out.lines.push_back(std::move(tl));
    }
    return true;
}

// Renders the layout and extracts its lines; null with a message when rendering or extraction fails.
inline std::unique_ptr<BlockPage> renderBlock(const qv::pagegen::PageLayout& layout, Cp932& cp932,
                                              std::string* error) {
    auto out = std::make_unique<BlockPage>();
    auto page = qv::pagegen::render(layout, error);
    if (!page) return nullptr;
    out->page = std::move(*page);
    out->bits = out->page.bits(&out->rowBytes);
    if (!extractLines(*out, layout.vertical ? 2 : 1, cp932, error)) return nullptr;
    return out;
}

// The page's lines as one block, each line the engine's own copy.
struct Block {
    std::vector<TEXT_LINE*> lines;
    explicit Block(const BlockPage& page, size_t limit = 1000) {
        for (const TruthLine& l : page.lines) {
            if (lines.size() == limit) break;
            auto* line = static_cast<TEXT_LINE*>(GR_CALLOC(1, sizeof(TEXT_LINE)));
            *line = l.line;
            line->next = nullptr;
            line->cands = nullptr;
            line->rects = static_cast<RECT_NODE*>(
                GR_CALLOC(size_t(std::max<int16_t>(l.line.count, 1)), sizeof(RECT_NODE)));
            int i = 0;
            for (const RECT_NODE* r = l.line.rects; r && i < l.line.count; r = r->next)
                line->rects[i++] = *r;
            line->count = int16_t(i);
            sort_rects_kai(line->rects, l.line.direction == 2, line->count, nullptr);
            if (!lines.empty()) lines.back()->next = line;
            lines.push_back(line);
        }
    }
    ~Block() {
        for (TEXT_LINE* l : lines) {
            Free_Line2_Element(l);
            GR_FREE(l);
        }
    }
    TEXT_LINE* first() { return lines.empty() ? nullptr : lines[0]; }
};

} // namespace blocktest
