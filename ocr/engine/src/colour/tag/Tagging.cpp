// Tags of form cells from their headers' texts, and the header texts from the page's characters.
#include "colour/tag/Tagging.h"

#include "compat/ShiftJis.h"
#include "glyphread/Memory.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Limit in bytes, not characters, for a tag and for a header's collected text; the terminating
// zero comes on top, which is why the tag buffers hold 257.
constexpr int kTagMax = 256;

// Codes that add nothing to a header text: line feed, vertical tab, form feed, the space, the
// full-width Shift-JIS space 0x8140, and the codes from 0xFFFD up. Both character loops drop them
// before looking for a cell.
bool skippedCode(uint16_t code) {
    return code == 10 || code == 11 || code == 12 || code == 32 || code == 0x8140 || code >= 0xFFFD;
}

// One part of a tag: the headers' texts farthest first with the separator between them.
struct Part {
    // When overflow is set, text holds just what was gathered before the stop, so composeTag
    // refuses to use it as a tag.
    std::string text;
    bool overflow = false;
};

// Joins the texts of one header direction. A wanted count of -1, or one above present, takes all
// headers; other negative counts take none. With three headers and wanted 2, selection 1 joins
// indexes 2 and 1, any other selection joins 1 and 0; either way the farther header comes first.
Part makePart(const char* const* texts, const bool* full, int present, int wanted, int selection,
              uint16_t separator) {
    Part part;
    int n = wanted;
    if (wanted == -1 || wanted > present)
        n = present;
    else if (wanted < 0)
        n = 0;
    if (n == 0) return part;
    // Nearest first in the links: the nearest n are 0..n-1, the farthest n are present-n..present-1.
    const int first = selection == 1 ? present - n : 0;
    std::vector<int> used;
    for (int k = first + n - 1; k >= first; --k)
        used.push_back(k); // farthest first
    for (size_t u = 0; u < used.size(); ++u) {
        const int k = used[u];
        // A header without text storage, or one whose own text was cut at the limit, spoils the
        // whole part: a tag made from an incomplete header would be misleading, so none is made.
        if (!texts[k] || (full && full[k])) {
            part.overflow = true;
            return part;
        }
        for (const char* p = texts[k]; *p; ++p) {
            // Checked before each byte, so a part of exactly 256 bytes still fits and the 257th
            // byte marks the overflow.
            if (int(part.text.size()) >= kTagMax) {
                part.overflow = true;
                return part;
            }
            part.text.push_back(*p);
        }
        // The separator depends on the next text being non-empty, so empty headers leave no
        // doubled or trailing separator: "A", "", "B" gets none after "A" and one after the empty
        // text, giving A, separator, B.
        const bool more = u + 1 < used.size() && texts[used[u + 1]] && *texts[used[u + 1]];
        if (separator != 0 && !part.text.empty() && more) {
            // Leaves room for the separator and at least one byte after it. With a one-byte
            // separator, 254 bytes pass and 255 overflow.
            if (int(part.text.size()) >= kTagMax - char_size(separator)) {
                part.overflow = true;
                return part;
            }
            // char_connect writes at most two bytes and no terminator, so the append must be given
            // the length.
            char buffer[3];
            const int len = char_connect(buffer, 0, separator);
            part.text.append(buffer, size_t(len));
        }
    }
    return part;
}

} // namespace

extern "C" {

// Bytes a code takes in a text: 0x41 gives 1, 0x8140 gives 2. The limit checks rely on this before
// char_connect writes.
int char_size(uint16_t code) {
    return (code >= 256 ? 1 : 0) + ((code & 0xFF) != 0 ? 1 : 0);
}

// Writes the high byte first, as Shift-JIS text expects, and returns the position after the code.
// It neither checks room nor terminates the text; callers test the limit beforehand and supply the
// zero themselves.
int char_connect(char* text, int position, uint16_t code) {
    if (code >= 256) text[position++] = char(code >> 8);
    text[position++] = char(code & 0xFF);
    return position;
}

// Length of the character that starts with this byte, judged from the lead byte alone; composeTag
// uses it to keep room for a whole first character.
int char_range_check(uint8_t byte) {
    return glyphread::compat::isShiftJisLeadByte(byte) ? 2 : 1;
}

// Returns a new buffer that the caller releases with GR_FREE, or null for null input or when
// memory runs out.
char* xml_escape(const char* text) {
    if (!text) return nullptr;
    const size_t length = std::strlen(text);
    // Six bytes is the longest replacement ("&apos;" and "&quot;"), so even a text made up of
    // quotes fits, and replaceString can work in place without growing the buffer.
    auto* out = static_cast<char*>(GR_MALLOC(length * 6 + 1));
    if (!out) return nullptr;
    std::memcpy(out, text, length + 1);
    // The ampersand must go first; done later, it would escape the ampersands of the entities just
    // inserted, turning "&lt;" into "&amp;lt;". The byte-wise search is sound for Shift-JIS
    // because none of the five characters can be the second byte of a double-byte character.
    replaceString(out, "&", "&amp;");
    replaceString(out, "<", "&lt;");
    replaceString(out, ">", "&gt;");
    replaceString(out, "'", "&apos;");
    replaceString(out, "\"", "&quot;");
    return out;
}

// Replaces in place, so the buffer must already have room for the grown text.
void replaceString(char* buffer, const char* pattern, const char* replacement) {
    const size_t pl = std::strlen(pattern), rl = std::strlen(replacement);
    // strstr finds an empty pattern at every position, so the loop would keep inserting without
    // end.
    if (pl == 0) return;
    char* p = buffer;
    while ((p = std::strstr(p, pattern)) != nullptr) {
        // The tail moves together with its terminating zero, and before the copy, since a longer
        // replacement would otherwise overwrite it. memmove is needed because the two ranges
        // overlap.
        std::memmove(p + rl, p + pl, std::strlen(p + pl) + 1);
        std::memcpy(p, replacement, rl);
        // Stepping over the inserted text keeps it from being searched again; "&" inside "&amp;"
        // would otherwise match forever.
        p += rl;
    }
}

// Builds the row part and the column part with makePart and joins them, the column part first when
// order is 1. Returns 1 with a terminated tag of at most 256 bytes, or 0 with out empty when there
// is no text or the tag doesn't fit; it doesn't hand out a shortened tag.
int composeTag(const VUMOOCR_TAG_OPTION* o, const char* const* rowTexts, int rowCount,
               const char* const* columnTexts, int columnCount, const bool* rowFull, const bool* columnFull,
               char out[257]) {
    out[0] = 0;
    Part row = makePart(rowTexts, rowFull, rowCount, o->rowCount, o->selection, o->rowSeparator);
    Part column =
        makePart(columnTexts, columnFull, columnCount, o->columnCount, o->selection, o->columnSeparator);
    Part* first = o->order == 1 ? &column : &row;
    Part* second = o->order == 1 ? &row : &column;
    std::string tag;
    // True when exactly one part has text. That part becomes the tag alone, without the joiner.
    if (first->text.empty() != second->text.empty()) {
        const Part& only = first->text.empty() ? *second : *first;
        if (only.overflow) return 0;
        tag = only.text;
    } else if (!first->text.empty()) {
        if (first->overflow || second->overflow) return 0;
        if (o->joiner != 0) {
            // The joiner is added when a whole character can still follow it. With a one-byte
            // joiner and a second part starting with a double-byte character, room is 256 - 2 - 1
            // = 253 bytes for the first part.
            const int room = kTagMax - char_range_check(uint8_t(second->text[0])) - char_size(o->joiner);
            if (int(first->text.size()) > room) return 0;
            char buffer[3];
            first->text.append(buffer, size_t(char_connect(buffer, 0, o->joiner)));
        }
        // The earlier check covered just the first character of the second part; this one covers
        // the full length, with the joiner already counted in the first part.
        if (first->text.size() + second->text.size() > size_t(kTagMax)) return 0;
        tag = first->text + second->text;
    } else {
        return 0;
    }
    const size_t n = std::min(tag.size(), size_t(kTagMax));
    std::memcpy(out, tag.data(), n);
    out[n] = 0;
    return 1;
}

// Works in two passes over the cells: characters are first gathered into the header cells (type
// 3), then every other cell gets a tag composed from the headers it links to. The order matters
// because the second pass reads the finished header texts.
uint32_t ocr_tag(int32_t mode, const VUMOOCR_TAG_OPTION* options, VUMOOCR_SEGMENT4_RESULT* segment,
                 const VUMOOCR_CHAR* chars, int32_t charCount) {
    if (!options || !segment) return 0x20002u;
    if (!segment->cells || segment->cellCount == 0) return 0x20003u;
    if (options->order > 1 || options->selection > 1) return 0x2000Eu;
    if (mode != 1) return 0x20013u;
    // With nothing to compose from, the call succeeds and leaves the cell texts as they were; past
    // this point they are cleared, even if no header is found.
    if (!chars || charCount <= 0 || (options->columnCount == 0 && options->rowCount == 0)) return 0;
    VUMOOCR_CELL4* cells = segment->cells;
    const int n = segment->cellCount;
    // Entries with row or column -1 are end marks, not cells. They are neither cleared, filled nor
    // tagged, though they still take up an index.
    auto terminator = [&](const VUMOOCR_CELL4& c) { return c.row == -1 || c.column == -1; };
    bool anyHeader = false;
    for (int i = 0; i < n; ++i) {
        if (terminator(cells[i])) continue;
        // The zero fill also terminates the header texts, since char_connect appends without a
        // terminator.
        std::memset(cells[i].text, 0, sizeof cells[i].text);
        anyHeader = anyHeader || cells[i].type == 3;
    }
    if (!anyHeader) return 0;
    std::vector<int> length(size_t(n), 0);
    // Set once a header had to turn a character away. Later characters are then dropped too, even
    // a shorter one that would fit, and composeTag gives no tag that would use this header.
    std::vector<bool> fullFlags(size_t(n), false);
    for (int32_t k = 0; k < charCount; ++k) {
        const VUMOOCR_CHAR& ch = chars[k];
        const uint16_t code = ch.cand[0].code;
        if (skippedCode(code)) continue;
        // A character belongs to the cell holding its centre, so one that slightly crosses a ruled
        // line isn't lost or counted twice.
        const int cx = (ch.rect.left + ch.rect.right) / 2, cy = (ch.rect.top + ch.rect.bottom) / 2;
        int best = -1;
        int64_t bestArea = 0;
        for (int i = 0; i < n; ++i) {
            const VUMOOCR_CELL4& c = cells[i];
            if (terminator(c) || c.type != 3) continue;
            if (cx < c.area.left || cx > c.area.right || cy < c.area.top || cy > c.area.bottom) continue;
            const int64_t area = int64_t(c.area.right - c.area.left + 1) * (c.area.bottom - c.area.top + 1);
            // Of several headers containing the centre, the smallest wins, so a nested header
            // beats the one around it; equal areas keep the earlier cell.
            if (best < 0 || area < bestArea) best = i, bestArea = area;
        }
        if (best < 0 || fullFlags[size_t(best)]) continue;
        // A code must fit whole: at length 255 a one-byte code is stored, while a two-byte code
        // (255 > 254) marks the header full instead of being split.
        if (length[size_t(best)] > kTagMax - char_size(code)) {
            fullFlags[size_t(best)] = true;
            continue;
        }
        length[size_t(best)] = char_connect(cells[best].text, length[size_t(best)], code);
    }
    for (int i = 0; i < n; ++i) {
        VUMOOCR_CELL4& c = cells[i];
        if (terminator(c) || c.type == 3) continue;
        const char* rowTexts[5];
        const char* columnTexts[5];
        bool rowFull[5], columnFull[5];
        int rows = 0, columns = 0;
        // Header links are cell numbers starting at 1, nearest header first, and zero or less ends
        // the list before its fifth place. Link 3 therefore means cells[2]; a number past the last
        // cell becomes a null text, which makePart treats as an overflow.
        for (int k = 0; k < 5 && c.rowHeaders[k] > 0; ++k) {
            const int h = c.rowHeaders[k] - 1;
            rowTexts[rows] = h < n ? cells[h].text : nullptr;
            rowFull[rows++] = h < n && fullFlags[size_t(h)];
        }
        for (int k = 0; k < 5 && c.columnHeaders[k] > 0; ++k) {
            const int h = c.columnHeaders[k] - 1;
            columnTexts[columns] = h < n ? cells[h].text : nullptr;
            columnFull[columns++] = h < n && fullFlags[size_t(h)];
        }
        char tag[257];
        // When no tag can be made, the cell keeps the empty text from the first pass.
        if (composeTag(options, rowTexts, rows, columnTexts, columns, rowFull, columnFull, tag))
            std::memcpy(c.text, tag, std::strlen(tag) + 1);
    }
    return 0;
}

} // extern "C"

#include "colour/recognize/FormDemo.h"
#include "glyphread/Dib.h"
#include "tables/celllink/CellTagging.h"

#include <cstdio>

namespace {

// The namespace of the form-demo result's root element.
constexpr const char* kFormResultNamespace = "urn:glyphread:form-result:1";

// Visits a cell before the cells of its domains, and skips null cells and domains. A visitor may
// clear or replace the cell's tag, because the walk goes on through the domains and not through
// the tag.
template <typename Visit> void walkTree(tagCellColor* node, const Visit& visit) {
    if (!node) return;
    visit(node);
    for (uint32_t d = 0; d < node->domainCount; ++d) {
        const tagDomainColor* domain = node->domains[d];
        if (!domain) continue;
        for (uint32_t c = 0; c < domain->cellCount; ++c)
            walkTree(domain->cells[c], visit);
    }
}

bool isEnd(const tagCellColor* c) {
    return c->kind == VUMOOCR_CELL_KIND_TABLE_END;
}

// Tests whether two cells lie in one row (vertical extents) or one column (horizontal extents):
// each centre must fall within the other's extent. Extents 100..140 and 110..150 match, as 130 and
// 120 lie inside both; 100..140 and 100..220 don't, since 160 lies outside the first. A cell
// spanning several rows thus stays out of a single row's group.
bool rowMatch(const tagCellColor* label, const tagCellColor* cell, bool row) {
    const int a0 = row ? label->area.top : label->area.left,
              a1 = row ? label->area.bottom : label->area.right;
    const int c0 = row ? cell->area.top : cell->area.left, c1 = row ? cell->area.bottom : cell->area.right;
    const int centre = (c0 + c1) / 2, own = (a0 + a1) / 2;
    return centre >= a0 && centre <= a1 && own >= c0 && own <= c1;
}

// A group while it is made; its arrays grow as cells join it.
struct GroupDraft {
    // In groups made from input cells both arrays run in parallel, with a null value where a cell
    // has no printed area; in header-only groups labels stays empty. The pointers are borrowed
    // from the cells' tag information.
    std::vector<InputArea*> labels;
    std::vector<PreprintArea*> values;
};

// Frees the groups and their pointer arrays but not the areas, which the groups merely point to.
// It copes with half-built groups, so makeGroups can call it after any failed allocation.
void freeGroups(VUMOOCR_LOGICAL_STRUCTURE* out) {
    for (uint32_t k = 0; k < out->groupCount; ++k) {
        VUMOOCR_LOGICAL_GROUP* g = out->groups[k];
        if (!g) continue;
        if (g->labels) GR_FREE(g->labels);
        if (g->values) GR_FREE(g->values);
        GR_FREE(g);
    }
    if (out->groups) GR_FREE(out->groups);
    out->groups = nullptr;
    out->groupCount = 0;
    out->first = nullptr;
}

template <typename T> T** copyArray(const std::vector<T*>& items) {
    // At least one slot is requested, so that a null result means lack of memory and not an empty
    // list.
    auto** a = static_cast<T**>(GR_CALLOC(items.empty() ? 1 : items.size(), sizeof(T*)));
    if (a && !items.empty()) std::memcpy(a, items.data(), items.size() * sizeof(T*));
    return a;
}

// The logical objects of the tables: the input cells of one row (their cells have column headers) or
// of one column, each with its printed area; a table without input cells gives one group of its
// header texts. Read before the structure takes the areas over. Out of memory leaves no groups.
void makeGroups(const VUMOOCR_LAYOUT_STRUCTURE* layout, VUMOOCR_LOGICAL_STRUCTURE* out) {
    std::vector<GroupDraft> drafts;
    for (uint32_t d = 0; d < layout->domainCount; ++d) {
        const tagDomainColor* domain = layout->domains[d];
        if (!domain || domain->kind != 1) continue;
        uint32_t headers = 0;
        for (uint32_t i = 0; i < domain->cellCount; ++i)
            if (domain->cells[i] && domain->cells[i]->tag && domain->cells[i]->tag->kind == 3) ++headers;
        if (headers == 0) continue;
        // Start of this table's drafts. The search below begins here, so cells of different tables
        // never share a group even when their positions line up.
        const size_t firstOfTable = drafts.size();
        for (uint32_t i = 0; i < domain->cellCount; ++i) {
            const tagCellColor* c = domain->cells[i];
            if (!c || !c->tag || c->kind == VUMOOCR_CELL_KIND_TABLE_END || c->tag->kind != 0) continue;
            if (c->tag->inputCount == 0) continue;
            InputArea* label = c->tag->inputs[0];
            PreprintArea* value = c->tag->preprintCount ? c->tag->preprints[0] : nullptr;
            // A cell with a column header is grouped along its row, as its neighbours in the row
            // carry the other columns' names; without one it is grouped down its column.
            const bool row = c->tag->columnHeaders[0] != nullptr;
            GroupDraft* group = nullptr;
            // Matching any member is enough, so the first group with a fitting label cell takes
            // the cell. Leaving the inner loop also ends the outer one, since group is then set.
            for (size_t g = firstOfTable; g < drafts.size() && !group; ++g)
                for (const InputArea* l : drafts[g].labels)
                    if (l->cell && rowMatch(l->cell, c, row)) {
                        group = &drafts[g];
                        break;
                    }
            // The pointer is taken after the vector has grown, because growth may move the drafts;
            // it is looked up afresh for every cell.
            if (!group) {
                drafts.emplace_back();
                group = &drafts.back();
            }
            // Names are unique within a group: a later cell with the same name, including a second
            // empty name, is left out together with its value. A new group has no names yet, so it
            // always receives its first cell.
            const bool named =
                std::any_of(group->labels.begin(), group->labels.end(),
                            [&](const InputArea* l) { return std::strcmp(l->name, label->name) == 0; });
            if (named) continue;
            group->labels.push_back(label);
            group->values.push_back(value);
        }
        if (drafts.size() == firstOfTable) {
            GroupDraft only;
            for (uint32_t i = 0; i < domain->cellCount; ++i) {
                const tagCellColor* c = domain->cells[i];
                if (c && c->tag && c->tag->kind == 3 && c->tag->preprintCount)
                    only.values.push_back(c->tag->preprints[0]);
            }
            drafts.push_back(std::move(only));
        }
    }
    if (drafts.empty()) return;
    out->groups =
        static_cast<VUMOOCR_LOGICAL_GROUP**>(GR_CALLOC(drafts.size(), sizeof(VUMOOCR_LOGICAL_GROUP*)));
    if (!out->groups) return;
    for (const GroupDraft& draft : drafts) {
        auto* g = static_cast<VUMOOCR_LOGICAL_GROUP*>(GR_CALLOC(1, sizeof(VUMOOCR_LOGICAL_GROUP)));
        if (!g) return freeGroups(out);
        // Counted before its arrays are allocated, so freeGroups reaches this group too if one of
        // them fails.
        out->groups[out->groupCount++] = g;
        g->labels = copyArray(draft.labels);
        g->values = copyArray(draft.values);
        if (!g->labels || !g->values) return freeGroups(out);
        g->labelCount = uint32_t(draft.labels.size());
        g->valueCount = uint32_t(draft.values.size());
    }
    // An alias of the first group, not a separate allocation; freeGroups just resets it.
    out->first = out->groups[0];
}

// The page bitmap as a BMP file. 1 when written.
bool saveBitmap(const std::string& path, const BITMAPINFO* dib) {
    const int64_t size = dib ? GetBITMAPINFOSize(dib) : 0;
    if (size <= 0) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const BITMAPINFOHEADER& h = dib->bmiHeader;
    // A biClrUsed of zero means a full palette at up to 8 bits per pixel, that is 2, 16 or 256
    // colours, but no palette at higher depths. The pixel offset depends on it: for an 8-bit image
    // with a 40-byte header, 14 + 40 + 256 x 4 = 1078.
    const uint32_t colours =
        h.biBitCount <= 8 ? (h.biClrUsed ? h.biClrUsed : 1u << h.biBitCount) : h.biClrUsed;
    BITMAPFILEHEADER file{};
    // The bytes "BM" in little-endian order, the signature of a BMP file.
    file.bfType = 0x4D42;
    file.bfSize = DWORD(sizeof file + size_t(size));
    file.bfOffBits = DWORD(sizeof file + h.biSize + colours * 4);
    const bool ok = std::fwrite(&file, sizeof file, 1, f) == 1 && std::fwrite(dib, size_t(size), 1, f) == 1;
    // fclose stands first so that the file is closed even after a failed write; its result counts
    // because buffered data may fail to reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

// Takes the text over into a string and frees the buffer of xml_escape. Null text, or a lack of
// memory, gives an empty string, so the result can go straight into fprintf.
std::string escaped(const char* text) {
    char* e = xml_escape(text ? text : "");
    std::string s = e ? e : "";
    if (e) GR_FREE(e);
    return s;
}

// The table is found through the group's first label, or its first value in header-only groups;
// null when neither leads to a cell.
const tagDomainColor* tableOf(const VUMOOCR_LOGICAL_GROUP* g) {
    if (g->labelCount && g->labels[0] && g->labels[0]->cell) return g->labels[0]->cell->owner;
    if (g->valueCount && g->values[0] && g->values[0]->cell) return g->values[0]->cell->owner;
    return nullptr;
}

// The printed area of the cell's nearest column header, or of its nearest row header.
const PreprintArea* headerText(const VUMOOCR_LOGICAL_STRUCTURE* logical, const tagCellColor* cell) {
    if (!cell || !cell->tag) return nullptr;
    // The column header is preferred, and the row header serves when there is none or it has no
    // printed area. The search goes through the logical structure because the tag information has
    // handed its areas over by now, while its header links still hold.
    for (const tagCellColor* h : {cell->tag->columnHeaders[0], cell->tag->rowHeaders[0]}) {
        if (!h) continue;
        for (uint32_t k = 0; k < logical->preprintCount; ++k)
            if (logical->preprints[k]->cell == h) return logical->preprints[k];
    }
    return nullptr;
}

// The page image and the XML of the logical objects, in the folder and under the name the form-demo
// settings give. Nothing is written when either is missing or a path would pass 255 bytes; problems
// never change the call's result.
void writeFormDemo(const VUMOOCR_PAGE* page, const VUMOOCR_LOGICAL_STRUCTURE* logical) {
    FORM_DEMO_SETTINGS settings{};
    if (!readFormDemoSettings(&settings) || !settings.output_folder[0] || !settings.output_name[0]) return;
    const std::string base = std::string(settings.output_folder) + "/" + settings.output_name;
    const std::string bmp = base + ".bmp", xml = base + ".xml";
    if (xml.size() > 255 || bmp.size() > 255) return;
    // The image is written first, and without it no XML is made, since the XML refers to it by
    // name.
    if (!page || !page->bitmap || !saveBitmap(bmp, page->bitmap->bitmapInfo)) return;
    FILE* f = std::fopen(xml.c_str(), "w");
    if (!f) return;
    std::fprintf(f, "<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?>\n");
    std::fprintf(f, "<FormResult xmlns=\"%s\">\n", kFormResultNamespace);
    std::fprintf(f, "<Image>%s</Image>\n",
                 escaped((std::string(settings.output_name) + ".bmp").c_str()).c_str());
    int table = 1;
    // The first table is opened before the loop and the last one closed after it, so the XML stays
    // well formed even when no group has text.
    std::fprintf(f, "<Table number=\"%d\">\n", table);
    const tagDomainColor* previous = nullptr;
    bool any = false;
    for (uint32_t k = 0; k < logical->groupCount; ++k) {
        const VUMOOCR_LOGICAL_GROUP* g = logical->groups[k];
        // Groups whose values are all null or empty are left out, and a table with only such
        // groups takes no number.
        const bool hasText = g && std::any_of(g->values, g->values + g->valueCount,
                                              [](const PreprintArea* v) { return v && v->text[0]; });
        if (!hasText) continue;
        const tagDomainColor* owner = tableOf(g);
        // A change of owner closes the current table and opens the next: groups owned by A, A and
        // B give table 1 with two groups and table 2 with one. The any flag keeps the first group
        // from closing the table opened above.
        if (any && owner != previous) std::fprintf(f, "</Table>\n<Table number=\"%d\">\n", ++table);
        previous = owner;
        any = true;
        // Starts inside out, so the first cell sets all four sides. If no cell widened it, left is
        // still above right and the box is written as zeros.
        VUMOOCR_AREA box{0xFFFF, 0xFFFF, 0, 0};
        auto widen = [&](const tagCellColor* c) {
            if (!c) return;
            box.left = std::min(box.left, c->area.left), box.top = std::min(box.top, c->area.top);
            box.right = std::max(box.right, c->area.right), box.bottom = std::max(box.bottom, c->area.bottom);
        };
        if (g->labelCount)
            for (uint32_t i = 0; i < g->labelCount; ++i)
                widen(g->labels[i]->cell);
        else
            for (uint32_t i = 0; i < g->valueCount; ++i)
                widen(g->values[i] ? g->values[i]->cell : nullptr);
        if (box.left > box.right) box = VUMOOCR_AREA{};
        std::fprintf(f, "<LogicalObjects left=\"%d\" top=\"%d\" right=\"%d\" bottom=\"%d\">\n", box.left,
                     box.top, box.right, box.bottom);
        if (g->labelCount) {
            for (uint32_t i = 0; i < g->labelCount; ++i) {
                const InputArea* label = g->labels[i];
                const PreprintArea* name = headerText(logical, label->cell);
                // The object carries the area of its header, or zeros when none is found, while
                // the Value element below carries the area of the input cell itself.
                const VUMOOCR_AREA a = name ? name->area : VUMOOCR_AREA{};
                std::fprintf(
                    f, "<LogicalObject Name=\"%s\" left=\"%d\" top=\"%d\" right=\"%d\" bottom=\"%d\">\n",
                    escaped(label->name).c_str(), a.left, a.top, a.right, a.bottom);
                const VUMOOCR_AREA c = label->cell ? label->cell->area : VUMOOCR_AREA{};
                const PreprintArea* value = i < g->valueCount ? g->values[i] : nullptr;
                std::fprintf(f, "<Value left=\"%d\" top=\"%d\" right=\"%d\" bottom=\"%d\">%s</Value>\n",
                             c.left, c.top, c.right, c.bottom, escaped(value ? value->text : "").c_str());
                std::fprintf(f, "</LogicalObject>\n");
            }
        } else {
            // A header-only group has no values to report, so the header texts themselves become
            // the names of empty objects.
            for (uint32_t i = 0; i < g->valueCount; ++i) {
                const PreprintArea* v = g->values[i];
                if (!v) continue;
                std::fprintf(
                    f, "<LogicalObject Name=\"%s\" left=\"%d\" top=\"%d\" right=\"%d\" bottom=\"%d\"/>\n",
                    escaped(v->text).c_str(), v->area.left, v->area.top, v->area.right, v->area.bottom);
            }
        }
        std::fprintf(f, "</LogicalObjects>\n");
    }
    std::fprintf(f, "</Table>\n</FormResult>\n");
    std::fclose(f);
}

} // namespace

extern "C" {

// Clearing the pointer after the release leaves no cell with a link to freed tag information.
void freeTagInfo(tagCellColor* node) {
    walkTree(node, [](tagCellColor* c) {
        freeCellTagInfo(c->tag);
        c->tag = nullptr;
    });
}

// Runs in a fixed order: link the cells of each table to their headers, gather characters into the
// printed areas, compose the names of the input areas, then move all areas into a new logical
// structure. On success the tag information stays attached to the cells and is released through
// freeTagInfo; on failure *logical stays null.
uint32_t ocr_recognize_logical_structure(int32_t mode, const VUMOOCR_TAG_OPTION* options, int32_t runningMode,
                                         const VUMOOCR_PAGE* page, VUMOOCR_LAYOUT_STRUCTURE* layout,
                                         VUMOOCR_LOGICAL_STRUCTURE** logical) {
    if (logical) *logical = nullptr;
    if (!options || !layout || !logical) return 0x20002u;
    if (!layout->cells || layout->cellCount == 0) return 0x20003u;
    if (options->order > 1 || options->selection > 1) return 0x2000Eu;
    std::vector<tagDomainColor*> tables;
    for (uint32_t d = 0; d < layout->domainCount; ++d) {
        tagDomainColor* domain = layout->domains[d];
        if (!domain || domain->kind != 1 || domain->cellCount == 0) continue;
        tagDomainColor* list[1] = {domain};
        // Tables are tagged one at a time. If one fails, the tag information of the whole tree is
        // released, including that of tables already done, and the low 16 bits of the error are
        // returned under 0x20000.
        if (const int32_t rc = CellTagging_color(1, list, runningMode)) {
            freeTagInfo(layout->root);
            return 0x20000u | uint32_t(rc & 0xFFFF);
        }
        tables.push_back(domain);
    }

    // Without these conditions the names aren't composed, but the logical structure is still built
    // and returned.
    if (mode == 1 && layout->chars && layout->charCount > 0 &&
        (options->columnCount != 0 || options->rowCount != 0)) {
        for (tagDomainColor* table : tables) {
            std::vector<tagCellColor*> candidates;
            bool anyHeader = false;
            for (uint32_t i = 0; i < table->cellCount; ++i) {
                tagCellColor* c = table->cells[i];
                if (!c || !c->tag || isEnd(c)) continue;
                // With runningMode 0, just cells of tag kinds 1 and 3 collect characters.
                // Otherwise every tagged cell does, so input cells gather their own text too,
                // which makeGroups then uses as their values.
                if (!runningMode && c->tag->kind != 1 && c->tag->kind != 3) continue;
                candidates.push_back(c);
                anyHeader = anyHeader || c->tag->kind == 3;
            }
            if (!anyHeader) continue;
            std::vector<int> length(candidates.size(), 0);
            std::vector<bool> full(candidates.size(), false);
            for (uint32_t k = 0; k < layout->charCount; ++k) {
                const tagCharColor* ch = layout->chars[k];
                if (!ch || skippedCode(ch->code)) continue;
                const VUMOOCR_AREA& r = ch->imageArea;
                const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
                int best = -1;
                int64_t bestArea = 0;
                for (size_t i = 0; i < candidates.size(); ++i) {
                    const VUMOOCR_AREA& a = candidates[i]->area;
                    if (cx < a.left || cx > a.right || cy < a.top || cy > a.bottom) continue;
                    const int64_t area = int64_t(a.right - a.left + 1) * (a.bottom - a.top + 1);
                    if (best < 0 || area < bestArea) best = int(i), bestArea = area;
                }
                if (best < 0 || full[size_t(best)]) continue;
                CellTagInfo* tag = candidates[size_t(best)]->tag;
                // The smallest cell has already been chosen here, so a character in a cell without
                // a printed area is dropped and not passed to a larger cell around it.
                if (tag->preprintCount == 0) continue;
                // The same limit as in ocr_tag: a code that doesn't fit whole closes the text for
                // good.
                if (length[size_t(best)] > kTagMax - char_size(ch->code)) {
                    full[size_t(best)] = true;
                    continue;
                }
                length[size_t(best)] = char_connect(tag->preprints[0]->text, length[size_t(best)], ch->code);
            }
            // Gives a linked header's text and whether it was cut. A null text, for a header
            // outside the candidates or without a printed area, makes makePart stop with an
            // overflow.
            auto headerText = [&](const tagCellColor* h, bool* isFull) -> const char* {
                *isFull = false;
                for (size_t i = 0; i < candidates.size(); ++i)
                    if (candidates[i] == h) {
                        *isFull = full[i];
                        return h->tag->preprintCount ? h->tag->preprints[0]->text : nullptr;
                    }
                return nullptr; // not among the table's header cells
            };
            for (uint32_t i = 0; i < table->cellCount; ++i) {
                tagCellColor* c = table->cells[i];
                if (!c || !c->tag || isEnd(c) || c->tag->kind == 3 || c->tag->inputCount == 0) continue;
                const char* rowTexts[5];
                const char* columnTexts[5];
                bool rowFull[5], columnFull[5];
                int rows = 0, columns = 0;
                // Here the links are pointers and a null ends the list; at most five are read,
                // matching the arrays above.
                for (int k = 0; k < 5 && c->tag->rowHeaders[k]; ++k, ++rows)
                    rowTexts[rows] = headerText(c->tag->rowHeaders[k], &rowFull[rows]);
                for (int k = 0; k < 5 && c->tag->columnHeaders[k]; ++k, ++columns)
                    columnTexts[columns] = headerText(c->tag->columnHeaders[k], &columnFull[columns]);
                char tag[257];
                // The tag goes to the cell's first input area, and a failed composition leaves
                // that name untouched.
                if (composeTag(options, rowTexts, rows, columnTexts, columns, rowFull, columnFull, tag))
                    std::memcpy(c->tag->inputs[0]->name, tag, std::strlen(tag) + 1);
            }
        }
    }

    auto* out = static_cast<VUMOOCR_LOGICAL_STRUCTURE*>(GR_CALLOC(1, sizeof(VUMOOCR_LOGICAL_STRUCTURE)));
    uint32_t inputs = 0, preprints = 0;
    // A first walk counts the areas so that the arrays can be allocated at full size; the second
    // walk below fills them in the same order.
    walkTree(layout->root, [&](tagCellColor* c) {
        if (!c->tag) return;
        inputs += c->tag->inputCount;
        preprints += c->tag->preprintCount;
    });
    if (out) {
        // One slot is allocated even for a count of zero, so a null pointer always means that
        // memory ran out.
        out->inputs = static_cast<InputArea**>(GR_CALLOC(inputs ? inputs : 1, sizeof(InputArea*)));
        out->preprints =
            static_cast<PreprintArea**>(GR_CALLOC(preprints ? preprints : 1, sizeof(PreprintArea*)));
    }
    if (!out || !out->inputs || !out->preprints) {
        if (out) {
            if (out->inputs) GR_FREE(out->inputs);
            if (out->preprints) GR_FREE(out->preprints);
            GR_FREE(out);
        }
        freeTagInfo(layout->root);
        return 0x10001u;
    }
    // Must run before the areas are moved, as makeGroups reads the counts that the move sets to
    // zero. Running out of memory there leaves the structure without groups but isn't reported as
    // an error.
    if (runningMode) makeGroups(layout, out);
    // The structure takes the areas over; the tag information keeps its links only.
    walkTree(layout->root, [&](tagCellColor* c) {
        if (!c->tag) return;
        for (uint32_t k = 0; k < c->tag->inputCount; ++k)
            out->inputs[out->inputCount++] = c->tag->inputs[k];
        for (uint32_t k = 0; k < c->tag->preprintCount; ++k)
            out->preprints[out->preprintCount++] = c->tag->preprints[k];
        // With zero counts the tag information no longer lists the areas, so they have one owner,
        // the logical structure.
        c->tag->inputCount = 0;
        c->tag->preprintCount = 0;
    });
    *logical = out;
    // Runs while the tag information is still attached, because headerText follows its header
    // links.
    if (runningMode && gRunningMode == 1) writeFormDemo(page, out);
    return 0;
}

} // extern "C"
