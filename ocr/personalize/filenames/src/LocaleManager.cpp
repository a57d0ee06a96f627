/*
 * Analyzes titles per language: cuts them into dates, symbols, keywords and other words, finds
 * those words again in OCR text, and reads and writes dates through ICU. getInstance creates an
 * analyzer on first use, after its date formats, symbols and keywords have loaded, and keeps it in
 * a shared cache. Learning gets its tokens from getMeanTokens and turns them into components with
 * getNewComponent. For a new document, getMatchMeanWords and formatIgnoreWord reduce a title or
 * line to the wanted text, and getFormatDate writes dates. English overrides the cutting and
 * matching to handle phrases with and without spaces.
 */
#include "Personalize/LocaleManager.h"

#include "Personalize/StringUtil.h"

#include "QVLog/QVLog.h"

#include <QDateTime>
#include <QTextBoundaryFinder>
#include <QTimeZone>

#include <unicode/locid.h>
#include <unicode/regex.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <map>
#include <memory>
#include <mutex>

namespace Personalize {

namespace {

using L = LocaleKit::LanguageCode;

// Both string types hold UTF-16, so the code units are copied as they are and an offset means the
// same place in both.
icu::UnicodeString toIcu(const QString& text) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

// The length is passed explicitly because the ICU buffer need not end with a zero.
QString fromIcu(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::Locale icuLocale(const QString& identifier) {
    return icu::Locale::createFromName(identifier.toStdString().c_str());
}

// The index in this list is the numeric value of DateFormat: Date7 is 7 and Date101 is 8. The enum
// and the list must therefore keep the same order, and a new format needs an entry in both.
const QStringList& dateFormatNames() {
    static const QStringList names = {"",        "Date1",   "Date2",   "Date3",   "Date4",   "Date5",
                                      "Date6",   "Date7",   "Date101", "Date102", "Date103", "Date104",
                                      "Date105", "Date106", "Date107", "Date108", "Date109", "Date110",
                                      "Date111", "Date112", "Date113", "Date114"};
    return names;
}

// Maps each language to the ICU locale that decides the month and day names when dates are parsed
// and written.
QHash<L, QString> identifiers() {
    return {{L::RAVODA_LANG_ID_ENGLISH, "en_US"},
            {L::RAVODA_LANG_ID_FRENCH, "fr_FR"},
            {L::RAVODA_LANG_ID_DEUCH, "de_DE"},
            {L::RAVODA_LANG_ID_ITALIAN, "it_IT"},
            {L::RAVODA_LANG_ID_SPANISH, "es_ES"},
            {L::RAVODA_LANG_ID_BRAZILIANPORTUGUES, "pt_BR"},
            {L::RAVODA_LANG_ID_RUSSIAN, "ru_RU"},
            {L::RAVODA_LANG_ID_JAPANESE, "ja_JP"},
            {L::RAVODA_LANG_ID_CHTRADITIONAL, "zh_Hant"},
            {L::RAVODA_LANG_ID_CHSIMPLIFIED, "zh_Hans"},
            {L::RAVODA_LANG_ID_KOREAN, "ko_KR"},
            {L::RAVODA_LANG_ID_ARABIC, "ar_AE"},
            {L::RAVODA_LANG_ID_VIETNAMESE, "vi_VN"},
            {L::RAVODA_LANG_ID_INDONESIAN, "id_ID"},
            {L::RAVODA_LANG_ID_THAI, "th_TH"},
            {L::RAVODA_LANG_ID_SWEDISH, "sv_SE"},
            {L::RAVODA_LANG_ID_NORWEGIAN, "nb_NO"},
            {L::RAVODA_LANG_ID_FINNISH, "fi_FI"},
            {L::RAVODA_LANG_ID_TURKISH, "tr_TR"},
            {L::RAVODA_LANG_ID_DUTCH, "nl_NL"},
            {L::RAVODA_LANG_ID_DANISH, "da_DK"},
            {L::RAVODA_LANG_ID_GREEK, "el_GR"},
            {L::RAVODA_LANG_ID_HUNGARIAN, "hu_HU"},
            {L::RAVODA_LANG_ID_POLISH, "pl_PL"},
            {L::RAVODA_LANG_ID_CZECH, "cs_CZ"},
            {L::RAVODA_LANG_ID_ROMANIAN, "ro_RO"}};
}

// The lock is recursive so that a thread already inside getInstance can enter it again without
// blocking itself.
std::recursive_mutex& cacheLock() {
    static std::recursive_mutex lock;
    return lock;
}

// The map owns the analyzers. getInstance hands out plain pointers into it, so entries must not be
// removed while callers may still hold one.
std::map<L, std::unique_ptr<LocaleManager>>& cache() {
    static std::map<L, std::unique_ptr<LocaleManager>> analyzers;
    return analyzers;
}

} // namespace

// Lists the formats by ascending value, starting at 1 so that the entry for no date is left out.
// Both title cutters try the formats in this order.
const QList<LocaleManager::DateFormat>& LocaleManager::formats() {
    static const QList<DateFormat> all = [] {
        QList<DateFormat> out;
        for (int i = 1; i < dateFormatNames().size(); ++i)
            out.append(static_cast<DateFormat>(i));
        return out;
    }();
    return all;
}

// A value outside the list gives an empty string.
QString LocaleManager::dateFormatName(DateFormat format) {
    return dateFormatNames().value(static_cast<int>(format));
}

// The inverse of dateFormatName. The comparison is exact, including case, and an unknown name
// gives nullopt.
std::optional<LocaleManager::DateFormat> LocaleManager::dateFormatFromName(const QString& name) {
    const auto index = dateFormatNames().indexOf(name);
    if (index < 0) return std::nullopt;
    return static_cast<DateFormat>(index);
}

// --- The analyzers ---

Outcome<LocaleManager*> LocaleManager::getInstance(int64_t lang) {
    // A raw number that is no known language is logged and returned as an error before the cache
    // is touched.
    const auto language = LocaleKit::languageCodeFromRawValue(lang);
    if (!language) {
        qv::logWarning("Personalize/Locale/LocaleManager", "getInstance(lang:)", 0,
                       "Undefined language code. lang = " + std::to_string(lang));
        return PersonalizeError::noLanguage(lang);
    }
    // The lock is held while an analyzer is created, so two threads asking for the same language
    // cannot both load it.
    std::lock_guard<std::recursive_mutex> guard(cacheLock());
    auto& analyzers = cache();
    if (auto found = analyzers.find(*language); found != analyzers.end()) return found->second.get();
    auto created = *language == L::RAVODA_LANG_ID_ENGLISH    ? English::create()
                   : *language == L::RAVODA_LANG_ID_JAPANESE ? Japanese::create()
                                                             : OtherLanguage::create(*language);
    // A failed load is not cached, so the next call tries to read the files again.
    if (!created) return created.error();
    analyzers.emplace(*language, std::unique_ptr<LocaleManager>(*created));
    return *created;
}

// Holds the compiled date expressions of an analyzer, keyed by their text so that formats with the
// same expression share one. It has its own lock because findDate is const and fills it on demand.
struct LocaleManager::CompiledPatterns {
    std::mutex lock;
    QHash<QString, std::shared_ptr<icu::RegexPattern>> byText; // null: ICU refuses the expression
};

LocaleManager::LocaleManager(Language lang)
    : IdentifierDic(identifiers()), m_languageType(lang), m_compiled(std::make_shared<CompiledPatterns>()) {}

// Searches the text for one date format, either only at its start or anywhere, and returns the
// offset in UTF-16 units with the matched text. A format without an expression, one that ICU
// refuses and a text without a match all give nullopt.
std::optional<LocaleManager::DateMatch> LocaleManager::findDate(DateFormat format, const QString& text,
                                                                bool atStart) const {
    const auto expression = DateRegexDic.constFind(format);
    if (expression == DateRegexDic.constEnd()) return std::nullopt;
    std::shared_ptr<icu::RegexPattern> pattern;
    {
        std::lock_guard<std::mutex> guard(m_compiled->lock);
        auto found = m_compiled->byText.constFind(*expression);
        if (found == m_compiled->byText.constEnd()) {
            UErrorCode status = U_ZERO_ERROR;
            UParseError parseError{};
            std::shared_ptr<icu::RegexPattern> compiled(
                icu::RegexPattern::compile(toIcu(*expression), UREGEX_CASE_INSENSITIVE, parseError, status));
            // The null pointer is stored too, so a refused expression is compiled only once and
            // not on each search.
            if (U_FAILURE(status)) compiled.reset();
            found = m_compiled->byText.insert(*expression, compiled);
        }
        // Copying the shared pointer keeps the pattern alive after the lock is released. Matching
        // then runs unlocked, since a compiled pattern is immutable and each call has its own
        // matcher.
        pattern = *found;
    }
    if (!pattern) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // The matcher refers to this string without copying it, so the string must be a named variable
    // that outlives the matcher.
    const icu::UnicodeString input = toIcu(text);
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(input, status));
    if (U_FAILURE(status)) return std::nullopt;
    // lookingAt anchors the match at the start but, unlike a full match, does not require it to
    // reach the end of the text.
    const bool matched = atStart ? matcher->lookingAt(status) : matcher->find(status);
    if (!matched || U_FAILURE(status)) return std::nullopt;
    const int32_t offset = matcher->start(status);
    const QString found = fromIcu(matcher->group(status));
    if (U_FAILURE(status)) return std::nullopt;
    return DateMatch{offset, found};
}

QString LocaleManager::getIdentifier() const {
    // A language without an entry is treated as English.
    return IdentifierDic.value(m_languageType, IdentifierDic.value(L::RAVODA_LANG_ID_ENGLISH));
}

// --- Resources ---

Status LocaleManager::readDateFormatFile(const QString& fileName) {
    // Fills three tables under the same key: the expression that finds a date, the pattern that
    // parses it and the pattern that writes it. Entries with unknown names are skipped, and a
    // repeated name overwrites the earlier entry.
    const auto patterns = FileUtil::getInstance().readDateFormatFile(fileName);
    if (!patterns) return patterns.error();
    for (const FileUtil::DatePattern& pattern : *patterns) {
        const auto format = dateFormatFromName(pattern.Name);
        if (!format || *format == DateFormat::NonDate) continue;
        DateRegexDic.insert(*format, pattern.Regex);
        DateRecogFormatDic.insert(*format, pattern.RecogFormat);
        DateOutputFormatDic.insert(*format, pattern.OutputFormat);
    }
    return success();
}

Status LocaleManager::readDoccumentKeyFile(const QString& fileName) {
    const auto words = FileUtil::getInstance().readDocumentKeyFile(fileName);
    if (!words) return words.error();
    // The old keywords are cleared only after reading has succeeded, so a failure leaves the list
    // as it was. Words are stored in lower case because titles are lowered before they are
    // compared with them.
    DocumentKeys.clear();
    for (const QString& word : *words)
        DocumentKeys.append(word.toLower());
    return success();
}

Status LocaleManager::readSymbolKeyFile(const QString& fileName) {
    const auto words = FileUtil::getInstance().readSymbolKeyFile(fileName);
    if (!words) return words.error();
    // The order of the file is kept; it matters to the English cutter, which applies the symbols
    // one after another.
    SymbolKeys = *words;
    return success();
}

// --- Words ---

LocaleManager::AnalyzeWord LocaleManager::getUndefinedAnalyzeWord(const QString& sentence) {
    return {sentence, MeanType::Undefined, DateFormat::NonDate};
}
LocaleManager::AnalyzeWord LocaleManager::getSymbolAnalyzeWord(const QString& sentence) {
    return {sentence, MeanType::Symbol, DateFormat::NonDate};
}
LocaleManager::AnalyzeWord LocaleManager::getSentenceAnalyzeWord(const QString& sentence) {
    return {sentence, MeanType::Sentence, DateFormat::NonDate};
}
LocaleManager::AnalyzeWord LocaleManager::getNonSpaceSentenceAnalyzeWord(const QString& sentence) {
    return {sentence, MeanType::NonSpaceSentence, DateFormat::NonDate};
}
LocaleManager::AnalyzeWord LocaleManager::getDocumentAnalyzeWord(const QString& sentence) {
    return {sentence, MeanType::Document, DateFormat::NonDate};
}
LocaleManager::AnalyzeWord LocaleManager::getCompanyAnalyzeWord(const QString& sentence) {
    return {sentence, MeanType::Company, DateFormat::NonDate};
}
LocaleManager::AnalyzeWord LocaleManager::getDateAnalyzeWord(const QString& sentence, DateFormat dateFormat) {
    return {sentence, MeanType::Date, dateFormat};
}

// Returns the date that the text begins with. The first matching format wins, even if a later one
// would cover more text.
std::optional<LocaleManager::AnalyzeWord> LocaleManager::isStartDate(const QString& sentence) const {
    // In the order of the formats, so that one title always cuts the same way.
    for (DateFormat format : formats()) {
        const auto found = findDate(format, sentence, true);
        if (found && !found->text.isEmpty()) return getDateAnalyzeWord(found->text, format);
    }
    return std::nullopt;
}

// Cuts the title from left to right. At each step a date is tried first, then a single symbol, and
// otherwise everything up to the next symbol is one word. With "_" as a symbol, "invoice" as a
// keyword and no date, "Invoice_ACME" gives a Document word, a Symbol and an Undefined word.
Outcome<QList<LocaleManager::AnalyzeWord>> LocaleManager::getMeanTokens(const QString& sentence) const {
    using namespace LocaleKit::StringOps;
    QList<AnalyzeWord> words;
    QString rest = sentence;
    while (!rest.isEmpty()) {
        qsizetype n = 0;
        // The date comes before the symbols because a date may contain symbols such as separators,
        // which would otherwise split it.
        if (const auto date = isStartDate(rest)) {
            words.append(*date);
            n = characterCount(date->sentence);
        } else if (const QString first = substringTo(rest, 1); SymbolKeys.contains(first)) {
            words.append(getSymbolAnalyzeWord(first));
            n = 1;
        } else {
            const qsizetype length = characterCount(rest);
            qsizetype end = 0;
            // Only symbols end a word. A date that starts in the middle of a word is therefore not
            // cut out here.
            while (end < length && !SymbolKeys.contains(substring(rest, end, end + 1)))
                ++end;
            const QString word = substringTo(rest, end);
            const QString lower = word.toLower();
            const bool document =
                std::any_of(DocumentKeys.begin(), DocumentKeys.end(),
                            [&](const QString& key) { return getSameWord(key, lower).has_value(); });
            words.append(document ? getDocumentAnalyzeWord(word) : getUndefinedAnalyzeWord(word));
            n = end;
        }
        // At least one character is dropped per pass, which guarantees that the loop ends.
        rest = substringFrom(rest, std::max<qsizetype>(n, 1));
    }
    return words;
}

// --- Similar words ---

QString LocaleManager::zenToHanNumABC(const QString& str) {
    QString out = str;
    for (QChar& c : out) {
        if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19) c = QChar(u'0' + (c.unicode() - 0xFF10));
    }
    return out;
}

// The common form for comparisons; it has to be applied to both sides.
QString LocaleManager::characterConvert(const QString& str) const {
    return zenToHanNumABC(str).toLower();
}

// Finds a word in a text while allowing for OCR errors. An exact occurrence returns the word
// itself; otherwise the result is the similar stretch as it stands in the text, so callers can
// locate it there.
std::optional<QString> LocaleManager::getSameWord(const QString& correct, const QString& compare) {
    using namespace LocaleKit::StringOps;
    if (correct.isEmpty()) return std::nullopt;
    if (compare.contains(correct)) return correct;
    const qsizetype n = characterCount(correct);
    // One edit is allowed for up to five characters and one more for each further five. For
    // "invoice" with 7 characters, 6 / 5 + 1 gives 2.
    const int64_t tolerance = (n - 1) / 5 + 1;
    const QString first = substringTo(correct, 1);
    QString w = compare;
    qsizetype p = indexOf(w, first).value_or(0);
    // First tries stretches that begin with the word's first letter, as they are the likeliest. In
    // "my invoce no" the letter is at 3, and "invoce " is two edits from "invoice", so it is
    // returned. Position 0 and no hit both end this loop; the scan below covers the start.
    while (p > 0) {
        const QString candidate = substring(w, p, p + n);
        if (StringUtil::levenshteinDistance(correct, candidate) <= tolerance) return candidate;
        w = substringFrom(w, p + 1);
        p = indexOf(w, first).value_or(0);
    }
    const qsizetype length = characterCount(compare);
    // A text shorter than the word is compared once as a whole; otherwise a window of the word's
    // length slides over it.
    const qsizetype m = std::min(n, length);
    for (qsizetype i = 0; i + m <= length; ++i) {
        const QString candidate = substring(compare, i, i + m);
        if (StringUtil::levenshteinDistance(correct, candidate) <= tolerance) return candidate;
    }
    return std::nullopt;
}

// Compares in the common form but returns the piece of compareWord as originally written.
// Searching "Acme" in "INVOICE ACME 12" finds "acme" at 8 in the lowered text and returns "ACME".
std::optional<QString> LocaleManager::getSameWord(const AnalyzeWord& correctWord,
                                                  const QString& compareWord) const {
    using namespace LocaleKit::StringOps;
    const QString a = characterConvert(correctWord.sentence);
    const QString b = characterConvert(compareWord);
    const auto s = getSameWord(a, b);
    if (!s) return std::nullopt;
    const qsizetype at = b.indexOf(*s);
    // indexOf counts UTF-16 units while substring counts characters, so the offset is converted.
    // This relies on the common form having as many characters as the original.
    const qsizetype o = characterCount(b.left(std::max<qsizetype>(at, 0)));
    return substring(compareWord, o, o + characterCount(*s));
}

// --- Components ---

LocaleManager::Component LocaleManager::createNewComponent(const QString& sentence, MeanType mean,
                                                           std::optional<Position> position,
                                                           std::optional<QStringList> ignores) {
    Component component;
    component.type = mean;
    component.position = position;
    component.ignores = std::move(ignores);
    // Symbols and fixed text are stored literally; other types become a placeholder such as
    // "%Date1%", to be filled for each document. This keeps the two apart in the rule's format.
    component.value = (mean == MeanType::Symbol || mean == MeanType::Fix) ? sentence : "%" + sentence + "%";
    return component;
}

// Symbols need no position, dates are looked up among the extracted dates, and the remaining words
// are searched on the page.
LocaleManager::Component LocaleManager::getNewComponent(const AnalyzeWord& token,
                                                        const QList<ExtractDate>& exDates,
                                                        const QList<OCRText>& ocrTexts) const {
    if (token.meanType == MeanType::Symbol)
        return createNewComponent(token.sentence, MeanType::Symbol, std::nullopt, std::nullopt);
    if (token.meanType == MeanType::Date) return createDateComponent(token, exDates);
    return componentOnPage(token, ocrTexts, true);
}

// Ties a token to the first line that contains it, so the order of the lines is the caller's way
// to set priorities. The text around the token is stored as ignored text when the caller asks for
// it.
LocaleManager::Component LocaleManager::componentOnPage(const AnalyzeWord& token,
                                                        const QList<OCRText>& ocrTexts,
                                                        bool keepsSurroundings) const {
    for (const OCRText& line : ocrTexts) {
        const auto s = getSameWord(token, line.text);
        if (!s) continue;
        const qsizetype at = std::max<qsizetype>(line.text.indexOf(*s), 0);
        QStringList ignores;
        // For "ACME" in "Bill To: ACME Corp", the ignored texts are "Bill To: " and " Corp". A
        // later line "Bill To: Globex Corp" then yields "Globex".
        if (keepsSurroundings && at > 0) ignores.append(line.text.left(at));
        if (keepsSurroundings && at + s->size() < line.text.size())
            ignores.append(line.text.mid(at + s->size()));
        return createNewComponent(FileUtil::meanTypeName(token.meanType), token.meanType, line.position,
                                  ignores);
    }
    // An Undefined word that is not on the page cannot be read from another document, so its text
    // becomes a fixed part of the name. Other types keep their placeholder without a position.
    if (token.meanType == MeanType::Undefined)
        return createNewComponent(token.sentence, MeanType::Fix, std::nullopt, std::nullopt);
    return createNewComponent(FileUtil::meanTypeName(token.meanType), token.meanType, std::nullopt,
                              std::nullopt);
}

// Looks for the extracted date that means the same day as the token and takes the position of the
// one with the highest score. Without such a date the component still carries its format, only no
// position.
LocaleManager::Component LocaleManager::createDateComponent(const AnalyzeWord& token,
                                                            const QList<ExtractDate>& exDates) const {
    const ExtractDate* best = nullptr;
    for (const ExtractDate& date : exDates) {
        if (!isMatchDate(token.sentence, token.dateFormat, date)) continue;
        if (!best || date.score > best->score) best = &date;
    }
    return createNewComponent(dateFormatName(token.dateFormat), token.meanType,
                              best ? std::optional<Position>(best->position) : std::nullopt, std::nullopt);
}

// Uses the title only if it contains a token of the component's type. An empty string means that
// it does not fit, which is not an error.
Outcome<QString> LocaleManager::getMatchMeanWords(const Component& component,
                                                  const ExtractWord& exTitle) const {
    const auto words = getMeanTokens(exTitle.word);
    if (!words) return words.error();
    const bool has = std::any_of(words->begin(), words->end(),
                                 [&](const AnalyzeWord& w) { return w.meanType == component.type; });
    if (!has) return QString();
    // The whole title is returned less the ignored texts, not just the token that matched.
    return formatIgnoreWord(component, exTitle.word);
}

QString LocaleManager::formatIgnoreWord(const Component& component, const QString& sentence) const {
    QString out = sentence;
    if (component.ignores) {
        for (const QString& ignore : *component.ignores)
            if (!ignore.isEmpty()) out.remove(ignore);
    }
    return out;
}

// --- Dates ---

std::optional<double> LocaleManager::getStringToDate(const QString& dateStr, DateFormat dateFormat) const {
    const auto pattern = DateRecogFormatDic.constFind(dateFormat);
    if (pattern == DateRecogFormatDic.constEnd()) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(toIcu(*pattern), icuLocale(getIdentifier()), status);
    if (U_FAILURE(status)) return std::nullopt;
    // Strict parsing refuses dates such as the 31st of February, which a lenient formatter would
    // roll over into March.
    formatter.setLenient(false);
    const icu::UnicodeString text = toIcu(dateStr);
    icu::ParsePosition position(0);
    const UDate date = formatter.parse(text, position);
    // The pattern must consume the text to its end, so a date followed by other characters is
    // refused.
    if (position.getErrorIndex() >= 0 || position.getIndex() != text.length()) return std::nullopt;
    return date;
}

bool LocaleManager::isMatchDate(const QString& dateStr, DateFormat dateFormat,
                                const ExtractDate& exDate) const {
    const auto date = getStringToDate(dateStr, dateFormat);
    if (!date) return false;
    // ICU parsed the text in its default time zone and Qt reads the value in local time. Both must
    // be the same zone, or the day could shift.
    const QDate day = QDateTime::fromMSecsSinceEpoch(int64_t(*date)).date();
    return day.year() == exDate.year && day.month() == exDate.month && day.day() == exDate.day;
}

// Accepts a date for any format as long as year, month and day are all known; a part of zero or
// less counts as unknown.
bool LocaleManager::isMatchDateDigits(DateFormat, const ExtractDate& exDate) const {
    return exDate.year > 0 && exDate.month > 0 && exDate.day > 0;
}

// Writes a date with the output pattern of its format. A format without a pattern, or a pattern
// that ICU refuses, gives an empty string.
QString LocaleManager::getFormatDate(DateFormat format, int64_t year, int64_t month, int64_t day) const {
    const auto pattern = DateOutputFormatDic.constFind(format);
    if (pattern == DateOutputFormatDic.constEnd()) return QString();
    // Unknown parts get defaults, so an incomplete scan date can still be written.
    if (year <= 0) year = 2016;
    if (month <= 0) month = 1;
    if (day <= 0) day = 1;
    // Counting on from January 1 carries excess days and months over where a direct QDate would be
    // invalid: year 2023, month 2, day 30 becomes March 2, 2023.
    const QDate date = QDate(int(year), 1, 1).addMonths(int(month - 1)).addDays(day - 1);
    const UDate when = double(QDateTime(date, QTime(0, 0)).toMSecsSinceEpoch());
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(toIcu(*pattern), icuLocale(getIdentifier()), status);
    if (U_FAILURE(status)) return QString();
    icu::UnicodeString out;
    formatter.format(when, out);
    return fromIcu(out);
}

// --- Other languages ---

QString OtherLanguage::documentKeyFileName(Language lang) {
    static const QHash<L, QString> suffixes = {{L::RAVODA_LANG_ID_FRENCH, "fr"},
                                               {L::RAVODA_LANG_ID_DEUCH, "de"},
                                               {L::RAVODA_LANG_ID_ITALIAN, "it"},
                                               {L::RAVODA_LANG_ID_SPANISH, "es"},
                                               {L::RAVODA_LANG_ID_BRAZILIANPORTUGUES, "pt"},
                                               {L::RAVODA_LANG_ID_RUSSIAN, "ru"},
                                               {L::RAVODA_LANG_ID_CHTRADITIONAL, "zht"},
                                               {L::RAVODA_LANG_ID_CHSIMPLIFIED, "zhs"},
                                               {L::RAVODA_LANG_ID_KOREAN, "ko"},
                                               {L::RAVODA_LANG_ID_ARABIC, "ar"},
                                               {L::RAVODA_LANG_ID_VIETNAMESE, "vi"},
                                               {L::RAVODA_LANG_ID_INDONESIAN, "id"},
                                               {L::RAVODA_LANG_ID_THAI, "th"},
                                               {L::RAVODA_LANG_ID_SWEDISH, "sv"},
                                               {L::RAVODA_LANG_ID_NORWEGIAN, "nb"},
                                               {L::RAVODA_LANG_ID_FINNISH, "fi"},
                                               {L::RAVODA_LANG_ID_TURKISH, "tr"},
                                               {L::RAVODA_LANG_ID_DUTCH, "nl"},
                                               {L::RAVODA_LANG_ID_DANISH, "da"},
                                               {L::RAVODA_LANG_ID_GREEK, "el"},
                                               {L::RAVODA_LANG_ID_HUNGARIAN, "hu"},
                                               {L::RAVODA_LANG_ID_POLISH, "pl"},
                                               {L::RAVODA_LANG_ID_CZECH, "cs"},
                                               {L::RAVODA_LANG_ID_ROMANIAN, "ro"}};
    const auto suffix = suffixes.constFind(lang);
    return suffix == suffixes.constEnd() ? QString("DocumentKey.json") : "DocumentKey_" + *suffix + ".json";
}

// Stops at the first file that fails. Date formats and symbols come from the same files for all
// these languages; only the keywords differ.
Status OtherLanguage::load() {
    if (Status s = readDateFormatFile("DateFormat.json"); !s) return s;
    if (Status s = readSymbolKeyFile("SymbolKey.json"); !s) return s;
    return readDoccumentKeyFile(documentKeyFileName(languageType()));
}

// The analyzer is released to the caller only after loading has succeeded; on failure it is
// destroyed here. The caller takes ownership.
Outcome<LocaleManager*> OtherLanguage::create(Language lang) {
    auto analyzer = std::unique_ptr<OtherLanguage>(new OtherLanguage(lang));
    if (Status s = analyzer->load(); !s) return s.error();
    return analyzer.release();
}

// --- English ---

Outcome<LocaleManager*> English::create() {
    auto analyzer = std::make_unique<English>();
    if (Status s = analyzer->load(); !s) return s.error();
    return analyzer.release();
}

// Cuts the text at each separator in turn and keeps the separators as pieces: "ACME_Invoice" cut
// at "_" gives "ACME", "_" and "Invoice". Later separators also cut the pieces left by earlier
// ones, so their order affects the result.
QStringList English::separateSentence(const QString& sentence, const QStringList& separaters) {
    QStringList pieces{sentence};
    for (const QString& separator : separaters) {
        // An empty separator would be found at 0 again and again without shortening the rest, so
        // the loop below would not end.
        if (separator.isEmpty()) continue;
        QStringList cut;
        for (QString rest : std::as_const(pieces)) {
            while (true) {
                const qsizetype at = rest.indexOf(separator);
                if (at < 0) {
                    cut.append(rest);
                    break;
                }
                // No empty piece is added when the text starts with a separator or two of them are
                // adjacent; the check on an empty rest does the same at the end.
                if (at > 0) cut.append(rest.left(at));
                cut.append(separator);
                rest = rest.mid(at + separator.size());
                if (rest.isEmpty()) break;
            }
        }
        pieces = cut;
    }
    return pieces;
}

// Collects at most one date per format, the first one found anywhere in the title. One stretch of
// text can appear under several formats.
QList<std::pair<LocaleManager::DateFormat, QString>> English::getDatePatterns(const QString& sentence) const {
    QList<std::pair<DateFormat, QString>> found;
    for (DateFormat format : formats()) {
        if (const auto match = findDate(format, sentence, false); match && !match->text.isEmpty())
            found.append({format, match->text});
    }
    return found;
}

// Searches in the lowered title but returns the original spelling, because the results serve as
// separators for the original title.
QStringList English::getDocumentPatterns(const QString& sentence) const {
    const QString lower = sentence.toLower();
    QStringList found;
    for (const QString& key : DocumentKeys) {
        if (key.isEmpty()) continue;
        const qsizetype at = lower.indexOf(key);
        // Lower-casing keeps the length of the texts the keyword lists hold.
        if (at >= 0) found.append(sentence.mid(at, key.size()));
    }
    return found;
}

// Unlike the base version, this one finds dates and keywords anywhere in the title, cuts the title
// at them, and hands the pieces in between to getOtherAnalyzeWords.
Outcome<QList<LocaleManager::AnalyzeWord>> English::getMeanTokens(const QString& sentence) const {
    const auto dates = getDatePatterns(sentence);
    const QStringList keywords = getDocumentPatterns(sentence);
    QStringList separators;
    for (const auto& date : dates)
        separators.append(date.second);
    // Dates are applied before keywords, so the title is cut at them first.
    separators.append(keywords);
    QList<AnalyzeWord> words;
    for (const QString& piece : separateSentence(sentence, separators)) {
        DateFormat format = DateFormat::NonDate;
        // The search runs to the end, so if several formats found the same text, the last one
        // stays.
        for (const auto& date : dates)
            if (date.second == piece) format = date.first;
        if (format != DateFormat::NonDate) {
            words.append(getDateAnalyzeWord(piece, format));
        } else if (keywords.contains(piece)) {
            words.append(getDocumentAnalyzeWord(piece));
        } else {
            words.append(getOtherAnalyzeWords(piece));
        }
    }
    return words;
}

// Sorts the text between dates and keywords into symbols, phrases and single words. Blanks at the
// ends are trimmed for the analysis, and a space there is recorded as a single Symbol, however
// many there were.
QList<LocaleManager::AnalyzeWord> English::getOtherAnalyzeWords(const QString& sentence) const {
    QList<AnalyzeWord> words;
    auto isBlank = [](QChar c) { return c.category() == QChar::Separator_Space || c == u'\t'; };
    qsizetype from = 0, to = sentence.size();
    while (from < to && isBlank(sentence[from]))
        ++from;
    while (to > from && isBlank(sentence[to - 1]))
        --to;
    const QString trimmed = sentence.mid(from, to - from);
    if (sentence.startsWith(spaceSymbol)) words.append(getSymbolAnalyzeWord(spaceSymbol));
    // Text made only of blanks ends here, so its space is recorded once and not again as a
    // trailing one.
    if (trimmed.isEmpty()) return words;
    for (const QString& piece : separateSentence(trimmed, SymbolKeys)) {
        if (SymbolKeys.contains(piece)) {
            words.append(getSymbolAnalyzeWord(piece));
        } else if (piece.contains(spaceSymbol)) {
            // A piece with a space inside is a phrase. "INVOICE" in capitals is Undefined, and so
            // is "Report", whose tail is lower case. "AcmeCorp" has a capital in its tail and is
            // taken as words written together.
            words.append(getSentenceAnalyzeWord(piece));
        } else if (piece == piece.toUpper()) {
            words.append(getUndefinedAnalyzeWord(piece));
        } else {
            const QString tail = LocaleKit::StringOps::substringFrom(piece, 1);
            words.append(tail == tail.toLower() ? getUndefinedAnalyzeWord(piece)
                                                : getNonSpaceSentenceAnalyzeWord(piece));
        }
    }
    if (sentence.endsWith(spaceSymbol)) words.append(getSymbolAnalyzeWord(spaceSymbol));
    return words;
}

// Joins words by dropping spaces and raising the first letter of each: "total due" becomes
// "TotalDue". Other letters keep their case, so "ACME corp" becomes "ACMECorp". It steps by
// grapheme so that combining marks stay with their letter.
QString English::upperCaseAndDeleteSpace(const QString& sentence) {
    QString out;
    bool wordStart = true;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, sentence);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const QString c = sentence.mid(start, finder.position() - start);
        start = finder.position();
        if (c == " ") {
            wordStart = true;
            continue;
        }
        out += wordStart ? c.toUpper() : c;
        wordStart = false;
    }
    return out;
}

// For words written together, the line is joined in the same way before comparing, so that
// "TotalDue" in a title can be found in a line reading "Total Due".
std::optional<QString> English::getSameWord(const AnalyzeWord& correctWord,
                                            const QString& compareWord) const {
    using namespace LocaleKit::StringOps;
    const QString a = characterConvert(correctWord.sentence);
    const QString b = characterConvert(correctWord.meanType == MeanType::NonSpaceSentence
                                           ? upperCaseAndDeleteSpace(compareWord)
                                           : compareWord);
    const auto s = LocaleManager::getSameWord(a, b);
    if (!s) return std::nullopt;
    const qsizetype at = b.indexOf(*s);
    const qsizetype o = characterCount(b.left(std::max<qsizetype>(at, 0)));
    return substring(compareWord, o, o + characterCount(*s));
}

LocaleManager::Component English::getNewComponent(const AnalyzeWord& token, const QList<ExtractDate>& exDates,
                                                  const QList<OCRText>& ocrTexts) const {
    if (token.meanType == MeanType::Symbol)
        return createNewComponent(token.sentence, MeanType::Symbol, std::nullopt, std::nullopt);
    if (token.meanType == MeanType::Date) return createDateComponent(token, exDates);
    // Phrases keep no surrounding text, so for a new document the whole line at that position is
    // used and not only a part of it.
    const bool phrase = token.meanType == MeanType::Sentence || token.meanType == MeanType::NonSpaceSentence;
    return componentOnPage(token, ocrTexts, !phrase);
}

// English::getMeanTokens has no path that returns an error, so its result is read here without a
// check. If it ever gains one, this method must pass the error on.
Outcome<QString> English::getMatchMeanWords(const Component& component, const ExtractWord& exTitle) const {
    const auto words = getMeanTokens(exTitle.word);
    const auto has = [&](std::initializer_list<MeanType> types) {
        return std::any_of(words->begin(), words->end(), [&](const AnalyzeWord& w) {
            return std::find(types.begin(), types.end(), w.meanType) != types.end();
        });
    };
    if (component.type == MeanType::Sentence || component.type == MeanType::NonSpaceSentence ||
        component.type == MeanType::Undefined) {
        // Phrases and Undefined words are interchangeable here: a title with either fits, and it
        // is returned whole, without removing ignored texts. A title of only dates, keywords and
        // symbols gives an empty string.
        if (!has({MeanType::Sentence, MeanType::Undefined})) return QString();
        return component.type == MeanType::NonSpaceSentence ? upperCaseAndDeleteSpace(exTitle.word)
                                                            : exTitle.word;
    }
    if (!has({component.type})) return QString();
    return LocaleManager::formatIgnoreWord(component, exTitle.word);
}

// Words written together are rebuilt by joining the line, and their ignored texts are not applied;
// other types use the base version.
QString English::formatIgnoreWord(const Component& component, const QString& sentence) const {
    if (component.type == MeanType::NonSpaceSentence) return upperCaseAndDeleteSpace(sentence);
    return LocaleManager::formatIgnoreWord(component, sentence);
}

} // namespace Personalize
