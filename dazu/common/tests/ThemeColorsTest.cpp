// The theme colours: exact components, one object per alias pair, one object under racing first reads.
#include "dazu/common/Routes/ThemeColors.h"

#include <QSet>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace qv::dazu;

TEST(ThemeColors, SeventyNamedColoursWithExactComponents) {
    const auto table = themeColorTable();
    ASSERT_EQ(table.size(), 70u);
    QSet<QString> names;
    // A set drops repeats, so 70 names from 70 entries means that no name occurs twice.
    for (const ThemeColorEntry& e : table)
        names.insert(QString::fromLatin1(e.name));
    EXPECT_EQ(names.size(), 70);

    // Compared for equality and not nearness. 0.2 and 0.4 are themselves whole 255ths, 51 and 102.
    EXPECT_EQ(DarkModeSectionBgColor().redF(), 46 / 255.0f);
    EXPECT_EQ(DarkModeSectionBgColor().greenF(), 48 / 255.0f);
    EXPECT_EQ(DarkModeSectionBgColor().blueF(), 0.2f);
    EXPECT_EQ(DarkModeLineColor().redF(), 0.4f);
    EXPECT_EQ(DarkModeLineColor().alphaF(), 1.0f);
    struct Case {
        // A reference, so the table reads the shared colour objects without copying them.
        const QColor& color;
        const char* hex;
    } cases[] = {
        {DarkModeSubBgColor(), "#323436"},    {NormalModeLineColor(), "#d4d4d4"},
        {DarkModeSelectedColor(), "#006080"}, {LightBtnTextColor(), "#000000"},
        {DarkBtnDisabledColor(), "#525252"},  {syncBtnMouseDownColor(), "#88c0e2"},
        {noAccountColor(), "#808080"},        {DarkModeNoticeTitleTxtColor(), "#ffffff"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.color.name(), QLatin1String(c.hex));
    // Every stored component is a whole number of 255ths.
    int stored = 0;
    for (const ThemeColorEntry& e : table) {
        // 14 of the 70 entries are not stored ones and are passed over here.
        if (!e.stored) continue;
        ++stored;
        const QColor& c = e.color();
        for (float v : {c.redF(), c.greenF(), c.blueF()})
            EXPECT_FLOAT_EQ(v * 255, std::round(v * 255)) << e.name;
    }
    EXPECT_EQ(stored, 56);
}

TEST(ThemeColors, AliasesAreTheSameObjectWhicheverIsReadFirst) {
    // The list colour is read before the colour it names here, the other pair the other way round.
    const QColor* list = &DarkModeSearchSuggestListBgColor();
    // Addresses are compared, because two separate objects of equal colour would pass a comparison
    // by value.
    EXPECT_EQ(list, &DarkModeSubBgColor());
    const QColor* focus = &DarkModeFocusColor();
    EXPECT_EQ(focus, &DarkModeSearchSuggestListSelColor());
    // Guards against the trivial pass in which all the functions return one object.
    EXPECT_NE(&DarkModeSubBgColor(), &DarkModeContentsBgColor());
}

TEST(ThemeColors, RacingFirstReadsYieldOneObject) {
    // Each thread writes its own element, so no lock is needed as long as the vector keeps its
    // size.
    std::vector<const QColor*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] {
            // Odd and even threads read the two names of one colour, so both names race for the
            // first read.
            seen[i] = i % 2 ? &DarkModeSearchSuggestListSelColor() : &DarkModeFocusColor();
            (void)DarkInExBtnDisabledTextColor();
        });
    // Joining makes the threads' writes visible here before they are compared.
    for (std::thread& t : threads)
        t.join();
    for (const QColor* c : seen)
        EXPECT_EQ(c, seen.front());
}
