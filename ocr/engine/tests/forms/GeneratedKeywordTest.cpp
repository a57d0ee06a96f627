// The keyword matching steps on generated form pages: every printed label is found by its own
// word where it is printed, and the words find nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "KeywordPage.h"
#include "formgen/FormGen.h"

namespace {

using formstest::iou;

// Shared edges count as inside, so a rectangle lies inside itself.
bool inside(const VUMOOCR_AREA& inner, const VUMOOCR_AREA& outer) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

// The codes of a label without its blanks, which the page does not hold as characters.
std::vector<uint16_t> wordCodes(const std::vector<uint16_t>& codes) {
    // Only the one-byte blank 0x20 is dropped; a two-byte space code would stay.
    std::vector<uint16_t> out;
    for (uint16_t c : codes)
        if (c != ' ') out.push_back(c);
    return out;
}

bool contains(const std::vector<uint16_t>& text, const std::vector<uint16_t>& word) {
    return std::search(text.begin(), text.end(), word.begin(), word.end()) != text.end();
}

// Runs the matching steps for each distinct label word of 50 pages and pools the counts, so recall
// and precision are judged over all pages together.
TEST(GeneratedForms, LabelWordsAreFoundWherePrinted) {
    const auto description = qv::formgen::parseDescription(
        "header-right 3\nheader-below 4\nplane 3 2\ninline\ndotted\nnested\nnoise 20 10\n");
    int truthLabels = 0, found = 0, answers = 0, wrong = 0;
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        auto form = qv::formgen::generate(seed, description);
        VUMOOCR_LAYOUT_STRUCTURE& layout = form->layout();
        std::vector<int32_t> cells(layout.charCount + 1, 0);
        int32_t counter = 0;
        // Fills the cell number of each character, which the estimation below takes as input.
        SetCellNo(&layout, layout.root, cells.data(), &counter);
        std::vector<const qv::formgen::TruthEntry*> labels;
        // A set, so a word printed several times on a page is searched once; its answers are then
        // held against every label with that text.
        std::set<std::vector<uint16_t>> words;
        for (const auto& t : form->truth())
            if (t.item) {
                labels.push_back(&t);
                words.insert(wordCodes(t.codes));
            }
        truthLabels += int(labels.size());
        std::vector<bool> hit(labels.size(), false);
        for (const auto& codes : words) {
            formstest::Word w("");
            w.w.pos_no = int32_t(codes.size());
            w.w.pos = static_cast<KW_MATCH_POSITION*>(GR_CALLOC(codes.size(), sizeof(KW_MATCH_POSITION)));
            // The cast keeps the 16 bits but makes codes from 0x8000 up negative: 0x8341 is stored
            // as -31935.
            for (size_t i = 0; i < codes.size(); ++i)
                w.w.pos[i].code = int16_t(HalfToFull(codes[i]));
            ASSERT_EQ(SetLabelKeyWord(&layout, &w.w, 1, 0), 0);
            ASSERT_EQ(ConsistencyEstimation(&layout, 400, &w.w, 1, cells.data(), 0, 1000), 0);
            CheckCharacterLayout(&layout, 400, &w.w, 1);
            CheckUnnecessaryCharacter(&layout, &w.w, 1, 0, 0);
            CheckAnswerNum(&w.w, 1, 1, 1000);
            // The rectangles must be set before the congruence check compares them and before
            // cand_area is read below.
            ASSERT_EQ(SetKeyWordArea(&w.w, 1, &layout), 0);
            CheckCongruentKeyWordArea(&layout, &w.w, 1);
            for (int32_t a = 0; a < w.w.cand_no; ++a) {
                // A rejected answer stays in the list with its score at 0, so it has to be passed
                // over here.
                if (w.w.cand_score[a] <= 0) continue;
                ++answers;
                const VUMOOCR_AREA& r = w.w.cand_area[a];
                bool explained = false;
                for (size_t l = 0; l < labels.size(); ++l) {
                    const auto text = wordCodes(labels[l]->codes);
                    // For a 100 x 40 label, an answer of the same size shifted sideways by 10
                    // gives 3600 / 4400 = 0.82 and passes; shifted by 12 it gives 3520 / 4480 =
                    // 0.79 and does not. Such a miss counts as explained only if it lies inside
                    // the label.
                    if (text == codes && iou(r, labels[l]->area) >= 0.8) {
                        // A flag rather than a count, so two answers on one label raise recall
                        // once.
                        hit[l] = true;
                        explained = true;
                    } else if (contains(text, codes) && inside(r, labels[l]->area)) {
                        explained = true; // the word inside a longer label
                    }
                }
                if (!explained) ++wrong;
            }
        }
        found += int(std::count(hit.begin(), hit.end(), true));
    }
    // Recall is taken over printed labels, precision over surviving answers: 20 wrong among 1000
    // gives 0.98, which still passes.
    const double recall = double(found) / truthLabels, precision = double(answers - wrong) / answers;
    std::printf("labels %d found %d answers %d wrong %d recall %.4f precision %.4f\n", truthLabels, found,
                answers, wrong, recall, precision);
    EXPECT_GE(recall, 0.98);
    EXPECT_GE(precision, 0.98);
}

} // namespace
