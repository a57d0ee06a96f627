/*
 * Builds titles for receipts and business cards from maps of recognised text. The format-driven
 * functions set up a table of tokens, each with a function that fetches its text, and walk()
 * replaces the tokens it meets in the format while copying everything else. The two QVM functions
 * use a fixed layout instead and need no format or context. All four results pass through
 * finish(). No state is kept between calls.
 */
#include "GeneratedTitles.h"

#include "EngineStrings.h"
#include "FileNames.h"
#include "LanguageCodes.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <functional>
#include <vector>

namespace qv::reg {

namespace {

// The recognised text of an item; absent when the item is missing or is no text.
std::optional<QString> item(const QVariantMap& fields, int number) {
    const QVariant v = fields.value(QString::number(number));
    // A value of another type, such as a number, counts as missing and is not converted.
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

// The localised label standing for a missing field; the key itself when no table has a text.
QString label(const char* key) {
    const QString text = localizedString(QLatin1String(key));
    return text.isEmpty() ? QLatin1String(key) : text;
}

// The label stands in for an absent item only; a text that is present but empty stays empty, so a
// token can still add nothing.
QString itemOrLabel(const QVariantMap& fields, int number, const char* key) {
    return item(fields, number).value_or(label(key));
}

// Year, month and day items as a date; none when one is missing or the text is no date.
std::optional<QDate> dateOf(const QVariantMap& fields, int year, int month, int day) {
    const auto y = item(fields, year), m = item(fields, month), d = item(fields, day);
    if (!y || !m || !d) return std::nullopt;
    // Month and day are trimmed and padded, so "2024", "3" and " 7" give "20240307". Text that is
    // no number becomes "00", which the validity check below rejects.
    const QString text = *y + QString::asprintf("%02d%02d", m->trimmed().toInt(), d->trimmed().toInt());
    const QDate date = QLocale::c().toDate(text, QStringLiteral("yyyyMMdd"));
    if (!date.isValid()) return std::nullopt;
    return date;
}

// With neither a readable date nor a scan date the result is empty, whereas the ScanDate token
// shows its label when there is no scan date.
QString dateText(const QVariantMap& fields, int year, int month, int day, const TitleContext& context) {
    if (const auto date = dateOf(fields, year, month, day))
        return QLocale::c().toString(*date, context.receiptDateFormat);
    return context.scanDate.value_or(QString());
}

// An amount in the receipt's currency; the text as recognised when no currency is known.
QString amountText(const QVariantMap& fields, int number, const char* key, const QLocale& locale) {
    const auto amount = item(fields, number);
    if (!amount) return label(key);
    const auto currency = item(fields, 10);
    if (!currency) return *amount;
    // The locale is used for reading the recognised text; the currency item alone picks the
    // formatter that writes the amount.
    return getCurrencyFormatterForTitle(*currency).format(amountFromText(*amount, locale));
}

// Accepts one to three ASCII digits: "30" passes, while "1000" and "30 days" do not.
bool isTerms(const QString& text) {
    if (text.isEmpty() || text.size() > 3) return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

struct Token {
    const char* name;
    std::function<QString()> text;
};

// Walks the format: at each place the first token of the table that begins there gives its text;
// any other character is copied. `fieldsText` gathers the tokens' texts alone.
QString walk(QString rest, const std::vector<Token>& tokens, QString* fieldsText) {
    QString out;
    while (!rest.isEmpty()) {
        const Token* match = nullptr;
        // Table order decides between names, so a token whose name begins with another token's
        // name would have to stand before it.
        for (const Token& t : tokens)
            if (rest.startsWith(QLatin1String(t.name))) {
                match = &t;
                break;
            }
        if (!match) {
            // A character outside the basic plane moves whole.
            const qsizetype n =
                rest.size() > 1 && rest[0].isHighSurrogate() && rest[1].isLowSurrogate() ? 2 : 1;
            out += rest.left(n);
            rest.remove(0, n);
            continue;
        }
        const QString text = match->text();
        out += text;
        if (fieldsText) *fieldsText += text;
        // Only the token's name is consumed and the inserted text is not scanned again, so a
        // vendor called "Tax" is not replaced by the tax amount.
        rest.remove(0, qsizetype(qstrlen(match->name)));
    }
    return out;
}

QString finish(const QString& title) {
    return Common::trimContentTitle(Common::getTitle(title).value_or(QString()));
}

} // namespace

QString createFileNameForReceipt(const QString& format, const TitleContext& context, const QVariantMap& m) {
    const bool invoice = context.isInvoice;
    // The functions capture the arguments and `invoice` by reference, so the table must not
    // outlive this call.
    const std::vector<Token> tokens{
        {"ReceiptDate", [&] { return dateText(m, 2, 3, 4, context); }},
        {"Vendor", [&] { return itemOrLabel(m, 1, "title_part_Vendor"); }},
        {"PaymentMethod", [&] { return itemOrLabel(m, 5, "title_part_PaymentMethod"); }},
        {"CardType", [&] { return itemOrLabel(m, 6, "title_part_CardType"); }},
        {"CardNum", [&] { return itemOrLabel(m, 7, "title_part_CardNum"); }},
        {"Tax", [&] { return amountText(m, 8, "title_part_Tax", context.amountLocale); }},
        {"Amount", [&] { return amountText(m, 9, "title_part_Amount", context.amountLocale); }},
        {"Currency", [&] { return itemOrLabel(m, 10, "title_part_Currency"); }},
        {"ScanDate", [&] { return context.scanDate ? *context.scanDate : label("title_part_ScanDate"); }},
        {"RefNO", [&] { return itemOrLabel(m, 18, "title_part_Refno"); }},
        {"Terms",
         [&] {
             // Outside an invoice Terms and DueDate give empty text, not a label, and so do not
             // count as field text below.
             if (!invoice) return QString();
             const auto terms = item(m, 24);
             return terms && isTerms(*terms) ? *terms : label("title_part_Terms");
         }},
        {"DueDate", [&] { return invoice ? dateText(m, 21, 22, 23, context) : QString(); }},
    };
    QString fieldsText;
    // On a receipt that is no invoice, "Terms_DueDate" walks to "_" with no field text, so the
    // scan date replaces the whole title, underscore included. The same happens to a format
    // without any token.
    QString title = walk(format, tokens, &fieldsText);
    // A format whose tokens gave nothing names the receipt by its scan date.
    if (fieldsText.isEmpty()) title = context.scanDate.value_or(QString());
    return finish(title);
}

QString createFileNameForBusinessCard(const QString& format, const TitleContext& context,
                                      const QVariantMap& m) {
    const std::vector<Token> tokens{
        {"Company", [&] { return itemOrLabel(m, 1, "title_part_Company"); }},
        {"Name", [&] { return itemOrLabel(m, 4, "title_part_Name"); }},
        {"Department", [&] { return itemOrLabel(m, 3, "title_part_Department"); }},
        {"JobTitle", [&] { return itemOrLabel(m, 6, "title_part_JobTitle"); }},
        {"ZipCode", [&] { return itemOrLabel(m, 9, "title_part_ZipCode"); }},
        {"Address", [&] { return itemOrLabel(m, 10, "title_part_Address"); }},
        {"PhoneNumber", [&] { return itemOrLabel(m, 7, "title_part_PhoneNumber"); }},
        {"FAXNumber", [&] { return itemOrLabel(m, 8, "title_part_FAXNumber"); }},
        {"Mobile", [&] { return itemOrLabel(m, 13, "title_part_Mobile"); }},
        {"Email", [&] { return itemOrLabel(m, 11, "title_part_Email"); }},
        {"Website", [&] { return itemOrLabel(m, 12, "title_part_Website"); }},
        {"ScanDate", [&] { return context.scanDate ? *context.scanDate : label("title_part_ScanDate"); }},
    };
    // No field text is gathered here: a format without tokens keeps its literal characters as the
    // title, unlike a receipt's.
    return finish(walk(format, tokens, nullptr));
}

QString createFileNameForReceiptQVM(const QVariantMap& m) {
    // There is no context here to supply a scan date, so today's date fills in.
    const QDate date = dateOf(m, 2, 3, 4).value_or(QDate::currentDate());
    return finish(QLocale::c().toString(date, QStringLiteral("yyyyMMdd")) + u'_' +
                  itemOrLabel(m, 1, "title_part_Vendor"));
}

QString createFileNameForBusinessCardQVM(const QVariantMap& m) {
    return finish(itemOrLabel(m, 1, "title_part_Company") + u'_' + itemOrLabel(m, 4, "title_part_Name"));
}

} // namespace qv::reg
