// The preference pages' choice lists, currency codes and conversion-application filters.

#include "qv/preferences/state/PreferenceChoices.h"
#include "qv/preferences/state/PreferencesMainReducer.h"

#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/Vocabulary.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace qv::preferences;
using qv::profiles::UIInfo;

namespace {

// Checks each entry's identifier and simple title on the way to collecting the values. These are
// EXPECT checks, so a bad entry is reported and the list still comes back whole for the
// comparison.
QList<qint64> values(const QList<UIInfo>& list, qint64 identifier) {
    QList<qint64> out;
    for (const UIInfo& i : list) {
        EXPECT_EQ(i.identifier, identifier);
        EXPECT_FALSE(i.simpleTitle);
        out << i.value;
    }
    return out;
}

} // namespace

// The comparison covers order as well as content, because the lists are compared element by
// element. Reordering a choice list therefore fails here: the zero of the sleep list, for
// instance, must stay last.
TEST(PreferenceChoices, PopUpListsInTheirOrder) {
    struct Case {
        const char* what;
        QList<UIInfo> list;
        qint64 identifier;
        QList<qint64> values;
    } cases[] = {
        {"sleep", getAutoPowerList(), 25, {60, 120, 240, 480, 0}},
        {"sleep, Tamarack", getAutoPowerListTamarackL(), 25, {20, 60, 120, 240, 480}},
        {"battery", getBatteryOffTimerList(), 26, {1, 3, 5, 10, 15, 60, 0}},
        {"launch mode", getLaunchModeList(), 26, {0, 1}},
        {"network time", getNTPWNDMethod(), 72, {1, 2, 3}},
        {"currency", getCurrencyList(), 32, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(values(c.list, c.identifier), c.values) << c.what;
    // Every entry but the automatic currency has a sentence for a title.
    for (const auto& list : {getAutoPowerList(), getBatteryOffTimerList(), getNTPWNDMethod()})
        for (const UIInfo& i : list) {
            // Stops the test before the optional title is dereferenced in the next checks.
            ASSERT_TRUE(i.title);
            EXPECT_FALSE(i.title->isEmpty());
            EXPECT_FALSE(i.title->startsWith("IDS_")) << i.title->toStdString();
        }
    // The "x" separates a missing title from an empty one: the first currency entry must have a
    // title, and it must be the empty string.
    EXPECT_EQ(getCurrencyList().first().title.value_or("x"), "");
    EXPECT_EQ(getCurrencyList().at(13).title, qv::profiles::localizedString("IDS_SETTING_CURRENCY_USD"));
    EXPECT_EQ(qint64(QVPreferenceID::QVPScannerTxtReception), 19);
    EXPECT_EQ(qint64(QVPreferenceID::QVPCerClient), 64);
    EXPECT_FALSE(preferenceID(73));
}

// Currency codes are matched with their case, so "USD" gives 13 and "usd" gives 0 like an unknown
// code. "CUS" maps to 15, a tag beyond the values 0 to 13 of the list above.
TEST(PreferenceChoices, CurrencyCodesAndGroupedNumbers) {
    const std::pair<const char*, qint64> codes[] = {{"", 0},     {"AUD", 1}, {"JPY", 7}, {"USD", 13},
                                                    {"CUS", 15}, {"usd", 0}, {"XYZ", 0}, {"Separate", 0}};
    for (const auto& [code, tag] : codes)
        EXPECT_EQ(getTag(QString::fromLatin1(code)), tag) << code;
    // The default locale belongs to the whole process, so it is kept here and put back after both
    // separators are checked; otherwise later tests would format numbers in the German way.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(setCurrencyGroupSeparatorForDisplay(1234567), "1,234,567");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(setCurrencyGroupSeparatorForDisplay(1234567), "1.234.567");
    QLocale::setDefault(before);
    // Walks the shared list of success codes, so a code added there is covered without touching
    // the test. The 3 afterwards shows that the reducer does not accept every number.
    for (const qint64 code : successCodes)
        EXPECT_TRUE(PreferencesMainReducer::isSuccessCode(code)) << code;
    EXPECT_FALSE(PreferencesMainReducer::isSuccessCode(3));
}

TEST(PreferenceChoices, ConversionApplicationsToShow) {
    using B = qv::profiles::QVApplicationBundle;
    const auto ext = [](B b) {
        qv::profiles::QVExtApplication a;
        a.ApplicationBundle = qv::profiles::rawString(b);
        return a;
    };
    const auto shown = [](const QList<qv::profiles::QVExtApplication>& list) {
        QStringList out;
        for (const auto& a : list)
            out << a.ApplicationBundle;
        return out;
    };
    const auto s = [](B b) { return qv::profiles::rawString(b); };
    // Four entries go in and two come out: the searchable PDF one is dropped, Word appears once
    // although it was given twice, and Word comes before NExcel despite the input order.
    EXPECT_EQ(shown(getShowExtensionApp({ext(B::AppBundle_NExcel), ext(B::AppBundle_SearchablePDF),
                                         ext(B::AppBundle_Word), ext(B::AppBundle_Word)})),
              (QStringList{s(B::AppBundle_Word), s(B::AppBundle_NExcel)}));
    const auto display = [](B b) {
        qv::profiles::QVDisplayAppObject a;
        a.ApplicationBundle = qv::profiles::rawString(b);
        return a;
    };
    // Four entries with three different bundles are accepted, while Word and Excel alone are
    // refused in the check below.
    EXPECT_TRUE(checkOcrSuiteIsValid({display(B::AppBundle_Word), display(B::AppBundle_Word),
                                      display(B::AppBundle_Excel), display(B::AppBundle_PowerPoint)}))
        << "duplicates count";
    EXPECT_FALSE(checkOcrSuiteIsValid({display(B::AppBundle_Word), display(B::AppBundle_Excel)}));
}
