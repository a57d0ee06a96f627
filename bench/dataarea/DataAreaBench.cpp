// Data-area verification on rendered form lines: the version-1 template's lattice matcher against the
// version-2 template's d1dc matcher on the same data strings, each given shrunk to the left half of
// its value (a number of 7 or 8 digits after its label).
//
//   GLYPHREAD_FULL_DIC=<full set> dataarea_bench [repetitions]
//
// Pages: three label lines at 300 and 400 dpi, 12 pt Noto Sans CJK, read by text blocks once (not
// timed). Each repetition verifies every string with both versions, interleaved; reported are both
// medians and their ratio, the share of strings whose new areas are equal, and how many of them each
// version brought back to the value box (IoU 0.85 or more).
#include "LinesTestUtil.h"
#include "forms/RenderedForm.h"

#include "forms/extractword/ExtRecords.h"
#include "forms/extractword/ExtResult.h"
#include "forms/verifydata/VerifyMatch.h"
#include "glyphread/LogicalTree.h"
#include "modules/LinkedModules.h"
#include "qv/bench/Interleaved.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Case {
    std::unique_ptr<formstest::FormLines> form;
    VUMOOCR_LAYOUT_STRUCTURE* result = nullptr;
    VUMOOCR_AREA value{}, shrunk{};
    int32_t chars = 0;
};

double overlap(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    const int l = std::max(a.left, b.left), t = std::max(a.top, b.top), r = std::min(a.right, b.right),
              d = std::min(a.bottom, b.bottom);
    if (r < l || d < t) return 0;
    const double x = double(r - l + 1) * (d - t + 1);
    return x / (double(a.right - a.left + 1) * (a.bottom - a.top + 1) +
                double(b.right - b.left + 1) * (b.bottom - b.top + 1) - x);
}

uint16_t ascii(uint16_t c) {
    return c >= 0x824F && c <= 0x8258 ? uint16_t('0' + c - 0x824F) : c;
}

// One verification of a case's string with one version; the new area.
VUMOOCR_AREA verify(Case& c, formstest::DigitTemplates& t, int version) {
    VUMOOCR_RECOGNIZE_PARAM p = formstest::recognizeParam();
    VUMOOCR_BITMAP* handle = &c.form->record;
    VUMOOCR_LOGICAL_STRING string{};
    string.area = c.shrunk;
    string.charCount = c.chars;
    VUMOOCR_LOGICAL_STRING* strings[1] = {&string};
    VUMOOCR_LOGICAL_NODE node{};
    node.nodeType = 1;
    node.metaNodeId = 5;
    node.strings = strings;
    node.stringCount = 1;
    VUMOOCR_LOGICAL_NODE* nodes[1] = {&node};
    VUMOOCR_LOGICAL_TREE tree{};
    tree.nodes = nodes;
    tree.nodeCount = 1;
    if (version == 1)
        vda_VerifyDataArea(&handle, &p, c.result, &t.v1, &tree, nodes, 1);
    else
        vda_VerifyDataArea_ver2(&handle, &p, c.result, &t.v2, &tree, nodes, 1);
    return string.area;
}

} // namespace

int main(int argc, char** argv) {
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    linestest::FullSet set;
    set.SetUp();
    if (!linestest::FullSet::ready) {
        std::fprintf(stderr, "dataarea_bench: set GLYPHREAD_FULL_DIC to the full dictionary set\n");
        return 1;
    }
    glyphread::modules::bindLinkedModules();
    const std::vector<std::string> lines = {"請求金額 4567890", "口座番号 1234567", "受付番号 90817263"};
    std::vector<Case> cases;
    for (int dpi : {300, 400}) {
        for (size_t l = 0; l < lines.size(); ++l) {
            Case c;
            c.form = std::make_unique<formstest::FormLines>(dpi, lines);
            VUMOOCR_RECOGNIZE_PARAM p = formstest::recognizeParam();
            VUMOOCR_BITMAP* handle = &c.form->record;
            if (ext_Segment4Text(0, &handle, &p, &c.result, 10) != 0) {
                std::fprintf(stderr, "dataarea_bench: the page is not read\n");
                return 1;
            }
            const VUMOOCR_AREA box = c.form->box(l);
            VUMOOCR_AREA v{0xFFFF, 0xFFFF, 0, 0};
            for (uint32_t i = 0; i < c.result->charCount; ++i) {
                const tagCharColor* ch = c.result->chars[i];
                const int cy = (ch->imageArea.top + ch->imageArea.bottom) / 2;
                if (cy < box.top || cy > box.bottom || ascii(ch->code) < '0' || ascii(ch->code) > '9')
                    continue;
                ++c.chars;
                v = {std::min(v.left, ch->imageArea.left), std::min(v.top, ch->imageArea.top),
                     std::max(v.right, ch->imageArea.right), std::max(v.bottom, ch->imageArea.bottom)};
            }
            c.value = v;
            c.shrunk = v;
            c.shrunk.right = uint16_t(v.left + (v.right - v.left) / 2);
            c.chars /= 2;
            cases.push_back(std::move(c));
        }
    }
    formstest::DigitTemplates t;
    int equal = 0, restored[2] = {0, 0};
    for (Case& c : cases) {
        const VUMOOCR_AREA a = verify(c, t, 1), b = verify(c, t, 2);
        equal += a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
        restored[0] += overlap(a, c.value) >= 0.85;
        restored[1] += overlap(b, c.value) >= 0.85;
    }
    char name[64];
    std::snprintf(name, sizeof name, "%zu data strings", cases.size());
    qv::bench::compareInterleaved(
        name, reps,
        [&] {
            for (Case& c : cases)
                verify(c, t, 1);
        },
        [&] {
            for (Case& c : cases)
                verify(c, t, 2);
        },
        "version 1 (lattice)", "version 2 (d1dc)");
    std::printf(
        "equal new areas: %d of %zu (%.0f %%)   restored to the value box: version 1 %d, version 2 %d\n",
        equal, cases.size(), 100.0 * equal / double(cases.size()), restored[0], restored[1]);
    for (Case& c : cases)
        ext_FreeResult(c.result);
    return 0;
}
