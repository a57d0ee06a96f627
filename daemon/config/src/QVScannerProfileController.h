#pragma once

// The profiles a touch-panel scanner keeps on its panel. The daemon writes its profiles of the
// connected scanner into the scanner's list as the scanner's profile records (JSON), keeps the
// records other computers put there, and tells the scanner which profile is selected. The bytes
// travel through the scan controller's profile exchange, which this class is handed as a function.

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <functional>

namespace qv::config {

class QVMonitorConfigController;

// Profile-exchange modes.
inline constexpr uint32_t kScannerProfileReadAll = 1;
inline constexpr uint32_t kScannerProfileWrite = 4097;
inline constexpr uint32_t kScannerProfileSelect = 4104;

// Results of the writes (0 written).
enum ScannerProfileResult : int {
    kScannerProfileDone = 0,
    kScannerProfileNoData = 1,
    kScannerProfileNoSerial = 3,
    kScannerProfileRefused = 5,
    kScannerProfileEncodingFailed = 6,
    // The scanner's own errors 257, 258, 259, 261, 262, 263 and 264.
    kScannerProfileError257 = 15,
    kScannerProfileError258 = 16,
    kScannerProfileError259 = 17,
    kScannerProfileError261 = 18,
    kScannerProfileError262 = 19,
    kScannerProfileError263 = 20,
    kScannerProfileError264 = 21,
    kScannerProfileNoRecord = 22,
};

class QVScannerProfileController {
public:
    // One profile exchange with the connected scanner (the device locked for it): 0 or the device's
    // error; `reply` gets the answer bytes.
    using Exchange = std::function<uint32_t(uint32_t mode, const QByteArray& send, QByteArray* reply)>;

    explicit QVScannerProfileController(QVMonitorConfigController& store) : m_store(store) {}

    Exchange exchange;

    // The daemon's profile-format version.
    static int profileVersion() { return 1; }

    // The scanner's answer of a read mode as a dictionary, its "profiles" ordered by "disp_order";
    // empty when the read fails or does not parse.
    QVariantMap readProfileFromScannerWithMode(uint32_t mode);

    // The scanner record of a daemon profile (the settings the panel shows and scans with).
    QVariantMap scannerRecordOf(const QVariantMap& profile) const;
    // The records as they are written: positions, defaults, and the fields this family does not take
    // removed.
    QVariantList assignSpecialValuesToProfiles(const QVariantList& records) const;

    // Writes the object ({"version", "profiles"}) into the scanner: 0 or a code of ScannerProfileResult.
    int writeProfileToScanner(const QVariantMap& object);
    // The daemon's profiles of the scanner (this computer's, in the device's order) written into it,
    // followed by the records of other computers it holds; nothing is written when the scanner holds
    // exactly that list already.
    int saveScannerProfilesWithoutDoReserve(const QVariantList& profiles);
    // Tells the scanner the selected profile: 0, 1 without an id, 6 or 5 when it is refused.
    int notifyScannerWithSelectProfile(const QString& profileId);

    // The sentence that tells the user what a result of the writes means.
    static QString resultDescription(int result);

private:
    QVMonitorConfigController& m_store;
};

} // namespace qv::config
