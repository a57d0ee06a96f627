#pragma once

// Helpers every part of the firmware tool shares: the console trace line, the device type codes of
// the start file with their model names, and the folders and bundle settings of the tool.

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <cstdint>

namespace qv::firmware {

// Device type codes of the start file's `DeviceType`.
enum DeviceType : int {
    kDevRaven = 16,
    kDevRavenEvernote = 17, // the Raven in the older manager's Evernote edition
    kDevKestrel = 18,
    kDevCondor = 19,
    kDevHeron = 22,
    kDevHeronI = 23,
    kDevFinch = 30,
    kDevRobin = 32,
    kDevOsprey = 40,
    kDevFalcon = 48,
    kDevPlover = 50,
    kDevHarrier = 51,
    kDevMerlin = 52,
};

// RED mode (firmware to the eMMC with a sign file and an authentication code): `g_isAllRed` makes the
// network opening and session use the stored authentication code; `g_bRedUpdateOK` is set once an
// update of such a scanner has started, and from then on it is opened without the code.
inline std::atomic<bool> g_isAllRed{false};
inline std::atomic<bool> g_bRedUpdateOK{false};
// The host id of this computer (the home application's "HostID", the wizard's manager id, or the
// computer's own), with which network scanners are reserved.
inline std::atomic<uint64_t> g_uiHostID{0};

// The result of the tool's own operations that failed.
inline constexpr uint32_t kFirmErrGeneral = 0xF0000001;

// The model name of a firmware file's first "_" part, case ignored: the device type, or 0.
int getDeviceTypeWithProductName(const QString& name);

// One trace line of the tool: the source file's name, the function, the line, the code as eight
// hexadecimal digits and the text.
void ConsoleLogPrint(uint16_t line, const char* file, const char* function, unsigned long code,
                     const char* text);

// The diagnostic switch ("LogMode" 1 in the tool configuration file), read by the start-up.
bool logMode();
void setLogMode(bool on);

// The folder of firmware files installed with the suite (".../Quelt/Quvindra/Zove/BundledFrim/",
// below the machine-wide application support folder); empty when there is none, logged.
QString getLocalBundledFrimPath();
// The folder firmware downloads go to (".../Quelt/Quvindra/Zove/DownloadFirm", below the user's
// application support folder: the tool runs as the user and cannot write the computer's folders);
// empty when there is none, logged.
QString getDownloadFirmPath();

// The tool bundle's information dictionary (Info.plist among the tool's resources); empty when
// missing or unreadable.
QVariantMap bundleInfo();
// "TimeOut": the update time-out in seconds (1200 when absent); "DownloadTimeOut": the network
// download's (60 when absent).
int getTimeOutValue(const QVariantMap& info);
int getTimeOutValueForDownload(const QVariantMap& info);

// JSON of a dictionary (pretty-printed when asked); kFirmErrGeneral when it cannot be made.
uint32_t ConvertDictionarytoChar(const QVariantMap& dictionary, QByteArray* out, bool pretty);
// The JSON object in `bytes` merged into `dictionary`; on a parse error the dictionary stays as it
// was and kFirmErrGeneral is answered.
uint32_t ConvertCharToDictionary(QVariantMap* dictionary, const char* bytes, size_t length);

// The user id of the home settings ("Common" / "UserID"); empty when absent.
QString getLocalId();
// The device authentication codes of the computer, one text per serial number, as the daemon keeps
// them (DeviceAuthCodes.h); empty when missing.
QVariantMap readDeviceAuthCodePlist();
// The stored code of one scanner; empty when there is none.
QString getDeviceAuthCodeBySerialNo(const QString& serialNo);
// The tool configuration file's "UpdateMode" (".../Quelt/Quvindra/Zove/Config/FirmUpToolInfo.plist",
// machine-wide); 0 when the file or the key is missing.
int toolConfigUpdateMode();

// The download helper's status file (".../QuvindraDazu/Temp/firmFolder/firmInfo.plist" in the
// per-user runtime folder) and its contents; empty when missing.
QString getWizardPlistFilePath();
QVariantMap getWizardPlist();
// The helper's entry for the model ("Harrier" for 51, "Merlin" for 52); empty for other types.
QVariantMap getWizardDeviceDict(int deviceType);
// Whether the helper's server information is the start file's ("FirmPath" and "FirmVer", case
// ignored).
bool isWizardPlistSameAsDazu(const QVariantMap& start, int deviceType);
// The home settings file (".../jp.co.quelt.QuvindraDazuSetting.plist" in the preferences folder).
QString getQVDazuSettingFilePath();
// Byte i of `out` = the integer of element start + i, for i below `length`.
void ConvertNumArrayToChar(const QVariantList& array, int start, uint8_t* out, int length);
// "0x" and the hexadecimal text read as a number, its eight bytes reversed; 0 for an empty text.
uint64_t convertIDToUInt64(const QString& hex);
// The model name of the help link and of the device type; empty for an unknown type.
QString helpModelName(int deviceType);
// The help address: the tool's "HelpURL", the topic's text, "&model=" and the model name (when
// there is one) and "&kind=pc".
QString getHelpUrl(const QString& helpUrl, const QString& topicText, int deviceType);

} // namespace qv::firmware

#define FIRMLOG(code, text)                                                                                  \
    ::qv::firmware::ConsoleLogPrint(static_cast<uint16_t>(__LINE__), __FILE__, __func__, (code), (text))
