#pragma once

// The USB class of the touch-panel generation (Falcon, Kestrel, Condor, Plover, Harrier, Merlin):
// the Raven generation's scanning commands plus the panel display and control commands, the
// network-setup channel and its setting records, the host-id keywords, the profile-information
// stream, the button and status watch, the panel settings and configuration area, and the
// application-function transport of the Harrier and Merlin with its profile zip.

#include "qv/device/QVDevCtlCurlew.h"
#include "qv/device/QVScanHost.h"
#include "qv/device/QVTouchPanelHost.h"

#include <QByteArray>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace qv::device {

// Result codes of the touch-panel commands besides those of the exchange.
inline constexpr uint32_t QV_ERR_BUSY_EXCEEDED = 0xD002000A;   // the scanner stayed busy or not ready
inline constexpr uint32_t QV_ERR_OPERATE_RESERVE = 0xD00400A2; // operate result 1 of a profile read
inline constexpr uint32_t QV_ERR_NOT_AVAILABLE = 0xD0040011; // the operation is not available for this model

// Answers of the setting channel and the setting records (small numbers, not 0xD... codes).
inline constexpr uint32_t QV_NET_REFUSED =
    1; // the scanner's general refusal (result 16), or busy at the last ask
inline constexpr uint32_t QV_NET_NOT_READY = 7;        // state 0x81
inline constexpr uint32_t QV_NET_TIME_LIMIT = 9;       // still busy after the time limit
inline constexpr uint32_t QV_NET_COMMAND_FAILED = 22;  // a remote command ended with a failing exit status
inline constexpr uint32_t QV_NET_CLASSIC_REFUSED = 23; // the classic-mode command ended with exit status 1
inline constexpr uint32_t QV_NET_OTHER_RESULT = 91;
inline constexpr uint32_t QV_NET_CANNOT_SCRAMBLE = 95;
inline constexpr uint32_t QV_NET_BAD_CERT_FILE = 100;
inline constexpr uint32_t QV_NET_UNKNOWN_SSID = 4361;

// Dictionary keys of the network settings and of the known-network entries.
namespace falconkeys {
inline constexpr char SSID[] = "QVDeviceSSID";
inline constexpr char DNSEnabled[] = "QVDeviceDNSEnabled";
inline constexpr char DNSPrimary[] = "QVDeviceDNSPrimary";
inline constexpr char DNSSecondary[] = "QVDeviceDNSSecondary";
inline constexpr char ProxyEnabled[] = "QVDeviceProxyEnabled";
inline constexpr char ProxyName[] = "QVDeviceProxyName";
inline constexpr char ProxyPort[] = "QVDeviceProxyPort";
inline constexpr char ProxyUserName[] = "QVDeviceProxyUserName";
inline constexpr char ProxyPassword[] = "QVDeviceProxyPassword";
inline constexpr char CloudUsername[] = "QVDeviceQVCloudUsername";
inline constexpr char CloudPassword[] = "QVDeviceQVCloudPassword";
inline constexpr char CloudURL[] = "QVDeviceQVCloudURL";
inline constexpr char CloudAuthURL[] = "QVDeviceQVCloudAuthURL";
inline constexpr char WiFiSSID[] = "QVDeviceWiFiSettingSSID";
inline constexpr char WiFiAuthType[] = "QVDeviceWiFiSettingAuthType";
inline constexpr char WiFiCipherType[] = "QVDeviceWiFiSettingCipherType";
inline constexpr char WiFiEapType[] = "QVDeviceWiFiSettingEapType";
inline constexpr char WiFiPhase2Type[] = "QVDeviceWiFiSettingPhase2Type";
inline constexpr char WiFiUsername[] = "QVDeviceWiFiSettingUsername";
inline constexpr char WiFiPassword[] = "QVDeviceWiFiSettingPassword";
inline constexpr char WiFiSecurity[] = "QVDeviceWiFiSettingSecurity";
inline constexpr char WiFiSignalLevel[] = "QVDeviceWiFiSettingSignalLevel";
inline constexpr char WiFiSignalDsp[] = "QVDeviceWiFiSettingSignalDsp";
inline constexpr char WiFiAPConnectStatus[] = "QVDeviceWiFiSettingAPConnectStatus";
inline constexpr char WiFiIPv4Info[] = "QVDeviceWiFiSettingIPv4Info";
inline constexpr char WiFiAPInfo[] = "QVDeviceWiFiSettingAPInfo";
} // namespace falconkeys

// The start-up timings of GET READTIME2 (48 bytes; the five numbers in host order).
struct tag_recv_getreadtime_st {
    uint8_t bytes[48];
    uint16_t value0() const;
    uint32_t value(int offset) const; // 16, 20, 32 or 36
};

class QVDevCtlFalcon : public QVDevCtlCurlew {
public:
    // The setting-record sizes of the known-network list and of the device detail reply.
    static constexpr uint32_t kNetListReply = 3936, kDetailReply = 580;
    // The largest reply any of the streamed transports accepts.
    static constexpr uint32_t kMaxStreamReply = 64u << 20;

    QVDevCtlFalcon(QVScanHost* host, qv::Clock* clock = nullptr);
    ~QVDevCtlFalcon() override;

    uint32_t DoInitailize(std::string* out) override;
    uint32_t DoButtonDectect(bool* pressed) override;
    uint32_t DoClearCount(uint8_t which) override;
    uint32_t DoEndJobAndReleaseAfterScan() override;
    uint32_t ErrorDisplay(uint16_t code, uint32_t count, bool withCount) override;
    uint32_t CreateLCDStatusCheckThread() override;
    void DestroyLCDStatusCheckThread() override;
    bool LCDStatusThreadRunning() const { return m_bLCDStatusThreadRunning.load(); }
    virtual uint32_t ScannerControl(uint16_t parameter, uint8_t code);
    virtual uint32_t ClearCounter(bool flag);
    uint32_t PostExecAppProcess(uint32_t function, const AppRequest& request) override;

    // --- network-setup channel
    uint32_t SetupNetStart();
    uint32_t SetupNetEnd();
    uint32_t SetupNetCmd(uint32_t limitSeconds, const uint8_t* request, uint32_t size, uint8_t* reply,
                         uint32_t replySize, const char* logName, bool secret = false);
    uint32_t SetupNetCmd2(const uint8_t* request, uint32_t size, uint8_t* reply, uint32_t replySize,
                          const char* logName);
    static uint32_t resultCode(const uint32_t* result, uint32_t operation);
    uint32_t getDeviceDetailInfo(uint8_t* reply580);
    uint32_t getWifiMode(uint8_t* reply24);
    uint32_t getFunctionalVersion(char* text16);
    uint32_t getConnectedWiFiNetworkList();
    uint32_t ProfileInfoDecrypt(uint8_t* reply);
    void initWithProfileInfo(const uint8_t* reply);
    const QVariantList& ConnectedWiFiNetworks() const { return m_connectedWiFiNetworks; }
    // Record filling: the head (keyword and request size) and the operation header.
    static void setCmd(uint8_t* record, const char* keyword, uint32_t requestSize);
    static void setOpeCode(uint8_t* record, uint32_t operation, uint32_t offset, uint32_t dataSize);
    static uint32_t setSEND_NOOPE_ST(uint8_t* record, const char* keyword, uint32_t operation,
                                     uint32_t offset, uint32_t dataSize);

    // --- network settings, certificates, remote commands
    uint32_t setNetworkDetails(const QVariantMap& d);
    uint32_t setNetworkDetails2(const QVariantMap& d);
    uint32_t setNetworkDetails_Plover(const QVariantMap& d);
    bool getProfileIndexWithSsid(const QString& ssid, uint32_t* index) const;
    uint32_t changeOperationMode(uint32_t code);
    uint32_t getQVCloudStatus(int flag, const QString& address);
    uint32_t setQVCloudInfo(const QVariantMap& d);
    uint32_t setDeviceClassicMode(int code, const QString& profileId);
    uint32_t GetSystemSetting(uint8_t* reply672);
    uint32_t GetScannerMacAddress(uint8_t* reply38);
    uint32_t GetCertificateList(uint16_t kind, uint8_t* reply3476);
    uint32_t DeleteCertificateFile(uint16_t kind, const QString& name);
    uint32_t UploadCertificateFile(const QString& path, const QString& name);
    uint32_t RegisterCertificateFile(uint32_t kind, const QString& name, const QString& password);
    uint32_t Usb_Get_GenerateAuthInfoResult(uint8_t* reply84);
    static void writeDeviceDetailInfoToDictionary(const uint8_t* record580, QVariantMap* dictionary);
    static bool svEncryption(const uint8_t* data, size_t n, char* out, size_t outSize, const char* key,
                             int addend);
    static int svDecryption(const char* text, size_t m, uint8_t* out, size_t outSize, const char* key,
                            int addend);
    static int decodeSecKey(char* text65);
    static int decodeAuthPasswd(char* text65);
    static const char* shortScrambleKey();
    static const char* longScrambleKey();
    static int scrambleAddend();

    // --- host id
    uint32_t RegHostIDData(uint64_t value);
    uint32_t ClearHostIDData();
    uint32_t GetHostIDLen(uint32_t* length);
    uint32_t GetHostIDData(uint8_t* record, uint16_t length);

    // --- profile-information stream
    uint32_t ProfileConfiguration(uint32_t code, const uint8_t* data, uint32_t length, uint8_t** reply,
                                  uint32_t* replyLength);
    uint32_t StartProfileInfo(uint32_t code, uint32_t length);
    uint32_t DoSetProfileInfo(uint32_t code, const uint8_t* data, uint32_t length);
    uint32_t SetSetupProfileInfo(uint32_t code, const uint8_t* data, uint32_t length, uint32_t offset,
                                 uint32_t chunk, bool first);
    uint32_t ExecProfileInfo(uint32_t* replyLength);
    uint32_t DoGetProfileInfo(uint32_t code, uint8_t* buffer, uint32_t length, uint32_t replyLength);
    uint32_t GetProfileInfo(uint32_t code, uint8_t* chunk, uint32_t chunkLength, uint32_t offset,
                            uint32_t length, bool first);
    uint32_t EndSetupProfileInfo();

    // --- panel settings, read time, configuration data
    uint32_t SetDisplayPaperDustInfo(bool show);
    uint32_t GetDisplayPaperDustInfo(bool* show);
    uint32_t NotiDisplayPaperDustInfo();
    uint32_t SetQuickMode(uint8_t mode);
    uint32_t GetQuickMode(uint8_t* mode);
    uint32_t GetReadTime2(tag_recv_getreadtime_st* record);
    uint32_t MeasureReadTime();
    uint32_t readConfData(uint8_t* buffer, uint16_t offset, uint16_t size);
    uint32_t sendConfData(uint16_t offset, uint16_t length, const uint8_t* data);
    uint32_t ConfDataSave();
    uint32_t getCountForTAMARACK(uint32_t* total, uint32_t* roller, uint32_t* pad);
    uint32_t GetCountForTamarack(uint32_t* total, uint32_t* roller, uint32_t* pad) override {
        return getCountForTAMARACK(total, roller, pad);
    }
    uint32_t getDeviceModelColor(uint8_t* value);
    uint32_t GetEmmcInfoForTamarack();
    uint8_t AreaCode() const { return m_props.areaCode; }
    bool WifiDisabled() const { return m_props.wifiDisabled; }
    bool DeviceSpecFlag() const { return m_bEEPROMFlag; }
    // The Harrier and Merlin take their device information from the configuration area.
    uint32_t GetDeviceInfomation() override;

    // --- application-function transport (Harrier, Merlin)
    uint32_t doPostExecAppFunc(uint32_t code, const uint8_t* data, uint32_t length, QByteArray* reply,
                               uint8_t kind, uint32_t other, uint32_t busyWait);
    uint32_t doGetExecAppFunc(uint32_t code, const uint8_t* request, uint32_t length, QByteArray* reply,
                              uint8_t kind);
    uint32_t postExecAppProcessForTamarack(uint32_t mode, const QVariantMap& params, QVariantMap* reply,
                                           uint8_t kind, uint32_t other);
    uint32_t getExecAppProcessForTamarack(uint32_t mode, QVariantMap request, QVariantMap* reply,
                                          uint8_t kind = 1);
    uint32_t DoSetProfileInfoForTamarack(const QByteArray& text, uint32_t mode, QVariantMap* reply,
                                         const QVariantMap& info, const QVariantMap& change);
    uint32_t DoGetProfileInfoForTamarack(QByteArray* text, uint32_t mode, QVariantMap* info);
    uint32_t GetSystemSettingForTAMARACK(QString* name);
    uint32_t getWifiModeForTamarack(int64_t* mode);
    uint32_t getDeviceDetailInfoForTamarack(QVariantMap* dictionary);
    uint32_t setNetworkDetailsForTamarack(const QVariantMap& d);
    // The profile zip: "profile.json" and "info.json" through a private work folder that is removed
    // before the call returns. Unpacking refuses names with folders, "..", absolute paths and entries
    // above kMaxZipEntry, writing nothing.
    static constexpr int64_t kMaxZipEntry = 4 << 20;
    static uint32_t ConvertProfileDataToZipData(const QVariantMap& profile, const QVariantMap& info,
                                                QByteArray* zip);
    static uint32_t ConvertZipDataToProfileData(const QByteArray& zip, QVariantMap* profile,
                                                QVariantMap* info, bool* hasProfile, bool* hasInfo);

    // --- button watch state (read by tests and the scan controller)
    bool HostMatched() const { return m_bHostMatched; }
    uint8_t FeedModeSelector() const { return m_ucFeedModeSelector; }
    void SetFeedModeValue(uint8_t v) { m_ucFeedModeValue = v; }
    void SetSingleMode(bool on) { m_bSingleMode = on; }
    bool ModeBit() const { return m_ucModeBit != 0; }
    // Reads the hardware status and takes the single-mode and second mode flags from it (the caller
    // holds the device lock): 0 or the exchange's code.
    uint32_t UpdateProfileModeFromStatus();
    bool SingleMode() const { return m_bSingleMode; }
    void SetMultiFeedSavePending(bool on) { m_bMultiFeedSavePending = on; }
    bool MultiFeedSavePending() const { return m_bMultiFeedSavePending; }
    uint8_t LastLCDStatus() const { return m_ucLastLCDStatus.load(); }
    // The holders the watch last read (the caller holds the device lock: the watch writes them).
    QVOccupancyFlags Holders() const override {
        QVOccupancyFlags o;
        o.hold = m_ucStoredOccupied, o.networkHold = m_ucStoredOverWifi;
        o.tool = m_uiStoredToolWord & 1, o.firmwareTool = (m_uiStoredToolWord >> 8) & 1;
        o.cloudHold = (m_uiStoredToolWord >> 16) & 1, o.cloudTool = (m_uiStoredToolWord >> 24) & 1;
        o.profile = m_ucStoredByProfile, o.panel = m_ucStoredPanel, o.wifiSwitch = m_ucStoredBit16_7;
        o.cloudEnabled = m_ucStoredCloudEnabled, o.busy = m_ucStoredPanelBusy, o.singleMode = m_bSingleMode;
        return o;
    }

    // Process-wide seconds of the watch, shared with the Wi-Fi class (reset by every construction of
    // either).
    static std::atomic<uint64_t> s_u64LastUserIDTime, s_u64LastPanelTime, s_u64LastExitTime;

protected:
    // One command of the family: CDB, optional data phase, status. `logData` false keeps the data
    // phase out of the command log (passwords, tokens).
    uint32_t Command(const char* logName, const uint8_t* cdb, DataPhase phase, uint8_t* data, uint32_t length,
                     uint32_t* received = nullptr, bool logData = true);
    // SEND DIAGNOSTIC announcing `announced` bytes (24-bit, CDB bytes 2-4) with `length` bytes out.
    uint32_t SendDiag(const char* logName, const uint8_t* params, uint32_t length, uint32_t announced,
                      bool logData = true);
    uint32_t SendDiag(const char* logName, const uint8_t* params, uint32_t length, bool logData = true) {
        return SendDiag(logName, params, length, length, logData);
    }
    // RECEIVE DIAGNOSTIC RESULTS with the allocation length.
    uint32_t ReceiveDiag(const char* logName, uint8_t* data, uint32_t allocation, uint32_t* received,
                         bool logData = true);
    // SEND DIAGNOSTIC of a 16-character keyword (with `extra` bytes behind it), then optionally the
    // receive phase.
    uint32_t KeywordCommand(const char* logName, const char* keyword, const uint8_t* extra,
                            uint32_t extraLength, uint32_t announced, uint8_t* reply, uint32_t replyLength,
                            uint32_t* received);
    bool IsType(uint8_t t) const { return m_ucHardWareType == t; }
    bool IsTamarack() const { return m_ucHardWareType == 51 || m_ucHardWareType == 52; }
    QVTouchPanelHost* PanelHost() const { return dynamic_cast<QVTouchPanelHost*>(m_host); }
    // The setting-channel polling shared by both keywords.
    uint32_t SetupNetExchange(uint32_t limitSeconds, int maxAsks, uint32_t waitMs, const uint8_t* request,
                              uint32_t size, uint8_t* reply, uint32_t replySize, const char* logName,
                              bool secret);
    // A reading record of the channel: operation, data size, request and reply sizes.
    uint32_t SetupNetRead(uint32_t operation, uint32_t dataSize, uint32_t sentSize, uint8_t* reply,
                          uint32_t replySize, const char* logName, bool second = false);
    // A setting record with operation data; answers the mapped result code.
    uint32_t SetupNetWrite(uint32_t operation, const uint8_t* data, uint32_t dataSize, uint32_t sentSize,
                           uint8_t* reply, uint32_t replySize, const char* logName, bool secret = false);
    uint32_t setNetworkDetailsCommon(const QVariantMap& d, bool longFields);
    uint32_t RemoteCommand(const QByteArray& line, const char* logName, bool secret, int8_t* exitStatus);
    // The busy loop of the profile stream: the receive CDB until the state is 0.
    uint32_t ProfileBusyLoop(const char* logName, uint8_t* reply, uint32_t replyLength);
    uint32_t ProfileStep(const char* logName, const uint8_t* params, uint32_t paramsLength, uint8_t* reply,
                         uint32_t replyLength);
    // One chunk of a posted application function, and one request exchange.
    struct PostRecord;
    struct GetRecord;
    uint32_t postExecAppFunc(PostRecord& r);
    uint32_t getExecAppFunc(GetRecord& r);
    QVariantMap ConnectorId() const;
    static bool DecodeJson(const QByteArray& bytes, QVariantMap* out);
    void ThreadLCDStatusCheck();
    // GET HARDWARE STATUS into s, decoded for this model (`logName` null: the exchange is not logged).
    uint32_t ReadPanelStatus(struct PanelStatus& s, const char* logName);
    void PostOccupy(bool connected, bool singleOccupy);

    std::thread m_hLCDStatusThread;
    std::atomic<bool> m_bLCDStatusThreadRunning{false};
    QVariantList m_connectedWiFiNetworks;

    // Snapshot of the button watch.
    bool m_bHostMatched = false;
    bool m_bModeChangePending = false;
    bool m_bProfileSyncPending = false;
    bool m_bSingleMode = false;
    uint8_t m_ucModeBit = 0, m_ucModeSelector = 0;
    uint8_t m_ucStoredOccupied = 0, m_ucStoredOverWifi = 0, m_ucStoredByProfile = 0, m_ucStoredPanel = 0,
            m_ucStoredCloudEnabled = 0, m_ucStoredBit16_7 = 0, m_ucStoredPanelBusy = 0, m_ucStoredC7 = 0;
    uint32_t m_uiStoredToolWord = 0;
    uint8_t m_ucFeedModeSelector = 0, m_ucFeedModeValue = 0, m_ucTemporaryDisable = 0;
    bool m_bMultiFeedSavePending = false;
    // Written by the panel state thread, read by others.
    std::atomic<uint8_t> m_ucLastLCDStatus{0};
    bool m_bQuietAppData = false; // the data phases of the message in hand stay out of the command log
};

} // namespace qv::device
