/*
 * Builds the sample file names shown for a profile, plus the text of page size values.
 * getExampleFileName picks a naming method and delegates: automatic names come from localized
 * titles or a custom format, typed names from FileNameHead with a counter. getNextCustomFileName
 * gives the name that follows a typed one, so it counts 2 where the first name counts 1. Both
 * share the helpers that pad the counter, shorten Office names and add the extension, so a change
 * to those helpers shifts both samples together.
 */
#include "qv/profiles/Example.h"

#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/TextCuts.h"

#include <QLocale>

#include <cmath>

namespace qv::profiles {

namespace {

// A code without an entry gives an empty string, which withExtension takes as "leave the name as
// it is".
QString extensionOf(qint64 fileFormat) {
    switch (fileFormat) {
    case 1:
        return QStringLiteral("pdf");
    case 2:
        return QStringLiteral("jpg");
    case 7:
        return QStringLiteral("docx");
    case 8:
        return QStringLiteral("xlsx");
    case 9:
        return QStringLiteral("pptx");
    default:
        return {};
    }
}

// The codes must stay in step with docx, xlsx and pptx in extensionOf.
bool isOffice(qint64 fileFormat) {
    return fileFormat == 7 || fileFormat == 8 || fileFormat == 9;
}

// Both texts go into one arg() call, so a "%2" typed in the name is kept and not taken for the
// extension's place.
QString withExtension(const QString& name, qint64 fileFormat) {
    const QString extension = extensionOf(fileFormat);
    return extension.isEmpty() ? name : QStringLiteral("%1.%2").arg(name, extension);
}

// The digits are a minimum width: 1 with 3 digits gives "001", while a longer number is written in
// full.
QString counter(qint64 number, qint64 digits) {
    return QStringLiteral("%1").arg(number, int(digits), 10, QLatin1Char('0'));
}

// The Office formats keep room for the counter within their 250 units.
QString officeCut(const QVDisplayModeDetail& d, const QString& text) {
    const qint64 digits = d.FileIndexDigits->value;
    // The limit covers text and counter together. A text of 248 units with 3 digits reaches 251,
    // is cut to 247, and ends at 250 with its counter.
    if (isOffice(d.FileFormat->value) && text.size() + digits >= 251)
        return substringToIndexEnsureCharacterIntegrity(text, int(250 - digits));
    return text;
}

} // namespace

QString QVExample::getFileNameForTime(const QVDisplayModeDetail& d, bool isAuto,
                                      const NSProfileMethods& engine) {
    // The paper date needs both an automatic name and TypFNUseDate at 0; other combinations show
    // the scan date.
    const bool paperDate = isAuto && d.TypFNUseDate->value == 0;
    return '[' +
           engine.localString(paperDate ? QStringLiteral("IDS_TITLE_PAPER_DATE")
                                        : QStringLiteral("IDS_TITLE_SCAN_DATE")) +
           ']';
}

QString QVExample::getFileNameFromCustomFormat(const QVDisplayModeDetail& d, const QVDisplayObject& o,
                                               const NSProfileMethods& engine) {
    // get_if yields null when the content holds another type than the list, and the name is then
    // empty.
    const auto* format = std::get_if<QList<CustomName>>(&d.TypFNCustomFormat->content);
    if (!format) return {};
    const QString head =
        d.DocType->value == 2 ? QStringLiteral("IDS_BUSINESSCARD_") : QStringLiteral("IDS_RECEIPT_");
    // A format that yields no title becomes an empty name.
    return engine.gettypFNCustomFormatTitle(head, *format, true, o).value_or(QString());
}

QString QVExample::getAutoFileName(const QVDisplayModeDetail& d, const QVDisplayObject& o,
                                   const NSProfileMethods& engine) {
    // Types 1 and 5 give "[date]_[paper type]" from localized titles. Types 2 and 3 follow the
    // custom format, where 2 takes the business card head and 3 the receipt head.
    switch (d.DocType->value) {
    case 1:
    case 5:
        return getFileNameForTime(d, true, engine) + "_[" +
               engine.localString(QStringLiteral("IDS_TITLE_PAPER_TYPE")) + ']';
    case 2:
    case 3:
        return getFileNameFromCustomFormat(d, o, engine);
    default:
        return {};
    }
}

QString QVExample::getCustomFileName(const QVDisplayModeDetail& d, const QString& fileName) {
    const QString text = officeCut(d, fileName);
    const qint64 digits = d.FileIndexDigits->value;
    // The counter needs a visible digits control, a width other than 0 and the use switch at 1.
    // "Scan" with 3 digits then becomes "Scan001".
    if (!d.FileIndexDigits->isHidden && digits != 0 && d.UseFileIndexDigits->value == 1)
        return text + counter(1, digits);
    return text;
}

QString QVExample::getExampleFileName(const QVDisplayObject& o, const QVDisplayModeDetail& d, qint64,
                                      const NSProfileMethods* engine) {
    // A null engine falls back to the shared one, so callers without their own may pass nullptr.
    const NSProfileMethods& e = engine ? *engine : NSProfileMethods::shared();
    QString name;
    switch (d.FileNamingMethod->value) {
    case 0:
        name = getAutoFileName(d, o, e);
        break;
    case 1:
        name = '[' + e.localString(QStringLiteral("IDS_TITLE_SCAN_DATE")) + ']';
        break;
    case 2:
        // An unset head leaves the name empty.
        if (d.FileNameHead->strValue) name = getCustomFileName(d, *d.FileNameHead->strValue);
        break;
    default:
        break;
    }
    const qint64 destination = o.Destination->value;
    if (destination == 4 || (destination == 0 && o.NotRegisterToDazu->value == 1))
        return withExtension(name, d.FileFormat->value);
    return name;
}

QString QVExample::getNextCustomFileName(const QVDisplayObject& o, const QVDisplayModeDetail& d) {
    QString name;
    if (d.FileNameHead->strValue) {
        const QString text = *d.FileNameHead->strValue;
        if (d.UseFileIndexDigits->value == 1) {
            const QString cut = officeCut(d, text);
            const qint64 digits = d.FileIndexDigits->value;
            // With 3 digits "Scan" becomes "Scan002", the successor of the "Scan001" from
            // getCustomFileName.
            if (digits != 0) {
                name = cut + counter(2, digits);
            } else {
                // The length is measured on the decomposed form, where a composed "é" counts as
                // two units. The short case still appends to the text as typed: an Office text of
                // 249 decomposed units gets its "1" and ends at 250.
                const QString decomposed = cut.normalized(QString::NormalizationForm_D);
                const bool office = isOffice(d.FileFormat->value);
                if (decomposed.size() < (office ? 250 : 251))
                    name = cut + '1';
                else
                    name = substringToIndexEnsureCharacterIntegrity(decomposed, office ? 249 : 250);
            }
        } else {
            name = text + "_001";
        }
    }
    if (o.Destination->value == 0 && o.NotRegisterToDazu->value == 1)
        return withExtension(name, d.FileFormat->value);
    return name;
}

// A missing value gives an empty text, not a zero.
QString QVPageSizeTypes::setTextFormatValue(qint64 unit, std::optional<double> value) {
    if (!value) return {};
    // Rounded half to even at the shown digits, written without grouping.
    const int digits = unit == 0 ? 2 : 1;
    const double scale = digits == 2 ? 100 : 10;
    // Scaling first puts the last shown digit at the units, where nearbyint rounds under the
    // default mode. With one digit 0.25 becomes 2.5, then 2, and shows as 0.2, while 0.75 becomes
    // 7.5, then 8, and shows as 0.8.
    const double rounded = std::nearbyint(*value * scale) / scale;
    QLocale locale;
    // The option is added to those already set, so the locale's other number settings and its
    // decimal sign stay.
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(rounded, 'f', digits);
}

} // namespace qv::profiles
