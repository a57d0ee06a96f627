#pragma once

// The tool's communication layer: the operations the pages run against the scanner, over USB or the
// network, each ending in a result code that the result-message table turns into what the user
// reads; with the checks run on the user's input before anything is sent.

#include "wifitool/QueltStatus.h"

#include <QString>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

class QueltComController;
class QueltTarget;
namespace qv::resident::scan {
class PingHelper;
}

class QueltCom {
public:
    using Status = std::shared_ptr<QueltStatus>;
    using StatusEx1 = std::shared_ptr<QueltStatusEx1>;
    using Target = std::shared_ptr<QueltTarget>;

    // The controller creates one and keeps it for the whole run.
    explicit QueltCom(QueltComController* controller);

    // The button key of every result message.
    static constexpr const char* kOkButtonKey = "00002-001";
    // Certificate files above this size are refused before they are sent.
    static constexpr int64_t kMaxCertFileBytes = 1024 * 1024;

    // --- input checks

    // A Wi-Fi key for its encryption type ("WEP", "TKIP", "AES", "AUTO"; any other accepts every
    // key): 0 acceptable, 1 wrong length, 2 a length that must be hexadecimal is not.
    static int check_SecKeyWithEncrypt(const QString& encryptType, const QString& key);

    // A dotted address to its number (an empty text is 0). False when a part is missing; *result
    // then holds the parts read so far.
    static bool ConvertToInt(uint32_t* result, const QString& ipv4);
    // The 32 bits of a number, the most significant first, as "0" and "1".
    static QString ToBitsStringFromInt(uint32_t value);
    // The lengths of the leading run of "1" (the network) and of the run of "0" after it (the hosts).
    static void getNetLen(int32_t* netLen, int32_t* hostLen, const QString& bits);
    // An address, mask and gateway set: 0 acceptable, 1 the address, 2 the mask, 3 the gateway.
    static int checkIpv4MoreWithIp(const QString& ip, const QString& subnet, const QString& gateway);

    // The file name of the certificate selected in the scanner's list of the kind the user handles
    // (QueltAppContext::theCertKind); null for other kinds or when none is selected.
    static QString GetCertFileName(int unused = 0);
    // Whether a certificate file's name ends with an extension allowed for the kind in force.
    static bool isAllowedFileType(const QString& path);
    static bool isFileExsisting(const QString& path);
    // Whether a certificate file holds from 1 byte to kMaxCertFileBytes.
    static bool isValidFilesize(const QString& path);

    // Whether WPS cannot be offered at the scanner's own access point (a hidden network name, or WEP
    // with open or shared authentication).
    static bool isSoftAPWPSImposible();

    // --- result messages

    // The message key (or, for the rows that show the code, the finished text), the button key and
    // the help identifier ("WST_MSG_..."; null when the row has no help) of a result code.
    static void setErrMsg(int64_t code, QString* message, QString* button, QString* helpId);
    // The direct-connection wording of the WPS registration at the scanner's access point: replaces
    // the three texts for its three codes and leaves them alone for every other code.
    static void setDCErrMsg(int64_t code, QString* message, QString* button, QString* helpId);
    // The result message of a code: its keys from setErrMsg as a critical alert with help; none
    // when the code has no message.
    static std::shared_ptr<QueltMessage> resultMessage(int64_t code);

    // --- operations. Each runs to its end on the calling thread (a worker: it may sleep and poll),
    // writes "Enter" first and ends in a status of its code, the result message of a failure and
    // the target it was given.

    // Re-reads the scanner after a change: the possession and configuration read when one is
    // pending (a Bracken-series scanner's device check is asked for up to 6 s first), else with
    // `getInfo` the station or access-point information.
    int64_t ifNeedDo_scn_Possession_Configfile_ex_WithIsNeedGetDeviceInfo(bool getInfo);

    // The controller's worker thread: tries once a second to take the USB scanner until it is
    // taken, fails for good, the user cancels (theComStartCancelFlag) or the controller stops it
    // (theComStartStop); reports the reason and the code through didStartSubmitRetryWithReason.
    void com_Start_SubmitRetry(Target target);
    // After a Wi-Fi mode switch: the mode and the matching information read, reported likewise.
    void com_Start_Switch_SubmitRetry(Target target);
    Status com_Start_forWizard(Target target);
    // Never carries a message: the controller maps the code.
    Status com_Start_forStandard(Target target);

    // The controller's device checks; no message, no target; the second code -1 unless stated.
    StatusEx1 com_Try_GetInfo_AndsStopRunLoop();
    StatusEx1 com_Try_GetInfo_And_PossessionCancel();
    StatusEx1 com_Try_InitDevice();
    StatusEx1 com_Try_GetDeviceInfo();
    StatusEx1 com_Try_SetWifiMode();
    StatusEx1 com_Try_GetProfileSaveMode(uint32_t* mode);
    StatusEx1 com_Try_setProfileSaveMode();
    StatusEx1 com_Try_GetWifiDisableMode(uint32_t* mode);
    // A Bracken-series scanner's device status with its possession, tried for up to 6 s.
    int64_t com_GetDeviceStatus();

    // Page operations.
    Status com_Prepare_Submit(Target target);
    Status com_Prepare_Abort(Target target);
    Status com_ChangeWifiModeToAP(Target target);
    Status com_GetInfo_Submit(Target target);
    Status com_WaitAndGetInfo_Submit(Target target);
    Status com_Possession(Target target);
    Status com_Possession_Cancel(Target target);
    Status com_SimpleWait(Target target);
    // Whether the scanner answers at QueltAppContext::theIPaddress4ICMP (four numbers only), in a
    // second round when the first got no answer; the answer lands in theIsGetICMPresponse, the
    // status is always 0 without a message.
    Status com_Ping(Target target);
    // The ICMP helper of the ping (tests); none restores the socket's.
    using PingHelperFactory = std::function<std::unique_ptr<qv::resident::scan::PingHelper>()>;
    static void setPingHelperFactory(PingHelperFactory factory);

    // --- Wi-Fi network submissions

    // Registration by WPS, push button or PIN: function number 0 registers the scanner as a station,
    // 1 registers a device at the scanner's own access point. The start is polled every 0.5 s for
    // at most theWpsTimeout_s seconds and 2 x theWpsTimeout_s polls (9 when either runs out);
    // theWpsCancelFlag cancels it at the scanner (5 when the cancel is not confirmed). Success
    // re-reads the scanner.
    Status com_WLAN_WPSPush(Target target, int32_t funcNo);
    Status com_WLAN_WPSPin(Target target, int32_t funcNo);
    // The access point chosen in theWLANApList with the key of theText1 (an IEEE 802.1X one when
    // the 802.1X input sheet started it).
    Status com_WLAN_SSID_Submit(Target target);
    // The network typed in by hand: name, security type, cipher and key in theText1 to theText4.
    Status com_WLAN_Manual_Submit(Target target);
    // An IEEE 802.1X setting: the method chosen by the label in theText5, identity, password and
    // anonymous identity in theText6 to theText8, the server-certificate check in theNSInt1 and the
    // client certificate's index in theNSInt3.
    Status com_WLAN_8021X_Submit(Target target, const QString& ssid, const QString& secType,
                                 const QString& encType, const QString& secKey, bool isManual);
    // The manual setting, then, when it went through, the DHCP check; always code 0 without a
    // message, with the target of the last step.
    Status com_WLAN_Submit_And_DHCP_Check(Target target);
    // The page after a successful setting, by the scanner's DHCP state: the wait for an address
    // (target 26 of the Wi-Fi page), the proxy check's page, or target 13.
    Status com_DHCP_Check(Target target);
    // The proxy page (43) when this computer or the scanner uses a proxy, else the complete page
    // (46); the computer's proxy lands in thePCProxyInfo.
    Status com_Proxy_Check(Target target);
    // The address whose proxy the proxy check asks the system for: the settings file's
    // "ProxyCheckURL", else the suite's cloud service.
    static QString proxyCheckUrl();

    // --- address, proxy, mobile connection, diagnosis and restore

    // The IP address page: a fixed address (theText1 "0") with its mask and gateway, checked, and on
    // the Bracken and Hawthorn families the DNS servers given by hand (theText5 "1", theText6 and
    // theText7); else DHCP with the entries as typed. A DHCP scanner still without an address is
    // read again after theIPWait_s.
    Status com_IpAddr_Submit(Target target);
    Status com_Get_Proxy_Setting(Target target);
    // The proxy page: theText1 "1" uses the host theText2 on port theText3, with the user
    // theText5 and password theText6 when theText4 is "1"; otherwise no proxy (port 8080).
    Status com_Proxy_Submit(Target target);
    // The name mobile devices see (theText1), the password twice (theText2, theText3; none on the
    // Bracken and Hawthorn families), shown unless theText4 is "0", the port theText5 (" ": the
    // scanner's own).
    Status com_Mobile_Submit(Target target);
    // The Wi-Fi diagnosis: the status's code is the diagnosis result (kept in theDiagResultCode),
    // with the message of the call's or the re-read's failure.
    Status com_Diag_Submit(Target target);
    // The scanner's Wi-Fi settings back to their defaults, read again; a Robin that is an Auklet
    // gets its Auklet names back (110 when that fails).
    Status com_Restore_Submit(Target target);

    // The Auklet model: a serial number whose first three characters lie from "D2A" to "ZZZ".
    static bool isQuvindraAuklet(const QString& serialNo);
    // A name that begins with the Robin's model name with the Auklet's in its place; any other name
    // as it is.
    static QString changeToAUKLETAfRestore(const QString& name);

    // --- this computer's registration, certificates and the scanner's own access point

    // Registers this computer (thePCHostID and thePCHostID_Add) for direct connection; 255 when
    // either is missing, nothing sent.
    Status com_ReplaceHostID(Target target);
    Status com_GetHostID(Target target);
    // Both certificate lists; a time-out (1) is followed by a re-read whose code replaces it, with
    // the time-out's message kept.
    Status com_GetCertList(Target target);
    Status com_GetCertListAfterGetDevice(Target target);
    Status com_GetCertListAfterGetDevice_OnlyCLCertList(Target target);
    Status com_GetCertListAfterGetDevice_OnlyCACertList(Target target);
    Status com_GetCertListAfterGetDevice_common(Target target, uint32_t kind, bool isBoth);
    Status com_GetCertAndProfileAfterGetDevice(Target target);
    Status com_GetProfileInfo(Target target);
    Status com_GetCertDetail(Target target);
    // Whether one more certificate of theCertKind fits in the lists last read: code 1 with its
    // message when it does not.
    Status com_CanRegistereCertFile(Target target);
    // Checks theCertFilePath (name, type, presence, size), then uploads and registers it with
    // theCertPassword.
    Status com_RegisterCertFile(Target target);
    Status com_DeleteCertFile(Target target);
    Status com_Get_SoftAP_Setting(Target target);
    // The access point's name (theText1), security type (theText3), key (theText4), cipher
    // (theText5), stealth and key-display flags and channel (theNSInt1 to theNSInt3).
    Status com_WLAN_Manual_SoftAP_Submit(Target target);
    // The access point's address, mask, lease term and leased range (theText1 to theText5) and its
    // DHCP server (theNSInt1).
    Status com_IpAddr_SoftAP_Submit(Target target);
    Status com_WLAN_WPSPush_Submit(Target target);
    Status com_WLAN_WPSPin_Submit(Target target);
    // A device registers at the scanner's access point; the PIN of theText1 is checked and sent
    // from theText2.
    Status com_WLAN_AP_WPSPush_Submit(Target target);
    Status com_WLAN_AP_WPSPin_Submit(Target target);
    static QString com_GetDeviceName();
    static QString com_Get_UsbDeviceName();

    // --- stored profiles, Wi-Fi modes, roaming, encryption mode and authentication codes

    // Reads the mode, the information and the profiles and builds theProfileInfoList.
    Status com_InitProfileInfo(Target target);
    Status com_Profile_Setting(Target target);
    // Moves the profile of the network the scanner is on to the front; nothing is sent when it is
    // there already.
    Status com_Profile_Setting_Change(Target target);
    Status com_Profile_Reflect_Base(Target target);
    Status com_Profile_OnlyReflect(Target target);
    // Applies the profiles and waits for the scanner to join, reading it every 2 s for as many
    // reads as its profile count asks for (theConnectCancelFlag ends the wait).
    Status com_Profile_Reflect(Target target);
    Status com_Profile_Polling_AfterReflect(Target target);
    Status com_Profile_ForceExit(Target target);
    // Diagnoses the profile numbered theNSInt1; the diagnosis code lands in theDiagResultCode.
    Status com_Profile_Check(Target target);
    Status com_IpAddr_Check(Target target);
    Status com_Get_WifiMode(Target target);
    Status com_Get_DRC_Info(Target target);
    Status com_Startup_WifiMode(Target target);
    Status com_Startup_WifiMode_Setting(Target target);
    Status com_Check_ifNeedDo_scn_Possession(Target target);
    Status com_Another_GetInfo_Submit(Target target);
    Status com_Change_WifiMode_Submit(Target target);
    Status com_Check_FuncVersion_Submit(Target target);
    Status com_Possession_Configfile_ex(Target target);
    int64_t com_Init_Possession(const QString& ip, const QString& password, const QString& hostId,
                                double interval, int32_t count);
    int64_t com_StartSearchScanner(int32_t sendMode, const QString& ip, double interval, int32_t count,
                                   bool clearDeviceList);
    int64_t com_GetSearchScanner(QVariantList* found);
    int64_t com_CancelSearchScanner();
    // The language code of this computer's first preferred language, as the help pages name them.
    static QString com_Get_CurrentOSLanguage();
    // The same for a given language tag ("gsw-CH" is "de", "zh-Hant-TW" "zh-Hant"; one without a
    // match is itself).
    static QString languageCodeFor(const QString& preferred);
    Status com_Get_Roaming_And_ConFrequency_Setting(Target target);
    Status com_Roaming_And_ConFrequency_Submit(Target target);
    Status com_ConFrequencyAutoSetting(Target target);
    Status com_Startup_EncryptMode(Target target);
    Status com_Change_EncryptMode_Submit(Target target);
    // The stored code of a RED-mode scanner: 0 passed (or not RED), 1 none stored or refused, 2 no
    // serial number.
    int64_t com_Try_Check_Auth_Code();
    // 0 passed, 999 nothing stored to check; a refused code is removed from the list.
    int64_t com_Check_Auth_Code_ROBIN();
    int64_t com_Get_Auth_Code_Cancel();
    // Asks the scanner for a new code and waits up to 60 s for it (9 when it does not come), then
    // checks it; stopInitPossessionStatus stops the wait.
    int64_t com_Get_Auth_Code();
    int64_t createDeviceAfterGetAuthCode();
    // Whether the scanner's revision is not below `minimum` (YES when it cannot be read).
    bool checkIsRedFullFirmVersion(const QString& minimum);

    // --- the Plover's direct set-up without a cable

    // This computer's network into thePCWifiSetting: 0, or 1 no Wi-Fi device, 2 Wi-Fi off, 3 not
    // joined, 4 a security the scanner cannot take, 9 another failure.
    int32_t com_WLAN_Associated_Check();
    // A scanner's own set-up network name: "Plover#-" ten letters or digits "_TS_" ten more.
    static bool isPloverSetupSSid(const QString& ssid);
    // The passphrase of such a network, derived from its name (null when it cannot be).
    static QString getPswFromSSID(const QString& ssid);
    // The first step: joins the scanner's set-up network, finds the scanner at its set-up address
    // (or by broadcast) and takes it. Any failure after the join leaves the network.
    bool com_Init_Possession_PLOVERDRC();
    // The second step: hands this computer's network and its passphrase to the scanner, rejoins
    // that network, finds the scanner there and takes it again.
    bool com_Send_ApInfo_PLOVERDRC(const QString& password);

    // Settings of the set-up, with their defaults: the scanner's address on its set-up network
    // ("PloverSetupAddress", 192.168.0.1), the fixed set-up network's passphrase
    // ("PloverSetupPassphrase"), and the passes of the join (120), of the search at the address (11),
    // of the broadcast search (61) and of the rejoin (999) ("PloverJoinPasses",
    // "PloverAddressSearchPasses", "PloverBroadcastSearchPasses", "PloverRejoinPasses").
    static QString ploverSetupAddress();
    static QString ploverSetupPassphrase();
    static int64_t ploverPasses(const char* key);

    // The USB driver is started again by the next operation that needs it (tests).
    static void resetUsbDriverStartForTests();

private:
    Status pageStatus(int64_t code, const Target& target) const;
    // The scanner's station or access-point information read back after a setting.
    static int64_t readBack(bool withStartupMode);
    Status wpsRegistration(const char* title, Target target, int32_t funcNo, bool pin);
    // The network guard of the Wi-Fi settings: true when a setting was already sent over the
    // network during this visit of the page; otherwise the setting counts as sent.
    static bool networkSettingAlreadySent();
    Status settingResult(int64_t answer, bool countsAsRegistered, std::initializer_list<int64_t> reReadAfter,
                         const Target& target);
    void startUsbDriver();
    bool stopScanManager(const char* title, bool always);
    StatusEx1 tryWith(const char* title, const std::function<int64_t(int64_t*)>& run);

    QueltComController* m_app;
};
