// Document titles by their title rule, and the date texts in every form.

#include "qvh/Titles.h"

#include <gtest/gtest.h>

using namespace qvh;

namespace {

// Month, day, hour, minute and second all have one digit and the milliseconds are 6, so a format
// that forgets to pad with zeros shows up at once.
const QDateTime kNow(QDate(2024, 3, 5), QTime(9, 8, 7, 6));

// Fills only the block of the given type; type 1 and unknown types such as 5 go to the document
// block. A rule test therefore fails if the title is taken from another kind's block.
std::unique_ptr<ScanSettingPlist> settingsWith(int type, int rule, int dateFormat,
                                               const QString& fixed = "Fixed") {
    auto holder = std::make_unique<ScanSettingPlist>();
    ScanSettingPlist& s = *holder;
    ImageParam p;
    p.uiGetTitle = uint8_t(rule);
    p.uiDateFormat = uint8_t(dateFormat);
    p.strCustomFileName = fixed;
    (type == 2   ? s.imageStructCard
     : type == 3 ? s.imageStructReceipt
     : type == 4 ? s.imageStructPhoto
                 : s.imageStructDocument) = p;
    return holder;
}

} // namespace

TEST(Titles, DateTextsOfTodayAndOfAGivenDate) {
    struct Case {
        int code, locale, region;
        const char* today;
        const char* given; // 7 January 2025
    };
    // A given date carries no time, so codes 5, 6 and 13 shorten to their date part in the last
    // column. Code 2 shows the region's effect: with locale 1, region 1 replaces the Japanese date
    // signs by underscores. Code 21 gives the same text as code 0.
    const Case cases[] = {{0, 10, 0, "20240305", "20250107"},
                          {1, 10, 0, "2024-03-05", "2025-01-07"},
                          {2, 1, 0, "2024年03月05日", "2025年01月07日"},
                          {2, 1, 1, "2024_03_05", "2025_01_07"},
                          {5, 1, 0, "2024年03月05日09時08分07秒", "2025年01月07日"},
                          {6, 10, 0, "20240305090807006", "20250107"},
                          {13, 10, 0, "03-05-2024-09-08-07", "01-07-2025"},
                          {16, 10, 0, "05-03-2024", "07-01-2025"},
                          {21, 10, 0, "20240305", "20250107"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(getDateWithFormat(c.code, c.locale, c.region, kNow), QString::fromUtf8(c.today));
        EXPECT_EQ(getDateWithFormat(c.code, c.locale, c.region, 2025, 1, 7), QString::fromUtf8(c.given));
    }
}

TEST(Titles, EachTypeFollowsItsRule) {
    struct Case {
        int type, rule;
        const char* ocrTitle;
        int day; // of the date found on the page (2023-11-..), 0 for none
        std::optional<QString> title;
    };
    // Rule 1 prefers the date found on the page, but only together with a recognised title: with
    // an empty title, day 30 is ignored and today's date stands alone. Rule 2 puts today's date
    // before the title, rule 3 is the date alone, and rule 4 the fixed name. No title results for
    // rule 0, for card rule 2, for photo rule 1 or for type 5.
    const Case cases[] = {{1, 1, "Invoice", 30, "2023-11-30_Invoice"},
                          {1, 1, "Invoice", 0, "2024-03-05_Invoice"},
                          {1, 1, "", 30, "2024-03-05"},
                          {1, 2, "Invoice", 30, "2024-03-05_Invoice"},
                          {1, 3, "Invoice", 30, "2024-03-05"},
                          {1, 4, "Invoice", 30, "Fixed"},
                          {1, 0, "Invoice", 30, std::nullopt},
                          {2, 2, "", 0, std::nullopt},
                          {2, 1, "", 0, "2024-03-05"},
                          {3, 4, "", 0, "Fixed"},
                          {4, 1, "", 0, std::nullopt},
                          {4, 3, "", 0, "2024-03-05"},
                          {5, 4, "", 0, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " rule " << c.rule << " day " << c.day);
        const auto s = settingsWith(c.type, c.rule, 1);
        QvhPageInfo face;
        face.nDocType = c.type;
        face.titleRes1 = c.ocrTitle;
        // Year and month are set even in the cases without a date, so day 0 alone must be enough
        // to mark the date as not found.
        face.dateYearRes = 2023, face.dateMonthRes = 11, face.dateDayRes = c.day;
        EXPECT_EQ(getTitleWithPageInfo(face, *s, kNow), c.title);
    }
}

// With u8RegistToDazu at 1 the 70 characters are cut to 64; with 0 the name passes whole.
TEST(Titles, ALongNameIsCutOnlyForTheHomeLibrary) {
    const QString name(70, u'n');
    for (int regist : {1, 0}) {
        auto s = settingsWith(1, 4, 0, name);
        s->u8RegistToDazu = uint8_t(regist);
        QvhPageInfo face;
        face.nDocType = 1;
        EXPECT_EQ(getTitleWithPageInfo(face, *s, kNow)->size(), regist == 1 ? 64 : 70);
    }
}
