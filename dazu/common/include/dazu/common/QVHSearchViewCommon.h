#pragma once

// The search field's history: one property list "history.plist" in the "SearchHistory" folder of the
// application's folder, a dictionary from token kind to the remembered tokens, oldest first.

#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <optional>

namespace qv::dazu {

// The kinds, each an empty list in the default history.
inline constexpr const char* kSearchHistoryKinds[] = {"Keyword",     "Title",      "Date",      "Label",
                                                      "CompanyName", "PersonName", "VendorName"};

QString getSearchHistoryFolderPath();
QString getSearchHistoryFilePath();
// The stored dictionary unchanged, or the default of seven empty lists when the file is missing,
// unreadable, damaged or not a dictionary.
QVariantMap getSearchHistoryFromLocalFile();
// Writes the whole history atomically; the folder is made when missing (its parent is not). Nothing is
// written when the dictionary cannot be stored or the application's folder is missing.
void upDateSearchHistoryToLocalFile(const QVariantMap& dic);

// Coalesces the writes made while the user types: the last history given is written once the field
// has been quiet for the delay, or at once by flush() (and on destruction). GUI thread only.
class QVHSearchHistoryWriter {
public:
    explicit QVHSearchHistoryWriter(int delayMs = 500);
    ~QVHSearchHistoryWriter();
    void schedule(const QVariantMap& dic);
    void flush();
    bool hasPending() const { return pending_.has_value(); }

private:
    QTimer timer_;
    std::optional<QVariantMap> pending_;
};

} // namespace qv::dazu
