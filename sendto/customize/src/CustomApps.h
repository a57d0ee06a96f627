#pragma once

// The custom applications of the home settings ("Application List", at most ten), the text
// formatters of their fields, and the customisation windows.

#include <QString>
#include <QValidator>
#include <QVariantList>

namespace qv::customize {

inline constexpr int kMaxCustomApps = 10;
inline constexpr int kAppNameLimit = 62;
inline constexpr int kAppDescriptionLimit = 128;
inline constexpr int kOutOfRange = 60576;
inline constexpr unsigned kInvalidInput = 0xC0001101;

int loadCustomR10u10(QVariantList& list);
int setPlistWithOldplist(QVariantList& list);
int initAppListData(QVariantList& list);
int writeCustomR10u10(const QVariantList& list);
int saveAppListWndConfig(QVariantList& list);
// Entry number from 1; a number past the end adds an entry with the next free command number.
int setAppListArray(int number, const QString& name, const QString& location, const QString& description,
                    int supportFormat, QVariantList& list);
int DeleteAppListItem(int index, QVariantList& list);
// A location names an existing desktop entry or executable (never a command line).
bool isValidAppLocation(const QString& location);

// A text field's formatter: at most `maximum` characters (a paste is cut there), no control
// characters; a refused edit beeps.
class CustomTextFormatter : public QValidator {
public:
    CustomTextFormatter(int maximum, QObject* parent = nullptr) : QValidator(parent), m_maximum(maximum) {}
    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    int beeps() const { return m_beeps; }

private:
    int m_maximum;
    mutable int m_beeps = 0;
};

} // namespace qv::customize
