/*
 * Supplies the localised texts, file details, settings defaults and painting that the rest of the
 * program builds on. The string library's current language decides the direction of the progress
 * bar, while number formatting follows the Qt default locale. defaultSettings and settingNames
 * pick their entries by the same QV_OFFICE_BUILD branches, so a setting added to one has to be
 * added to the other.
 */
#include "STOfficeHelpers.h"

#include "OfficeBuild.h"
#include "QVOCRWrapper.h"

#include "qv/appkit/Appearance.h"
#include "qv/strings/LocalizedString.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QPainter>

namespace qv::office {

QString getLocalString(const QString& key) {
    return qv::strings::localizedString(key);
}

bool isArabicLanguage() {
    return qv::strings::currentLanguage().startsWith(QLatin1String("ar"));
}

bool isJapaneseLanguage() {
    return qv::strings::currentLanguage().startsWith(QLatin1String("ja"));
}

// Group separators follow the default locale as well as the digits: under a US English locale 1234
// becomes "1,234".
QString arabicDigitToIndianDigit(qint64 number) {
    return QLocale().toString(number);
}

QVariantMap getFileModifyDateAndSize(const QString& path) {
    if (path.isEmpty()) return {};
    const QFileInfo info(path);
    if (!info.exists()) return {};
    return {{"ModifyDate", info.lastModified()}, {"FileSize", info.size()}};
}

namespace {

// Entries that are not dictionaries, or whose value is not a string, are skipped, so the result
// can be shorter than the array and its indexes need not match: [{"SrcPath": "/a.pdf"}, 7] gives
// one path.
QStringList stringsOf(const QVariantList& array, const char* key) {
    QStringList out;
    for (const QVariant& v : array) {
        if (v.typeId() != QMetaType::QVariantMap) continue;
        const QVariant s = v.toMap().value(QLatin1String(key));
        if (s.typeId() == QMetaType::QString) out << s.toString();
    }
    return out;
}

} // namespace

QStringList getAllSrcPathsFromArray(const QVariantList& array) {
    return stringsOf(array, "SrcPath");
}

QStringList getAllDesPathsFromArray(const QVariantList& array) {
    return stringsOf(array, "DesPath");
}

QString GetHelpLanguageCode(const QString& l) {
    static const std::pair<const char*, const char*> codes[] = {
        {"en", "en"},      {"fr", "fr"}, {"pt", "pt"}, {"ru", "ru"}, {"ko", "hn"},
        {"ja", "jp"},      {"de", "de"}, {"it", "al"}, {"es", "es"}, {"zh-Hans", "zh"},
        {"zh-Hant", "zt"}, {"nl", "nl"}, {"pl", "pl"}, {"ar", "ar"}};
    // The first matching prefix wins, so region suffixes do not matter: "pt-BR" gives "pt". A
    // localisation that matches no prefix gets the English pages.
    for (const auto& [prefix, code] : codes)
        if (l.startsWith(QLatin1String(prefix))) return QLatin1String(code);
    return QStringLiteral("en");
}

bool isDark() {
    return qv::appkit::isDarkModeOC();
}

QVariantMap defaultSettings(int language) {
    QVariantMap d{{settingKey("RenameBeforeSave"), 0},
                  {settingKey("OpenDocument"), 1},
                  {settingKey("DeleteScanFile"), 0},
                  {settingKey("OcrLanguage"), language}};
#if QV_OFFICE_BUILD == 0
    d.insert(settingKey("KeepLines"), 0);
    d.insert(settingKey("KeepTextColor"), 1);
    d.insert(settingKey("HighlightErrorsWithBackgroundColor"), 0);
    d.insert(settingKey("KeepImages"), 1);
    d.insert(settingKey("PictureQuality"), 1);
#elif QV_OFFICE_BUILD == 1
    d.insert(settingKey("KeepLines"), 0);
    d.insert(settingKey("KeepImages"), 1);
    d.insert(settingKey("PictureQuality"), 1);
#else
    d.insert(settingKey("TablesOnly"), 0);
#endif
    return d;
}

// These are the bare names; defaultSettings stores its values under settingKey(name).
QStringList settingNames() {
    QStringList names{"RenameBeforeSave", "OpenDocument", "DeleteScanFile", "OcrLanguage"};
#if QV_OFFICE_BUILD == 0
    names << "KeepLines"
          << "KeepTextColor"
          << "HighlightErrorsWithBackgroundColor"
          << "KeepImages"
          << "PictureQuality";
#elif QV_OFFICE_BUILD == 1
    names << "KeepLines"
          << "KeepImages"
          << "PictureQuality";
#else
    names << "TablesOnly";
#endif
    return names;
}

STOProgressIndicator::STOProgressIndicator(QWidget* parent) : QProgressBar(parent) {
    setTextVisible(false);
    setMinimumHeight(14);
}

void STOProgressIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF inset = QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5);
    const QColor blue(115, 187, 217);
    const bool arabic = isArabicLanguage();
    // For Arabic the blue goes down first and paper covers it from the left: a value of 70 out of
    // 100 leaves the right 30 percent blue.
    if (arabic) p.fillRect(inset, blue);
    p.setPen(QPen(QColor(128, 128, 128), 1));
    p.drawRect(inset);
    // An empty range counts as no progress, which avoids a division by zero. The clamp below also
    // catches the value under the minimum that a reset bar has.
    const double span =
        maximum() > minimum() ? double(value() - minimum()) / double(maximum() - minimum()) : 0.0;
    // Rounded down to whole units: a 200 wide widget has an inset of 195, so half progress fills
    // 97.
    const double width = std::floor(std::clamp(span, 0.0, 1.0) * inset.width());
    if (width <= 0) return;
    p.setClipRect(inset);
    const QColor paper = isDark() ? QColor(50, 52, 54) : QColor(255, 255, 255);
    p.fillRect(QRectF(inset.left(), inset.top(), width, inset.height()), arabic ? paper : blue);
}

} // namespace qv::office
