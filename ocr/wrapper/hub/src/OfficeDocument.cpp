// Office Open XML writers of the PDF export.
#include "OfficeDocument.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>

// minizip and libzip both install a "zip.h": minizip's comes by its folder.
#include <minizip/zip.h>

namespace ocrhub {

namespace {

constexpr const char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr const char kRelsNs[] = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char kDocRel[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr int64_t kEmuPerInch = 914400;

// One file of the zip package. The name has no leading slash, while the content type list names
// the same part with one.
struct Part {
    std::string name;
    std::string data;
    bool stored = false; // already compressed data (images) is stored as it is
};

std::string Attr(int64_t v) {
    return std::to_string(v);
}

// Pixels to the length unit of drawings: 600 px at 300 dpi are 2 inches, or 1828800. The product
// is taken in 64 bits because 914400 times 2349 px already exceeds 32 bits. An unknown dpi counts
// as 300.
int64_t Emu(int32_t px, int32_t dpi) {
    return int64_t(px) * kEmuPerInch / (dpi > 0 ? dpi : 300);
}

// Decodes one UTF-8 sequence at s[i]; -1 for a malformed one (the byte is skipped).
int32_t NextCodePoint(const std::string& s, size_t& i) {
    // The index moves past the first byte before any check, so a caller's loop advances on
    // malformed input too.
    const auto c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    // The first byte tells how many bytes follow; 0x80 to 0xBF can only continue a sequence and is
    // refused as a start. A sequence cut off by the end of the text is refused before its missing
    // bytes are read.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0 || i + size_t(extra) > s.size()) return -1;
    // The mask keeps the payload bits of the first byte, and each later byte adds six. For E2 82
    // AC the mask is 0x0F: 0x2, then 0x82, then 0x20AC, the euro sign.
    int32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        const auto d = static_cast<unsigned char>(s[i]);
        // The offending byte is not consumed, so the next call starts with it and a good character
        // behind a broken sequence is not lost.
        if ((d & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (d & 0x3F);
        ++i;
    }
    return cp;
}

// Each entry is id, type and target, in that order. The texts go into attributes unescaped, so
// they must hold no markup characters; the ids and paths built in this code hold none.
std::string Relationships(const std::vector<std::array<std::string, 3>>& rels) {
    std::string x = kXmlHead;
    x += std::string("<Relationships xmlns=\"") + kRelsNs + "\">";
    for (const auto& [id, type, target] : rels)
        x += "<Relationship Id=\"" + id + "\" Type=\"" + type + "\" Target=\"" + target + "\"/>";
    x += "</Relationships>";
    return x;
}

// Says what each part of the package is: by extension for the common kinds, by name for the parts
// in `overrides`, whose names must begin with a slash. The jpeg default is added only when the
// package holds a picture.
std::string ContentTypes(const std::vector<std::pair<std::string, std::string>>& overrides, bool jpeg) {
    std::string x = kXmlHead;
    x += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" "
         "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
    if (jpeg) x += "<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>";
    for (const auto& [part, type] : overrides)
        x += "<Override PartName=\"" + part + "\" ContentType=\"" + type + "\"/>";
    x += "</Types>";
    return x;
}

// The relationship a reader follows first, from the package root to the main part; `main` is
// therefore a path from the root without a leading slash.
std::string PackageRels(const std::string& main) {
    return Relationships({{"rId1", std::string(kDocRel) + "/officeDocument", main}});
}

std::string LineText(const std::string& text, const DocOptions& o) {
    if (!o.wordRemoveSoftHyphens) return text;
    // The soft hyphen U+00AD is the byte pair C2 AD in UTF-8. Removing the pair as a whole leaves
    // other characters that contain one of these bytes intact.
    std::string out;
    for (size_t i = 0; i < text.size();)
        if (text.compare(i, 2, "\xC2\xAD") == 0)
            i += 2;
        else
            out += text[i++];
    return out;
}

// ---- Word ----

// A run of text; `color` as 0xRRGGBB (-1 none), `shade` marks it with a background colour.
std::string WordRun(const std::string& text, int32_t halfPoints, int32_t color = -1, bool shade = false) {
    std::string r = "<w:r>";
    // The properties element is written only when it has content. Its children must stay in this
    // order, colour, size, shading, because the schema fixes their sequence.
    if (halfPoints > 0 || color >= 0 || shade) {
        r += "<w:rPr>";
        if (color >= 0) {
            char hex[8];
            // Six digits and the terminator fit the eight bytes, since the mask cuts the value to
            // 24 bits.
            std::snprintf(hex, sizeof hex, "%06X", unsigned(color) & 0xFFFFFFu);
            r += "<w:color w:val=\"" + std::string(hex) + "\"/>";
        }
        if (halfPoints > 0) r += "<w:sz w:val=\"" + Attr(halfPoints) + "\"/>";
        if (shade) r += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"FFFF00\"/>";
        r += "</w:rPr>";
    }
    // Without the preserve attribute Word would drop the spaces at the ends of a run, and the
    // lines and words joined through such spaces would stick together.
    return r + "<w:t xml:space=\"preserve\">" + XmlText(text) + "</w:t></w:r>";
}

// A colour close to black is the page's plain text colour: it is left to the document's default.
bool PlainInk(int32_t color) {
    if (color < 0) return true;
    // Dark and nearly grey counts as plain: 0x303040 has a maximum of 64 and a spread of 16, so it
    // is plain, while 0x400000 is as dark but has a spread of 64 and keeps its red.
    const int r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
    return std::max({r, g, b}) < 80 && std::max({r, g, b}) - std::min({r, g, b}) < 40;
}

// The runs of one line's text `text` (the line as written: soft hyphens gone when asked for), with
// `tail` after it (a space, or nothing when the hyphen of a split word is dropped): its colour when
// kept, its uncertain words marked when asked for.
std::string WordLineRuns(const DocLine& line, std::string text, const std::string& tail, bool dropHyphen,
                         int32_t halfPoints, const DocOptions& o) {
    // A value of -1 makes WordRun leave the colour out, so the text follows the document's
    // default.
    const int32_t color = o.wordKeepTextColor && !PlainInk(line.color) ? line.color : -1;
    // The words joined by single spaces are compared with the line below. They must also equal the
    // line without its soft hyphens, since runs built from the words would bring removed ones
    // back.
    std::string spelled;
    bool anyUncertain = false;
    for (const DocWord& w : line.words) {
        spelled += (spelled.empty() ? "" : " ") + w.text;
        anyUncertain = anyUncertain || w.uncertain;
    }
    // Only the text for the single run loses its hyphen here; the loop over the words takes it
    // from the last word by itself.
    if (dropHyphen && !text.empty()) text.pop_back();
    // The words are used only when they spell the line exactly.
    if (!o.wordHighlightErrors || !anyUncertain || spelled != line.text || spelled != LineText(line.text, o))
        return WordRun(text + tail, halfPoints, color);
    // Certain words gather in `plain` until an uncertain one forces a new run. With "cat"
    // uncertain in "the cat sat" and a space as tail, the runs are "the ", the marked "cat" and "
    // sat ".
    std::string runs, plain;
    for (size_t i = 0; i < line.words.size(); ++i) {
        std::string word = line.words[i].text;
        const bool last = i + 1 == line.words.size();
        if (last && dropHyphen && !word.empty()) word.pop_back();
        if (!line.words[i].uncertain) {
            plain += word + (last ? tail : " ");
            continue;
        }
        if (!plain.empty()) runs += WordRun(plain, halfPoints, color);
        runs += WordRun(word, halfPoints, color, true);
        // The space after an uncertain word starts the next plain run, so the background colour
        // ends with the word itself.
        plain = last ? tail : " ";
    }
    if (!plain.empty()) runs += WordRun(plain, halfPoints, color);
    return runs;
}

// Builds one body for all pages, in which blocks and pictures become paragraphs in order of their
// top edges, and gathers the pictures as parts with a relationship each. The document part is
// composed last, when the body is complete.
std::vector<Part> WordParts(const std::vector<DocPage>& pages, const DocOptions& o) {
    std::string body;
    std::vector<Part> media;
    std::vector<std::array<std::string, 3>> rels;
    for (size_t p = 0; p < pages.size(); ++p) {
        const DocPage& page = pages[p];
        // True until the page has written a paragraph. That first paragraph carries the page
        // break, on every page but the first of the document.
        bool first = true;
        size_t picture = 0;
        // The pictures above a block (by their top edge) come before it.
        const auto picturesAbove = [&](int32_t top) {
            // The loop stops at the first picture below `top` and `picture` keeps its place
            // between calls, so each picture is written once. This relies on the pictures being
            // ordered by their top edge.
            for (; picture < page.pictures.size() && page.pictures[picture].rect.top <= top; ++picture) {
                const DocPicture& pic = page.pictures[picture];
                // The number runs through the whole document and not per page, because the
                // pictures of all pages share one folder and one relationship list. The part name,
                // the relationship id and the drawing's id are all made from it.
                const std::string n = std::to_string(media.size() + 1);
                media.push_back({"word/media/image" + n + ".jpeg", pic.jpeg, true});
                rels.push_back(
                    {"rIdImage" + n, std::string(kDocRel) + "/image", "media/image" + n + ".jpeg"});
                const int64_t dpi = std::max(page.dpi, 1);
                // The edges of a rectangle are both part of it, hence the 1: left 0 and right 599
                // make 600 px, which at 300 dpi gives 1828800, two inches.
                const std::string cx = Attr(int64_t(pic.rect.right - pic.rect.left + 1) * 914400 / dpi);
                const std::string cy = Attr(int64_t(pic.rect.bottom - pic.rect.top + 1) * 914400 / dpi);
                std::string para = "<w:p>";
                if (p > 0 && first) para += "<w:r><w:br w:type=\"page\"/></w:r>";
                first = false;
                para +=
                    "<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent "
                    "cx=\"" +
                    cx + "\" cy=\"" + cy + "\"/><wp:docPr id=\"" + n + "\" name=\"Picture " + n +
                    "\"/><a:graphic><a:graphicData "
                    "uri=\"http://schemas.openxmlformats.org/drawingml/2006/"
                    "picture\"><pic:pic><pic:nvPicPr><pic:cNvPr "
                    "id=\"" +
                    n + "\" name=\"image" + n +
                    ".jpeg\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rIdImage" + n +
                    "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" "
                    "y=\"0\"/><a:ext cx=\"" +
                    cx + "\" cy=\"" + cy +
                    "\"/></a:xfrm><a:prstGeom "
                    "prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic></"
                    "wp:inline></w:drawing></w:r></w:p>";
                body += para;
            }
        };
        for (const DocBlock& b : page.blocks) {
            // Skipped before the pictures are placed, and needed for front() below, which must not
            // be called on an empty list.
            if (b.lines.empty()) continue;
            picturesAbove(b.rect.top);
            std::string para = "<w:p>";
            if (p > 0 && first) para += "<w:r><w:br w:type=\"page\"/></w:r>";
            first = false;
            // Lines that run on take the size of the first line, so the paragraph has one size;
            // kept lines use their own.
            const int32_t size = b.lines.front().halfPoints;
            for (size_t l = 0; l < b.lines.size(); ++l) {
                const DocLine& line = b.lines[l];
                const std::string t = LineText(line.text, o);
                if (o.wordKeepLines) {
                    if (l > 0) para += "<w:r><w:br/></w:r>";
                    para += WordLineRuns(line, t, "", false, line.halfPoints, o);
                    continue;
                }
                // Lines of a paragraph run on; a word split at a line end is joined again.
                const bool last = l + 1 == b.lines.size();
                // "exam-" followed by "ple" becomes "example": the hyphen is dropped and no space
                // is added. When the next line is empty there is nothing to join, so the hyphen
                // stays.
                const bool split = !last && !t.empty() && t.back() == '-' && !b.lines[l + 1].text.empty();
                para += WordLineRuns(line, t, last || split ? "" : " ", split, size, o);
            }
            body += para + "</w:p>";
        }
        // The largest possible edge lets through the pictures that lie below the last block, and
        // all pictures of a page without text.
        picturesAbove(std::numeric_limits<int32_t>::max());
        // A page without text or pictures still starts its own page.
        if (first && p > 0) body += "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";
    }
    // The document has a single section, so the first page sets the paper size for all of them;
    // without pages the size is A4.
    const DocPage* size = pages.empty() ? nullptr : &pages.front();
    // Paper is measured in twentieths of a point, 1440 to the inch: 2480 px at 300 dpi give 11904.
    const int64_t twipW = size ? int64_t(size->widthPx) * 1440 / std::max(size->dpi, 1) : 11906;
    const int64_t twipH = size ? int64_t(size->heightPx) * 1440 / std::max(size->dpi, 1) : 16838;
    std::string doc = kXmlHead;
    doc += "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
           "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
           "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
           "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\" "
           "xmlns:r=\"" +
           std::string(kDocRel) + "\"><w:body>" + body + "<w:sectPr><w:pgSz w:w=\"" + Attr(twipW) +
           "\" w:h=\"" + Attr(twipH) +
           "\"/><w:pgMar w:top=\"720\" w:right=\"720\" w:bottom=\"720\" w:left=\"720\" w:header=\"0\" "
           "w:footer=\"0\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>";
    std::vector<Part> parts = {
        {"[Content_Types].xml",
         ContentTypes({{"/word/document.xml",
                        "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"}},
                      !media.empty())},
        {"_rels/.rels", PackageRels("word/document.xml")},
        {"word/document.xml", doc},
    };
    // Without pictures the body refers to no relationship, so the part that would list them is
    // left out.
    if (!media.empty()) {
        parts.push_back({"word/_rels/document.xml.rels", Relationships(rels)});
        for (Part& m : media)
            parts.push_back(std::move(m));
    }
    return parts;
}

// ---- Excel ----

std::string ColumnName(size_t index) {
    std::string name;
    // Letters count from 1 and have no zero, hence the n - 1 in both places. Index 0 gives A and
    // 25 gives Z; for 26, n is 27, which yields A and carries 1 for a second A, so AA.
    for (size_t n = index + 1; n > 0; n = (n - 1) / 26)
        name.insert(name.begin(), char('A' + (n - 1) % 26));
    return name;
}

// Column of each cell left edge on the page: edges closer than a fiftieth of the page width share one.
std::vector<int32_t> ColumnEdges(const DocPage& page) {
    std::vector<int32_t> lefts;
    for (const DocBlock& b : page.blocks)
        for (const DocLine& l : b.lines)
            for (const DocCell& c : l.cells)
                lefts.push_back(c.rect.left);
    std::sort(lefts.begin(), lefts.end());
    std::vector<int32_t> edges;
    const int32_t near = std::max(page.widthPx / 50, 1);
    // Each left edge is compared with the edge that opened the group, not with its neighbour, so a
    // group cannot drift across the page. At a width of 2000 the limit is 40: from 100, 130 and
    // 160 come the columns 100 and 160.
    for (int32_t x : lefts)
        if (edges.empty() || x - edges.back() > near) edges.push_back(x);
    return edges;
}

// Makes one sheet per page, with a row for each line that has cells. Texts of all sheets go into
// one shared list, which is why that part is written only after the last page.
std::vector<Part> ExcelParts(const std::vector<DocPage>& pages, const DocOptions& o) {
    std::vector<std::string> strings;
    std::vector<Part> sheets;
    std::string workbookSheets, workbookRels, overrides;
    for (size_t p = 0; p < pages.size(); ++p) {
        const DocPage& page = pages[p];
        std::vector<const DocLine*> lines;
        for (const DocBlock& b : page.blocks)
            for (const DocLine& l : b.lines)
                if (!l.cells.empty() && (!o.excelTablesOnly || l.cells.size() > 1)) lines.push_back(&l);
        // Pointers are sorted, so the pages stay as they are. The stable sort leaves lines with
        // the same top edge in the order of their blocks.
        std::stable_sort(lines.begin(), lines.end(),
                         [](const DocLine* a, const DocLine* b) { return a->rect.top < b->rect.top; });
        const std::vector<int32_t> edges = ColumnEdges(page);
        std::string rows;
        size_t row = 0;
        for (const DocLine* l : lines) {
            // Rows are numbered without gaps from 1; the distance between lines on the page is not
            // carried over.
            ++row;
            rows += "<row r=\"" + Attr(int64_t(row)) + "\">";
            size_t lastColumn = 0;
            bool any = false;
            for (const DocCell& c : l->cells) {
                size_t column = size_t(std::upper_bound(edges.begin(), edges.end(),
                                                        c.rect.left + std::max(page.widthPx / 50, 1)) -
                                       edges.begin());
                column = column > 0 ? column - 1 : 0;
                // The column references of a row must rise, so a cell that lands on or before the
                // previous one moves to the next free column. `any` tells the first cell of a row
                // from one that follows a cell in column 0.
                if (any && column <= lastColumn) column = lastColumn + 1; // never two cells in one
                lastColumn = column;
                any = true;
                const std::string ref = ColumnName(column) + Attr(int64_t(row));
                std::string number;
                // A cell without a type attribute holds a number, written as the digits that
                // CellNumber has cleaned. Other text is stored as a position in the shared list.
                if (o.excelConvertStringsToNumbers && CellNumber(c.text, &number)) {
                    rows += "<c r=\"" + ref + "\"><v>" + number + "</v></c>";
                } else {
                    // The position counts from 0 and is the last entry's, so the push must come
                    // first. Equal texts get an entry each.
                    strings.push_back(c.text);
                    rows +=
                        "<c r=\"" + ref + "\" t=\"s\"><v>" + Attr(int64_t(strings.size() - 1)) + "</v></c>";
                }
            }
            rows += "</row>";
        }
        const std::string n = Attr(int64_t(p + 1));
        std::string sheet = kXmlHead;
        sheet +=
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
            rows + "</sheetData></worksheet>";
        sheets.push_back({"xl/worksheets/sheet" + n + ".xml", sheet});
        // The sheet id, the relationship id and the file name all use the page number counted from
        // 1, and must agree with the relationship added next.
        workbookSheets += "<sheet name=\"Page " + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        workbookRels += "<Relationship Id=\"rId" + n + "\" Type=\"" + kDocRel +
                        "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        overrides += n;
    }
    // The sheets occupy rId1 up to the number of pages, so the shared strings take the next one:
    // with 3 pages, rId4.
    const std::string sstId = "rId" + Attr(int64_t(pages.size() + 1));
    std::string sst = kXmlHead;
    sst += "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"" +
           Attr(int64_t(strings.size())) + "\" uniqueCount=\"" + Attr(int64_t(strings.size())) + "\">";
    for (const std::string& s : strings)
        sst += "<si><t xml:space=\"preserve\">" + XmlText(s) + "</t></si>";
    sst += "</sst>";
    std::string workbook = kXmlHead;
    workbook += "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"" +
                std::string(kDocRel) + "\"><sheets>" + workbookSheets + "</sheets></workbook>";
    std::string rels = kXmlHead;
    rels += std::string("<Relationships xmlns=\"") + kRelsNs + "\">" + workbookRels + "<Relationship Id=\"" +
            sstId + "\" Type=\"" + kDocRel +
            "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";
    std::vector<std::pair<std::string, std::string>> types{
        {"/xl/workbook.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"},
        {"/xl/sharedStrings.xml",
         "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"}};
    for (size_t p = 0; p < pages.size(); ++p)
        types.emplace_back("/xl/worksheets/sheet" + Attr(int64_t(p + 1)) + ".xml",
                           "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");
    std::vector<Part> parts{{"[Content_Types].xml", ContentTypes(types, false)},
                            {"_rels/.rels", PackageRels("xl/workbook.xml")},
                            {"xl/workbook.xml", workbook},
                            {"xl/_rels/workbook.xml.rels", rels},
                            {"xl/sharedStrings.xml", sst}};
    parts.insert(parts.end(), sheets.begin(), sheets.end());
    return parts;
}

// ---- PowerPoint ----

constexpr const char kPmlNs[] =
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";

// A slide content with only the root group, used by both the master and the layout. Its prefixes
// are declared by the element around it, through kPmlNs.
std::string EmptyTree() {
    return "<p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" "
           "name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
           "<p:grpSpPr/></p:spTree></p:cSld>";
}

std::string Theme() {
    std::string colours;
    // Names and values are parallel lists: the entry at one position of the first takes the colour
    // at the same position of the second. The scheme needs all twelve, in this order.
    const char* names[] = {"dk1",     "lt1",     "dk2",     "lt2",     "accent1", "accent2",
                           "accent3", "accent4", "accent5", "accent6", "hlink",   "folHlink"};
    const char* values[] = {"000000", "FFFFFF", "44546A", "E7E6E6", "4472C4", "ED7D31",
                            "A5A5A5", "FFC000", "5B9BD5", "70AD47", "0563C1", "954F72"};
    for (int i = 0; i < 12; ++i)
        colours +=
            std::string("<a:") + names[i] + "><a:srgbClr val=\"" + values[i] + "\"/></a:" + names[i] + ">";
    // phClr stands for the colour of the shape that uses the style. The format scheme demands at
    // least three entries in each of its lists, so the same fill and line are repeated.
    std::string fill = "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";
    std::string line = "<a:ln w=\"6350\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>";
    return std::string(kXmlHead) +
           "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Page\">"
           "<a:themeElements><a:clrScheme name=\"Page\">" +
           colours +
           "</a:clrScheme><a:fontScheme name=\"Page\"><a:majorFont><a:latin typeface=\"Calibri\"/><a:ea "
           "typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont><a:minorFont><a:latin "
           "typeface=\"Calibri\"/><a:ea "
           "typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont></a:fontScheme><a:fmtScheme "
           "name=\"Page\"><a:fillStyleLst>" +
           fill + fill + fill + "</a:fillStyleLst><a:lnStyleLst>" + line + line + line +
           "</a:lnStyleLst><a:effectStyleLst><a:effectStyle><a:effectLst/></"
           "a:effectStyle><a:effectStyle><a:effectLst/>"
           "</a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle></"
           "a:effectStyleLst><a:bgFillStyleLst>" +
           fill + fill + fill + "</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>";
}

// Places a block as a text box at its position on the page. `id` must be unique within the slide.
std::string TextBox(int id, const DocBlock& b, const DocPage& page, const DocOptions& o) {
    const int64_t x = Emu(b.rect.left, page.dpi), y = Emu(b.rect.top, page.dpi);
    // At least one unit is kept, because a negative extent, as from a rectangle with swapped
    // edges, is not valid.
    const int64_t cx = std::max<int64_t>(Emu(b.rect.right - b.rect.left + 1, page.dpi), 1);
    const int64_t cy = std::max<int64_t>(Emu(b.rect.bottom - b.rect.top + 1, page.dpi), 1);
    std::string paras;
    auto para = [&](const std::string& text, int32_t halfPoints) {
        std::string pr = "<a:rPr lang=\"en-US\" dirty=\"0\"";
        // The size is given in hundredths of a point: 24 half points are 12 points, written as
        // 1200. Without a known size the attribute is left out and the default applies.
        if (halfPoints > 0) pr += " sz=\"" + Attr(int64_t(halfPoints) * 50) + "\"";
        paras += "<a:p><a:r>" + pr + "/><a:t>" + XmlText(text) + "</a:t></a:r></a:p>";
    };
    if (o.powerPointKeepLines) {
        for (const DocLine& l : b.lines)
            para(l.text, l.halfPoints);
    } else {
        // The lines run together with one space between them and take the size of the first.
        // Unlike the Word paragraphs, a hyphen at a line end stays.
        std::string joined;
        for (const DocLine& l : b.lines)
            joined += (joined.empty() ? "" : " ") + l.text;
        para(joined, b.lines.empty() ? 0 : b.lines.front().halfPoints);
    }
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + Attr(id) + "\" name=\"Text " + Attr(id) +
           "\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"" + Attr(x) +
           "\" y=\"" + Attr(y) + "\"/><a:ext cx=\"" + Attr(cx) + "\" cy=\"" + Attr(cy) +
           "\"/></a:xfrm><a:prstGeom "
           "prst=\"rect\"><a:avLst/></a:prstGeom><a:noFill/></p:spPr><p:txBody><a:bodyPr "
           "wrap=\"" +
           std::string(o.powerPointWrapText ? "square" : "none") +
           "\" lIns=\"0\" tIns=\"0\" rIns=\"0\" bIns=\"0\"><a:normAutofit/></a:bodyPr><a:lstStyle/>" + paras +
           "</p:txBody></p:sp>";
}

// Writes a slide per page, with the page image at the back and the text boxes over it. The loop
// also gathers the content types, relationships and slide ids, so the parts that list them are
// composed after it.
std::vector<Part> PowerPointParts(const std::vector<DocPage>& pages, const DocOptions& o) {
    std::vector<Part> parts;
    const DocPage* first = pages.empty() ? nullptr : &pages.front();
    // The first page sets the slide size for the whole presentation; without pages the size is
    // about A4.
    const int64_t cx = first ? Emu(first->widthPx, first->dpi) : 7560310;
    const int64_t cy = first ? Emu(first->heightPx, first->dpi) : 10692130;
    std::vector<std::pair<std::string, std::string>> types{
        {"/ppt/presentation.xml",
         "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml"},
        {"/ppt/slideMasters/slideMaster1.xml",
         "application/vnd.openxmlformats-officedocument.presentationml.slideMaster+xml"},
        {"/ppt/slideLayouts/slideLayout1.xml",
         "application/vnd.openxmlformats-officedocument.presentationml.slideLayout+xml"},
        {"/ppt/theme/theme1.xml", "application/vnd.openxmlformats-officedocument.theme+xml"}};
    std::string slideIds;
    std::vector<std::array<std::string, 3>> presRels{
        {"rId1", std::string(kDocRel) + "/slideMaster", "slideMasters/slideMaster1.xml"},
        {"rId2", std::string(kDocRel) + "/theme", "theme/theme1.xml"}};
    bool anyImage = false;
    for (size_t p = 0; p < pages.size(); ++p) {
        const DocPage& page = pages[p];
        const std::string n = Attr(int64_t(p + 1));
        std::string shapes;
        std::vector<std::array<std::string, 3>> rels{
            {"rId1", std::string(kDocRel) + "/slideLayout", "../slideLayouts/slideLayout1.xml"}};
        // Id 1 belongs to the root group of the slide, so shapes count from 2, and the picture
        // takes 2 when there is one.
        int id = 2;
        if (!page.jpeg.empty()) {
            // The image comes first among the shapes because later shapes are drawn over earlier
            // ones. Its relationship id is local to the slide, so rId2 can serve on every page.
            anyImage = true;
            rels.push_back({"rId2", std::string(kDocRel) + "/image", "../media/image" + n + ".jpeg"});
            parts.push_back({"ppt/media/image" + n + ".jpeg", page.jpeg, true});
            shapes +=
                "<p:pic><p:nvPicPr><p:cNvPr id=\"" + Attr(id++) +
                "\" name=\"Page image\"/><p:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></p:cNvPicPr><p:nvPr/>"
                "</p:nvPicPr><p:blipFill><a:blip r:embed=\"rId2\"/><a:stretch><a:fillRect/></a:stretch>"
                "</p:blipFill><p:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" +
                Attr(Emu(page.widthPx, page.dpi)) + "\" cy=\"" + Attr(Emu(page.heightPx, page.dpi)) +
                "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>";
        }
        for (const DocBlock& b : page.blocks)
            if (!b.lines.empty()) shapes += TextBox(id++, b, page, o);
        std::string slide = kXmlHead;
        slide += std::string("<p:sld ") + kPmlNs +
                 "><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/>"
                 "</p:nvGrpSpPr><p:grpSpPr/>" +
                 shapes + "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>";
        parts.push_back({"ppt/slides/slide" + n + ".xml", slide});
        parts.push_back({"ppt/slides/_rels/slide" + n + ".xml.rels", Relationships(rels)});
        types.emplace_back("/ppt/slides/slide" + n + ".xml",
                           "application/vnd.openxmlformats-officedocument.presentationml.slide+xml");
        // rId1 and rId2 are the master and the theme, so the first slide gets rId3.
        const std::string rid = "rId" + Attr(int64_t(p + 3));
        presRels.push_back({rid, std::string(kDocRel) + "/slide", "slides/slide" + n + ".xml"});
        // Slide ids must be at least 256, so the first page takes exactly that value.
        slideIds += "<p:sldId id=\"" + Attr(int64_t(256 + p)) + "\" r:id=\"" + rid + "\"/>";
    }
    std::string pres = kXmlHead;
    // The format allows slides from 1 to 56 inches a side, 914400 to 51206400, so larger or
    // smaller pages are held to these limits. The slide list is left out when there are no slides.
    pres += std::string("<p:presentation ") + kPmlNs +
            "><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/></p:sldMasterIdLst>" +
            (slideIds.empty() ? "" : "<p:sldIdLst>" + slideIds + "</p:sldIdLst>") + "<p:sldSz cx=\"" +
            Attr(std::clamp<int64_t>(cx, 914400, 51206400)) + "\" cy=\"" +
            Attr(std::clamp<int64_t>(cy, 914400, 51206400)) +
            "\"/><p:notesSz cx=\"6858000\" cy=\"9144000\"/>"
            "</p:presentation>";
    std::string master = kXmlHead;
    // The layout's id here must differ from the master's id in the presentation, as both are drawn
    // from one range starting at 2147483648.
    master +=
        std::string("<p:sldMaster ") + kPmlNs + ">" + EmptyTree() +
        "<p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" accent2=\"accent2\" "
        "accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" accent6=\"accent6\" hlink=\"hlink\" "
        "folHlink=\"folHlink\"/><p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/>"
        "</p:sldLayoutIdLst></p:sldMaster>";
    std::string layout = kXmlHead;
    layout += std::string("<p:sldLayout ") + kPmlNs + " type=\"blank\" preserve=\"1\">" + EmptyTree() +
              "<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>";
    // The fixed parts go in front of the slides, with the content types first. This waits until
    // after the loop because the lists of types and relationships and `anyImage` are complete only
    // then.
    parts.insert(
        parts.begin(),
        {{"[Content_Types].xml", ContentTypes(types, anyImage)},
         {"_rels/.rels", PackageRels("ppt/presentation.xml")},
         {"ppt/presentation.xml", pres},
         {"ppt/_rels/presentation.xml.rels", Relationships(presRels)},
         {"ppt/slideMasters/slideMaster1.xml", master},
         {"ppt/slideMasters/_rels/slideMaster1.xml.rels",
          Relationships({{"rId1", std::string(kDocRel) + "/slideLayout", "../slideLayouts/slideLayout1.xml"},
                         {"rId2", std::string(kDocRel) + "/theme", "../theme/theme1.xml"}})},
         {"ppt/slideLayouts/slideLayout1.xml", layout},
         {"ppt/slideLayouts/_rels/slideLayout1.xml.rels",
          Relationships(
              {{"rId1", std::string(kDocRel) + "/slideMaster", "../slideMasters/slideMaster1.xml"}})},
         {"ppt/theme/theme1.xml", Theme()}});
    return parts;
}

} // namespace

// Makes text fit for XML content and for quoted attributes, as both kinds of quotes are escaped
// too. Malformed bytes and characters that XML cannot hold are dropped, since a single one would
// make the whole part unreadable.
std::string XmlText(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const size_t start = i;
        const int32_t cp = NextCodePoint(utf8, i);
        // XML 1.0 holds tab, line feed, carriage return and the characters from U+0020 on, without
        // surrogates and the two non-characters U+FFFE and U+FFFF.
        if (cp < 0 || (cp < 0x20 && cp != 0x09 && cp != 0x0A && cp != 0x0D) ||
            (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF || cp > 0x10FFFF)
            continue;
        switch (cp) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            // The original bytes are copied from where the character began up to where
            // NextCodePoint stopped, so nothing is encoded again.
            out.append(utf8, start, i - start);
        }
    }
    return out;
}

// Accepts an optional sign, digits, commas as separators and one point, and gives the text without
// plus sign and commas: "-1,234.50" becomes "-1234.50". Anything else, a space or a currency sign
// included, makes it false and leaves `number` untouched.
bool CellNumber(const std::string& text, std::string* number) {
    std::string digits;
    bool dot = false, any = false;
    size_t i = 0;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        if (text[0] == '-') digits += '-';
        i = 1;
    }
    // Digits since the last comma. Once a comma was seen, a group must have exactly three when the
    // next comma, the point or the end closes it.
    size_t groupRun = 0;
    bool grouped = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits += c;
            any = true;
            ++groupRun;
        } else if (c == ',' && !dot && any) {
            // Thousands separators come every three digits.
            if (grouped && groupRun != 3) return false;
            grouped = true;
            groupRun = 0;
        } else if (c == '.' && !dot) {
            if (grouped && groupRun != 3) return false;
            dot = true;
            digits += c;
        } else {
            return false;
        }
    }
    // In "12,34" the last group has two digits, so it stays text; after a point the digits are no
    // group and are not counted. "5." is refused as well. Testing `any` first keeps back() from
    // being called on an empty string.
    if (!any || (grouped && !dot && groupRun != 3) || digits.back() == '.') return false;
    *number = digits;
    return true;
}

bool WriteOfficeDocument(const std::string& path, DocFormat format, const std::vector<DocPage>& pages,
                         const DocOptions& options, std::string* error, bool* diskFull) {
    // Both outputs may be null. This one is reset at the start, so it is true only for a failure
    // of this call.
    if (diskFull) *diskFull = false;
    // The whole document is built in memory before the file is created, so an existing file is not
    // replaced until the content is ready. A format other than Word and Excel gives a
    // presentation.
    const std::vector<Part> parts = format == DocFormat::Word    ? WordParts(pages, options)
                                    : format == DocFormat::Excel ? ExcelParts(pages, options)
                                                                 : PowerPointParts(pages, options);
    ::zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) {
        if (diskFull) *diskFull = errno == ENOSPC || errno == EDQUOT;
        if (error) *error = "The document could not be created: " + std::string(std::strerror(errno));
        return false;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    bool ok = true;
    for (const Part& part : parts) {
        zip_fileinfo info{};
        // Entries carry local time, as zip has no time zone. minizip wants the month from 0, as tm
        // has it, but the full year, hence the 1900.
        info.tmz_date = {unsigned(local.tm_sec),  unsigned(local.tm_min), unsigned(local.tm_hour),
                         unsigned(local.tm_mday), unsigned(local.tm_mon), unsigned(local.tm_year + 1900)};
        // Cleared for each part, so that a value found after a failure does not stem from an
        // earlier call.
        errno = 0;
        if (zipOpenNewFileInZip64(zip, part.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                  part.stored ? 0 : Z_DEFLATED, part.stored ? 0 : Z_DEFAULT_COMPRESSION,
                                  part.data.size() >= 0xFFFFFFFFu) != ZIP_OK ||
            zipWriteInFileInZip(zip, part.data.data(), unsigned(part.data.size())) != ZIP_OK ||
            zipCloseFileInZip(zip) != ZIP_OK) {
            // The first failing step ends the writing; the archive is still closed below.
            ok = false;
            break;
        }
    }
    // Saved before zipClose, whose own calls could overwrite the reason of a failed write.
    const int writeErrno = errno;
    // Called after a failure too, because it also releases the handle. It writes the zip's
    // directory, without which no reader can open the file, so its failure counts as a failed
    // document.
    if (zipClose(zip, nullptr) != ZIP_OK) ok = false;
    if (!ok) {
        // The reason of the failed part comes first; when none was recorded, as when only the
        // closing failed, the current value is used. A used-up quota counts as a full disk.
        const int e = writeErrno != 0 ? writeErrno : errno;
        if (diskFull) *diskFull = e == ENOSPC || e == EDQUOT;
        if (error) *error = "The document could not be written: " + std::string(std::strerror(e));
    }
    return ok;
}

} // namespace ocrhub
