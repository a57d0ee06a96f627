/*
 * Prepares numbers for parsing and display, turns option lists into lookup maps, and opens
 * addresses as mail, map or web links. Amounts pass through a CurrencyFormatter, whose decimals
 * depend on currency and language and whose separator depends on the locale. A link takes two
 * steps: a builder returns a LinkTarget with either a URL or an error code, and open hands the URL
 * to the desktop or reports the code. The builders themselves open nothing and show no message.
 */
#include "dazu/common/Routes/NumberHelpers.h"

#include "dazu/state/TaskErrors.h"
#include "qv/appkit/Appearance.h"
#include "qv/defaults/Defaults.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <cmath>
#include <limits>
#include <memory>

namespace qv::dazu {

namespace {

// These are the invisible left-to-right, right-to-left and Arabic letter marks, which can
// accompany formatted numbers and would stop a number from parsing.
bool isDirectionMark(QChar c) {
    return c == QChar(0x200E) || c == QChar(0x200F) || c == QChar(0x061C);
}

// An empty stored setting counts as not set and gives the fallback.
QString linkSetting(const char* key, const char* fallback) {
    const QString stored = qv::Defaults::standard()->stringValue(QLatin1String(key));
    return stored.isEmpty() ? QString::fromLatin1(fallback) : stored;
}

void report(int code) {
    dispatchTaskErrorAction(code, QString(), {ErrorBtn::OK}, {&endProgressWindow},
                            QVHErrorInfo::AlertStyle::informational);
}

// Two failures are kept apart: an address that gave no URL reports the builder's own code, and a
// URL that the desktop did not accept reports notOpened.
void open(const LinkTarget& target, int notOpened) {
    if (!target.url) return report(target.error);
    if (!QDesktopServices::openUrl(*target.url)) report(notOpened);
}

} // namespace

// Group separators must go before the decimal separator becomes a point. With "." for groups and
// "," for decimals, "1.234,5" becomes "1234,5" and then "1234.5"; in the reverse order the new
// point would be removed too, leaving 12345.
QString changeNumberForArabic(const QString& arabicNumber, const QLocale& locale) {
    QString text = arabicNumber;
    const QString group = locale.groupSeparator();
    const QString decimal = locale.decimalPoint();
    if (!group.isEmpty()) text.remove(group);
    if (!decimal.isEmpty() && decimal != QLatin1String(".")) text.replace(decimal, QStringLiteral("."));
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (isDirectionMark(c)) continue;
        // Maps the Arabic-Indic digits by their distance from zero, so U+0663 becomes "3". Other
        // characters pass unchanged, so the result is not guaranteed to be a number.
        if (c.unicode() >= 0x0660 && c.unicode() <= 0x0669) c = QChar(u'0' + (c.unicode() - 0x0660));
        out.append(c);
    }
    return out;
}

// Uses the digits of the locale but leaves out grouping, so 1234 gets no separator in any locale.
std::optional<QString> covnIntValueToStringForArabic(qint64 iValue, const QLocale& locale) {
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    const QString text = plain.toString(iValue);
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// Answers with a point or a comma whatever the locale uses. If its decimal sign is neither, the
// choice avoids the group separator: a group sign "." gives ",", and another one gives ".". Each
// path returns a value.
std::optional<QString> getCurrencyDecimalSeparator(const QLocale& locale) {
    const QString decimal = locale.decimalPoint();
    if (decimal == QLatin1String(".") || decimal == QLatin1String(",")) return decimal;
    const QString group = locale.groupSeparator();
    if (!group.isEmpty()) return group == QLatin1String(".") ? QStringLiteral(",") : QStringLiteral(".");
    return QStringLiteral(".");
}

// Both conditions must hold: JPY with "ja-JP" gives true, while JPY with "en-US" gives false.
bool isOSJPOrKorean(const QString& currency, const QString& firstLanguage) {
    // A missing first language counts as yes.
    const bool language = firstLanguage.isEmpty() || firstLanguage.startsWith(QLatin1String("ja")) ||
                          firstLanguage.startsWith(QLatin1String("ko"));
    return language && (currency == QLatin1String("JPY") || currency == QLatin1String("KRW"));
}

bool isOSJPOrKorean(const QString& currency) {
    return isOSJPOrKorean(currency, qv::appkit::firstPreferredLanguage());
}

// Formats the absolute value and adds the sign afterwards, so the sign can depend on the rounded
// amount. Infinity and NaN give nullopt.
std::optional<QString> CurrencyFormatter::format(double amount) const {
    if (!std::isfinite(amount)) return std::nullopt;
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = plain.toString(std::fabs(amount), 'f', decimals);
    if (text.isEmpty()) return std::nullopt;
    if (decimals > 0) {
        // The text carries the locale's own decimal sign, which may differ from the formatter's,
        // so it is exchanged here. With zero decimals there is no sign to exchange.
        const qsizetype dot = text.lastIndexOf(plain.decimalPoint());
        if (dot >= 0) text.replace(dot, plain.decimalPoint().size(), decimalSeparator);
    }
    // A negative amount that rounds to zero is written without a sign.
    if (amount < 0 && std::round(std::fabs(amount) * std::pow(10.0, decimals)) > 0) text.prepend(u'-');
    // With two decimals, -0.004 scales to 0.4 and rounds to 0, giving "0.00", while -0.006 scales
    // to 0.6 and rounds to 1, giving "-0.01".
    return text;
}

// Yen and won lose their decimals only under a Japanese, Korean or missing first language; in
// other cases two decimals are used.
CurrencyFormatter currencyFormatter(const QString& currency, const QString& firstLanguage,
                                    const QLocale& locale) {
    CurrencyFormatter formatter;
    formatter.decimals = isOSJPOrKorean(currency, firstLanguage) ? 0 : 2;
    formatter.decimalSeparator = getCurrencyDecimalSeparator(locale).value_or(QStringLiteral("."));
    formatter.locale = locale;
    return formatter;
}

CurrencyFormatter currencyFormatter(const QString& currency) {
    return currencyFormatter(currency, qv::appkit::firstPreferredLanguage());
}

std::optional<QString> StringForDecimal(double number, const QString& currency) {
    return currencyFormatter(currency).format(number);
}

namespace {
constexpr char kCode[] = "code";
constexpr char kValue[] = "value";
constexpr char kChildren[] = "children";

// Both fields must be strings; otherwise the entry is skipped as a whole by the two map builders.
std::optional<std::pair<QString, QString>> codeAndValue(const QVariant& entry) {
    if (entry.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariantMap map = entry.toMap();
    const QVariant code = map.value(QLatin1String(kCode));
    const QVariant value = map.value(QLatin1String(kValue));
    if (code.typeId() != QMetaType::QString || value.typeId() != QMetaType::QString) return std::nullopt;
    return std::pair{code.toString(), value.toString()};
}
} // namespace

// If a code occurs twice, the later entry replaces the earlier one.
QVariantMap getOptionsMap(const QVMetasModel& model) {
    QVariantMap map;
    for (const QVariant& entry : model._info)
        if (const auto cv = codeAndValue(entry)) map.insert(cv->first, cv->second);
    return map;
}

// Children are filed under their parent's value, not their own: an entry A with value X and a
// child A1 gives A to X and A1 to X. An entry without a valid code and value is skipped together
// with its children.
QVariantMap getOptionsMapForCategory(const QVMetasModel& model) {
    QVariantMap map;
    for (const QVariant& entry : model._info) {
        const auto cv = codeAndValue(entry);
        if (!cv) continue;
        map.insert(cv->first, cv->second);
        const QVariant children = entry.toMap().value(QLatin1String(kChildren));
        if (children.typeId() != QMetaType::QVariantList) continue;
        for (const QVariant& child : children.toList()) {
            const QVariant code = child.toMap().value(QLatin1String(kCode));
            if (child.typeId() == QMetaType::QVariantMap && code.typeId() == QMetaType::QString)
                map.insert(code.toString(), cv->second);
        }
    }
    return map;
}

// Wraps a builder so that it runs again only when the model's version changes. The version is the
// whole key, so models with different data must not share a version within one mapper. Copies of
// the returned function share one memo through the pointer.
OptionsMapper getMemoOptions(OptionsMapper build) {
    struct Memo {
        // A negative version marks an empty memo, so even version 0 is built at its first use.
        qint64 version = -1;
        QVariantMap result;
    };
    auto memo = std::make_shared<Memo>();
    return [memo, build = std::move(build)](const QVMetasModel& model) {
        // Such a version would turn negative in the signed field and look like an empty memo, so
        // the result is built without being stored.
        if (model._dataVersion > static_cast<quint64>(std::numeric_limits<qint64>::max()))
            return build(model);
        const auto version = static_cast<qint64>(model._dataVersion);
        if (memo->version >= 0 && memo->version == version) return memo->result;
        memo->result = build(model);
        memo->version = version;
        return memo->result;
    };
}

LinkTarget mailtoURL(const QString& address) {
    // One mailbox: text read from a card must not add header fields or recipients.
    const QString text = address.trimmed();
    const bool oneMailbox = text.count(u'@') == 1 && !text.startsWith(u'@') && !text.endsWith(u'@');
    bool clean = oneMailbox;
    for (QChar c : text)
        if (c == u'?' || c == u'&' || c == u',' || c == u';' || c.isSpace() ||
            c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            clean = false;
    if (!clean) return {std::nullopt, QVH_InvalidEmail};
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // Encoding everything reserved except "@" keeps the address inside the path; a "%" in the text
    // becomes "%25" instead of starting an escape.
    url.setPath(QString::fromLatin1(QUrl::toPercentEncoding(text, "@")), QUrl::TolerantMode);
    if (!url.isValid()) return {std::nullopt, QVH_InvalidEmail};
    return {url, 0};
}

// Service address and query key can both be replaced through the defaults. A blank address gives
// the same error as an unusable service address.
LinkTarget mapURL(const QString& address) {
    QUrl url(linkSetting(LinkSetting::MapServiceURL, "https://www.openstreetmap.org/search"));
    if (!url.isValid() || address.trimmed().isEmpty()) return {std::nullopt, QVH_MapAppNotExist};
    QUrlQuery query;
    query.addQueryItem(linkSetting(LinkSetting::MapServiceQueryKey, "query"),
                       QString::fromLatin1(QUrl::toPercentEncoding(address)));
    // This replaces the whole query, so one that is already part of the configured address is
    // lost.
    url.setQuery(query);
    return {url, 0};
}

LinkTarget webURL(const QString& address) {
    const QString lower = address.toLower();
    const bool hasScheme =
        lower.startsWith(QLatin1String("http:")) || lower.startsWith(QLatin1String("https:"));
    // Only web addresses open: a text naming another scheme is refused rather than put behind "http://".
    static const QRegularExpression otherScheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    if (!hasScheme && otherScheme.match(address).hasMatch()) return {std::nullopt, QVH_InvalidURL};
    // Strict mode refuses malformed text instead of repairing it. The host test also catches input
    // such as "http:", which names a scheme but no place to go.
    const QUrl url(hasScheme ? address : QStringLiteral("http://") + address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0 &&
         url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0))
        return {std::nullopt, QVH_InvalidURL};
    return {url, 0};
}

void openmail(const QString& address) {
    open(mailtoURL(address), QVH_MailAppNotExist);
}
void openmap(const QString& address) {
    open(mapURL(address), QVH_MapAppNotExist);
}
void openurl(const QString& address) {
    open(webURL(address), QVH_WebBrowserNotExist);
}

} // namespace qv::dazu
