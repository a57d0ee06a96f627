// The cloud pages a type change's new content takes: what the old content had already spent is not
// counted again, and a split's first new content pays for the text the old one never had.
#include "TypeChangeCloud.h"

#include <gtest/gtest.h>

namespace qv::reg {
namespace {

TEST(TypeChangeCloud, PagesTakenByWhatIsWantedAndWhatTheOldContentHad) {
    struct Row {
        AIType wanted, current;
        std::optional<int64_t> count;
        int64_t contentType;
        int64_t pages;
        bool runs;
    };
    using A = AIType;
    const Row rows[] = {
        // Searchable text wanted: free when the old content had it, or its title before the text.
        {A::SearchPDF, A::SearchPDF, 1, 3, 0, true},
        {A::SearchPDF, A::OnlyTitleBefore, std::nullopt, 3, 0, true},
        // The old content had its title only: the first new content of a split pays for two pages.
        {A::SearchPDF, A::OnlyTitle, 1, 3, 2, true},
        {A::SearchPDF, A::OnlyTitle, 2, 3, 1, true},
        {A::SearchPDF, A::OnlyTitle, std::nullopt, 3, 1, true},
        {A::SearchPDF, A::NONE, 1, 1, 1, true},
        // A title wanted: a document never asks the cloud for it.
        {A::OnlyTitle, A::NONE, 1, 1, 1, false},
        {A::OnlyTitle, A::SearchPDF, 1, 3, 0, true},
        {A::OnlyTitle, A::OnlyTitleBefore, 1, 2, 0, true},
        {A::OnlyTitle, A::OnlyTitle, 1, 3, 0, true},
        {A::OnlyTitle, A::OnlyTitle, 2, 3, 1, true},
        {A::OnlyTitle, A::OnlyTitle, std::nullopt, 3, 1, true},
        {A::OnlyTitle, A::NONE, 1, 3, 1, true},
        {A::NONE, A::SearchPDF, 1, 3, 1, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << int(r.wanted) << " over " << int(r.current) << ", count "
                                        << r.count.value_or(-1) << ", type " << r.contentType);
        const CloudPageUse use = cloudPageUse(r.wanted, r.current, r.count, r.contentType);
        EXPECT_EQ(use.pageConsume, r.pages);
        EXPECT_EQ(use.needAIOCR, r.runs);
    }
}

} // namespace
} // namespace qv::reg
