/*
 * Gives fixed qint64 codes to scanner models, battery and connection states, timer settings and
 * the results of device operations. Each enumeration is followed by its QVEnumTraits
 * specialization, whose table lets generic code go through the cases; the settings that carry
 * title keys also define an identifier. The result codes put success or support at 0, so they must
 * be compared with an enumerator and not tested as true or false. In the timers the value is
 * itself the number of minutes, with 0 as the exception.
 */
#pragma once

// Scanner models and device states.
// Each enumeration lists its cases once, in declaration order, in its descriptor table.

#include "qv/profiles/QVEnumBase.h"

namespace qv::profiles {

// Neither sorted nor contiguous: the table starts 17, 32, 30, 31, 16. Numbers between the lowest,
// 16, and the highest, 52, can be unlisted, 20 for example, so recognize a model by table lookup
// and not by range. Zero is no model.
enum class QVDeviceType : qint64 {
    Falcon = 17,
    Robin = 32,
    Finch = 30,
    Finchi = 31,
    Raven = 16,
    Osprey = 40,
    Heroni = 23,
    Kestrel = 18,
    Condor = 19,
    Plover = 50,
    Harrier = 51,
    Merlin = 52,
};
template <> struct QVEnumTraits<QVDeviceType> {
    static constexpr QVEnumCase<QVDeviceType> cases[] = {
        {QVDeviceType::Falcon}, {QVDeviceType::Robin},  {QVDeviceType::Finch},   {QVDeviceType::Finchi},
        {QVDeviceType::Raven},  {QVDeviceType::Osprey}, {QVDeviceType::Heroni},  {QVDeviceType::Kestrel},
        {QVDeviceType::Condor}, {QVDeviceType::Plover}, {QVDeviceType::Harrier}, {QVDeviceType::Merlin},
    };
};

// Starts at 1, so a zero-initialized status matches no case and can be told apart from a reported
// one.
enum class QVDeviceStatus : qint64 {
    Scanable = 1,
    BatteryLow = 2,
    InUsing = 3,
    DisConnect = 4,
    InSearching = 5,
    SingleState = 6,
};
template <> struct QVEnumTraits<QVDeviceStatus> {
    static constexpr QVEnumCase<QVDeviceStatus> cases[] = {
        {QVDeviceStatus::Scanable},   {QVDeviceStatus::BatteryLow},  {QVDeviceStatus::InUsing},
        {QVDeviceStatus::DisConnect}, {QVDeviceStatus::InSearching}, {QVDeviceStatus::SingleState},
    };
};

// The names come in three pairs, with the "No" form on the odd number: 1 and 2, 3 and 4, 5 and 6.
// These are separate states, not flags: 3 is BatteryNoCharging, not 1 and 2 together.
enum class BatteryStatus : qint64 {
    BatteryNoElectricity = 1,
    BatteryHaveElectricity = 2,
    BatteryNoCharging = 3,
    BatteryCharging = 4,
    BatteryNoChargingStop = 5,
    BatteryChargingStop = 6,
};
template <> struct QVEnumTraits<BatteryStatus> {
    static constexpr QVEnumCase<BatteryStatus> cases[] = {
        {BatteryStatus::BatteryNoElectricity},  {BatteryStatus::BatteryHaveElectricity},
        {BatteryStatus::BatteryNoCharging},     {BatteryStatus::BatteryCharging},
        {BatteryStatus::BatteryNoChargingStop}, {BatteryStatus::BatteryChargingStop},
    };
};

enum class BatteryLaunchMode : qint64 {
    kBatteryLaunchModeNormal = 0,
    kBatteryLaunchModeClick = 1,
};
template <> struct QVEnumTraits<BatteryLaunchMode> {
    // BatteryOffTimer carries the same number, so identifier alone does not tell these two tables
    // apart; the enumeration type does.
    static constexpr qint64 identifier = 26;
    static constexpr QVEnumCase<BatteryLaunchMode> cases[] = {
        {BatteryLaunchMode::kBatteryLaunchModeNormal, "IDS_LAUNCHMODE_NORMAL"},
        {BatteryLaunchMode::kBatteryLaunchModeClick, "IDS_LAUNCHMODE_CLICK"},
    };
};

// The scanner's automatic sleep, in minutes (0: never).
enum class AutoSleepWaitTimeValues : qint64 {
    kAutoSleepTimeOneHour = 60,
    kAutoSleepTimeTwoHour = 120,
    kAutoSleepTimeFourHour = 240,
    kAutoSleepTimeEightHour = 480,
    // Must be handled before the value is used as a duration. Compared as a plain number, 0 would
    // count as shorter than the 20 minute setting, although it means no sleep at all.
    kAutoSleepTimeOff = 0,
    kAutoSleepTimeTwentyMinute = 20,
};
template <> struct QVEnumTraits<AutoSleepWaitTimeValues> {
    static constexpr qint64 identifier = 25;
    // Rows run 60, 120, 240, 480, 0, 20, so a list filled straight from the table shows the
    // shortest time last.
    static constexpr QVEnumCase<AutoSleepWaitTimeValues> cases[] = {
        {AutoSleepWaitTimeValues::kAutoSleepTimeOneHour, "IDS_POWEROFF_ONEHOUR"},
        {AutoSleepWaitTimeValues::kAutoSleepTimeTwoHour, "IDS_POWEROFF_TWOHOUR"},
        {AutoSleepWaitTimeValues::kAutoSleepTimeFourHour, "IDS_POWEROFF_FOURHOUR"},
        {AutoSleepWaitTimeValues::kAutoSleepTimeEightHour, "IDS_POWEROFF_EIGHTHOUR"},
        {AutoSleepWaitTimeValues::kAutoSleepTimeOff, "IDS_POWEROFF_NONESLEEP"},
        {AutoSleepWaitTimeValues::kAutoSleepTimeTwentyMinute,
         "IDS_PREFERENCEWND_SCANNER_TWENTYMINUTE_SLEEP_TIME"},
    };
};

// The battery scanner's power-off timer, in minutes (0: never).
enum class BatteryOffTimer : qint64 {
    kBatteryOffOneMinutes = 1,
    kBatteryOffThreeMinutes = 3,
    kBatteryOffFiveMinutes = 5,
    kBatteryOffTenMinutes = 10,
    kBatteryOffFifteenMinutes = 15,
    // Sixty because the unit is minutes, even though the name speaks of hours.
    kBatteryOffOneHours = 60,
    kBatteryOffNever = 0,
};
template <> struct QVEnumTraits<BatteryOffTimer> {
    static constexpr qint64 identifier = 26;
    // The one hour and never rows reuse IDS_POWEROFF_ONEHOUR and IDS_POWEROFF_NONESLEEP from
    // AutoSleepWaitTimeValues, so rewording either text changes both settings. The raw numbers
    // overlap as well, at 60 and 0, while 5 is a case here and not there.
    static constexpr QVEnumCase<BatteryOffTimer> cases[] = {
        {BatteryOffTimer::kBatteryOffOneMinutes, "IDS_BATTERYPOWEROFF_ONEMINUTE"},
        {BatteryOffTimer::kBatteryOffThreeMinutes, "IDS_BATTERYPOWEROFF_THREEMINUTE"},
        {BatteryOffTimer::kBatteryOffFiveMinutes, "IDS_BATTERYPOWEROFF_FIVEMINUTE"},
        {BatteryOffTimer::kBatteryOffTenMinutes, "IDS_BATTERYPOWEROFF_TENMINUTE"},
        {BatteryOffTimer::kBatteryOffFifteenMinutes, "IDS_BATTERYPOWEROFF_FIFTENMINUTE"},
        {BatteryOffTimer::kBatteryOffOneHours, "IDS_POWEROFF_ONEHOUR"},
        {BatteryOffTimer::kBatteryOffNever, "IDS_POWEROFF_NONESLEEP"},
    };
};

// How the scanner gets its clock.
enum class GetNTPMethodMode : qint64 {
    // Zero stands for no choice made, which keeps it distinct from the three ways of getting the
    // time.
    notSet = 0,
    autoGet = 1,
    publicServerGet = 2,
    manuallyGet = 3,
};
template <> struct QVEnumTraits<GetNTPMethodMode> {
    static constexpr qint64 identifier = 72;
    static constexpr QVEnumCase<GetNTPMethodMode> cases[] = {
        {GetNTPMethodMode::notSet, ""},
        {GetNTPMethodMode::autoGet, "IDS_PREFERENCEWND_METHOD_AUTOGET"},
        {GetNTPMethodMode::publicServerGet, "IDS_PREFERENCEWND_METHOD_PUBLICSERVERGET"},
        {GetNTPMethodMode::manuallyGet, "IDS_PREFERENCEWND_METHOD_MANUALLYGET"},
    };
};

// Zero is Success, so testing the raw number as true or false reads it backwards: the nonzero
// codes are the other outcomes.
enum class DeviceConnectBtnCode : qint64 {
    Success = 0,
    ScannerToPcConnect = 1,
    ScannerNotFind = 2,
    ScannerToPcInUse = 3,
    ScannerProfileLimit = 4,
    ScannerProfileCount = 5,
    ScannerCheckAgain = 6,
};
template <> struct QVEnumTraits<DeviceConnectBtnCode> {
    static constexpr QVEnumCase<DeviceConnectBtnCode> cases[] = {
        {DeviceConnectBtnCode::Success},
        {DeviceConnectBtnCode::ScannerToPcConnect},
        {DeviceConnectBtnCode::ScannerNotFind},
        {DeviceConnectBtnCode::ScannerToPcInUse},
        {DeviceConnectBtnCode::ScannerProfileLimit},
        {DeviceConnectBtnCode::ScannerProfileCount},
        {DeviceConnectBtnCode::ScannerCheckAgain},
    };
};

// Support is 0 and lack of support is 1, the reverse of a yes/no flag. The third case, notAccess,
// keeps "could not be determined by access" from being taken for either answer.
enum class QVFirmwareStatus : qint64 {
    supportQCloud = 0,
    notSupportQCloud = 1,
    notAccess = 2,
};
template <> struct QVEnumTraits<QVFirmwareStatus> {
    static constexpr QVEnumCase<QVFirmwareStatus> cases[] = {
        {QVFirmwareStatus::supportQCloud},
        {QVFirmwareStatus::notSupportQCloud},
        {QVFirmwareStatus::notAccess},
    };
};

// Combined conditions have numbers of their own and are not sums or bit masks. Firmware low with
// Wi-Fi off is 4, whereas 2 + 3 gives 5, selectDevNTP, and 2 | 3 gives 3, selectDevFirmLow. Going
// by the names, a check for Wi-Fi being off has to accept 2, 4 and 6.
enum class QVDeviceInfoStateForNP : qint64 {
    selectDevSuccess = 0,
    selectDevNotConnect = 1,
    selectDevWifiOff = 2,
    selectDevFirmLow = 3,
    selectDevFirmLowAndWifiOff = 4,
    selectDevNTP = 5,
    selectDevNTPAndWifiOff = 6,
    selectDevConnectUser = 7,
    selectDevNoSupportWeChat = 8,
};
template <> struct QVEnumTraits<QVDeviceInfoStateForNP> {
    static constexpr QVEnumCase<QVDeviceInfoStateForNP> cases[] = {
        {QVDeviceInfoStateForNP::selectDevSuccess},           {QVDeviceInfoStateForNP::selectDevNotConnect},
        {QVDeviceInfoStateForNP::selectDevWifiOff},           {QVDeviceInfoStateForNP::selectDevFirmLow},
        {QVDeviceInfoStateForNP::selectDevFirmLowAndWifiOff}, {QVDeviceInfoStateForNP::selectDevNTP},
        {QVDeviceInfoStateForNP::selectDevNTPAndWifiOff},     {QVDeviceInfoStateForNP::selectDevConnectUser},
        {QVDeviceInfoStateForNP::selectDevNoSupportWeChat},
    };
};

enum class QVDeviceAdmitResult : qint64 {
    DeviceAdmitSuccess = 0,
    DeviceAdmitFailed = 1,
    // Cancelling and timing out share one code, so a caller cannot tell from the result which of
    // them happened.
    DeviceAdmitCancelOrTimeOut = 2,
    DeviceAdmitInUse = 3,
};
template <> struct QVEnumTraits<QVDeviceAdmitResult> {
    static constexpr QVEnumCase<QVDeviceAdmitResult> cases[] = {
        {QVDeviceAdmitResult::DeviceAdmitSuccess},
        {QVDeviceAdmitResult::DeviceAdmitFailed},
        {QVDeviceAdmitResult::DeviceAdmitCancelOrTimeOut},
        {QVDeviceAdmitResult::DeviceAdmitInUse},
    };
};

// Follows the usual flag order, 0 for no and 1 for yes, unlike QVFirmwareStatus and
// QVCurrentHoldState.
enum class QVIsAEDevice : qint64 {
    QVIsAEDevice_no = 0,
    QVIsAEDevice_yes = 1,
};
template <> struct QVEnumTraits<QVIsAEDevice> {
    static constexpr QVEnumCase<QVIsAEDevice> cases[] = {
        {QVIsAEDevice::QVIsAEDevice_no},
        {QVIsAEDevice::QVIsAEDevice_yes},
    };
};

enum class DevModeState : qint64 {
    Share = 0,
    Delete = 1,
    SingleConnect = 2,
    SingleChoose = 3,
};
template <> struct QVEnumTraits<DevModeState> {
    static constexpr QVEnumCase<DevModeState> cases[] = {
        {DevModeState::Share},
        {DevModeState::Delete},
        {DevModeState::SingleConnect},
        {DevModeState::SingleChoose},
    };
};

// Success is 0 and failure is 1, so a conversion to bool would report a failed hold as true.
enum class QVCurrentHoldState : qint64 {
    currentHoldState_success = 0,
    currentHoldState_failed = 1,
};
template <> struct QVEnumTraits<QVCurrentHoldState> {
    static constexpr QVEnumCase<QVCurrentHoldState> cases[] = {
        {QVCurrentHoldState::currentHoldState_success},
        {QVCurrentHoldState::currentHoldState_failed},
    };
};

} // namespace qv::profiles
