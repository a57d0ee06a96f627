// The REST network scanner family: connection and release, the request wrappers, the device
// information read at connection, the sense mapping and the settings requests.
#include "qv/device/QVDevCtlTamarack.h"

#include "QVNetworkComFrwk/QVNetworkComFrwk.h"
#include "qv/device/DevLog.h"
#include "qv/device/QVUSBDriver.h"

#include <QJsonDocument>
#include <zip.h>

#include <cstring>

namespace qv::device {

namespace {
// Drives a network scanner through two channels: the REST framework carries the session and its
// requests, and the Wi-Fi framework inherited from the base class reserves and releases the
// scanner. CreateDevice takes the scanner lock and then the device lock, opens the session, marks
// the device open, checks product and status, and reserves the scanner last; ReleaseDevice and
// HandleDisconnect undo this. The request methods hand a lambda to Request, then pick values out
// of nested QVariant maps, where a missing entry reads as zero or empty. Identity, status flags
// and the open and authentication state live in members that later calls rely on.
constexpr const char* kSrc = "QVDeviceCtl/QVDevCtlTamarack";
// CreateDevice returns this with the device marked open and the scanner lock still held, so a
// caller that gets it must still release the device.
constexpr uint32_t kAuthFailed = QV_WIFI_AUTH_PENDING; // 0x4003
// Exactly 16 characters, the width of the product name field; the comparison in
// DoCheckDeviceCondition covers those 16 and leaves out the terminator.
constexpr char kProduct[] = "Quvindra Harrier";
// Largest profile archive and member taken from a scanner.
constexpr zip_uint64_t kMaxProfileBytes = 16u * 1024 * 1024;

// Walks nested maps one key at a time. A missing key, or a value that is not a map, turns into an
// empty map on the next step, so the result is an invalid QVariant rather than an error. With
// {"a": {"b": 5}}, the path a, b gives 5 and the path a, c gives an invalid value, which converts
// to 0, an empty string or an empty list.
QVariant at(const QVariantMap& m, std::initializer_list<const char*> path) {
    QVariant v = m;
    for (const char* k : path)
        v = v.toMap().value(k);
    return v;
}

// Reads past the end give 0, so optional trailing bytes need no check by the caller. Values are
// cut to 8 bits (300 becomes 44), and the index must not be negative.
uint8_t byteAt(const QVariantList& list, int i) {
    return i < list.size() ? uint8_t(list[i].toUInt()) : 0;
}
} // namespace

// A null framework is replaced by a real one, so the parameter serves to supply another
// implementation. The hardware type 51 set here is tested again by DoCheckDeviceCondition and
// GetRequestErrorCode; the battery read and the thread teardown in QVDevCtlRavenWifi act on type
// 32 alone.
QVDevCtlTamarack::QVDevCtlTamarack(QVScanHost* host, std::unique_ptr<QVWifiScannerLink> link,
                                   std::unique_ptr<QVNetworkComFrwk> framework, qv::Clock* clock)
    : QVDevCtlRavenWifi(host, std::move(link), clock),
      m_pNetworkComFrmwk(framework ? std::move(framework) : std::make_unique<QVNetworkComFrwk>()) {
    m_ucHardWareType = 51;
    m_usProductID = 794;
    m_dictScanTask.insert("streams", QVariantMap());
}

QVDevCtlTamarack::~QVDevCtlTamarack() {
    // A page loop still running uses the REST framework: it ends before the session goes.
    m_bStopRequested = true;
    // The stop flag has to be set before this join, or the destructor would wait for the whole
    // batch rather than for the next point where the loop looks at the flag.
    JoinScanThread();
    // Also covers a connection left at the authentication stage: it counts as open, so its scanner
    // lock is given back here.
    if (m_bDeviceOpened) ReleaseDevice(false);
}

// This wrapper and the four after it differ only in the framework call made by the lambda. Request
// supplies the framework and the reply map; the request and the mode are passed on without being
// looked at, so their meaning is settled by the framework.
uint32_t QVDevCtlTamarack::DoGetDeviceInfoProcess(const QVariantMap& request, QVariantMap* response,
                                                  int mode) {
    return Request("DoGetDeviceInfoProcess", response, [&](QVNetworkComFrwk& f, QVariantMap* r) {
        return f.getDeviceInfoProcess(request, r, mode);
    });
}
uint32_t QVDevCtlTamarack::DoPostInitFuncProcess(const QVariantMap& request, QVariantMap* response,
                                                 int mode) {
    return Request("DoPostInitFuncProcess", response, [&](QVNetworkComFrwk& f, QVariantMap* r) {
        return f.postInitFunctionProcess(request, r, mode);
    });
}
uint32_t QVDevCtlTamarack::DoGetInitFuncProcess(const QVariantMap& request, QVariantMap* response) {
    return Request("DoGetInitFuncProcess", response,
                   [&](QVNetworkComFrwk& f, QVariantMap* r) { return f.getInitFunctionProcess(request, r); });
}
uint32_t QVDevCtlTamarack::DoTermFuncProcess(const QVariantMap& request, QVariantMap* response, int mode) {
    return Request("DoTermFuncProcess", response, [&](QVNetworkComFrwk& f, QVariantMap* r) {
        // The argument order changes from call to call: here the mode comes first and the request
        // last, with the reply between them.
        return f.postTermFunctionProcess(mode, r, request);
    });
}
uint32_t QVDevCtlTamarack::DoScanControlProcess(const QVariantMap& request, QVariantMap* response, int mode) {
    return Request("DoScanControlProcess", response, [&](QVNetworkComFrwk& f, QVariantMap* r) {
        return f.postScanControlProcess(mode, request, r);
    });
}

// --- connection

uint32_t QVDevCtlTamarack::CreateDevice(const QVariantMap& description, const QVariantMap& connector,
                                        QVWifiScannerLink::CallBack callback) {
    if (!description.contains("Ip")) return QV_DEVFAIL(kSrc, QV_ERR_BAD_ARGUMENT, "no Ip");
    if (m_bDeviceOpened) return QV_DEVFAIL(kSrc, QV_ERR_ALREADY_OPEN, "Device already opened");
    if (!m_pNetworkComFrmwk) return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "m_pNetworkComFrmwk is NULL");
    if (!m_pPCWIFIFrmwk) return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "m_pPCWIFIFrmwk is NULL");
    // The scanner lock comes first and the device lock second. The checks above run before both,
    // so they can return directly.
    if (!LockWifiScanner()) return QV_DEVFAIL(kSrc, QV_ERR_IN_USE_JOB, "Lock wifi scanner fail");
    LockDeviceForCall();
    // For failures before markOpen only: it gives the locks back in reverse order and does not
    // touch the session or the device information.
    auto giveUp = [this](uint32_t rc, const char* text) {
        UnlockDevice();
        UnlockWifiScanner();
        return QV_DEVFAIL(kSrc, rc, text);
    };
    const QVariant connectorId = at(connector, {"connector_info", "connector_id"});
    if (!connectorId.isValid()) return giveUp(QV_ERR_GENERAL, "nil connector id");

    QVariantMap request{{"timeout_minute", 1}, {"access_mode", 0}, {"connector_id", connectorId}};
    // Bit 3 of the mode decides whether a password is sent: 9 & 8 is nonzero, so a code is added,
    // while 7 & 8 is 0 and the request goes without one.
    const bool withCode = description.value("DeviceREDMode").toLongLong() & 8;
    QString code;
    if (withCode) {
        QVTouchPanelHost* panel = dynamic_cast<QVTouchPanelHost*>(m_host);
        // Without a touch panel host the code is empty but is still sent as the password; the test
        // for status 400 below depends on knowing that it was empty.
        code = panel ? panel->deviceAuthCode(description.value("SerialNo").toString()) : QString();
        request.insert("password", code);
    }
    QVariantMap response;
    const uint32_t rc =
        m_pNetworkComFrmwk->createSession(description.value("Ip").toString(), request, &response);
    // Shared by the success path and the authentication failure path. ReleaseDevice refuses a
    // device that is not marked open, and GetHardwareInfo looks up the MAC address in
    // m_dictDeviceInfo, so this must run before either of them.
    auto markOpen = [&] {
        m_pNetworkComFrmwk->setCallBackFunAndDelegate(nullptr, this);
        m_pNetworkComFrmwk->setConnectorID(connectorId.toMap());
        m_bDeviceOpened = true;
        m_dictDeviceInfo = description;
    };
    if (rc != qvrest::kOK) {
        const int status = response.value("status").toInt();
        // Status 401 counts as a rejected code in any case, status 400 only if the code sent was
        // empty. A 400 reply to a request with a real code, or any failure without a password,
        // goes on to the general error below.
        if (withCode && !response.isEmpty() && (status == 401 || (code.isEmpty() && status == 400))) {
            markOpen();
            m_bAuthFailed = true;
            UnlockDevice(); // the Wi-Fi scanner lock stays taken
            return QV_DEVFAIL(kSrc, kAuthFailed, "check auth key failed");
        }
        // The scanner's own error code, if it is not zero, is more precise than the framework's
        // result and replaces it.
        const uint32_t own = response.value("error_code").toUInt();
        return giveUp(own ? own : rc, "createSession failed");
    }
    markOpen();
    m_bAuthFailed = false;
    // From here on a session exists, so a failure has to go through ReleaseDevice, which ends the
    // session, returns the scanner lock and clears the open state. giveUp would leave the device
    // marked open.
    auto fail = [this](uint32_t code, const char* text) {
        QV_DEVLOG(kSrc, code, text);
        ReleaseDevice(false);
        UnlockDevice();
        return code;
    };
    uint32_t step = DoCheckDeviceCondition();
    if (step != QV_OK) return fail(step, "Getting firmware version failed");
    QVTamarack_HARDWARE_STATUS status{};
    step = GetHardwareStatus(&status);
    if (step != QV_OK) return fail(step, "The GetHardwareStatus() function returns an error");
    // Keeps the mode seen at connection as the starting point for later comparison.
    m_bPrevModeFlag = status.modeFlag;
    m_ucPrevModeValue = status.modeValue;
    // The reservation comes last, so the caller's callback is registered only for a scanner whose
    // product and status have already been accepted.
    step = m_pPCWIFIFrmwk->reserveScanner(description, QString(), 30, callback, 0, uint32_t(-1));
    if (step != QV_OK) return fail(step, "The setTAMARACKTrigger() function returns an error");
    UnlockDevice();
    return QV_OK;
}

// Ends the batch, then the session, then the reservation, and clears the open state last, since
// the earlier steps still need it. With notify the Wi-Fi framework is told to pass the release on.
// A second call returns QV_ERR_NOT_OPEN and changes nothing.
uint32_t QVDevCtlTamarack::ReleaseDevice(bool notify) {
    if (!m_bDeviceOpened) return QV_DEVFAIL(kSrc, QV_ERR_NOT_OPEN, "Device is not open");
    // A batch in progress uses the session that goes here: it ends first, at its next sheet. (A
    // caller holding the device lock holds off any batch: one waiting for the lock finds the
    // device closed.)
    if (m_bScanning && !(m_bLocked && m_lockOwner.load() == std::this_thread::get_id())) {
        m_bStopRequested = true;
        JoinScanThread();
    }
    uint32_t rc = QV_OK;
    if (m_pNetworkComFrmwk && m_pPCWIFIFrmwk) {
        // HandleDisconnect sets this flag while the scanner is unreachable; ending batch mode
        // would then send a request that cannot be answered.
        if (!m_bNetworkCutOff) {
            const bool locked = LockDevice() == QV_OK;
            DoBatch(false);
            if (locked) UnlockDevice();
        }
        // If the stop fails, the scanner may still hold the session. The time is noted only when a
        // batch was running or the panel reports state 7 or 9.
        if (m_pNetworkComFrmwk->stopAllProcess() != qvrest::kOK) {
            QVTouchPanelHost* panel = dynamic_cast<QVTouchPanelHost*>(m_host);
            const int64_t monitor = panel ? panel->deviceStatus() : 0;
            if (m_bScanning || monitor == 7 || monitor == 9) m_releaseTime = QDateTime::currentDateTimeUtc();
        }
        m_pPCWIFIFrmwk->releaseScanner(notify);
    } else {
        // A missing framework is reported to the caller, but the locks and the open state are
        // still cleared below, so the object does not stay half open.
        rc = QV_ERR_GENERAL;
    }
    UnlockDevice();
    UnlockWifiScanner();
    m_bDeviceOpened = false;
    m_bAuthFailed = false;
    m_dictDeviceInfo.clear();
    return rc;
}

// The counterpart of ReleaseDevice for a scanner that has already gone. It always returns QV_OK,
// and for a device that is not open it only gives back the scanner lock.
uint32_t QVDevCtlTamarack::HandleDisconnect() {
    if (!m_bDeviceOpened) {
        UnlockWifiScanner();
        return QV_OK;
    }
    // Set before waiting for the device lock, so that other code can see the loss while this call
    // is still waiting.
    m_bNetworkCutOff = true;
    // A scan in progress gives the device lock back once its request to the lost scanner failed.
    LockDeviceForCall();
    m_bBatchMode = false;
    // Nothing more is sent to the lost scanner; it may still hold the session, so the next
    // connection waits for its time-out.
    if (m_pNetworkComFrmwk) m_pNetworkComFrmwk->stopAllProcessWithoutDeleteSession();
    m_releaseTime = QDateTime::currentDateTimeUtc();
    if (m_pPCWIFIFrmwk) m_pPCWIFIFrmwk->releaseScanner(false);
    UnlockDevice();
    UnlockWifiScanner();
    m_bDeviceOpened = false;
    m_bAuthFailed = false;
    m_dictDeviceInfo.clear();
    // Reset only at the end; left set, it would make the next ReleaseDevice skip the end of batch
    // mode on a working connection.
    m_bNetworkCutOff = false;
    return QV_OK;
}

// Stops the requests but keeps the session, the locks and the open state, so ReleaseDevice is
// still needed afterwards.
uint32_t QVDevCtlTamarack::StopNetworkCommunication() {
    if (!m_bDeviceOpened) return QV_DEVFAIL(kSrc, QV_ERR_NOT_OPEN, "Device is not open");
    if (!m_pNetworkComFrmwk) return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "m_pNetworkComFrmwk is NULL");
    m_pNetworkComFrmwk->stopAllProcessWithoutDeleteSession();
    return QV_OK;
}

// Confirms that the answering scanner is the expected product before it is used. The call to
// GetHardwareInfo also fills in the serial number and the feature flags as a side effect.
uint32_t QVDevCtlTamarack::DoCheckDeviceCondition() {
    QVPetrel_HARDWARE_INFO info{};
    const uint32_t rc = GetHardwareInfo(&info);
    if (rc != QV_OK) return rc;
    if (std::memcmp(info.productName, kProduct, 16) != 0 || info.zero1 != 0 || m_ucHardWareType != 51)
        return QV_DEVFAIL(kSrc, QV_ERR_WRONG_PRODUCT, "productID not correct");
    // The four version characters arrive without a terminator, so one is added at index 4; the
    // target needs room for at least five.
    std::memcpy(m_props.firmware, info.firmware, 4);
    m_props.firmware[4] = 0;
    if (m_pobjQVUSBDriver) m_pobjQVUSBDriver->SetUSBType(0x1000);
    return QV_OK;
}

// Fills the caller's record and also updates members: the vital product data flags, the serial
// number and the specification bit. If the request fails or the product data is short, it returns
// before changing the record or those members.
uint32_t QVDevCtlTamarack::GetHardwareInfo(QVPetrel_HARDWARE_INFO* info) {
    if (!info) return QV_ERR_BAD_ARGUMENT;
    QVariantMap response;
    const uint32_t rc = DoGetDeviceInfoProcess({{"inquiry", "raw"}, {"eep", "parsed"}}, &response, 0);
    if (rc != QV_OK) return rc;
    const QVariantList product = at(response, {"raw", "inquiry", "product_data"}).toList();
    // The name takes bytes 16 to 31 and the firmware version bytes 32 to 35, so 36 is the smallest
    // usable length.
    if (product.size() < 36) return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "product data is short");
    std::memset(info, 0, sizeof *info);
    for (int i = 0; i < 16; ++i)
        info->productName[i] = char(byteAt(product, 16 + i));
    for (int i = 0; i < 4; ++i)
        info->firmware[i] = char(byteAt(product, 32 + i));
    const QVariantList vpd = at(response, {"raw", "inquiry", "vital_product_data"}).toList();
    // The vital product data has no length check because byteAt gives 0 for absent bytes, which
    // simply leaves the flags clear. The mask here keeps bits 2 and 3; the one for byte 130 drops
    // bits 3 and 4, so 0xFF becomes 0xE7.
    m_ucVPD123 = byteAt(vpd, 123) & 0x0C;
    m_bLongDocument = byteAt(vpd, 126) & 0x80;
    m_ucVPD130 = byteAt(vpd, 130) & 0xE7;

    const QString serial = at(response, {"parsed", "eep", "serial_number"}).toString();
    QString chosen;
    // A serial number of 1 to 11 characters is used as it is. An empty or longer one is replaced
    // by the number the panel finds for the MAC address, and without a panel the serial stays
    // empty.
    if (serial.size() >= 1 && serial.size() <= 11) {
        chosen = serial;
    } else if (QVTouchPanelHost* panel = dynamic_cast<QVTouchPanelHost*>(m_host)) {
        panel->serialNoWithMacAddress(m_dictDeviceInfo.value("MacAddress").toString(), &chosen);
    }
    // The field is cleared first because the copy below brings at most 11 bytes and no terminator;
    // a shorter number than the previous one would otherwise keep its old tail.
    std::memset(m_props.serial, 0, sizeof m_props.serial);
    const QByteArray bytes = chosen.toLatin1().left(11);
    std::memcpy(m_props.serial, bytes.constData(), size_t(bytes.size()));
    m_bSpecBit4 = at(response, {"parsed", "eep", "device_specification"}).toLongLong() & 0x10;
    return QV_OK;
}

// Reads the status bytes, keeps a raw copy in m_ucRawStatus and decodes them into the record. The
// record is input as well as output: depending on the cloud setting, its old cloudMode is carried
// over, so callers must pass an initialised record.
uint32_t QVDevCtlTamarack::GetHardwareStatus(QVTamarack_HARDWARE_STATUS* st) {
    if (!st) return QV_ERR_BAD_ARGUMENT;
    QVariantMap response;
    const uint32_t rc = DoGetDeviceInfoProcess({{"operation_code", 1}}, &response, 1);
    if (rc != QV_OK) return rc;
    const QVariantList list = at(response, {"hardware_status", "data_type00"}).toList();
    // Byte 40 is the highest one decoded, hence at least 41. Bytes 41 to 47 may be missing and
    // then stay 0 in the raw copy.
    if (list.size() < 41) return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "hardware status is short");
    uint8_t b[48] = {0};
    for (int i = 0; i < 48 && i < list.size(); ++i)
        b[i] = byteAt(list, i);
    std::memcpy(m_ucRawStatus, b, sizeof b);
    auto bit = [&b](int i, int n) { return uint8_t((b[i] >> n) & 1); };
    // Has to be saved before the memset, which would wipe it.
    const uint8_t cloudBefore = st->cloudMode;
    std::memset(st, 0, sizeof *st);
    st->bit3_7 = bit(3, 7);
    st->adfCoverOpen = bit(3, 5);
    st->bit4_7 = bit(4, 7);
    st->longPageRequest = bit(4, 5);
    st->scanButton = bit(4, 0);
    st->noPaper = bit(6, 7);
    st->multiFeed = bit(6, 0);
    // Setting 1 forces the flag to 0, setting 0 takes it from bit 5 of byte 6, and any other
    // setting keeps the value the caller passed in.
    st->cloudMode = m_nCloudServiceSetting == 1 ? 0 : m_nCloudServiceSetting == 0 ? bit(6, 5) : cloudBefore;
    st->sleep = bit(6, 4);
    // Two-byte values arrive with the high byte first: 0x01 and 0x2C give 0x012C, which is 300.
    st->errorNumber = uint16_t(b[10] << 8 | b[11]);
    st->value12 = uint16_t(b[12] << 8 | b[13]);
    st->panelEnd = bit(14, 6);
    st->panelSeparate = bit(14, 5);
    st->panelAutoFeed = bit(14, 4);
    st->panelCancel = bit(14, 3);
    st->bit16_7 = bit(16, 7);
    // One byte holds two values: 0x85 gives 5 in the low part and 1 in the high part.
    st->byte19Low = b[19] & 0x7F;
    st->byte19High = bit(19, 7);
    // True when bit 6 or bit 7 is set: 0x40 gives 1 and 0x3F gives 0.
    st->modeFlag = b[21] > 63;
    st->modeChanged = bit(21, 5);
    // The two bits stay in place rather than being shifted down, so the possible values are 0, 8,
    // 16 and 24. CreateDevice stores the same unshifted form in m_ucPrevModeValue.
    st->modeValue = b[21] & 0x18;
    st->panelBit1 = bit(21, 1);
    st->panelBit0 = bit(21, 0);
    st->bit40_0 = bit(40, 0);
    st->bit40_1 = bit(40, 1);
    st->bit40_2 = bit(40, 2);
    static const char hex[] = "0123456789abcdef";
    // Writes bytes 24 to 39 as 32 lowercase hex digits, high half first: 0x3A becomes "3a".
    for (int i = 0; i < 16; ++i) {
        st->hostInfo[2 * i] = hex[b[24 + i] >> 4];
        st->hostInfo[2 * i + 1] = hex[b[24 + i] & 15];
    }
    if (st->scanButton) {
        auto* session = dynamic_cast<QVNetworkSession*>(m_host);
        if (session && session->performanceStartupMode() == 4)
            session->writePerformanceLog("scan button pressed");
    }
    return QV_OK;
}

// Turns a sense record into an error code by taking the first matching row, so a row with a
// wildcard must stand after any narrower row for the same key. Key 3 with qualifier 7 gives
// QV_ERR_DOUBLE_FEED whatever the sense code is.
uint32_t QVDevCtlTamarack::GetRequestErrorCode(const QVPetrel_SENSE& s) {
    struct Row {
        int key, code, qualifier; // -1: any
        uint32_t result;
        const char* text;
    };
    static const Row rows[] = {
        {0, -1, -1, QV_ERR_NO_SENSE, ""},
        {2, -1, -1, QV_ERR_NOT_READY, "Not ready"},
        {3, -1, 2, QV_ERR_COVER_OPEN, "Cover open"},
        {3, -1, 3, QV_ERR_NO_PAPER, "No paper"},
        {3, -1, 7, QV_ERR_DOUBLE_FEED, "Double feed"},
        {3, -1, 8, QV_ERR_ADF_SETUP, "ADF setup error"},
        {3, -1, 11, QV_ERR_NONSEPARATE_PROTECTION, "nonsperate paper protect"},
        {3, -1, 12, QV_ERR_DUPLICATE_PAPER, "duplicate exist of paper"},
        {3, -1, 13, QV_ERR_PAPER_PROTECTION, "return scanning paper  protection"},
        {3, -1, 19, QV_ERR_DATA_NOT_ENOUGH, "Data not enough"},
        {3, -1, 32, QV_ERR_STOP_IMMEDIATELY, "immediately stop scanning"},
        {3, -1, 49, QV_ERR_SCAN_NOT_ENABLED, "Not enable to scanning"},
        {3, -1, 53, QV_ERR_SCAN_NOT_ENABLED, "Occupation failed (Already occupied)"},
        {4, -1, 0, QV_ERR_INSIDE_DEVICE, "Inside device exeption"},
        {4, -1, 3, QV_ERR_LAMP_FUSE, "Lamp fuse blown"},
        {4, -1, 4, QV_ERR_ADF_FUSE, "ADF fuse disconnect"},
        {4, -1, 6, QV_ERR_BRIGHTNESS, "Brightness exception"},
        {4, -1, 9, QV_ERR_DC_MONITOR, "DC monitor error"},
        {4, -1, 33, QV_ERR_NO_BATTERY, "Battery is not installed"},
        {4, -1, 34, QV_ERR_BATTERY_TEMPERATURE, "Battery Temperature error"},
        {5, 0x00, -1, QV_ERR_PAPER_JAM, "Paper jam"},
        {5, 0x20, -1, QV_ERR_INVALID_COMMAND, "Invalid command"},
        {5, 0x24, -1, QV_ERR_INVALID_CDB_FIELD, "CDB invalidation field"},
        {5, 0x26, -1, QV_ERR_INVALID_PARAMETER_FIELD, "Paralist invalidation field"},
        {5, 0x2C, 0, QV_ERR_COMMAND_SEQUENCE, "Command seuence wrong"},
        {5, 0x2C, 2, QV_ERR_WINDOW_COMBINATION, "Window combination wrong"},
        {0x0B, 0x45, -1, QV_ERR_SELECT_RESELECT, "Select restlect fail"},
        {0x0B, 0x48, -1, QV_ERR_INITIATOR_DETECTED, "Initiator detected wrong"},
        {0x0B, 0x80, 1, QV_ERR_IMAGE_TRANSFER, "Image transfer wrong"},
        {0x0B, 0x80, 3, QV_ERR_IMAGE_FLAG_OVERFLOW, "Image flag data overflow"},
    };
    // Handled ahead of the table because the rows cannot express it: the result also depends on
    // the hardware type and the device error code. On type 51, device error 0x3F means paper
    // protection; other values mean a paper jam.
    if (s.senseKey == 3 && s.senseQualifier == 1) {
        if (m_ucHardWareType == 51 && s.deviceErrorCode == 0x3F)
            return QV_DEVFAIL(kSrc, QV_ERR_PAPER_PROTECTION, "Paper Protection");
        return QV_DEVFAIL(kSrc, QV_ERR_PAPER_JAM, "Paper jam");
    }
    for (const Row& r : rows) {
        if (r.key != s.senseKey || (r.code >= 0 && r.code != s.senseCode) ||
            (r.qualifier >= 0 && r.qualifier != s.senseQualifier))
            continue;
        // The row for key 0 has an empty text, so the absence of a sense condition is returned
        // without a log entry.
        if (*r.text) QV_DEVLOG(kSrc, r.result, r.text);
        return r.result;
    }
    return QV_DEVFAIL(kSrc, QV_ERR_UNKNOWN_SENSE, "Not understand exception");
}

// Takes the detection result as text: either "success" or at least 14 hex digits, with the key at
// 0, the qualifier at 4 and the device error at 10. "0300010000003F" gives key 3, qualifier 1 and
// device error 0x3F, which GetRequestErrorCode maps to paper protection on hardware type 51.
uint32_t QVDevCtlTamarack::DetectionCode(const QVariant& detected) {
    const QString text = detected.toString();
    if (text == "success") return QV_OK;
    bool ok1 = false, ok2 = false, ok3 = false;
    QVPetrel_SENSE s{};
    if (text.size() >= 14) {
        s.senseKey = uint8_t(text.mid(0, 2).toUInt(&ok1, 16));
        s.senseQualifier = uint8_t(text.mid(4, 2).toUInt(&ok2, 16));
        s.deviceErrorCode = uint16_t(text.mid(10, 4).toUInt(&ok3, 16));
    }
    // The flags start as false, so a text that is too short is refused in the same way as one with
    // characters that are not hex.
    if (!ok1 || !ok2 || !ok3) return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "wrong detection code");
    return GetRequestErrorCode(s);
}

// --- settings

uint32_t QVDevCtlTamarack::GetNetworkConfigInfo(const QVariantMap& request, QVariantMap* out, int mode) {
    QVariantMap response;
    QByteArray unused;
    const uint32_t rc = Request("GetNetworkConfigInfo", &response, [&](QVNetworkComFrwk& f, QVariantMap* r) {
        return f.getNetworkConfigProcess(request, r, &unused, mode);
    });
    // The output is optional: with a null pointer the call only reports whether the request
    // succeeded.
    if (rc != QV_OK || !out) return rc;
    static const std::pair<const char*, std::vector<const char*>> sections[] = {
        {"system", {"base_conf", "internal_proc"}},
        {"network", {"interface", "profile", "status"}},
        {"server", {"general", "proxy", "dns", "ntp", "nxm", "sca"}},
        {"security", {"certificate", "ssh"}},
    };
    for (const auto& [section, parts] : sections) {
        if (!request.contains(section)) continue;
        const QString wanted = request.value(section).toString();
        const QVariantMap reply = response.value(section).toMap();
        for (const char* part : parts) {
            if (wanted != part && wanted != "all") continue;
            const QVariantMap entries = reply.value(part).toMap();
            for (auto it = entries.cbegin(); it != entries.cend(); ++it)
                out->insert(it.key(), it.value());
        }
    }
    return QV_OK;
}

// Nothing is checked or reshaped here, so the caller must build the sections, and the boundary for
// any upload, in the form the framework expects.
uint32_t QVDevCtlTamarack::SetNetworkConfigInfo(int mode, const QVariantMap& request, QVariantMap* response,
                                                const QVariantMap& boundary) {
    return Request("SetNetworkConfigInfo", response, [&](QVNetworkComFrwk& f, QVariantMap* r) {
        return f.postNetworkConfigProcess(request, r, mode, boundary);
    });
}

// The REST framework sends only the top-level "eep" of a device-information write, so the
// power-off times and the counter flags go there rather than under "set_data" or "clear_data".
uint32_t QVDevCtlTamarack::DoSetDevicePowerOffTime(uint8_t time, uint8_t preTime) {
    const QVariantMap request{
        {"eep", QVariantMap{{"auto_power_off_time", int(time)}, {"pre_auto_power_off_time", int(preTime)}}}};
    return Request("DoSetDevicePowerOffTime", nullptr, [&](QVNetworkComFrwk& f, QVariantMap* r) {
        return f.postDeviceInfoProcess(request, r, 0);
    });
}

// An entry missing from the reply reads as 0, so a 0 does not prove that the scanner reported it.
// Either pointer may be null, and on failure neither value is written.
uint32_t QVDevCtlTamarack::DoGetDevicePowerOffTime(uint8_t* time, uint8_t* preTime) {
    QVariantMap response;
    const uint32_t rc = DoGetDeviceInfoProcess({{"eep", "parsed"}}, &response, 0);
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "DoGetDevicePowerOffTime is failed");
    const QVariantMap eep = at(response, {"parsed", "eep"}).toMap();
    if (time) *time = uint8_t(eep.value("auto_power_off_time").toUInt());
    if (preTime) *preTime = uint8_t(eep.value("pre_auto_power_off_time").toUInt());
    return QV_OK;
}

// Reads all three counters with one request; callers pass null for those they do not want. As with
// the power-off times, an absent counter reads as 0.
uint32_t QVDevCtlTamarack::DoGetCount(uint32_t* total, uint32_t* pick, uint32_t* brake) {
    QVariantMap response;
    const uint32_t rc = DoGetDeviceInfoProcess({{"eep", "parsed"}}, &response, 0);
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "DoGetCount is failed");
    const QVariantMap count = at(response, {"parsed", "eep", "count"}).toMap();
    if (total) *total = count.value("total").toUInt();
    if (pick) *pick = count.value("pick_roller").toUInt();
    if (brake) *brake = count.value("brake_roller").toUInt();
    return QV_OK;
}

// Kind 1 clears the brake roller counter, kind 2 the pick roller counter, and any other value
// clears both. The flags are sent as the text "true", not as a boolean.
uint32_t QVDevCtlTamarack::DoClearCount(uint8_t kind) {
    QVariantMap flags;
    if (kind != 2) flags.insert("brake_roller", "true");
    if (kind != 1) flags.insert("pick_roller", "true");
    const QVariantMap request{{"eep", QVariantMap{{"count", flags}}}};
    return Request("DoClearCount", nullptr, [&](QVNetworkComFrwk& f, QVariantMap* r) {
        // Clearing uses mode 1 of the device information write, whereas the power-off times and
        // the privacy mode use mode 0.
        return f.postDeviceInfoProcess(request, r, 1);
    });
}

uint32_t QVDevCtlTamarack::DoSetDevicePrivacyMode(const QVariantMap& request) {
    return Request("DoSetDevicePrivacyMode", nullptr, [&](QVNetworkComFrwk& f, QVariantMap* r) {
        return f.postDeviceInfoProcess(request, r, 0);
    });
}

namespace {
// Unpacks the profile archive in memory: members are parsed as JSON and never written anywhere.
// An entry with "..", an absolute name or an oversized size is refused; a member that is not JSON
// stops the unpacking with what came before it kept.
bool readProfileZip(const QByteArray& data, QVariantMap* profile, QVariantMap* information) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. It only borrows the bytes, so the data must stay
    // unchanged until the archive is discarded.
    zip_source_t* src = zip_source_buffer_create(data.constData(), zip_uint64_t(data.size()), 0, &error);
    zip_t* archive = src ? zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive) {
        // Opening takes over the source only on success; after a failure it still belongs to this
        // function.
        if (src) zip_source_free(src);
        return false;
    }
    const zip_int64_t n = zip_get_num_entries(archive, 0);
    bool ok = true;
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        // An entry without a known size is passed over, because the size is needed for the limit
        // and for the allocation below.
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) continue;
        const QString name = QString::fromUtf8(st.name);
        // The size limit is tested before the buffer is allocated. The name is split at slashes,
        // so "a/../b" is refused while "a..b" is accepted.
        if (name.startsWith('/') || name.split('/').contains("..") || st.size > kMaxProfileBytes) {
            ok = false;
            break;
        }
        QByteArray member(qsizetype(st.size), '\0');
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        const zip_int64_t got = file ? zip_fread(file, member.data(), st.size) : -1;
        if (file) zip_fclose(file);
        // A member that cannot be opened or gives fewer bytes than announced ends the loop, but
        // the function still returns true with the members merged so far.
        if (got != zip_int64_t(st.size)) break;
        QJsonParseError parse{};
        const QVariantMap map = QJsonDocument::fromJson(member, &parse).toVariant().toMap();
        if (parse.error != QJsonParseError::NoError) break;
        // Matching by substring also accepts a member inside a folder, such as "x/profile.json".
        // Members with other names are read and parsed too, so a broken one stops the unpacking
        // even though its content would be dropped.
        QVariantMap* into = name.contains("profile.json") ? profile
                            : name.contains("info.json")  ? information
                                                          : nullptr;
        if (into)
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                into->insert(it.key(), it.value());
    }
    // Discarding closes the archive without writing and also frees the source it took over.
    zip_discard(archive);
    return ok;
}

// Builds the archive that readProfileZip can read back, wholly in memory. An empty result means
// failure, as a finished archive with two members is never empty.
QByteArray writeProfileZip(const QVariantMap& profile, const QVariantMap& information) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_error_fini(&error);
    if (!out) return {};
    // Closing the archive drops its reference to the source. This extra one keeps the finished
    // bytes readable afterwards and is given back at the end.
    zip_source_keep(out);
    zip_t* archive = zip_open_from_source(out, ZIP_TRUNCATE, nullptr);
    if (!archive) {
        zip_source_free(out);
        return {};
    }
    // libzip borrows these buffers and reads them only when the archive is closed, so they must
    // live beyond the loop that adds them.
    const QByteArray members[2] = {QJsonDocument::fromVariant(profile).toJson(QJsonDocument::Compact),
                                   QJsonDocument::fromVariant(information).toJson(QJsonDocument::Compact)};
    const char* names[2] = {"profile.json", "info.json"};
    for (int i = 0; i < 2; ++i) {
        zip_source_t* s =
            zip_source_buffer(archive, members[i].constData(), zip_uint64_t(members[i].size()), 0);
        if (!s || zip_file_add(archive, names[i], s, ZIP_FL_ENC_UTF_8) < 0) {
            // A successful add hands the source to the archive; after a failed one it must be
            // freed here.
            if (s) zip_source_free(s);
            zip_discard(archive);
            zip_source_free(out);
            return {};
        }
    }
    QByteArray bytes;
    if (zip_close(archive) == 0 && zip_source_open(out) == 0) {
        // The size is known only once the archive is written, so it is taken from the end position
        // before going back to read from the start.
        zip_source_seek(out, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(out);
        zip_source_seek(out, 0, SEEK_SET);
        bytes.resize(qsizetype(size));
        if (zip_source_read(out, bytes.data(), zip_uint64_t(size)) != size) bytes.clear();
        zip_source_close(out);
    } else {
        zip_discard(archive);
    }
    zip_source_free(out);
    return bytes;
}
} // namespace

// Fetches a profile in up to three attempts. In mode 0 the reply is an archive that is unpacked
// into the response and the information map; in other modes the reply itself is the result. Only
// result 1 leads to another attempt, and any other error returns at once.
uint32_t QVDevCtlTamarack::DoGetProfileInfo(const QVariantMap& request, QVariantMap* response, int mode,
                                            QVariantMap* information) {
    if (!response) return QV_ERR_BAD_ARGUMENT;
    QByteArray data;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Cleared on each attempt so that nothing from a failed one mixes with the next reply.
        response->clear();
        data.clear();
        QVariantMap reply;
        uint32_t code = qvrest::kOK;
        const uint32_t rc = Request("DoGetProfileInfo", &reply, [&](QVNetworkComFrwk& f, QVariantMap* r) {
            code = f.getProfileProcess(request, mode, r, &data);
            return code;
        });
        if (rc == QV_OK) {
            if (mode != 0) {
                *response = reply;
                return QV_OK;
            }
            // Success without data is logged but returned as QV_OK, so callers must expect an
            // empty response.
            if (data.isEmpty()) return QV_DEVFAIL(kSrc, QV_OK, "profileData is NULL");
            QVariantMap info;
            if (!readProfileZip(data, response, information ? information : &info))
                return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "profile archive refused");
            return QV_OK;
        }
        // Even a failed request can carry an extension entry, which is passed on through the
        // information map before the error is judged.
        if (mode == 0 && information && reply.contains("extension"))
            information->insert("extension", reply.value("extension"));
        const uint32_t own = reply.value("error_code").toUInt();
        // In mode 0 the scanner's error codes 1 and 2 are treated as an empty profile, not as a
        // failure. The test stands before the retry check, so these cases return without waiting.
        if (mode == 0 && (own == 1 || own == 2)) {
            response->clear();
            return QV_OK;
        }
        if (rc != 1) return rc;
        m_clock->sleepMillis(500);
    }
    return 1;
}

// Uploads a profile, with the same three attempts as DoGetProfileInfo. Modes 0 and 2 carry upload
// parts, and the archive is among them only if a profile is given; other modes ignore the profile
// and the information.
uint32_t QVDevCtlTamarack::DoSetProfileInfo(const QVariantMap& request, const QVariantMap* profile,
                                            QVariantMap* response, int mode, const QVariantMap& information) {
    QVariantMap boundary;
    if (mode == 0 || mode == 2) {
        boundary.insert("boundary", "boundary");
        if (profile) {
            // Packed once before the loop, so each attempt sends the same bytes.
            const QByteArray zip = writeProfileZip(*profile, information);
            if (zip.isEmpty()) return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "profile archive not made");
            boundary.insert("binary-data", zip);
            boundary.insert("filename", "zipfile");
        }
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        const uint32_t rc = Request("DoSetProfileInfo", response, [&](QVNetworkComFrwk& f, QVariantMap* r) {
            return f.postProfileProcess(request, r, mode, boundary);
        });
        if (rc != 1) return rc;
        // The wait follows the last attempt as well, so three failures add 1.5 seconds to the time
        // of the requests.
        m_clock->sleepMillis(500);
    }
    return 1;
}

uint32_t QVDevCtlTamarack::DoGenerateAuthInfo(const QVariantMap& request, QVariantMap* response,
                                              QString* challenge) {
    QVariantMap local;
    // The challenge is read from the reply, so a local map stands in when the caller passes no
    // response. On failure the challenge is left as it was.
    QVariantMap* r = response ? response : &local;
    const uint32_t rc = Request("DoGenerateAuthInfo", r, [&](QVNetworkComFrwk& f, QVariantMap* out) {
        return f.generateAuthInfo(request, out);
    });
    if (rc == QV_OK && challenge) *challenge = r->value("challenge").toString();
    return rc;
}

// Passes the request on unchanged and, unlike DoGenerateAuthInfo, takes nothing out of the reply,
// so the response may be null if the caller needs only the result code.
uint32_t QVDevCtlTamarack::DoGenerateAuthInfoCancel(const QVariantMap& request, QVariantMap* response) {
    return Request("DoGenerateAuthInfoCancel", response,
                   [&](QVNetworkComFrwk& f, QVariantMap* r) { return f.generateAuthInfoCancel(request, r); });
}

uint32_t QVDevCtlTamarack::DoGenerateAuthInfoResult(const QVariantMap& request, QVariantMap* response) {
    return Request("DoGenerateAuthInfoResult", response,
                   [&](QVNetworkComFrwk& f, QVariantMap* r) { return f.generateAuthInfoResult(request, r); });
}

} // namespace qv::device
