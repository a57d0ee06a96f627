// Office Open XML documents of recognised pages: Word (one paragraph per text block, the page's
// pictures between them), Excel (one sheet
// per page, one row per text line, a cell per run of words) and PowerPoint (one slide per page, the page
// image under one text box per block). Written as a zip archive to a path; no Qt.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ocrhub {

struct DocRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// One run of words of a line that stands apart from its neighbours (a table cell).
struct DocCell {
    DocRect rect;
    std::string text; // UTF-8
};

// A word of a line, with whether the engine was unsure of one of its characters.
struct DocWord {
    std::string text; // UTF-8
    bool uncertain = false;
};

struct DocLine {
    DocRect rect;
    std::string text;       // UTF-8, the whole line
    int32_t halfPoints = 0; // font size in half points, 0 when unknown
    std::vector<DocCell> cells;
    std::vector<DocWord> words; // the line's words in order; empty when not known
    int32_t color = -1;         // the ink's colour as 0xRRGGBB, -1 when not known
};

struct DocBlock {
    DocRect rect;
    std::vector<DocLine> lines;
};

// A picture of the page (a region of ink that is no text), as JPEG.
struct DocPicture {
    DocRect rect;
    std::string jpeg;
};

struct DocPage {
    int32_t widthPx = 0, heightPx = 0, dpi = 300;
    std::vector<DocBlock> blocks;
    std::string jpeg;                 // the page image, empty when not kept
    std::vector<DocPicture> pictures; // kept in Word documents, in the flow of the text by their top
};

enum class DocFormat { Word = 0, Excel = 1, PowerPoint = 2 };

// The conversion options of the export settings file, with their defaults.
struct DocOptions {
    bool wordKeepLines = false;
    bool wordKeepTextColor = true;
    bool wordHighlightErrors = false;
    bool wordRemoveSoftHyphens = false;
    bool excelTablesOnly = false;
    bool excelConvertStringsToNumbers = false;
    bool powerPointKeepLines = false;
    bool powerPointWrapText = false;
};

// Writes the document; false with `error` when the archive cannot be written (`diskFull` set when the
// disk ran out of space).
bool WriteOfficeDocument(const std::string& path, DocFormat format, const std::vector<DocPage>& pages,
                         const DocOptions& options, std::string* error, bool* diskFull);

// The text with the five XML special characters escaped and characters XML cannot hold dropped.
std::string XmlText(const std::string& utf8);
// Reads a cell text as a number the way a spreadsheet would ("1,234.50", "-7", "3.5%" is not); false
// when it is none.
bool CellNumber(const std::string& text, std::string* number);

} // namespace ocrhub
