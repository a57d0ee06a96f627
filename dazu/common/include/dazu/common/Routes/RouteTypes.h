#pragma once

// Small value types shared by the home application's windows, and the home log helper.

#include <QColor>
#include <QString>

#include <optional>

namespace qv::dazu {

// Synchronisation state of a content with an outside service.
enum class SyncDataType { Sync_HasNoSync = 0, Sync_HasSyncing = 1, Sync_HasSynced = 2 };
// The kind of recognition chosen for (re-)recognising contents, as the re-recognition options'
// radio buttons give it and as the request sends it.
enum class OCRType { normalOCR = 1, aiOCR = 2, oneClickPDF = 3 };
// The tax kinds of a receipt; also the positions 0 to 4 of the tax slots.
enum class multiTaxIndex { Tax_GST = 0, Tax_PST = 1, Tax_HST = 2, Tax_QST = 3, Tax_Other = 4 };
// The action buttons of a detail-list row.
enum class cardactionType { mail = 1, webside = 2, address = 3, favorite = 4, sync = 5 };
// The outcome of a scan as the profile windows report it.
enum class ScanError { NoError = 0, ContinueScan = 1, ScanError = 2 };
// The power source of a scanner.
enum class SCANNER_POWER_TYPE {
    SCANNER_AC_POWER_TYPE = 0,
    SCANNER_USB_POWER_TYPE = 1,
    SCANNER_BATTERY_POWER_TYPE = 2
};

// The raw values of each enumeration above, first and last.
template <class E> struct RawRange;
template <> struct RawRange<SyncDataType> { static constexpr int first = 0, last = 2; };
template <> struct RawRange<OCRType> { static constexpr int first = 1, last = 3; };
template <> struct RawRange<multiTaxIndex> { static constexpr int first = 0, last = 4; };
template <> struct RawRange<cardactionType> { static constexpr int first = 1, last = 5; };
template <> struct RawRange<ScanError> { static constexpr int first = 0, last = 2; };
template <> struct RawRange<SCANNER_POWER_TYPE> { static constexpr int first = 0, last = 2; };

// The case of a raw value; none outside the enumeration.
template <class E> std::optional<E> fromRaw(long long raw) {
    if (raw < RawRange<E>::first || raw > RawRange<E>::last) return std::nullopt;
    return static_cast<E>(raw);
}

// The key a row's action button reports to its detail list.
struct CardCellactionKey {
    cardactionType actionType = cardactionType::mail;
    qint64 itemRow = -1;
    bool operator==(const CardCellactionKey&) const = default;
};

// What runs on the contents an information pane shows: one unfinished content of a kind is enough.
struct QVHContentStatus {
    bool isOCR = false;
    bool isfeedbacking = false;
    bool isAIOCRExtracting = false;
    bool any() const { return isOCR || isfeedbacking || isAIOCRExtracting; }
    bool operator==(const QVHContentStatus&) const = default;
};

// A label and the colour it is drawn in.
struct QVLableColorInfo {
    QString lablename;
    QColor color;
};

// The diagnostic log of the home application: a level read once from the machine's test-mode
// settings, and records appended to text files.
class QVHLog {
public:
    int iLogLevel = 0;

    // "PerformaceMode" of the machine-wide test-mode settings when it is an integer, else 0 (also
    // without the file or when it is not a dictionary).
    static int getLogLevel();
    // Appends a line feed and `text` to the file, creating it when missing. Errors are not reported.
    static void appendText(const QString& path, const QString& text);
    // The machine-wide test-mode settings file: the first of the configuration folders that holds it
    // (the first configuration folder when none does).
    static QString testModeSettingsPath();
};

// The application's one log helper, its level read on first use.
QVHLog& qvhLog();

} // namespace qv::dazu
