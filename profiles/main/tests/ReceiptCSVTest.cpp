// The receipt CSV export, byte for byte against golden files, and its failures.
#include "qv/profiles/main/QVExportReceiptCSV.h"

#include "qv/defaults/Defaults.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>
#include <time.h>

using namespace qv::profiles;
namespace rk = receipt_keys;
using CSV = QVExportReceiptCSV;

namespace {

QVariantMap option(const QString& code, const QString& value, const QVariantList& children = {}) {
    QVariantMap m{{"code", code}, {"value", value}};
    if (!children.isEmpty()) m.insert("children", children);
    return m;
}

// The option slices of the home state store.
std::optional<QVariantList> slices(const QString& slice) {
    static const QHash<QString, QVariantList> s{
        {"Vendors", {option("V1", "Green Grocer"), option("V2", "First"), option("V2", "Second")}},
        {"Taxtypes", {option("T1", "Included")}},
        {"TaxCategorys", {option("TC1", "Reduced")}},
        {"Category",
         {option("C0", "Empty"), option("C1", "Food", {option("S1", "Vegetables"), option("S2", "Fruit")})}},
        {"CurrencySigns", {option("JPY", "¥")}},
        {"PaymentMethods", {option("P1", "=Card")}},
        {"CardTypes", {option("K1", "Visa-like")}},
        {"CardNumbers", {option("N1", "1234")}},
    };
    if (!s.contains(slice)) return std::nullopt;
    return s.value(slice);
}

QVariantMap item(const QVariantMap& info, QVariant status = QVariant()) {
    QVariantMap m{{rk::receiptInfoKey, info}};
    if (status.isValid()) m.insert(rk::doctypeStatusKey, status);
    return m;
}

QString folder() {
    static int n = 0;
    const QString dir = QString::fromStdString(qv::testing::testRoot()) + QString("/csv-%1").arg(++n);
    QDir().mkpath(dir);
    return dir;
}

QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Expects the bytes of `path` to be those of the golden file `name`; with QV_UPDATE_GOLDENS set the
// golden is written instead.
void expectGolden(const QString& path, const char* name) {
    const QString golden = QStringLiteral(QV_CSV_GOLDENS) + u'/' + QLatin1String(name);
    if (qEnvironmentVariableIsSet("QV_UPDATE_GOLDENS")) {
        QFile::remove(golden);
        ASSERT_TRUE(QFile::copy(path, golden));
        return;
    }
    EXPECT_EQ(read(path), read(golden)) << name;
}

// RFC 4180 rows: quoted cells may hold commas, line breaks and doubled quotes.
QList<QStringList> parseCSV(const QString& text) {
    QList<QStringList> rows{{}};
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                cell += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',' || c == u'\n') {
            rows.last() << cell;
            cell.clear();
            if (c == u'\n') rows << QStringList();
        } else {
            cell += c;
        }
    }
    rows.last() << cell;
    return rows;
}

CSV::Environment environment(bool condor, bool jp, bool dataSync,
                             std::optional<QList<CSV::TaxSetting>> taxes = {}) {
    return {[condor] { return condor; }, [jp] { return jp; }, [dataSync] { return dataSync; },
            [taxes] { return taxes; }, slices};
}

const QVariantMap kFirst{
    {rk::vendorKey, "V1"},
    {rk::taxTypeKey, "T1"},
    {rk::taxCategoryKey, "TC1"},
    {rk::categoryKey, "C1"},
    {rk::subcategoryKey, "S2"},
    {rk::receiptDateKey, QDateTime(QDate(2024, 3, 5), QTime(12, 0), Qt::UTC)},
    {rk::currencySignKey, "JPY"},
    {rk::amountKey, 1500.0},
    {rk::taxKey, 12.5},
    {rk::paymentMethodKey, "P1"},
    {rk::cardTypeKey, "K1"},
    {rk::cardNumberKey, "N1"},
    {rk::commentsKey, "He said \"fresh\", twice\nand -2 left"},
};
const QVariantMap kSecond{
    {rk::vendorKey, "V2"},            // two records: the first one's text
    {rk::amountKey, "1500"},          // text: no number
    {rk::categoryKey, "C1"},          // without a subcategory
    {rk::commentsKey, "=SUM(A1:A9)"}, // would be a formula
    {rk::taxKey, -3.0},               // numbers are left alone
};

TEST(ReceiptCSVTest, TwoReceiptsWithTheBaseColumns) {
    const QString path = folder() + "/receipts.csv";
    CSV csv(environment(false, false, false));
    ASSERT_EQ(
        csv.exportCSV(path, {item(kFirst), item(QVariantMap{{rk::vendorKey, "none"}}, 2), item(kSecond)}), 0);
    expectGolden(path, "receipts-base.csv");
}

// Amounts are the shortest text that reads back as the number, in the shorter of the decimal and the
// exponent form (QString::number's 'g'), a whole number in decimal form marked with ".0".
TEST(ReceiptCSVTest, AmountsAreTheShortestTextOfTheirNumber) {
    const double amounts[] = {0.0, -0.0, 1.0, -1500.0, 99999.0, 100000.0, 120000.0, 1200000, 1.2e7, 1e15,
                              1e21, 0.1, 1.0 / 3, 0.001, 1e-4, 1.5e-4, 1.5e-7, 2.675, 1e300, 5e-324,
                              1.7976931348623157e308, qQNaN(), qInf(), -qInf(), 12345678.9,
                              // whole numbers at the turn of the two forms, and short hundredths
                              10000.0, -100000.0, 1230000.0, 12300000.0, 120000000.0, 1.05, -7.5};
    QVariantList items;
    for (const double amount : amounts)
        items << item(QVariantMap{{rk::amountKey, amount}});
    items << item(QVariantMap{{rk::amountKey, float(0.1)}});
    // Amounts of whole hundredths over every magnitude up to 10^13 and just beyond, and numbers close
    // to them.
    std::vector<double> more;
    quint64 seed = 12345;
    for (int i = 0; i < 30000; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        const double cents = double((seed >> 11) % (quint64(1) << (1 + i % 50)));
        const double amount = (i % 3 ? 1 : -1) * cents / 100;
        more.push_back(i % 7 == 6 ? std::nextafter(amount, 1e300) : amount);
    }
    for (const double amount : {0.01, 0.1, 99.99, 100.0, 1e13 - 0.01, 1e13, 1e13 + 0.5, 9007199254740992.0})
        more.push_back(amount);
    for (const double amount : more)
        items << item(QVariantMap{{rk::amountKey, amount}});
    const QString path = folder() + "/amounts.csv";
    ASSERT_EQ(CSV(environment(false, false, false)).exportCSV(path, items), 0);
    const QList<QStringList> rows = parseCSV(QString::fromUtf8(read(path)));
    ASSERT_EQ(rows.size(), qsizetype(std::size(amounts) + more.size()) + 2);
    const qsizetype column =
        7; // amount: after vendor, tax type and category, category, subcategory, date, currency
    const auto expected = [](double v) {
        QString text = QString::number(v, 'g', QLocale::FloatingPointShortest);
        return text.contains(QRegularExpression("[.eni]")) ? text : text + ".0";
    };
    for (size_t i = 0; i < std::size(amounts); ++i)
        EXPECT_EQ(rows[qsizetype(i) + 1][column], expected(amounts[i])) << amounts[i];
    EXPECT_EQ(rows[qsizetype(std::size(amounts)) + 1][column], expected(double(float(0.1))));
    for (size_t i = 0; i < more.size(); ++i)
        ASSERT_EQ(rows[qsizetype(std::size(amounts) + i) + 2][column], expected(more[i])) << more[i];
    EXPECT_EQ(rows[1][column], "0.0");
    EXPECT_EQ(rows[2][column], "0.0"); // no sign on a negative zero
    EXPECT_EQ(rows[6][column], "1e+05");
}

// Every text is its UTF-8, as the whole line converted at once gives it: texts beyond ASCII, pairs of
// surrogates, a lone one, quotes between them, over many lines.
TEST(ReceiptCSVTest, TextsAreTheirUtf8) {
    const QString comments[] = {
        QStringLiteral("caf\u00e9 \"cr\u00e8me\""),
        QString::fromUtf8("\xf0\x9f\xa7\xbe receipt \"\xe9\xa0\x98\xe5\x8f\x8e\xe6\x9b\xb8\""),
        QString(QChar(0xD83D)) + QStringLiteral("\"lone\"") + QChar(0xDC00),
        QStringLiteral("-\u00a5100"),
    };
    QVariantList items;
    QByteArray expected;
    for (int i = 0; i < 12000; ++i) {
        const QString& text = comments[i % std::size(comments)];
        items << item(QVariantMap{{rk::commentsKey, text}, {rk::vendorKey, i % 2 ? "V1" : "none"}});
        QString line = u'\n' + QString(i % 2 ? "\"Green Grocer\"" : "\"\"") + QString(",\"\"").repeated(11) +
                       ",\"" + (text.startsWith(u'-') ? "'" : "") + QString(text).replace("\"", "\"\"") +
                       u'"';
        expected += line.toUtf8();
    }
    const QString path = folder() + "/texts.csv";
    ASSERT_EQ(CSV(environment(false, false, false)).exportCSV(path, items), 0);
    const QByteArray bytes = read(path);
    ASSERT_GT(bytes.size(), 2 * 256 * 1024); // written in more than two pieces
    EXPECT_EQ(bytes.sliced(bytes.indexOf('\n')), expected);
}

// A slice of many codes: each code shows its first record's text, a code not there and one of
// another case an empty cell; the same outside an export.
TEST(ReceiptCSVTest, EachOfManyOptionCodesShowsItsFirstText) {
    QVariantList vendors;
    for (int i = 0; i < 300; ++i)
        vendors << option(QString("v%1").arg(i), QString("Vendor \"%1\"").arg(i));
    vendors << option("v7", "second seven") << option("", "no code");
    CSV::Environment env = environment(false, false, false);
    env.optionRecords = [&](const QString& slice) {
        return slice == "Vendors" ? std::optional(vendors) : std::nullopt;
    };
    const QString codes[] = {"v7", "v299", "v0", "", "v300", "V7", "v150"};
    QVariantList items;
    QByteArray expected;
    for (int i = 0; i < 700; ++i) {
        const QString& code = codes[i % std::size(codes)];
        items << item(QVariantMap{{rk::vendorKey, code}});
        const bool known = code == "" || (code.startsWith('v') && code.mid(1).toInt() < 300);
        const QString text = code == "" ? "no code" : "Vendor \"\"" + code.mid(1) + "\"\"";
        expected +=
            '\n' + (known ? '"' + text + '"' : QString("\"\"")).toUtf8() + QByteArray(",\"\"").repeated(12);
    }
    const QString path = folder() + "/vendors.csv";
    CSV csv(env);
    ASSERT_EQ(csv.exportCSV(path, items), 0);
    const QByteArray bytes = read(path);
    EXPECT_EQ(bytes.sliced(bytes.indexOf('\n')), expected);
    EXPECT_EQ(csv.getData("v7", "Vendors"), "Vendor \"7\"");
    EXPECT_EQ(csv.getData("v300", "Vendors"), std::nullopt);
}

TEST(ReceiptCSVTest, InvoicesAndReceiptsWithTheReadingAndTaxColumns) {
    qputenv("TZ", "America/New_York");
    ::tzset();
    QVariantMap invoice = kFirst;
    invoice.insert(rk::refnumKey, "INV-7");
    invoice.insert(rk::termsKey, "30");
    invoice.insert(rk::duedateKey, "0");
    invoice.insert(rk::descriptionKey, "+monthly");
    invoice.insert(rk::paymentAccountKey, "ACC");
    invoice.insert(rk::vendorKanaKey, "グリーン");
    invoice.insert(rk::gstKey, 5.0);
    invoice.insert(rk::othertaxKey, 0.1);
    QVariantMap receipt = kSecond;
    receipt.insert(rk::refnumKey, "R-1");
    receipt.insert(rk::termsKey, "1000");
    receipt.insert(rk::duedateKey, "soon");
    QVariantMap terms = kSecond;
    terms.insert(rk::termsKey, "120");
    terms.insert(rk::duedateKey, "86400.5");
    const QList<CSV::TaxSetting> taxes{{1, "G\"ST"}, {0, "PST"}, {0, "HST"}, {0, "QST"}, {1, "Other"}};
    const QString path = folder() + "/mixed.csv";
    CSV csv(environment(true, true, false, taxes));
    const int code = csv.exportCSV(path, {item(invoice, 1), item(receipt, "1"), item(terms, 1)});
    qputenv("TZ", "UTC");
    ::tzset();
    ASSERT_EQ(code, 0);
    expectGolden(path, "invoices-condor-jp-taxes.csv");
    // Read back: a header and three lines, each as long as its kind's columns.
    const QList<QStringList> rows = parseCSV(QString::fromUtf8(read(path)));
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].size(), 21); // the invoice header: 18 + reading + two taxes
    EXPECT_EQ(rows[1].size(), 21);
    EXPECT_EQ(rows[2].size(), 19); // a receipt: 16 + reading + two taxes
    EXPECT_EQ(rows[3].size(), 21);
    EXPECT_EQ(rows[0][14], "G\"ST"); // the tax name in CSV quoting
    EXPECT_EQ(rows[1].last(), kFirst.value(rk::commentsKey).toString());
    EXPECT_EQ(rows[1][12], "1500.0");
    EXPECT_EQ(rows[2][15], "'=SUM(A1:A9)");
}

TEST(ReceiptCSVTest, DataSyncShowsTheSubcategoryCodeAndThreeTaxesAtMost) {
    const QString path = folder() + "/sync.csv";
    const QList<CSV::TaxSetting> taxes{{1, "A"}, {1, "B"}, {1, "C"}};
    CSV csv(environment(false, false, true, taxes));
    QVariantMap info = kFirst;
    info.insert(rk::hstKey, 2.25);
    info.insert(rk::qstKey, 9.0);
    ASSERT_EQ(csv.exportCSV(path, {item(QVariantMap()), item(info)}), 0);
    expectGolden(path, "datasync-three-taxes.csv");
}

TEST(ReceiptCSVTest, FailuresReturnTheirCodeAndKeepWhatWasThere) {
    const QString dir = folder();
    CSV csv(environment(false, false, false));
    EXPECT_EQ(csv.exportCSV(dir + "/empty.csv", {}), CSV::kNoItems);
    EXPECT_FALSE(QFile::exists(dir + "/empty.csv"));

    // 180 UTF-16 units are accepted, 181 are not.
    const QString accented = dir + u'/' + QString(60, u'é');
    QDir().mkpath(accented);
    QString at180 = accented + u'/';
    at180 += QString(180 - at180.size() - 4, u'a') + ".csv";
    ASSERT_EQ(at180.size(), 180);
    EXPECT_EQ(csv.exportCSV(at180, {item(kFirst)}), 0);
    QString at181 = at180;
    at181.insert(at181.size() - 4, u'x');
    EXPECT_EQ(csv.exportCSV(at181, {item(kFirst)}), CSV::kPathTooLong);
    EXPECT_FALSE(QFile::exists(at181));

    // An earlier file is replaced whole.
    const QString path = dir + "/again.csv";
    ASSERT_EQ(csv.exportCSV(path, {item(kFirst), item(kSecond)}), 0);
    ASSERT_EQ(csv.exportCSV(path, {item(kSecond)}), 0);
    EXPECT_EQ(read(path).count('\n'), 1);

    EXPECT_EQ(csv.exportCSV(dir + "/no/such/folder.csv", {item(kFirst)}), CSV::kFileAttributes);
    // A final name that cannot be taken leaves no half file behind.
    QDir().mkpath(dir + "/taken.csv/inside");
    EXPECT_EQ(csv.exportCSV(dir + "/taken.csv", {item(kFirst)}), CSV::kWriteFailed);
    EXPECT_EQ(
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).filter(".taken").size(),
        0);
    EXPECT_TRUE(QFileInfo(dir + "/taken.csv/inside").isDir());
}

TEST(ReceiptCSVTest, TaxSettingsComeFromTheHomeSettings) {
    EXPECT_FALSE(CSV::getTaxSettingsArray());
    qv::Defaults settings("jp.co.quelt.QuvindraDazuSetting");
    ASSERT_TRUE(settings.setValue(
        "Common", QVariantMap{{"TaxSettings", QVariantList{
                                                  QVariantMap{{"ShowTax", 1}, {"TaxName", "GST"}},
                                                  QVariantMap{{"ShowTax", "1"}, {"TaxName", "bad"}},
                                                  QVariantMap{{"ShowTax", 0}, {"TaxName", "PST"}},
                                              }}}));
    const auto taxes = CSV::getTaxSettingsArray();
    ASSERT_TRUE(taxes);
    ASSERT_EQ(taxes->size(), 2);
    EXPECT_EQ((*taxes)[1].TaxName, "PST");
}

} // namespace
