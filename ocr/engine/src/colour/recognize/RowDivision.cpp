// Row division by colour.
#include "colour/recognize/RowDivision.h"

#include "glyphread/Memory.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Splits the text rows of a cell tree at colour changes, then lays out a text domain's characters
// anew from its rows. divideRows() walks down through table cells; for a text domain, cut() finds
// the pieces, createNewRow() turns them into rows and rebuildChars() makes the domain's flat array
// match. A character is held by both the domain's array and a row's array, so freeing a row frees
// only its array, and a character goes once no row holds it. The rebuild has to come last because
// it reads the finished rows.
bool isSpace(uint16_t code) {
    return code == 0x20 || code == 0x8140;
}

bool isEnd(uint16_t code) {
    return code == 10 || code == 11 || code == 12 || code == VUMOOCR_CODE_LAYOUT_END;
}

// All six fields have to match, so two characters with the same palette entry but different given
// values still count as differently coloured and divide the row.
bool sameSlot(const COLOR_REF& a, const COLOR_REF& b) {
    return a.color == b.color && a.index == b.index && a.given_R == b.given_R && a.given_G == b.given_G &&
           a.given_B == b.given_B && a.color_set == b.color_set;
}

bool coloured(const tagCharColor* c) {
    return c->charColor.color && c->backColor.color;
}

// All zeros stands for "no area"; a one-pixel area at the origin cannot be told from it.
bool absent(const VUMOOCR_AREA& a) {
    return !a.left && !a.top && !a.right && !a.bottom;
}

// The zeroed record has no colours and no areas, so cut() never starts a piece at a line end and
// createNewRow() leaves it out of the row's box.
tagCharColor* lineEnd(tagDomainColor* owner, uint8_t orientation, uint16_t real) {
    auto* c = static_cast<tagCharColor*>(GR_CALLOC(1, sizeof(tagCharColor)));
    if (!c) return nullptr;
    c->owner = owner;
    c->orientation = orientation;
    c->code = 10;
    c->real = real;
    c->attribute = ROW_END_ATTRIBUTE;
    return c;
}

void freeChar(tagCharColor* c, COLOR_PALETTE* palette) {
    COLOR_PALETTE_releaseReference(palette, &c->charColor);
    COLOR_PALETTE_releaseReference(palette, &c->backColor);
    GR_FREE(c);
}

// The characters themselves stay alive: they belong to the domain or have already moved to a new
// row.
void freeRow(tagRowColor* r, COLOR_PALETTE* palette) {
    COLOR_PALETTE_releaseReference(palette, &r->charColor);
    COLOR_PALETTE_releaseReference(palette, &r->backColor);
    GR_FREE(r->chars);
    GR_FREE(r);
}

// The pieces of a row: where the colour pair changes.
std::vector<std::vector<tagCharColor*>> cut(const tagRowColor* row) {
    std::vector<std::vector<tagCharColor*>> pieces(1);
    const tagCharColor* pair = nullptr;
    for (uint32_t k = 0; k < row->charCount; ++k) {
        tagCharColor* c = row->chars[k];
        // Characters ahead of the first coloured one join the first piece, since there is no pair
        // yet to compare them with.
        if (!pair) {
            pieces.back().push_back(c);
            if (coloured(c)) pair = c;
            continue;
        }
        // A character without an image area stays in the running piece whatever its colours. Red
        // A, red B, a space without area, blue C gives two pieces, "A B space" and "C";
        // createNewRow() then drops the space.
        if (!absent(c->imageArea) &&
            (!sameSlot(c->charColor, pair->charColor) || !sameSlot(c->backColor, pair->backColor))) {
            pieces.emplace_back();
            pair = c;
        }
        pieces.back().push_back(c);
    }
    return pieces;
}

bool rebuildChars(tagDomainColor* domain, COLOR_PALETTE* palette) {
    std::vector<tagCharColor*> out;
    std::vector<tagCharColor*> made;
    for (uint32_t r = 0; r < domain->rowCount; ++r) {
        tagRowColor* row = domain->rows[r];
        if (!row->charColor.color && !row->backColor.color)
            for (uint32_t k = 0; k < row->charCount; ++k)
                if (coloured(row->chars[k])) {
                    COLOR_PALETTE_getColor(palette, &row->charColor, &row->chars[k]->charColor);
                    COLOR_PALETTE_getColor(palette, &row->backColor, &row->chars[k]->backColor);
                    break;
                }
        for (uint32_t k = 0; k < row->charCount; ++k) {
            tagCharColor* c = row->chars[k];
            // A space has no ink of its own, so both its colours become the row's background.
            if (isSpace(c->code) && row->backColor.color) {
                COLOR_PALETTE_getColor(palette, &c->charColor, &row->backColor);
                COLOR_PALETTE_getColor(palette, &c->backColor, &row->backColor);
            }
            out.push_back(c);
        }
        // The test looks at the last character gathered so far, not at the row, so an empty row
        // after a finished one adds no second line end. An end made here goes into the domain's
        // array only, with real 0; the one createNewRow() makes is in the row's array too, with
        // real 1.
        if (out.empty() || !isEnd(out.back()->code)) {
            tagCharColor* end = lineEnd(domain, row->orientation, 0);
            if (!end) {
                for (tagCharColor* m : made)
                    GR_FREE(m);
                return false;
            }
            made.push_back(end);
            out.push_back(end);
        }
    }
    auto* chars =
        out.empty() ? nullptr : static_cast<tagCharColor**>(GR_MALLOC(out.size() * sizeof(tagCharColor*)));
    if (!out.empty() && !chars) {
        for (tagCharColor* m : made)
            GR_FREE(m);
        return false;
    }
    std::copy(out.begin(), out.end(), chars);
    // Characters that no row holds any more, such as the spaces createNewRow() trimmed, are freed
    // here. This waits until the new array exists, so the failure returns above leave the old
    // array and its characters in place.
    for (uint32_t k = 0; k < domain->charCount; ++k)
        if (std::find(out.begin(), out.end(), domain->chars[k]) == out.end())
            freeChar(domain->chars[k], palette);
    GR_FREE(domain->chars);
    domain->chars = chars;
    domain->charCount = uint32_t(out.size());
    return true;
}

bool divideDomainRows(tagDomainColor* domain, COLOR_PALETTE* palette) {
    std::vector<tagRowColor*> rows;
    std::vector<tagRowColor*> made;
    auto fail = [&] {
        for (tagRowColor* r : made) {
            // Line ends made by createNewRow() are not yet in the domain's array, so nothing else
            // would free them. The search in that array is needed because a domain divided before
            // already owns characters with the same attribute and code.
            for (uint32_t k = 0; k < r->charCount; ++k)
                if (r->chars[k]->attribute == ROW_END_ATTRIBUTE && r->chars[k]->code == 10 &&
                    std::find(domain->chars, domain->chars + domain->charCount, r->chars[k]) ==
                        domain->chars + domain->charCount)
                    GR_FREE(r->chars[k]);
            freeRow(r, palette);
        }
        return false;
    };
    // Old rows are only noted here and freed once the new row array exists; until then
    // domain->rows still points to them.
    std::vector<tagRowColor*> replaced;
    for (uint32_t r = 0; r < domain->rowCount; ++r) {
        tagRowColor* row = domain->rows[r];
        if (row->charCount <= 1) {
            rows.push_back(row);
            continue;
        }
        const auto pieces = cut(row);
        if (pieces.size() < 2) {
            rows.push_back(row);
            continue;
        }
        for (const auto& piece : pieces) {
            // One slot more than the piece needs, for the line end createNewRow() may append.
            auto* chars = static_cast<tagCharColor**>(GR_MALLOC((piece.size() + 1) * sizeof(tagCharColor*)));
            if (!chars) return fail();
            std::copy(piece.begin(), piece.end(), chars);
            int empty = 0;
            tagRowColor* n = createNewRow(row, chars, uint32_t(piece.size()), palette, &empty);
            if (!n) {
                if (empty) continue; // nothing but spaces: no row
                return fail();
            }
            made.push_back(n);
            rows.push_back(n);
        }
        replaced.push_back(row);
    }
    auto* array =
        rows.empty() ? nullptr : static_cast<tagRowColor**>(GR_MALLOC(rows.size() * sizeof(tagRowColor*)));
    if (!rows.empty() && !array) return fail();
    std::copy(rows.begin(), rows.end(), array);
    for (tagRowColor* old : replaced)
        freeRow(old, palette);
    GR_FREE(domain->rows);
    domain->rows = array;
    domain->rowCount = uint32_t(rows.size());
    // A domain without rows keeps its characters as they are.
    return domain->rowCount == 0 || rebuildChars(domain, palette);
}

} // namespace

extern "C" {

tagRowColor* createNewRow(const tagRowColor* row, tagCharColor** chars, uint32_t count,
                          COLOR_PALETTE* palette, int* empty) {
    *empty = 0;
    uint32_t first = 0, last = count;
    // Trimming at the back stops at a line end, so in "A, space, line feed" the space stays.
    while (first < last && isSpace(chars[first]->code))
        ++first;
    while (last > first && isSpace(chars[last - 1]->code))
        --last;
    if (first == last) {
        *empty = 1;
        GR_FREE(chars);
        return nullptr;
    }
    // The array is shifted in place, not advanced, because its start is the pointer that is later
    // freed; the ranges can overlap, hence memmove.
    std::memmove(chars, chars + first, (last - first) * sizeof(tagCharColor*));
    uint32_t n = last - first;
    if (!isEnd(chars[n - 1]->code)) {
        tagCharColor* end = lineEnd(chars[n - 1]->owner, chars[n - 1]->orientation, 1);
        if (!end) {
            GR_FREE(chars);
            return nullptr;
        }
        chars[n++] = end; // the array has room for one more
    }
    auto* r = static_cast<tagRowColor*>(GR_CALLOC(1, sizeof(tagRowColor)));
    if (!r) {
        // The attribute alone does not show that the line end was made in this call; n being
        // larger than the trimmed length does.
        if (chars[n - 1]->attribute == ROW_END_ATTRIBUTE && n > last - first) GR_FREE(chars[n - 1]);
        GR_FREE(chars);
        return nullptr;
    }
    r->owner = row->owner;
    r->orientation = row->orientation;
    r->chars = chars;
    r->charCount = n;
    // The first coloured character gives the row its colours; without one, the last character's
    // slots are used, which may be empty.
    const tagCharColor* source = chars[n - 1];
    for (uint32_t k = 0; k < n; ++k)
        if (coloured(chars[k])) {
            source = chars[k];
            break;
        }
    COLOR_PALETTE_getColor(palette, &r->charColor, &source->charColor);
    COLOR_PALETTE_getColor(palette, &r->backColor, &source->backColor);
    bool any = false;
    for (uint32_t k = 0; k < n; ++k) {
        const VUMOOCR_AREA& a = chars[k]->recogArea;
        if (absent(a)) continue;
        if (!any) {
            r->area = a;
            any = true;
        } else {
            r->area.left = std::min(r->area.left, a.left);
            r->area.top = std::min(r->area.top, a.top);
            r->area.right = std::max(r->area.right, a.right);
            r->area.bottom = std::max(r->area.bottom, a.bottom);
        }
    }
    // Character boxes may reach past the domain, so the row's box is cut to the domain's area.
    if (row->owner) {
        const VUMOOCR_AREA& d = row->owner->area;
        r->area.left = std::max(r->area.left, d.left);
        r->area.top = std::max(r->area.top, d.top);
        r->area.right = std::min(r->area.right, d.right);
        r->area.bottom = std::min(r->area.bottom, d.bottom);
    }
    for (uint32_t k = 0; k < n; ++k)
        chars[k]->row = r;
    return r;
}

// Stops at the first failure; domains handled before it stay divided. A null cell counts as
// success.
int divideRows(tagCellColor* cell, COLOR_PALETTE* palette) {
    for (uint32_t d = 0; cell && d < cell->domainCount; ++d) {
        tagDomainColor* domain = cell->domains[d];
        if (!domain) continue;
        if (domain->kind == 1) {
            for (uint32_t c = 0; c < domain->cellCount; ++c)
                if (!divideRows(domain->cells[c], palette)) return 0;
        } else if (domain->kind == 0 && !divideDomainRows(domain, palette)) {
            return 0;
        }
    }
    return 1;
}
}
