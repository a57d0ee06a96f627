#pragma once

// Small helpers every office-document program and settings bundle carries: texts, the program's
// localisation, numbers for Arabic, file lists and attributes, the help language and the progress bar.

#include <QProgressBar>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace qv::office {

// The text of `key` in the program's string table.
QString getLocalString(const QString& key);
bool isArabicLanguage();
bool isJapaneseLanguage();
// The number in the digits of the current locale.
QString arabicDigitToIndianDigit(qint64 number);
// {"ModifyDate", "FileSize"} of the file; empty when it cannot be read.
QVariantMap getFileModifyDateAndSize(const QString& path);
// The "SrcPath" / "DesPath" strings of the dictionaries of `array`, in order.
QStringList getAllSrcPathsFromArray(const QVariantList& array);
QStringList getAllDesPathsFromArray(const QVariantList& array);
// The help pages' language code of a localisation ("zh-Hant-TW" -> "zt").
QString GetHelpLanguageCode(const QString& localisation);
bool isDark();

// The progress bar drawn by itself: a grey frame and a blue fill from the left (for Arabic the blue
// background with the paper colour from the left, so that the caller's maximum - progress shows the
// blue growing from the right).
class STOProgressIndicator : public QProgressBar {
public:
    explicit STOProgressIndicator(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace qv::office
