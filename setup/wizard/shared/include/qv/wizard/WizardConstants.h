/*
 * Supplies fixed strings as character arrays, plus one small comparison that ranks a scanner's
 * firmware version against the thresholds. The strings act as keys, paths, arguments or names
 * matched by spelling, so both sides of a lookup must use the same characters. inline constexpr
 * gives the whole program a single copy of each array, however many pages include the header, and
 * leaves nothing to initialise at start-up. The table keeps no state and asks for no order of
 * calls. Near the end, most text keys equal their constant's name, while a separate group maps a
 * name to another key's text.
 */
#pragma once

// The set-up wizard's table of names: dictionary keys, launch arguments, settings files, programs,
// notification names, firmware thresholds and the text keys every page looks its texts up by.
// Defined once; pages and helpers refer to them by name.

#include <QString>

namespace qv::wizard {

// Payload keys of the scan daemon's device dictionaries and of the page flow's record of the scanner
// being set up.
inline constexpr char NETWORKINFO[] = "NetWorkInfo";
inline constexpr char WIFISCANNERS[] = "WifiScanners";
inline constexpr char SEARCHFINISHED[] = "SearchFinished";
// Short names such as this one, RSSI and STATE are ordinary constants inside the namespace. A
// preprocessor macro of the same name would ignore the namespace and replace them, so a header
// that defines one must not come before this header.
inline constexpr char SSID[] = "SSID";
inline constexpr char SECURITYTYPE[] = "SecurityType";
inline constexpr char CIPHERMODE[] = "CipherMode";
inline constexpr char WIFIMODE[] = "WifiMode";
inline constexpr char RSSI[] = "RSSI";
inline constexpr char MACADDRESS[] = "MacAddress";
// The stored key is just "IP", shorter than the constant's name. Code that reads or fills the
// dictionary has to go through the constant, because "IPAddress" would be a different entry.
inline constexpr char IPADDRESS[] = "IP";
// Serial numbers have several keys in this header: "DeviceSerialNo" here, "SerialNumber" on the
// next line and "WifiTool_SerialNumber" for the setup tool's file. They are separate entries, so a
// value stored under one is not found under another.
inline constexpr char DEVICESERIALNO[] = "DeviceSerialNo";
inline constexpr char KEY_SERIALNUMBER[] = "SerialNumber";
inline constexpr char DEVICETYPE[] = "DeviceType";
inline constexpr char DEVICENAME[] = "DeviceName";
inline constexpr char MODELCOLOR[] = "ModelColor";
inline constexpr char CONNECTSTATUS[] = "ConnectStatus";
inline constexpr char QUVINDRACONNECTIONMETHOD[] = "QuvindraConnectionMethod";
inline constexpr char WIFIDISABLEMODE[] = "WifiDisableMode";
// This payload key is "FirmVersion", while the firmware hand-over file uses the shorter "FirmVer"
// of KEY_FIRMVER. The two cannot be swapped, although both names speak of a version.
inline constexpr char FIRMVERSION[] = "FirmVersion";
inline constexpr char STATE[] = "State";
inline constexpr char ISREMOVE[] = "IsRemove";
// The value starts with a small "i", unlike "IsRemove" just above. Key comparison is
// case-sensitive, so the capitalisation belongs to the key.
inline constexpr char ISUSBCABLEREMOVE[] = "isUSBCableRemove";
inline constexpr char CURRENTDEVICE[] = "CurrentDevice";
inline constexpr char AEDEVICE[] = "AEDevice";
inline constexpr char KEY_USBERROR[] = "USBError";
// "connectState" and the "ConnectStatus" of CONNECTSTATUS differ in both first letter and ending,
// and so are two independent entries. A change to one leaves the other as it was.
inline constexpr char KEY_CONNECTSTATE[] = "connectState";

// Set-up options and the profile information sent with a connection or read from the touch panel.
inline constexpr char COMMON_KEY_SELECTDEVICE[] = "SelectDevice";
inline constexpr char STARTUPMODE[] = "StartupMode";
inline constexpr char SCANNERLIST[] = "ScannerList";
inline constexpr char SHOWMESSAGE[] = "ShowMessage";
inline constexpr char PROFILECOLOR[] = "ProfileColor";
inline constexpr char PROFILENAME[] = "ProfileName";
inline constexpr char PROFILEICON[] = "ProfileIcon";
// The constant's name has an E after DEFAULT that its value lacks: the key is
// "CreateDefaultProfile". Searching the sources for the name and searching stored data for the key
// therefore need different spellings.
inline constexpr char CREATEDEFAULTEPROFILE[] = "CreateDefaultProfile";
// The second letter is a capital here ("ISSync"), whereas the neighbouring flags are written
// "IsShowModeView" or "IsDeviceSetupSkip". Bringing it into line with them would make a new key
// and leave values stored under the present one unread.
inline constexpr char ISSYNC[] = "ISSync";
inline constexpr char TAMARACKCOUNT[] = "TamarackCount";
inline constexpr char ISSHOWMODEVIEW[] = "IsShowModeView";
inline constexpr char ISNEEDSETWECHAT[] = "IsNeedSetWeChat";
inline constexpr char ISDEVICESETUPSKIP[] = "IsDeviceSetupSkip";
inline constexpr char ISAREAFHK[] = "IsAreaFHK";
inline constexpr char ISSKIPFIRMUPDATE[] = "IsSkipFirmUpdate";
inline constexpr char KEY_FWUPDATE[] = "FWUpdate";
// "skipFlag" is a key of its own beside "IsSkipFirmUpdate" and "FWUpdate". Setting one of these
// three entries does not set the others, so code that changes the update choice has to write the
// exact key its reader asks for.
inline constexpr char KEY_SKIPFLAG[] = "skipFlag";
inline constexpr char BCONNECT[] = "BConnect";
inline constexpr char LCDSTATUS[] = "LCDStatus";
inline constexpr char STEP_CONNECT[] = "STEP_CONNECT";
inline constexpr char ERROR_CODE[] = "ERROR_CODE";
// Kept apart from ERROR_CODE so that one dictionary can carry both codes at once. With a shared
// key, the later write would replace the earlier one.
inline constexpr char ERROR_CODE_WIFI_SETTING[] = "ERROR_CODE_WIFI_SETTING";

// Keys of the cloud reply notifications' information.
inline constexpr char CLOUD_ERROR_CODE[] = "cloud_error_code";
// Written in a third style, next to "cloud_error_code" above it. The cloud error key also differs
// from the plain "ERROR_CODE", so a cloud reply's code is not picked up by a lookup of the set-up
// error.
inline constexpr char ACCOUNT_TYPE[] = "accountType";

// Arguments with which the wizard starts the suite's other programs: the home application gets
// "-showOptions", "2", "notOnlineUpdate", in this order.
inline constexpr char ARGUMENT_KEY_SHOWOPTIONS[] = "-showOptions";
// The option values are digits held as text, since program arguments are passed as strings. An
// integer has to be converted to text before it can be compared with one of them.
inline constexpr char ARGUMENT_KEY_QVHOME1[] = "1";
inline constexpr char ARGUMENT_KEY_QVHOME2[] = "2";
// A single argument of two characters, not a "3" followed by a "2". It must stay one element of
// the argument list.
inline constexpr char ARGUMENT_KEY_QVHOME_ACCOUNT[] = "32";
// This argument has no leading hyphen, unlike "-showOptions" and "-direct". A program comparing
// its arguments literally would not recognise "-notOnlineUpdate".
inline constexpr char ARGUMENT_KEY_NOT_ONLINEUPDATE[] = "notOnlineUpdate";
inline constexpr char OLD_DEVICE_DIRCET_USB_ARG[] = "-direct";

// Settings files: folder fragments below the user's application-support folder, file fragments
// (beginning with "/") below a folder.
inline constexpr char PATH_QUVINDRA_DAZU_WIZARD[] = "/Quelt/Quvindra/Quvindra Zove/Wizard";
// Begins with "/" and ends without one, so it is appended to a folder that has no trailing slash,
// and a file fragment then follows directly. For example "/base" plus this gives
// "/base/Quelt/Quvindra/Quvindra Zove/Wizard", and adding "/QueltQvWizard.plist" names a file in
// it. The folder name contains a space, so the path must be passed as one argument and not pasted
// unquoted into a command line.
inline constexpr char PLIST_FILE_QUELTQVWIZARD[] = "/QueltQvWizard.plist";
// Gate for the setup tool's values: readWifiToolKeyFromPlist counts them when this entry is 1.
// Note the capital F in "WiFiTool"; the three keys after it begin with "WifiTool", so the key
// cannot be built from their common prefix.
inline constexpr char KEY_WIFITOOL[] = "WiFiTool";
inline constexpr char WIFITOOL_WIZARDMODE[] = "WifiTool_WizardMode";
// Code 0 is the one that comes with a serial number. WifiToolReturn starts its return code at 1,
// so a result that was never filled in does not look like code 0.
inline constexpr char KEY_WIFITOOL_RETURNCODE[] = "WifiTool_ReturnCode";
// What is stored here is outside input and counts only when isScannerSerialNumber accepts it: 1 to
// 32 ASCII letters, digits or hyphens, beginning with a letter or digit. "AB-12" fits, while
// "-AB12" and an empty text do not and yield an empty serial number.
inline constexpr char KEY_WIFITOOL_SERIALNUMBER[] = "WifiTool_SerialNumber";
// The firmware hand-over file, kept apart from the Wi-Fi tool's file so that the two tools'
// entries do not mix. readFirmUpStatusPlist answers with a flag and a path, and the path has a
// meaning only when the flag is true.
inline constexpr char PLIST_FILE_FIRMUPDATE[] = "/QueltQvFirmwareUpdate.plist";
inline constexpr char KEY_FIRMVER[] = "FirmVer";
inline constexpr char KEY_FIRMPATH[] = "FirmPath";
inline constexpr char KEY_UPDATEMODE[] = "UpdateMode";
// Not a sibling of the wizard folder above: this fragment goes from "/Quelt" straight to
// "/Quvindra Zove", without the "/Quvindra" level in between. Creating one folder therefore does
// not create the other's parents beyond "/Quelt".
inline constexpr char PATH_QUVINDRA_DAZU_NOTICE[] = "/Quelt/Quvindra Zove/ResidentNotices";
// One status file holds both of the keys that follow. A writer has to change its own key and keep
// the other, otherwise recording the sign-in would erase the launched mark, or the reverse.
inline constexpr char PLIST_FILE_WIZARDSTATUS[] = "/WizardStatus.plist";
// Counts as set only when the stored value is the integer 1; an absent entry or one of another
// type reads as not launched. Writing the text "1" or a boolean in its place would alter what the
// typed read sees.
inline constexpr char KEY_WIZARDLAUNCHED[] = "WizardLaunched";
// Read as a number, with 0 standing for an absent entry. A caller thus cannot tell a stored 0 from
// a file that was never written.
inline constexpr char KEY_LOGIN[] = "LoginStatus";

// The suite's other programs: where the wizard finds them and the identifiers they register under.
inline constexpr char QVHOME_PATH[] = "/Applications/QuvindraDazuMain.app";
// The helper programs live inside the home application's bundle, and each literal repeats the
// whole QVHOME_PATH prefix. If the home application moves, this path and the four helper paths
// after it must change along with QVHOME_PATH, because nothing derives one from another.
inline constexpr char RESIDENT_PATH[] = "/Applications/QuvindraDazuMain.app/Contents/Helpers/QvhResident.app";
inline constexpr char WIFITOOL_PATH[] =
    "/Applications/QuvindraDazuMain.app/Contents/Helpers/QueltQvWifiTool.app";
// Same path as WIFITOOL_PATH under a second name. The two literals are independent, so an edit to
// one has to be made to the other or callers will start different programs depending on the name
// they use.
inline constexpr char WIFI_TOOL_PATH[] =
    "/Applications/QuvindraDazuMain.app/Contents/Helpers/QueltQvWifiTool.app";
inline constexpr char FIRMUPDATETOOL_PATH[] =
    "/Applications/QuvindraDazuMain.app/Contents/Helpers/QueltQvFirmwareUpdate.app";
// A different program from the one in FIRMUPDATETOOL_PATH, although both sit in the same Helpers
// folder. Its identifier is QVFIRMWAREUPDATE_BUNDLEID, while FIRMUP_BUNDLE_ID belongs to the other
// tool. Pair them by the program name inside the value, since the constants' names suggest the
// opposite match.
inline constexpr char FIRMUPFORWIZARD_PATH[] =
    "/Applications/QuvindraDazuMain.app/Contents/Helpers/QVFirmUpForWizard.app";
// Lies outside the home application's bundle, so the presence of the suite says nothing about this
// program. The ".localized" ending is part of the folder's name on disk; macOS may show the folder
// under another name, but the path needs the full spelling.
inline constexpr char ONLINEUPDATE_PATH[] = "/Applications/Quvindra Online Update.localized/RKXUpdater.app";
// A bare bundle name without a folder, unlike the absolute paths above. It can be compared with a
// path's last component but cannot be opened by itself.
inline constexpr char CONNECTIONWIZARD_APP_NAME[] = "QueltQvConnectionWizard.app";
// The first "bundle" belongs to the base name and only the second is the extension. Removing the
// extension leaves "QueltQvConnectionWizardbundle", not the application's name.
inline constexpr char CONNECTIONWIZARD_BUNDLE_NAME[] = "QueltQvConnectionWizardbundle.bundle";

// Names posted on the process's own notification centre.
inline constexpr char FIRMUP_TOOL_DID_LAUNCHNOTIFICATION[] = "FirmupToolDidLaunch";
// Posting and observing meet only through this text, so both sides must use the constant. A name
// spelled differently on one side raises no error; the observer is simply not called.
inline constexpr char OLD_DEVICE_DO_CONNECT_NOTIFICATION[] = "OldDeviceDoConnect";
inline constexpr char OLD_DEVICE_CANCEL_CONNECT_NOTIFICATION[] = "OldDeviceCancelConnect";
// Differs from the name above in one word, "CancelAction" against "CancelConnect". They are
// separate notifications, so an observer of one does not receive the other.
inline constexpr char OLD_DEVICE_CANCEL_ACTION_NOTIFICATION[] = "OldDeviceCancelAction";

// Firmware version thresholds: a scanner's four-character version is compared with them in plain
// character order (firmwareOrdersBefore); a version that orders before one lacks what it names.
inline constexpr char NEW_FIRM_WIFITOOL_SUPPORT_VERSION[] = "0U00";
// Digits come before capital letters in character order, so "0999" is still below this threshold
// while "0A00" and "0B10" reach it. It is far lower than the threshold above for the same subject:
// "0C00" passes here and fails against "0U00", so the choice of constant decides the answer.
inline constexpr char CONDOR_FIRM_WIFITOOL_SUPPORT_VERSION[] = "0A00";
inline constexpr char FALCON_FIRM_0V00_VERSION[] = "0V00";
// The first character outranks the letter: "1A00" is past this threshold although A comes before
// Z, because "1" already orders after "0". "0Y99" remains below it.
inline constexpr char NEW_FIRM_BRACKEN_QUVINDRAMAIL_VERSION[] = "0Z00";
// Four steps of the second letter above CONDOR_FIRM_WIFITOOL_SUPPORT_VERSION, so a version can
// satisfy one and not the other. "0C10" reaches "0A00" but orders before "0E00". Each feature
// therefore needs its own comparison; passing the lower threshold does not imply the higher.
inline constexpr char NEW_FIRM_CONDOR_QUVINDRAMAIL_VERSION[] = "0E00";

// Text keys whose value is not their own name.
inline constexpr char IDS_TITLE_USB_CONFIRM[] = "IDS_TITLE_USB_CABLE_CONNECTING";
inline constexpr char IDS_TITLE_USB_CONFIRM_FINAL_ERROR[] = "IDS_FRIMUPDATE_ERROR_TITLE";
// Only this text and the final error title are redirected to other keys. The matching HINT and
// INFO2 constants further down hold their own names, so the parts of that message do not all
// follow one rule.
inline constexpr char IDS_TITLE_USB_CONFIRM_FINAL_ERROR_INFO1[] = "IDS_MSG_USB_CONNECT_ERROR_TITLE";
// Not a name but a printf-style pattern of two integers with a real line break between them: 3 and
// 12 give "3" above "12". It needs formatting that understands %d and exactly two int arguments;
// QString::arg looks for %1 and %2 and would leave the pattern unfilled.
inline constexpr char IDS_LISTTITLE_CONNECT_STATUS_VALUE[] = "%d\n%d";
inline constexpr char PREFERENCEWND_SCANNER_CERTIFICATE_WND_TITLE[] = "IDS_BTN_REGISTER_CERTIFACTE";
// This constant and the two after it differ from the general text keys only by a prefix in the
// constant's name; the values match the unprefixed constants below. Changing a value here alone
// would separate two names that now give the same text.
inline constexpr char PREFERENCEWND_SETTING_USER_ACCOUNT_NAME_EX[] = "IDS_SETTING_USER_ACCOUNT_NAME_EX";
inline constexpr char PREFERENCEWND_SETTING_USER_ACCOUNT_PSW_EX[] = "IDS_SETTING_USER_ACCOUNT_PSW_EX";
inline constexpr char PREFERENCEWND_IDS_ACCOUNT_CLIK_SKIP_FOR_NO_SIGN[] = "IDS_ACCOUNT_CLIK_SKIP_FOR_NO_SIGN";

// The identifiers the suite's programs register under (the suite prefixes of qv/SuiteIdentifiers.h).
inline constexpr char QVHOME_BUNDLE_ID[] = "jp.co.quelt.QuvindraDazu";
inline constexpr char RESIDENT_BUNDLE_ID[] = "jp.co.quelt.QvhResident";
// This identifier and those of the two firmware tools and the wizard carry a ".Quvindra" part that
// the home application's and the resident's lack. Cutting an identifier at a fixed prefix would
// therefore give unequal results.
inline constexpr char WIFITOOL_BUNDLE_ID[] = "jp.co.quelt.Quvindra.QueltQvWifiTool";
inline constexpr char FIRMUP_BUNDLE_ID[] = "jp.co.quelt.Quvindra.QueltQvFirmwareUpdate";
// Names the "QVFirmUpForWizard" program of FIRMUPFORWIZARD_PATH. Looking for the other firmware
// tool with it would miss a copy that is running, since identifiers are matched whole.
inline constexpr char QVFIRMWAREUPDATE_BUNDLEID[] = "jp.co.quelt.Quvindra.QVFirmUpForWizard";
inline constexpr char CONNECTIONWIZARD_BUNDLE_ID[] = "jp.co.quelt.Quvindra.QueltQvConnectionWizard";
// The online updater (installed apart from the suite).
inline constexpr char ONLINEUPDATE_BUNDLE_ID[] = "jp.co.quelt.Quvindra.RKXUpdater";

// The key equivalent of a page's default button.
inline constexpr char KEYBOARD_KEY_RETURN[] = "\r";

// The text keys of the pages (each the name of its constant).
inline constexpr char IDS_[] = "IDS_";
// From here on the keys run in character order, where the underscore comes after the capital
// letters. That is why IDS_BLUE_CONNECTTING stands before
// IDS_BLUE_CONNECT_AC_ADAPTER_USB_QUVINDRA_CAPE. In each line the name and the value should be
// changed together, since the compiler does not check that they agree.
inline constexpr char IDS_ACCOUNT_CLIK_SKIP_FOR_NO_SIGN[] = "IDS_ACCOUNT_CLIK_SKIP_FOR_NO_SIGN";
inline constexpr char IDS_ACCOUNT_LOGIN_IN_TITLE[] = "IDS_ACCOUNT_LOGIN_IN_TITLE";
inline constexpr char IDS_AFTER_CONNECTING_THROUGH_USB[] = "IDS_AFTER_CONNECTING_THROUGH_USB";
inline constexpr char IDS_ASKING_HOW_TO_USE_IT[] = "IDS_ASKING_HOW_TO_USE_IT";
inline constexpr char IDS_BLUE_ALREADY_AVAILABLE_PRESS_NEXT[] = "IDS_BLUE_ALREADY_AVAILABLE_PRESS_NEXT";
inline constexpr char IDS_BLUE_AUTHENTICATION_CANCEL[] = "IDS_BLUE_AUTHENTICATION_CANCEL";
inline constexpr char IDS_BLUE_AUTHENTICATION_CANCEL_DESCRIPTION[] =
    "IDS_BLUE_AUTHENTICATION_CANCEL_DESCRIPTION";
inline constexpr char IDS_BLUE_BLUETOOTH_OPEN_SCREEN[] = "IDS_BLUE_BLUETOOTH_OPEN_SCREEN";
inline constexpr char IDS_BLUE_COMPLETE_INITIALIZATION[] = "IDS_BLUE_COMPLETE_INITIALIZATION";
inline constexpr char IDS_BLUE_CONFIRM_CAUSE[] = "IDS_BLUE_CONFIRM_CAUSE";
inline constexpr char IDS_BLUE_CONNECTTING[] = "IDS_BLUE_CONNECTTING";
inline constexpr char IDS_BLUE_CONNECT_AC_ADAPTER_USB_QUVINDRA_CAPE[] =
    "IDS_BLUE_CONNECT_AC_ADAPTER_USB_QUVINDRA_CAPE";
inline constexpr char IDS_BLUE_CONNECT_FAILED[] = "IDS_BLUE_CONNECT_FAILED";
inline constexpr char IDS_BLUE_CONNECT_FAILED_DESCRIPTION[] = "IDS_BLUE_CONNECT_FAILED_DESCRIPTION";
inline constexpr char IDS_BLUE_CONNECT_PC_AND_OFF_POWER[] = "IDS_BLUE_CONNECT_PC_AND_OFF_POWER";
// The value reads "QUVNIDRA", with N before I, and a lookup needs it letter for letter.
// IDS_BLUE_QUVINDRA_AC_CABLE_PLEASE, a little further on, uses the other order, so a search for
// one spelling finds only some of the related keys.
inline constexpr char IDS_BLUE_CONNECT_THE_QUVNIDRA_AC_CABLE[] = "IDS_BLUE_CONNECT_THE_QUVNIDRA_AC_CABLE";
inline constexpr char IDS_BLUE_CONNECT_TO_PUSH_SCANNER[] = "IDS_BLUE_CONNECT_TO_PUSH_SCANNER";
inline constexpr char IDS_BLUE_CONNOT_FIND_QUVINDRA[] = "IDS_BLUE_CONNOT_FIND_QUVINDRA";
inline constexpr char IDS_BLUE_DISPLAY_THE_SECURITY_KEY_CHARACTERS[] =
    "IDS_BLUE_DISPLAY_THE_SECURITY_KEY_CHARACTERS";
inline constexpr char IDS_BLUE_EASILY_CONNECT[] = "IDS_BLUE_EASILY_CONNECT";
inline constexpr char IDS_BLUE_FAILED_RING_TITLE[] = "IDS_BLUE_FAILED_RING_TITLE";
inline constexpr char IDS_BLUE_FOLLOW_TOUCH_WAIT_FOR_QUVINDRA_DAZU[] =
    "IDS_BLUE_FOLLOW_TOUCH_WAIT_FOR_QUVINDRA_DAZU";
inline constexpr char IDS_BLUE_NETWORK_NAME[] = "IDS_BLUE_NETWORK_NAME";
inline constexpr char IDS_BLUE_NOT_FOUND_USE_USB_CABLE[] = "IDS_BLUE_NOT_FOUND_USE_USB_CABLE";
inline constexpr char IDS_BLUE_OCCUPY_TAMARACK_CONTENT[] = "IDS_BLUE_OCCUPY_TAMARACK_CONTENT";
inline constexpr char IDS_BLUE_OPEN_BLUE_SETTING[] = "IDS_BLUE_OPEN_BLUE_SETTING";
inline constexpr char IDS_BLUE_OPEN_QUVINDRA_CONTENT[] = "IDS_BLUE_OPEN_QUVINDRA_CONTENT";
inline constexpr char IDS_BLUE_PASSWORD_WRONG[] = "IDS_BLUE_PASSWORD_WRONG";
inline constexpr char IDS_BLUE_QUVINDRA_AC_CABLE_PLEASE[] = "IDS_BLUE_QUVINDRA_AC_CABLE_PLEASE";
inline constexpr char IDS_BLUE_QUVINDRA_CONNECT[] = "IDS_BLUE_QUVINDRA_CONNECT";
inline constexpr char IDS_BLUE_QUVINDRA_START_CONNECT[] = "IDS_BLUE_QUVINDRA_START_CONNECT";
inline constexpr char IDS_BLUE_QUVINDRA_WIFI_CONNECT[] = "IDS_BLUE_QUVINDRA_WIFI_CONNECT";
inline constexpr char IDS_BLUE_SEARCHIING[] = "IDS_BLUE_SEARCHIING";
inline constexpr char IDS_BLUE_SECURITY_KEY[] = "IDS_BLUE_SECURITY_KEY";
inline constexpr char IDS_BLUE_SELECT_PROFILE_FROM_SCAN[] = "IDS_BLUE_SELECT_PROFILE_FROM_SCAN";
inline constexpr char IDS_BLUE_SELECT_QUVINDRA_FROM_LIST[] = "IDS_BLUE_SELECT_QUVINDRA_FROM_LIST";
inline constexpr char IDS_BLUE_TITLE_INITIALIZE_QUVINDRA[] = "IDS_BLUE_TITLE_INITIALIZE_QUVINDRA";
inline constexpr char IDS_BLUE_TOUCH_PANEL_TO_INITIALIZE[] = "IDS_BLUE_TOUCH_PANEL_TO_INITIALIZE";
inline constexpr char IDS_BLUE_USE_BLUE_OR_WIFI[] = "IDS_BLUE_USE_BLUE_OR_WIFI";
// Three keys share this stem: this one, "_CONTENT" and "_TITLE". The short key is a text of its
// own and not a fallback for the other two, so a heading has to ask for "_TITLE" explicitly.
inline constexpr char IDS_BLUE_WIFI_CONNECT_FAILED[] = "IDS_BLUE_WIFI_CONNECT_FAILED";
inline constexpr char IDS_BLUE_WIFI_CONNECT_FAILED_CONTENT[] = "IDS_BLUE_WIFI_CONNECT_FAILED_CONTENT";
inline constexpr char IDS_BLUE_WIFI_CONNECT_FAILED_TITLE[] = "IDS_BLUE_WIFI_CONNECT_FAILED_TITLE";
inline constexpr char IDS_BLUE_WIFI_CONNECT_SSID_CONTENT[] = "IDS_BLUE_WIFI_CONNECT_SSID_CONTENT";
// The button keys can be handed directly to MessageMode::make, whose title parameters are const
// char* text keys. For a button that is not wanted an empty string is passed, which gives an empty
// title.
inline constexpr char IDS_BTN_BACK[] = "IDS_BTN_BACK";
inline constexpr char IDS_BTN_CANCEL[] = "IDS_BTN_CANCEL";
inline constexpr char IDS_BTN_CONNECT[] = "IDS_BTN_CONNECT";
inline constexpr char IDS_BTN_CONTINUE[] = "IDS_BTN_CONTINUE";
inline constexpr char IDS_BTN_CONTINUE_WIFI_CONNECT[] = "IDS_BTN_CONTINUE_WIFI_CONNECT";
inline constexpr char IDS_BTN_DO_ENABLE[] = "IDS_BTN_DO_ENABLE";
inline constexpr char IDS_BTN_DO_RECHEK[] = "IDS_BTN_DO_RECHEK";
inline constexpr char IDS_BTN_DO_STOP[] = "IDS_BTN_DO_STOP";
inline constexpr char IDS_BTN_END[] = "IDS_BTN_END";
inline constexpr char IDS_BTN_END_SETUP[] = "IDS_BTN_END_SETUP";
inline constexpr char IDS_BTN_LETUSUSE[] = "IDS_BTN_LETUSUSE";
inline constexpr char IDS_BTN_MODEL_COMPACT[] = "IDS_BTN_MODEL_COMPACT";
inline constexpr char IDS_BTN_MODEL_DESKTOP[] = "IDS_BTN_MODEL_DESKTOP";
inline constexpr char IDS_BTN_MODEL_MOBILE[] = "IDS_BTN_MODEL_MOBILE";
inline constexpr char IDS_BTN_MODEL_OVERHEAD[] = "IDS_BTN_MODEL_OVERHEAD";
inline constexpr char IDS_BTN_NEXT[] = "IDS_BTN_NEXT";
inline constexpr char IDS_BTN_NO[] = "IDS_BTN_NO";
inline constexpr char IDS_BTN_OK[] = "IDS_BTN_OK";
inline constexpr char IDS_BTN_RADIO_USB[] = "IDS_BTN_RADIO_USB";
inline constexpr char IDS_BTN_RADIO_WIFI[] = "IDS_BTN_RADIO_WIFI";
inline constexpr char IDS_BTN_REGISTER_CERTIFACTE[] = "IDS_BTN_REGISTER_CERTIFACTE";
inline constexpr char IDS_BTN_RESTART[] = "IDS_BTN_RESTART";
inline constexpr char IDS_BTN_RETRY[] = "IDS_BTN_RETRY";
inline constexpr char IDS_BTN_SEARCH_AGAIN[] = "IDS_BTN_SEARCH_AGAIN";
inline constexpr char IDS_BTN_SETUP_BEGIN[] = "IDS_BTN_SETUP_BEGIN";
inline constexpr char IDS_BTN_SKIP[] = "IDS_BTN_SKIP";
inline constexpr char IDS_BTN_STOP[] = "IDS_BTN_STOP";
inline constexpr char IDS_BTN_UPDATE[] = "IDS_BTN_UPDATE";
// Answers depend on a button's position, not on its key. With make(IDS_BTN_YES, IDS_BTN_NO) the
// callback gets 1000 for yes and 1001 for no; if the two are swapped, the numbers stay with the
// positions and the caller's test must be swapped too.
inline constexpr char IDS_BTN_YES[] = "IDS_BTN_YES";
inline constexpr char IDS_BUTTON_NO_WIFI_MRAK_DISPLAY[] = "IDS_BUTTON_NO_WIFI_MRAK_DISPLAY";
inline constexpr char IDS_BUTTON_RADIOFAST[] = "IDS_BUTTON_RADIOFAST";
inline constexpr char IDS_BUTTON_RADIONORMAL[] = "IDS_BUTTON_RADIONORMAL";
// Its counterpart for the missing mark is spelled "MRAK" in IDS_BUTTON_NO_WIFI_MRAK_DISPLAY. The
// one key therefore cannot be made from the other by adding or removing "NO_".
inline constexpr char IDS_BUTTON_WIFI_MARK_DISPLAY[] = "IDS_BUTTON_WIFI_MARK_DISPLAY";
inline constexpr char IDS_CAN_NOT_COMPUTER[] = "IDS_CAN_NOT_COMPUTER";
inline constexpr char IDS_CHECK_IP_ADDRESS_OF_QUVINDRA[] = "IDS_CHECK_IP_ADDRESS_OF_QUVINDRA";
inline constexpr char IDS_CONNECT_AC_ADAPTER_USB_QUVINDRA_CAPE[] = "IDS_CONNECT_AC_ADAPTER_USB_QUVINDRA_CAPE";
inline constexpr char IDS_CONNECT_QUVINDRA_TO_THE_COMPUTER[] = "IDS_CONNECT_QUVINDRA_TO_THE_COMPUTER";
inline constexpr char IDS_CONNECT_QUVINDRA_WIRELESS_PPOINT[] = "IDS_CONNECT_QUVINDRA_WIRELESS_PPOINT";
inline constexpr char IDS_CONNECT_THE_AC_ADAPTER_AND_USB[] = "IDS_CONNECT_THE_AC_ADAPTER_AND_USB";
inline constexpr char IDS_COULD_NOT_CONNECT_TO_QUVINDRA_INFO[] = "IDS_COULD_NOT_CONNECT_TO_QUVINDRA_INFO";
inline constexpr char IDS_CREAT_SEARCHABLE_DATA_ACCOUNT_LOGIN[] = "IDS_CREAT_SEARCHABLE_DATA_ACCOUNT_LOGIN";
inline constexpr char IDS_DEVICE_WIFI_STATUS_CONNECTING[] = "IDS_DEVICE_WIFI_STATUS_CONNECTING";
inline constexpr char IDS_DEVICE_WIFI_STATUS_DISCONNECT[] = "IDS_DEVICE_WIFI_STATUS_DISCONNECT";
inline constexpr char IDS_ERROR_GUEST_USER[] = "IDS_ERROR_GUEST_USER";
inline constexpr char IDS_FIRM_CONNECTION_HAS_FAILED[] = "IDS_FIRM_CONNECTION_HAS_FAILED";
inline constexpr char IDS_FIRM_NO_NETWORK_INFO[] = "IDS_FIRM_NO_NETWORK_INFO";
inline constexpr char IDS_FIRM_REQUIRE_FIRMWARE_UPDATE[] = "IDS_FIRM_REQUIRE_FIRMWARE_UPDATE";
// Also reached through IDS_TITLE_USB_CONFIRM_FINAL_ERROR, so its text appears wherever that
// constant is used. Wording that fits only a firmware update would show up there as well.
inline constexpr char IDS_FRIMUPDATE_ERROR_TITLE[] = "IDS_FRIMUPDATE_ERROR_TITLE";
// The help-link keys give a link's wording and hold no address. The page comes from a Topic value,
// which QVHelp turns into an address; a new link thus needs a text key here and a topic there.
inline constexpr char IDS_HELP_LINK_AUTO_MODE_SET[] = "IDS_HELP_LINK_AUTO_MODE_SET";
inline constexpr char IDS_HELP_LINK_DAZU_ICON_INFO[] = "IDS_HELP_LINK_DAZU_ICON_INFO";
inline constexpr char IDS_HELP_LINK_DESTINATE_NOT_FOUND[] = "IDS_HELP_LINK_DESTINATE_NOT_FOUND";
inline constexpr char IDS_HELP_LINK_FIRMUPDATE_FAILED[] = "IDS_HELP_LINK_FIRMUPDATE_FAILED";
inline constexpr char IDS_HELP_LINK_IDRECT_CONNECT[] = "IDS_HELP_LINK_IDRECT_CONNECT";
inline constexpr char IDS_HELP_LINK_IP_ADDRESS_CHECK[] = "IDS_HELP_LINK_IP_ADDRESS_CHECK";
inline constexpr char IDS_HELP_LINK_IP_ADDRESS_SET[] = "IDS_HELP_LINK_IP_ADDRESS_SET";
inline constexpr char IDS_HELP_LINK_NETWORK_PING_FAILED[] = "IDS_HELP_LINK_NETWORK_PING_FAILED";
inline constexpr char IDS_HELP_LINK_NOT_POWER_ON[] = "IDS_HELP_LINK_NOT_POWER_ON";
inline constexpr char IDS_HELP_LINK_ONLINE_HELP[] = "IDS_HELP_LINK_ONLINE_HELP";
inline constexpr char IDS_HELP_LINK_USB_CONNECT_FAILED[] = "IDS_HELP_LINK_USB_CONNECT_FAILED";
inline constexpr char IDS_HELP_LINK_USB_OTHER_ERROR[] = "IDS_HELP_LINK_USB_OTHER_ERROR";
inline constexpr char IDS_HELP_LINK_WIFI_OTHER_ERROR[] = "IDS_HELP_LINK_WIFI_OTHER_ERROR";
inline constexpr char IDS_HELP_LINK_WIFI_SET_CHANGE[] = "IDS_HELP_LINK_WIFI_SET_CHANGE";
inline constexpr char IDS_HELP_LINK_WIFI_SET_FAILED[] = "IDS_HELP_LINK_WIFI_SET_FAILED";
inline constexpr char IDS_HELP_LINK_WILL_CONNECT_NOT_FOUND[] = "IDS_HELP_LINK_WILL_CONNECT_NOT_FOUND";
// The Topic enumerator INQUIRE_ABOUT_THE_FAULT has a similar name but stands for the page string
// "tb_support_qvhome". This key is for the visible text and must not be passed as a topic id.
inline constexpr char IDS_INQUIRE_ABOUT_THE_FAULT[] = "IDS_INQUIRE_ABOUT_THE_FAULT";
inline constexpr char IDS_INTRODUCING_BASIC_USAGE[] = "IDS_INTRODUCING_BASIC_USAGE";
inline constexpr char IDS_LISTTITLE_CONNECT_STATUS[] = "IDS_LISTTITLE_CONNECT_STATUS";
inline constexpr char IDS_LISTTITLE_SCANNER_NAME[] = "IDS_LISTTITLE_SCANNER_NAME";
inline constexpr char IDS_LISTTITLE_SEARCHING_STATUS[] = "IDS_LISTTITLE_SEARCHING_STATUS";
inline constexpr char IDS_MENU_COPY[] = "IDS_MENU_COPY";
inline constexpr char IDS_MENU_CUT[] = "IDS_MENU_CUT";
inline constexpr char IDS_MENU_DELETE[] = "IDS_MENU_DELETE";
inline constexpr char IDS_MENU_EDIT[] = "IDS_MENU_EDIT";
inline constexpr char IDS_MENU_PASTE[] = "IDS_MENU_PASTE";
inline constexpr char IDS_MENU_SELECTALL[] = "IDS_MENU_SELECTALL";
inline constexpr char IDS_MESSAGE_RESTART_THE_COMPUTER[] = "IDS_MESSAGE_RESTART_THE_COMPUTER";
inline constexpr char IDS_MSG_ACCOUNT_LOCK[] = "IDS_MSG_ACCOUNT_LOCK";
inline constexpr char IDS_MSG_AUTHENTICATE_FAILED[] = "IDS_MSG_AUTHENTICATE_FAILED";
inline constexpr char IDS_MSG_DESTINATE_QUVINDRA_NOT_FOUND1[] = "IDS_MSG_DESTINATE_QUVINDRA_NOT_FOUND1";
inline constexpr char IDS_MSG_DESTINATE_QUVINDRA_NOT_FOUND2[] = "IDS_MSG_DESTINATE_QUVINDRA_NOT_FOUND2";
inline constexpr char IDS_MSG_DESTINATE_QUVINDRA_NOT_FOUND_TITLE[] =
    "IDS_MSG_DESTINATE_QUVINDRA_NOT_FOUND_TITLE";
inline constexpr char IDS_MSG_DIFFERENT_SECURITY[] = "IDS_MSG_DIFFERENT_SECURITY";
inline constexpr char IDS_MSG_FIRMUP_DR_CONNECT_INFO[] = "IDS_MSG_FIRMUP_DR_CONNECT_INFO";
inline constexpr char IDS_MSG_FIRMUP_FAILED_INFO[] = "IDS_MSG_FIRMUP_FAILED_INFO";
inline constexpr char IDS_MSG_FIRMUP_FAILED_TITLE[] = "IDS_MSG_FIRMUP_FAILED_TITLE";
inline constexpr char IDS_MSG_FIRMUP_NO_INTERNET_INFO[] = "IDS_MSG_FIRMUP_NO_INTERNET_INFO";
inline constexpr char IDS_MSG_FIRMUP_TITLE[] = "IDS_MSG_FIRMUP_TITLE";
inline constexpr char IDS_MSG_FIRMUP_TOOL_NOT_LAUNCHED_INFO[] = "IDS_MSG_FIRMUP_TOOL_NOT_LAUNCHED_INFO";
inline constexpr char IDS_MSG_FIRMUP_TOOL_NOT_LAUNCHED_TITLE[] = "IDS_MSG_FIRMUP_TOOL_NOT_LAUNCHED_TITLE";
inline constexpr char IDS_MSG_INTERNAL_ERROR[] = "IDS_MSG_INTERNAL_ERROR";
inline constexpr char IDS_MSG_IP_ADDRESS_ERROR_BACK_INFO[] = "IDS_MSG_IP_ADDRESS_ERROR_BACK_INFO";
inline constexpr char IDS_MSG_IP_ADDRESS_FIND_NOTHING[] = "IDS_MSG_IP_ADDRESS_FIND_NOTHING";
// Message keys with a "_TXT" partner come in pairs of independent texts, as here with the next
// line, and likewise for the different-scanner and wizard-cancel messages. A translation that adds
// one of a pair must add the other too.
inline constexpr char IDS_MSG_IP_INPUT_SHEET_MSG_ERROR[] = "IDS_MSG_IP_INPUT_SHEET_MSG_ERROR";
inline constexpr char IDS_MSG_IP_INPUT_SHEET_MSG_ERROR_TXT[] = "IDS_MSG_IP_INPUT_SHEET_MSG_ERROR_TXT";
inline constexpr char IDS_MSG_MUTILTIP_DEVICES[] = "IDS_MSG_MUTILTIP_DEVICES";
inline constexpr char IDS_MSG_PASSWORD_WRONG[] = "IDS_MSG_PASSWORD_WRONG";
inline constexpr char IDS_MSG_PROFILE_COLOR_INFO[] = "IDS_MSG_PROFILE_COLOR_INFO";
inline constexpr char IDS_MSG_PROFILE_NO_SYNC_TXT[] = "IDS_MSG_PROFILE_NO_SYNC_TXT";
inline constexpr char IDS_MSG_PROFILE_SYNC_TXT[] = "IDS_MSG_PROFILE_SYNC_TXT";
inline constexpr char IDS_MSG_QCLOUD_INNERERR[] = "IDS_MSG_QCLOUD_INNERERR";
inline constexpr char IDS_MSG_QUVINDRA_AP_NOT_CONNECT[] = "IDS_MSG_QUVINDRA_AP_NOT_CONNECT";
inline constexpr char IDS_MSG_QUVINDRA_AUTOMODE_SET1[] = "IDS_MSG_QUVINDRA_AUTOMODE_SET1";
inline constexpr char IDS_MSG_QUVINDRA_AUTOMODE_SET_TITLE[] = "IDS_MSG_QUVINDRA_AUTOMODE_SET_TITLE";
inline constexpr char IDS_MSG_QUVINDRA_IS_RUNNING_OR_OTHER[] = "IDS_MSG_QUVINDRA_IS_RUNNING_OR_OTHER";
inline constexpr char IDS_MSG_QUVINDRA_IS_RUNNING_TOUCHUPANEL[] = "IDS_MSG_QUVINDRA_IS_RUNNING_TOUCHUPANEL";
inline constexpr char IDS_MSG_QUVINDRA_NOT_SUPPORT_WIFI[] = "IDS_MSG_QUVINDRA_NOT_SUPPORT_WIFI";
inline constexpr char IDS_MSG_QUVINDRA_REPONSE_TIMEOUT[] = "IDS_MSG_QUVINDRA_REPONSE_TIMEOUT";
inline constexpr char IDS_MSG_QUVINDRA_WIFI_CONFIG1[] = "IDS_MSG_QUVINDRA_WIFI_CONFIG1";
inline constexpr char IDS_MSG_QUVINDRA_WIFI_CONFIG_TITLE[] = "IDS_MSG_QUVINDRA_WIFI_CONFIG_TITLE";
inline constexpr char IDS_MSG_SELECT_MODEL_CONNECT[] = "IDS_MSG_SELECT_MODEL_CONNECT";
// The sign-in messages are told apart only by key. The table does not tie a cloud error code to
// one of them, so a newly handled code needs its own choice of key where the reply is processed.
inline constexpr char IDS_MSG_SIGNIN_CONFIGERROR[] = "IDS_MSG_SIGNIN_CONFIGERROR";
inline constexpr char IDS_MSG_SIGNIN_DEVICEOFF[] = "IDS_MSG_SIGNIN_DEVICEOFF";
inline constexpr char IDS_MSG_SIGNIN_INVALIDUSER[] = "IDS_MSG_SIGNIN_INVALIDUSER";
inline constexpr char IDS_MSG_SIGNIN_LOCAL[] = "IDS_MSG_SIGNIN_LOCAL";
inline constexpr char IDS_MSG_SIGNIN_NETWORK[] = "IDS_MSG_SIGNIN_NETWORK";
inline constexpr char IDS_MSG_SIGNIN_OLDACCOUNT[] = "IDS_MSG_SIGNIN_OLDACCOUNT";
inline constexpr char IDS_MSG_SIGNIN_TIMEOUT[] = "IDS_MSG_SIGNIN_TIMEOUT";
inline constexpr char IDS_MSG_SIMPLE_WIFI_CANCEL[] = "IDS_MSG_SIMPLE_WIFI_CANCEL";
inline constexpr char IDS_MSG_SOFTWARE_UPDATE_INFO1[] = "IDS_MSG_SOFTWARE_UPDATE_INFO1";
inline constexpr char IDS_MSG_SOFTWARE_UPDATE_INFO2[] = "IDS_MSG_SOFTWARE_UPDATE_INFO2";
inline constexpr char IDS_MSG_SOFTWARE_UPDATE_TITLE[] = "IDS_MSG_SOFTWARE_UPDATE_TITLE";
inline constexpr char IDS_MSG_USB_CONNECT_DIFF_BRACKEN_ERROR_TITLE[] =
    "IDS_MSG_USB_CONNECT_DIFF_BRACKEN_ERROR_TITLE";
inline constexpr char IDS_MSG_USB_CONNECT_ERROR_HOW2SOLVE[] = "IDS_MSG_USB_CONNECT_ERROR_HOW2SOLVE";
inline constexpr char IDS_MSG_USB_CONNECT_ERROR_INFO[] = "IDS_MSG_USB_CONNECT_ERROR_INFO";
// IDS_TITLE_USB_CONFIRM_FINAL_ERROR_INFO1 holds the same value, so this text serves as a title
// under one name and as an information line under the other. It should read properly in both
// roles.
inline constexpr char IDS_MSG_USB_CONNECT_ERROR_TITLE[] = "IDS_MSG_USB_CONNECT_ERROR_TITLE";
inline constexpr char IDS_MSG_USB_CONNECT_OTHER_ERROR[] = "IDS_MSG_USB_CONNECT_OTHER_ERROR";
inline constexpr char IDS_MSG_USB_DIFFERENT_BRACKEN_RESEARCH[] = "IDS_MSG_USB_DIFFERENT_BRACKEN_RESEARCH";
inline constexpr char IDS_MSG_USB_DIFFERENT_BRACKEN_SELECT[] = "IDS_MSG_USB_DIFFERENT_BRACKEN_SELECT";
inline constexpr char IDS_MSG_USB_DIFFERENT_SCANNER_CONNECT[] = "IDS_MSG_USB_DIFFERENT_SCANNER_CONNECT";
inline constexpr char IDS_MSG_USB_DIFFERENT_SCANNER_CONNECT_TXT[] =
    "IDS_MSG_USB_DIFFERENT_SCANNER_CONNECT_TXT";
inline constexpr char IDS_MSG_USB_MUTIL_DEVICES[] = "IDS_MSG_USB_MUTIL_DEVICES";
inline constexpr char IDS_MSG_USB_NOT_CONNECTED[] = "IDS_MSG_USB_NOT_CONNECTED";
inline constexpr char IDS_MSG_USERID_PASSWORD_WRONG[] = "IDS_MSG_USERID_PASSWORD_WRONG";
inline constexpr char IDS_MSG_WIFI_UNUSED_CONTENT1[] = "IDS_MSG_WIFI_UNUSED_CONTENT1";
inline constexpr char IDS_MSG_WIFI_UNUSED_CONTENT2[] = "IDS_MSG_WIFI_UNUSED_CONTENT2";
inline constexpr char IDS_MSG_WIFI_UNUSED_TITLE[] = "IDS_MSG_WIFI_UNUSED_TITLE";
inline constexpr char IDS_MSG_WIZARD_CANCEL[] = "IDS_MSG_WIZARD_CANCEL";
inline constexpr char IDS_MSG_WIZARD_CANCEL_TXT[] = "IDS_MSG_WIZARD_CANCEL_TXT";
inline constexpr char IDS_MSG_WIZARD_FIRST_CANCEL[] = "IDS_MSG_WIZARD_FIRST_CANCEL";
inline constexpr char IDS_NETWORK_CONNECTION_REQUIRED_WATCH_VIDEO[] =
    "IDS_NETWORK_CONNECTION_REQUIRED_WATCH_VIDEO";
inline constexpr char IDS_OPEN_FEED_COVER_INITIAL_SETTINGS[] = "IDS_OPEN_FEED_COVER_INITIAL_SETTINGS";
// The plain key and the KESTREL and PLOVER variants after it are three separate texts. The suffix
// is merely part of the key, so the calling page has to choose the variant; nothing in this table
// selects it from a device type.
inline constexpr char IDS_OPEN_FEED_COVER_TURNON_POWER[] = "IDS_OPEN_FEED_COVER_TURNON_POWER";
inline constexpr char IDS_OPEN_FEED_COVER_TURNON_POWER_KESTREL[] = "IDS_OPEN_FEED_COVER_TURNON_POWER_KESTREL";
inline constexpr char IDS_OPEN_FEED_COVER_TURNON_POWER_PLOVER[] = "IDS_OPEN_FEED_COVER_TURNON_POWER_PLOVER";
inline constexpr char IDS_PLEASE_SELECT_CONNECT_METHOD[] = "IDS_PLEASE_SELECT_CONNECT_METHOD";
inline constexpr char IDS_PLOVER_TXT_WIFI_CONNECT[] = "IDS_PLOVER_TXT_WIFI_CONNECT";
inline constexpr char IDS_PLOVER_WIFI_CONNECT_PLACE[] = "IDS_PLOVER_WIFI_CONNECT_PLACE";
inline constexpr char IDS_PROFILE_CHANGE_THE_PROFILE_SYNCHRONIZATION_SETTINGS[] =
    "IDS_PROFILE_CHANGE_THE_PROFILE_SYNCHRONIZATION_SETTINGS";
inline constexpr char IDS_PROFILE_CHANGE_THE_PROFILE_SYNCHRONIZATION_SETTINGS_TAMARACK_L[] =
    "IDS_PROFILE_CHANGE_THE_PROFILE_SYNCHRONIZATION_SETTINGS_TAMARACK_L";
inline constexpr char IDS_PROFILE_IMPEXP_LABEL_IMPFDEVICE[] = "IDS_PROFILE_IMPEXP_LABEL_IMPFDEVICE";
inline constexpr char IDS_PROFILE_IMPFDEVICE_LABEL_EXPLANATION[] = "IDS_PROFILE_IMPFDEVICE_LABEL_EXPLANATION";
inline constexpr char IDS_PROFILE_IMPFDEVICE_LABEL_FROMDEVICE[] = "IDS_PROFILE_IMPFDEVICE_LABEL_FROMDEVICE";
inline constexpr char IDS_PROFILE_IMPFDEVICE_PLACEHOLD[] = "IDS_PROFILE_IMPFDEVICE_PLACEHOLD";
inline constexpr char IDS_PROFILE_IMPORT[] = "IDS_PROFILE_IMPORT";
inline constexpr char IDS_PROFILE_IMPORT_PROFILE_MESSAGE[] = "IDS_PROFILE_IMPORT_PROFILE_MESSAGE";
// The "_TAMARACK_L" ending marks a second text for the same message, as it does for the
// synchronisation settings above. An edit to the plain text does not reach the variant.
inline constexpr char IDS_PROFILE_IMPORT_PROFILE_MESSAGE_TAMARACK_L[] =
    "IDS_PROFILE_IMPORT_PROFILE_MESSAGE_TAMARACK_L";
inline constexpr char IDS_PROFILE_IMP_MSG_IMPORT[] = "IDS_PROFILE_IMP_MSG_IMPORT";
inline constexpr char IDS_PROFILE_OVER_LIMIT[] = "IDS_PROFILE_OVER_LIMIT";
inline constexpr char IDS_PROGRESS_MSG[] = "IDS_PROGRESS_MSG";
inline constexpr char IDS_QUVINDRA_CONNECT_WIFI[] = "IDS_QUVINDRA_CONNECT_WIFI";
inline constexpr char IDS_QUVINDRA_INITIAL_SETTINGS_REQUIRED[] = "IDS_QUVINDRA_INITIAL_SETTINGS_REQUIRED";
inline constexpr char IDS_QUVINDRA_INITIAL_SETTING_REQUIRED_INFO[] =
    "IDS_QUVINDRA_INITIAL_SETTING_REQUIRED_INFO";
inline constexpr char IDS_RED_AUTHEN_ERROR_CONTENT[] = "IDS_RED_AUTHEN_ERROR_CONTENT";
inline constexpr char IDS_RED_AUTHEN_ERROR_CONTENT_PLOVER[] = "IDS_RED_AUTHEN_ERROR_CONTENT_PLOVER";
inline constexpr char IDS_RED_DISPLAY_MODE_SELECT[] = "IDS_RED_DISPLAY_MODE_SELECT";
inline constexpr char IDS_RED_FAILED_TITLE_IP[] = "IDS_RED_FAILED_TITLE_IP";
inline constexpr char IDS_RED_NORMAL_SELECT_MSG[] = "IDS_RED_NORMAL_SELECT_MSG";
inline constexpr char IDS_RED_RADIO_BTN_NORMAL_CONTENT[] = "IDS_RED_RADIO_BTN_NORMAL_CONTENT";
inline constexpr char IDS_RED_RADIO_BTN_NORMAL_TITLE[] = "IDS_RED_RADIO_BTN_NORMAL_TITLE";
// The AFTER and NOW contents are separate keys that share one title key,
// IDS_RED_RADIO_BTN_PROVICY_TITLE. A page can thus exchange the description while the title stays
// the same.
inline constexpr char IDS_RED_RADIO_BTN_PROVICY_CONTENT_AFTER[] = "IDS_RED_RADIO_BTN_PROVICY_CONTENT_AFTER";
inline constexpr char IDS_RED_RADIO_BTN_PROVICY_CONTENT_NOW[] = "IDS_RED_RADIO_BTN_PROVICY_CONTENT_NOW";
inline constexpr char IDS_RED_RADIO_BTN_PROVICY_TITLE[] = "IDS_RED_RADIO_BTN_PROVICY_TITLE";
inline constexpr char IDS_RED_RLUE_CONTENT_HARRIER_INFO[] = "IDS_RED_RLUE_CONTENT_HARRIER_INFO";
inline constexpr char IDS_RED_RLUE_CONTENT_PLOVER_INFO[] = "IDS_RED_RLUE_CONTENT_PLOVER_INFO";
inline constexpr char IDS_RED_SET_ERROR_CONTENT[] = "IDS_RED_SET_ERROR_CONTENT";
inline constexpr char IDS_RED_SET_ERROR_TITLE[] = "IDS_RED_SET_ERROR_TITLE";
// The key says "DISPALY", while the related Topic is RED_TOGGLE_DISPLAY_PROFILE. The two are used
// in different lookups and need not match, but each has to keep its own spelling.
inline constexpr char IDS_RED_TOGGLE_DISPALY_PROFILE_LINK[] = "IDS_RED_TOGGLE_DISPALY_PROFILE_LINK";
inline constexpr char IDS_RED_TOGGLE_DISPALY_PROFILE_TITLE[] = "IDS_RED_TOGGLE_DISPALY_PROFILE_TITLE";
inline constexpr char IDS_RED_TOUCH_PANEL_PROFILE_SELECT[] = "IDS_RED_TOUCH_PANEL_PROFILE_SELECT";
inline constexpr char IDS_SEARCH_FOR_QUVINDRA_TO_BELOW_AND_PROCESS[] =
    "IDS_SEARCH_FOR_QUVINDRA_TO_BELOW_AND_PROCESS";
inline constexpr char IDS_SETTING_USER_ACCOUNT_NAME_EX[] = "IDS_SETTING_USER_ACCOUNT_NAME_EX";
inline constexpr char IDS_SETTING_USER_ACCOUNT_PSW_EX[] = "IDS_SETTING_USER_ACCOUNT_PSW_EX";
inline constexpr char IDS_SETTING_USER_INVALID_ACCOUNT[] = "IDS_SETTING_USER_INVALID_ACCOUNT";
inline constexpr char IDS_SETUP_STARTS_AUTOMATICALLY[] = "IDS_SETUP_STARTS_AUTOMATICALLY";
inline constexpr char IDS_SETWFI_SAFETY[] = "IDS_SETWFI_SAFETY";
inline constexpr char IDS_SOCIAL_LOGIN_FAILED[] = "IDS_SOCIAL_LOGIN_FAILED";
inline constexpr char IDS_SOCIAL_PLEASE_USE_BROSWER[] = "IDS_SOCIAL_PLEASE_USE_BROSWER";
inline constexpr char IDS_SUBTITLE_STARTUPMODE[] = "IDS_SUBTITLE_STARTUPMODE";
inline constexpr char IDS_TAMARACK_VIDEO_PLAY[] = "IDS_TAMARACK_VIDEO_PLAY";
inline constexpr char IDS_TEXT_MODEL_NAME[] = "IDS_TEXT_MODEL_NAME";
inline constexpr char IDS_TITIE_EXTENSION[] = "IDS_TITIE_EXTENSION";
inline constexpr char IDS_TITLE_APP_AUTO_CLOSE[] = "IDS_TITLE_APP_AUTO_CLOSE";
inline constexpr char IDS_TITLE_BTNINFO_USE_USB[] = "IDS_TITLE_BTNINFO_USE_USB";
inline constexpr char IDS_TITLE_CALL_TECHNICAL_SUPPORT[] = "IDS_TITLE_CALL_TECHNICAL_SUPPORT";
inline constexpr char IDS_TITLE_COMPLETE_AUTOSCAN[] = "IDS_TITLE_COMPLETE_AUTOSCAN";
inline constexpr char IDS_TITLE_COMPLETE_USE[] = "IDS_TITLE_COMPLETE_USE";
inline constexpr char IDS_TITLE_CONNECT_STATUS[] = "IDS_TITLE_CONNECT_STATUS";
inline constexpr char IDS_TITLE_CONNECT_SUCCESS_INFO[] = "IDS_TITLE_CONNECT_SUCCESS_INFO";
inline constexpr char IDS_TITLE_CONNECT_WITH_QUVINDRA[] = "IDS_TITLE_CONNECT_WITH_QUVINDRA";
inline constexpr char IDS_TITLE_DATA_MANAGE[] = "IDS_TITLE_DATA_MANAGE";
inline constexpr char IDS_TITLE_DATA_MANAGE_PLOVER[] = "IDS_TITLE_DATA_MANAGE_PLOVER";
inline constexpr char IDS_TITLE_DAZU_ICON_INFO[] = "IDS_TITLE_DAZU_ICON_INFO";
inline constexpr char IDS_TITLE_DEVICE_SELECT[] = "IDS_TITLE_DEVICE_SELECT";
inline constexpr char IDS_TITLE_DEVICE_USB_CABLE_REMOVE[] = "IDS_TITLE_DEVICE_USB_CABLE_REMOVE";
inline constexpr char IDS_TITLE_DLG_CANCEL_WIFI_SETTING[] = "IDS_TITLE_DLG_CANCEL_WIFI_SETTING";
inline constexpr char IDS_TITLE_DLG_CANCEL_WIFI_SETTING_INFO[] = "IDS_TITLE_DLG_CANCEL_WIFI_SETTING_INFO";
inline constexpr char IDS_TITLE_DLG_DEVICE_POWER_NOT_ON[] = "IDS_TITLE_DLG_DEVICE_POWER_NOT_ON";
inline constexpr char IDS_TITLE_DLG_ENABLE_WECHAT_PROFILE[] = "IDS_TITLE_DLG_ENABLE_WECHAT_PROFILE";
inline constexpr char IDS_TITLE_DLG_ENABLE_WECHAT_PROFILE_ERROR[] =
    "IDS_TITLE_DLG_ENABLE_WECHAT_PROFILE_ERROR";
inline constexpr char IDS_TITLE_DLG_WIFI_ACCOUNT_SETTING[] = "IDS_TITLE_DLG_WIFI_ACCOUNT_SETTING";
inline constexpr char IDS_TITLE_DLG_WIFI_CHINA_SETTING[] = "IDS_TITLE_DLG_WIFI_CHINA_SETTING";
inline constexpr char IDS_TITLE_DLG_WIFI_SETTING[] = "IDS_TITLE_DLG_WIFI_SETTING";
inline constexpr char IDS_TITLE_ERROR_WIFI_SET[] = "IDS_TITLE_ERROR_WIFI_SET";
inline constexpr char IDS_TITLE_IP_ADDRESS_SET[] = "IDS_TITLE_IP_ADDRESS_SET";
// One of three texts for the same step, ending in BRACKEN, OLD_DEVICES and TAMARACK. There is no
// unsuffixed key in this table, so a page must pick one of them for whichever scanner is being set
// up.
inline constexpr char IDS_TITLE_LET_US_USE_ACTION_BRACKEN[] = "IDS_TITLE_LET_US_USE_ACTION_BRACKEN";
inline constexpr char IDS_TITLE_LET_US_USE_ACTION_OLD_DEVICES[] = "IDS_TITLE_LET_US_USE_ACTION_OLD_DEVICES";
inline constexpr char IDS_TITLE_LET_US_USE_ACTION_TAMARACK[] = "IDS_TITLE_LET_US_USE_ACTION_TAMARACK";
inline constexpr char IDS_TITLE_LINK_IP_ADDRESS[] = "IDS_TITLE_LINK_IP_ADDRESS";
inline constexpr char IDS_TITLE_NETWORK_ERROR_INFO[] = "IDS_TITLE_NETWORK_ERROR_INFO";
inline constexpr char IDS_TITLE_NETWORK_NAME[] = "IDS_TITLE_NETWORK_NAME";
inline constexpr char IDS_TITLE_NETWORK_PC_SSID[] = "IDS_TITLE_NETWORK_PC_SSID";
inline constexpr char IDS_TITLE_QUVINDRA_NETWORK_PINGING[] = "IDS_TITLE_QUVINDRA_NETWORK_PINGING";
inline constexpr char IDS_TITLE_QUVINDRA_NETWORK_PINGING_INFO[] = "IDS_TITLE_QUVINDRA_NETWORK_PINGING_INFO";
inline constexpr char IDS_TITLE_QUVINDRA_WIFI_STATUS[] = "IDS_TITLE_QUVINDRA_WIFI_STATUS";
inline constexpr char IDS_TITLE_SECOND[] = "IDS_TITLE_SECOND";
inline constexpr char IDS_TITLE_SELECT_CONNECT_TYPE[] = "IDS_TITLE_SELECT_CONNECT_TYPE";
inline constexpr char IDS_TITLE_STARTUPMODE[] = "IDS_TITLE_STARTUPMODE";
inline constexpr char IDS_TITLE_TXTRADIOFAST[] = "IDS_TITLE_TXTRADIOFAST";
inline constexpr char IDS_TITLE_TXTRADIONORMAL[] = "IDS_TITLE_TXTRADIONORMAL";
inline constexpr char IDS_TITLE_USB_CABLE_CONNECT[] = "IDS_TITLE_USB_CABLE_CONNECT";
inline constexpr char IDS_TITLE_USB_CABLE_CONNECTING[] = "IDS_TITLE_USB_CABLE_CONNECTING";
inline constexpr char IDS_TITLE_USB_CABLE_DISCONNECT[] = "IDS_TITLE_USB_CABLE_DISCONNECT";
inline constexpr char IDS_TITLE_USB_CABLE_DISCONNECT_INFO[] = "IDS_TITLE_USB_CABLE_DISCONNECT_INFO";
// Unlike the bare FINAL_ERROR constant and its INFO1, this one and INFO2 are true keys with texts
// of their own. They can be reworded without touching messages elsewhere.
inline constexpr char IDS_TITLE_USB_CONFIRM_FINAL_ERROR_HINT[] = "IDS_TITLE_USB_CONFIRM_FINAL_ERROR_HINT";
inline constexpr char IDS_TITLE_USB_CONFIRM_FINAL_ERROR_INFO2[] = "IDS_TITLE_USB_CONFIRM_FINAL_ERROR_INFO2";
inline constexpr char IDS_TITLE_USB_CONFIRM_INFO_RETRY[] = "IDS_TITLE_USB_CONFIRM_INFO_RETRY";
// The three steps are separate entries with their number in the key. A page that shows them has to
// put them in order itself, and inserting a step means renumbering the keys or adding another one.
inline constexpr char IDS_TITLE_USB_CONFIRM_INFO_STEP1[] = "IDS_TITLE_USB_CONFIRM_INFO_STEP1";
inline constexpr char IDS_TITLE_USB_CONFIRM_INFO_STEP2[] = "IDS_TITLE_USB_CONFIRM_INFO_STEP2";
inline constexpr char IDS_TITLE_USB_CONFIRM_INFO_STEP3[] = "IDS_TITLE_USB_CONFIRM_INFO_STEP3";
inline constexpr char IDS_TITLE_USB_CONNECT_WITH_PC[] = "IDS_TITLE_USB_CONNECT_WITH_PC";
inline constexpr char IDS_TITLE_VIDEO_TUTORIAL[] = "IDS_TITLE_VIDEO_TUTORIAL";
inline constexpr char IDS_TITLE_WAITTING_INFO1[] = "IDS_TITLE_WAITTING_INFO1";
inline constexpr char IDS_TITLE_WAITTING_INFO2[] = "IDS_TITLE_WAITTING_INFO2";
inline constexpr char IDS_TITLE_WARNING_CANNOT_OPEN[] = "IDS_TITLE_WARNING_CANNOT_OPEN";
inline constexpr char IDS_TITLE_WARNING_ENVIRONMENT[] = "IDS_TITLE_WARNING_ENVIRONMENT";
// Written "WATTING", as are the two keys after it, whereas the keys just above with INFO1 and
// INFO2 have "WAITTING". A common prefix would therefore cover only part of the waiting texts.
inline constexpr char IDS_TITLE_WATTING_CONNECT_COMFIRM_INFO[] = "IDS_TITLE_WATTING_CONNECT_COMFIRM_INFO";
inline constexpr char IDS_TITLE_WATTING_CONNECT_INFO[] = "IDS_TITLE_WATTING_CONNECT_INFO";
inline constexpr char IDS_TITLE_WATTING_WIFI_CONNECT_INFO[] = "IDS_TITLE_WATTING_WIFI_CONNECT_INFO";
inline constexpr char IDS_TITLE_WIFI_CONNECT_COMFIRM[] = "IDS_TITLE_WIFI_CONNECT_COMFIRM";
inline constexpr char IDS_TITLE_WIFI_CONNECT_SETTING[] = "IDS_TITLE_WIFI_CONNECT_SETTING";
inline constexpr char IDS_TITLE_WIFI_CONNECT_SUCCESS[] = "IDS_TITLE_WIFI_CONNECT_SUCCESS";
inline constexpr char IDS_TITLE_WIFI_LOGIN_PASSWORD[] = "IDS_TITLE_WIFI_LOGIN_PASSWORD";
inline constexpr char IDS_TITLE_WIFI_LOGIN_SHOW_PASSWORD[] = "IDS_TITLE_WIFI_LOGIN_SHOW_PASSWORD";
inline constexpr char IDS_TITLE_WIFI_LOGIN_TITLE[] = "IDS_TITLE_WIFI_LOGIN_TITLE";
inline constexpr char IDS_TITLE_WIFI_LOGIN_USER[] = "IDS_TITLE_WIFI_LOGIN_USER";
inline constexpr char IDS_TOUCH_PANEL_SETTING_SCREEN_INFO[] = "IDS_TOUCH_PANEL_SETTING_SCREEN_INFO";
inline constexpr char IDS_TXT_ADF[] = "IDS_TXT_ADF";
inline constexpr char IDS_TXT_ADVANCES_TOUCH_PANEL[] = "IDS_TXT_ADVANCES_TOUCH_PANEL";
inline constexpr char IDS_TXT_APCOMPLETED_AFTER_OPERATE_PANLE[] = "IDS_TXT_APCOMPLETED_AFTER_OPERATE_PANLE";
inline constexpr char IDS_TXT_CHECK_STATUS_TOUCH_PANEL[] = "IDS_TXT_CHECK_STATUS_TOUCH_PANEL";
inline constexpr char IDS_TXT_CHECK_THE_SCANER_NAME[] = "IDS_TXT_CHECK_THE_SCANER_NAME";
inline constexpr char IDS_TXT_CHOOSE_FROM_PANEL_DISPLAY[] = "IDS_TXT_CHOOSE_FROM_PANEL_DISPLAY";
inline constexpr char IDS_TXT_CLICK_HERE_IF_CONNOT_COMPLETE[] = "IDS_TXT_CLICK_HERE_IF_CONNOT_COMPLETE";
inline constexpr char IDS_TXT_CLICK_HERE_IF_NONE_OF_ITEMS_DISPLAY[] =
    "IDS_TXT_CLICK_HERE_IF_NONE_OF_ITEMS_DISPLAY";
inline constexpr char IDS_TXT_COMPLETE_AND_DISPLAY_SERTTINGS[] = "IDS_TXT_COMPLETE_AND_DISPLAY_SERTTINGS";
inline constexpr char IDS_TXT_COMPUTER_NOT_CONNECTED_TO_WIFI[] = "IDS_TXT_COMPUTER_NOT_CONNECTED_TO_WIFI";
inline constexpr char IDS_TXT_CONFIGURE_NETWOOK_PLEASE_PROCEED[] = "IDS_TXT_CONFIGURE_NETWOOK_PLEASE_PROCEED";
inline constexpr char IDS_TXT_CONFIGURE_SETTINGS_ON_PANEL[] = "IDS_TXT_CONFIGURE_SETTINGS_ON_PANEL";
inline constexpr char IDS_TXT_CONNECTUSB_SET_ACCESSPOINT[] = "IDS_TXT_CONNECTUSB_SET_ACCESSPOINT";
inline constexpr char IDS_TXT_CONNECT_TO_ACCESS_POINT[] = "IDS_TXT_CONNECT_TO_ACCESS_POINT";
inline constexpr char IDS_TXT_DISPLAY_QUVINDRA_DAZU_SCREEN[] = "IDS_TXT_DISPLAY_QUVINDRA_DAZU_SCREEN";
inline constexpr char IDS_TXT_GET_SSID_FAILED[] = "IDS_TXT_GET_SSID_FAILED";
// getPcSsid() says "-" alike for a missing Wi-Fi interface, a radio that is off and a network not
// joined. Its answer alone thus cannot decide between this text and IDS_TXT_GET_SSID_FAILED;
// getCurrentWLANState() adds whether the first interface is powered on.
inline constexpr char IDS_TXT_GET_SSID_FAILED_FOR_WIFIERROR[] = "IDS_TXT_GET_SSID_FAILED_FOR_WIFIERROR";
inline constexpr char IDS_TXT_HAWTHORN_JAM[] = "IDS_TXT_HAWTHORN_JAM";
inline constexpr char IDS_TXT_MOVES_THE_TOUCH_PANEL_FORWORD[] = "IDS_TXT_MOVES_THE_TOUCH_PANEL_FORWORD";
inline constexpr char IDS_TXT_MOVE_THE_TOUCH_PANEL[] = "IDS_TXT_MOVE_THE_TOUCH_PANEL";
inline constexpr char IDS_TXT_OPEN_ADF_PAPER_CHUTE[] = "IDS_TXT_OPEN_ADF_PAPER_CHUTE";
inline constexpr char IDS_TXT_OPEN_PAPER_COVER_PLATEN_QUVINDRA[] = "IDS_TXT_OPEN_PAPER_COVER_PLATEN_QUVINDRA";
inline constexpr char IDS_TXT_OPERATE_AND_CONFIRM_SUCCESSFUL[] = "IDS_TXT_OPERATE_AND_CONFIRM_SUCCESSFUL";
inline constexpr char IDS_TXT_PLOVER_ANIME_ONE[] = "IDS_TXT_PLOVER_ANIME_ONE";
// THREE comes before TWO because the list is in character order. The order of the lines is not the
// order of the pictures' texts, so the sequence must be taken from the number word in the key.
inline constexpr char IDS_TXT_PLOVER_ANIME_THREE[] = "IDS_TXT_PLOVER_ANIME_THREE";
inline constexpr char IDS_TXT_PLOVER_ANIME_TWO[] = "IDS_TXT_PLOVER_ANIME_TWO";
inline constexpr char IDS_TXT_PLOVER_BRACKENSELECTVIEW_SUBTITIE[] =
    "IDS_TXT_PLOVER_BRACKENSELECTVIEW_SUBTITIE";
inline constexpr char IDS_TXT_PLOVER_CHANGE_MODE[] = "IDS_TXT_PLOVER_CHANGE_MODE";
inline constexpr char IDS_TXT_PRESS_NEXT_BELOW[] = "IDS_TXT_PRESS_NEXT_BELOW";
inline constexpr char IDS_TXT_PRESS_THE_NEXT_BUTTON[] = "IDS_TXT_PRESS_THE_NEXT_BUTTON";
inline constexpr char IDS_TXT_PRESS_WI_FI_SETTINGS[] = "IDS_TXT_PRESS_WI_FI_SETTINGS";
inline constexpr char IDS_TXT_PRESS_WI_FI_SETTINGS_MODE[] = "IDS_TXT_PRESS_WI_FI_SETTINGS_MODE";
inline constexpr char IDS_TXT_RETURN[] = "IDS_TXT_RETURN";
inline constexpr char IDS_TXT_SELECT_AP_PRESS_ARROW[] = "IDS_TXT_SELECT_AP_PRESS_ARROW";
inline constexpr char IDS_TXT_SELECT_COMPUTER_AND_PROCEED[] = "IDS_TXT_SELECT_COMPUTER_AND_PROCEED";
inline constexpr char IDS_TXT_SELECT_INFO_SET_METHOD[] = "IDS_TXT_SELECT_INFO_SET_METHOD";
inline constexpr char IDS_TXT_SELECT_LANGUAGE_AND_PROCEED[] = "IDS_TXT_SELECT_LANGUAGE_AND_PROCEED";
inline constexpr char IDS_TXT_SELECT_STARTUPMODE_AND_PROCEED[] = "IDS_TXT_SELECT_STARTUPMODE_AND_PROCEED";
inline constexpr char IDS_TXT_SELECT_THE_CONNECTION_INFORMATION[] =
    "IDS_TXT_SELECT_THE_CONNECTION_INFORMATION";
inline constexpr char IDS_TXT_SELECT_WIFI_AND_PROCEED[] = "IDS_TXT_SELECT_WIFI_AND_PROCEED";
inline constexpr char IDS_TXT_SELECT_YES_PRESS_ARROW[] = "IDS_TXT_SELECT_YES_PRESS_ARROW";
inline constexpr char IDS_TXT_SETTINGERROR_FIRMUPDATE_INTNETERROR4ARABIC[] =
    "IDS_TXT_SETTINGERROR_FIRMUPDATE_INTNETERROR4ARABIC";
inline constexpr char IDS_TXT_STOPPING_UPDATING[] = "IDS_TXT_STOPPING_UPDATING";
inline constexpr char IDS_TXT_THOUGH_AP_CONNECTED_TO_WIFI[] = "IDS_TXT_THOUGH_AP_CONNECTED_TO_WIFI";
inline constexpr char IDS_TXT_TXTACTION_SUBTITLE[] = "IDS_TXT_TXTACTION_SUBTITLE";
inline constexpr char IDS_TXT_USB_CONNECTION_WILL_START[] = "IDS_TXT_USB_CONNECTION_WILL_START";
inline constexpr char IDS_TXT_WARNING_PROCEED_USB_CABLE[] = "IDS_TXT_WARNING_PROCEED_USB_CABLE";
inline constexpr char IDS_TXT_WIFI_OFF[] = "IDS_TXT_WIFI_OFF";
inline constexpr char IDS_TXT_WIFI_ON[] = "IDS_TXT_WIFI_ON";
inline constexpr char IDS_USB_CONNECT[] = "IDS_USB_CONNECT";
inline constexpr char IDS_USB_CONNECT_ERROR_TITLE[] = "IDS_USB_CONNECT_ERROR_TITLE";
// Spelled "EROOR" in the key, while IDS_USB_CONNECT_ERROR_TITLE above it has "ERROR". A search for
// "ERROR" misses this entry, which matters when texts are collected by pattern.
inline constexpr char IDS_USB_OTHER_EROOR_TXTINFO[] = "IDS_USB_OTHER_EROOR_TXTINFO";
inline constexpr char IDS_USE_THE_TOUCH_PANEL[] = "IDS_USE_THE_TOUCH_PANEL";
inline constexpr char IDS_VIDEO_AUDIO[] = "IDS_VIDEO_AUDIO";
inline constexpr char IDS_WIFI_CONNECT[] = "IDS_WIFI_CONNECT";
inline constexpr char IDS_WIFI_OTHER_ERROR_MESSAGE_TXT[] = "IDS_WIFI_OTHER_ERROR_MESSAGE_TXT";
inline constexpr char IDS_WINDOW_TITLE_DAZU[] = "IDS_WINDOW_TITLE_DAZU";
inline constexpr char IDS_WINDOW_TITLE_SETUP[] = "IDS_WINDOW_TITLE_SETUP";

// Whether `version` orders before `threshold` in plain character order (no locale, no options).
inline bool firmwareOrdersBefore(const QString& version, const QString& threshold) {
    // A negative result means the version comes first. The comparison goes by character code, so
    // "0T12" against "0U00" is true, "0U00" against itself is false, and "0u00" is false because
    // small letters come after capitals. An empty version orders before a non-empty threshold, so
    // an unknown version counts as lacking the feature; a cut-off "0U" does so too. Length and
    // format are not checked, so a caller that must treat an unknown version differently has to
    // test for it first.
    return QString::compare(version, threshold, Qt::CaseSensitive) < 0;
}

} // namespace qv::wizard
