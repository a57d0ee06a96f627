// Titles of receipts and business cards made from their recognised fields.
#include "GeneratedTitles.h"

#include "EngineStrings.h"

#include <QDate>
#include <QLocale>

#include <gtest/gtest.h>

using namespace qv::reg;

namespace {

// Looks a label up as the titles do and falls back to the key when there is no text for it, so the
// expected titles hold in whatever language the tests run.
QString label(const char* key) {
    const QString text = localizedString(QLatin1String(key));
    return text.isEmpty() ? QLatin1String(key) : text;
}

// The decimal sign depends on the machine's locale, so it is put in here: "1234" and "50" give
// 1234.50 or 1234,50.
QString twoDecimals(const char* whole, const char* cents) {
    return QLatin1String(whole) + QLocale::system().decimalPoint() + QLatin1String(cents);
}

} // namespace

// Each case runs one format against one set of fields. Together they fix what replaces a token
// when its field is present, missing, empty or unreadable, and what the title falls back to when
// nothing is left.
TEST(GeneratedTitles, ReceiptFormatsTakeTheirTokensFromTheFields) {
    const QString scanDate = "2026-05-01";
    // Fields are keyed by number. As the cases use them, 1 is the vendor, 2 to 4 are year, month
    // and day, 8 the tax, 9 the amount, 10 the currency, 21 to 23 the due date and 24 the terms.
    const QVariantMap dated{{"1", "Cafe"}, {"2", "2024"}, {"3", "1"}, {"4", "31"}};
    // After 63 letters this character takes units 64 and 65. A cut at 64 units would leave half of
    // it behind, so the last case expects the 63 letters alone.
    const QString outsideBasicPlane = QString::fromUtf8("\xF0\x9F\x8D\xB0"); // two UTF-16 units
    const struct Case {
        const char* name;
        QString format;
        QVariantMap fields;
        // Applies to the receipt date and the due date. The scan date is ready-made text and goes
        // into the title as it is, even where this pattern has no dashes.
        QString dateFormat;
        // Decides whether Terms gives anything: for a plain receipt the token adds nothing, while
        // an invoice gets its value or, if that is not one to three digits, the label.
        bool invoice;
        QString title;
    } cases[] = {
        {"date and vendor", "ReceiptDate_Vendor", dated, "yyyy-MM-dd", false, "2024-01-31_Cafe"},
        {"slashes of the date pattern are removed", "ReceiptDate_Vendor", dated, "yyyy/MM/dd", false,
         "20240131_Cafe"},
        {"a month written with a leading space",
         "ReceiptDate",
         {{"2", "2024"}, {"3", " 3"}, {"4", "07"}},
         "yyyy-MM-dd",
         false,
         "2024-03-07"},
        {"a missing month gives the scan date",
         "ReceiptDate_Vendor",
         {{"1", "Cafe"}, {"2", "2024"}, {"4", "7"}},
         "yyyy-MM-dd",
         false,
         scanDate + "_Cafe"},
        {"a date that does not read gives the scan date",
         "ReceiptDate",
         {{"2", "2024"}, {"3", "13"}, {"4", "40"}},
         "yyyy-MM-dd",
         false,
         scanDate},
        {"separators of the format and of values are removed",
         "Vendor/Amount",
         {{"1", "A:B"}, {"9", "12"}},
         "yyyyMMdd",
         false,
         "AB12"},
        {"no currency keeps the amount as recognised",
         "Amount",
         {{"9", "1234.5"}},
         "yyyyMMdd",
         false,
         "1234.5"},
        {"a currency gives two decimals",
         "Amount",
         {{"9", "1234.5"}, {"10", "EUR"}},
         "yyyyMMdd",
         false,
         twoDecimals("1234", "50")},
        {"an amount that is no number is zero",
         "Tax",
         {{"8", "abc"}, {"10", "EUR"}},
         "yyyyMMdd",
         false,
         twoDecimals("0", "00")},
        {"a grouping comma keeps the amount's value",
         "Amount",
         {{"9", "1,234"}, {"10", "USD"}},
         "yyyyMMdd",
         false,
         twoDecimals("1234", "00")},
        {"missing fields give their labels",
         "Vendor-Amount-RefNO",
         {},
         "yyyyMMdd",
         false,
         label("title_part_Vendor") + "-" + label("title_part_Amount") + "-" + label("title_part_Refno")},
        {"no token gives the scan date", "abc", {}, "yyyyMMdd", false, scanDate},
        {"terms of a plain receipt add nothing", "Terms", {{"24", "30"}}, "yyyyMMdd", false, scanDate},
        {"terms of an invoice", "Terms", {{"24", "30"}}, "yyyyMMdd", true, "30"},
        {"four digits are no terms", "Terms", {{"24", "1000"}}, "yyyyMMdd", true, label("title_part_Terms")},
        {"a letter after the digits",
         "Terms",
         {{"24", QString::fromUtf8("30\xC3\xA9")}},
         "yyyyMMdd",
         true,
         label("title_part_Terms")},
        {"due date of an invoice",
         "DueDate",
         {{"21", "2025"}, {"22", "2"}, {"23", "28"}},
         "yyyy-MM-dd",
         true,
         "2025-02-28"},
        {"an empty vendor adds nothing", "Vendor", {{"1", ""}}, "yyyyMMdd", false, scanDate},
        {"a vendor that is no text is missing",
         "Vendor",
         {{"1", 7}},
         "yyyyMMdd",
         false,
         label("title_part_Vendor")},
        {"the cut keeps a character outside the basic plane whole",
         "Vendor",
         {{"1", QString(63, u'x') + outsideBasicPlane}},
         "yyyyMMdd",
         false,
         QString(63, u'x')},
    };
    for (const Case& c : cases) {
        TitleContext context;
        context.scanDate = scanDate;
        context.receiptDateFormat = c.dateFormat;
        context.isInvoice = c.invoice;
        // The case's name is printed on failure, since all cases share this one line.
        EXPECT_EQ(createFileNameForReceipt(c.format, context, c.fields), c.title) << c.name;
    }
}

// A card title replaces its tokens and keeps the rest of the format, spaces included. The QVM
// functions take no format or context and build a fixed pattern joined by an underscore.
TEST(GeneratedTitles, CardFormatsAndTheOlderManagersFixedNames) {
    TitleContext context;
    context.scanDate = "2026-05-01";
    const QVariantMap card{{"1", "Example Works"}, {"4", "Ada"}};
    EXPECT_EQ(createFileNameForBusinessCard("Company Name", context, card), "Example Works Ada");
    // A missing company is replaced by its label and does not shorten the title.
    EXPECT_EQ(createFileNameForBusinessCard("Company Name", context, {{"4", "Ada"}}),
              label("title_part_Company") + " Ada");
    // Token names are case-sensitive and found inside longer words; a card keeps literal text.
    EXPECT_EQ(createFileNameForBusinessCard("company_Names", context, card), "company_Adas");
    // The receipt function answers the same format with the scan date; a card title has no such
    // fallback here.
    EXPECT_EQ(createFileNameForBusinessCard("abc", context, {}), "abc");
    EXPECT_EQ(createFileNameForBusinessCard("Name ScanDate", context, card), "Ada 2026-05-01");

    // Month and day come as single digits and are padded: 2024, 3 and 7 give 20240307.
    EXPECT_EQ(createFileNameForReceiptQVM({{"1", "Cafe"}, {"2", "2024"}, {"3", "3"}, {"4", "7"}}),
              "20240307_Cafe");
    // Without date fields today's date takes the place, as there is no context to take a scan date
    // from.
    EXPECT_EQ(createFileNameForReceiptQVM({{"1", "Cafe"}}),
              QDate::currentDate().toString("yyyyMMdd") + "_Cafe");
    EXPECT_EQ(createFileNameForBusinessCardQVM({{"4", "Ada"}}), label("title_part_Company") + "_Ada");
}
