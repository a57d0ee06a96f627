/*
 * Models single search criteria on dates, texts, numbers and referenced objects, and turns each
 * into a store predicate. Each criterion also converts to a dictionary with exactly one entry,
 * whose key names the case and whose value holds the operands, and fromDictionary reads it back or
 * returns none when the shape is wrong. Text criteria can become number criteria or be nested
 * inside a reference criterion. Two pieces of state are shared by the whole process: the installed
 * calendar, guarded by a mutex, and the default text options, held in an atomic.
 */
#include "QVDBManager/SearchKinds.h"

#include <qv/plist/QtPlist.h>

#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace qv::db {

namespace {

// Requires a stored QDateTime, so a string that merely looks like a date is refused, as is an
// invalid date.
bool isDate(const QVariant& v) {
    return v.metaType() == QMetaType::fromType<QDateTime>() && v.toDateTime().isValid();
}
bool isString(const QVariant& v) {
    return v.metaType() == QMetaType::fromType<QString>();
}
bool isMap(const QVariant& v) {
    return v.metaType() == QMetaType::fromType<QVariantMap>();
}
// Both list types are accepted because a list of strings may arrive as either. listOf then gives
// them one common form, so callers can walk the elements as variants.
bool isList(const QVariant& v) {
    const auto t = v.metaType();
    return t == QMetaType::fromType<QVariantList>() || t == QMetaType::fromType<QStringList>();
}
QVariantList listOf(const QVariant& v) {
    return v.toList();
}

// Text of a date: "2024-05-03 00:00:00 +0000", in UTC.
QString dateText(const QDateTime& d) {
    return d.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

} // namespace

QString rawValue(AggregateOperationOption o) {
    switch (o) {
    case AggregateOperationOption::ANY:
        return QStringLiteral("ANY");
    case AggregateOperationOption::ALL:
        return QStringLiteral("ALL");
    case AggregateOperationOption::NONE:
        return QStringLiteral("NONE");
    }
    return {};
}

// Inverse of rawValue. The match is exact and case-sensitive, so "any" gives none.
std::optional<AggregateOperationOption> aggregateOperationOptionFromRawValue(const QString& text) {
    if (text == QLatin1String("ANY")) return AggregateOperationOption::ANY;
    if (text == QLatin1String("ALL")) return AggregateOperationOption::ALL;
    if (text == QLatin1String("NONE")) return AggregateOperationOption::NONE;
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Calendar

namespace {
QMutex calendarMutex;
// Every access must hold calendarMutex. An empty optional means that no calendar is installed and
// the system's settings apply.
std::optional<SearchCalendar>& installedCalendar() {
    static std::optional<SearchCalendar> c;
    return c;
}
} // namespace

// Returns a copy, so a caller keeps a consistent clock and time zone even if another thread
// installs a different calendar meanwhile. It also means the now function runs outside the lock
// and may itself use SearchCalendar.
SearchCalendar SearchCalendar::current() {
    {
        QMutexLocker lock(&calendarMutex);
        if (installedCalendar()) return *installedCalendar();
    }
    // Built afresh on each call and not stored, so a later change of the system's time zone or
    // locale can be picked up.
    SearchCalendar c;
    c.now = [] { return QDateTime::currentDateTime(); };
    c.timeZone = QTimeZone::systemTimeZone();
    c.locale = QLocale::system();
    return c;
}

// Replaces the calendar for the whole process, which affects every relative date criterion
// evaluated afterwards.
void SearchCalendar::setCurrent(SearchCalendar calendar) {
    QMutexLocker lock(&calendarMutex);
    // A calendar without a clock cannot be installed; passing one has the same effect as
    // resetToSystem.
    if (!calendar.now) {
        installedCalendar().reset();
        return;
    }
    // Date ranges need a valid zone to find the start of a day, so an invalid one is replaced
    // before the calendar is stored.
    if (!calendar.timeZone.isValid()) calendar.timeZone = QTimeZone::systemTimeZone();
    installedCalendar() = std::move(calendar);
}

void SearchCalendar::resetToSystem() {
    QMutexLocker lock(&calendarMutex);
    installedCalendar().reset();
}

// ---------------------------------------------------------------------------------------------
// DateSearchKind

const QString DateSearchKind::kYear = QStringLiteral("year");
const QString DateSearchKind::kYearMonth = QStringLiteral("yearMonth");
const QString DateSearchKind::kYearMonthDay = QStringLiteral("yearMonthDay");
const QString DateSearchKind::kRangeYMD = QStringLiteral("rangeYMD");
const QString DateSearchKind::kToday = QStringLiteral("today");
const QString DateSearchKind::kYesterday = QStringLiteral("yesterday");
const QString DateSearchKind::kThreeDays = QStringLiteral("threeDays");
const QString DateSearchKind::kThisWeek = QStringLiteral("thisWeek");
const QString DateSearchKind::kThisMonth = QStringLiteral("thisMonth");
const QString DateSearchKind::kThreeMonthAgo = QStringLiteral("threeMonthAgo");
const QString DateSearchKind::kThisYear = QStringLiteral("thisYear");
const QString DateSearchKind::kLongAgo = QStringLiteral("longAgo");
const QString DateSearchKind::kRecentScan = QStringLiteral("recentScan");
const QString DateSearchKind::kAllScan = QStringLiteral("allScan");
const QString DateSearchKind::kDateSearchKind = QStringLiteral("DateSearchKind");

// Names the case in dictionaries: asDictionary writes this string and fromDictionary compares
// against it. Changing one of the strings would make dictionaries written earlier unreadable.
QString DateSearchKind::key(Case c) {
    switch (c) {
    case year:
        return kYear;
    case yearMonth:
        return kYearMonth;
    case yearMonthDay:
        return kYearMonthDay;
    case rangeYMD:
        return kRangeYMD;
    case today:
        return kToday;
    case yesterday:
        return kYesterday;
    case threeDays:
        return kThreeDays;
    case thisWeek:
        return kThisWeek;
    case thisMonth:
        return kThisMonth;
    case threeMonthAgo:
        return kThreeMonthAgo;
    case thisYear:
        return kThisYear;
    case longAgo:
        return kLongAgo;
    case recentScan:
        return kRecentScan;
    case allScan:
        return kAllScan;
    }
    return {};
}

// Gives each case its own number, independent of the enum's order; threeDays, for instance, has 31
// although its neighbours have 2 and 3. A new case needs an unused number, and 0 is left for a
// value outside the enum.
qint64 DateSearchKind::code() const {
    switch (case_) {
    case year:
        return 21;
    case yearMonth:
        return 22;
    case yearMonthDay:
        return 23;
    case rangeYMD:
        return 24;
    case today:
        return 1;
    case yesterday:
        return 2;
    case threeDays:
        return 31;
    case thisWeek:
        return 3;
    case thisMonth:
        return 4;
    case threeMonthAgo:
        return 5;
    case thisYear:
        return 6;
    case longAgo:
        return 7;
    case recentScan:
        return 11;
    case allScan:
        return 12;
    }
    return 0;
}

// Computes a half-open range: the lower bound is included, the upper one is not. Both are starts
// of days in the calendar's time zone. An absent bound means open on that side, and two absent
// bounds mean that no range could be formed. Relative cases read the clock on each call, so the
// same criterion gives a different range tomorrow.
std::pair<std::optional<QDateTime>, std::optional<QDateTime>> DateSearchKind::dateRange() const {
    using Range = std::pair<std::optional<QDateTime>, std::optional<QDateTime>>;
    const SearchCalendar cal = SearchCalendar::current();
    const QTimeZone& tz = cal.timeZone;
    // Converts to the calendar's zone before taking the date, since one instant can fall on
    // different days in different zones: 23:00 UTC on 3 May is already 4 May in Tokyo. startOfDay
    // also copes with days on which a clock change skips midnight.
    auto startOfDay = [&](const QDateTime& d) -> std::optional<QDateTime> {
        if (!d.isValid()) return std::nullopt;
        QDateTime s = d.toTimeZone(tz).date().startOfDay(tz);
        if (!s.isValid()) return std::nullopt;
        return s;
    };
    // Gives both bounds or neither. If one side fails, returning the other alone would read as an
    // open range and match far too much.
    auto both = [&](const QDateTime& a, const QDateTime& b) -> Range {
        auto l = startOfDay(a);
        auto u = startOfDay(b);
        if (!l || !u) return {};
        return {l, u};
    };

    switch (case_) {
    // Widens the date to its whole year or month: 3 May 2024 gives 1 January 2024 up to 1 January
    // 2025 for year, and 1 May up to 1 June for yearMonth.
    case year:
    case yearMonth: {
        if (!date_.isValid()) return {};
        const QDate d = date_.toTimeZone(tz).date();
        const QDate first = case_ == year ? QDate(d.year(), 1, 1) : QDate(d.year(), d.month(), 1);
        const QDateTime s = first.startOfDay(tz);
        if (!s.isValid()) return {};
        const QDateTime e = case_ == year ? s.addYears(1) : s.addMonths(1);
        return both(s, e);
    }
    // The upper bound is the start of the next day, so the whole day is covered whatever time the
    // date carries.
    case yearMonthDay:
        if (!date_.isValid()) return {};
        return both(date_, date_.toTimeZone(tz).addDays(1));
    // The end day is included: 3 May to 5 May gives 3 May up to 6 May. The ends are not swapped,
    // so a start later than the end yields a range that no date can meet.
    case rangeYMD:
        if (!date_.isValid() || !to_.isValid()) return {};
        return both(date_, to_.toTimeZone(tz).addDays(1));
    // Fixed bounds from year 1 to year 4001 stand in for no restriction while still yielding two
    // bounds. As a result predicate compares the key path and does not return null.
    case allScan:
        return both(QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc()),
                    QDateTime(QDate(4001, 1, 1), QTime(0, 0), QTimeZone::utc()));
    // The remaining cases count back from the present moment and are handled below.
    default:
        break;
    }

    const QDateTime now = (cal.now ? cal.now() : QDateTime::currentDateTime()).toTimeZone(tz);
    // Tomorrow is the anchor because the upper bound is exclusive; ending at its start takes in
    // all of today.
    const QDateTime tomorrow = now.addDays(1);
    if (!tomorrow.isValid()) return {};
    QDateTime start;
    // The windows roll back from tomorrow and do not follow calendar weeks, months or years. On 10
    // May 2024 tomorrow is 11 May, so thisWeek starts on 4 May, seven days counting today,
    // thisMonth on 11 April and thisYear on 11 May 2023. Month steps are clamped to the month's
    // last day: on 30 May 2024, threeMonthAgo goes from 31 May to 29 February.
    switch (case_) {
    case today:
        start = tomorrow.addDays(-1);
        break;
    // Starts at yesterday but ends with today like the other windows, so it covers two days.
    case yesterday:
        start = tomorrow.addDays(-2);
        break;
    case threeDays:
        start = tomorrow.addDays(-3);
        break;
    case thisWeek:
        start = tomorrow.addDays(-7);
        break;
    case recentScan:
        start = tomorrow.addDays(-14);
        break;
    case thisMonth:
        start = tomorrow.addMonths(-1);
        break;
    case threeMonthAgo:
        start = tomorrow.addMonths(-3);
        break;
    // Both cases share this start: thisYear begins there and longAgo ends there, so the two meet
    // without a gap or an overlap.
    case thisYear:
    case longAgo:
        start = tomorrow.addYears(-1);
        break;
    default:
        return {};
    }
    if (case_ == longAgo) {
        auto u = startOfDay(start);
        if (!u) return {};
        return {std::nullopt, u};
    }
    return both(start, tomorrow);
}

// Uses at-least for the lower bound and strictly-less for the upper, matching the half-open range
// from dateRange. A range with no bounds gives a null predicate, which callers must be ready for.
PredicatePtr DateSearchKind::predicate(const QString& keyPath) const {
    auto [l, u] = dateRange();
    if (l && u)
        return Predicate::andPredicate(
            {Predicate::compare(keyPath, Op::GreaterOrEqual, *l), Predicate::compare(keyPath, Op::Less, *u)});
    if (l) return Predicate::compare(keyPath, Op::GreaterOrEqual, *l);
    if (u) return Predicate::compare(keyPath, Op::Less, *u);
    return nullptr;
}

QString DateSearchKind::description() const {
    switch (case_) {
    case year:
        return QStringLiteral("year [") + dateText(date_) + "]";
    case yearMonth:
        return QStringLiteral("year,month [") + dateText(date_) + "]";
    case yearMonthDay:
        return QStringLiteral("year,month,day [") + dateText(date_) + "]";
    case rangeYMD:
        return QStringLiteral("date range [") + dateText(date_) + " - " + dateText(to_) + "]";
    default:
        return key(case_);
    }
}

// Dates are stored as QDateTime values, not text, because fromDictionary accepts nothing else for
// them. Cases without operands still need a value for their single entry and carry an empty
// string.
QVariantMap DateSearchKind::asDictionary() const {
    switch (case_) {
    case year:
    case yearMonth:
    case yearMonthDay:
        return {{key(case_), date_}};
    case rangeYMD:
        return {{kRangeYMD, QVariantList{date_, to_}}};
    default:
        return {{key(case_), QString()}};
    }
}

std::optional<DateSearchKind> DateSearchKind::fromDictionary(const QVariantMap& dictionary) {
    // Besides refusing ambiguous input, this check is what makes firstKey and first legal, as
    // neither may be called on an empty map.
    if (dictionary.size() != 1) return std::nullopt;
    const QString k = dictionary.firstKey();
    const QVariant v = dictionary.first();
    static const Case plain[] = {today,         yesterday, threeDays, thisWeek,   thisMonth,
                                 threeMonthAgo, thisYear,  longAgo,   recentScan, allScan};
    // The key alone decides these cases; whatever value comes with it is ignored. Cases that need
    // dates go on to the type checks below.
    for (Case c : plain)
        if (k == key(c)) return DateSearchKind(c);
    if (isDate(v)) {
        const QDateTime d = v.toDateTime();
        if (k == kYear) return makeYear(d);
        if (k == kYearMonth) return makeYearMonth(d);
        if (k == kYearMonthDay) return makeYearMonthDay(d);
        return std::nullopt;
    }
    if (isList(v) && k == kRangeYMD) {
        const QVariantList l = listOf(v);
        if (l.size() != 2 || !isDate(l[0]) || !isDate(l[1])) return std::nullopt;
        return makeRangeYMD(l[0].toDateTime(), l[1].toDateTime());
    }
    return std::nullopt;
}

// Dates are compared only for cases that use them, so two today criteria are equal whatever their
// date fields hold.
bool DateSearchKind::operator==(const DateSearchKind& o) const {
    if (case_ != o.case_) return false;
    switch (case_) {
    case year:
    case yearMonth:
    case yearMonthDay:
        return date_ == o.date_;
    case rangeYMD:
        return date_ == o.date_ && to_ == o.to_;
    default:
        return true;
    }
}

// Comparison through the base class: a criterion of another kind fails the cast and counts as
// unequal instead of raising an error.
bool DateSearchKind::isEqual(const ValueSearchKind& other) const {
    auto o = dynamic_cast<const DateSearchKind*>(&other);
    return o && *this == *o;
}

// A fixed list of relative cases for callers to walk in this order. It leaves out yesterday and
// allScan as well as the cases that need dates. The entries hold no computed range, so sharing one
// list across days is fine.
const std::vector<DateSearchKind>& DateSearchKind::history() {
    // Never destroyed: a store search on a worker thread may still walk it while the process runs
    // its exit handlers.
    static const auto* const h = new std::vector<DateSearchKind>{
        DateSearchKind(recentScan), DateSearchKind(today),     DateSearchKind(threeDays),
        DateSearchKind(thisWeek),   DateSearchKind(thisMonth), DateSearchKind(threeMonthAgo),
        DateSearchKind(thisYear),   DateSearchKind(longAgo)};
    return *h;
}

// ---------------------------------------------------------------------------------------------
// TextSearchOptions and TextSearchKind

namespace {
// Atomic so that one thread can change the default while others build criteria. A criterion takes
// its options when it is made, so a later change does not reach existing ones.
std::atomic<qint64> defaultTextOptions{0};
}

// Shows the two flags as a bracketed suffix: "[c]", "[d]" or "[cd]", and nothing when neither is
// set.
QString TextSearchOptions::description() const {
    const bool c = contains(caseInsensitive);
    const bool d = contains(diacriticInsensitive);
    if (!c && !d) return {};
    return QStringLiteral("[") + (c ? "c" : "") + (d ? "d" : "") + "]";
}

TextSearchOptions TextSearchOptions::defaultValue() {
    return TextSearchOptions(defaultTextOptions.load());
}
void TextSearchOptions::setDefaultValue(TextSearchOptions o) {
    defaultTextOptions.store(o.rawValue);
}

const QString TextSearchKind::kEquals = QStringLiteral("equals");
const QString TextSearchKind::kBegins = QStringLiteral("begins");
const QString TextSearchKind::kContains = QStringLiteral("contains");
const QString TextSearchKind::kInCollection = QStringLiteral("inCollection");
const QString TextSearchKind::kTextSearchKind = QStringLiteral("TextSearchKind");

// For a collection this is just its first entry, so it does not describe the whole criterion. An
// empty collection gives an empty string.
QString TextSearchKind::text() const {
    if (case_ == inCollection) return list_.isEmpty() ? QString() : list_.first();
    return text_;
}

// Builds the predicate for both public entry points. An empty key path is let through here on
// purpose, since predicateWithSELF relies on it; predicate filters it out beforehand.
PredicatePtr TextSearchKind::make(const QString& k) const {
    const int o = options_.predicateOptions();
    switch (case_) {
    case equals:
        // Searching for empty text also matches objects that have no value at all, because the
        // store can hold a blank field either way and a plain comparison would miss the nulls.
        if (text_.isEmpty())
            return Predicate::orPredicate(
                {Predicate::compare(k, Op::Equal, QString(""), o), Predicate::isNull(k)});
        return Predicate::compare(k, Op::Equal, text_, o);
    case begins:
        return Predicate::beginsWith(k, text_, o);
    case contains:
        // The text is matched literally: its wildcards (and the escape character itself) are escaped.
        return Predicate::like(k, "*" + Predicate::escapeLikePattern(text_) + "*", o);
    // The entries are compared without the text options, so the case and diacritic flags have no
    // effect on a collection.
    case inCollection: {
        QVariantList values;
        for (const auto& s : list_)
            values << s;
        return Predicate::in(k, values);
    }
    }
    return nullptr;
}

// An empty key path would otherwise turn into a test of the object itself, which is the meaning
// make gives it for predicateWithSELF. Callers get null instead.
PredicatePtr TextSearchKind::predicate(const QString& keyPath) const {
    if (keyPath.isEmpty()) return nullptr;
    return make(keyPath);
}

PredicatePtr TextSearchKind::predicateWithSELF() const {
    return make(QString());
}

// Turns the text into equality tests on numbers, whatever the text case was: contains "12" also
// becomes equal to 12. A collection yields one criterion per entry that converts, so "1", "x", "3"
// gives two. None is returned when there is no converter or nothing converts.
std::optional<std::vector<NumberSearchKind>> TextSearchKind::asNumberSearchKind(
    const std::function<std::optional<QVariant>(const QString&)>& convert) const {
    std::vector<NumberSearchKind> out;
    if (!convert) return std::nullopt;
    if (case_ == inCollection) {
        for (const auto& s : list_)
            if (auto n = convert(s)) out.emplace_back(NumberSearchKind::eq, *n);
    } else if (auto n = convert(text_)) {
        out.emplace_back(NumberSearchKind::eq, *n);
    }
    if (out.empty()) return std::nullopt;
    return out;
}

// Wraps this criterion so that it selects objects by an attribute of the entity they refer to, for
// use on a relationship.
RefObjectSearchKind TextSearchKind::asRefObjectSearchKind(const QVItemAttributeKey& key) const {
    return RefObjectSearchKind::makeInTextSearchResults(key, *this);
}

QString TextSearchKind::description() const {
    switch (case_) {
    case equals:
        return QStringLiteral("equals(%1, %2)").arg(text_).arg(options_.rawValue);
    case begins:
        return QStringLiteral("begins(%1, %2)").arg(text_).arg(options_.rawValue);
    case contains:
        return QStringLiteral("contains(%1, %2)").arg(text_).arg(options_.rawValue);
    case inCollection:
        return QStringLiteral("inCollection(%1)").arg(list_.join(", "));
    }
    return {};
}

// The options travel as decimal text beside the search text, which keeps the list all strings, as
// fromDictionary requires. A collection writes only its entries, having no use for options.
QVariantMap TextSearchKind::asDictionary() const {
    switch (case_) {
    case equals:
        return {{kEquals, QVariantList{text_, QString::number(options_.rawValue)}}};
    case begins:
        return {{kBegins, QVariantList{text_, QString::number(options_.rawValue)}}};
    case contains:
        return {{kContains, QVariantList{text_, QString::number(options_.rawValue)}}};
    case inCollection: {
        QVariantList l;
        for (const auto& s : list_)
            l << s;
        return {{kInCollection, l}};
    }
    }
    return {};
}

namespace {
// A decimal integer with an optional sign, digits only, within the 64-bit range.
std::optional<qint64> parseDecimalInteger(const QString& s) {
    if (s.isEmpty()) return std::nullopt;
    int i = 0;
    if (s[0] == '+' || s[0] == '-') i = 1;
    if (i >= s.size()) return std::nullopt;
    for (int j = i; j < s.size(); ++j)
        if (s[j] < '0' || s[j] > '9') return std::nullopt;
    // The loop has admitted digits only, so a failure here means overflow: "9223372036854775808"
    // is refused, while "-12" and "+12" give -12 and 12. A sign on its own was rejected above.
    bool ok = false;
    const QString digits = s[0] == '+' ? s.mid(1) : s;
    const qint64 v = digits.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return v;
}
} // namespace

// Accepts a list of strings under one of the four keys. A single element that isn't a string
// rejects the whole dictionary.
std::optional<TextSearchKind> TextSearchKind::fromDictionary(const QVariantMap& dictionary) {
    if (dictionary.size() != 1) return std::nullopt;
    const QString k = dictionary.firstKey();
    const QVariant v = dictionary.first();
    if (!isList(v)) return std::nullopt;
    QStringList strings;
    for (const auto& e : listOf(v)) {
        if (!isString(e)) return std::nullopt;
        strings << e.toString();
    }
    // Handled before the size check because a collection may have any number of entries, including
    // none.
    if (k == kInCollection) return makeInCollection(strings);
    if (k != kEquals && k != kBegins && k != kContains) return std::nullopt;
    if (strings.size() != 2) return std::nullopt;
    const auto raw = parseDecimalInteger(strings[1]);
    // Unreadable options do not reject the criterion; it is kept with the current default options.
    // The result can then depend on when the dictionary is read.
    const TextSearchOptions o = raw ? TextSearchOptions(*raw) : TextSearchOptions::defaultValue();
    if (k == kEquals) return makeEquals(strings[0], o);
    if (k == kBegins) return makeBegins(strings[0], o);
    return makeContains(strings[0], o);
}

// Options count for the text cases but not for a collection, in line with make, which does not use
// them there.
bool TextSearchKind::operator==(const TextSearchKind& o) const {
    if (case_ != o.case_) return false;
    if (case_ == inCollection) return list_ == o.list_;
    return text_ == o.text_ && options_ == o.options_;
}

bool TextSearchKind::isEqual(const ValueSearchKind& other) const {
    auto o = dynamic_cast<const TextSearchKind*>(&other);
    return o && *this == *o;
}

// Has the signature asNumberSearchKind expects of its converter. The whole text must be a number:
// "1.5" gives 1.5, while "1.5kg", " 1.5" and empty text give none.
std::optional<QVariant> StringToDoubleNumberConverter(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    const QChar c0 = text[0];
    // strtod would skip this white space and accept the text, so it is refused here.
    if (c0 == ' ' || c0 == '\t' || c0 == '\n' || c0 == '\v' || c0 == '\f' || c0 == '\r') return std::nullopt;
    const QByteArray bytes = text.toUtf8();
    // strtod stops at a zero byte, and the end test below would take it for the end of the text;
    // without this check a 5 followed by a zero byte and more characters would read as 5.
    if (bytes.contains('\0')) return std::nullopt;
    // strtod in the POSIX locale, whatever the process locale is.
    static locale_t posix = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    char* end = nullptr;
    errno = 0;
    const double v = strtod_l(bytes.constData(), &end, posix);
    if (end == bytes.constData() || *end != '\0') return std::nullopt;
    // A value beyond the range of a double reads as infinity (strtod's HUGE_VAL).
    return QVariant(v);
}

// ---------------------------------------------------------------------------------------------
// NumberSearchKind

const QString NumberSearchKind::kEQ = QStringLiteral("eq");
const QString NumberSearchKind::kNE = QStringLiteral("ne");
const QString NumberSearchKind::kGT = QStringLiteral("gt");
const QString NumberSearchKind::kLT = QStringLiteral("lt");
const QString NumberSearchKind::kGE = QStringLiteral("ge");
const QString NumberSearchKind::kLE = QStringLiteral("le");
const QString NumberSearchKind::kBetween = QStringLiteral("between");
const QString NumberSearchKind::kNumberSearchKind = QStringLiteral("NumberSearchKind");

namespace {
// Supplies the key for both the dictionary and the description. Between shares the final return,
// so every path gives a reference to a constant that outlives the call.
const QString& numberKey(NumberSearchKind::Case c) {
    switch (c) {
    case NumberSearchKind::eq:
        return NumberSearchKind::kEQ;
    case NumberSearchKind::ne:
        return NumberSearchKind::kNE;
    case NumberSearchKind::gt:
        return NumberSearchKind::kGT;
    case NumberSearchKind::lt:
        return NumberSearchKind::kLT;
    case NumberSearchKind::ge:
        return NumberSearchKind::kGE;
    case NumberSearchKind::le:
        return NumberSearchKind::kLE;
    case NumberSearchKind::between:
        break;
    }
    return NumberSearchKind::kBetween;
}
} // namespace

// Compares by value across numeric types, so an integer 3 equals a double 3.0. This matters after
// a round trip through a dictionary, where a number may come back in another type. Anything that
// isn't a number is unequal, even to itself.
bool NumberSearchKind::numbersEqual(const QVariant& a, const QVariant& b) {
    if (!qv::plist::variantIsNumber(a) || !qv::plist::variantIsNumber(b)) return false;
    auto isReal = [](const QVariant& v) {
        return v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float;
    };
    if (isReal(a) || isReal(b)) return a.toDouble() == b.toDouble();
    if (a.metaType().id() == QMetaType::ULongLong || b.metaType().id() == QMetaType::ULongLong)
        return a.toULongLong() == b.toULongLong() && a.toLongLong() == b.toLongLong();
    return a.toLongLong() == b.toLongLong();
}

// The operand goes into the predicate as the variant it was given, without conversion to a common
// numeric type.
PredicatePtr NumberSearchKind::predicate(const QString& k) const {
    switch (case_) {
    case eq:
        return Predicate::compare(k, Op::Equal, n_);
    case ne:
        return Predicate::compare(k, Op::NotEqual, n_);
    case gt:
        return Predicate::compare(k, Op::Greater, n_);
    case lt:
        return Predicate::compare(k, Op::Less, n_);
    case ge:
        return Predicate::compare(k, Op::GreaterOrEqual, n_);
    case le:
        return Predicate::compare(k, Op::LessOrEqual, n_);
    case between:
        return Predicate::between(k, n_, upper_);
    }
    return nullptr;
}

QString NumberSearchKind::description() const {
    if (case_ == between) return QStringLiteral("between(%1, %2)").arg(n_.toString(), upper_.toString());
    return QStringLiteral("%1(%2)").arg(numberKey(case_), n_.toString());
}

// The single-operand cases store the bare number and between stores a list of two, and
// fromDictionary uses that difference in shape to choose how to read the value.
QVariantMap NumberSearchKind::asDictionary() const {
    if (case_ == between) return {{kBetween, QVariantList{n_, upper_}}};
    return {{numberKey(case_), n_}};
}

std::optional<NumberSearchKind> NumberSearchKind::fromDictionary(const QVariantMap& dictionary) {
    if (dictionary.size() != 1) return std::nullopt;
    const QString k = dictionary.firstKey();
    const QVariant v = dictionary.first();
    if (qv::plist::variantIsNumber(v)) {
        // Between is left out of this list, so its key with a single number gives none instead of
        // a range with a missing end.
        for (Case c : {eq, ne, gt, lt, ge, le})
            if (k == numberKey(c)) return NumberSearchKind(c, v);
        return std::nullopt;
    }
    if (isList(v) && k == kBetween) {
        const QVariantList l = listOf(v);
        // Requires exactly two numbers but does not order them; the first is taken as the lower
        // bound as it stands.
        if (l.size() != 2 || !qv::plist::variantIsNumber(l[0]) || !qv::plist::variantIsNumber(l[1]))
            return std::nullopt;
        return makeBetween(l[0], l[1]);
    }
    return std::nullopt;
}

// The upper bound is compared only for between, since the other cases do not use it.
bool NumberSearchKind::operator==(const NumberSearchKind& o) const {
    if (case_ != o.case_) return false;
    if (!numbersEqual(n_, o.n_)) return false;
    return case_ != between || numbersEqual(upper_, o.upper_);
}

bool NumberSearchKind::isEqual(const ValueSearchKind& other) const {
    auto o = dynamic_cast<const NumberSearchKind*>(&other);
    return o && *this == *o;
}

// ---------------------------------------------------------------------------------------------
// RefObjectSearchKind

const QString RefObjectSearchKind::kEquals = QStringLiteral("equals");
const QString RefObjectSearchKind::kInCollection = QStringLiteral("inCollection");
const QString RefObjectSearchKind::kStrObjectID = QStringLiteral("strObjectID");
const QString RefObjectSearchKind::kStrValue = QStringLiteral("strValue");
const QString RefObjectSearchKind::kAtLeastOneExists = QStringLiteral("atLeastOneExists");
const QString RefObjectSearchKind::kInTextSearchResults = QStringLiteral("inTextSearchResults");
const QString RefObjectSearchKind::kEntityName = QStringLiteral("entityName");
const QString RefObjectSearchKind::kAttrName = QStringLiteral("attributeName");
const QString RefObjectSearchKind::kValueSearchKind = QStringLiteral("valueSearchKind");
const QString RefObjectSearchKind::kRefObjectSearchKind = QStringLiteral("RefObjectSearchKind");

// Builds the predicate from live objects. The getter receives this criterion and must resolve it
// to objects, since the criterion itself holds only id and value strings or a nested text search.
PredicatePtr RefObjectSearchKind::predicate(const QString& k, const ObjectGetter& get) const {
    switch (case_) {
    case equals: {
        const auto objects = get ? get(*this) : std::vector<ObjectPtr>{};
        // Equality needs exactly one object. None, several, a null one or a missing getter all
        // raise managedObjectNotExist, so a stale reference is reported and not silently matched
        // against nothing.
        if (objects.size() != 1 || !objects[0])
            throw QVDB_ERROR(ErrorKind::makeManagedObjectNotExist(description()),
                             QStringLiteral("predicate(with:objectGetter:)"));
        return Predicate::equal(k, QVariant::fromValue(objects[0]));
    }
    case inCollection:
    case inTextSearchResults: {
        QVariantList list;
        // Here unresolved objects are tolerated: nulls are dropped, and without a getter the list
        // stays empty. The Any modifier makes one matching related object enough.
        if (get)
            for (const auto& o : get(*this))
                if (o) list << QVariant::fromValue(o);
        return Predicate::in(k, list, NoOptions, Modifier::Any);
    }
    case atLeastOneExists:
        return Predicate::count(k, Op::Greater, 0);
    }
    return nullptr;
}

// Counterpart of predicate that compares with id strings instead of live objects. The equals and
// inCollection cases use the ids stored in the criterion; only inTextSearchResults calls the
// getter, and only there does the aggregate option q have an effect.
PredicatePtr RefObjectSearchKind::predicateForClient(const QString& k,
                                                     std::optional<AggregateOperationOption> q,
                                                     const ObjectIDGetter& get) const {
    switch (case_) {
    case equals:
        return Predicate::equal(k, pairs_.empty() ? QString() : pairs_[0].first);
    case inCollection: {
        QVariantList ids;
        for (const auto& p : pairs_)
            ids << p.first;
        return Predicate::in(k, ids, NoOptions, Modifier::Any);
    }
    case inTextSearchResults: {
        // The ids can only come from running the nested text search, so without a getter no
        // predicate can be built. The message is printed and null returned, which callers must
        // handle.
        if (!get) {
            std::cout << "[Error] Invalid Parameter!" << description().toStdString() << std::endl;
            return nullptr;
        }
        QVariantList ids;
        for (const auto& s : get(*this))
            ids << s;
        // Without an option the membership test applies directly to the key path, as suits a
        // single reference. ANY, ALL and NONE set how many of several related objects must be in
        // the list.
        Modifier m = Modifier::Direct;
        if (q)
            m = *q == AggregateOperationOption::ANY   ? Modifier::Any
                : *q == AggregateOperationOption::ALL ? Modifier::All
                                                      : Modifier::None;
        return Predicate::in(k, ids, NoOptions, m);
    }
    case atLeastOneExists:
        return Predicate::count(k, Op::Greater, 0);
    }
    return nullptr;
}

QString RefObjectSearchKind::description() const {
    switch (case_) {
    case equals:
        return QStringLiteral("equals(%1, %2)").arg(pairs_[0].first, pairs_[0].second);
    case inCollection: {
        QStringList parts;
        for (const auto& p : pairs_)
            parts << QStringLiteral("(%1, %2)").arg(p.first, p.second);
        return QStringLiteral("inCollection([%1])").arg(parts.join(", "));
    }
    case inTextSearchResults:
        return QStringLiteral("inTextSearchResults(%1.%2, %3)")
            .arg(rawValue(key_->entityName()), key_->key(), text_->description());
    case atLeastOneExists:
        return QStringLiteral("atLeastOneExists");
    }
    return {};
}

// Pairs are written as maps with named fields, and the nested text criterion as its own one-entry
// dictionary, so the result is a tree that fromDictionary can take apart level by level.
QVariantMap RefObjectSearchKind::asDictionary() const {
    switch (case_) {
    case equals:
        return {{kEquals, QVariantMap{{kStrObjectID, pairs_[0].first}, {kStrValue, pairs_[0].second}}}};
    case inCollection: {
        QVariantList l;
        for (const auto& p : pairs_)
            l << QVariantMap{{kStrObjectID, p.first}, {kStrValue, p.second}};
        return {{kInCollection, l}};
    }
    case inTextSearchResults:
        return {{kInTextSearchResults, QVariantMap{{kEntityName, rawValue(key_->entityName())},
                                                   {kAttrName, key_->key()},
                                                   {kValueSearchKind, text_->asDictionary()}}}};
    case atLeastOneExists:
        return {{kAtLeastOneExists, QString()}};
    }
    return {};
}

namespace {
// Both fields must be present as strings; a missing one comes back as an invalid variant and fails
// the same test.
std::optional<RefObjectSearchKind::Pair> pairFrom(const QVariant& v) {
    if (!isMap(v)) return std::nullopt;
    const QVariantMap m = v.toMap();
    const QVariant id = m.value(RefObjectSearchKind::kStrObjectID);
    const QVariant value = m.value(RefObjectSearchKind::kStrValue);
    if (!isString(id) || !isString(value)) return std::nullopt;
    return RefObjectSearchKind::Pair{id.toString(), value.toString()};
}
} // namespace

// Reads back what asDictionary writes. The value's type is checked together with the key, so a
// known key with a value of the wrong shape ends in none.
std::optional<RefObjectSearchKind> RefObjectSearchKind::fromDictionary(const QVariantMap& dictionary) {
    if (dictionary.size() != 1) return std::nullopt;
    const QString k = dictionary.firstKey();
    const QVariant v = dictionary.first();
    if (k == kEquals && isMap(v)) {
        if (auto p = pairFrom(v)) return makeEquals(p->first, p->second);
        return std::nullopt;
    }
    if (k == kInCollection && isList(v)) {
        std::vector<Pair> pairs;
        // Malformed entries are dropped and the rest kept, in contrast to equals, where a bad pair
        // rejects the criterion. If nothing usable is left the result is none, so an empty
        // collection does not survive a round trip.
        for (const auto& e : listOf(v))
            if (auto p = pairFrom(e)) pairs.push_back(*p);
        if (pairs.empty()) return std::nullopt;
        return makeInCollection(std::move(pairs));
    }
    if (k == kInTextSearchResults && isMap(v)) {
        const QVariantMap m = v.toMap();
        const QVariant e = m.value(kEntityName);
        const QVariant a = m.value(kAttrName);
        const QVariant t = m.value(kValueSearchKind);
        if (!isString(e) || !isString(a) || !isMap(t)) return std::nullopt;
        // Every level must be readable: an unknown entity name or a nested text dictionary that
        // does not parse rejects the whole criterion.
        auto entity = entityNameFromRawValue(e.toString());
        if (!entity) return std::nullopt;
        auto text = TextSearchKind::fromDictionary(t.toMap());
        if (!text) return std::nullopt;
        return makeInTextSearchResults(QVItemAttributeKey(*entity, a.toString()), *text);
    }
    // The key alone is enough, because the value written for this case is only a placeholder.
    if (k == kAtLeastOneExists) return makeAtLeastOneExists();
    return std::nullopt;
}

bool RefObjectSearchKind::operator==(const RefObjectSearchKind& o) const {
    if (case_ != o.case_) return false;
    switch (case_) {
    case equals:
    case inCollection:
        return pairs_ == o.pairs_;
    case inTextSearchResults:
        // Compares the attribute key and the nested text criterion by content, not by pointer, so
        // two criteria built separately can be equal.
        return *key_ == *o.key_ && *text_ == *o.text_;
    case atLeastOneExists:
        return true;
    }
    return false;
}

bool RefObjectSearchKind::isEqual(const ValueSearchKind& other) const {
    auto o = dynamic_cast<const RefObjectSearchKind*>(&other);
    return o && *this == *o;
}

} // namespace qv::db
