// Line cutting through a character-cutting library, with the tests' own library standing in.
// The engine runs on the full set that the text entry tests start for the program.
#include "LineCut.h"

#include "BlockTestUtil.h"
#include "LinesTestUtil.h"
#include "glyphread/Memory.h"
#include "qv/pagegen/PageGen.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr const char* kJapaneseFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// Lines of the given texts rendered at 300 dpi, each with one box over its ink as its components.
struct Page {
    qv::pagegen::Page page;
    int rowBytes = 0;
    std::vector<uint8_t> bits;
    // One array whose elements are also linked through next. It stays null if rendering fails,
    // which tests check before using it.
    TEXT_LINE* lines = nullptr;

    explicit Page(const std::vector<std::string>& texts) {
        qv::pagegen::PageLayout layout;
        layout.dpi = 300;
        layout.widthPx = 1200;
        layout.heightPx = 600;
        layout.marginInch = 0.3;
        layout.fontPt = 12;
        layout.fontFile = kJapaneseFont;
        layout.lineCount = int(texts.size());
        layout.givenLines = texts;
        layout.script = qv::pagegen::Script::Cjk;
        std::string error;
        auto p = qv::pagegen::render(layout, &error);
        EXPECT_TRUE(p) << error;
        if (!p) return;
        page = std::move(*p);
        bits = page.bits(&rowBytes);
        // Zeroed memory leaves cands null, which the test without a library relies on.
        lines = static_cast<TEXT_LINE*>(GR_CALLOC(page.lines.size(), sizeof(TEXT_LINE)));
        for (size_t i = 0; i < page.lines.size(); ++i) {
            double x1 = 1e9, y1 = 1e9, x2 = 0, y2 = 0;
            for (const auto& c : page.lines[i].corners)
                x1 = std::min(x1, c[0]), y1 = std::min(y1, c[1]), x2 = std::max(x2, c[0]),
                y2 = std::max(y2, c[1]);
            TEXT_LINE& l = lines[i];
            // The links follow the array, so the list keeps the page's order and ends in null.
            l.next = i + 1 < page.lines.size() ? &lines[i + 1] : nullptr;
            l.left = int16_t(x1), l.top = int16_t(y1), l.right = int16_t(x2), l.bottom = int16_t(y2);
            // Each line's boxes are a block of their own from the engine's allocator, because a
            // successful cut puts another array in their place.
            l.rects = static_cast<RECT_NODE*>(GR_CALLOC(1, sizeof(RECT_NODE)));
            l.rects->x = l.left, l.rects->y = l.top;
            // Both edges belong to the box, so a line from 10 to 19 is 10 pixels wide.
            l.rects->width = int16_t(l.right - l.left + 1), l.rects->height = int16_t(l.bottom - l.top + 1);
            l.count = 1;
        }
    }
    ~Page() {
        // The nodes share one allocation, so the loop releases only what hangs on them, including
        // boxes and candidates left by a cut. The array goes last, since the loop still reads next
        // from it.
        for (TEXT_LINE* l = lines; l; l = l->next) {
            GR_FREE(l->rects);
            GR_FREE(l->cands);
        }
        GR_FREE(lines);
    }
    VUMOOCR_IMAGE image() {
        VUMOOCR_IMAGE im{};
        im.resolution = 300;
        im.rowBytes = uint16_t(rowBytes);
        im.rows = uint16_t(page.height);
        im.bits = bits.data();
        im.area = {0, 0, uint16_t(page.width - 1), uint16_t(page.height - 1)};
        return im;
    }
    // Direction 1 stands for rows and 2 for vertical lines. The sub-engine parameters are set from
    // the same image and parameters that the cut then receives.
    int32_t cut(int32_t direction, LEGACY_LINECUT_RECORD* record, uint32_t* code) {
        VUMOOCR_PARAM param{};
        param.category = 0xFFFFF;
        VUMOOCR_IMAGE im = image();
        VUMOOCR_SUBENGINE_PARAM sub{};
        vumo_ocr_set_sub_engine_parameters(&im, &param, &sub, nullptr, 0);
        return vumo_ocr_cut_and_recog(lines, direction, bits.data(), page.width, page.height, rowBytes, im,
                                      param, &sub, record, code);
    }
};

struct Module {
    void* handle = dlopen(QV_CHARCUT_MODULE, RTLD_NOW | RTLD_LOCAL);
    ~Module() {
        // The engine's global handle is cleared before the library closes, so it never refers to
        // an unloaded one.
        hFOOTLib = nullptr;
        if (handle) dlclose(handle);
    }
    int calls() { return reinterpret_cast<int (*)()>(dlsym(handle, "charcut_test_calls"))(); }
    void swap(int on) { reinterpret_cast<void (*)(int)>(dlsym(handle, "charcut_test_set_swap"))(on); }
};

std::vector<uint16_t> firstCodes(const TEXT_LINE& l) {
    std::vector<uint16_t> codes;
    // Candidates lie in one flat array, kLineCandidates to a character, so the first for character
    // i is at i * kLineCandidates.
    for (int i = 0; i < l.count; ++i)
        codes.push_back(candCode(l.cands[size_t(i) * kLineCandidates]));
    return codes;
}

struct LineCut : ::testing::Test {
    void SetUp() override {
        if (!linestest::FullSet::ready)
            GTEST_SKIP() << "the full dictionary set (GLYPHREAD_FULL_DIC) is not there";
    }
};

} // namespace

TEST_F(LineCut, WithoutALibraryTheLinesStayAsTheyWere) {
    Page p({"日本人"});
    ASSERT_NE(p.lines, nullptr);
    // Keeping the pointer lets the test show that the very same array is still in place, not an
    // equal copy.
    RECT_NODE* before = p.lines->rects;
    LEGACY_LINECUT_RECORD record{};
    uint32_t code = 0;
    EXPECT_EQ(p.cut(1, &record, &code), 0);
    EXPECT_EQ(code, 0x3FFFFu);
    EXPECT_EQ(p.lines->rects, before);
    EXPECT_EQ(p.lines->count, 1);
    EXPECT_EQ(p.lines->cands, nullptr);
    EXPECT_EQ(record.lines, nullptr);
    // A library without both entries is no library.
    void* self = dlopen(nullptr, RTLD_NOW);
    // This is a real handle, to the program itself, so it gets past a null test and the refusal
    // has to come from looking up the entries.
    hFOOTLib = self;
    EXPECT_EQ(p.cut(1, &record, &code), 0);
    EXPECT_EQ(code, 0x3FFFFu);
    hFOOTLib = nullptr;
    dlclose(self);
}

TEST_F(LineCut, VerticalLinesAreNotHandedToTheLibrary) {
    // Declared before the page and so destroyed after it: the library stays loaded until the lines
    // are released.
    Module m;
    ASSERT_NE(m.handle, nullptr) << dlerror();
    hFOOTLib = m.handle;
    Page p({"日本人"});
    LEGACY_LINECUT_RECORD record{};
    uint32_t code = 0;
    EXPECT_EQ(p.cut(2, &record, &code), 0);
    EXPECT_EQ(code, 0x3FFFFu);
    // The result and code match those without a library, yet the record has been filled, so it
    // still has to be freed below.
    EXPECT_EQ(record.mode, 3);
    EXPECT_EQ(record.count, 1);
    // The counter lives in the loaded library, so zero is right only while no cut has run in that
    // same loaded copy.
    EXPECT_EQ(m.calls(), 0);
    EXPECT_EQ(p.lines->count, 1);
    vumo_ocr_LineCutMemoryFree(&record);
    EXPECT_EQ(record.lines, nullptr);
    // An empty list has a code of its own, 0x30003, different from the 0x3FFFF given when no
    // cutting takes place.
    TEXT_LINE* none = nullptr;
    VUMOOCR_IMAGE im = p.image();
    EXPECT_EQ(vumo_ocr_cut_and_recog(none, 1, p.bits.data(), p.page.width, p.page.height, p.rowBytes, im, {},
                                     nullptr, &record, &code),
              0);
    EXPECT_EQ(code, 0x30003u);
}

// Each cut character is a record linked to its neighbours on the line, read by the one-character
// recogniser; a bitmap flagged as byte-swapped is read from its swapped bytes.
TEST_F(LineCut, CutCharactersReplaceTheLinesBoxes) {
    Module m;
    ASSERT_NE(m.handle, nullptr) << dlerror();
    hFOOTLib = m.handle;
    std::vector<uint16_t> read[2];
    for (int swap : {0, 1}) {
        // Set before the cut, because the library swaps the bytes while it builds each bitmap.
        m.swap(swap);
        Page p({"日", "日本人"});
        ASSERT_NE(p.lines, nullptr);
        LEGACY_LINECUT_RECORD record{};
        // Starting at 1 proves that the zero checked below was written by the call.
        uint32_t code = 1;
        ASSERT_EQ(p.cut(1, &record, &code), 1) << std::hex << code;
        EXPECT_EQ(code, 0u);
        EXPECT_EQ(record.mode, 2);
        ASSERT_EQ(record.count, 2);
        const LEGACY_LINE_RECORD& second = record.lines[1];
        // The second line is the one checked, since its corners would differ if the first line's
        // were used for every record.
        EXPECT_EQ(second.corners[0][0], uint16_t(p.lines->next->left));
        EXPECT_EQ(second.corners[3][1], uint16_t(p.lines->next->bottom));
        EXPECT_EQ(second.image.stride % 4, 0);

        const TEXT_LINE& one = *p.lines;
        ASSERT_EQ(one.count, 1);
        EXPECT_EQ(one.rects[0].next, nullptr);
        EXPECT_EQ(one.rects[0].prev, nullptr);
        const TEXT_LINE& three = *p.lines->next;
        // One box over the whole line has become three, one for each character, linked in both
        // directions and open at the two ends.
        ASSERT_EQ(three.count, 3);
        EXPECT_EQ(three.rects[1].prev, &three.rects[0]);
        EXPECT_EQ(three.rects[1].next, &three.rects[2]);
        EXPECT_EQ(three.rects[0].prev, nullptr);
        EXPECT_EQ(three.rects[2].next, nullptr);
        EXPECT_LT(three.rects[0].x, three.rects[1].x);
        // The codes of the three-character line come first and the single character is appended,
        // which gives the order of the truth below.
        read[swap] = firstCodes(three);
        read[swap].push_back(firstCodes(one)[0]);
        vumo_ocr_LineCutMemoryFree(&record);
    }
    blocktest::Cp932 cp932;
    const std::u32string truth = U"日本人日";
    std::u32string text;
    for (uint16_t c : read[0])
        text.push_back(cp932.unicode(c));
    EXPECT_EQ(text, truth);
    // If the swap flag were ignored, neighbouring bytes of each row would trade places and the
    // shapes would be scrambled, so equal codes show that it is obeyed.
    EXPECT_EQ(read[1], read[0]);
}
