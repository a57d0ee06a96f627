#pragma once

// The Wi-Fi set-up tool's application controller (gApp), with the questions the pages and the
// communication layer ask it: the right-to-left helpers for Arabic (the locale's digits out, ASCII
// digits in, mirrored control positions), two small text checks, and the reading of the tool's
// settings file.

#include <QRect>
#include <QString>

#include <cstdint>

class QWidget;

class QueltApp {
public:
    // --- the tool's settings file

    // Where the installed settings file QueltQvWifiTool.plist lies (the tool's resources).
    static QString toolSettingsPath();
    // Reads the settings file (the installed one for an empty path) into QueltAppContext: the
    // time-outs, the ping rounds, the log level and prototype mode as whole numbers (a missing key,
    // or one that is no number, gives 0) and the whole dictionary for the pages. A file that is
    // missing or no dictionary is logged and read as empty; false then.
    static bool readToolSettings(const QString& path = QString());

    // Makes this computer leave the Plover's set-up network when it is still on it (the tool ends,
    // or the user gave up the set-up); any other network is left alone.
    static void disassociatePloverSetUp();

    // --- right-to-left and text helpers

    // Whether the program runs in Arabic: its first preferred localisation begins with "ar".
    static bool isArabicLanguage();
    // In Arabic, every ASCII digit of the text in the locale's own digit; otherwise the text as it
    // is (a null text stays null).
    static QString changeStringNumberForArabic(const QString& text);
    // A number in the locale's digits in Arabic, else in decimal.
    static QString changeIntNumberForArabic(int64_t number);
    // In Arabic, every Arabic-Indic digit (U+0660-U+0669) of the text as its ASCII digit, so that a
    // typed number can be checked and sent; otherwise the text as it is.
    static QString switchArabicToLocal(const QString& text);
    // Mirrors a control's horizontal position inside its parent's frame; callers call it in Arabic
    // only. Returns the control's new frame (all zero without a control).
    static QRect moveControlPosXForArabic(QWidget* control, const QRect& parentFrame);

    // Whether the text is not empty and holds only characters of `allowedChars` (a leading blank
    // makes it false).
    static bool isAllowString(const QString& text, const QString& allowedChars);
    static bool isHexString(const QString& text);
};
