// The engine's language steps over the linked language module and the build's analyser dictionary, as
// the engine binds them when it starts for Shift_JIS: the records and arguments the steps hand over
// reach the module, and what it corrects comes back into the engine's characters. Literals are
// compiled to Shift_JIS.
#include "api/LangModule.h"
#include "block/LangPath.h"
#include "glyphread/Memory.h"
#include "lineexe/LineRecords.h"
#include "m7alocrl/amnd/Entries.h"
#include "m7alocrl/ozne/UserDict.h"
#include "modules/LinkedModules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

uint16_t code(const char* s) {
    return uint16_t(uint8_t(s[0]) << 8 | uint8_t(s[1]));
}

// One character position: its candidates best first, at distances 100, 101, ...
using Position = std::vector<const char*>;

class LanguageStepsWithTheModule : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "langsteps-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        const std::string user = dir + "/user.dic";
        ASSERT_EQ(glyphread::morph::qzldict_crtid_empty(user.c_str()), 0);
        glyphread::modules::bindLinkedModules();
        ASSERT_EQ(LoadLangDLL("", QV_MORPH_DICTIONARY, user.c_str()), 0u);
        request.mode = 1;
        request.category = 0x1FFFF;
        request.postProcess = 1;
    }
    void TearDown() override {
        FreeLangDLL();
        GR_FREE(holder.chars);
        std::filesystem::remove_all(dir);
    }
    // The engine's characters: the positions, a line break when asked, then the end record.
    void hold(const std::vector<Position>& positions, int certainty, bool lineBreak = false) {
        GR_FREE(holder.chars);
        holder.count = uint16_t(positions.size() + (lineBreak ? 2 : 1));
        holder.chars = static_cast<VUMOOCR_CHAR*>(GR_CALLOC(holder.count, sizeof(VUMOOCR_CHAR)));
        for (size_t i = 0; i < positions.size(); ++i) {
            VUMOOCR_CHAR& c = holder.chars[i];
            for (size_t k = 0; k < positions[i].size(); ++k)
                c.cand[k] = {code(positions[i][k]), uint16_t(100 + k)};
            c.certainty = certainty;
            c.rect = {uint16_t(30 * i), 10, uint16_t(30 * i + 24), 40};
        }
        if (lineBreak) holder.chars[positions.size()].cand[0] = {kLangCr, 1};
        holder.chars[holder.count - 1].cand[0] = {kLangEND, 1};
    }
    void holdText(const char* text, int certainty, bool lineBreak = false) {
        std::vector<Position> positions;
        for (const char* p = text; *p; p += 2)
            positions.push_back({p});
        hold(positions, certainty, lineBreak);
    }
    std::string held() const {
        std::string s;
        for (int i = 0; i < holder.count; ++i) {
            const uint16_t c = holder.chars[i].cand[0].code;
            if (c == kLangEND || c == kLangCr) {
                s += c == kLangEND ? "ED" : "cr";
                continue;
            }
            s += char(c >> 8);
            s += char(c & 0xFF);
        }
        return s;
    }
    std::string dir;
    LangCharHolder holder{};
    VUMOOCR_PARAM request{};
};

TEST_F(LanguageStepsWithTheModule, TheStepTakesTheModulesCorrectionWithTheRequestsSettings) {
    // The classifier's best reading 東景 is no word; 京, third, makes 東京 and is sure of its word.
    hold({{"東"}, {"景", "暑", "京"}}, 800);
    ASSERT_EQ(CallLangProcess(&holder, &request, 0), 0);
    EXPECT_EQ(held(), "東京ED");
    EXPECT_EQ(holder.chars[1].cand[1].code, code("暑"));
    EXPECT_EQ(holder.chars[1].cand[2].code, code("景"));
    EXPECT_GT(holder.chars[1].certainty, 800);
    EXPECT_EQ(holder.chars[1].rect.right, 54); // the character's own box
    // A line break before the end record stays, and the string keeps one end record.
    holdText("東京です", 700, true);
    ASSERT_EQ(CallLangProcess(&holder, &request, 0), 0);
    EXPECT_EQ(held(), "東京ですcrED");
    // The request's punctuation style reaches the module: 2 writes "。".
    holdText("東京です．", 700);
    request.postProcess = 2;
    ASSERT_EQ(CallLangProcess(&holder, &request, 0), 0);
    EXPECT_EQ(held(), "東京です。ED");
    // Style 0 is refused by the module: the step fails and the characters stay as they were.
    holdText("東京です．", 700);
    request.postProcess = 0;
    EXPECT_EQ(CallLangProcess(&holder, &request, 0), 13);
    EXPECT_EQ(held(), "東京です．ED");
}

TEST_F(LanguageStepsWithTheModule, TheEvaluationWritesTheScoreWhereTheLanguagePathReadsIt) {
    int32_t word = -1, noise = -1;
    holdText("東京です", 700);
    ASSERT_EQ(ExecLangProc3Evlu(&word, &request, &holder, {}), 0);
    EXPECT_EQ(held(), "東京ですED");
    holdText("暑景で寸", 700);
    ASSERT_EQ(ExecLangProc3Evlu(&noise, &request, &holder, {}), 0);
    EXPECT_GT(word, 0);
    EXPECT_LT(word, noise);
}

TEST_F(LanguageStepsWithTheModule, TheKeywordFormReadsRegisteredWordsAlongTheSegmentPath) {
    glyphread::morph::TP* dictionary = nullptr;
    ASSERT_EQ(vumo_ocr_get_langdict(&dictionary), 0);
    for (const char* word : {"東京", "京都", "都"})
        ASSERT_EQ(vumo_ocr_register_word(dictionary, word, 1), 0);
    holdText("東京都", 800);
    // The line's segment path: one segment a character, with its candidate row.
    const char* chars[] = {"東", "京", "都"};
    uint32_t rows[3][kCandidateRowWords] = {};
    LangSegRecord segments[3] = {};
    for (int i = 0; i < 3; ++i) {
        rows[i][0] = makeCand(code(chars[i]), 100);
        segments[i].row = rows[i];
        segments[i].first = segments[i].last = int16_t(i);
        segments[i].left = int16_t(30 * i), segments[i].right = int16_t(30 * i + 24);
        segments[i].top = 10, segments[i].bottom = 40;
        segments[i].certainty = 800;
        segments[i].next = i < 2 ? &segments[i + 1] : nullptr;
        segments[i].prev = i > 0 ? &segments[i - 1] : nullptr;
    }
    char text[64] = {};
    LangRegionRecord region{text, sizeof text - 1, 0};
    ASSERT_EQ(ExecLangProcess2(&request, &holder, &region, segments, 0, {}), 0);
    // The one complete reading of the segment in registered words: 東京 then 都.
    EXPECT_EQ(std::string(text), std::string("東京都") + "\r\n");
    EXPECT_GT(region.result, 0);
    // The module counts the end record it writes; the characters come back with it once.
    EXPECT_EQ(held(), "東京都ED");
}

} // namespace
