// Date and company segmentation: labels from numbers and characters, estimation, the answers
// dropped and selected, and the data lines written into the result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KeywordPage.h"
#include "memctl/AllocFailHook.h"

using formstest::KeywordPage;
using formstest::OneKeyword;

namespace {

// Rebuilds a line's text as Shift JIS bytes, ready to compare with sjis(). A code above 0xFF gives
// its high byte and then its low byte, so 0x8D87 becomes 0x8D 0x87; a smaller code gives a single
// byte.
std::string textOf(const tagDomainColor* d) {
    std::string s;
    for (uint32_t i = 0; i < d->charCount; ++i) {
        const uint16_t c = d->chars[i]->code;
        if (c > 0xFF) s.push_back(char(c >> 8));
        s.push_back(char(c & 0xFF));
    }
    return s;
}

// The data lines SetDateSegmentationResult appended, released with the layout's lists.
struct Written {
    VUMOOCR_LAYOUT_STRUCTURE* layout;
    // The chars and rows of a line are arrays of pointers, so only the arrays go here and the
    // characters stay with the page. A row is listed both in its line and in the layout, and is
    // freed once, through the layout. Declare a Written after its page, so that it runs while the
    // layout still exists.
    ~Written() {
        for (uint32_t i = 0; i < layout->domainCount; ++i) {
            GR_FREE(layout->domains[i]->chars);
            GR_FREE(layout->domains[i]->rows);
            GR_FREE(layout->domains[i]);
        }
        for (uint32_t i = 0; i < layout->rowCount; ++i)
            GR_FREE(layout->rows[i]);
        GR_FREE(layout->domains);
        GR_FREE(layout->rows);
    }
};

TEST(DateSegmentation, OneLineDateIsWrittenWhole) {
    KeywordPage page;
    page.line("26年4月1日", 100, 100);
    page.line("請求", 100, 300);
    OneKeyword kw({"*年*月*日"});
    const auto cells = page.cellNumbers();
    ASSERT_EQ(DateSegmentation(400, &page.layout, &kw.keyword(), &kw.seg(), cells.data()), 0);
    EXPECT_EQ(kw.seg().label_count, 6); // three chains (26, 4, 1) and three characters
    const auto live = kw.live();
    ASSERT_EQ(live.size(), 1u);
    // The pattern has six positions, three stars and three characters, and the one answer left
    // alive scores 6.
    EXPECT_EQ(kw.seg().words[0].cand_score[live[0].second], 6);
    // Selection has to run before the writer, because it settles which answers still become lines.
    ASSERT_EQ(SelectSetDateSegmentation(&kw.keyword(), &kw.seg()), 0);
    Written written{&page.layout};
    int32_t count = 0;
    ASSERT_EQ(SetDateSegmentationResult(&kw.seg(), 2, &page.layout, &count), 0);
    ASSERT_EQ(count, 1);
    ASSERT_EQ(page.layout.domainCount, 1u);
    const tagDomainColor* d = page.layout.domains[0];
    EXPECT_EQ(d->kind, 9);
    EXPECT_EQ(d->owner, &page.root);
    EXPECT_EQ(textOf(d), formstest::sjis("26年4月1日"));
    // The writer was given 2 and halves the coordinates: 100 / 2 = 50 on the left. Seven
    // characters 40 wide at a pitch of 50 end at 440, which gives 220 on the right.
    EXPECT_EQ(d->area.left, 50);
    EXPECT_EQ(d->area.right, (100 + 7 * 50 - 10) / 2);
    ASSERT_EQ(d->rowCount, 1u);
    // Line and layout point at the same row record. The row lists no characters of its own; they
    // hang on the line.
    EXPECT_EQ(page.layout.rows[0], d->rows[0]);
    EXPECT_EQ(d->rows[0]->charCount, 0u);
}

TEST(DateSegmentation, DroppedAndSelectedAnswers) {
    const struct {
        const char* name;
        std::vector<std::pair<const char*, std::pair<int, int>>> dates; // text, left and top
        bool tableSplit;
        bool cancelFirst;
        std::string written;
    } cases[] = {
        {"the topmost date",
         {{"3年5月6日", {100, 400}}, {"1年2月3日", {100, 100}}},
         false,
         false,
         "1年2月3日"},
        {"same top: the one further right",
         {{"1年2月3日", {100, 100}}, {"4年5月6日", {800, 100}}},
         false,
         false,
         "4年5月6日"},
        {"a cancel-paired date is dropped", {{"1年2月3日", {100, 100}}}, false, true, ""},
        // The whole reading spans two cells and is dropped; the month and day of the second remain.
        {"a date over two cells is dropped", {{"1年2月3日", {100, 100}}}, true, false, "2月3日"},
    };
    for (const auto& c : cases) {
        KeywordPage page;
        // With a pitch of 50 from 100, 年 starts at 150 and 2 at 200, so the border at 175 parts
        // the year from the month and day.
        if (c.tableSplit) page.table({{0, 0, 175, 400}, {175, 0, 1000, 400}}); // between 年 and 2
        for (const auto& [text, at] : c.dates)
            page.line(text, at.first, at.second);
        OneKeyword kw({"*年*月*日"});
        const auto cells = page.cellNumbers();
        ASSERT_EQ(DateSegmentation(400, &page.layout, &kw.keyword(), &kw.seg(), cells.data()), 0) << c.name;
        // A cancel word whose first direction is paired with date answer 0.
        KW_MATCH_INFO cancel{};
        int32_t paired = 0, none = -1;
        // One slot for each direction, where -1 means no paired answer. The table keeps addresses,
        // so paired can still receive its answer number below, after the wiring.
        int32_t* work[4] = {c.cancelFirst ? &paired : &none, &none, &none, &none};
        cancel.cand_no = 1;
        for (int d = 0; d < 4; ++d)
            cancel.cand_work[d] = work[d];
        if (c.cancelFirst) {
            for (const auto& [w, a] : kw.live())
                paired = a; // the one live answer's flat number (one word)
            kw.keyword().cancel_words = &cancel;
            kw.keyword().cancel_count = 1;
        }
        ASSERT_EQ(SelectSetDateSegmentation(&kw.keyword(), &kw.seg()), 0);
        // The cancel record lives on this iteration's stack, so the keyword must let go of it
        // before both go out of scope.
        kw.keyword().cancel_words = nullptr;
        kw.keyword().cancel_count = 0;
        Written written{&page.layout};
        // Starting at -1 shows that the writer stores a count of 0 itself when nothing is left to
        // write.
        int32_t count = -1;
        ASSERT_EQ(SetDateSegmentationResult(&kw.seg(), 1, &page.layout, &count), 0);
        if (c.written.empty()) {
            EXPECT_EQ(count, 0) << c.name;
            EXPECT_EQ(page.layout.domainCount, 0u) << c.name;
        } else {
            ASSERT_EQ(count, 1) << c.name;
            EXPECT_EQ(textOf(page.layout.domains[0]), formstest::sjis(c.written)) << c.name;
        }
    }
}

TEST(CompanySegmentation, NumberWithinReach) {
    // "Ｂｒａｎｃｈ *": letters of the word, then a number no further than 250 px at 400 dpi.
    for (const auto& [gap, kept] : std::vector<std::pair<int, bool>>{{60, true}, {249, true}, {250, false}}) {
        KeywordPage page;
        const auto word = page.line("支店", 100, 100);
        // The word ends at 100 + 2 * 50 - 10 = 190, so gap is the exact distance to the number. At
        // 249 the number starts at 439 and is kept; at 250 it starts at 440 and is dropped, so the
        // limit itself is out of reach.
        const int numberLeft = 100 + 2 * 50 - 10 + gap;
        const auto number = page.line("12", numberLeft, 100);
        OneKeyword kw({"支店*"});
        // A list file turns this on with a "w" after the word count; a keyword built by hand needs
        // it set directly.
        kw.seg().company_switch = 1;
        const auto cells = page.cellNumbers();
        ASSERT_EQ(CompanySegmentation(400, &page.layout, &kw.keyword(), &kw.seg(), cells.data()), 0);
        const auto live = kw.live();
        ASSERT_EQ(live.size(), kept ? 1u : 0u) << gap;
        if (!kept) continue;
        ASSERT_EQ(SelectSetCompanySegmentation(&kw.seg()), 0);
        Written written{&page.layout};
        int32_t count = 0;
        // Dates and companies share this writer; only the segmentation and selection steps differ.
        ASSERT_EQ(SetDateSegmentationResult(&kw.seg(), 1, &page.layout, &count), 0);
        ASSERT_EQ(count, 1);
        EXPECT_EQ(textOf(page.layout.domains[0]), formstest::sjis("支店12")) << gap;
    }
}

TEST(DateSegmentation, MemoryExhaustionAtEveryStep) {
    KeywordPage page;
    page.line("26年4月1日", 100, 100);
    // Fails the first allocation, then the second and so on, until n lies beyond the last one and
    // both calls succeed. The keyword is built before the hook is armed, so its own allocations
    // are not counted.
    for (int64_t n = 1;; ++n) {
        OneKeyword kw({"*年*月*日"});
        glyphread::memctl::failNthAllocation(n);
        const int32_t r = DateSegmentation(400, &page.layout, &kw.keyword(), &kw.seg(), nullptr);
        int32_t count = 0;
        const int32_t w = r == 0 ? SetDateSegmentationResult(&kw.seg(), 1, &page.layout, &count) : 0;
        // Disarmed before the checks and destructors, so that a pending failure cannot hit them.
        glyphread::memctl::failNthAllocation(0);
        if (r == 0 && w == 0) {
            Written written{&page.layout};
            break;
        }
        EXPECT_EQ(r ? r : w, 0x10001) << n;
        // A failed run must leave no line behind, since the same page serves the next round.
        EXPECT_EQ(page.layout.domainCount, 0u);
    }
}

} // namespace
