#include "dazu/common/Modules/OCR/OcrResultStoreWrapper.h"
#include "dazu/common/Modules/OCR/QVHOcrController.h"

#include "QVDBManager/Options.h"
#include "qv/profiles/FileCodes.h"

#include <QTime>

#include <cmath>

namespace qv::dazu {

namespace {

namespace Key = qv::db::ItemKey;
namespace KeyText = qv::db::ItemKey::Text;

// Ties an attribute key to its item type. The row holds only a pointer, so the key object must
// live as long as the static table.
struct CardRow {
    const qv::db::QVItemAttributeKey* key;
    int32_t type;
    qsizetype maxLen; // of the plain texts; the company and full-name rules have their own
};

// Built on the first call. The type numbers double as keys into `values` and as case labels in
// cardSaveValues(), so a number changed here must change there too.
const std::vector<CardRow>& cardTable() {
    static const std::vector<CardRow> rows = {
        {&Key::fullNameKey, 4, 64},    {&Key::companyKey, 1, 128},  {&Key::departmentKey, 3, 128},
        {&Key::jobTitleKey, 6, 128},   {&Key::zipCodeKey, 9, 40},   {&Key::addressKey, 10, 255},
        {&Key::phoneNumberKey, 7, 40}, {&Key::faxNumberKey, 8, 40}, {&Key::mobilePhoneKey, 13, 40},
        {&Key::emailKey, 11, 128},     {&Key::websiteKey, 12, 128}, {&Key::memoKey, 14, 256},
    };
    return rows;
}

struct ReceiptRow {
    const qv::db::QVItemAttributeKey* key;
    int32_t type;
    qsizetype maxLen; // of the texts that are cut; 0 for the number and date rules
};

// The type numbers are matched by the cases of receiptSaveValues(); a row without a case of its
// own gets the default rule, a cut to maxLen.
const std::vector<ReceiptRow>& receiptTable() {
    static const std::vector<ReceiptRow> rows = {
        {&Key::vendorKey, 1, 80},   {&Key::receiptDateKey, 2, 0}, {&Key::currencySignKey, 10, 3},
        {&Key::amountKey, 9, 0},    {&Key::taxKey, 8, 0},         {&Key::paymentMethodKey, 5, 40},
        {&Key::cardTypeKey, 6, 40}, {&Key::cardNumberKey, 7, 4},  {&Key::refnumKey, 18, 21},
        {&Key::termsKey, 24, 3},    {&Key::duedateKey, 21, 0},    {&Key::paymentAccountKey, 19, 100},
    };
    return rows;
}

// Compares key values, not addresses, and the first match wins. A key without a row gives null,
// which callers must test before reading the row.
template <class Row> const Row* rowOf(const std::vector<Row>& rows, const qv::db::QVItemAttributeKey& key) {
    for (const Row& row : rows)
        if (*row.key == key) return &row;
    return nullptr;
}

// Seconds from the platform's reference date, 1 January 2001 00:00:00 UTC, to the Unix epoch's.
constexpr qint64 kReferenceDateMSecs = 978307200000;

// Treats the plain, no-break and narrow no-break space as one mark, so "1 234" typed with a plain
// space still matches a locale that groups with U+202F.
bool isSpaceLike(QChar c) {
    return c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F);
}

} // namespace

std::optional<int32_t> toOcrCardItemType(const qv::db::QVItemAttributeKey& key) {
    if (const CardRow* row = rowOf(cardTable(), key)) return row->type;
    return std::nullopt;
}

std::optional<int32_t> toOcrReceiptItemType(const qv::db::QVItemAttributeKey& key) {
    if (const ReceiptRow* row = rowOf(receiptTable(), key)) return row->type;
    return std::nullopt;
}

// Bounds the length in UTF-16 units and leaves white space alone. Callers read an empty result as
// "no text", and a lone surrogate anywhere, even beyond the limit, gives that result.
QString QVHOcrResult::trim(const QString& string, qsizetype maxLen) {
    // Text with a lone surrogate has no UTF-8 form.
    for (qsizetype i = 0; i < string.size(); ++i) {
        const QChar c = string.at(i);
        if (c.isHighSurrogate() && i + 1 < string.size() && string.at(i + 1).isLowSurrogate()) {
            // Steps over the low half of a valid pair, which the next pass would otherwise take
            // for a lone surrogate.
            ++i;
            continue;
        }
        if (c.isSurrogate()) return QString();
    }
    const QString& text = string;
    if (maxLen < 0) maxLen = 0;
    if (text.size() <= maxLen) return text;
    qsizetype cut = maxLen;
    // Never leave half a surrogate pair at the end.
    if (cut > 0 && text.at(cut - 1).isHighSurrogate()) --cut;
    // With maxLen 3, two letters followed by one emoji have size 4; the unit at index 2 is a high
    // surrogate, so cut drops to 2 and only the letters remain.
    return text.left(cut);
}

// Needs all three parts and gives local midnight of that day; an impossible date such as 2023 2 30
// gives nullopt.
std::optional<QDateTime> QVHOcrResult::toDateValue(const std::optional<QString>& year,
                                                   const std::optional<QString>& month,
                                                   const std::optional<QString>& day) {
    if (!year || !month || !day) return std::nullopt;
    // Month and day with or without their leading zero.
    const QDate date = QDate::fromString(*year + u' ' + *month + u' ' + *day, QStringLiteral("yyyy M d"));
    if (!date.isValid()) return std::nullopt;
    const QDateTime midnight(date, QTime(0, 0), Qt::LocalTime);
    // A clock change can skip midnight in some time zones, so a valid date does not guarantee a
    // valid local time.
    if (!midnight.isValid()) return std::nullopt;
    return midnight;
}

// Scans the text by hand into a canonical form with ASCII digits and a point, then parses that.
// For US English "1,234.50 USD" becomes "1234.50" and gives 1234.5; text after the number is
// ignored, but anything except white space and a sign before it gives nullopt.
std::optional<double> QVHOcrResult::toDoubleValue(const std::optional<QString>& value,
                                                  std::optional<qsizetype> maxLen, const QLocale& locale) {
    if (!value || value->isEmpty()) return std::nullopt;
    const QString text = maxLen && *maxLen > 0 ? trim(*value, *maxLen) : *value;
    const QString decimalText = locale.decimalPoint();
    const QString groupText = locale.groupSeparator();
    const QChar decimal = decimalText.isEmpty() ? QChar(u'.') : decimalText.at(0);
    const QChar group = groupText.isEmpty() ? QChar() : groupText.at(0);
    const auto isGroup = [&](QChar c) {
        return !group.isNull() && (c == group || (isSpaceLike(group) && isSpaceLike(c)));
    };
    // Accepts decimal digits of other scripts too; digitValue() later maps them to ASCII, so a
    // full-width 5 is copied as "5".
    const auto isDigit = [](QChar c) { return c.isDigit() && c.digitValue() >= 0; };
    const qsizetype n = text.size();
    const auto digitsFrom = [&](qsizetype i) {
        qsizetype k = i;
        while (k < n && isDigit(text.at(k)))
            ++k;
        return k - i;
    };

    qsizetype i = 0;
    while (i < n && text.at(i).isSpace())
        ++i;
    QString canonical;
    if (i < n && (text.at(i) == u'-' || text.at(i) == u'+' || text.at(i) == QChar(0x2212))) {
        // The Unicode minus U+2212 is written as an ASCII hyphen, and a plus is dropped.
        if (text.at(i) != u'+') canonical += u'-';
        ++i;
    }
    bool anyDigit = false;
    qsizetype run = digitsFrom(i);
    for (qsizetype k = 0; k < run; ++k)
        canonical += QChar(u'0' + text.at(i + k).digitValue());
    anyDigit = run > 0;
    bool grouped = false;
    i += run;
    // Groups of exactly three digits after a first group of one to three.
    while (run > 0 && i + 1 < n && isGroup(text.at(i)) && isDigit(text.at(i + 1))) {
        const qsizetype next = digitsFrom(i + 1);
        // With a comma as group mark, "1,234,567" passes, "1,23" fails because its last group has
        // two digits, and "1234,567" fails because the first run has four.
        if (next != 3 || (!grouped && run > 3)) return std::nullopt;
        grouped = true;
        for (qsizetype k = 0; k < 3; ++k)
            canonical += QChar(u'0' + text.at(i + 1 + k).digitValue());
        i += 1 + next;
        run = next;
    }
    if (i + 1 < n && text.at(i) == decimal && isDigit(text.at(i + 1))) {
        canonical += u'.';
        const qsizetype fraction = digitsFrom(i + 1);
        for (qsizetype k = 0; k < fraction; ++k)
            canonical += QChar(u'0' + text.at(i + 1 + k).digitValue());
        i += 1 + fraction;
        // Needed for text such as ".5", where no digit precedes the decimal mark.
        anyDigit = true;
    }
    if (!anyDigit) return std::nullopt;
    // A separator mark followed by a digit right after the number means it was written with other
    // separators ("1.234,56" read with a decimal point): no number is better than a wrong one.
    if (i + 1 < n && isDigit(text.at(i + 1))) {
        const QChar c = text.at(i);
        // With a decimal point, "1.234,56" is read as far as 1.234; the comma then has a digit
        // after it, so the result is nullopt rather than 1.234.
        if (c == u'.' || c == u',' || c == u'\'' || c == decimal || isGroup(c)) return std::nullopt;
    }
    bool ok = false;
    // The canonical text always uses a point, so it is parsed with the C locale whatever the
    // user's settings are.
    const double number = QLocale::c().toDouble(canonical, &ok);
    if (!ok || !std::isfinite(number)) return std::nullopt;
    return number;
}

// Picks the locale whose decimal and group marks are used to read amounts. A missing language
// counts as AUTO, which has no case here and so gets the application's default locale.
QLocale QVHOcrResult::localeForReceipt(std::optional<qint64> ocrLanguage) {
    using L = qv::profiles::QVOCRLagsForReceipt;
    switch (static_cast<L>(ocrLanguage.value_or(qint64(L::AUTO)))) {
    case L::ENGLISH_AUSTRALIA:
        return QLocale(QLocale::English, QLocale::Australia);
    case L::ENGLISH_CANADA:
        return QLocale(QLocale::English, QLocale::Canada);
    case L::FRENCH_CANADA:
        return QLocale(QLocale::French, QLocale::Canada);
    case L::CHINESE_S:
        return QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    case L::FRENCH:
        return QLocale(QLocale::French, QLocale::France);
    case L::GERMAN:
        return QLocale(QLocale::German, QLocale::Germany);
    case L::ITALIAN:
        return QLocale(QLocale::Italian, QLocale::Italy);
    case L::RUSSIAN:
        return QLocale(QLocale::Russian, QLocale::Russia);
    case L::ENGLISH_SINGAPORE:
        return QLocale(QLocale::English, QLocale::Singapore);
    case L::KOREAN:
        return QLocale(QLocale::Korean, QLocale::SouthKorea);
    case L::SPANISH:
        return QLocale(QLocale::Spanish, QLocale::Spain);
    case L::CHINESE_T:
        return QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
    case L::ENGLISH_UK:
        return QLocale(QLocale::English, QLocale::UnitedKingdom);
    case L::ENGLISH_US:
        return QLocale(QLocale::English, QLocale::UnitedStates);
    case L::JAPNESE:
        return QLocale(QLocale::Japanese, QLocale::Japan);
    case L::PORTUGUESE:
        return QLocale(QLocale::Portuguese);
    default:
        return QLocale();
    }
}

QVariantMap QVHOcrResult::saveValues() const {
    if (docType == qv::db::DocType::receipt) {
        QVariantMap out = receiptSaveValues();
        // Added even when the item itself gave nothing, so a receipt result is never an empty map.
        out.insert(qv::db::IsUsingOptionNameKey, true);
        return out;
    }
    if (docType == qv::db::DocType::bussinessCard) return cardSaveValues();
    return {};
}

// The main text decides: if it is empty after trim(), its companion texts are not returned either.
QVariantMap QVHOcrResult::cardSaveValues() const {
    const CardRow* row = rowOf(cardTable(), whichItem);
    if (row == nullptr) return {};
    const QString& key = whichItem.key();
    const auto text = [this](int32_t t) { return values.value(t); };
    const auto cut = [this](int32_t t, qsizetype n) { return trim(values.value(t), n); };
    const QString v = cut(row->type, row->maxLen);
    if (v.isEmpty()) return {};
    switch (row->type) {
    case 1:
        // The companion key is included even when its text is empty; the full-name rule does the
        // same with its parts.
        return {{key, v}, {QLatin1String(KeyText::companyKanaKey), cut(2, 128)}};
    case 4:
        return {{key, v},
                {QLatin1String(KeyText::familyNameKey), text(51)},
                {QLatin1String(KeyText::firstNameKey), text(52)},
                {QLatin1String(KeyText::middleNameKey), text(53)},
                {QLatin1String(KeyText::fullNameKanaKey), cut(5, 64)},
                {QLatin1String(KeyText::familyNameKanaKey), text(61)},
                {QLatin1String(KeyText::firstNameKanaKey), text(62)},
                {QLatin1String(KeyText::middleNameKanaKey), text(63)}};
    default:
        return {{key, v}};
    }
}

QVariantMap QVHOcrResult::receiptSaveValues() const {
    const ReceiptRow* row = rowOf(receiptTable(), whichItem);
    if (row == nullptr) return {};
    const QString& key = whichItem.key();
    // Keeps an absent text apart from an empty one, as the optional parameters of the parsing
    // methods expect.
    const auto text = [this](int32_t t) -> std::optional<QString> {
        const auto found = values.constFind(t);
        if (found == values.constEnd()) return std::nullopt;
        return *found;
    };
    const auto cut = [this](int32_t t, qsizetype n) { return trim(values.value(t), n); };
    switch (row->type) {
    case 1: {
        QString v = cut(1, row->maxLen);
        if (v.isEmpty()) return {};
        QString r = cut(11, row->maxLen);
        // Runs on text already cut and found not empty, so the limit applies to the text before
        // replacement.
        OcrResultStoreWrapper::replaceLineSeparatorCharacter(&v);
        OcrResultStoreWrapper::replaceLineSeparatorCharacter(&r);
        return {{key, v}, {QLatin1String(KeyText::vendorKanaKey), r}};
    }
    // Year, month and day come from types 2, 3 and 4; if one is missing, no date entry is
    // returned.
    case 2:
        if (const auto d = toDateValue(text(2), text(3), text(4))) return {{key, *d}};
        return {};
    case 8:
    case 9:
        if (const auto x = toDoubleValue(text(row->type), std::nullopt, localeForReceipt(ocrLanguage)))
            return {{key, *x}};
        return {};
    case 10: {
        const QString v = cut(10, row->maxLen);
        if (v.isEmpty()) return {};
        return {{key, v.toUpper()}};
    }
    // Unlike the receipt date, a missing or invalid due date is returned as an empty string, and a
    // valid one as text in seconds from the reference date. If local time is UTC, 2 January 2001
    // gives "86400".
    case 21: {
        const auto d = toDateValue(text(21), text(22), text(23));
        if (!d) return {{key, QString()}};
        const double seconds = double(d->toMSecsSinceEpoch() - kReferenceDateMSecs) / 1000.0;
        // Sixteen significant digits keep whole seconds out of exponent form.
        return {{key, QString::number(seconds, 'g', 16)}};
    }
    case 24: {
        const QString v = cut(24, row->maxLen);
        // all_of is true for an empty range, hence the separate emptiness test. "30" is kept,
        // while "N30" is stored as an empty string.
        const bool digits =
            !v.isEmpty() && std::all_of(v.begin(), v.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        return {{key, digits ? v : QString()}};
    }
    default: {
        const QString v = cut(row->type, row->maxLen);
        if (v.isEmpty()) return {};
        return {{key, v}};
    }
    }
}

} // namespace qv::dazu
