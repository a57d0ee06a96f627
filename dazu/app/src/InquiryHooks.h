#pragma once

// What the home application reaches of the support inquiry sheet and the country file, which live
// with the main window's views: the views install their answers here when they are set up, and the
// menu commands and the support-log collection ask through them. Unset, each answers as if absent.

#include "ApplicationMenu.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace qv::dazu::app {

struct InquiryWindowHooks {
    // The support inquiry command: shows the sheet on the main window.
    std::function<void()> runModelForWindow;
    // The country the inquiry names ("" for other regions).
    std::function<QString()> localContryCode;
    // The privacy link for the inquiry alert and for the log-collection alert, told the country.
    std::function<QWidget*(const QString& country)> updateViewCTL;
    std::function<QWidget*(const QString& country)> updateViewCTLForLogPrivacy;
    // The terms-of-use command's country file: its path, none to stop (a failure is already shown).
    std::function<std::optional<QString>()> downloadCountryInfo;
    // Its contents for the command; none when it does not read.
    std::function<std::optional<CountryInfo>(const QString& path)> parseCountryInfo;
    // At start: the copy an earlier run cached goes.
    std::function<void()> removeCachedCountryInfo;
    // The application's scan block while the sheet or its collection runs.
    bool isScanInvalid = false;
};
InquiryWindowHooks& inquiryWindowHooks();

} // namespace qv::dazu::app
