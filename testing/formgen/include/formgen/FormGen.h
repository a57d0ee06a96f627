// Generated form pages for form-recognition tests: from a seed and a form description, a page
// layout (domains, corners, cells, ruled lines, text lines and characters with their recognition
// candidates), the version-1 and version-2 templates of the form, and the truth of every template
// node (its text, area and cell). Texts are Shift-JIS (CP932) codes made from UTF-8 with iconv.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "glyphread/LayoutStructure.h"
#include "glyphread/MetaLogical.h"

namespace qv::formgen {

// One part of a form, stacked top to bottom on the page.
enum class BlockKind {
    HeaderRight, // a table of label cells with their values in the cell to the right (a = rows)
    HeaderBelow, // a table of label cells with their values in the cell below (a = columns)
    Nested,      // a header table one of whose value cells holds a table of its own
    Plane,       // a table of column labels over record rows (a = columns, b = records)
    Inline,      // label and value on one line outside tables
    Barcode,     // a line read as bar characters
    Dotted,      // label, dotted leader and value on one line
    Amounts,     // issue date and total amount in a table (dates as 2026年4月1日, amounts as 12,345円),
                 // and a due date in free text below it
};

struct Block {
    BlockKind kind;
    int a = 2;
    int b = 2;
};

struct Noise {
    int confusablePercent = 0; // share of confusable characters (1/l/I, 0/O) read wrongly first
    int missingPercent = 0;    // share of value characters missing from the layout
};

struct FormDescription {
    std::vector<Block> blocks;
    Noise noise;
};

// Reads a description: one block per line ("header-right 3", "header-below 4", "nested",
// "plane 3 4", "inline", "barcode", "dotted", "amounts"), optionally a line
// "noise <confusable%> <missing%>"; empty lines and lines starting with "#" are skipped.
// Throws std::invalid_argument naming the bad line.
FormDescription parseDescription(const std::string& text);

// The truth of one template node.
struct TruthEntry {
    std::string node;                   // template node name
    bool item = true;                   // label (item) or value (data)
    std::string utf8;                   // the printed text
    std::vector<uint16_t> codes;        // its Shift-JIS codes, one per character
    std::vector<bool> missing;          // per character: left out of the layout
    VUMOOCR_AREA area{};                // box of the printed characters
    const tagCellColor* cell = nullptr; // the cell it is printed in; null outside tables
};

class GeneratedForm {
public:
    GeneratedForm();
    ~GeneratedForm();
    GeneratedForm(const GeneratedForm&) = delete;
    GeneratedForm& operator=(const GeneratedForm&) = delete;

    const VUMOOCR_LAYOUT_STRUCTURE& layout() const;
    VUMOOCR_LAYOUT_STRUCTURE& layout();
    const std::vector<TruthEntry>& truth() const;
    // Every record as text, pointers as indices: the same seed and description give the same bytes.
    std::string layoutText() const;
    std::string truthText() const;
    // The form's templates: a root with one items node per label, each with its value's data node
    // as child (same names as the truth). The version-2 template is converted from the version-1.
    const MetaLogicalTree& v1() const;
    const ExtendMetaLogicalTree& v2() const;
    std::string v1Text() const;
    std::string v2Text() const;

    struct Impl;
    std::unique_ptr<Impl> impl;
};

std::unique_ptr<GeneratedForm> generate(uint32_t seed, const FormDescription& description);

// Shift-JIS codes of a UTF-8 text, one per character (lead byte high for two-byte ones).
// Throws std::runtime_error for a character CP932 has no code for.
std::vector<uint16_t> toShiftJis(const std::string& utf8);

} // namespace qv::formgen
