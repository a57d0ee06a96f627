#pragma once

// The example file names the detail windows show beside the naming settings, and the text of a custom
// paper size's numbers.

#include "qv/profiles/DisplayObject.h"

#include <QString>

#include <optional>

namespace qv::profiles {

class NSProfileMethods;

struct QVExample {
    // The name the first file of a scan gets, with its extension where the destination shows one.
    static QString getExampleFileName(const QVDisplayObject& displayObject, const QVDisplayModeDetail& detail,
                                      qint64 activeID = 0, const NSProfileMethods* engine = nullptr);
    // The name the next file of the same scan gets under a custom name.
    static QString getNextCustomFileName(const QVDisplayObject& displayObject,
                                         const QVDisplayModeDetail& detail);
    static QString getAutoFileName(const QVDisplayModeDetail& detail, const QVDisplayObject& displayObject,
                                   const NSProfileMethods& engine);
    static QString getFileNameFromCustomFormat(const QVDisplayModeDetail& detail,
                                               const QVDisplayObject& displayObject,
                                               const NSProfileMethods& engine);
    static QString getCustomFileName(const QVDisplayModeDetail& detail, const QString& fileName);
    static QString getFileNameForTime(const QVDisplayModeDetail& detail, bool isAuto,
                                      const NSProfileMethods& engine);
};

struct QVPageSizeTypes {
    // The number in the current locale with two fraction digits for inches (unit 0), one otherwise;
    // empty without a number.
    static QString setTextFormatValue(qint64 unit, std::optional<double> value);
};

} // namespace qv::profiles
