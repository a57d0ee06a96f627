/*
 * Splits Japanese text into words with a meaning type, turns those words into components placed on
 * OCR lines, and parses and writes dates in the Gregorian and Japanese era calendars. An object
 * should come from create(), which loads the file-based data that the const methods read later.
 * getMeanTokens() drives the text path: separateTokens() runs the tokenizer, neighbouring tokens
 * are joined into runs, and margeDate() then regroups the words around any dates.
 * getNewComponent() takes such a word and looks for it on the OCR lines, comparing both in the
 * form made by characterConvert(). Date parsing and output share formatter() and isEraFormat(), so
 * both use the same calendar for a format.
 */
#include "Personalize/LocaleManager.h"

#include "LocaleKit/LocaleKit.h"
#include "QVLog/QVLog.h"
#include "qv/tokenizer/Tokenizer.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/regex.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

namespace Personalize {

namespace {

using L = LocaleKit::LanguageCode;
using DF = LocaleManager::DateFormat;

// Both libraries store UTF-16, so the code units are copied unconverted and the length is in
// units, not characters.
icu::UnicodeString toIcu(const QString& text) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

// The ICU buffer need not end in a null, so the length has to be passed along.
QString fromIcu(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// Builds one table with two kinds of rows: half-width katakana to full-width, and small full-width
// kana to large. Half-width small kana map to full-width small ones, so ｧ needs two lookups to
// become ア (ｧ to ァ, then ァ to ア).
QHash<QString, QString> kanaRows() {
    // Keys and values are paired by index, so an entry added to or removed from one list needs the
    // same change at the same place in the other. Voiced keys such as ｶﾞ are two code units long
    // and match because characters() keeps the mark with its base.
    const QStringList keys = {"ｶﾞ", "ｷﾞ", "ｸﾞ", "ｹﾞ", "ｺﾞ", "ｻﾞ", "ｼﾞ", "ｽﾞ", "ｾﾞ", "ｿﾞ", "ﾀﾞ", "ﾁﾞ", "ﾂﾞ",
                              "ﾃﾞ", "ﾄﾞ", "ﾊﾞ", "ﾋﾞ", "ﾌﾞ", "ﾍﾞ", "ﾎﾞ", "ﾊﾟ", "ﾋﾟ", "ﾌﾟ", "ﾍﾟ", "ﾎﾟ", "ｳﾞ",
                              "ｱ",  "ｲ",  "ｳ",  "ｴ",  "ｵ",  "ｶ",  "ｷ",  "ｸ",  "ｹ",  "ｺ",  "ｻ",  "ｼ",  "ｽ",
                              "ｾ",  "ｿ",  "ﾀ",  "ﾁ",  "ﾂ",  "ﾃ",  "ﾄ",  "ﾅ",  "ﾆ",  "ﾇ",  "ﾈ",  "ﾉ",  "ﾊ",
                              "ﾋ",  "ﾌ",  "ﾍ",  "ﾎ",  "ﾏ",  "ﾐ",  "ﾑ",  "ﾒ",  "ﾓ",  "ﾔ",  "ﾕ",  "ﾖ",  "ﾗ",
                              "ﾘ",  "ﾙ",  "ﾚ",  "ﾛ",  "ﾜ",  "ｦ",  "ﾝ",  "ｧ",  "ｨ",  "ｩ",  "ｪ",  "ｫ",  "ｬ",
                              "ｭ",  "ｮ",  "ｯ",  "ァ", "ィ", "ゥ", "ェ", "ォ", "ャ", "ュ", "ョ", "ッ"};
    const QStringList values = {"ガ", "ギ", "グ", "ゲ", "ゴ", "ザ", "ジ", "ズ", "ゼ", "ゾ", "ダ", "ヂ", "ヅ",
                                "デ", "ド", "バ", "ビ", "ブ", "ベ", "ボ", "パ", "ピ", "プ", "ペ", "ポ", "ヴ",
                                "ア", "イ", "ウ", "エ", "オ", "カ", "キ", "ク", "ケ", "コ", "サ", "シ", "ス",
                                "セ", "ソ", "タ", "チ", "ツ", "テ", "ト", "ナ", "ニ", "ヌ", "ネ", "ノ", "ハ",
                                "ヒ", "フ", "ヘ", "ホ", "マ", "ミ", "ム", "メ", "モ", "ヤ", "ユ", "ヨ", "ラ",
                                "リ", "ル", "レ", "ロ", "ワ", "ヲ", "ン", "ァ", "ィ", "ゥ", "ェ", "ォ", "ャ",
                                "ュ", "ョ", "ッ", "ア", "イ", "ウ", "エ", "オ", "ヤ", "ユ", "ヨ", "ツ"};
    QHash<QString, QString> rows;
    for (qsizetype i = 0; i < keys.size(); ++i)
        rows.insert(keys[i], values[i]);
    return rows;
}

// Keys are category names as they appear in the tokenizer's feature list; separateTokens() looks
// up feature 2 here.
QHash<QString, FileUtil::MeanType> wordMeanRows() {
    using MT = FileUtil::MeanType;
    return {{"組織", MT::Company}, {"書類", MT::Document}, {"記号", MT::Symbol}, {"不明", MT::Undefined}};
}

// 元年 and 1年 are both two characters long, so offsets found in the result also hold in the input.
// margeDate() depends on this.
QString replaceGanToOne(const QString& sentence) {
    return QString(sentence).replace("元年", "1年");
}

// The characters (grapheme clusters) of a text.
QStringList characters(const QString& text) {
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // The finder returns -1 past the last boundary, so an empty text gives an empty list.
    while (finder.toNextBoundary() != -1) {
        out.append(text.mid(start, finder.position() - start));
        start = finder.position();
    }
    return out;
}

// Returns null when ICU rejects the locale, pattern or calendar, and callers have to check for it.
// A null pattern builds the formatter with an empty one.
std::unique_ptr<icu::SimpleDateFormat> formatter(const QString& identifier, bool era,
                                                 const QString* pattern) {
    UErrorCode status = U_ZERO_ERROR;
    const std::string name = identifier.toStdString() + (era ? "@calendar=japanese" : "");
    const icu::Locale locale = icu::Locale::createFromName(name.c_str());
    std::unique_ptr<icu::SimpleDateFormat> f(
        pattern ? new icu::SimpleDateFormat(toIcu(*pattern), locale, status)
                : new icu::SimpleDateFormat(icu::UnicodeString(), locale, status));
    if (U_FAILURE(status)) return nullptr;
    if (era) {
        std::unique_ptr<icu::Calendar> calendar(
            icu::Calendar::createInstance(icu::TimeZone::createDefault(), locale, status));
        if (U_FAILURE(status)) return nullptr;
        // The formatter takes ownership of the calendar, hence the release().
        f->adoptCalendar(calendar.release());
    }
    // Strict mode is stored in the calendar, so this has to follow adoptCalendar(); set earlier,
    // it would be lost with the replaced calendar. Strict parsing refuses dates such as February
    // 30 instead of rolling them into March.
    f->setLenient(false);
    return f;
}

} // namespace

// Fills just the two built-in tables; date formats and company keys are loaded by create().
Japanese::Japanese()
    : LocaleManager(L::RAVODA_LANG_ID_JAPANESE), WordMeanDic(wordMeanRows()), KanaDic(kanaRows()) {}

// On success the caller owns the returned object. If either data file fails to load, the
// half-built object is destroyed and the error is passed on.
Outcome<LocaleManager*> Japanese::create() {
    auto analyzer = std::make_unique<Japanese>();
    if (Status s = analyzer->readDateFormatFile("DateFormat_ja.json"); !s) return s.error();
    const auto keys = FileUtil::getInstance().readStrListDataFile("CompanyKey_ja.json");
    if (!keys) return keys.error();
    analyzer->companyKeys = *keys;
    return analyzer.release();
}

// --- Tokens and words ---

Outcome<QList<Japanese::SeparatedToken>> Japanese::separateTokens(const QString& sentence) const {
    std::string error;
    auto tokenizer =
        qv::tokenizer::TokenizerManager::shared().tokenizer(rawValue(L::RAVODA_LANG_ID_JAPANESE), &error);
    std::optional<std::vector<qv::tokenizer::Token>> tokens;
    if (tokenizer) tokens = tokenizer->tokenize(sentence.toStdString(), &error);
    // Covers both a missing tokenizer and a failed run, since tokens stays empty in either case.
    if (!tokens) {
        const QString message = "Failed to analyze by MeCab. sentence = " + sentence;
        qv::logWarning("Personalize/Locale/Japanese", "separateTokens(sentence:)", 0, message.toStdString());
        return PersonalizeError::mecab(rawValue(L::RAVODA_LANG_ID_JAPANESE), message);
    }
    static const QRegularExpression katakana(QStringLiteral("[\\p{Katakana}]+"));
    static const QRegularExpression latinOnly(QStringLiteral("^[A-Za-zＡ-Ｚａ-ｚ]+$"));
    QList<SeparatedToken> out;
    for (const qv::tokenizer::Token& token : *tokens) {
        const QString surface = QString::fromStdString(token.surface);
        // Tokens can carry fewer features than expected; a missing one reads as "*", the same mark
        // the code below treats as no value.
        const auto field = [&](size_t i) {
            return i < token.features.size() ? QString::fromStdString(token.features[i]) : QString("*");
        };
        const QString base = token.features.size() >= 7 ? field(6) : QString("*");
        QString word = surface;
        // One katakana character anywhere in the surface is enough to switch to the base form. The
        // word can then differ from the input text, so positions in the original sentence do not
        // carry over.
        if (base != "*" && katakana.match(surface).hasMatch()) word = base;
        MeanType mean = MeanType::Undefined;
        if (field(0) == "記号") {
            mean = MeanType::Symbol;
        } else if (token.features.size() >= 7) {
            const auto category = WordMeanDic.constFind(field(2));
            if (category != WordMeanDic.constEnd()) {
                // A purely Latin word without a base form is not accepted as a company on the
                // category alone: "ABC" with category 組織 and base "*" becomes Undefined.
                // getMeanTokens() can still make it a company through the company keys.
                const bool unknownLatin = latinOnly.match(word).hasMatch() && base == "*";
                mean = unknownLatin && *category == MeanType::Company ? MeanType::Undefined : *category;
            }
        }
        out.append({word, mean});
    }
    return out;
}

bool Japanese::isIncludeCompanyName(const QString& str) const {
    // Every string contains the empty string, so an empty key would make any text count as a
    // company name.
    return std::any_of(companyKeys.begin(), companyKeys.end(),
                       [&](const QString& key) { return !key.isEmpty() && str.contains(key); });
}

// Joins consecutive non-symbol tokens into one word whose type is the first one that is not
// Undefined: Undefined, Document, Company gives a single Document word. Symbols end a run and stay
// separate words. A tokenizer error is returned unchanged.
Outcome<QList<LocaleManager::AnalyzeWord>> Japanese::getMeanTokens(const QString& sentence) const {
    const auto tokens = separateTokens(sentence);
    if (!tokens) return tokens.error();
    QList<AnalyzeWord> words;
    QString pending;
    MeanType pendingMean = MeanType::Undefined;
    const auto flush = [&] {
        if (pending.isEmpty()) return;
        // Company keys are tested on the joined run, so a key split over several tokens is still
        // found. A run that already has a type keeps it.
        if (pendingMean == MeanType::Undefined && isIncludeCompanyName(pending))
            words.append(getCompanyAnalyzeWord(pending));
        else if (pendingMean == MeanType::Document)
            words.append(getDocumentAnalyzeWord(pending));
        else if (pendingMean == MeanType::Company)
            words.append(getCompanyAnalyzeWord(pending));
        else if (pendingMean == MeanType::Symbol)
            words.append(getSymbolAnalyzeWord(pending));
        else
            words.append(getUndefinedAnalyzeWord(pending));
        pending.clear();
        pendingMean = MeanType::Undefined;
    };
    for (const SeparatedToken& token : *tokens) {
        qv::logDebug(
            "Personalize/Locale/Japanese", "getMeanTokens(sentence:)", 0,
            ("mecab word : " + token.word + ", " + FileUtil::meanTypeName(token.mean)).toStdString());
        if (token.mean == MeanType::Symbol) {
            flush();
            words.append(getSymbolAnalyzeWord(token.word));
            continue;
        }
        pending += token.word;
        if (pendingMean == MeanType::Undefined) pendingMean = token.mean;
    }
    // The last run has no symbol after it to close it.
    flush();
    // Has to come after the grouping, because a date such as 2020/1/5 can span several words and
    // the symbols between them.
    margeDate(words);
    return words;
}

// --- Characters ---

QString Japanese::halfKatakanaToFull(const QString& str) const {
    // Looks up whole grapheme clusters, so ｶﾞ becomes ガ rather than カ plus a loose mark.
    // Characters without a row pass through unchanged.
    QString out;
    for (const QString& c : characters(str))
        out += KanaDic.value(c, c);
    return out;
}

// Uses the same table; the small-to-large step takes effect when the input is already full-width.
QString Japanese::replaceZenKakuKanaKomojiToOmoji(const QString& str) const {
    return halfKatakanaToFull(str);
}

// Gives the form used for comparing words. The two kana passes are both needed: the first turns ｧ
// into ァ, the second turns that into ア.
QString Japanese::characterConvert(const QString& str) const {
    return zenToHanNumABC(replaceZenKakuKanaKomojiToOmoji(halfKatakanaToFull(str))).toLower();
}

// Removes the ASCII space and the full-width space U+3000; tabs and line breaks stay.
QString Japanese::getDeleteSpaceWord(const QString& text) {
    return QString(text).remove(QChar(u' ')).remove(QChar(0x3000));
}

// Finds the shared text in converted form but returns the matching piece of compareWord as it was
// written, so callers can search for it in the original line.
std::optional<QString> Japanese::getSameWord(const AnalyzeWord& correctWord,
                                             const QString& compareWord) const {
    using namespace LocaleKit::StringOps;
    const QString a = characterConvert(correctWord.sentence);
    const QString b = characterConvert(compareWord);
    const auto s = LocaleManager::getSameWord(a, b);
    if (!s) return std::nullopt;
    const qsizetype at = b.indexOf(*s);
    // Conversion can change the number of code units (ｶﾞ has two, ガ one), so the index in b is
    // turned into a character count before it is applied to compareWord.
    const qsizetype o = characterCount(b.left(std::max<qsizetype>(at, 0)));
    return substring(compareWord, o, o + characterCount(*s));
}

// An empty string means the title has no word of the component's type; an error means tokenizing
// failed.
Outcome<QString> Japanese::getMatchMeanWords(const Component& component, const ExtractWord& exTitle) const {
    const auto words = getMeanTokens(exTitle.word);
    if (!words) return words.error();
    const auto has = [&](MeanType type) {
        return std::any_of(words->begin(), words->end(),
                           [&](const AnalyzeWord& w) { return w.meanType == type; });
    };
    // The raw title is also tested for company keys, because getMeanTokens() does not apply them
    // to a run that already has another type.
    const bool match = component.type == MeanType::Company
                           ? (isIncludeCompanyName(exTitle.word) || has(MeanType::Company))
                           : has(component.type);
    return match ? formatIgnoreWord(component, exTitle.word) : QString();
}

// getNewComponent() cuts its ignore texts from lines without spaces, so the sentence is brought to
// the same form first.
QString Japanese::formatIgnoreWord(const Component& component, const QString& sentence) const {
    return LocaleManager::formatIgnoreWord(component, getDeleteSpaceWord(sentence));
}

// Symbols and fixed text keep their own wording, and dates go to createDateComponent(). Other
// words take the position of the first OCR line that shares text with them, so the order of
// ocrTexts matters.
LocaleManager::Component Japanese::getNewComponent(const AnalyzeWord& token,
                                                   const QList<ExtractDate>& exDates,
                                                   const QList<OCRText>& ocrTexts) const {
    if (token.meanType == MeanType::Symbol || token.meanType == MeanType::Fix)
        return createNewComponent(token.sentence, token.meanType, std::nullopt, std::nullopt);
    if (token.meanType == MeanType::Date) return createDateComponent(token, exDates);
    for (const OCRText& ocr : ocrTexts) {
        const QString line = getDeleteSpaceWord(ocr.text);
        const auto word = getSameWord(token, line);
        if (!word) continue;
        // A company key anywhere on the line overrides the word's own type.
        const MeanType type = isIncludeCompanyName(line) ? MeanType::Company : token.meanType;
        const qsizetype at = line.indexOf(*word);
        if (at < 0 || word->isEmpty()) continue;
        // What surrounds the word on its line is recorded as text to ignore: for word ABC on line
        // 請求先ABC御中, at is 3 and the list becomes 請求先 and 御中. The two sentence types get an empty
        // list.
        QStringList ignores;
        if (type != MeanType::Sentence && type != MeanType::NonSpaceSentence) {
            if (at > 0) ignores.append(line.left(at));
            if (at + word->size() < line.size()) ignores.append(line.mid(at + word->size()));
        }
        return createNewComponent(FileUtil::meanTypeName(type), type, ocr.position, ignores);
    }
    // An untyped word found on no line is kept as fixed text.
    if (token.meanType == MeanType::Undefined)
        return createNewComponent(token.sentence, MeanType::Fix, std::nullopt, std::nullopt);
    return createNewComponent(FileUtil::meanTypeName(token.meanType), token.meanType, std::nullopt,
                              std::nullopt);
}

// --- Dates ---

bool Japanese::isEraFormat(DateFormat format) {
    switch (format) {
    case DF::Date101:
    case DF::Date102:
    case DF::Date103:
    case DF::Date104:
    case DF::Date107:
    case DF::Date112:
    case DF::Date113:
    case DF::Date114:
        return true;
    default:
        return false;
    }
}

// Tells which of year, month and day, in that order, are compared for a format. Formats not listed
// use all three.
Japanese::Parts Japanese::partsOf(DateFormat format) {
    switch (format) {
    case DF::Date102:
    case DF::Date104:
    case DF::Date113:
    case DF::Date106:
        return {true, true, false};
    case DF::Date107:
    case DF::Date114:
    case DF::Date108:
    case DF::Date109:
        return {true, false, false};
    case DF::Date110:
        return {false, true, false};
    case DF::Date111:
        return {false, false, true};
    default:
        return {true, true, true};
    }
}

// Returns milliseconds since the epoch, or nothing when the format has no recognition pattern or
// the text does not fit.
std::optional<double> Japanese::parse(const QString& text, DateFormat format) const {
    const auto pattern = DateRecogFormatDic.constFind(format);
    if (pattern == DateRecogFormatDic.constEnd()) return std::nullopt;
    const auto f = formatter(getIdentifier(), isEraFormat(format), &*pattern);
    if (!f) return std::nullopt;
    const icu::UnicodeString input = toIcu(text);
    icu::ParsePosition position(0);
    const UDate date = f->parse(input, position);
    // The whole input must be consumed: with a pattern ending in 日, a trailing 分 is refused. The
    // error index is checked because a failed parse returns 0, which is also a real date.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
    return date;
}

std::optional<double> Japanese::getStringToDate(const QString& dateStr, DateFormat dateFormat) const {
    return parse(replaceGanToOne(dateStr), dateFormat);
}

QString Japanese::getFormatDate(DateFormat format, int64_t year, int64_t month, int64_t day) const {
    const auto pattern = DateOutputFormatDic.constFind(format);
    if (pattern == DateOutputFormatDic.constEnd()) return QString();
    // Parts below 1 count as absent and get defaults.
    if (year < 1) year = 2016;
    if (month < 1) month = 1;
    if (day < 1) day = 1;
    // Months and days past the end carry over: 2021, 2, 30 starts at February 1, adds 29 days and
    // gives March 2.
    const QDate date = QDate(int(year), 1, 1).addMonths(int(month - 1)).addDays(day - 1);
    // Midnight is local time, matching the default time zone the formatter uses; mixing in UTC
    // could shift the day.
    const UDate when = double(QDateTime(date, QTime(0, 0)).toMSecsSinceEpoch());
    const bool era = isEraFormat(format);
    const auto f = formatter(getIdentifier(), era, &*pattern);
    if (!f) return QString();
    icu::UnicodeString out;
    f->format(when, out);
    QString text = fromIcu(out);
    // Requires a non-digit before the 1, so 令和1年 becomes 令和元年 while 令和11年 is left as it is.
    static const QRegularExpression firstYear(QStringLiteral("[^\\d]1年"));
    if (era && firstYear.match(text).hasMatch()) text.replace("1年", "元年");
    return text;
}

bool Japanese::isMatchDate(const QString& dateStr, DateFormat dateFormat, const ExtractDate& exDate) const {
    const auto date = getStringToDate(dateStr, dateFormat);
    if (!date) return false;
    const QDate day = QDateTime::fromMSecsSinceEpoch(int64_t(*date)).date();
    // Compares just the parts the format covers, since the others do not have to come from the
    // text.
    const Parts parts = partsOf(dateFormat);
    return (!parts.year || day.year() == exDate.year) && (!parts.month || day.month() == exDate.month) &&
           (!parts.day || day.day() == exDate.day);
}

// Checks that the extracted date has a positive value for the parts the format needs; no text is
// parsed.
bool Japanese::isMatchDateDigits(DateFormat dateFormat, const ExtractDate& exDate) const {
    const Parts parts = partsOf(dateFormat);
    return (!parts.year || exDate.year > 0) && (!parts.month || exDate.month > 0) &&
           (!parts.day || exDate.day > 0);
}

// Regroups words so that a found date becomes one word, with leftovers before and after it as
// fixed text. At most one match is handled per format, and later formats see the words as earlier
// ones left them.
void Japanese::margeDate(QList<AnalyzeWord>& words) const {
    using namespace LocaleKit::StringOps;
    QString text;
    for (const AnalyzeWord& w : words)
        text += w.sentence;
    // The joined text is built once for all formats. Its offsets stay valid because regrouping
    // keeps the characters in order, provided getDateAnalyzeWord() keeps the date's text.
    text = replaceGanToOne(text);
    for (DateFormat format : formats()) {
        const auto match = findDate(format, text, false);
        if (!match || match->text.isEmpty()) continue;
        const qsizetype from16 = match->offset;
        const QString dateStr = match->text;
        const qsizetype start = characterCount(text.left(from16));
        const qsizetype length = characterCount(dateStr);
        // For these formats the match must survive a round trip: it is parsed and written again,
        // and skipped if the result is spelled differently.
        if (format == DF::Date1 || format == DF::Date5 || format == DF::Date6) {
            const auto date = getStringToDate(dateStr, format);
            if (!date) continue;
            const QDate day = QDateTime::fromMSecsSinceEpoch(int64_t(*date)).date();
            if (getFormatDate(format, day.year(), day.month(), day.day()) != dateStr) continue;
        }
        if (words.isEmpty()) continue;
        // Finds the word holding the first date character; before is the number of characters
        // ahead of it. A word ending exactly at start is passed over.
        qsizetype k = 0, before = 0, end = 0;
        for (; k < words.size(); ++k) {
            end = before + characterCount(words[k].sentence);
            if (end > start) break;
            before = end;
        }
        if (k == words.size()) continue;
        QString merged;
        // k stays put because each removal moves the next word into its place. For 発行日2020, /, 1,
        // /, 5分 and the date 2020/1/5, start is 3 and length 8, so words are taken until 11
        // characters are reached; the last brings it to 12.
        while (k < words.size() && characterCount(merged) < (start - before) + length) {
            merged += words[k].sentence;
            words.removeAt(k);
        }
        // In that example the split gives 発行日, 2020/1/5 and 分. The pieces come from the original
        // words, so a date written with 元年 keeps that spelling.
        const QString prefix = substringTo(merged, start - before);
        const QString date = substring(merged, start - before, start - before + length);
        const QString suffix = substringFrom(merged, start - before + length);
        QList<AnalyzeWord> parts;
        if (!prefix.isEmpty()) parts.append({prefix, MeanType::Fix, DF::NonDate});
        parts.append(getDateAnalyzeWord(date, format));
        if (!suffix.isEmpty()) parts.append({suffix, MeanType::Fix, DF::NonDate});
        for (qsizetype i = 0; i < parts.size(); ++i)
            words.insert(k + i, parts[i]);
    }
}

} // namespace Personalize
