// Locale numbers, amounts, option maps and the contact links (opened addresses captured by a URL
// handler; failures read back from the store's Error slice).
#include "RoutesTestSupport.h"

#include "dazu/common/Routes/NumberHelpers.h"

#include "QVReduxKit/SharedStore.h"
#include "dazu/state/SmallSlices.h"

#include <QDesktopServices>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace qv::dazu;

namespace {

// A locale whose digits, group separator and decimal separator all differ from the western ones,
// so each replacement shows in the results.
const QLocale kArabicEgypt(QLocale::Arabic, QLocale::Egypt);

// Moves each digit by its distance from 0: '3' becomes U+0663. Other characters stay as they are,
// so separators have to be added by the caller. The input must have western digits, since isDigit
// also accepts those of other scripts.
QString arabicDigits(const QString& western) {
    QString out;
    for (QChar c : western)
        out.append(c.isDigit() ? QChar(0x0660 + (c.unicode() - u'0')) : c);
    return out;
}

// Records the addresses the links hand to the desktop.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    UrlRecorder() {
        // Handlers are set per scheme, and Qt calls the method by its name "open". It therefore
        // has to stay a slot of a Q_OBJECT class, which is why the moc file is included at the
        // end.
        for (const char* scheme : {"http", "https", "mailto"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    // The handlers belong to the process, not to a test, so they are given back as soon as the
    // recorder goes.
    ~UrlRecorder() override {
        for (const char* scheme : {"http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

// The version is what the memo goes by; tests without a memo can leave it at 1.
QVMetasModel model(const QVariantList& info, quint64 version = 1) {
    QVMetasModel m;
    m._info = info;
    m._dataVersion = version;
    return m;
}

} // namespace

TEST(NumberHelpers, LocaleDigitsAndSeparatorsBecomePlainText) {
    // The texts below are built from these two separators. Other locale data would make the
    // expectations meaningless, so the test stops here.
    ASSERT_EQ(kArabicEgypt.groupSeparator(), QString(QChar(0x066C)));
    ASSERT_EQ(kArabicEgypt.decimalPoint(), QString(QChar(0x066B)));
    // Builds 1,234.5 in Arabic characters. The group separator is dropped and the decimal
    // separator becomes a dot, which leaves "1234.5".
    const QString typed = arabicDigits(QStringLiteral("1")) + QChar(0x066C) +
                          arabicDigits(QStringLiteral("234")) + QChar(0x066B) +
                          arabicDigits(QStringLiteral("5"));
    EXPECT_EQ(changeNumberForArabic(typed, kArabicEgypt), QStringLiteral("1234.5"));
    // The locale's own minus sign carries a direction mark before it.
    EXPECT_EQ(changeNumberForArabic(kArabicEgypt.toString(-12), kArabicEgypt), QStringLiteral("-12"));
    // The right-to-left mark U+200F before the sign is dropped, and western digits are accepted
    // under the Arabic locale too.
    EXPECT_EQ(changeNumberForArabic(QString(QChar(0x200F)) + QStringLiteral("-3"), kArabicEgypt),
              QStringLiteral("-3"));
    // Digits before a sign are kept (nothing is cut at the minus sign).
    EXPECT_EQ(changeNumberForArabic(QStringLiteral("12-5"), QLocale::c()), QStringLiteral("12-5"));
    // In German the dot groups and the comma is the decimal separator. Dropping the dots only
    // after the comma had become one would give 12345.
    EXPECT_EQ(changeNumberForArabic(QStringLiteral("1.234,5"), QLocale(QLocale::German)),
              QStringLiteral("1234.5"));
    EXPECT_EQ(changeNumberForArabic(QStringLiteral("abc"), QLocale::c()), QStringLiteral("abc"));

    // The digits follow the locale, but no group separator is put in, even at four digits.
    EXPECT_EQ(covnIntValueToStringForArabic(1234, kArabicEgypt), arabicDigits(QStringLiteral("1234")));
    EXPECT_EQ(covnIntValueToStringForArabic(1234, QLocale::c()), QStringLiteral("1234"));
}

// For Arabic in Egypt the decimal separator is U+066B and the group separator U+066C. Neither is a
// dot or a comma, so there is no opposite to take and the dot remains.
TEST(NumberHelpers, DecimalSeparatorAndAmounts) {
    EXPECT_EQ(getCurrencyDecimalSeparator(QLocale(QLocale::German)), QStringLiteral(","));
    EXPECT_EQ(getCurrencyDecimalSeparator(QLocale(QLocale::English, QLocale::UnitedStates)),
              QStringLiteral("."));
    // Neither "." nor ",": the opposite of the group separator, else ".".
    EXPECT_EQ(getCurrencyDecimalSeparator(kArabicEgypt), QStringLiteral("."));

    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // Yen and won lose their decimals only together with their own language: JPY with ja-JP gives
    // "1234", but JPY with en-US gives "1234.00", and USD with ja-JP keeps two places as well.
    EXPECT_EQ(currencyFormatter(QStringLiteral("JPY"), QStringLiteral("ja-JP"), us).format(1234),
              QStringLiteral("1234"));
    EXPECT_EQ(currencyFormatter(QStringLiteral("KRW"), QStringLiteral("ko"), us).format(1234.4),
              QStringLiteral("1234"));
    EXPECT_EQ(currencyFormatter(QStringLiteral("USD"), QStringLiteral("ja-JP"), us).format(1234.5),
              QStringLiteral("1234.50"));
    EXPECT_EQ(currencyFormatter(QStringLiteral("JPY"), QStringLiteral("en-US"), us).format(1234),
              QStringLiteral("1234.00"));
    // The separator comes from the locale in the third argument, and the thousands are not
    // grouped.
    EXPECT_EQ(currencyFormatter(QStringLiteral("EUR"), QStringLiteral("de"), QLocale(QLocale::German))
                  .format(-1234.5),
              QStringLiteral("-1234,50"));
    // The amount rounds to zero at two places, and the minus sign must not survive as "-0.00".
    EXPECT_EQ(currencyFormatter(QStringLiteral("USD"), QStringLiteral("en"), us).format(-0.001),
              QStringLiteral("0.00"));
    // Not a number gives no text at all, not a placeholder.
    EXPECT_FALSE(currencyFormatter(QStringLiteral("USD"), QStringLiteral("en"), us).format(std::nan("")));
}

TEST(NumberHelpers, OptionMapsAndTheirMemo) {
    // B has a number as its value, C occurs twice, and the last element is not a map; one child of
    // A has a number as its code.
    const QVariantList info = {
        QVariantMap{
            {"code", "A"},
            {"value", "Food"},
            {"children", QVariantList{QVariantMap{{"code", "A1"}, {"value", "ignored"}},
                                      QVariantMap{{"code", "A2"}}, QVariantMap{{"code", qint64(3)}}}}},
        QVariantMap{
            {"code", "B"}, {"value", qint64(2)}, {"children", QVariantList{QVariantMap{{"code", "B1"}}}}},
        QVariantMap{{"code", "C"}, {"value", "Travel"}},
        QVariantMap{{"code", "C"}, {"value", "Trips"}},
        QStringLiteral("not an entry"),
    };
    // B and the plain text are skipped because they lack a text value, and the second C replaces
    // the first.
    EXPECT_EQ(getOptionsMap(model(info)), (QVariantMap{{"A", "Food"}, {"C", "Trips"}}));
    // Children get the value of their parent: A1 becomes "Food" and its own "ignored" is not used.
    // The child with code 3 is skipped, and B1 goes with its parent B.
    EXPECT_EQ(getOptionsMapForCategory(model(info)),
              (QVariantMap{{"A", "Food"}, {"A1", "Food"}, {"A2", "Food"}, {"C", "Trips"}}));

    // Counts how often the map is really built, since the result alone cannot tell a remembered
    // map from a new one.
    int builds = 0;
    const OptionsMapper memo = getMemoOptions([&](const QVMetasModel& m) {
        ++builds;
        return getOptionsMap(m);
    });
    EXPECT_EQ(memo(model(info, 4)).size(), 2);
    EXPECT_EQ(memo(model({}, 4)).size(), 2); // same version: the remembered map
    EXPECT_EQ(builds, 1);
    // A new version forces a build even though the contents are the same empty list as before.
    EXPECT_TRUE(memo(model({}, 5)).isEmpty());
    EXPECT_EQ(builds, 2);
    // 2 to the power of 63 does not fit a signed 64-bit number. Both calls with it build, which
    // takes the count from 2 to 4.
    const quint64 beyond = quint64(1) << 63; // no signed version: never remembered
    memo(model(info, beyond));
    memo(model(info, beyond));
    EXPECT_EQ(builds, 4);
    // The two calls in between did not replace the remembered map, so the count stays at 4.
    memo(model({}, 5)); // what version 5 built is still remembered
    EXPECT_EQ(builds, 4);
}

TEST(NumberHelpers, LinkAddresses) {
    struct Case {
        const char* text;
        const char* url; // empty: refused
    } web[] = {
        {"www.example.com", "http://www.example.com"},
        {"HTTPS://Example.com/a", "https://example.com/a"},
        {"http://example.com/x?y=1", "http://example.com/x?y=1"},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"ftp://example.com", ""},
        {"", ""},
    };
    for (const Case& c : web) {
        const LinkTarget t = webURL(QString::fromLatin1(c.text));
        EXPECT_EQ(t.url ? t.url->toString() : QString(), QLatin1String(c.url)) << c.text;
        if (!t.url) {
            EXPECT_EQ(t.error, QVH_InvalidURL);
        }
    }
    const LinkTarget mail = mailtoURL(QStringLiteral("taro.yamada@example.com"));
    ASSERT_TRUE(mail.url);
    EXPECT_EQ(mail.url->scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(mail.url->path(), QStringLiteral("taro.yamada@example.com"));
    // Each of these is more than one plain address or none: header fields behind "?" or "&", a
    // second "@", no "@", a line break, a text-direction character, or a comma list.
    for (const char* bad : {"a@example.com?attach=/etc/passwd", "a@example.com&cc=b@example.com",
                            "a@b@example.com", "no-at-sign", "a@example.com\r\nBcc: x@example.com",
                            "a\u202e@example.com", "a@example.com,b@example.com"}) {
        const LinkTarget t = mailtoURL(QString::fromUtf8(bad));
        EXPECT_FALSE(t.url) << bad;
        EXPECT_EQ(t.error, QVH_InvalidEmail);
    }
    // The address contains "&", "?" and "#", which have to be encoded. Otherwise " Co, Tokyo"
    // would start a second query item and "y" would become the fragment.
    const LinkTarget map = mapURL(QStringLiteral("1-2 Chome & Co, Tokyo?x=1#y"));
    ASSERT_TRUE(map.url);
    const QUrlQuery query(*map.url);
    ASSERT_EQ(query.queryItems().size(), 1);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded),
              QStringLiteral("1-2 Chome & Co, Tokyo?x=1#y"));
    EXPECT_TRUE(map.url->fragment().isEmpty());
}

TEST(NumberHelpers, LinksOpenThroughTheDesktopOrReportATaskError) {
    routes_test::app();
    qv::redux::QVStore::shared()->replaceReducers({QVHErrorReducer::reducer()});
    // The empty block only waits for its turn on the store's queue, so that the reducers are in
    // place before the first link is opened.
    qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
    // Waits for the queue first, because an error is reported through the store and not by a
    // return value. -1 means that there is no state or no error slice.
    auto lastErrorCode = [] {
        qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
        const auto state = qv::redux::QVStore::shared()->currentState();
        const auto error =
            state ? sliceAs<QVHErrorInfo>(*state, QLatin1String(SliceKey::Error)) : std::nullopt;
        return error ? error->errorCode : -1;
    };
    UrlRecorder recorder;
    openurl(QStringLiteral("www.example.com"));
    openurl(QStringLiteral("HTTPS://Example.com"));
    openmail(QStringLiteral("a@example.com"));
    // The lines below index into the list, so a wrong count has to end the test here.
    ASSERT_EQ(recorder.opened.size(), 3);
    EXPECT_EQ(recorder.opened[0], QUrl(QStringLiteral("http://www.example.com")));
    EXPECT_EQ(recorder.opened[1].scheme(), QStringLiteral("https"));
    EXPECT_EQ(recorder.opened[2].scheme(), QStringLiteral("mailto"));

    openurl(QStringLiteral("file:///etc/passwd"));
    EXPECT_EQ(lastErrorCode(), QVH_InvalidURL);
    openmail(QStringLiteral("a@example.com?attach=x"));
    EXPECT_EQ(lastErrorCode(), QVH_InvalidEmail);
    // Still three: the two refused addresses were reported and never reached the desktop.
    EXPECT_EQ(recorder.opened.size(), 3);
}

#include "NumberHelpersTest.moc"
