// The property list sent to the scanner before a scan.

#include "PropertyArray.h"

#include <gtest/gtest.h>

using namespace qv::resident::scan;
using qv::device::QV_PROP;

namespace {

// Builds a profile that is valid on model 51, so each test states just the settings it is about.
// The first argument changes the nested "Document Settings" map, the second the top level beside
// it.
QVariantMap documentProfile(QVariantMap document = {}, QVariantMap common = {}) {
    QVariantMap d{{"Color Mode", 2}, {"Resolutions", 3},    {"QTbl", 3},           {"File Format", 1},
                  {"Muki Hosei", 2}, {"Katamuki Hosei", 1}, {"Skip Blank Page", 1}};
    // QVariantMap::insert replaces the value of an existing key, so a caller's entry wins over the
    // default and a new key such as "ExcelSettings" is added.
    for (auto it = document.begin(); it != document.end(); ++it)
        d.insert(it.key(), it.value());
    QVariantMap s{{"DocType", 1}, {"Page Size Code", 0}, {"Paper Type", 0}, {"Document Settings", d}};
    // The same override one level up. A "Document Settings" entry given here would replace the
    // whole nested map, defaults included.
    for (auto it = common.begin(); it != common.end(); ++it)
        s.insert(it.key(), it.value());
    return s;
}

struct Built {
    uint32_t rc;
    uint8_t count;
    PropertyList list;
    PropertyRunState state;
};

// `in` is a copy whose hardwareType gives way to `hw`; its other inputs, such as deviceLongPage,
// reach the call as the test set them.
Built build(const QVariantMap& settings, int hw, PropertyInputs in = {}) {
    Built b{};
    in.hardwareType = hw;
    b.rc = makePropertyArray(settings, in, &b.state, &b.list, &b.count);
    return b;
}

// EXPECT_NE does not end the test, so a missing property must not be dereferenced: it is reported
// once and T{} is returned in its place.
template <typename T> T valueOf(const Built& b, uint16_t type) {
    const QV_PROP* p = findProperty(b.list, type);
    EXPECT_NE(p, nullptr) << "type " << type;
    return p ? p->value.get<T>() : T{};
}

} // namespace

TEST(PropertyArray, AlwaysThirtyNineEntriesInTheFixedOrder) {
    const Built b = build(documentProfile(), 51);
    // These two ASSERTs stop the test before the loop reads entries that were not filled in.
    ASSERT_EQ(b.rc, 0u);
    ASSERT_EQ(b.count, 39);
    // The ids are not ascending, so position matters by itself: type 4, the page size, is the 20th
    // entry and comes after type 43.
    const uint16_t order[39] = {11, 2, 3,  19, 20, 18, 12, 13, 14, 17, 47, 48, 49, 50, 51, 15, 21, 22, 43, 4,
                                5,  6, 23, 24, 40, 1,  16, 53, 54, 8,  37, 38, 41, 44, 42, 45, 46, 55, 56};
    for (int i = 0; i < 39; ++i)
        EXPECT_EQ(b.list[i].id, order[i]) << "entry " << i + 1;
    EXPECT_EQ(valueOf<uint8_t>(b, 11), 1) << "colour mode minus 1";
    EXPECT_EQ(valueOf<uint16_t>(b, 2), 300);
    // 3 * 51 = 153. At the same step the top quality 5 gives 255, the most a uint8_t holds.
    EXPECT_EQ(valueOf<uint8_t>(b, 24), 153) << "QTbl 3 times 51";
    EXPECT_EQ(valueOf<uint16_t>(b, 4), kPageAuto);
    EXPECT_EQ(valueOf<uint16_t>(b, 22), 9999) << "no split";
    EXPECT_EQ(valueOf<uint8_t>(b, 1), 3) << "both sides on a sheet-fed model";
    EXPECT_EQ(valueOf<uint8_t>(b, 53), 1) << "orientation mode: Muki Hosei minus 1";
}

TEST(PropertyArray, FailuresLeaveTheCountAtZero) {
    struct Case {
        QVariantMap settings;
        int hw;
        const char* what;
    } cases[] = {
        {documentProfile({}, {{"Page Size Code", 10}}), 51, "page size 10 has no sheet-fed code"},
        {documentProfile({}, {{"Page Size Code", 42}}), 40, "an unknown page size"},
        {documentProfile({{"QTbl", 9}}), 51, "JPEG quality outside 1-5"},
    };
    for (const Case& c : cases) {
        const Built b = build(c.settings, c.hw);
        EXPECT_EQ(b.rc, kPropertyListFailure) << c.what;
        EXPECT_EQ(b.count, 0) << c.what;
    }
    // The first failing case's settings again, now on model 40: page size 10 is refused for the
    // model, not for the code itself.
    const Built overhead = build(documentProfile({}, {{"Page Size Code", 10}}), 40);
    EXPECT_EQ(overhead.rc, 0u);
    EXPECT_EQ(valueOf<uint16_t>(overhead, 4), kPageOverheadMulti);
}

TEST(PropertyArray, ResolutionOfOneTypeAndOfAutomaticDetection) {
    // Hands the codes out in the order of `groups`, the first to the document type. `t` is not
    // checked against the array, so at most four codes may be given.
    auto automatic = [](std::initializer_list<int> codes) {
        QVariantMap s{{"DocType", 0}, {"Page Size Code", 0}};
        int t = 0;
        const char* groups[] = {"Document Settings", "Card Settings", "Receipt Settings", "Photo Settings"};
        for (int code : codes)
            s.insert(groups[t++], QVariantMap{{"Resolutions", code}});
        return s;
    };
    // Codes 3 and 5 both mean 300 dpi and differ only in `fine`, which shows which of them
    // decided: {2, 5, 3, 1} meets 5 first and gives 1, {3, 5, 2, 1} meets 3 first and gives 0.
    struct Case {
        QVariantMap settings;
        int hw;
        uint16_t dpi;
        uint8_t fine;
    } cases[] = {
        {documentProfile({{"Resolutions", 5}}), 51, 300, 1},
        {documentProfile({{"Resolutions", 4}}), 51, 600, 0},
        {documentProfile({{"Resolutions", 4}}), 40, 300, 0}, // overhead: always 300
        {documentProfile({{"Resolutions", 2}}), 32, 300, 0}, // 600 only for code 4
        {automatic({2, 5, 3, 1}), 51, 300, 1},               // the first 3 or 5 decides
        {automatic({3, 5, 2, 1}), 51, 300, 0},
        {automatic({1, 2, 4, 1}), 51, 600, 0},
        {automatic({1, 1, 1, 1}), 51, 150, 0},
        {automatic({1, 2, 1, 1}), 51, 200, 0},
    };
    for (const Case& c : cases) {
        const Built b = build(c.settings, c.hw);
        ASSERT_EQ(b.rc, 0u);
        EXPECT_EQ(valueOf<uint16_t>(b, 2), c.dpi);
        EXPECT_EQ(valueOf<uint16_t>(b, 3), c.dpi);
        EXPECT_EQ(valueOf<uint8_t>(b, 38), c.fine);
    }
}

TEST(PropertyArray, CustomSizeIsLimitedAndRecordedOnlyForTheCustomCode) {
    auto custom = [](double w, double h, int unit = 0) {
        return documentProfile(
            {}, {{"Page Size Code", 99},
                 {"Custom Pagesize", QVariantMap{{"Width", w}, {"Height", h}, {"Unit", unit}}}});
    };
    // The width is raised from 1.0 to 2.0, which alone would record 1; the height is then cut from
    // 20.0 to 14.17 and records 2 over it.
    Built b = build(custom(1.0, 20.0), 51);
    EXPECT_DOUBLE_EQ(valueOf<double>(b, 5), 2.0);
    EXPECT_DOUBLE_EQ(valueOf<double>(b, 6), 14.17);
    EXPECT_EQ(b.state.customSizeState, 2) << "the height's check comes last and wins";
    // Only the width is too large here. The height in range leaves the recorded 2 alone.
    b = build(custom(9.0, 10.0), 51);
    EXPECT_EQ(b.state.customSizeState, 2);
    b = build(custom(4.0, 1.0), 51);
    EXPECT_EQ(b.state.customSizeState, 1);
    b = build(custom(1.0, 1.0), 30);
    EXPECT_EQ(b.state.customSizeState, 0) << "the mobile models are limited from above only";
    EXPECT_DOUBLE_EQ(valueOf<double>(b, 5), 1.0);
    b = build(custom(100.0, 200.0, 1), 51);
    EXPECT_EQ(b.state.customSizeState, 0) << "millimetres in range";
    // 100 / 25.4 is 3.937, which lies outside the tolerance around 3.93: the converted size is cut
    // to two decimals, not rounded.
    EXPECT_NEAR(valueOf<double>(b, 5), 3.93, 0.001);
    PropertyInputs longPage;
    longPage.deviceLongPage = true;
    // The profile still says 99, but the device's long page replaces that code, so the size below
    // the minimum leaves the state at 0.
    b = build(custom(1.0, 1.0), 51, longPage);
    EXPECT_EQ(valueOf<uint16_t>(b, 4), kPageLong);
    EXPECT_EQ(b.state.customSizeState, 0) << "limited silently under another code";
    EXPECT_TRUE(b.state.longPageScan);
}

TEST(PropertyArray, LevelsSplitsAndMultiFeedMode) {
    Built b = build(documentProfile({{"BW Brightness Setting", 1}, {"MMR2", -5}}), 51);
    EXPECT_EQ(valueOf<uint8_t>(b, 12), 23);
    b = build(documentProfile({{"BW Brightness Setting", 1}, {"MMR2", 6}}), 51);
    EXPECT_EQ(valueOf<uint8_t>(b, 12), 138);
    // The split settings belong inside "Document Settings", hence the first argument. With the
    // split on, type 22 carries the 10 pages instead of 9999.
    b = build(documentProfile(
                  {{"File Format", 8},
                   {"ExcelSettings", QVariantMap{{"ExcelFileSplit", 1}, {"ExcelSplitPageNumber", 10}}}}),
              51);
    EXPECT_EQ(valueOf<uint8_t>(b, 21), 1) << "Office formats are sent as 1";
    EXPECT_EQ(valueOf<uint16_t>(b, 22), 10);
    b = build(documentProfile({}, {{"Mixed Paper Size Scan With Multifeed", 2}}), 1);
    EXPECT_EQ(valueOf<uint16_t>(b, 8), 1) << "2 is kept only on the models that offer it";
    b = build(documentProfile({}, {{"Mixed Paper Size Scan With Multifeed", 2}}), 51);
    EXPECT_EQ(valueOf<uint16_t>(b, 8), 2);
    // The profile is the one that gives type 1 the value 3 on model 51, so the model alone makes
    // the difference.
    b = build(documentProfile(), 30);
    EXPECT_EQ(valueOf<uint16_t>(b, 8), 1) << "mobile group";
    EXPECT_EQ(valueOf<uint8_t>(b, 1), 1) << "one side on the mobile group";
}
