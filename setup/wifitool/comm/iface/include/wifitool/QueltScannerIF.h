#pragma once

// The one point at which a request of the communication layer becomes a scanner exchange. Class
// operations only: each chooses USB or the network by the scanner in use
// (QueltAppContext::theConnectStatus), applies the time-out of the tool's settings for its kind of
// exchange, logs what it did with its own name as the title (keys and passwords only as '*') and
// answers a result code, 0 for success. With no scanner chosen an operation sends and logs
// nothing and answers 0; over USB with no scanner attached (and no prototype mode) it sends
// nothing and answers the refreshed last USB error. The operations run to their end on the
// calling thread, waits included, and read no cancel flag.

#include <QString>
#include <QVariantList>

#include <cstdint>

class QueltUSBProfileList;

class QueltScannerIF {
public:
    QueltScannerIF() = delete;

    // --- connection, possession and configuration

    // Refreshes the last USB error, whatever the connection.
    static void scn_Last_USBError();
    // Takes the USB scanner and reads its configuration (USB only, whatever the connection): the
    // functional and firmware versions, the station or access-point information, the start-up
    // mode and the authentication code of a RED-mode scanner. Waits while a Hawthorn scanner's
    // Wi-Fi switch is off (up to theUsbTimeout_s) and while the scanner switches its Wi-Fi mode
    // (up to the8021XAuthTimeout_s; the first possession of a run does not wait). A possession
    // that went through counts (theConnectStatus 1, theConnectCount + 1) whatever the reads gave.
    static int64_t scn_Possession_Configfile_ex();
    // The device-status read's possession of a Bracken-series scanner: possession, firmware and
    // functional versions, the wait for the Wi-Fi mode.
    static int64_t scn_Possession_Configfile_ex_ForBracken();
    // Possession, the Wi-Fi mode set back to 0, possession cancel (USB only).
    static int64_t scn_Set_WifiMode();
    static int64_t scn_Device_Info();
    // The network read, whatever the connection.
    static int64_t scn_Device_Info_PLOVER();
    static int64_t scn_AP_Info();

    // --- certificates (kinds: 0 client, 2 certificate authority)

    static int64_t scn_Certification_Info(uint32_t kind, uint32_t getInfo, const QString& fileName);
    // Kind 0 or both: the client list; then kind 2 or both, after a good first read: the
    // certificate-authority list. Any other kind without both reads nothing.
    static int64_t scn_Certificate_List(uint32_t kind, bool isBoth);
    static int64_t scn_CertificationFile_UploadAndRegisterForTamarack(const QString& path,
                                                                      const QString& fileId, int32_t kind,
                                                                      const QString& password);
    static int64_t scn_CertificationFile_Upload(const QString& path, const QString& fileId);
    static int64_t scn_Certification_Register(int32_t kind, const QString& fileId, const QString& password);
    static int64_t scn_Certificate_Delete(int32_t kind, const QString& fileName);

    // --- this computer's registration for direct connection

    // The host id and its additional information, 16 characters each (a shorter text sends what
    // it holds of each). Over USB the registered computers are cleared first; 128 counts as 0.
    static int64_t scn_WifiConnectPC_Register(const QString& hostIdInfo);
    static int64_t scn_WifiConnectPC_Delete(const QString& hostIdInfo);
    static int64_t scn_WifiConnectPC_Info();

    // --- WPS (kinds: 0 push button, 1 PIN, 2 cancel) and the station settings

    static int64_t scn_Wps_Send(int32_t kind, const QString& pin);
    static int64_t scn_Wps_Result(int32_t kind);
    static int64_t scn_Wifi_Setting(const QString& ssid, const QString& secType, const QString& encType,
                                    const QString& secKey);
    static int64_t scn_Wifi_Setting_8021X(const QString& ssid, const QString& secType, const QString& encType,
                                          const QString& secKey, const QString& eapType,
                                          const QString& phase2, const QString& userId,
                                          const QString& password, const QString& anonymous,
                                          const QString& clCertFilename, int32_t caCheck);
    static int64_t scn_IP_Setting(int32_t dhcp, const QString& ip, const QString& mask,
                                  const QString& gateway);
    static int64_t scn_Mobile_Setting(const QString& scanName, const QString& password, int32_t passwordDsp,
                                      int32_t port);
    // A diagnosis outcome (0x1000-0x1007, 11-15) lands in *diagCode and answers 0; any other
    // result stores -1 and is answered as it is.
    static int64_t scn_Wifi_Diagnostic(int32_t* diagCode);
    static int64_t scn_Setting_Init();
    static int64_t scn_Possession();
    static int64_t scn_Possession_Cancel();
    // Over USB whatever the connection and whether a scanner is attached.
    static int64_t scn_Unlock_Device();
    // The USB scanner's name for a Hawthorn scanner or a USB connection, else the network one's.
    static QString scn_GetDeviceName();
    // The USB driver's device name.
    static QString scn_Get_UsbDeviceName();

    // --- the scanner's own access point. Exchanges after which the scanner may drop the network
    // link wait theNetDisConnectTimeout_s over the network.

    static int64_t scn_Ap_Setting_Info();
    static int64_t scn_Ap_Wifi_Setting(const QString& ssid, int32_t stealth, int32_t channel,
                                       const QString& secType, const QString& encType, const QString& secKey,
                                       int32_t secKeyDsp);
    // Over the network whatever the connection.
    static int64_t scn_Ap_Wifi_Setting_PLOVER(const QString& ssid, const QString& secType,
                                              const QString& encType, const QString& secKey);
    static int64_t scn_AP_IP_Setting(const QString& ip, const QString& mask, int32_t dhcpServer,
                                     int32_t leaseTerm, const QString& leaseFrom, const QString& leaseTo);
    // USB only.
    static int64_t scn_Change_Ap_WpsStatus(int32_t wpsStatus);
    // Over the network a start through a link that will break (the scanner not in mode 1)
    // answers 0x10002 when the scanner accepted it.
    static int64_t scn_Ap_Wps_Send(int32_t mode, const QString& pin);
    static int64_t scn_Ap_Wps_Result(int32_t mode);
    static int64_t scn_Startup_WifiMode_Setting(int32_t mode);

    // --- the scanner's stored Wi-Fi profiles

    static int64_t scn_Profile_Info();
    static int64_t scn_Profile_Register(int32_t profileNo, const QString& ssid, const QString& secType,
                                        const QString& encType, const QString& eapType, const QString& phase2,
                                        const QString& userId, const QString& password,
                                        const QString& anonymous, const QString& secKey,
                                        const QString& clCertFilename, int32_t caCheck);
    // Over the network an accepted start answers 0x10002: the link breaks.
    static int64_t scn_Profile_Wps_Send(int32_t mode, const QString& pin);
    // USB only.
    static int64_t scn_Profile_Wps_Result(int32_t mode);
    static int64_t scn_Profile_Setting_withList(const QueltUSBProfileList& list);
    static int64_t scn_Profile_Reflect();
    // USB only: a diagnosis outcome (0x1000-0x1007, 11-15) lands in *diagCode and answers 0; any
    // other result stores -1 and is answered as it is (over the network: 0 and -1).
    static int64_t scn_Profile_Check(int32_t* diagCode, int32_t profileNo);

    // --- network possession and the scanner search, over the network whatever the connection

    static int64_t scn_Init_Possession(const QString& ip, const QString& password, const QString& hostId,
                                       double interval, int32_t count);
    static int64_t scn_Init_Possession_PLOVERSetUp(const QVariantList& found, const QString& password,
                                                   const QString& hostId, bool noReserveDevice);
    static int64_t scn_StartSearchScanner(int32_t sendMode, const QString& ip, double interval, int32_t count,
                                          bool clearDeviceList);
    static int64_t scn_GetSearchScanner(QVariantList* found);
    static int64_t scn_GetSearchScannerAll(QVariantList* found);
    static int64_t scn_CancelSearchScanner();

    // --- Wi-Fi modes (0 station, 1 the scanner's own access point, 10 still switching)

    // Over USB, waits while the scanner reports mode 10 and answers -1 when it still does after
    // the8021XAuthTimeout_s; over the network one read.
    static int64_t scn_Get_WifiMode();
    // One read; a good read of mode 10 answers -1.
    static int64_t scn_Get_WifiMode_NoPolling();
    static int64_t scn_Ap_System_Info();
    static int64_t scn_Startup_WifiMode();
    // USB only.
    static int64_t scn_Change_WifiMode(int32_t mode);

    // --- USB-only reads and edits, sent without the choice of the connection (edit mode 1
    // reads, 2 writes; a write waits up to 80 s)

    static int64_t scn_Edit_RoamingInfo(int32_t editMode, uint32_t roamingInfo);
    static int64_t scn_Edit_ConnectFrequencyInfo(int32_t editMode, uint32_t conFreqInfo);
    static int64_t scn_Get_DeviceAreaInfo(uint32_t* area);
    static int64_t scn_Get_ProfileMode(uint32_t* profileSaveMode);
    static int64_t scn_Set_ProfileMode();
    static int64_t scn_Get_WifiDisableMode(uint32_t* mode);
    static int64_t scn_Get_DeviceStatus();
    static int64_t scn_Get_ProxyInfo();
    static int64_t scn_Set_ProxyInfo(uint32_t useProxy, const QString& host, uint32_t port, uint32_t auth,
                                     const QString& user, const QString& password);
    static int64_t scn_Set_DnsInfo(uint32_t useDns, const QString& primary, const QString& secondary);
    // USB only, without the attachment test: the encryption mode at start-up (1 on, 0 off).
    static int64_t scn_Startup_EncryptMode();
    static int64_t scn_Change_EncryptMode(int32_t mode);

    // --- device authentication codes

    // Stores the code of a RED-mode scanner with full RED firmware in the computer's list under
    // its serial number, read over USB, unless the list already holds one (Tamarack: asked for
    // first). Reports nothing; what went wrong is logged.
    static void scn_Set_AuthCode2Plist(const QString& serialNo, bool deviceTypeIsTamarack);
    // After a restore: reads the code again and replaces the stored one.
    static void scn_Set_AuthCode2PlistForRestore(const QString& serialNo);
    static int64_t scn_Get_Auth_Code_Request();
    // Network only.
    static int64_t scn_Get_Auth_Code_Cancel();
    static int64_t scn_Get_Auth_Code();
    // Network only; the code is logged as '*' only.
    static int64_t scn_Check_Auth_Code(const QString& authCode);
};
