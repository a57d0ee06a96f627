/*
 * Checks how date, text, number and reference search kinds become date ranges, predicates and
 * dictionaries, and how the dictionaries are read back. Date kinds take the current time, zone and
 * locale from one process-wide calendar, so the tests that depend on it install a fixed one before
 * asking for a range or predicate. Expected ranges are pairs of local midnights, with an empty
 * optional where a bound is missing. The default text options are shared in the same way, and the
 * test that changes them puts them back before its assertions.
 */
#include "QVDBManager/SearchKinds.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace qv::db;

namespace {

// Installs a fixed clock in a fixed zone for the life of the object.
struct FixedCalendar {
    // The calendar is shared by the whole process, so two of these must not overlap. The
    // destructor goes back to the system calendar and not to the one set before, so an inner
    // object would also end the effect of an outer one.
    FixedCalendar(const QDateTime& now, const QTimeZone& tz, const QLocale& locale = QLocale::c()) {
        SearchCalendar c;
        // The clock keeps its own copy of the time, because it is called after the constructor's
        // reference argument may be gone.
        c.now = [now] { return now; };
        c.timeZone = tz;
        c.locale = locale;
        SearchCalendar::setCurrent(c);
    }
    ~FixedCalendar() { SearchCalendar::resetToSystem(); }
};

// Tokyo stays at UTC+9 throughout the years used here, so the ranges built on it cross no clock
// change. The Berlin test below covers that case.
const QTimeZone tokyo("Asia/Tokyo");

// Left at its default, the time of day is midnight, which is how the ends of the expected ranges
// are written.
QDateTime at(int y, int m, int d, int h = 0, int mi = 0, int s = 0, const QTimeZone& tz = tokyo) {
    return QDateTime(QDate(y, m, d), QTime(h, mi, s), tz);
}

using Range = std::pair<std::optional<QDateTime>, std::optional<QDateTime>>;
// Wraps both ends in optionals. A range with an open end, such as that of longAgo, has to be spelt
// out with nullopt instead.
Range range(const QDateTime& l, const QDateTime& u) {
    return {l, u};
}

} // namespace

// Month and year kinds end at the midnight after now and start at that end moved back by calendar
// months. On 31 March 2023 the end is 1 April and the start 1 March. On 30 March the end is 31
// March, and a month back would be 31 February, which is cut to the 28th, or to the 29th in 2024.
TEST(DocStoreDateSearchKind, RangesUnderAFixedCalendar) {
    ASSERT_TRUE(tokyo.isValid());
    // Rows whose kind carries its own date run with now in 2030, which shows that the current time
    // plays no part in them. The payload's time of day is dropped: a range from 18:00 to 07:00 on
    // 3 May is that whole day, not a reversed range.
    struct Case {
        const char* name;
        QDateTime now;
        DateSearchKind kind;
        Range expected;
    };
    // Kinds counted in days include today. With now on 8 May 2024 the end is 9 May, so three days
    // start on 6 May and the fourteen days of recent scans on 25 April. Yesterday runs on to the
    // end of today, so it spans two days.
    const std::vector<Case> cases = {
        {"today at 23:59:59", at(2024, 5, 8, 23, 59, 59), DateSearchKind(DateSearchKind::today),
         range(at(2024, 5, 8), at(2024, 5, 9))},
        {"today one second later", at(2024, 5, 9), DateSearchKind(DateSearchKind::today),
         range(at(2024, 5, 9), at(2024, 5, 10))},
        {"yesterday covers two days", at(2024, 5, 8, 9), DateSearchKind(DateSearchKind::yesterday),
         range(at(2024, 5, 7), at(2024, 5, 9))},
        {"three days", at(2024, 5, 8, 9), DateSearchKind(DateSearchKind::threeDays),
         range(at(2024, 5, 6), at(2024, 5, 9))},
        // Wednesday 8 May: from Thursday 2 May, not from the week's first day.
        {"this week", at(2024, 5, 8, 9), DateSearchKind(DateSearchKind::thisWeek),
         range(at(2024, 5, 2), at(2024, 5, 9))},
        {"recent scans", at(2024, 5, 8, 9), DateSearchKind(DateSearchKind::recentScan),
         range(at(2024, 4, 25), at(2024, 5, 9))},
        {"this month on 31 March", at(2023, 3, 31, 12), DateSearchKind(DateSearchKind::thisMonth),
         range(at(2023, 3, 1), at(2023, 4, 1))},
        {"this month on 30 March", at(2023, 3, 30, 12), DateSearchKind(DateSearchKind::thisMonth),
         range(at(2023, 2, 28), at(2023, 3, 31))},
        {"this month on 30 March, leap year", at(2024, 3, 30, 12), DateSearchKind(DateSearchKind::thisMonth),
         range(at(2024, 2, 29), at(2024, 3, 31))},
        {"three months", at(2024, 5, 8, 9), DateSearchKind(DateSearchKind::threeMonthAgo),
         range(at(2024, 2, 9), at(2024, 5, 9))},
        {"this year", at(2024, 5, 8, 9), DateSearchKind(DateSearchKind::thisYear),
         range(at(2023, 5, 9), at(2024, 5, 9))},
        {"long ago",
         at(2024, 5, 8, 9),
         DateSearchKind(DateSearchKind::longAgo),
         {std::nullopt, at(2023, 5, 9)}},
        {"year", at(2030, 1, 1), DateSearchKind::makeYear(at(2023, 7, 19, 15)),
         range(at(2023, 1, 1), at(2024, 1, 1))},
        {"year month", at(2030, 1, 1), DateSearchKind::makeYearMonth(at(2024, 2, 15, 10)),
         range(at(2024, 2, 1), at(2024, 3, 1))},
        {"year month day", at(2030, 1, 1), DateSearchKind::makeYearMonthDay(at(2024, 2, 15, 10)),
         range(at(2024, 2, 15), at(2024, 2, 16))},
        {"range of one day", at(2030, 1, 1),
         DateSearchKind::makeRangeYMD(at(2024, 5, 3, 18), at(2024, 5, 3, 7)),
         range(at(2024, 5, 3), at(2024, 5, 4))},
        // 23:30 UTC on 2 May is already 3 May in Tokyo.
        {"payload read in the calendar's zone", at(2030, 1, 1),
         DateSearchKind::makeYearMonthDay(QDateTime(QDate(2024, 5, 2), QTime(23, 30), QTimeZone::utc())),
         range(at(2024, 5, 3), at(2024, 5, 4))},
    };
    for (const auto& c : cases) {
        // Lives for one row: the calendar has to be in place before dateRange is called and gone
        // before the next row installs its own.
        FixedCalendar cal(c.now, tokyo);
        EXPECT_EQ(c.kind.dateRange(), c.expected) << c.name;
    }
    FixedCalendar cal(at(2024, 5, 8), tokyo);
    // allScan is expressed as a bounded range, unlike longAgo, so both ends must be present. The
    // lower one is not pinned to a value here.
    auto all = DateSearchKind(DateSearchKind::allScan).dateRange();
    ASSERT_TRUE(all.first && all.second);
    // Comparing the date and the time of day separately leaves the zone of the bound out of the
    // check.
    EXPECT_EQ(all.second->date(), QDate(4001, 1, 1));
    EXPECT_EQ(all.second->time(), QTime(0, 0));
}

// Weeks start on Monday in Germany and on Sunday in the United States. If thisWeek were aligned to
// the locale's week, the ranges for Wednesday 8 May would start on 6 May and 5 May. As a count of
// seven days they are equal.
TEST(DocStoreDateSearchKind, FirstWeekdayOfTheLocaleDoesNotMatter) {
    const QDateTime now = at(2024, 5, 8, 9);
    // Declared outside the blocks so that the first calendar is gone before the second is
    // installed, while both results remain for the comparison.
    Range monday, sunday;
    {
        FixedCalendar cal(now, tokyo, QLocale(QLocale::German, QLocale::Germany));
        monday = DateSearchKind(DateSearchKind::thisWeek).dateRange();
    }
    {
        FixedCalendar cal(now, tokyo, QLocale(QLocale::English, QLocale::UnitedStates));
        sunday = DateSearchKind(DateSearchKind::thisWeek).dateRange();
    }
    EXPECT_EQ(monday, sunday);
}

TEST(DocStoreDateSearchKind, PredicatesMatchTheirDays) {
    FixedCalendar cal(at(2024, 5, 8, 9), tokyo);
    // Gives false when no predicate is made as well as when the predicate rejects the date, so an
    // EXPECT_FALSE on it cannot tell the two apart.
    auto matches = [](const DateSearchKind& k, const QDateTime& d) {
        auto p = k.predicate("createDate");
        return p && p->evaluate(QVariantMap{{"createDate", d}});
    };
    const DateSearchKind yesterday(DateSearchKind::yesterday);
    // A scan from this morning counts as yesterday, since that range ends at the coming midnight.
    EXPECT_TRUE(matches(yesterday, at(2024, 5, 8, 6)));
    EXPECT_TRUE(matches(yesterday, at(2024, 5, 7)));
    EXPECT_FALSE(matches(yesterday, at(2024, 5, 6, 23, 59, 59)));

    // The two kinds must meet without a gap or an overlap. Midnight on 9 May 2023 belongs to
    // thisYear, and the second before it to longAgo.
    const DateSearchKind longAgo(DateSearchKind::longAgo), thisYear(DateSearchKind::thisYear);
    auto lp = longAgo.predicate("createDate");
    ASSERT_TRUE(lp);
    // With no lower bound the predicate is one plain comparison instead of a compound of two, and
    // it is a strict less-than, which keeps the boundary instant out.
    EXPECT_EQ(lp->type(), Predicate::Type::Comparison);
    EXPECT_EQ(lp->op(), Op::Less);
    EXPECT_FALSE(matches(longAgo, at(2023, 5, 9)));
    EXPECT_TRUE(matches(thisYear, at(2023, 5, 9)));
    EXPECT_TRUE(matches(longAgo, at(2023, 5, 8, 23, 59, 59)));

    // The ends are not swapped. A range from 9 May to 3 May matches nothing, neither a day between
    // them nor its own first day.
    const auto reversed = DateSearchKind::makeRangeYMD(at(2024, 5, 9), at(2024, 5, 3));
    EXPECT_FALSE(matches(reversed, at(2024, 5, 5)));
    EXPECT_FALSE(matches(reversed, at(2024, 5, 9)));
}

TEST(DocStoreDateSearchKind, CodesHistoryAndTexts) {
    // The codes are written as plain numbers because they also leave the store, in the History
    // option list. Comparing them with enumerators would let a renumbering pass unnoticed.
    EXPECT_EQ(DateSearchKind(DateSearchKind::threeDays).code(), 31);
    EXPECT_EQ(DateSearchKind(DateSearchKind::thisWeek).code(), 3);
    EXPECT_EQ(DateSearchKind(DateSearchKind::recentScan).code(), 11);
    EXPECT_EQ(DateSearchKind(DateSearchKind::allScan).code(), 12);
    // The order is part of the contract: the History option list presents the same eight kinds,
    // from recentScan to longAgo.
    const auto& h = DateSearchKind::history();
    ASSERT_EQ(h.size(), 8u);
    EXPECT_EQ(h.front().kind(), DateSearchKind::recentScan);
    EXPECT_EQ(h.back().kind(), DateSearchKind::longAgo);
    EXPECT_EQ(DateSearchKind(DateSearchKind::today).description(), "today");
    // No fixed calendar is installed here, so the descriptions have to use the payload's own
    // offset, printed as +0000, to come out the same on a machine in another zone.
    const QDateTime d(QDate(2024, 5, 3), QTime(1, 2, 3), QTimeZone::utc());
    EXPECT_EQ(DateSearchKind::makeRangeYMD(d, d.addDays(1)).description(),
              "date range [2024-05-03 01:02:03 +0000 - 2024-05-04 01:02:03 +0000]");
    // The kind keeps the complete date it was given, although its range uses just the year and the
    // month.
    EXPECT_EQ(DateSearchKind::makeYearMonth(d).description(), "year,month [2024-05-03 01:02:03 +0000]");
    EXPECT_EQ(DateSearchKind(DateSearchKind::today).typeName(), "DateSearchKind");

    // The smallest concrete kind. It leaves typeName alone, so the answer comes from the base
    // class's fallback.
    struct Other : ValueSearchKind {
        PredicatePtr predicate(const QString&) const override { return nullptr; }
        PredicatePtr predicateForClient(const QString&) const override { return nullptr; }
        bool isEqual(const ValueSearchKind&) const override { return false; }
        QString description() const override { return {}; }
        QVariantMap asDictionary() const override { return {}; }
    };
    EXPECT_EQ(Other().typeName(), "UnknownTypeName");
}

TEST(DocStoreDateSearchKind, DictionaryForm) {
    const QDateTime d(QDate(2024, 5, 3), QTime(1, 2, 3), QTimeZone::utc());
    // The form has one entry, with the case name as key and the payload as value. A kind without a
    // payload stores an empty string there.
    EXPECT_EQ(DateSearchKind(DateSearchKind::today).asDictionary(), (QVariantMap{{"today", QString()}}));
    // Relies on the enumerators from year to allScan being consecutive. A new case inside that
    // span is picked up by itself, but one that carries a payload also needs a line of its own
    // below.
    for (int c = DateSearchKind::year; c <= DateSearchKind::allScan; ++c) {
        DateSearchKind k{DateSearchKind::Case(c)};
        // These four cases need dates, which construction from the bare case does not supply, so
        // the factory functions replace k.
        if (c == DateSearchKind::year) k = DateSearchKind::makeYear(d);
        if (c == DateSearchKind::yearMonth) k = DateSearchKind::makeYearMonth(d);
        if (c == DateSearchKind::yearMonthDay) k = DateSearchKind::makeYearMonthDay(d);
        if (c == DateSearchKind::rangeYMD) k = DateSearchKind::makeRangeYMD(d, d.addDays(3));
        auto back = DateSearchKind::fromDictionary(k.asDictionary());
        ASSERT_TRUE(back) << c;
        EXPECT_EQ(*back, k) << c;
    }
    struct Bad {
        const char* name;
        QVariantMap dictionary;
    };
    // Each entry breaks one rule of the form: exactly one key, spelt with the right case, a list
    // of exactly two dates for a range, and a real date value, not text, for the year.
    const std::vector<Bad> bad = {
        {"two entries", {{"today", QString()}, {"yesterday", QString()}}},
        {"empty", {}},
        {"range of one date", {{"rangeYMD", QVariantList{d}}}},
        {"range of three dates", {{"rangeYMD", QVariantList{d, d, d}}}},
        {"year as text", {{"year", QString("2024")}}},
        {"capitalised key", {{"Today", QString()}}},
        {"date under a plain-less key", {{"rangeYMD", d}}},
    };
    for (const auto& b : bad)
        EXPECT_FALSE(DateSearchKind::fromDictionary(b.dictionary)) << b.name;
    // For a kind without a payload the value is ignored on reading, so the number 5 under "today"
    // is accepted.
    auto today = DateSearchKind::fromDictionary({{"today", 5}});
    ASSERT_TRUE(today);
    EXPECT_EQ(today->kind(), DateSearchKind::today);
    // Raw values are matched with their case: "any" is refused although "NONE" is known.
    EXPECT_FALSE(aggregateOperationOptionFromRawValue("any"));
    EXPECT_EQ(aggregateOperationOptionFromRawValue("NONE"), AggregateOperationOption::NONE);
}

TEST(DocStoreTextSearchKind, PredicatesOverValues) {
    // The text becomes a Like pattern, in which * and ? are wildcards, so they have to be escaped
    // on the way. Without that, "a*b?" would also match "xaZbQy" below.
    auto contains = TextSearchKind::makeContains("a*b?", TextSearchOptions::both());
    auto p = contains.predicate("title");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->op(), Op::Like);
    EXPECT_EQ(p->options(), CaseDiacriticInsensitive);
    EXPECT_TRUE(p->evaluate(QVariantMap{{"title", "xa*b?y"}}));
    EXPECT_TRUE(p->evaluate(QVariantMap{{"title", "XA*B?Y"}}));
    EXPECT_FALSE(p->evaluate(QVariantMap{{"title", "xaZbQy"}}));
    // The backslash must be taken literally as well. After C++ escaping, the text is a\b and the
    // value xa\by.
    EXPECT_TRUE(
        TextSearchKind::makeContains("a\\b", {}).predicate("t")->evaluate(QVariantMap{{"t", "xa\\by"}}));

    // Equality with an empty text also accepts a row that lacks the key, so a missing title and an
    // empty one are found alike.
    auto empty = TextSearchKind::makeEquals("", {}).predicate("title");
    EXPECT_TRUE(empty->evaluate(QVariantMap{{"title", ""}}));
    EXPECT_TRUE(empty->evaluate(QVariantMap{}));
    EXPECT_FALSE(empty->evaluate(QVariantMap{{"title", "x"}}));

    // A text kind makes no predicate for an empty key. The number kind, checked further down,
    // does.
    EXPECT_FALSE(TextSearchKind::makeBegins("x", {}).predicate(""));
    // Tests the value itself instead of a key of a map. "Ré" differs from "re" in both case and
    // accent, so "resume" matches with both options set and fails with none.
    auto self = TextSearchKind::makeBegins("Ré", TextSearchOptions::both()).predicateWithSELF();
    ASSERT_TRUE(self);
    EXPECT_TRUE(self->evaluate(QString("resume")));
    EXPECT_FALSE(TextSearchKind::makeBegins("Ré", {}).predicateWithSELF()->evaluate(QString("resume")));
    EXPECT_TRUE(
        TextSearchKind::makeInCollection({"a", "b"}).predicate("k")->evaluate(QVariantMap{{"k", "b"}}));

    EXPECT_EQ(TextSearchOptions::both().description(), "[cd]");
    EXPECT_EQ(TextSearchOptions(TextSearchOptions::diacriticInsensitive).description(), "[d]");
    EXPECT_EQ(TextSearchOptions().description(), "");
    // A collection has no single text. It answers with its first element, or with an empty string
    // when there is none.
    EXPECT_EQ(TextSearchKind::makeInCollection({}).text(), "");
    EXPECT_EQ(TextSearchKind::makeInCollection({"x", "y"}).text(), "x");
}

TEST(DocStoreTextSearchKind, NumbersFromTexts) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // Hexadecimal and exponent forms count as numbers. Grouping commas, decimal commas,
    // surrounding white space and trailing letters make the whole text unusable; no leading part
    // such as the 12 of "12 a" is taken.
    const std::vector<Case> cases = {{"12.5", 12.5}, {"-3", -3.0},  {"1e3", 1000.0}, {"1.5e3", 1500.0},
                                     {"0x10", 16.0}, {"1,000", {}}, {"12,5", {}},    {" 12", {}},
                                     {"12 ", {}},    {"", {}},      {"12 a", {}},    {"\t1", {}}};
    for (const auto& c : cases) {
        auto n = StringToDoubleNumberConverter(QString::fromUtf8(c.text));
        // Has to stop the test on a mismatch, because the line below reads the expected value
        // whenever n holds one.
        ASSERT_EQ(n.has_value(), c.value.has_value()) << c.text;
        if (n) {
            EXPECT_EQ(n->toDouble(), *c.value) << c.text;
        }
    }
    auto conv = [](const QString& s) { return StringToDoubleNumberConverter(s); };
    // When no text converts, the answer is an empty optional and not an empty list.
    EXPECT_FALSE(TextSearchKind::makeContains("1,234", {}).asNumberSearchKind(conv));
    // A number has no prefix, so "begins with 1234" turns into equality with 1234.
    auto one = TextSearchKind::makeBegins("1234", {}).asNumberSearchKind(conv);
    ASSERT_TRUE(one);
    ASSERT_EQ(one->size(), 1u);
    EXPECT_EQ((*one)[0], NumberSearchKind(NumberSearchKind::eq, 1234.0));
    // Elements that are not numbers are dropped and the rest keep their order, so three texts give
    // two number kinds.
    auto list = TextSearchKind::makeInCollection({"10", "x", "2.5"}).asNumberSearchKind(conv);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0], NumberSearchKind(NumberSearchKind::eq, 10.0));
    EXPECT_EQ((*list)[1], NumberSearchKind(NumberSearchKind::eq, 2.5));
    auto ref = TextSearchKind::makeEquals("x", {}).asRefObjectSearchKind({QVEntityName::vendor, "value"});
    EXPECT_EQ(ref.kind(), RefObjectSearchKind::inTextSearchResults);
}

TEST(DocStoreSearchKinds, DictionaryForms) {
    // Text kinds.
    auto c3 = TextSearchKind::fromDictionary({{"contains", QVariantList{"abc", "3"}}});
    // Options travel as decimal text holding the flag bits: 1 ignores case, and 3 ignores case and
    // accents.
    ASSERT_TRUE(c3);
    EXPECT_EQ(*c3, TextSearchKind::makeContains("abc", TextSearchOptions::both()));
    // The default is process-wide. It is read while the dictionary is parsed, when the option text
    // is empty or no number, and it is reset before the first assertion so that a failure cannot
    // leave it changed for later tests.
    TextSearchOptions::setDefaultValue(TextSearchOptions(TextSearchOptions::caseInsensitive));
    auto cx = TextSearchKind::fromDictionary({{"contains", QVariantList{"abc", "x"}}});
    auto ce = TextSearchKind::fromDictionary({{"begins", QVariantList{"abc", ""}}});
    TextSearchOptions::setDefaultValue({});
    ASSERT_TRUE(cx && ce);
    EXPECT_EQ(cx->options().rawValue, 1);
    EXPECT_EQ(ce->options().rawValue, 1);
    // An integer is kept as it stands, even one outside the known flags, so that it can be written
    // back unchanged.
    EXPECT_EQ(TextSearchKind::fromDictionary({{"equals", QVariantList{"a", "-2"}}})->options().rawValue, -2);
    // The list must hold exactly two strings. A missing option, a third element or an option given
    // as a number is refused, and so is an unknown key.
    EXPECT_FALSE(TextSearchKind::fromDictionary({{"contains", QVariantList{"abc"}}}));
    EXPECT_FALSE(TextSearchKind::fromDictionary({{"contains", QVariantList{"a", "1", "2"}}}));
    EXPECT_FALSE(TextSearchKind::fromDictionary({{"contains", QVariantList{"a", 1}}}));
    EXPECT_FALSE(TextSearchKind::fromDictionary({{"like", QVariantList{"a", "1"}}}));
    EXPECT_EQ(TextSearchKind::makeEquals("t", TextSearchOptions::both()).asDictionary(),
              (QVariantMap{{"equals", QVariantList{"t", "3"}}}));

    // Number kinds.
    auto b = NumberSearchKind::fromDictionary({{"eq", true}});
    ASSERT_TRUE(b);
    // A Boolean stays a Boolean and is not turned into the integer 1.
    EXPECT_EQ(b->number().metaType().id(), QMetaType::Bool);
    EXPECT_FALSE(NumberSearchKind::fromDictionary({{"between", QVariantList{1, 2, 3}}}));
    EXPECT_FALSE(NumberSearchKind::fromDictionary({{"eq", "1"}}));
    EXPECT_FALSE(NumberSearchKind::fromDictionary({{"eqq", 1}}));
    // Equality goes by numeric value, so the integer 1 and the double 1.0 make the same kind.
    EXPECT_EQ(NumberSearchKind(NumberSearchKind::eq, 1), NumberSearchKind(NumberSearchKind::eq, 1.0));
    auto between = NumberSearchKind::makeBetween(1, 2.5);
    EXPECT_EQ(NumberSearchKind::fromDictionary(between.asDictionary()), between);
    // The upper end of between is included: 2.5 matches and 2.6 does not.
    EXPECT_TRUE(between.predicate("amount")->evaluate(QVariantMap{{"amount", 2.5}}));
    EXPECT_FALSE(between.predicate("amount")->evaluate(QVariantMap{{"amount", 2.6}}));
    EXPECT_TRUE(NumberSearchKind(NumberSearchKind::gt, 1).predicate(""));

    // Reference kinds.
    auto eq = RefObjectSearchKind::makeEquals("x-qvstore://u/Vendor/p1", "Acme");
    auto its = RefObjectSearchKind::makeInTextSearchResults({QVEntityName::label, "name"},
                                                            TextSearchKind::makeContains("r", {}));
    // An empty optional is unequal to a kind, so a dictionary that cannot be read fails this
    // comparison without a check of its own.
    for (const auto& k : {eq, its, RefObjectSearchKind::makeAtLeastOneExists(),
                          RefObjectSearchKind::makeInCollection({{"a", "A"}, {"b", "B"}})})
        EXPECT_EQ(RefObjectSearchKind::fromDictionary(k.asDictionary()), k) << k.description().toStdString();
    // An empty collection of references cannot be read back, whereas an empty collection of texts
    // can, as the round-trip test below shows.
    EXPECT_FALSE(
        RefObjectSearchKind::fromDictionary(RefObjectSearchKind::makeInCollection({}).asDictionary()));
    // A pair without strValue is skipped and the complete ones are kept, so one bad entry does not
    // lose the collection.
    auto partial = RefObjectSearchKind::fromDictionary(
        {{"inCollection", QVariantList{QVariantMap{{"strObjectID", "a"}},
                                       QVariantMap{{"strObjectID", "b"}, {"strValue", "B"}}}}});
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->pairs().size(), 1u);
    EXPECT_FALSE(RefObjectSearchKind::fromDictionary({{"equals", QVariantMap{}}}));
    EXPECT_TRUE(RefObjectSearchKind::fromDictionary({{"atLeastOneExists", 42}}));
    // Alters just the entity name inside an otherwise readable dictionary, so the refusal can be
    // put down to the unknown entity.
    QVariantMap badEntity = its.asDictionary();
    QVariantMap inner = badEntity["inTextSearchResults"].toMap();
    inner["entityName"] = "Nothing";
    EXPECT_FALSE(RefObjectSearchKind::fromDictionary({{"inTextSearchResults", inner}}));
}

TEST(DocStoreRefObjectSearchKind, Predicates) {
    auto eq = RefObjectSearchKind::makeEquals("id1", "v");
    // Stands for a lookup that finds no object.
    const RefObjectSearchKind::ObjectGetter none = [](const RefObjectSearchKind&) {
        return std::vector<ObjectPtr>{};
    };
    // Equality with an object that cannot be found is an error and not a search without hits. The
    // function name is checked too, since it is part of what the error carries.
    try {
        eq.predicate("vendor", none);
        FAIL() << "no error";
    } catch (const QVCoreDataError& e) {
        EXPECT_EQ(e.kind().kind(), ErrorKind::managedObjectNotExist);
        EXPECT_EQ(e.function(), "predicate(with:objectGetter:)");
    }
    // An empty collection does not throw under the same getter. It gives an ANY predicate over an
    // empty list.
    auto coll = RefObjectSearchKind::makeInCollection({});
    auto empty = coll.predicate("labels", none);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->modifier(), Modifier::Any);
    EXPECT_TRUE(empty->value().toList().isEmpty());
    // The cast selects the base class's form without a getter. It cannot resolve an object and
    // answers with null instead of throwing.
    EXPECT_FALSE(static_cast<const ValueSearchKind&>(eq).predicate("vendor"));

    auto its = RefObjectSearchKind::makeInTextSearchResults({QVEntityName::label, "name"},
                                                            TextSearchKind::makeContains("r", {}));
    const RefObjectSearchKind::ObjectIDGetter ids = [](const RefObjectSearchKind&) {
        return QStringList{"1", "2"};
    };
    // The aggregate option decides the modifier: NONE gives None, and leaving it out gives Direct,
    // which compares the key's single value with the ids.
    EXPECT_EQ(its.predicateForClient("labels", AggregateOperationOption::NONE, ids)->modifier(),
              Modifier::None);
    EXPECT_EQ(its.predicateForClient("labels", std::nullopt, ids)->modifier(), Modifier::Direct);
    EXPECT_TRUE(its.predicateForClient("labels", std::nullopt, ids)->evaluate(QVariantMap{{"labels", "2"}}));
    // Without an id getter this kind has nothing to compare with, so it returns null and reports
    // on standard output. The output is captured to check that report, and rfind from position 0
    // tests for a prefix.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(its.predicateForClient("labels", AggregateOperationOption::ANY, {}));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("[Error] Invalid Parameter!", 0), 0u) << out;
    // An equality kind holds its id already, so on the client side it works without a getter.
    EXPECT_TRUE(eq.predicateForClient("vendor", std::nullopt, {})->evaluate(QVariantMap{{"vendor", "id1"}}));
}

TEST(DocStoreSearchKinds, TextAndNumberKindsRoundTrip) {
    std::vector<TextSearchKind> texts = {TextSearchKind::makeInCollection({"a", "b"}),
                                         TextSearchKind::makeInCollection({})};
    // 0 to 3 covers every combination of the two option flags.
    for (int raw = 0; raw <= 3; ++raw) {
        const TextSearchOptions o(raw);
        texts.push_back(TextSearchKind::makeEquals("e", o));
        texts.push_back(TextSearchKind::makeBegins("", o));
        texts.push_back(TextSearchKind::makeContains("c*?", o));
    }
    for (const auto& k : texts) {
        auto back = TextSearchKind::fromDictionary(k.asDictionary());
        ASSERT_TRUE(back) << k.description().toStdString();
        EXPECT_EQ(*back, k) << k.description().toStdString();
        // Compared separately so that the check does not rest on which members the equality
        // operator looks at.
        EXPECT_EQ(back->options().rawValue, k.options().rawValue) << k.description().toStdString();
    }
    std::vector<NumberSearchKind> numbers = {NumberSearchKind::makeBetween(-1, 2.5)};
    // Relies on eq to le being consecutive. Odd cases get a double and even ones a 64-bit integer,
    // so both number types pass through the dictionary.
    for (int c = NumberSearchKind::eq; c <= NumberSearchKind::le; ++c)
        numbers.emplace_back(NumberSearchKind::Case(c), c % 2 ? QVariant(1.5) : QVariant(qint64(7)));
    numbers.emplace_back(NumberSearchKind::eq, true);
    for (const auto& k : numbers) {
        auto back = NumberSearchKind::fromDictionary(k.asDictionary());
        ASSERT_TRUE(back) << k.description().toStdString();
        EXPECT_EQ(*back, k) << k.description().toStdString();
        EXPECT_EQ(back->kind(), k.kind());
    }
}

TEST(DocStoreDateSearchKind, CalendarDaysAcrossAClockChange) {
    // Summer time began in Berlin at 02:00 on 31 March 2024: that day has 23 hours.
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    auto b = [&](int m, int d, int h = 0, int mi = 0) { return at(2024, m, d, h, mi, 0, berlin); };
    struct Case {
        const char* name;
        QDateTime now;
        DateSearchKind::Case kind;
        Range expected;
    };
    // Seven calendar days back from 2 April is 26 March, only 167 hours earlier. Subtracting 168
    // hours would land at 23:00 on 25 March, and adding 24 hours to the start of the short day
    // would end it at 01:00 on 1 April.
    const Case cases[] = {
        {"today on the short day", b(3, 31, 23, 30), DateSearchKind::today, range(b(3, 31), b(4, 1))},
        {"this week just after the change", b(4, 1, 0, 30), DateSearchKind::thisWeek,
         range(b(3, 26), b(4, 2))},
        {"yesterday over the short day", b(4, 1, 0, 30), DateSearchKind::yesterday, range(b(3, 31), b(4, 2))},
    };
    for (const auto& c : cases) {
        FixedCalendar cal(c.now, berlin);
        EXPECT_EQ(DateSearchKind(c.kind).dateRange(), c.expected) << c.name;
    }
}
