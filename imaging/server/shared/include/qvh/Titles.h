#pragma once

// Document titles by the title rule of the scan settings, and the date texts they are made of.

#include "qvh/PageObjects.h"
#include "qvh/ScanSettings.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace qvh {

// Today's date (`now`, local time) as text in date-format code `code`.
QString getDateWithFormat(int code, int localeInfo, int regionType, const QDateTime& now);
// A given date as text in the date-only form of code `code`.
QString getDateWithFormat(int code, int localeInfo, int regionType, int year, int month, int day);

// The document's title by the title rule of its type; nullopt when the rule gives none.
std::optional<QString> getTitleWithPageInfo(const QvhPageInfo& face, const ScanSettingPlist& settings,
                                            const QDateTime& now = QDateTime::currentDateTime());

} // namespace qvh
