// The index lists' grouping: keys of names and readings under three first languages, the
// de-duplication, the sort and the sections.
#include "dazu/sidebar/CommonForIndexView.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace qv::dazu {
namespace {

using C = CommonForIndexView;

IndexEntry entry(const QString& name, const std::optional<QString>& reading = std::nullopt) {
    IndexEntry e{{"value", name}};
    if (reading) e.insert("pronunciation", *reading);
    return e;
}

QStringList names(const IndexEntries& list) {
    QStringList out;
    for (const auto& e : list)
        out << e.value("value").toString();
    return out;
}

QStringList keysOf(const IndexSections& sections) {
    QStringList out;
    for (const auto& s : sections)
        out << s.front().value("FirstLetter").toString();
    return out;
}

class LanguageScope {
public:
    explicit LanguageScope(const char* name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }
    ~LanguageScope() { QLocale::setDefault(QLocale::c()); }
};

TEST(IndexGroupingTest, KeysOfNamesAndReadingsUnderJapaneseEnglishAndChinese) {
    struct Case {
        QString text;
        QString key;
    };
    const std::vector<Case> cases = {
        {"あさひ", "ア"},
        {"ｱｻﾋ", "ア"},
        {"ぁ", "ア"},
        {"ァ", "ア"},
        {"がっこう", "カ"},
        {"ずし", "サ"},
        {"づ", "タ"},
        {"っと", "タ"},
        {"ゃ", "ヤ"},
        {"ゎ", "ワ"},
        {"ヮ", "ワ"},
        {"んご", "ワ"},
        {"ヵ", "カ"},
        {"ヶ", "カ"},
        {"ガス", "カ"},
        {"ﾊﾟﾝ", "ハ"},
        {"ぽち", "ハ"},
        {"ｯ", "タ"},
        {"ｮ", "ヤ"},
        {"alpha", "A"},
        {"Alpha", "A"},
        {"Ａｌｐｈａ", "A"},
        {"zeta", "Z"},
        {"７eleven", "#Other#"},
        {"3M", "#Other#"},
        {"株式会社", "#Other#"},
        {"Émile", "#Other#"},
        {"-dash", "#Other#"},
        {"", "#Other#"},
        {"ー", "#Other#"},
        {"ゐ", "#Other#"},
        {"😀", "#Other#"},
        // Katakana in no row: the vu to the a row, the voiced wa and wo to the wa row.
        {"ヴィラ", "ア"},
        {"ヷ", "ワ"},
        {"ヺ", "ワ"},
        {"ｳﾞｨﾗ", "ア"},
    };
    for (const char* language : {"ja_JP", "en_US", "zh_Hans_CN"}) {
        LanguageScope scope(language);
        for (const auto& c : cases) {
            EXPECT_EQ(C::pyFirst(c.text), c.key) << language << " " << c.text.toStdString();
        }
    }

    // The reading counts only under Japanese or Chinese.
    const IndexEntry kanji = entry("山田商事", "やまだしょうじ");
    const IndexEntry latinReading = entry("北京饭店", "beijing fandian");
    {
        LanguageScope scope("ja_JP");
        EXPECT_TRUE(C::isOSJPOrCh());
        EXPECT_EQ(C::getFileTitle(kanji), "ヤ");
    }
    {
        LanguageScope scope("en_US");
        EXPECT_FALSE(C::isOSJPOrCh());
        EXPECT_EQ(C::getFileTitle(kanji), "#Other#");
    }
    {
        LanguageScope scope("zh_Hans_CN");
        EXPECT_TRUE(C::isOSJPOrCh());
        EXPECT_EQ(C::getFileTitle(latinReading), "B");
    }
    // The C locale is neither; a first language that is not a string reads as Japanese.
    EXPECT_FALSE(C::isOSJPOrCh());
    EXPECT_TRUE(C::isOSJPOrCh(QVariant(42)));
    EXPECT_TRUE(C::isOSJPOrCh(QVariant()));
    EXPECT_FALSE(C::isOSJPOrCh(QVariant(QStringLiteral("bja"))));
    // An entry without a string name keys to the other section; an empty reading falls back.
    EXPECT_EQ(C::getFileTitle(IndexEntry{{"value", 5}}, true), "#Other#");
    EXPECT_EQ(C::getFileTitle(entry("Beta", ""), true), "B");
    EXPECT_EQ(C::getFileTitle(IndexEntry{{"value", "Beta"}, {"pronunciation", 7}}, true), "B");
}

TEST(IndexGroupingTest, RepeatsKeepTheFirstWithAnEmptyReadingAndOneHashPass) {
    const IndexEntries unique = {entry("ABC", "えーびーしー"), entry("DEF"), entry("", "あ")};
    const IndexEntries same = C::dataUpdate(unique);
    EXPECT_EQ(same, unique);

    const IndexEntries repeated = {entry("ABC", "えーびーしー"), entry("XYZ"),
                                   entry("ABC", "えーびーしー"), entry("XYZ", "x"),
                                   IndexEntry{{"value", 3}},     IndexEntry{{"value", 3}}};
    const IndexEntries out = C::dataUpdate(repeated);
    EXPECT_EQ(names(out), QStringList({"ABC", "XYZ", "3", "3"})) << "entries without a string name all stay";
    EXPECT_EQ(out[0].value("pronunciation"), QVariant(QString()));
    EXPECT_EQ(out[1].value("pronunciation"), QVariant(QString()))
        << "the key is added even without a reading";
    // The reading is gone, so under Japanese the key comes from the name.
    EXPECT_EQ(C::getFileTitle(out[0], true), "A");
    EXPECT_TRUE(C::dataUpdate({}).isEmpty());
}

TEST(IndexGroupingTest, SectionsComeInKanaLatinOtherOrderWithNamedEntriesFirstAndTiesStable) {
    LanguageScope scope("ja_JP");
    const IndexEntries data = {
        entry("", "あおい"),      entry("Zulu"), entry("123"),       entry("さくら"), entry("Alpha"),
        entry("アオイ"),          entry("-"),    entry("alpha two"), entry("わかば"), entry("Zeta"),
        entry("ABC", "えーびー"), entry("ABC"),  entry("ヴィラ"),
    };
    const IndexSections sections = C::sections(data);
    EXPECT_EQ(keysOf(sections), QStringList({"ア", "サ", "ワ", "A", "Z", "#Other#"}));
    ASSERT_EQ(sections.size(), 6);
    EXPECT_EQ(names(sections[0]), QStringList({"アオイ", "ヴィラ", ""})) << "the unnamed entry comes last";
    EXPECT_EQ(names(sections[3]), QStringList({"Alpha", "alpha two", "ABC"}))
        << "ties keep the reply's order";
    EXPECT_EQ(names(sections[4]), QStringList({"Zulu", "Zeta"}));
    EXPECT_EQ(names(sections[5]), QStringList({"123", "-"}));
    qsizetype total = 0;
    for (const auto& s : sections)
        total += s.size();
    EXPECT_EQ(total, C::dataUpdate(data).size());

    // Under English the readings are ignored: the unnamed entry with a reading goes to the other section.
    {
        LanguageScope english("en_US");
        const IndexSections en = C::sections(data);
        EXPECT_EQ(keysOf(en), QStringList({"ア", "サ", "ワ", "A", "Z", "#Other#"}));
        EXPECT_EQ(names(en.back()), QStringList({"123", "-", ""}));
    }

    // The sort itself: named before unnamed, then by key; each entry keyed.
    const IndexEntries sorted = C::sortDataSource({entry(""), entry("Bee"), entry("あ"), entry("#x")}, true);
    EXPECT_EQ(names(sorted).mid(3), QStringList({""}));
    for (const auto& e : sorted)
        EXPECT_TRUE(e.contains("FirstLetter"));

    // Entries without a key are left out; unknown keys go to the other section.
    const IndexSections odd =
        C::groupSetting({IndexEntry{{"value", "a"}}, IndexEntry{{"value", "b"}, {"FirstLetter", "イ"}}});
    ASSERT_EQ(odd.size(), 1);
    EXPECT_EQ(names(odd[0]), QStringList({"b"}));
    EXPECT_TRUE(C::groupSetting({}).isEmpty());
}

} // namespace
} // namespace qv::dazu
