// Long and wide pages read in two overlapping pieces: the results of the two pieces merged into one
// page in the whole page's coordinates. A long page is cut across (top and bottom piece), a wide page
// along (left and right piece); the merge of a wide page is the long merge with the axes exchanged.
//
// While the first piece is merged, the second piece's blocks and lines it absorbs are marked by making
// one coordinate negative (long: rect.right, wide: rect.bottom); the overlap tests read the absolute
// value. Line arrays the merge makes for itself live in a scratch store until the output page, which
// owns deep copies of everything, is built.
#include "Internal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <vector>

namespace ocrhub {

namespace {

constexpr int kMargin = 10;

// The coordinates of one cut: along the cut axis (vertical for a long page) and across it.
struct Cut {
    bool wide;
    int32_t& start(_OcrRect& r) const { return wide ? r.left : r.top; }
    int32_t& end(_OcrRect& r) const { return wide ? r.right : r.bottom; }
    int32_t& crossStart(_OcrRect& r) const { return wide ? r.top : r.left; }
    int32_t& crossEnd(_OcrRect& r) const { return wide ? r.bottom : r.right; }
    int32_t start(const _OcrRect& r) const { return wide ? r.left : r.top; }
    int32_t end(const _OcrRect& r) const { return wide ? r.right : r.bottom; }
    // The coordinate that carries the consumption mark.
    int32_t& mark(_OcrRect& r) const { return wide ? r.bottom : r.right; }
    int32_t mark(const _OcrRect& r) const { return wide ? r.bottom : r.right; }
    // Blocks joined line by line: vertical blocks of a long page, horizontal ones of a wide page.
    bool lineWise(const _OcrBlockResults& b) const { return IsVertical(b) != wide; }
    static bool IsVertical(const _OcrBlockResults& b) { return b.direction == 2 || b.direction == 3; }
    const char* name() const { return wide ? "MargeResultForWide" : "MargeResultForLong"; }
};

void Mark(int32_t& v) {
    if (v > 0) v = -v;
}

// Lines and character arrays made during the merge; released when the merge ends.
struct Scratch {
    std::deque<std::vector<_OcrLineResults>> lines;
    std::deque<std::vector<_OcrCharResults>> chars;

    _OcrCharResults* Chars(const _OcrCharResults* from, int32_t count) {
        chars.emplace_back(from != nullptr && count > 0 ? from : nullptr,
                           from != nullptr && count > 0 ? from + count : nullptr);
        return chars.back().empty() ? nullptr : chars.back().data();
    }
    std::vector<_OcrLineResults>& NewLines() { return lines.emplace_back(); }
};

// A line whose characters live in the scratch store.
_OcrLineResults CopyLineChars(const _OcrLineResults& line, Scratch& scratch) {
    _OcrLineResults out = line;
    out.arrayCharResults = scratch.Chars(line.arrayCharResults, line.charCount);
    out.charCount = out.arrayCharResults != nullptr ? line.charCount : 0;
    return out;
}

// Second-piece coordinates to page coordinates along the cut axis.
void ShiftRect(const Cut& cut, _OcrRect& r, int32_t s) {
    cut.start(r) += s;
    cut.end(r) += s;
}

// Characters of a second-piece line, shifted where they still lie in piece coordinates.
void ShiftCharsBelowSeam(const Cut& cut, _OcrLineResults& line, int32_t s) {
    for (int32_t i = 0; line.arrayCharResults != nullptr && i < line.charCount; ++i)
        if (cut.start(line.arrayCharResults[i].rect) < s) ShiftRect(cut, line.arrayCharResults[i].rect, s);
}

bool LinesOverlap(const Cut& cut, const _OcrRect& first, const _OcrRect& second, int32_t s) {
    const int along = cut.wide ? 1 : 0, across = cut.wide ? 0 : 1;
    return isOverlap(first, second, along, kMargin, s) && isOverlap(first, second, across, kMargin, 0);
}

// A second-piece block is a candidate for a first-piece block when it starts before the first block
// ends, reads in the same direction and has lines.
bool Candidate(const Cut& cut, const _OcrBlockResults& first, const _OcrBlockResults& second, int32_t s) {
    return cut.start(second.rect) + s < cut.end(first.rect) && second.direction == first.direction &&
           second.arrayLineResults != nullptr && second.lineCount > 0;
}

// Joins second-piece line S to first-piece line F into lines[index] (ConnectLineVerForLong,
// ConnectLineHoriForWide).
int ConnectLine(const Cut& cut, _OcrBlockResults& firstBlock, _OcrBlockResults& secondBlock, int32_t s,
                std::vector<_OcrLineResults>& lines, int32_t k, int32_t j, Scratch& scratch) {
    const _OcrLineResults& f = firstBlock.arrayLineResults[k];
    _OcrLineResults& sl = secondBlock.arrayLineResults[j];
    if (cut.end(f.rect) > cut.end(sl.rect) + s) {
        // S lies inside F.
        lines[size_t(k)] = CopyLineChars(f, scratch);
    } else {
        std::vector<_OcrCharResults> chain;
        int32_t i = 0;
        for (; f.arrayCharResults != nullptr && i < f.charCount; ++i) {
            chain.push_back(f.arrayCharResults[i]);
            if (cut.start(f.arrayCharResults[i].rect) >= s) break;
        }
        const int32_t g = chain.empty() ? 0 : cut.end(chain.back().rect);
        for (int32_t m = 0; sl.arrayCharResults != nullptr && m < sl.charCount; ++m) {
            _OcrCharResults c = sl.arrayCharResults[m];
            if (cut.start(c.rect) + s < g) continue;
            if (cut.start(c.rect) < s) ShiftRect(cut, c.rect, s);
            chain.push_back(c);
        }
        _OcrLineResults joined = f;
        joined.arrayCharResults = scratch.Chars(chain.data(), int32_t(chain.size()));
        joined.charCount = joined.arrayCharResults != nullptr ? int32_t(chain.size()) : 0;
        cut.end(joined.rect) = cut.end(sl.rect) + s;
        lines[size_t(k)] = joined;
        cut.end(firstBlock.rect) = std::max(cut.end(firstBlock.rect), cut.end(secondBlock.rect) + s);
    }
    Mark(cut.mark(sl.rect));
    return 1;
}

// Line-wise join of a first-piece block (OutputMargeVerLineForLong, OutputMargeHoriLineForWide):
// each line takes its first overlapping partner in the second piece.
int MergeLineWise(const Cut& cut, _OcrBlockResults& first, _OcrPageResults& second, int32_t s,
                  Scratch& scratch, _OcrLineResults** outLines, int32_t* outCount) {
    std::vector<_OcrLineResults>& lines = scratch.NewLines();
    lines.resize(size_t(std::max(first.lineCount, 0)));
    for (int32_t k = 0; first.arrayLineResults != nullptr && k < first.lineCount; ++k) {
        bool joined = false;
        for (uint32_t b = 0; !joined && second.arrayBlockResults != nullptr && b < second.blockCount; ++b) {
            _OcrBlockResults& sb = second.arrayBlockResults[b];
            if (!Candidate(cut, first, sb, s)) continue;
            for (int32_t j = 0; j < sb.lineCount; ++j) {
                if (!LinesOverlap(cut, first.arrayLineResults[k].rect, sb.arrayLineResults[j].rect, s))
                    continue;
                if (ConnectLine(cut, first, sb, s, lines, k, j, scratch) != 1) return 0;
                Mark(cut.mark(sb.rect));
                joined = true;
                break;
            }
        }
        if (!joined) lines[size_t(k)] = CopyLineChars(first.arrayLineResults[k], scratch);
    }
    *outLines = lines.empty() ? nullptr : lines.data();
    *outCount = int32_t(lines.size());
    return 2;
}

// Block-wise join (ConnectLineHoriForLong, ConnectLineVerForWide): the first block's lines up to the
// overlapping line k and the second block's lines after j (long), or the second block's lines up to j
// and the first block's after k (wide, whose text reads from the right).
int ConnectBlocks(const Cut& cut, _OcrBlockResults& first, _OcrBlockResults& second, int32_t s, int32_t k,
                  int32_t j, Scratch& scratch, _OcrLineResults** outLines, int32_t* outCount) {
    std::vector<_OcrLineResults>& lines = scratch.NewLines();
    auto shifted = [&](const _OcrLineResults& in) {
        _OcrLineResults l = CopyLineChars(in, scratch);
        ShiftRect(cut, l.rect, s);
        ShiftCharsBelowSeam(cut, l, s);
        return l;
    };
    if (!cut.wide) {
        for (int32_t i = 0; i <= k; ++i)
            lines.push_back(CopyLineChars(first.arrayLineResults[i], scratch));
        for (int32_t i = j + 1; i < second.lineCount; ++i)
            lines.push_back(shifted(second.arrayLineResults[i]));
    } else {
        for (int32_t i = 0; i <= j; ++i)
            lines.push_back(shifted(second.arrayLineResults[i]));
        for (int32_t i = k + 1; i < first.lineCount; ++i)
            lines.push_back(CopyLineChars(first.arrayLineResults[i], scratch));
    }
    // The joined block covers both blocks: across the cut by the second block's signed edges, and
    // along it down to (or out to) the second block's end.
    cut.crossStart(first.rect) = std::min(cut.crossStart(first.rect), cut.crossStart(second.rect));
    cut.crossEnd(first.rect) = std::max(cut.crossEnd(first.rect), cut.crossEnd(second.rect));
    cut.end(first.rect) = std::max(cut.end(first.rect), cut.end(second.rect) + s);
    Mark(cut.mark(second.rect));
    *outLines = lines.empty() ? nullptr : lines.data();
    *outCount = int32_t(lines.size());
    return 1;
}

// OutputMargeHoriLineForLong, OutputMargeVerLineForWide: the first overlapping line pair joins the
// two blocks; without one the block stays as it is.
int MergeBlockWise(const Cut& cut, _OcrBlockResults& first, _OcrPageResults& second, int32_t s,
                   Scratch& scratch, _OcrLineResults** outLines, int32_t* outCount) {
    for (int32_t k = 0; first.arrayLineResults != nullptr && k < first.lineCount; ++k)
        for (uint32_t b = 0; second.arrayBlockResults != nullptr && b < second.blockCount; ++b) {
            _OcrBlockResults& sb = second.arrayBlockResults[b];
            if (!Candidate(cut, first, sb, s)) continue;
            for (int32_t j = 0; j < sb.lineCount; ++j)
                if (LinesOverlap(cut, first.arrayLineResults[k].rect, sb.arrayLineResults[j].rect, s))
                    return ConnectBlocks(cut, first, sb, s, k, j, scratch, outLines, outCount) == 1 ? 2 : 0;
        }
    return 1;
}

// First-piece blocks into the output list (AddTopBlockForLong, AddLeftBlockForWide).
int AddFirstBlocks(const Cut& cut, _OcrPageResults& first, _OcrPageResults& second, int32_t s,
                   Scratch& scratch, std::vector<_OcrBlockResults>& out) {
    for (uint32_t i = 0; first.arrayBlockResults != nullptr && i < first.blockCount; ++i) {
        _OcrBlockResults& b = first.arrayBlockResults[i];
        if (cut.end(b.rect) < s) {
            out.push_back(b);
            continue;
        }
        _OcrLineResults* lines = nullptr;
        int32_t count = 0;
        const int rc = cut.lineWise(b) ? MergeLineWise(cut, b, second, s, scratch, &lines, &count)
                                       : MergeBlockWise(cut, b, second, s, scratch, &lines, &count);
        if (rc == 0) return 0;
        _OcrBlockResults copy = b;
        if (rc == 2) {
            copy.arrayLineResults = lines;
            copy.lineCount = count;
        }
        out.push_back(copy);
    }
    return 1;
}

// Second-piece blocks into the output list (AddBottomBlockForLong, AddRightBlockForWide).
int AddSecondBlocks(const Cut& cut, _OcrPageResults& second, int32_t s, Scratch& scratch,
                    std::vector<_OcrBlockResults>& out) {
    for (uint32_t i = 0; second.arrayBlockResults != nullptr && i < second.blockCount; ++i) {
        _OcrBlockResults& b = second.arrayBlockResults[i];
        ShiftRect(cut, b.rect, s);
        const bool marked = cut.mark(b.rect) < 0;
        if (!marked) {
            for (int32_t j = 0; b.arrayLineResults != nullptr && j < b.lineCount; ++j) {
                _OcrLineResults& l = b.arrayLineResults[j];
                ShiftRect(cut, l.rect, s);
                for (int32_t c = 0; l.arrayCharResults != nullptr && c < l.charCount; ++c)
                    ShiftRect(cut, l.arrayCharResults[c].rect, s);
            }
            out.push_back(b);
            continue;
        }
        if (!cut.lineWise(b)) continue; // its lines after the joined one are in the first-piece block
        std::vector<_OcrLineResults>& kept = scratch.NewLines();
        for (int32_t j = 0; b.arrayLineResults != nullptr && j < b.lineCount; ++j) {
            const _OcrLineResults& l = b.arrayLineResults[j];
            if (cut.mark(l.rect) <= 0) continue;
            _OcrLineResults c = CopyLineChars(l, scratch);
            ShiftRect(cut, c.rect, s);
            ShiftCharsBelowSeam(cut, c, s);
            kept.push_back(c);
        }
        if (kept.empty()) continue;
        _OcrBlockResults copy = b;
        cut.mark(copy.rect) = std::abs(cut.mark(copy.rect));
        copy.arrayLineResults = kept.data();
        copy.lineCount = int32_t(kept.size());
        out.push_back(copy);
    }
    return 1;
}

// The 1-bit image of both pieces: each row is the left image's row without the overlap, then the
// right image's row.
_KELVAIMG* MergeAnalysedImages(const _KELVAIMG& left, const _KELVAIMG& right) {
    const int32_t bits = left.nDepth;
    const int32_t width = left.nWidth + right.nWidth - kPieceOverlap;
    if (width <= 0 || right.nDepth != bits || (bits != 1 && bits != 8 && bits != 24)) return nullptr;
    const size_t keep = size_t(left.nWidth - kPieceOverlap) * bits / 8; // the cut lies on a byte edge
    const size_t rightBytes = (size_t(right.nWidth) * bits + 7) / 8;
    const int32_t row = bits == 1 ? MonoBytesPerLine(width) : int32_t(keep + rightBytes);
    const int32_t height = left.nHeight;
    if (!RowsFit(&left, int64_t(keep)) || !RowsFit(&right, int64_t(rightBytes)) || right.nHeight < height)
        return nullptr;
    auto* image = static_cast<_KELVAIMG*>(std::calloc(1, sizeof(_KELVAIMG)));
    auto* pixels = static_cast<uint8_t*>(std::calloc(size_t(row) * size_t(height) + 1, 1));
    if (image == nullptr || pixels == nullptr) {
        std::free(image);
        std::free(pixels);
        return nullptr;
    }
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* to = pixels + size_t(y) * row;
        std::memcpy(to, left.pData + size_t(y) * left.nLineBytes, keep);
        std::memcpy(to + keep, right.pData + size_t(y) * right.nLineBytes, rightBytes);
    }
    *image = left;
    image->pData = pixels;
    image->nWidth = width;
    image->nHeight = height;
    image->nLineBytes = row;
    image->nImageSize = row * height;
    image->nStartX = image->nStartY = 0;
    image->nEndX = width - 1;
    image->nEndY = height - 1;
    return image;
}

int Merge(const Cut& cut, _OcrPageResults* first, _OcrPageResults* second, _OcrPageResults* out) {
    if (first == nullptr || second == nullptr || out == nullptr) {
        ErrorLog(cut.name(), 0, "param error!");
        return -1;
    }
    const int32_t s = cut.end(first->rect) - (kPieceOverlap - 1);
    Scratch scratch;
    std::vector<_OcrBlockResults> blocks;
    auto fail = [&]() {
        wrpDelResLayout(out);
        ErrorLog(cut.name(), 0, cut.wide ? "failed - MargeResultForWide()" : "failed - MargeResultForLong()");
        return -1;
    };
    if (cut.wide && first->analyzeImage != nullptr && first->analyzeImage->pData != nullptr &&
        second->analyzeImage != nullptr && second->analyzeImage->pData != nullptr) {
        out->analyzeImage = MergeAnalysedImages(*first->analyzeImage, *second->analyzeImage);
        if (out->analyzeImage == nullptr) {
            ErrorLog(cut.name(), 0, "error - Memory Arroc Error(margeImage)");
            return fail();
        }
        out->resolution = first->resolution;
        out->rotation = first->rotation;
        std::memcpy(out->reserved, first->reserved, sizeof out->reserved);
    }
    // The whole page's rectangle: the first piece's, reaching to the second piece's far edge.
    _OcrRect secondRect = second->rect;
    if (AddFirstBlocks(cut, *first, *second, s, scratch, blocks) != 1) return fail();
    if (AddSecondBlocks(cut, *second, s, scratch, blocks) != 1) return fail();
    if (SetMargeResult(out, blocks.data(), uint32_t(blocks.size())) != 1) return fail();
    out->rect = first->rect;
    cut.end(out->rect) = std::max(cut.end(first->rect), cut.end(secondRect) + s);
    cut.crossEnd(out->rect) = std::max(cut.crossEnd(first->rect), cut.crossEnd(secondRect));
    if (!cut.wide) {
        out->resolution = first->resolution;
        out->rotation = first->rotation;
        std::memcpy(out->reserved, first->reserved, sizeof out->reserved);
    }
    out->language = first->language;
    out->engineKind = first->engineKind;
    if (first->blockCount > 0 && first->arrayBlockResults != nullptr && out->blockCount > 0)
        out->arrayBlockResults[0].direction = first->arrayBlockResults[0].direction;
    return 0;
}

} // namespace

bool isOverlap(const _OcrRect& a, const _OcrRect& b, int axis, int margin, int shift) {
    const int32_t aStart = axis == 1 ? a.left : a.top, aEnd = axis == 1 ? a.right : a.bottom;
    const int32_t bStart = axis == 1 ? b.left : b.top, bEnd = axis == 1 ? b.right : b.bottom;
    return aEnd + margin > std::max(bStart + shift - margin, 0) &&
           std::max(aStart - margin, 0) < std::abs(bEnd) + shift + margin;
}

int SetMargeResult(_OcrPageResults* page, const _OcrBlockResults* blocks, uint32_t count) {
    if (page == nullptr || (blocks == nullptr && count > 0)) {
        ErrorLog("SetMargeResult", 0, "param error!");
        return 0;
    }
    page->blockCount = 0;
    page->arrayBlockResults =
        static_cast<_OcrBlockResults*>(std::calloc(count != 0 ? count : 1, sizeof(_OcrBlockResults)));
    if (page->arrayBlockResults == nullptr) {
        ErrorLog("SetMargeResult", 0, "error - Memory Arroc Error(margeResult->arrayBlockResults)");
        return 0;
    }
    for (uint32_t b = 0; b < count; ++b) {
        _OcrBlockResults& to = page->arrayBlockResults[b];
        to = blocks[b];
        to.arrayLineResults = nullptr;
        to.lineCount = 0;
        page->blockCount = b + 1;
        const int32_t lines = blocks[b].arrayLineResults != nullptr ? std::max(blocks[b].lineCount, 0) : 0;
        if (lines == 0) continue;
        to.arrayLineResults =
            static_cast<_OcrLineResults*>(std::calloc(size_t(lines), sizeof(_OcrLineResults)));
        if (to.arrayLineResults == nullptr) {
            ErrorLog("SetMargeResult", 0,
                     "error - Memory Arroc Error(margeResult->arrayBlockResults[mB].arrayLineResults)");
            wrpDelResLayout(page);
            return 0;
        }
        to.lineCount = lines;
        for (int32_t l = 0; l < lines; ++l) {
            const _OcrLineResults& from = blocks[b].arrayLineResults[l];
            _OcrLineResults& line = to.arrayLineResults[l];
            line = from;
            line.text = nullptr;
            line.arrayCharResults = nullptr;
            line.charCount = 0;
            // The page owns its texts as well: the pieces' texts go with the pieces.
            if (from.text != nullptr) {
                const size_t n = std::wcslen(from.text) + 1;
                line.text = static_cast<wchar_t*>(std::malloc(n * sizeof(wchar_t)));
                if (line.text == nullptr) {
                    ErrorLog("SetMargeResult", 0,
                             "error - Memory Arroc "
                             "Error(margeResult->arrayBlockResults[mB].arrayLineResults[mL].text)");
                    wrpDelResLayout(page);
                    return 0;
                }
                std::memcpy(line.text, from.text, n * sizeof(wchar_t));
            }
            if (from.arrayCharResults == nullptr || from.charCount <= 0) continue;
            line.arrayCharResults =
                static_cast<_OcrCharResults*>(std::malloc(size_t(from.charCount) * sizeof(_OcrCharResults)));
            if (line.arrayCharResults == nullptr) {
                ErrorLog("SetMargeResult", 0,
                         "error - Memory Arroc "
                         "Error(margeResult->arrayBlockResults[mB].arrayLineResults[mL].arrayCharResults)");
                wrpDelResLayout(page);
                return 0;
            }
            std::memcpy(line.arrayCharResults, from.arrayCharResults,
                        size_t(from.charCount) * sizeof(_OcrCharResults));
            line.charCount = from.charCount;
        }
    }
    return 1;
}

int MargeResultForLong(_OcrPageResults* top, _OcrPageResults* bottom, _OcrPageResults* out) {
    return Merge(Cut{false}, top, bottom, out);
}

int MargeResultForWide(_OcrPageResults* left, _OcrPageResults* right, _OcrPageResults* out) {
    return Merge(Cut{true}, left, right, out);
}

} // namespace ocrhub
