#pragma once

// The USB side of the scanner interface: one operation per setting exchange. Each runs its command
// of the USB setting command set with the reply buffer it needs, builds the record of a successful
// reply and stores it in the global state (a failed command stores nothing, so the previous record
// stays), and hands the result code back. In prototype mode nothing is sent: the operation sleeps
// one second and takes its result from the prototype result file.

#include <QString>

#include <cstdint>

class QueltUSBProfileList;

struct QueltUSBStatus {
    int64_t theResultCode = 0;
    QString theStringValue;
    static QueltUSBStatus usbStatusWithResultCode(int64_t code, const QString& text = QString()) {
        return QueltUSBStatus{code, text};
    }
};

class QueltUSB {
public:
    static constexpr int64_t kBadWpsKind = 96;

    // Reads that store a record.
    static QueltUSBStatus Usb_AP_Info(double seconds);
    static QueltUSBStatus Usb_AP_Info_8021X(double seconds);
    static QueltUSBStatus Usb_AP_Info_8021XForTamarack(double seconds);
    static QueltUSBStatus Usb_Certification_Info(double seconds, uint16_t kind, uint16_t getInfo,
                                                 const QString& fileName);
    static QueltUSBStatus Usb_Certificate_List(double seconds, uint16_t kind);
    static QueltUSBStatus Usb_WifiConnectPC_Info(double seconds);
    static QueltUSBStatus Usb_Ap_Setting_Info(double seconds);
    static QueltUSBStatus Usb_Get_WifiMode(double seconds);
    static QueltUSBStatus Usb_Startup_WifiMode(double seconds);
    static QueltUSBStatus Usb_Profile_Info(double seconds);
    static QueltUSBStatus GetDNSInfo(double seconds);
    static QueltUSBStatus GetProxyInfo(double seconds);
    static QueltUSBStatus Usb_Startup_EncryptMode(double seconds);

    // Commands that store nothing.
    static QueltUSBStatus Usb_Possession();
    static QueltUSBStatus Usb_Possession_Cancel();
    static QueltUSBStatus Usb_Init_Possession(double seconds);
    static QueltUSBStatus Usb_Unlock_Device();
    static QueltUSBStatus Usb_Wifi_Status();
    static QueltUSBStatus Usb_CertificateFile_UploadandRegisterForTamarack(
        double seconds, const QString& path, const QString& fileId, int32_t kind, const QString& password);
    static QueltUSBStatus Usb_CertificateFile_Upload(double seconds, const QString& path,
                                                     const QString& fileId);
    static QueltUSBStatus Usb_CertificateFile_Register(double seconds, int32_t kind, const QString& fileId,
                                                       const QString& password);
    static QueltUSBStatus Usb_Certificate_Delete(double seconds, int32_t kind, const QString& fileName);
    static QueltUSBStatus Usb_WifiConnectPC_Register(double seconds, const QString& hostId,
                                                     const QString& additional);
    static QueltUSBStatus Usb_WifiConnectPC_Init(double seconds);
    static QueltUSBStatus Usb_Wifi_Setting(double seconds, const QString& ssid, const QString& secType,
                                           const QString& encType, const QString& secKey);
    static QueltUSBStatus Usb_Wifi_Setting_8021X(double seconds, const QString& ssid, const QString& secType,
                                                 const QString& encType, const QString& eapType,
                                                 const QString& phase2, const QString& userId,
                                                 const QString& password, const QString& anonymous,
                                                 const QString& secKey, const QString& clCertFilename,
                                                 int32_t caCheck);
    static QueltUSBStatus Usb_Ip_Setting(double seconds, int32_t dhcp, const QString& ip, const QString& mask,
                                         const QString& gateway);
    static QueltUSBStatus Usb_Mobile_Setting(double seconds, const QString& name, const QString& password,
                                             int32_t passwordDsp);
    static QueltUSBStatus Usb_ScannerInfo_SettingForTAMARACK(double seconds, const QString& name,
                                                             uint32_t port);
    static QueltUSBStatus Usb_EHInfo_Setting(double seconds, uint32_t port);
    static QueltUSBStatus Usb_Wifi_Diagnostic(double seconds);
    static QueltUSBStatus Usb_Setting_Init(double seconds);
    static QueltUSBStatus Usb_Ap_Wifi_Setting(double seconds, const QString& ssid, int32_t stealth,
                                              int32_t channel, const QString& secType, const QString& encType,
                                              const QString& secKey, int32_t secKeyDsp);
    static QueltUSBStatus Usb_Ap_Ip_Setting(double seconds, const QString& ip, const QString& mask,
                                            int32_t dhcpsvr, int32_t leaseTerm, const QString& from,
                                            const QString& to);
    static QueltUSBStatus Usb_Change_Ap_WpsStatus(double seconds, int32_t status);
    static QueltUSBStatus Usb_Startup_WifiMode_Setting(double seconds, int32_t mode);
    static QueltUSBStatus Usb_Change_WifiMode(double seconds, int32_t mode);
    static QueltUSBStatus Usb_Profile_Register(double seconds, int32_t no, const QString& ssid,
                                               const QString& secType, const QString& encType,
                                               const QString& eapType, const QString& phase2,
                                               const QString& userId, const QString& password,
                                               const QString& anonymous, const QString& secKey,
                                               const QString& clCertFilename, int32_t caCheck);
    static QueltUSBStatus Usb_Profile_Setting(double seconds, const QueltUSBProfileList& list);
    static QueltUSBStatus Usb_Profile_Reflect(double seconds);
    static QueltUSBStatus Usb_Profile_Check(double seconds, int32_t no);
    static QueltUSBStatus Usb_Reset_invalidation(double seconds, int32_t validation);
    static QueltUSBStatus SetDNSInfo(double seconds, uint32_t use, const QString& primary,
                                     const QString& secondary);
    static QueltUSBStatus SetProxyInfo(double seconds, uint32_t use, const QString& host, uint32_t port,
                                       uint32_t auth, const QString& user, const QString& password);
    static QueltUSBStatus Usb_Change_EncryptMode(double seconds, int32_t mode);
    static QueltUSBStatus Usb_Get_Device_Status();
    static QueltUSBStatus Usb_Get_EEPROMInfos(uint32_t* flag);
    static QueltUSBStatus Usb_Get_EEPROMAreaInfos(uint32_t* flag);
    static QueltUSBStatus Usb_Get_REDDevice_Status();
    // The profile-mode transfer in a batch session of mode 2; `usbTimeout` bounds each step.
    static QueltUSBStatus Usb_Set_ProfileMode(double seconds, const uint8_t* data, uint32_t sendSize,
                                              uint32_t* profileSaveMode, uint32_t openCode,
                                              double usbTimeout);

    // WPS: kind 0 push button, 1 PIN, 2 cancel; any other kind answers 96 and sends nothing.
    static QueltUSBStatus Usb_Wps_Send(int kind, const QString& pin);
    static QueltUSBStatus Usb_Ap_Wps_Send(int kind, const QString& pin);
    static QueltUSBStatus Usb_Profile_Wps_Send(int kind, const QString& pin);
    static QueltUSBStatus Usb_Wps_Result(int kind);
    static QueltUSBStatus Usb_Ap_Wps_Result(int kind);
    static QueltUSBStatus Usb_Profile_Wps_Result(int kind);

    // Operations of several steps.
    static int64_t Usb_WiFiInfo(double seconds);
    static int64_t Usb_GetDeviceInfo(double seconds);
    static int64_t Usb_GetDeviceInfo_8021X(double seconds);
    static QueltUSBStatus Usb_Device_Info(double seconds);
    static QueltUSBStatus Usb_Device_Info_8021X(double seconds);
    static QueltUSBStatus Usb_Ap_System_Info(double seconds);
    static QueltUSBStatus Usb_FunctionalVersion(double seconds);
    static int64_t Usb_GetFirmVersion(double seconds);
    static QueltUSBStatus Usb_Edit_Roaming(double seconds, int32_t editMode, uint32_t value);
    static QueltUSBStatus Usb_Edit_ConnectFrequency(double seconds, int32_t editMode, uint32_t value);
    static QueltUSBStatus Usb_Get_Auth_Code(double seconds);
    static QueltUSBStatus Usb_Get_Auth_Code_Request(double seconds);
    // The serial number; null on any failure.
    static QString Usb_GetDeviceSerialNo(double seconds = 10);
    static void Usb_GetLastUSBError();

    static bool RawWriteCommand(const uint8_t* descriptor, uint32_t size);
    static bool RawReadStatus(uint8_t* status);
    // The serial number's text from the 12-byte device-id reply.
    static QString formatSerialNumber(const uint8_t reply[12]);
};
