#pragma once

// Numbers typed or shown in the user's locale turned into plain digits and back, receipt amounts,
// look-up maps of the metadata store's option lists, and the contact links of business cards.

#include "dazu/state/Models.h"

#include <QLocale>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace qv::dazu {

// Task error codes the contact links report.
inline constexpr int QVH_InvalidURL = 59;
inline constexpr int QVH_InvalidEmail = 60;
inline constexpr int QVH_WebBrowserNotExist = 83;
inline constexpr int QVH_MailAppNotExist = 84;
inline constexpr int QVH_MapAppNotExist = 85;

// Settings of the links (standard user defaults) and their defaults.
namespace LinkSetting {
inline constexpr char MapServiceURL[] = "mapServiceURL";
inline constexpr char MapServiceQueryKey[] = "mapServiceQueryKey";
} // namespace LinkSetting

// Locale digits and separators to plain text: the group separator removed, the decimal separator
// made ".", Arabic-Indic digits made Western, the direction marks U+200E, U+200F and U+061C dropped.
QString changeNumberForArabic(const QString& arabicNumber, const QLocale& locale = QLocale());
// The integer in the locale's digits, without grouping.
std::optional<QString> covnIntValueToStringForArabic(qint64 iValue, const QLocale& locale = QLocale());
// "." or "," for amounts.
std::optional<QString> getCurrencyDecimalSeparator(const QLocale& locale = QLocale());

// The first preferred language is Japanese or Korean and the currency is yen or won.
bool isOSJPOrKorean(const QString& currency, const QString& firstLanguage);
bool isOSJPOrKorean(const QString& currency);

// Amounts: no currency symbol, "-" before negatives, no grouping, no decimals for yen and won on a
// Japanese or Korean system and two otherwise.
struct CurrencyFormatter {
    int decimals = 2;
    QString decimalSeparator = QStringLiteral(".");
    QLocale locale;
    std::optional<QString> format(double amount) const;
};
CurrencyFormatter currencyFormatter(const QString& currency, const QString& firstLanguage,
                                    const QLocale& locale = QLocale());
CurrencyFormatter currencyFormatter(const QString& currency);
std::optional<QString> StringForDecimal(double number, const QString& currency);

// Option maps of an option list: code to value, and for categories each child's code to its
// category's value as well.
QVariantMap getOptionsMap(const QVMetasModel& model);
QVariantMap getOptionsMapForCategory(const QVMetasModel& model);
using OptionsMapper = std::function<QVariantMap(const QVMetasModel&)>;
// A getter that builds the map again only when the list's data version changes. A version beyond
// the signed range is not remembered: every call builds the map.
OptionsMapper getMemoOptions(OptionsMapper build);

// Contact links; a failure is reported as a task error on the main window.
void openmail(const QString& address);
void openmap(const QString& address);
void openurl(const QString& address);

// The addresses the links open (none when the text is refused), and the error code otherwise.
struct LinkTarget {
    std::optional<QUrl> url;
    int error = 0;
};
LinkTarget mailtoURL(const QString& address);
LinkTarget mapURL(const QString& address);
LinkTarget webURL(const QString& address);

} // namespace qv::dazu
