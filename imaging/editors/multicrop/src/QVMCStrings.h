#pragma once

// The multi-crop editor's user-visible texts by key, and the small helpers for the Arabic
// interface (right-to-left layout and Arabic-Indic digits) and the dark appearance.

#include <QString>

class QWidget;

namespace qv::multicrop {

// The text of `key`; a key without a text gives an empty string, never the key itself.
QString mcText(const char* key);

// Whether the interface is laid out right to left (the first interface language is Arabic).
bool isArabicInterface();
// Western digits of `text` as Arabic-Indic ones, and back.
QString arabicToIndia(const QString& text);
QString indiaToArabic(const QString& text);
// A number as the interface writes it (Arabic-Indic digits in the Arabic interface).
QString localNumber(qint64 value);
// Whether `widget` shows the dark appearance.
bool isDark(const QWidget* widget);

} // namespace qv::multicrop
