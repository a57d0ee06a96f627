// Boxed confidentiality marks, dark in a frame and white on black, found, read with the full generated
// dictionary set and appended after the line's own characters.
#include "../BlockTestUtil.h"
#include "../LinesTestUtil.h"
#include "MarkedPage.h"

#include "api/ThreadData.h"
#include "colour/securitymark/SecurityMark.h"
#include "forms/extractword/ExtRecords.h"
#include "glyphread/Memory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// The program's full-set environment is registered by its slanted-word tests.
size_t commonChars(const std::u32string& reference, const std::u32string& read) {
    std::map<char32_t, int> left;
    for (char32_t u : read)
        ++left[u];
    size_t n = 0;
    for (char32_t u : reference)
        if (left[u]-- > 0) ++n;
    return n;
}

TEST(SecurityMarkLines, MarksAreReadAndAppended) {
    if (!linestest::FullSet::ready)
        GTEST_SKIP() << "the full dictionary set (GLYPHREAD_FULL_DIC) is not there";
    if (!GetThreadSharedData()) AttachProcess();
    blocktest::Cp932 cp932;
    const char* marks[] = {"関係者外秘", "社外極秘", "部外秘文書", "取扱注意", "関係者以外秘"};
    VUMOOCR_RECOGNIZE_PARAM param{};
    param.size = sizeof param;
    param.flag = 1;
    size_t reference = 0, found = 0;
    for (const char* text : marks)
        for (bool inverted : {false, true}) {
            // A reversed mark has no frame to find: it is taken by its shape, which allows at most 15
            // labels; six kanji of this font and the window's dark margins pass that.
            if (inverted && blocktest::decode(text).size() > 5) continue;
            marktest::Marked mark(text, inverted);
            // The line already holds one character of its own.
            auto* own = static_cast<tagCharColor*>(GR_CALLOC(1, sizeof(tagCharColor)));
            own->code = 0x88A2;
            mark.line.chars = static_cast<tagCharColor**>(GR_CALLOC(1, sizeof(tagCharColor*)));
            mark.line.chars[0] = own;
            mark.line.charCount = 1;
            const VUMOOCR_AREA a = mark.area();
            int isMark = 0;
            ASSERT_EQ(SecurityMarkExtraction(0, 1, 2000, 0, &param, 0, 1, &a, 0, 1, &isMark, &mark.line), 0);
            EXPECT_EQ(isMark, 1) << text << " inverted " << inverted;
            ASSERT_GE(mark.line.charCount, 1u);
            EXPECT_EQ(mark.line.chars[0], own);
            std::u32string read;
            for (uint32_t i = 1; i < mark.line.charCount; ++i) {
                const tagCharColor* c = mark.line.chars[i];
                EXPECT_GE(c->imageArea.left, a.left);
                EXPECT_LE(c->imageArea.right, a.right);
                if (char32_t u = cp932.unicode(c->code)) read.push_back(u);
            }
            const std::u32string truth = blocktest::decode(text);
            reference += truth.size();
            found += commonChars(truth, read);
            std::printf("mark %s %s: \"%s\"\n", text, inverted ? "white on black" : "framed",
                        linestest::utf8(read).c_str());
            for (uint32_t i = 0; i < mark.line.charCount; ++i)
                GR_FREE(mark.line.chars[i]);
            GR_FREE(mark.line.chars);
        }
    std::printf("marks: %zu of %zu characters read\n", found, reference);
    EXPECT_GE(found * 10, reference * 9);
}

// The word-image variant: the mark's bitmap read at twice its size and appended.
TEST(SecurityMarkLines, WordImagesAreRead) {
    if (!linestest::FullSet::ready)
        GTEST_SKIP() << "the full dictionary set (GLYPHREAD_FULL_DIC) is not there";
    if (!GetThreadSharedData()) AttachProcess();
    blocktest::Cp932 cp932;
    VUMOOCR_RECOGNIZE_PARAM param{};
    param.size = sizeof param;
    param.flag = 1;
    size_t reference = 0, found = 0;
    for (const char* text : {"関係者外秘", "社外極秘", "取扱注意"})
        for (bool inverted : {false, true}) {
            marktest::Marked mark(text, inverted);
            VUMOOCR_BITMAP word = mark.word();
            ASSERT_EQ(SecurityMarkExtraction2(&word, &param, 1, 1, &mark.line), 0);
            std::u32string read;
            for (uint32_t i = 0; i < mark.line.charCount; ++i)
                if (char32_t u = cp932.unicode(mark.line.chars[i]->code)) read.push_back(u);
            const std::u32string truth = blocktest::decode(text);
            reference += truth.size();
            found += commonChars(truth, read);
            std::printf("word mark %s %s: \"%s\"\n", text, inverted ? "white on black" : "framed",
                        linestest::utf8(read).c_str());
            for (uint32_t i = 0; i < mark.line.charCount; ++i)
                GR_FREE(mark.line.chars[i]);
            GR_FREE(mark.line.chars);
        }
    std::printf("word marks: %zu of %zu characters read\n", found, reference);
    EXPECT_GE(found * 10, reference * 9);
}

} // namespace
