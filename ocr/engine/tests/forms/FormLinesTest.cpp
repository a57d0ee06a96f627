// Word extraction on rendered form lines read with the full generated dictionary set: text blocks read
// in page coordinates at 200, 300 and 400 dpi, Latin blocks read again, and the light and
// keyword-file entries finding a label and its amount end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "../BlockTestUtil.h"
#include "../LinesTestUtil.h"
#include "RenderedForm.h"
#include "api/ThreadData.h"
#include "forms/evaluate/EvaluateWord.h"
#include "forms/extractword/ExtDefFile.h"
#include "forms/extractword/ExtKeyFile.h"
#include "forms/extractword/ExtLight.h"
#include "forms/extractword/ExtRecords.h"
#include "forms/extractword/ExtResult.h"
#include "forms/keyword/KeyWord.h"
#include "forms/logstructure/LogicalApi.h"
#include "forms/verifydata/VerifyMatch.h"
#include "glyphread/Compat.h"
#include "glyphread/Dib.h"
#include "glyphread/LogicalTree.h"
#include "glyphread/Memory.h"
#include "logstructure/MetaLogical1.h"
#include "modules/LinkedModules.h"
#include "qv/pagegen/FormPage.h"
#include "qv/pagegen/PageGen.h"
#include "qv/testing/TestEnv.h"
#include "regions/slant/SlantOcr.h"

using formstest::DigitTemplates;
using formstest::FormLines;
using formstest::recognizeParam;

namespace {

// Registration happens during static initialisation, so the environment is known before the tests
// run; googletest takes ownership of the object and deletes it. The variable exists to have the
// call made at namespace scope. The fixture below looks at FullSet::ready, and without the
// dictionary set the tests here are skipped rather than failed.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new linestest::FullSet);

// Codes that do not count as a read character: 0, the line feed, the ASCII space, the full-width
// space 0x8140 and 0xFFFE. The same filter is applied to truth and reading, so a space that is
// read, or missed, is no error. Any other code passes, 0xFFFD included.
bool readable(uint16_t code) {
    return code != 0 && code != 10 && code != 0x20 && code != 0x8140 && code != 0xFFFE;
}

// The codes of the result's characters that lie in the box, left to right.
std::vector<uint16_t> codesIn(const VUMOOCR_LAYOUT_STRUCTURE* r, const VUMOOCR_AREA& box, int slack) {
    // A character belongs to the box by its centre, not by its whole area, so one that sticks out
    // of the line a little still counts. The slack widens the box on all four sides. The pointers
    // collected here stay the property of the result, so the function hands back codes instead of
    // them.
    std::vector<const tagCharColor*> in;
    for (uint32_t i = 0; i < r->charCount; ++i) {
        const tagCharColor* c = r->chars[i];
        const int cx = (c->imageArea.left + c->imageArea.right) / 2,
                  cy = (c->imageArea.top + c->imageArea.bottom) / 2;
        if (readable(c->code) && cx >= box.left - slack && cx <= box.right + slack && cy >= box.top - slack &&
            cy <= box.bottom + slack)
            in.push_back(c);
    }
    // The edit distance below depends on order, so the characters are put in reading order by left
    // edge and the order inside the result does not matter. This suits one text line at a time; a
    // box spanning two lines would interleave their characters.
    std::sort(in.begin(), in.end(), [](const tagCharColor* a, const tagCharColor* b) {
        return a->imageArea.left < b->imageArea.left;
    });
    std::vector<uint16_t> codes;
    for (const tagCharColor* c : in)
        codes.push_back(c->code);
    return codes;
}

// Gives the truth in the form codesIn gives the reading: cp932 codes without spaces. The line "合計
// 12,345円" becomes 9 codes: two for the label, six for the amount with its comma, and one for 円.
std::vector<uint16_t> truthCodes(const std::string& utf8) {
    std::vector<uint16_t> out;
    for (uint16_t c : qv::pagegen::cp932Codes(utf8))
        if (readable(c)) out.push_back(c);
    return out;
}

// Codes counted as one: the full-width forms of ASCII and ASCII.
uint16_t folded(uint16_t c) {
    // Full-width digits, full-width capitals and the full-width comma are mapped to ASCII; other
    // codes, full-width small letters among them, come back as they are. For instance 0x8250 gives
    // '0' + 1, which is '1'. Both sides of a comparison have to be folded, or a full-width reading
    // of a half-width digit counts as wrong.
    if (c >= 0x824F && c <= 0x8258) return uint16_t('0' + c - 0x824F);
    if (c >= 0x8260 && c <= 0x8279) return uint16_t('A' + c - 0x8260);
    if (c == 0x8143) return ',';
    return c;
}

// Edit distance with insertion, deletion and substitution at cost 1, kept in a single row of the
// table. Reading "12" against "1" starts with the row 0 1, goes to 1 0 after the first character
// and to 2 1 after the second, so the distance is 1. With one side empty the result is the length
// of the other.
size_t distance(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // The value of the previous row one column to the left. It has to be saved before row[j]
        // is overwritten, which is why up is read first and handed on to diagonal at the end of
        // the step.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t up = row[j];
            row[j] =
                std::min({row[j] + 1, row[j - 1] + 1, diagonal + (folded(a[i - 1]) != folded(b[j - 1]))});
            diagonal = up;
        }
    }
    return row[b.size()];
}

// The order matters: tests that look for the label 合計 and its amount take their line as box(1),
// the second entry. Without spaces the lines hold 4, 9, 13 and 8 codes, 34 together, and the
// thresholds in the tests work on that total.
const std::vector<std::string> kEstimate = {"御見積書", "合計 12,345円", "発行日 2024年5月10日",
                                            "株式会社青葉商事"};

class FormLinesTest : public ::testing::Test {
protected:
    // A skip in SetUp leaves this function at once and keeps the test body from running, so
    // neither the binding nor AttachProcess is reached without the dictionaries.
    void SetUp() override {
        if (!linestest::FullSet::ready)
            GTEST_SKIP() << "the full dictionary set (GLYPHREAD_FULL_DIC) is not there";
        // The table module the segmentation calls, bound by name as the engine's loader does.
        glyphread::modules::bindLinkedModules();
        // A function-local static is initialised once, so AttachProcess runs for the first test
        // that is not skipped and not again, while the binding above is repeated before each test.
        // The binding comes first, so the table module is in place when the engine attaches.
        static const bool attached = AttachProcess() >= 0;
        (void)attached;
    }
};

TEST_F(FormLinesTest, TextBlocksAreReadInPageCoordinates) {
    for (int dpi : {200, 300, 400}) {
        SCOPED_TRACE(dpi);
        FormLines form(dpi, kEstimate);
        ASSERT_TRUE(form.error.empty()) << form.error;
        ASSERT_EQ(form.page.lines.size(), kEstimate.size());
        VUMOOCR_RECOGNIZE_PARAM p = recognizeParam();
        // The entries take the address of a pointer to the page record, hence the separate
        // variable. It points into form, so form has to live until the last call that uses the
        // handle.
        VUMOOCR_BITMAP* handle = &form.record;
        VUMOOCR_LAYOUT_STRUCTURE* result = nullptr;
        ASSERT_EQ(ext_Segment4Text(0, &handle, &p, &result, 10), 0);
        ASSERT_NE(result, nullptr);
        // The call has to leave the record pointing at the form's own block, because the same
        // record goes into the second call further down.
        EXPECT_EQ(form.record.bitmapInfo, reinterpret_cast<BITMAPINFO*>(form.block.data()));
        size_t errors = 0, total = 0, placed = 0, readableCount = 0;
        for (size_t l = 0; l < kEstimate.size(); ++l) {
            const std::vector<uint16_t> truth = truthCodes(kEstimate[l]);
            // The slack is a twentieth of an inch whatever the resolution: 10 pixels at 200 dpi,
            // 15 at 300 and 20 at 400.
            const std::vector<uint16_t> read = codesIn(result, form.box(l), dpi / 20);
            errors += distance(read, truth);
            total += truth.size();
            placed += read.size();
        }
        for (uint32_t i = 0; i < result->charCount; ++i)
            readableCount += readable(result->chars[i]->code);
        // Extra characters count as errors just as missed ones do, so the value can fall below
        // zero for a very bad reading. With 34 truth codes the limit of 0.9 allows three errors
        // (0.912), while four give 0.882.
        const double accuracy = 1.0 - double(errors) / double(total);
        std::printf("%d dpi: %zu characters, %.3f of the truth read right in their lines\n", dpi,
                    readableCount, accuracy);
        EXPECT_GE(accuracy, 0.9);
        // placed adds up what was found line by line, readableCount what the whole result holds. A
        // character outside all four widened boxes makes placed too small, and one lying in two
        // boxes makes it too large, so this checks the coordinates independently of what was read.
        EXPECT_EQ(placed, readableCount) << "every character lies in its truth line on the page";
        // One region for all blocks in text-block mode 1: one line besides the empty first.
        VUMOOCR_LAYOUT_STRUCTURE* one = nullptr;
        ASSERT_EQ(ext_Segment4Text(1, &handle, &p, &one, 10), 0);
        EXPECT_EQ(one->domainCount, 2u);
        // The product is formed before the integer division: 34 * 9 / 10 gives 30. charCount is
        // taken unfiltered here, so characters that readable() would drop count as well.
        EXPECT_GE(one->charCount, total * 9 / 10);
        ext_FreeResult(one);
        ext_FreeResult(result);
    }
}

TEST_F(FormLinesTest, LatinBlocksAreReadAgainWithTheLatinMode) {
    // The three words hold 19 letters, so the lower limit of 15 characters below leaves room for a
    // few that are joined or lost.
    FormLines form(300, {"INVOICE NUMBER ABCDEF"});
    ASSERT_TRUE(form.error.empty()) << form.error;
    VUMOOCR_RECOGNIZE_PARAM p = recognizeParam();
    VUMOOCR_BITMAP* handle = &form.record;
    VUMOOCR_LAYOUT_STRUCTURE* result = nullptr;
    uint32_t count = 0;
    int32_t latin = 0;
    ASSERT_EQ(extract_character_string(&handle, &p, &result, &count, &latin, 10), 0);
    EXPECT_EQ(latin, 1);
    // The call writes to the parameter block it is given, so a caller that wants to read something
    // else afterwards has to build a fresh one, as each test here does with recognizeParam().
    EXPECT_EQ(p.dictionaryType, 0x1138Cu) << "the mode word stays changed for the caller";
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(count, result->charCount);
    EXPECT_GE(count, 15u);
    ext_FreeResult(result);
}

// The definition file of one group: the label 合計 and an amount of 1 to 10 digits and commas.
void writeDefinitions(const std::string& dir, const char* name) {
    const std::string text = "1\nestimate\n1\n合計\n1\n*\n0\n4\nnum1\nper1\nmin1\nmax10\n0\n";
    const std::string sjis = [&] {
        std::string out;
        // Writes the codes as cp932 bytes with the lead byte first: 0x8250 becomes 0x82 0x50,
        // while a code up to 0xFF such as '*' stays one byte. Swapping the two would make the
        // label in the file unreadable.
        for (uint16_t c : qv::pagegen::cp932Codes(text)) {
            if (c > 0xFF) out.push_back(char(c >> 8));
            out.push_back(char(c & 0xFF));
        }
        return out;
    }();
    FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    // A fatal assertion may only stand in a function returning void, and it leaves just this
    // helper. The calling test goes on, and then fails where the definition file is read.
    ASSERT_NE(f, nullptr);
    std::fwrite(sjis.data(), 1, sjis.size(), f);
    std::fclose(f);
}

TEST_F(FormLinesTest, TheLightEntryFindsTheLabelOnItsLine) {
    const std::string dir = qv::testing::makeTempDir("formlines");
    writeDefinitions(dir, "tokutei_keyword_screen.txt");
    for (int dpi : {300, 400}) {
        SCOPED_TRACE(dpi);
        FormLines form(dpi, kEstimate);
        ASSERT_TRUE(form.error.empty()) << form.error;
        VUMOOCR_RECOGNIZE_PARAM p = recognizeParam();
        VUMOOCR_BITMAP* handle = &form.record;
        EXT_KEYWORD* groups = nullptr;
        int32_t count = 0;
        // The groups are read afresh for each resolution because the search stores its findings in
        // them. Reusing them would mix the occurrences of one page with those of the next.
        ASSERT_EQ(ext_ReadExtractWord((dir + "/tokutei_keyword_screen.txt").c_str(), &groups, &count), 0);
        ASSERT_EQ(vumo_ocr_extract_word_light(&handle, &p, groups, count), 0);
        // Fatal because the next line takes the first occurrence, which does not exist when the
        // count is 0.
        ASSERT_GE(groups[0].items[0].extractCount, 1u);
        const EXT_EXTRACT_INFO& found = groups[0].items[0].extracts[0];
        const VUMOOCR_AREA line = form.box(1);
        EXPECT_GE(found.area.top + 2, line.top);
        EXPECT_LE(found.area.bottom, line.bottom + 2);
        // Two pixels of tolerance are enough vertically; the left edge may lie a twentieth of an
        // inch inside the line, 15 pixels at 300 dpi. An occurrence beginning at the amount
        // instead of the label would lie further right.
        EXPECT_LE(found.area.left, line.left + dpi / 20) << "the label opens its line";
        ASSERT_EQ(groups[0].dataCount, 1);
        EXPECT_GE(groups[0].datas[0].extractCount, 1u) << "the amount right of the label";
        // The findings are released first, since this call still needs the groups and their count;
        // ext_FreeKeyWord then takes the groups themselves.
        ext_free_char_info(groups, count);
        ext_FreeKeyWord(groups, count);
    }
}

TEST_F(FormLinesTest, TheKeywordFileEntryHandsBackItemLinesAndOneLinePerCharacter) {
    const std::string dir = qv::testing::makeTempDir("formlineskw");
    writeDefinitions(dir, "tokutei_keyword.txt");
    writeDefinitions(dir, "tokutei_keyword_screen.txt");
    // The entries called below get no path and no keyword list, so the directory reaches them
    // through the environment. Both files are written before it is set, and it is removed at the
    // end so that later tests do not see this directory.
    setenv("GLYPHREAD_FORM_DATA_DIR", dir.c_str(), 1);
    FormLines form(300, kEstimate);
    ASSERT_TRUE(form.error.empty()) << form.error;
    VUMOOCR_RECOGNIZE_PARAM p = recognizeParam();
    VUMOOCR_BITMAP* handle = &form.record;
    using Entry = int32_t (*)(VUMOOCR_BITMAP**, const VUMOOCR_RECOGNIZE_PARAM*, VUMOOCR_LAYOUT_STRUCTURE**);
    for (Entry entry : {Entry(extract_word_light_main), Entry(extract_word_candidate_main),
                        Entry(vumo_ext_ocr_extract_keyword)}) {
        VUMOOCR_LAYOUT_STRUCTURE* result = nullptr;
        EXPECT_EQ(entry(&handle, &p, &result), 0);
        ASSERT_NE(result, nullptr);
        // Checked for each entry in turn, since all three work on the same record: an entry that
        // left it on a buffer of its own would spoil the input of the next one.
        EXPECT_EQ(form.record.bitmapInfo, reinterpret_cast<BITMAPINFO*>(form.block.data()));
        uint32_t items = 0, chars = 0;
        std::vector<std::vector<uint16_t>> values;
        for (uint32_t i = 0; i < result->domainCount; ++i) {
            // The kind tells the lines of the result apart: 8 is an item line, 9 a value line and
            // -10 a line holding a single character. The first and last are counted, while the
            // value lines are also collected with folded codes, so full-width digits compare equal
            // to the ASCII amount below.
            const tagDomainColor* d = result->domains[i];
            items += d->kind == 8;
            chars += d->kind == -10;
            if (d->kind != 9) continue;
            values.emplace_back();
            for (uint32_t k = 0; k < d->charCount; ++k)
                if (readable(d->chars[k]->code)) values.back().push_back(folded(d->chars[k]->code));
        }
        // The comma belongs to the expected value because the definition admits digits and commas;
        // 円 does not, so the value line has to stop before it.
        const std::vector<uint16_t> amount = {'1', '2', ',', '3', '4', '5'};
        EXPECT_EQ(values.size(), 1u) << "one pair: the label's value line";
        EXPECT_TRUE(!values.empty() && values[0] == amount) << "the value line reads the amount 12,345";
        EXPECT_GE(items, 1u) << "the label 合計 is handed back as an item line";
        if (entry == extract_word_light_main)
            EXPECT_EQ(chars, 0u) << "the caller's result receives only the pairs' lines";
        else
            EXPECT_GE(chars, 10u);
        ext_FreeResult(result);
    }
    unsetenv("GLYPHREAD_FORM_DATA_DIR");
}

} // namespace

namespace {

// Shared area divided by joined area, from 0 for separate boxes to 1 for equal ones. Edges are
// inclusive, hence the + 1 on each side. For boxes 0..99 by 0..9 and 0..49 by 0..9 the shared area
// is 500 and the joined one 1000 + 500 - 500, so the result is 0.5.
double overlap(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    const int l = std::max(a.left, b.left), t = std::max(a.top, b.top), r = std::min(a.right, b.right),
              d = std::min(a.bottom, b.bottom);
    // With inclusive edges, boxes sharing a single column have r equal to l and still overlap by
    // one pixel in width, so only a smaller r or d means that nothing is shared.
    if (r < l || d < t) return 0;
    const double x = double(r - l + 1) * (d - t + 1);
    return x / (double(a.right - a.left + 1) * (a.bottom - a.top + 1) +
                double(b.right - b.left + 1) * (b.bottom - b.top + 1) - x);
}

TEST_F(FormLinesTest, DataAreasShrunkToHalfTheirValueAreRestoredByBothTemplateVersions) {
    const std::vector<std::string> lines = {"請求金額 4567890", "口座番号 1234567", "受付番号 90817263"};
    // The number of digits in each line above, in the same order; the two lists have to be changed
    // together.
    const std::vector<size_t> digitsOf = {7, 7, 8};
    DigitTemplates t;
    int restored[2] = {0, 0}, total = 0;
    for (int dpi : {300, 400}) {
        FormLines form(dpi, lines);
        ASSERT_TRUE(form.error.empty()) << form.error;
        for (size_t l = 0; l < lines.size(); ++l)
            for (int version : {1, 2}) {
                SCOPED_TRACE(testing::Message() << dpi << " dpi, line " << l << ", version " << version);
                VUMOOCR_RECOGNIZE_PARAM p = recognizeParam();
                VUMOOCR_BITMAP* handle = &form.record;
                VUMOOCR_LAYOUT_STRUCTURE* result = nullptr;
                // The page is read again for each version because the result goes into the
                // verification as a writable argument. Both versions thus start from the same
                // untouched reading.
                ASSERT_EQ(ext_Segment4Text(0, &handle, &p, &result, 10), 0);
                // The value's truth box: the digits read on the line.
                const VUMOOCR_AREA box = form.box(l);
                // An empty box turned inside out: the minimum with 0xFFFF and the maximum with 0
                // both yield the first digit's own edges, so no special case is needed for it.
                VUMOOCR_AREA value{0xFFFF, 0xFFFF, 0, 0};
                size_t digits = 0;
                for (uint32_t i = 0; i < result->charCount; ++i) {
                    const tagCharColor* c = result->chars[i];
                    const int cy = (c->imageArea.top + c->imageArea.bottom) / 2;
                    if (cy < box.top || cy > box.bottom || folded(c->code) < '0' || folded(c->code) > '9')
                        continue;
                    ++digits;
                    value = {std::min(value.left, c->imageArea.left), std::min(value.top, c->imageArea.top),
                             std::max(value.right, c->imageArea.right),
                             std::max(value.bottom, c->imageArea.bottom)};
                }
                // The box of the digits read serves as the truth, so it is usable only if all of
                // them were found. A missed end digit would make it too narrow and the comparison
                // below meaningless.
                ASSERT_EQ(digits, digitsOf[l]);
                VUMOOCR_LOGICAL_STRING string{};
                string.area = value;
                // The area given to the verification keeps the left half of the value: edges 100
                // and 300 become 100 and 200. The character count is halved to match, 7 digits
                // giving 3 and 8 giving 4. Such a box overlaps the full one by about 0.5, well
                // below the 0.85 asked for afterwards.
                string.area.right = uint16_t(value.left + (value.right - value.left) / 2);
                string.charCount = int32_t(digits / 2);
                VUMOOCR_LOGICAL_STRING* strings[1] = {&string};
                VUMOOCR_LOGICAL_NODE node{};
                node.nodeType = 1;
                node.metaNodeId = 5;
                node.strings = strings;
                node.stringCount = 1;
                VUMOOCR_LOGICAL_NODE* nodes[1] = {&node};
                VUMOOCR_LOGICAL_TREE tree{};
                // String, node and tree are locals linked by pointers, so nothing of them is
                // handed to a release function. The verification writes the corrected box back
                // into string.area, which is where the result is looked up.
                tree.nodes = nodes;
                tree.nodeCount = 1;
                const int32_t e = version == 1
                                      ? vda_VerifyDataArea(&handle, &p, result, &t.v1, &tree, nodes, 1)
                                      : vda_VerifyDataArea_ver2(&handle, &p, result, &t.v2, &tree, nodes, 1);
                EXPECT_EQ(e, 0);
                ++total;
                restored[version - 1] += overlap(string.area, value) >= 0.85;
                ext_FreeResult(result);
            }
    }
    std::printf("restored to the value box: version 1 %d of %d, version 2 %d of %d\n", restored[0], total / 2,
                restored[1], total / 2);
    // total counts both versions, so each has total / 2 cases: two resolutions by three lines, 6.
    // The condition then reads restored * 10 >= 54, which five hits (50) miss; with this number of
    // cases all six have to be restored.
    EXPECT_GE(restored[0] * 10, total / 2 * 9) << "version 1 (lattice matching)";
    EXPECT_GE(restored[1] * 10, total / 2 * 9) << "version 2 (the d1dc matcher)";
}

} // namespace

namespace {

// The page as a 24-bit DIB of its grey pixels.
std::vector<uint8_t> colourDib(const qv::pagegen::Page& page) {
    // Rows of a DIB are padded to a multiple of four bytes. A width of 101 pixels needs 303 bytes
    // and gets 304. Callers point a page record into the returned buffer, so it has to outlive the
    // calls that use the record.
    const int rowBytes = (page.width * 3 + 3) & ~3;
    std::vector<uint8_t> block(40 + size_t(rowBytes) * size_t(page.height), 0);
    auto& h = *reinterpret_cast<BITMAPINFOHEADER*>(block.data());
    h.biSize = 40;
    h.biWidth = page.width;
    h.biHeight = page.height;
    h.biPlanes = 1;
    h.biBitCount = 24;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            const uint8_t g = page.grey[size_t(y) * size_t(page.width) + size_t(x)];
            // A positive height means the rows are stored bottom-up, so page row 0 goes to the
            // last row of the buffer. The pixels begin right after the 40-byte header, since a
            // 24-bit DIB written this way has no colour table.
            uint8_t* px = block.data() + 40 + size_t(page.height - 1 - y) * size_t(rowBytes) + size_t(x) * 3;
            px[0] = px[1] = px[2] = g;
        }
    return block;
}

TEST_F(FormLinesTest, ResultMakingReadsTheCharactersInPageCoordinates) {
    for (int dpi : {200, 300, 400})
        for (bool colour : {false, true}) {
            SCOPED_TRACE(testing::Message() << dpi << " dpi" << (colour ? ", colour" : ", 1-bit"));
            FormLines form(dpi, kEstimate);
            ASSERT_TRUE(form.error.empty()) << form.error;
            // Declared outside the condition because the page record points into it until the end
            // of the pass; inside the if it would be gone before the page is read.
            std::vector<uint8_t> block;
            if (colour) {
                // Colour pages have to be binarised first, so that case is left out when no
                // binariser is bound. Nothing has been allocated for the result yet, so the pass
                // can be left here.
                if (!ext_BinarisersBound()) continue;
                block = colourDib(form.page);
                form.record.bitmapInfo = reinterpret_cast<BITMAPINFO*>(block.data());
            }
            VUMOOCR_RECOGNIZE_PARAM p = recognizeParam();
            VUMOOCR_BITMAP* handle = &form.record;
            VUMOOCR_LAYOUT_STRUCTURE* result = nullptr;
            ASSERT_EQ(ext_MakeResult(&handle, &p, &result, nullptr, 0, 0), 0);
            size_t errors = 0, total = 0;
            for (size_t l = 0; l < kEstimate.size(); ++l) {
                const std::vector<uint16_t> truth = truthCodes(kEstimate[l]);
                errors += distance(codesIn(result, form.box(l), dpi / 20), truth);
                total += truth.size();
            }
            const double accuracy = 1.0 - double(errors) / double(total);
            std::printf("result making, %d dpi %s: %.3f of the truth read right in their lines\n", dpi,
                        colour ? "colour" : "1-bit", accuracy);
            // Stricter than the limit for the text-block reading: of 34 truth codes one may be
            // wrong (0.971), two give 0.941 and fail.
            EXPECT_GE(accuracy, 0.97);
            // The older text-block reading on the result's text image, at the page's scale.
            if (!colour) {
                VUMOOCR_LAYOUT_STRUCTURE* blocks = nullptr;
                ASSERT_EQ(ext_Segment4Text(0, &handle, &p, &blocks, 10), 0);
                // Starts as an empty, zeroed result for the call to fill. It comes from GR_CALLOC,
                // not from new or the stack, because ext_FreeResult gets it at the end.
                VUMOOCR_LAYOUT_STRUCTURE* older =
                    static_cast<VUMOOCR_LAYOUT_STRUCTURE*>(GR_CALLOC(1, sizeof(VUMOOCR_LAYOUT_STRUCTURE)));
                TEXT_IMAGE_INFO info{};
                info.expansion = 1;
                VUMOOCR_IMAGE image = *blocks->textImage;
                // The text image is taken from blocks, so blocks is released only after this
                // reading and its checks are done.
                ASSERT_EQ(ext_OcrCharacter(&image, &p, &info, &older, 1), 0);
                size_t placed = 0, readableCount = 0;
                for (size_t l = 0; l < kEstimate.size(); ++l)
                    placed += codesIn(older, form.box(l), dpi / 20).size();
                for (uint32_t i = 0; i < older->charCount; ++i)
                    readableCount += readable(older->chars[i]->code);
                EXPECT_GE(readableCount, total * 9 / 10);
                EXPECT_EQ(placed, readableCount);
                ext_FreeResult(older);
                ext_FreeResult(blocks);
            }
            ext_FreeResult(result);
        }
}

} // namespace

namespace {

// An estimate-like form of ten keywords: eight amounts, an issue date and the issuing company.
TEST_F(FormLinesTest, TheKeywordListFindsEachLabelAndItsValue) {
    // What is expected differs by class: amounts are compared without their commas, "12,345円"
    // giving 12345, whereas the date keeps 年, 月 and 日. For the company the value is 株式会社 alone,
    // the word given in its options, not the full name on the line.
    struct Keyword {
        std::string label, line, value; // the value line's readable characters
        std::string options;            // class and segmentation lines
    };
    const std::string amount = "num10\n0\n";
    const std::vector<Keyword> keywords = {
        {"合計", "合計 12,345円", "12345", amount},
        {"小計", "小計 11,223円", "11223", amount},
        {"消費税", "消費税 1,122円", "1122", amount},
        {"送料", "送料 800円", "800", amount},
        {"手数料", "手数料 330円", "330", amount},
        {"値引額", "値引額 2,500円", "2500", amount},
        {"預り金", "預り金 50,000円", "50000", amount},
        {"残高", "残高 37,655円", "37655", amount},
        // A date and a company are the characters their segmentation words describe.
        {"発行日", "発行日 2024年5月10日", "2024年5月10日", "num11\ndat11\n1V\n*年*月*日\n"},
        {"発行元", "発行元 株式会社青葉商事", "株式会社", "1W\n株式会社\n"},
    };
    std::string list = std::to_string(keywords.size()) + "\n";
    std::vector<std::string> lines;
    for (const Keyword& k : keywords) {
        // One block per keyword after the count in the first line. For 合計 the lines are "k 合計",
        // R4, num10, 0, 1, 合計, 0, 0: the options sit in the middle and bring their own line
        // breaks, so an options string has to end with one.
        list += "k " + k.label + "\nR4\n" + k.options + "1\n" + k.label + "\n0\n0\n";
        lines.push_back(k.line);
    }
    const std::string dir = qv::testing::makeTempDir("formlineslist");
    FILE* f = std::fopen((dir + "/mitsumori_keyword.txt").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    for (uint16_t c : qv::pagegen::cp932Codes(list)) {
        if (c > 0xFF) std::fputc(c >> 8, f);
        std::fputc(c & 0xFF, f);
    }
    // Closing the file writes out what is still buffered, so it has to come before the entry opens
    // the list.
    std::fclose(f);
    setenv("GLYPHREAD_FORM_DATA_DIR", dir.c_str(), 1);
    size_t right = 0, total = 0;
    for (int dpi : {300, 400}) {
        SCOPED_TRACE(dpi);
        qv::pagegen::PageLayout layout = FormLines::layoutOf(dpi, lines);
        // The page gets a height of six inches for its ten lines. This has to be set on the
        // layout, before FormLines renders it; the check on the number of lines below notices when
        // a line is missing.
        layout.heightPx = dpi * 6;
        FormLines form(layout);
        ASSERT_TRUE(form.error.empty()) << form.error;
        ASSERT_EQ(form.page.lines.size(), lines.size());
        if (!ext_BinarisersBound()) GTEST_SKIP() << "colour pages need the binariser";
        std::vector<uint8_t> block = colourDib(form.page);
        form.record.bitmapInfo = reinterpret_cast<BITMAPINFO*>(block.data());
        VUMOOCR_RECOGNIZE_PARAM p = recognizeParam();
        VUMOOCR_BITMAP* handle = &form.record;
        VUMOOCR_LAYOUT_STRUCTURE* result = nullptr;
        ASSERT_EQ(vumo_ocr_extract_keyword(&handle, &p, &result), 0);
        ASSERT_NE(result, nullptr);
        // Per keyword an item line and a value line, in list order.
        std::vector<std::vector<uint16_t>> values;
        uint32_t items = 0;
        for (uint32_t i = 0; i < result->domainCount; ++i) {
            const tagDomainColor* d = result->domains[i];
            items += d->kind == 8;
            if (d->kind != 9) continue;
            // A value line gets its entry even when nothing readable is on it. Dropping empty ones
            // would shift the later values against the keywords, as values[k] is compared with
            // keyword k.
            values.emplace_back();
            for (uint32_t k = 0; k < d->charCount; ++k)
                if (readable(d->chars[k]->code)) values.back().push_back(folded(d->chars[k]->code));
        }
        EXPECT_EQ(items, keywords.size());
        // Fatal, unlike the check on the items, because the loop below indexes values by keyword.
        ASSERT_EQ(values.size(), keywords.size());
        for (size_t k = 0; k < keywords.size(); ++k) {
            std::vector<uint16_t> truth;
            // The collected values are folded already and are compared with plain equality, so the
            // truth has to be folded in the same way.
            for (uint16_t c : truthCodes(keywords[k].value))
                truth.push_back(folded(c));
            right += values[k] == truth;
            ++total;
            if (values[k] != truth) {
                std::printf("%d dpi, %s: read", dpi, keywords[k].label.c_str());
                for (uint16_t c : values[k])
                    std::printf(" %04x", c);
                std::printf("\n");
            }
        }
        ext_FreeResult(result);
    }
    unsetenv("GLYPHREAD_FORM_DATA_DIR");
    std::printf("keyword list of ten keywords: %zu of %zu values read right\n", right, total);
    // Two pages of ten keywords give 20 values, so the condition needs right * 100 >= 1900: one
    // value may be wrong. Wrong ones have been printed above as hexadecimal codes.
    EXPECT_GE(right * 100, total * 95);
}

} // namespace

namespace {

// The labels of the page lines as item nodes 10 + k of a version-1 template and their amounts as
// data nodes 20 + k of digits; the answer tree holds the truth boxes of both.
struct EvaluationForm {
    std::vector<std::string> labels;
    std::vector<std::string> texts;
    std::vector<char*> textPointers;
    std::string star = "*";
    uint8_t digits = 1;
    VUMOOCR_REGULAR_EXP element{};
    VUMOOCR_HIER_REGULAR_EXP exp{};
    std::deque<MetaLogicalString> strings;
    std::deque<MetaLogicalString*> stringPointers;
    std::deque<MetaLogicalNode> nodes;
    std::vector<MetaLogicalNode*> nodeTable;
    VUMOOCR_KEYWORD tmpl{};
    std::deque<VUMOOCR_LOGICAL_STRING> answerStrings;
    std::deque<VUMOOCR_LOGICAL_STRING*> answerStringPointers;
    std::deque<VUMOOCR_LOGICAL_CANDIDATE> candidates;
    std::deque<VUMOOCR_LOGICAL_CANDIDATE*> candidatePointers;
    std::deque<VUMOOCR_LOGICAL_NODE> answerNodes;
    std::vector<VUMOOCR_LOGICAL_NODE*> answerTable;
    VUMOOCR_LOGICAL_TREE answer{};

    explicit EvaluationForm(const std::vector<std::string>& l) : labels(l) {
        element.pattern = star.data();
        element.categories = &digits;
        element.categoryCount = 1;
        element.minimum = 1;
        element.maximum = 10;
        // One pattern serves all data nodes: the star with one category and 1 to 10 repetitions.
        // element and digits are members because the template keeps pointing at them.
        exp = {&element, 1};
        for (const std::string& label : labels) {
            std::string s;
            for (uint16_t c : qv::pagegen::cp932Codes(label)) {
                if (c > 0xFF) s.push_back(char(c >> 8));
                s.push_back(char(c & 0xFF));
            }
            texts.push_back(s);
        }
        // A loop of its own, after texts is complete. Growing the vector would move the strings,
        // and short ones usually hold their characters inside the string object, so pointers taken
        // earlier would dangle.
        for (std::string& t : texts)
            textPointers.push_back(t.data());
        for (size_t k = 0; k < labels.size(); ++k) {
            MetaLogicalString& item = strings.emplace_back();
            item.flag = 0x0A | 0x10;
            item.itemCands = &textPointers[k];
            item.itemCandCount = 1;
            MetaLogicalNode& itemNode = nodes.emplace_back();
            itemNode.nodeType = 0;
            // Item and data nodes are told apart by ids as well as by type: four labels give 10 to
            // 13 for the labels and 20 to 23 for the amounts. Beyond ten labels the two ranges
            // would run into each other.
            itemNode.id = int32_t(10 + k);
            // emplace_back returns the new slot in the deque, and the address of that slot serves
            // as a pointer table with one entry. This works because the slot stays where it is
            // when later ones are added.
            itemNode.strings = &stringPointers.emplace_back(&item);
            itemNode.stringCount = 1;
            MetaLogicalString& data = strings.emplace_back();
            data.flag = 0; // free text: neither one cell nor the cell modes
            data.dataCands = &exp;
            data.dataCandCount = 1;
            MetaLogicalNode& dataNode = nodes.emplace_back();
            dataNode.nodeType = 1;
            dataNode.id = int32_t(20 + k);
            dataNode.strings = &stringPointers.emplace_back(&data);
            dataNode.stringCount = 1;
        }
        // The table is built once all nodes exist, and tmpl takes its address after the last
        // push_back. Its order is label, amount, label, amount, line by line.
        for (MetaLogicalNode& n : nodes)
            nodeTable.push_back(&n);
        tmpl.nodes = nodeTable.data();
        tmpl.nodeCount = int32_t(nodeTable.size());
    }
    // Adds one node with one candidate that holds one string with the given box. In the answer
    // tree the box hangs below a candidate, whereas the tree that comes back from the evaluation
    // is read through node->strings.
    void answerNode(uint32_t type, int32_t id, const VUMOOCR_AREA& area) {
        VUMOOCR_LOGICAL_STRING& s = answerStrings.emplace_back();
        s.areaFlag = 1;
        s.area = area;
        VUMOOCR_LOGICAL_CANDIDATE& c = candidates.emplace_back();
        c.strings = &answerStringPointers.emplace_back(&s);
        c.stringCount = 1;
        VUMOOCR_LOGICAL_NODE& n = answerNodes.emplace_back();
        n.nodeType = type;
        n.metaNodeId = id;
        n.candidates = &candidatePointers.emplace_back(&c);
        n.candidateCount = 1;
        answerTable.push_back(&n);
        // Taken again after each addition, since push_back may have moved the table.
        answer.nodes = answerTable.data();
        answer.nodeCount = int32_t(answerTable.size());
    }
};

TEST_F(FormLinesTest, WordEvaluationFindsTheTruthLabelsAndAmounts) {
    const std::vector<std::string> labels = {"合計", "小計", "消費税", "送料"};
    const std::vector<std::string> lines = {"合計 12345", "小計 11223", "消費税 1122", "送料 800"};
    FormLines form(300, lines);
    ASSERT_TRUE(form.error.empty()) << form.error;
    VUMOOCR_RECOGNIZE_PARAM p = recognizeParam();
    VUMOOCR_BITMAP* handle = &form.record;
    VUMOOCR_LAYOUT_STRUCTURE* result = nullptr;
    ASSERT_EQ(ext_Segment4Text(0, &handle, &p, &result, 10), 0);
    // The truth boxes: the label's characters and the digits read on each line.
    EvaluationForm f(labels);
    std::vector<VUMOOCR_AREA> labelBoxes, valueBoxes;
    for (size_t l = 0; l < lines.size(); ++l) {
        const VUMOOCR_AREA box = form.box(l);
        VUMOOCR_AREA label{0xFFFF, 0xFFFF, 0, 0}, value{0xFFFF, 0xFFFF, 0, 0};
        for (uint32_t i = 0; i < result->charCount; ++i) {
            const tagCharColor* c = result->chars[i];
            const int cy = (c->imageArea.top + c->imageArea.bottom) / 2;
            if (!readable(c->code) || cy < box.top || cy > box.bottom) continue;
            const bool digit = folded(c->code) >= '0' && folded(c->code) <= '9';
            // Digits go to the value box and all other readable characters of the line to the
            // label box, which is why the lines of this test have no comma and no 円: either would
            // stretch the label box over the amount.
            VUMOOCR_AREA& b = digit ? value : label;
            b = {std::min(b.left, c->imageArea.left), std::min(b.top, c->imageArea.top),
                 std::max(b.right, c->imageArea.right), std::max(b.bottom, c->imageArea.bottom)};
        }
        labelBoxes.push_back(label);
        valueBoxes.push_back(value);
        // The ids have to agree with those the constructor gave the template's nodes, 10 + l for
        // the label and 20 + l for the amount.
        f.answerNode(0, int32_t(10 + l), label);
        f.answerNode(1, int32_t(20 + l), value);
    }
    VUMOOCR_EVALUATE_PARAM request{&p, 0, {0, 0}};
    VUMOOCR_LOGICAL_TREE* tree = nullptr;
    ASSERT_EQ(ewe_ExtractWordEvaluate(&handle, &request, result, &f.tmpl, &f.answer, &tree), 0);
    ASSERT_NE(tree, nullptr);
    size_t found = 0;
    for (size_t l = 0; l < lines.size(); ++l)
        for (uint32_t type : {0u, 1u}) {
            const int32_t id = int32_t((type ? 20 : 10) + l);
            const VUMOOCR_AREA& truth = type ? valueBoxes[l] : labelBoxes[l];
            bool hit = false;
            // The tree may be in any order and hold several nodes for one id; one of them with the
            // right type, the right id and an overlap of at least 0.8 is enough, and the search
            // ends there.
            for (int32_t n = 0; n < tree->nodeCount && !hit; ++n) {
                const VUMOOCR_LOGICAL_NODE* node = tree->nodes[n];
                hit = node->nodeType == type && node->metaNodeId == id && node->strings &&
                      overlap(node->strings[0]->area, truth) >= 0.8;
            }
            found += hit;
        }
    std::printf("word evaluation: %zu of %zu truth labels and amounts found as nodes\n", found,
                2 * lines.size());
    // Four lines give 8 targets, so found * 100 has to reach 760. Seven make 700, so all eight
    // have to be found.
    EXPECT_GE(found * 100, 2 * lines.size() * 95);
    std::vector<VUMOOCR_LOGICAL_STRING*> strings;
    for (int32_t i = 0; i < tree->nodeCount; ++i)
        strings.push_back(tree->nodes[i]->strings[0]);
    // The nodes' strings are also entered in the tree's own table before the tree is released. The
    // table comes from the engine's allocator, and its extra slot keeps the size above zero for a
    // tree without nodes. freeLogicalTree releases the contents; the tree structure itself goes
    // with GR_FREE.
    tree->strings = static_cast<VUMOOCR_LOGICAL_STRING**>(GR_CALLOC(strings.size() + 1, sizeof(void*)));
    std::copy(strings.begin(), strings.end(), tree->strings);
    tree->stringCount = uint32_t(strings.size());
    freeLogicalTree(tree);
    GR_FREE(tree);
    ext_FreeResult(result);
}

} // namespace

namespace {

TEST_F(FormLinesTest, DefinitionsAreFoundAfterEitherRecognition) {
    const std::string dir = qv::testing::makeTempDir("formlinesrecog");
    writeDefinitions(dir, "definitions.txt");
    FormLines form(300, kEstimate);
    ASSERT_TRUE(form.error.empty()) << form.error;
    VUMOOCR_RECOGNIZE_PARAM p = recognizeParam();
    VUMOOCR_BITMAP* handle = &form.record;
    // Result making only, layout-structure recognition only, and both.
    for (int32_t choice : {0, 1, 2}) {
        SCOPED_TRACE(choice);
        EXT_KEYWORD* groups = nullptr;
        int32_t count = 0;
        // Read again for each choice, so that the findings counted below come from this call and
        // not from the recognition tried before.
        ASSERT_EQ(ext_ReadExtractWord((dir + "/definitions.txt").c_str(), &groups, &count), 0);
        EXPECT_EQ(vumo_ocr_recog_extract_word(&handle, &p, groups, count, choice), 0);
        // The call may change the flags while it works but has to put them back, because the same
        // parameter block goes into the next pass.
        EXPECT_EQ(p.flags, 0xFu) << "the layout bit is set for the one call only";
        ASSERT_EQ(count, 1);
        EXPECT_GE(groups[0].items[0].extractCount, 1u) << "the label";
        EXPECT_GE(groups[0].datas[0].extractCount, 1u) << "the amount";
        // Unlike ext_free_char_info, this call takes the item and data arrays of one group. One
        // call is enough because the count was asserted to be 1.
        ext_FreeCharInfo(groups[0].items, groups[0].itemCount, groups[0].datas, groups[0].dataCount);
        ext_FreeKeyWord(groups, count);
    }
}

} // namespace

namespace {

TEST_F(FormLinesTest, ATwoCharacterItemReadInOrderMatchesFully) {
    FormLines form(300, kEstimate);
    ASSERT_TRUE(form.error.empty()) << form.error;
    VUMOOCR_RECOGNIZE_PARAM p = recognizeParam();
    VUMOOCR_BITMAP* handle = &form.record;
    VUMOOCR_LAYOUT_STRUCTURE* result = nullptr;
    ASSERT_EQ(ext_Segment4Text(0, &handle, &p, &result, 10), 0);
    // The label 合計 of the second line: its first two characters.
    const VUMOOCR_AREA line = form.box(1);
    std::vector<const tagCharColor*> label;
    // The characters are taken in the order of the result, without sorting, and the rectangle
    // below uses the left edge of the first and the right edge of the second. It is therefore a
    // valid box only if the result lists the line from left to right.
    for (uint32_t i = 0; i < result->charCount && label.size() < 2; ++i) {
        const tagCharColor* c = result->chars[i];
        const int cy = (c->imageArea.top + c->imageArea.bottom) / 2;
        if (readable(c->code) && cy >= line.top && cy <= line.bottom) label.push_back(c);
    }
    ASSERT_EQ(label.size(), 2u);
    const VUMOOCR_AREA rect{
        label[0]->imageArea.left, std::min(label[0]->imageArea.top, label[1]->imageArea.top),
        label[1]->imageArea.right, std::max(label[0]->imageArea.bottom, label[1]->imageArea.bottom)};
    std::string item;
    // Both characters have two-byte codes, so the bytes are split without the test for single-byte
    // codes used elsewhere.
    for (uint16_t c : qv::pagegen::cp932Codes("合計")) {
        item.push_back(char(c >> 8));
        item.push_back(char(c & 0xFF));
    }
    for (int32_t restricted : {0, 1}) {
        SCOPED_TRACE(restricted);
        VDA_CORRESPOND_TABLE* tables = nullptr;
        int32_t count = 0;
        VUMOOCR_IMAGE image = *result->textImage;
        ASSERT_EQ(matching_area_item(&image, &p, &rect, nullptr, 0, item.c_str(), 0, 1, &tables, &count,
                                     restricted),
                  0);
        ASSERT_EQ(count, 1);
        // Scores run in thousandths here, 1000 being the full match expected when the item is
        // compared with its own printed label, with the restriction on as well as off.
        EXPECT_EQ(tables[0].patternScore, 1000u);
        EXPECT_EQ(tables[0].densityScore, 1000u);
        vda_FreeCorrespondTable(tables, count);
    }
    ext_FreeResult(result);
}

} // namespace

namespace {

// Ink over the rectangle of the page's bottom-up 1-bit DIB.
void inkRect(FormLines& form, int x0, int y0, int x1, int y1) {
    // Rows of a 1-bit DIB are padded to 32 bits: 100 pixels take 16 bytes. The pixels start at
    // byte 48, after the 40-byte header and two colour entries of four bytes. The highest bit is
    // the leftmost pixel, so x = 10 is bit 0x20 of byte 1. Both corners are inclusive and have to
    // lie on the page, as nothing is clipped.
    const int rowBytes = ((form.page.width + 31) / 32) * 4;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            form.block[48 + size_t(form.page.height - 1 - y) * size_t(rowBytes) + size_t(x / 8)] |=
                uint8_t(0x80 >> (x % 8));
}

TEST_F(FormLinesTest, SimilaritiesOfReadCharactersToRestrictedPositions) {
    FormLines form(300, kEstimate);
    ASSERT_TRUE(form.error.empty()) << form.error;
    // A struck-out mark right of the amount: a rule three pixels thick, which the recogniser rejects
    // (too thin a cell to be a character) rather than failing on.
    const VUMOOCR_AREA line = form.box(1);
    const VUMOOCR_AREA rule{uint16_t(line.right + 60), uint16_t((line.top + line.bottom) / 2),
                            uint16_t(line.right + 120), uint16_t((line.top + line.bottom) / 2 + 2)};
    // The mark is drawn before the page is read, so that it is also in the text image the later
    // calls work on.
    inkRect(form, rule.left, rule.top, rule.right, rule.bottom);
    VUMOOCR_RECOGNIZE_PARAM p = recognizeParam();
    VUMOOCR_BITMAP* handle = &form.record;
    VUMOOCR_LAYOUT_STRUCTURE* result = nullptr;
    ASSERT_EQ(ext_Segment4Text(0, &handle, &p, &result, 10), 0);
    // The half-width 1 of 12,345 on the second line.
    tagCharColor one{};
    for (uint32_t i = 0; i < result->charCount; ++i) {
        const tagCharColor* c = result->chars[i];
        const int cy = (c->imageArea.top + c->imageArea.bottom) / 2;
        // Compared without folding: the case below is a half-width reading at a position that
        // allows the full-width form, so a full-width 1 would not do. The character is copied, and
        // if none is found the copy keeps code 0, which the assertion after the loop reports.
        if (c->code == '1' && cy >= line.top && cy <= line.bottom) {
            one = *c;
            break;
        }
    }
    ASSERT_EQ(one.code, '1');
    tagCharColor mark{};
    // The mark is given a code and the rule's box by hand, since it stands for a character at a
    // place where the recogniser has none to offer.
    mark.code = '-';
    mark.imageArea = rule;
    mark.recogArea = rule;
    VUMOOCR_IMAGE image = *result->textImage;
    tagCharColor reread{};
    ASSERT_EQ(vda_ocr_char3(&image, &rule, &p, &reread, nullptr, 0), 0) << "a reading, not an error word";
    // Success and rejection are separate answers: the return value is 0 while the code is one of
    // the top values from 0xFFFD up.
    EXPECT_GE(reread.code, 0xFFFD) << "the mark's cell is rejected";
    tagCharColor* chars[2] = {&one, &mark};
    // Positions: the full-width one only, the digits, and no restriction.
    uint16_t fullOne = 0x8250;
    std::vector<uint16_t> digits;
    for (uint16_t d = 0; d < 10; ++d) {
        digits.push_back(uint16_t('0' + d));
        digits.push_back(uint16_t(0x824F + d));
    }
    // Codes and counts belong together by index, and each index is one row of the table that comes
    // back; its columns are the two characters. A null list with count 0 leaves the position
    // unrestricted. So d1dc[1][0] is the digit 1 at the position that takes any digit.
    uint16_t* codes[3] = {&fullOne, digits.data(), nullptr};
    uint32_t counts[3] = {1, uint32_t(digits.size()), 0};
    double** d1dc = nullptr;
    const VUMOOCR_AREA all{0, 0, uint16_t(form.page.width - 1), uint16_t(form.page.height - 1)};
    const int32_t e = vda_make_d1dc(&image, &p, chars, 2, nullptr, 0, codes, counts, 3, all, &d1dc);
    ASSERT_EQ(e, 0);
    ASSERT_NE(d1dc, nullptr);
    EXPECT_EQ(d1dc[0][0], 1.0) << "a half-width character where its full-width form is allowed";
    EXPECT_EQ(d1dc[1][0], 1.0);
    EXPECT_EQ(d1dc[0][1], 0.0) << "a rejected cell at a restricted position";
    EXPECT_EQ(d1dc[1][1], 0.0) << "a rejected cell at a restricted position";
    EXPECT_EQ(d1dc[2][0], 1.0);
    EXPECT_EQ(d1dc[2][1], 1.0) << "an unrestricted position takes any character";
    // The table is released with the number of positions, its rows, not with the number of
    // characters.
    vda_FreeD1dc(d1dc, 3);
    ext_FreeResult(result);
}

} // namespace

namespace {

// The text as cp932 bytes, lead byte first, for keyword fields that take a plain char pointer.
std::string sjisOf(const std::string& utf8) {
    std::string s;
    for (uint16_t c : qv::pagegen::cp932Codes(utf8)) {
        if (c > 0xFF) s.push_back(char(c >> 8));
        s.push_back(char(c & 0xFF));
    }
    return s;
}

// Labels with one character broken apart, as a worn print leaves it: the character's last fifth
// stands apart as a sliver that the page reading takes for a character of its own, so that the
// layout checks drop the label's occurrence and verification reads the row again against the label.
TEST_F(FormLinesTest, VerificationRestoresLabelsWithOneBrokenCharacter) {
    const std::vector<std::string> labels = {"請求金額", "口座番号", "受付番号", "合計金額",
                                             "消費税額", "振込期限", "支払方法"};
    const std::vector<std::string> values = {" 4567890", " 1234567",  " 90817263", " 12345",
                                             " 1122",    " 20240531", " 3"};
    std::vector<std::string> lines;
    for (size_t i = 0; i < labels.size(); ++i)
        lines.push_back(labels[i] + values[i]);
    std::vector<std::string> texts;
    for (const auto& l : labels)
        texts.push_back(sjisOf(l));
    size_t restored = 0, plain = 0, total = 0;
    // The sliver's distance from the rest of its character, at 12 pt.
    for (auto [dpi, gap] : {std::pair{300, 14}, std::pair{400, 18}}) {
        FormLines form(dpi, lines, 12, std::vector<int>(lines.size(), 1), gap, 0.8);
        ASSERT_TRUE(form.error.empty()) << form.error;
        ASSERT_EQ(form.page.lines.size(), lines.size());
        // Kind 0 runs the plain item pipeline, any other kind the verifying one.
        for (int32_t kind : {0, 1}) {
            SCOPED_TRACE(testing::Message() << dpi << " dpi, kind " << kind);
            VUMOOCR_RECOGNIZE_PARAM p = recognizeParam();
            VUMOOCR_BITMAP* handle = &form.record;
            VUMOOCR_LAYOUT_STRUCTURE* result = nullptr;
            ASSERT_EQ(ext_Segment4Text(0, &handle, &p, &result, 10), 0);
            std::vector<EXT_ITEM_DEF> defs(labels.size());
            std::vector<EXT_ITEM_DEF*> pointers;
            // defs has its full size from the start, so the pointers to its elements stay valid.
            // The keywords point into texts, which for the same reason must not change while the
            // definitions are in use.
            for (size_t i = 0; i < labels.size(); ++i) {
                defs[i] = EXT_ITEM_DEF{};
                defs[i].keyword = texts[i].data();
                defs[i].clique_rate = 500;
                defs[i].answer_rate = 500;
                defs[i].kind = kind;
                pointers.push_back(&defs[i]);
            }
            const uint32_t before = result->charCount;
            ASSERT_EQ(
                extract_items_all(&handle, &p, result, nullptr, pointers.data(), int32_t(pointers.size()), 0),
                0);
            // The extraction reads rows again but must not add characters to the result or remove
            // any.
            EXPECT_EQ(result->charCount, before);
            for (size_t i = 0; i < labels.size(); ++i) {
                // Whole: every keyword character matched, on the label's line, from its left edge.
                const VUMOOCR_AREA line = form.box(i);
                // The occurrences are stored as the larger extended records here, so they have to
                // be stepped through with that type, and they are released below with the function
                // belonging to it.
                auto* self = reinterpret_cast<EXT_EX_EXTRACT_INFO*>(defs[i].extracts);
                bool whole = false;
                for (uint32_t e = 0; e < defs[i].extractCount && !whole; ++e) {
                    const VUMOOCR_AREA& a = self[e].area;
                    const int cy = (a.top + a.bottom) / 2;
                    // The rate must be exactly 1, so one unmatched character is enough to fail.
                    // The check on the left edge excludes an occurrence that begins at the second
                    // character of the label or later.
                    whole = self[e].rate == 1.0f && cy >= line.top && cy <= line.bottom &&
                            a.left <= line.left + dpi / 20;
                }
                (kind ? restored : plain) += whole;
                // Only the verifying pass is counted, two resolutions by seven labels, so total is
                // 14 and thirteen whole labels are needed below. plain comes from the same number
                // of labels and can be compared with restored directly.
                total += kind != 0;
                ewe_FreeExExtractInfo(self, defs[i].extractCount);
            }
            ext_FreeResult(result);
        }
    }
    std::printf(
        "labels with one broken character read whole: verified %zu of %zu, without verification %zu\n",
        restored, total, plain);
    EXPECT_GE(restored * 10, total * 9);
    // If the plain pipeline did as well, the broken characters would not have disturbed it, and
    // the limit above would say nothing about verification.
    EXPECT_GT(restored, plain) << "the fixture reaches verification";
}

} // namespace

namespace {

// A label line set in italics so slanted that the upright reading misses its label: light extraction
// with the slant code's page holder measures the slant, reads the line again upright and finds it;
// without slant correction (marks only, no treatment, or the exported entry) it stays missed.
TEST_F(FormLinesTest, TheSlantStepReadsASlantedLabelLineAgainWithTheHolder) {
    const std::string dir = qv::testing::makeTempDir("formlinesslant");
    writeDefinitions(dir, "slant.txt");
    for (double shear : {25.0, 30.0}) {
        SCOPED_TRACE(shear);
        FormLines form(300, {"合計 12,345円"}, 12, {}, 0, 0.5, shear);
        ASSERT_TRUE(form.error.empty()) << form.error;
        // The slant code's page holder: the same page as a 24-bit DIB and a DIB section of it.
        std::vector<uint8_t> dib = colourDib(form.page);
        BITMAPINFO info{};
        info.bmiHeader = *reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
        void* section = nullptr;
        HBITMAP bitmap = CreateDIBSection(nullptr, &info, 0, &section, nullptr, 0);
        ASSERT_NE(section, nullptr);
        // CreateDIBSection allocates pixel memory of its own, so the page is copied in. Both
        // buffers come from the same header and thus have the same padded, bottom-up rows; the
        // copy leaves out the 40-byte header.
        std::memcpy(section, dib.data() + 40, dib.size() - 40);
        VUMOOCR_BITMAP holder{};
        holder.size = sizeof holder;
        holder.bitmapInfo = reinterpret_cast<BITMAPINFO*>(dib.data());
        holder.resolution = 300;
        holder.area = {0, 0, uint16_t(form.page.width - 1), uint16_t(form.page.height - 1)};
        // The sheared line's bounding box.
        VUMOOCR_AREA line{0xFFFF, 0xFFFF, 0, 0};
        // All four corners are needed because the line is a sheared shape: its outermost points
        // are not simply the first and the last corner.
        for (const auto& c : form.page.lines[0].corners)
            line = {std::min(line.left, uint16_t(c[0])), std::min(line.top, uint16_t(c[1])),
                    std::max(line.right, uint16_t(c[0])), std::max(line.bottom, uint16_t(c[1]))};
        // Slant modes -1 (no treatment), 0 (marks only), 1 (marks and slant); 2 stands for the
        // exported entry.
        for (int32_t mode : {-1, 0, 1, 2}) {
            SCOPED_TRACE(mode);
            VUMOOCR_RECOGNIZE_PARAM p = recognizeParam();
            VUMOOCR_BITMAP* handle = &form.record;
            EXT_KEYWORD* groups = nullptr;
            int32_t count = 0;
            ASSERT_EQ(ext_ReadExtractWord((dir + "/slant.txt").c_str(), &groups, &count), 0);
            // The value 2 is not handed on as a slant mode; it selects the exported entry, which
            // gets neither holder nor bitmap and so has no slanted page to work from.
            ASSERT_EQ(mode == 2 ? vumo_ocr_extract_word_light(&handle, &p, groups, count)
                                : extract_word_light(&handle, &p, groups, count, &holder, 1, nullptr, bitmap,
                                                     0, mode, 10),
                      0);
            const EXT_ITEM_DEF& label = groups[0].items[0];
            if (mode == 1) {
                ASSERT_GE(label.extractCount, 1u) << "the label read again upright";
                for (uint32_t k = 0; k < label.extractCount; ++k) {
                    const VUMOOCR_AREA& a = label.extracts[k].area;
                    EXPECT_EQ(label.extracts[k].rate, 1.0f);
                    // The occurrence was read on an upright copy of the line, so these checks make
                    // sure that its box came back to page coordinates: the centre within the
                    // sheared line, the sides with at most 4 pixels beyond it.
                    EXPECT_GE((a.top + a.bottom) / 2, line.top);
                    EXPECT_LE((a.top + a.bottom) / 2, line.bottom);
                    EXPECT_GE(a.left + 4, line.left);
                    EXPECT_LE(a.right, line.right + 4);
                }
            } else {
                EXPECT_EQ(label.extractCount, 0u) << "the slanted label is not read upright";
            }
            ext_free_char_info(groups, count);
            ext_FreeKeyWord(groups, count);
        }
        // The bitmap is shared by the four modes and owns the memory behind section, so it goes
        // only after the last of them.
        DeleteObject(bitmap);
    }
}

} // namespace

namespace {

// A page of 1,500 segmented characters or more is searched as read by text blocks alone: the result
// is not completed by result making, so the items' label options stay as they were; a thin page is
// completed and every item gets label option 1.
TEST_F(FormLinesTest, AFullPageIsSearchedWithoutResultMaking) {
    const std::string dir = qv::testing::makeTempDir("formlinesfull");
    writeDefinitions(dir, "full.txt");
    const std::string filler = "御見積書の合計金額は下記のとおりです請求書番号と発行日をご確認ください";
    std::vector<std::string> lines = {"合計 12,345円"};
    // Each Japanese character takes three bytes in UTF-8, so a multiple of 3 cuts between
    // characters. The filler has 35 of them and the tail adds 0 to 6, which makes 1,750 + 147 over
    // the fifty lines, far enough above 1,500 to allow for some that are merged or lost.
    for (int i = 0; i < 50; ++i)
        lines.push_back(filler + filler.substr(0, 3 * (i % 7)));
    qv::pagegen::PageLayout full = FormLines::layoutOf(200, lines, 9);
    full.widthPx = 200 * 8;
    full.heightPx = 200 * 11;
    full.marginInch = 0.5;
    full.lineSpacing = 1.5;
    for (bool thin : {true, false}) {
        SCOPED_TRACE(thin ? "thin page" : "full page");
        // The page record points into the page's own block: made in place.
        std::optional<FormLines> made;
        if (thin)
            made.emplace(200, kEstimate);
        else
            made.emplace(full);
        FormLines& form = *made;
        ASSERT_TRUE(form.error.empty()) << form.error;
        VUMOOCR_RECOGNIZE_PARAM p = recognizeParam();
        VUMOOCR_BITMAP* handle = &form.record;
        VUMOOCR_LAYOUT_STRUCTURE* blocks = nullptr;
        ASSERT_EQ(ext_Segment4Text(0, &handle, &p, &blocks, 10), 0);
        ASSERT_EQ(ext_DeleteEquivalentCharacter(blocks), 0);
        std::printf("%s: %u segmented characters\n", thin ? "thin page" : "full page", blocks->charCount);
        // Confirms that the two pages lie on either side of the limit, counted after equivalent
        // characters are removed. Without this a change in rendering could turn both into the same
        // case.
        EXPECT_EQ(blocks->charCount >= 1500, !thin);
        ext_FreeResult(blocks);
        EXT_KEYWORD* groups = nullptr;
        int32_t count = 0;
        ASSERT_EQ(ext_ReadExtractWord((dir + "/full.txt").c_str(), &groups, &count), 0);
        // Set to 0 so that a 1 afterwards can only have come from the call, which shows that the
        // result was completed.
        groups[0].items[0].label_option = 0;
        ASSERT_EQ(vumo_ocr_extract_word_light(&handle, &p, groups, count), 0);
        EXPECT_EQ(groups[0].items[0].label_option, thin ? 1 : 0);
        EXPECT_GE(groups[0].items[0].extractCount, 1u) << "the label on the first line";
        ext_free_char_info(groups, count);
        ext_FreeKeyWord(groups, count);
    }
}

} // namespace
