/*
 * Builds the title of a scanned page from its document type's settings, the recognised text and
 * date, and the current time. getTitleWithPageInfo picks the settings block by type, and a rule
 * number there chooses between date, recognised title, fixed name or no title. Both
 * getDateWithFormat overloads look up the same table, so today's date and a recognised date come
 * out in one style.
 */
#include "qvh/Titles.h"

namespace qvh {
namespace {

// One row per date code: a Qt pattern for the current time and the printf form for a date given as
// three integers. The printf forms have no time part, so codes 1 and 4 share family 1.
struct DateForm {
    const char* today;
    const char* japaneseToday; // null: the same as `today`
    int family;                // the given-date form
};

// Given-date forms: 0 "%d%.2d%.2d", 1 "%d-%.2d-%.2d", 2 "%d_%.2d_%.2d" (Y M D), 3 "%.2d%.2d%d",
// 4 "%.2d-%.2d-%d", 5 "%.2d_%.2d_%d" (M D Y), 6 .. 8 the same three with D M Y.
const DateForm kForms[21] = {
    {"yyyyMMdd", nullptr, 0},
    {"yyyy-MM-dd", nullptr, 1},
    {"yyyy_MM_dd", "yyyy年MM月dd日", 2},
    {"yyyyMMddHHmmss", nullptr, 0},
    {"yyyy-MM-dd-HH-mm-ss", nullptr, 1},
    {"yyyy_MM_dd_HH_mm_ss", "yyyy年MM月dd日HH時mm分ss秒", 2},
    {"yyyyMMddHHmmsszzz", nullptr, 0},
    {"yyyy-MM-dd-HH-mm-ss-zzz", nullptr, 1},
    {"yyyy_MM_dd_HH_mm_ss_zzz", "yyyy年MM月dd日HH時mm分ss秒zzz", 2},
    {"MMddyyyy", nullptr, 3},
    {"MM-dd-yyyy", nullptr, 4},
    {"MM_dd_yyyy", nullptr, 5},
    {"MMddyyyyHHmmss", nullptr, 3},
    {"MM-dd-yyyy-HH-mm-ss", nullptr, 4},
    {"MM_dd_yyyy_HH_mm_ss", nullptr, 5},
    {"ddMMyyyy", nullptr, 6},
    {"dd-MM-yyyy", nullptr, 7},
    {"dd_MM_yyyy", nullptr, 8},
    {"ddMMyyyyHHmmss", nullptr, 6},
    {"dd-MM-yyyy-HH-mm-ss", nullptr, 7},
    {"dd_MM_yyyy_HH_mm_ss", nullptr, 8},
};

// Codes outside 1 to 20 fall back to row 0, so 21 or -1 gives yyyyMMdd and the table is not read
// past its ends.
const DateForm& formOf(int code) {
    return code >= 1 && code <= 20 ? kForms[code] : kForms[0];
}

bool japanese(int localeInfo, int regionType) {
    return localeInfo == 1 && regionType == 0;
}

} // namespace

QString getDateWithFormat(int code, int localeInfo, int regionType, const QDateTime& now) {
    const DateForm& f = formOf(code);
    const char* pattern =
        japanese(localeInfo, regionType) && f.japaneseToday != nullptr ? f.japaneseToday : f.today;
    return now.toString(QString::fromUtf8(pattern));
}

QString getDateWithFormat(int code, int localeInfo, int regionType, int year, int month, int day) {
    const DateForm& f = formOf(code);
    // Tested before the families, because the rows with a Japanese pattern are all family 2: code
    // 5 with 2024, 3, 5 gives 2024年03月05日 here but would give 2024_03_05 from the switch.
    if (japanese(localeInfo, regionType) && f.japaneseToday != nullptr)
        return QString::asprintf("%d年%.2d月%.2d日", year, month, day);
    switch (f.family) {
    case 1:
        return QString::asprintf("%d-%.2d-%.2d", year, month, day);
    case 2:
        return QString::asprintf("%d_%.2d_%.2d", year, month, day);
    case 3:
        return QString::asprintf("%.2d%.2d%d", month, day, year);
    case 4:
        return QString::asprintf("%.2d-%.2d-%d", month, day, year);
    case 5:
        return QString::asprintf("%.2d_%.2d_%d", month, day, year);
    case 6:
        return QString::asprintf("%.2d%.2d%d", day, month, year);
    case 7:
        return QString::asprintf("%.2d-%.2d-%d", day, month, year);
    case 8:
        return QString::asprintf("%.2d_%.2d_%d", day, month, year);
    default:
        return QString::asprintf("%d%.2d%.2d", year, month, day);
    }
}

std::optional<QString> getTitleWithPageInfo(const QvhPageInfo& face, const ScanSettingPlist& s,
                                            const QDateTime& now) {
    const int type = face.nDocType;
    // Other types end here, before a block is looked up. The nullopt differs from the empty title
    // that rule 4 gives when no custom name is set.
    if (type < 1 || type > 4) return std::nullopt;
    const ImageParam& block = s.imageParamForDocType(type);
    const int code = block.uiDateFormat;
    const int locale = s.uiLocaleInfo, region = s.u8RegionType;
    const QString today = getDateWithFormat(code, locale, region, now);
    const QString fixed = block.strCustomFileName.value_or(QString());
    const int rule = block.uiGetTitle;
    std::optional<QString> title;
    if (type == 1) {
        const bool found = !face.titleRes1.isEmpty();
        if (rule == 1 && found) {
            // One zero part discards the whole recognised date: 2024, 0, 5 puts today's date
            // before the title instead.
            const bool dated = face.dateYearRes != 0 && face.dateMonthRes != 0 && face.dateDayRes != 0;
            const QString date = dated ? getDateWithFormat(code, locale, region, face.dateYearRes,
                                                           face.dateMonthRes, face.dateDayRes)
                                       : today;
            title = date + u'_' + face.titleRes1;
        } else if (rule == 1 || rule == 3) {
            title = today;
        } else if (rule == 2) {
            title = found ? today + u'_' + face.titleRes1 : today;
        } else if (rule == 4) {
            title = fixed;
        }
    } else if (type == 2 || type == 3) {
        if (rule == 4)
            title = fixed;
        else if (rule == 1 || rule == 3)
            title = today;
    } else {
        // Rule 1 gives today's date for types 2 and 3 but leaves type 4 without a title.
        if (rule == 4)
            title = fixed;
        else if (rule == 3)
            title = today;
    }
    // The limit counts UTF-16 units and includes the date: after 20240305_ there is room for 55
    // units of recognised text.
    if (title && s.u8RegistToDazu == 1 && title->size() > 64) title->truncate(64);
    return title;
}

} // namespace qvh
