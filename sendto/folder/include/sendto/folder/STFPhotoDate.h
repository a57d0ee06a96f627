#pragma once

// Photo dates typed into the folder window's document list.

#include <QDate>
#include <QString>

namespace qv::sendto::folder {

struct TypedPhotoDate {
    enum Action { Ignore, Remove, Set } action = Ignore;
    QString photoDate; // "yyyyMMdd" for Set
};

// Reads a typed photo date: a year, a year and month (completed from `today`) or a whole date, with
// or without "/"; an empty text removes the date; a text that is not a date is ignored. Dates after
// 9999/01/02 become that day.
TypedPhotoDate readTypedPhotoDate(const QString& typed, const QDate& today);

} // namespace qv::sendto::folder
