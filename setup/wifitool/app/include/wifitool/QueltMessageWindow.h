#pragma once

// Shows a QueltMessage: every text and button key looked up in the tool's string table (a key
// without a text is shown as it is), its style and its help button, as a sheet of a window through
// the suite's alert presenter. The end gets the platform's return code: 1 the first button, 0 the
// second, -1 the third.

#include "wifitool/QueltStatus.h"

#include <qv/appkit/AppKit.h>

#include <functional>

class QWidget;

class QueltMessageWindow {
public:
    QueltMessageWindow() = delete;

    // The alert the message shows (its key is the message's first text key).
    static qv::appkit::Alert alertOf(const QueltMessage& message);
    // The text of a key, or the key itself when the table has none.
    static QString textOf(const QString& key);
    static void showSheet(QWidget* window, const QueltMessage& message, std::function<void(int)> done);
};
