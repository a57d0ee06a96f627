/*
 * Turns a typed photo date into yyyyMMdd text and picks the date a picker starts on. Both take
 * today's date as a parameter instead of reading the clock, so the same input gives the same
 * result.
 */
#include "sendto/folder/STFPhotoDate.h"

#include <QMap>
#include <QRegularExpression>
#include <QStringList>

namespace qv::sendto::folder {

namespace {

const QDate kLatestPhotoDate(9999, 1, 2);

// Year, month and day given as texts; missing parts come from `today`; when completing gives no
// valid date the day becomes 1.
QDate complete(const QString& year, const QString& month, const QString& day, const QDate& today) {
    bool okYear = false, okMonth = true, okDay = true;
    const int y = year.toInt(&okYear);
    const int m = month.isEmpty() ? today.month() : month.toInt(&okMonth);
    const int d = day.isEmpty() ? today.day() : day.toInt(&okDay);
    if (!okYear || !okMonth || !okDay) return {};
    QDate date(y, m, d);
    // Only a date with a filled-in part is moved: "2023/2" on 31 March gives 2023-02-31 and
    // becomes 2023-02-01. A fully typed 2023/02/31 stays invalid and is refused.
    if (!date.isValid() && (month.isEmpty() || day.isEmpty())) date = QDate(y, m, 1);
    return date;
}

} // namespace

TypedPhotoDate readTypedPhotoDate(const QString& typed, const QDate& today) {
    const QString text = typed.trimmed();
    if (text.isEmpty()) return {TypedPhotoDate::Remove, {}};
    QString year, month, day;
    if (text.contains(u'/')) {
        static const QRegularExpression yearOnly(QStringLiteral("^([0-9]{1,4})/$"));
        static const QRegularExpression yearMonth(QStringLiteral("^([0-9]{1,4})/([0-9]{1,2})/?$"));
        static const QRegularExpression whole(QStringLiteral("^([0-9]{1,4})/([0-9]{1,2})/([0-9]{1,2})$"));
        if (const auto m = yearOnly.match(text); m.hasMatch()) {
            year = m.captured(1);
        } else if (const auto m2 = yearMonth.match(text); m2.hasMatch()) {
            year = m2.captured(1);
            month = m2.captured(2);
        } else if (const auto m3 = whole.match(text); m3.hasMatch()) {
            year = m3.captured(1);
            month = m3.captured(2);
            day = m3.captured(3);
        } else {
            return {};
        }
    } else if (text.size() <= 4) {
        year = text;
    } else if (text.size() <= 6) {
        year = text.left(4);
        month = text.mid(4);
    } else if (text.size() <= 8) {
        year = text.left(4);
        month = text.mid(4, 2);
        day = text.mid(6);
    } else {
        return {};
    }
    QDate date = complete(year, month, day, today);
    if (!date.isValid()) return {};
    if (date > kLatestPhotoDate) date = kLatestPhotoDate;
    return {TypedPhotoDate::Set, date.toString(QStringLiteral("yyyyMMdd"))};
}

QDate initialPickerDate(const QStringList& photoDates, const QDateTime& firstScanDate, const QDate& today) {
    QMap<QString, int> counts;
    QString choice;
    for (const QString& date : photoDates) {
        if (date.isEmpty()) continue;
        const int count = ++counts[date];
        // The most frequent date wins, and in a tie the one that reached the count first: A, B, B,
        // A gives B.
        if (choice.isEmpty() || count > counts.value(choice)) choice = date;
    }
    if (!choice.isEmpty()) {
        const QDate chosen = QDate::fromString(choice, QStringLiteral("yyyyMMdd"));
        if (chosen.isValid()) return chosen;
    }
    const QDate scanned = firstScanDate.isValid() ? firstScanDate.date() : today;
    // Without a usable photo date the picker opens in 1990 on the month and day of the first scan,
    // or of today. 1990 has no 29 February, so that day becomes 1 February.
    QDate date(1990, scanned.month(), scanned.day());
    if (!date.isValid()) date = QDate(1990, scanned.month(), 1);
    return date.isValid() ? date : today;
}

} // namespace qv::sendto::folder
