#pragma once

// Photo dates typed into the folder window's document list.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace qv::sendto::folder {

struct TypedPhotoDate {
    enum Action { Ignore, Remove, Set } action = Ignore;
    QString photoDate; // "yyyyMMdd" for Set
};

// Reads a typed photo date: a year, a year and month (completed from `today`) or a whole date, with
// or without "/"; an empty text removes the date; a text that is not a date is ignored. Dates after
// 9999/01/02 become that day.
TypedPhotoDate readTypedPhotoDate(const QString& typed, const QDate& today);

// The date the apply-to-all picker starts at: the most frequent of the photos' dates ("yyyyMMdd",
// in document order; among equally frequent ones the first to reach that count); without one the
// year 1990 with the month and day of `firstScanDate` (of today without it, day 1 when that is no
// date); today when even that gives none.
QDate initialPickerDate(const QStringList& photoDates, const QDateTime& firstScanDate, const QDate& today);

} // namespace qv::sendto::folder
