#pragma once

// The network side of the scanner interface: one operation per request, running its network
// setting command, storing the answer's record in the global state when the command succeeded and
// answering with a status. In prototype mode nothing is sent: one second, then the prototype
// result file's code. Also the records of found scanners.

#include "wifitool/QueltUSB.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>

class QueltNetScanner {
public:
    int64_t theKeyCode = 0, theConnectStatus1 = 0, theUseIFVersion = 0, thePassWordExist = 0;
    QString theIp;
    int64_t thePort1 = 0, thePort2 = 0;
    QString theMacAddress;
    int64_t theDeviceStatus = 0;
    QString theName, theProductID, theHostIPAddress;
    QString theHostID; // 16 upper-case hexadecimal digits; null for 0

    static QueltNetScanner netScanner(const QVariantMap& info);
};

class QueltNetScannerList {
public:
    int64_t theTotalCnt = 0;
    QList<QueltNetScanner> theScannerList;

    static QueltNetScannerList netScannerList(const QVariantList& list);
};

class QueltNet {
public:
    static int64_t Net_WiFiInfo(double timeout);
    static int64_t Net_GetDeviceInfo_8021X(double timeout);
    static QueltUSBStatus Net_Device_Info_8021X(double timeout);
    static QueltUSBStatus Net_Init_Possession(double timeout, const QString& ip, const QString& password,
                                              const QString& hostId, double interval, int32_t count);
    static QueltUSBStatus Net_Init_Possession_PLOVERSetUp(const QVariantList& found, const QString& password,
                                                          const QString& hostId, bool noReserveDevice);
    static QueltUSBStatus Net_Possession_Cancel();
    static void Net_Set_Loginfo(const QString& path, int64_t level, int64_t sizeKB);
    static QueltUSBStatus Net_FunctionalVersion(double timeout);
    // Sets the Robin's BCP-firmware flag from the scanner's firmware information.
    static int64_t Net_Device_GetFirmInfo(double timeout);
    // Stores the firmware version; 0 when it was read, -1 when none came back (nothing stored).
    static int64_t Net_Device_GetFirmWareInfo_Red(double timeout);
    static QueltUSBStatus Net_AP_Info_8021X(double timeout);
    static QueltUSBStatus Net_Certification_Info(double timeout, uint16_t kind, uint16_t getInfo,
                                                 const QString& fileName);
    // Kind 2 stores the certificate-authority list, kind 0 the client list, other kinds nothing.
    static QueltUSBStatus Net_Certificate_List(double timeout, uint16_t kind);
    static QueltUSBStatus Net_CertificateFile_Register(double timeout, uint16_t kind, const QString& fileId,
                                                       const QString& password);
    static QueltUSBStatus Net_Certificate_Delete(double timeout, uint16_t kind, const QString& fileName);
    static QueltUSBStatus Net_EHInfo_Setting(double timeout, int32_t port);
    static QueltUSBStatus Net_Ap_Setting_Info(double timeout);
    static QueltUSBStatus Net_Ap_Wifi_Setting(double timeout, const QString& ssid, int32_t stealth,
                                              int32_t channel, const QString& secType, const QString& encType,
                                              const QString& secKey, int32_t secKeyDsp);
    static QueltUSBStatus Net_Ap_Wifi_Setting_PLOVER(double timeout, const QString& ssid,
                                                     const QString& secType, const QString& encType,
                                                     const QString& secKey);
    static QueltUSBStatus Net_Ap_Ip_Setting(double timeout, const QString& ip, const QString& mask,
                                            int32_t dhcpsvr, int32_t leaseTerm, const QString& from,
                                            const QString& to);
    static QueltUSBStatus Net_Change_Ap_WpsStatus(double timeout, int32_t status);
    static QueltUSBStatus Net_Ap_System_Info(double timeout);
    static QueltUSBStatus Net_Startup_WifiMode(double timeout);
    static QueltUSBStatus Net_Get_WifiMode(double timeout);
    static QueltUSBStatus Net_Startup_WifiMode_Setting(double timeout, int32_t mode);
    static QueltUSBStatus Net_Change_WifiMode(double timeout, int32_t mode);
    static QueltUSBStatus Net_Mobile_Setting(double timeout, const QString& name, const QString& password,
                                             int32_t passwordDsp);
    static QueltUSBStatus Net_Setting_Init(double timeout);
    static QueltUSBStatus Net_CertificateFile_Upload(double timeout, const QString& path,
                                                     const QString& fileId);
    // kind 0 push button, 1 PIN, 2 cancel; any other kind answers 96 and sends nothing.
    static QueltUSBStatus Net_Ap_Wps_Send(double timeout, int kind, const QString& pin);
    static QueltUSBStatus Net_Ap_Wps_Result(double timeout, int kind);
    static QueltUSBStatus Net_Profile_Info(double timeout);
    static QueltUSBStatus Net_Profile_Register(double timeout, int32_t no, const QString& ssid,
                                               const QString& secType, const QString& encType,
                                               const QString& eapType, const QString& phase2,
                                               const QString& userId, const QString& password,
                                               const QString& anonymous, const QString& secKey,
                                               const QString& clCertFilename, int32_t caCheck);
    // kind 0 push button, 1 PIN; any other kind answers 96 and sends nothing.
    static QueltUSBStatus Net_Profile_Wps_Send(double timeout, int kind, const QString& pin);
    static QueltUSBStatus Net_Profile_Setting(double timeout, const QueltUSBProfileList& list);
    static QueltUSBStatus Net_Profile_Reflect(double timeout);
    static QueltUSBStatus Net_Profile_Check(double timeout, int32_t no);
    static QueltUSBStatus Net_Reset_invalidation(double timeout, int32_t validation);
    static QueltUSBStatus Net_StartSearchWifiScanner(int32_t mode, const QString& ip, double interval,
                                                     int32_t count, bool clear);
    static QueltUSBStatus Net_GetSearchScanner(QVariantList* out);
    static QueltUSBStatus Net_GetSearchScannerAll(QVariantList* out);
    static QueltUSBStatus Net_CancelSearchScanner();
    static QueltUSBStatus Net_Get_Auth_Code(double timeout);
    static QueltUSBStatus Net_Get_Auth_Code_Request(double timeout);
    static QueltUSBStatus Net_Get_Auth_Code_Cancel(double timeout);
    static QueltUSBStatus Net_Check_Auth_Code(double timeout, const QString& code);
};
