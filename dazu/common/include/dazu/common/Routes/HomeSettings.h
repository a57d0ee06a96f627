#pragma once

// The settings the home application shares with the resident daemon and the older manager, and the
// questions many windows ask of them. Nothing here keeps a cache of its own: every call reads the
// settings again (the defaults layer checks each file's status first), so another program's write
// shows at the next call. Nothing here writes a settings file or shows anything.

#include "dazu/common/Routes/RouteTypes.h"

#include "qv/profiles/ComSetting.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <utility>

namespace qv::dazu {

// Suites read here.
inline constexpr char kHomeSettingsSuite[] = "jp.co.quelt.QuvindraDazuSetting";
inline constexpr char kResidentSettingsSuite[] = "jp.co.quelt.QvhResident";
// The older manager's domain under the older prefix; it does not exist on this platform.
inline constexpr char kManagerSettingsSuite[] = "jp.quelt.Quvindra.R10U10";

// Keys of the home settings and of the resident settings.
namespace HomeSettingsKey {
inline constexpr char Devices[] = "Devices";
inline constexpr char DeviceSerialNo[] = "DeviceSerialNo";
inline constexpr char DeviceType[] = "DeviceType";
inline constexpr char AEDevice[] = "AEDevice";
inline constexpr char Common[] = "Common";
inline constexpr char TaxSettings[] = "TaxSettings";
inline constexpr char ShowTax[] = "ShowTax";
inline constexpr char TaxName[] = "TaxName";
inline constexpr char Folder[] = "Folder";
inline constexpr char RootFolder[] = "RootFolder";
inline constexpr char RootFolderType[] = "RootFolderType";
inline constexpr char NoticeResult[] = "NoticeResult";
inline constexpr char SelectDevice[] = "SelectDevice";
inline constexpr char LastConnectedDevices[] = "Last Connected Devices";
} // namespace HomeSettingsKey

// The display name answered when the chosen scanner cannot be told.
inline constexpr char kDefaultDeviceName[] = "Quvindra Harrier";

// Whether the older manager's settings are looked at (never on this platform; tests set it).
bool& managerSettingsAvailable();

// The whole home settings, or none when the file is missing or not a dictionary.
std::optional<QVariantMap> getPreferencesForQuvindraDazuSetting();
// The device type of the scanner chosen for scanning, -1 when it cannot be told.
int getSelectDeviceForScan();
// Its display name, "Quvindra Harrier" when it cannot be told.
QString getSelectDevice();
// "Last Connected Devices" of the older manager, -1 when it cannot be read.
int getDevicetypeFromManager();
// The conversion log of the older manager's settings (empty for an empty library folder).
QString getManagerConversionFilePath();
QString getManagerConversionFilePath(const QString& libraryFolder);

using QVTaxSettings = qv::profiles::QVTaxSettings;
// The receipts' tax taxSlots in slot order; none (with a log line) when the settings cannot be read or
// have the wrong structure. Entries of the wrong shape are skipped.
std::optional<QList<QVTaxSettings>> getTaxSettingsArray();
struct TaxSlot {
    bool showTax = false;
    QString taxNameValue;
};
std::optional<TaxSlot> getTaxSettingItemByIndex(const std::optional<QList<QVTaxSettings>>& taxSlots,
                                                multiTaxIndex index);
bool isTaxSettingItem(const QString& name, multiTaxIndex index,
                      const std::optional<QList<QVTaxSettings>>& taxSlots);

// Words of the store's tax enumerations.
enum class TaxType { personal, business, other };
enum class TaxCategory { unknown, deduction, notDeduction };
QString string(TaxType type);
QString string(TaxCategory category);

// The first user-interface language begins with "ja" or "zh" (true as well without one).
bool isOSJPOrCh();
bool isOSJPOrCh(const QString& firstLanguage);
// The system version as (major, minor); "Unknown" gives (0, 0).
std::pair<int, int> getOSProductVersion();
std::pair<int, int> productVersionParts(const QString& version);
// The search database is being rebuilt (its temporary file exists).
bool isAIDBUpdating();

} // namespace qv::dazu
