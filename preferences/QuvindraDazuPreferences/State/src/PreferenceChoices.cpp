/*
 * Builds the option lists behind the preference pop-ups and converts between stored values and
 * what they show. The list functions name their enum cases in display order and pass them, with a
 * control identifier, through the shared helpers at the top, so each entry carries its control,
 * raw value and localized title. The remaining functions map a currency title back to its value,
 * format a number for display and filter application lists by bundle identifier. Nothing here
 * keeps state between calls.
 */
#include "qv/preferences/state/PreferenceChoices.h"

#include "qv/profiles/DeviceCodes.h"
#include "qv/profiles/FileCodes.h"
#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/Vocabulary.h"

#include <QLocale>

#include <initializer_list>

namespace qv::preferences {

namespace {

using qv::profiles::UIInfo;

// An entry of a pop-up: the case's value and title text, nothing else.
template <class E> UIInfo entry(E e, QVPreferenceID control) {
    // A case whose title is null or empty gets an empty string, so the localization lookup is not
    // called without a key.
    const char* key = qv::profiles::title(e);
    return UIInfo(qint64(control), qv::profiles::rawValue(e),
                  key && *key ? qv::profiles::localizedString(key) : QString());
}

template <class E> QList<UIInfo> list(std::initializer_list<E> cases, QVPreferenceID control) {
    QList<UIInfo> out;
    for (const E e : cases)
        out << entry(e, control);
    return out;
}

QString bundle(qv::profiles::QVApplicationBundle b) {
    return qv::profiles::rawString(b);
}

QStringList ocrSuite() {
    using B = qv::profiles::QVApplicationBundle;
    return {bundle(B::AppBundle_Word), bundle(B::AppBundle_Excel), bundle(B::AppBundle_PowerPoint),
            bundle(B::AppBundle_SearchablePDF)};
}

} // namespace

// Both ends are checked before the cast: 0 and the value of QVPGetNTPMethod are accepted, while -1
// or anything above that last case gives no value. A case added after QVPGetNTPMethod would be
// refused until this bound moves.
std::optional<QVPreferenceID> preferenceID(qint64 raw) {
    if (raw < 0 || raw > qint64(QVPreferenceID::QVPGetNTPMethod)) return std::nullopt;
    return QVPreferenceID(raw);
}

QList<UIInfo> getAutoPowerList() {
    using A = qv::profiles::AutoSleepWaitTimeValues;
    return list({A::kAutoSleepTimeOneHour, A::kAutoSleepTimeTwoHour, A::kAutoSleepTimeFourHour,
                 A::kAutoSleepTimeEightHour, A::kAutoSleepTimeOff},
                QVPreferenceID::QVPAutoPowerPopBtnUSB);
}

QList<UIInfo> getAutoPowerListTamarackL() {
    using A = qv::profiles::AutoSleepWaitTimeValues;
    // Differs from the general list by offering twenty minutes and having no off entry, yet
    // carries the same control identifier.
    return list({A::kAutoSleepTimeTwentyMinute, A::kAutoSleepTimeOneHour, A::kAutoSleepTimeTwoHour,
                 A::kAutoSleepTimeFourHour, A::kAutoSleepTimeEightHour},
                QVPreferenceID::QVPAutoPowerPopBtnUSB);
}

QList<UIInfo> getBatteryOffTimerList() {
    using B = qv::profiles::BatteryOffTimer;
    return list({B::kBatteryOffOneMinutes, B::kBatteryOffThreeMinutes, B::kBatteryOffFiveMinutes,
                 B::kBatteryOffTenMinutes, B::kBatteryOffFifteenMinutes, B::kBatteryOffOneHours,
                 B::kBatteryOffNever},
                QVPreferenceID::QVPAutoPowerPopBtnBattery);
}

QList<UIInfo> getLaunchModeList() {
    using L = qv::profiles::BatteryLaunchMode;
    // These entries share their control identifier with the battery timer list, so the identifier
    // alone does not tell which enum a value belongs to.
    return list({L::kBatteryLaunchModeNormal, L::kBatteryLaunchModeClick},
                QVPreferenceID::QVPAutoPowerPopBtnBattery);
}

QList<UIInfo> getNTPWNDMethod() {
    using N = qv::profiles::GetNTPMethodMode;
    return list({N::autoGet, N::publicServerGet, N::manuallyGet}, QVPreferenceID::QVPGetNTPMethod);
}

QList<UIInfo> getCurrencyList() {
    QList<UIInfo> out;
    // Walks raw values from 0 up to and including Currency_USD, which relies on the enum being
    // numbered without gaps in that range.
    for (qint64 raw = 0; raw <= qint64(qv::profiles::QVCurrencyType::Currency_USD); ++raw)
        out << entry(qv::profiles::QVCurrencyType(raw), QVPreferenceID::QVPOCRPopBtnCurrency);
    return out;
}

// Compares the title with the untranslated short titles from Currency_AUD to Currency_USD, then
// with the custom one. Any other text falls back to Currency_Auto, so a caller cannot tell an
// unknown title from the automatic choice.
qint64 getTag(const QString& title) {
    using C = qv::profiles::QVCurrencyType;
    for (qint64 raw = qint64(C::Currency_AUD); raw <= qint64(C::Currency_USD); ++raw)
        if (const char* code = qv::profiles::simpleTitle(C(raw)); title == QLatin1String(code)) return raw;
    if (title == QLatin1String(qv::profiles::simpleTitle(C::Currency_CUSTOM)))
        return qint64(C::Currency_CUSTOM);
    return qint64(C::Currency_Auto);
}

// Grouping follows the default locale: 1234567 becomes "1,234,567" under US English. Plain digits
// are the fallback if the locale yields nothing.
QString setCurrencyGroupSeparatorForDisplay(qint64 num) {
    const QString text = QLocale().toString(num);
    return text.isEmpty() ? QString::number(num) : text;
}

bool checkOcrSuiteIsValid(const QList<qv::profiles::QVDisplayAppObject>& displayAppListAll) {
    const QStringList suite = ocrSuite();
    // Counts matching entries rather than distinct applications, so the comparison with 4 relies
    // on each suite member being listed at most once.
    qsizetype count = 0;
    for (const auto& app : displayAppListAll)
        if (suite.contains(app.ApplicationBundle)) ++count;
    return count == 4;
}

QList<qv::profiles::QVExtApplication>
getShowExtensionApp(const QList<qv::profiles::QVExtApplication>& extensionApplist) {
    using B = qv::profiles::QVApplicationBundle;
    QList<qv::profiles::QVExtApplication> out;
    // This order decides the order of the result, whatever the order of the input. The inner break
    // keeps the first entry per bundle, so duplicates are dropped, and bundles that are absent are
    // skipped.
    for (const B b : {B::AppBundle_Word, B::AppBundle_Excel, B::AppBundle_PowerPoint, B::AppBundle_NWord,
                      B::AppBundle_NExcel, B::AppBundle_NPowerPoint}) {
        const QString id = bundle(b);
        for (const auto& app : extensionApplist)
            if (app.ApplicationBundle == id) {
                out << app;
                break;
            }
    }
    return out;
}

} // namespace qv::preferences
