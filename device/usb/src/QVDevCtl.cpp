/*
 * Carries a scanner from opening through settings and batches to release, and leaves the model's
 * own work to steps such as DoCheckScanReady() that QVDevCtlPetrel fills in. Initialize() has to
 * supply the driver before CreateDevice() can open, lock and check the scanner. WriteProps()
 * stores settings in m_props, and Start() has them checked before it hands the batch to a scan
 * thread. StopScan() and ReleaseDevice() end a batch through the shared m_bStopRequested flag.
 * Commands to the scanner run between a driver lock and its unlock, with busy locks polled rather
 * than queued for.
 */
#include "qv/device/QVDevCtl.h"

#include "qv/device/DevLog.h"
#include "qv/device/QVScanHost.h"
#include "qv/device/QVUSBDriver.h"
#include "qv/usb/UsbErrors.h"

#include <cstring>

namespace qv::device {

namespace {
constexpr const char* kSrc = "QVDeviceCtl/QVDevCtl";
}

QVDevCtl::QVDevCtl(QVScanHost* host, qv::Clock* clock)
    : m_host(host), m_clock(clock ? clock : &qv::SystemClock::instance()) {}

QVDevCtl::~QVDevCtl() {
    // The flag goes up before the join, because the join would otherwise wait for the whole batch.
    // The host hears of the release last, after the join, while the members of this object still
    // exist.
    m_bStopRequested = true;
    JoinScanThread();
    if (m_host) m_host->deviceReleased(this);
}

// Joining is serialised by m_threadMutex, which stays held until the thread has ended, so a second
// caller waits and then finds nothing joinable. The id check skips the join when the scan thread
// itself gets here, since a thread that joins itself raises an error. With no thread started this
// does nothing.
void QVDevCtl::JoinScanThread() {
    std::lock_guard<std::mutex> lock(m_threadMutex);
    if (m_scanThread.joinable() && m_scanThread.get_id() != std::this_thread::get_id()) m_scanThread.join();
}

// Stores the driver before DoInitailize() runs, so that step can already use it. What the step
// writes to slot is dropped on return. The two image mutexes are made last, so after a failed call
// they have not been created here, although the driver pointer stays set.
uint32_t QVDevCtl::Initialize(QVUSBDriver* driver) {
    m_pobjQVUSBDriver = driver;
    std::string slot;
    const uint32_t rc = DoInitailize(&slot);
    if (rc != QV_OK) {
        QV_DEVLOG(kSrc, rc, "The DoInitailize() function returns an error");
        return rc;
    }
    m_pImageThreadMutex = std::make_unique<std::mutex>();
    m_pImageArrayMutex = std::make_unique<std::mutex>();
    return QV_OK;
}

// Polls the driver lock every 3 ms for as long as it reports busy, with no limit on the number of
// tries. A different error ends the wait at once. With whileOpen set, a driver that is no longer
// valid ends it too, so a caller does not wait on a closed scanner. After true the caller owes one
// UnlockDevice().
bool QVDevCtl::LockDeviceWait(bool whileOpen) {
    if (!m_pobjQVUSBDriver) return false;
    for (;;) {
        const uint32_t rc = m_pobjQVUSBDriver->LockDevice();
        if (rc == QV_OK) return true;
        if (rc != QV_ERR_LOCK_BUSY) return false;
        if (whileOpen && !m_pobjQVUSBDriver->IsValid()) return false;
        m_clock->sleepMillis(3);
    }
}

void QVDevCtl::UnlockDevice() {
    if (m_pobjQVUSBDriver) m_pobjQVUSBDriver->UnlockDevice();
}

// The shared way out for checks that fail once CreateDevice() holds the lock, so a driver must be
// set and locked here. The code is mapped while the lock is still held. LastError() is read ahead
// of CloseDevice(), so that closing cannot change what is kept, and a stall is recorded as a
// missing device. closeAfter has no effect: the scanner is closed either way.
uint32_t QVDevCtl::CreateDeviceFailure(uint32_t code, bool /*closeAfter*/) {
    const uint32_t mapped = DoCheckReturnError(code);
    if (mapped != QV_OK) QV_DEVLOG(kSrc, mapped, "Check error");
    UnlockDevice();
    uint32_t last = m_pobjQVUSBDriver->LastError();
    if (last == usb::kUsbErrStall) last = usb::kUsbErrNoDevice;
    m_nLastDriverError = last;
    m_pobjQVUSBDriver->CloseDevice();
    m_bDeviceOpened = false;
    // A failure that the model maps to "nothing to report" still failed: the scanner is closed.
    return mapped != QV_OK ? mapped : code;
}

// Opens in stages, and a failing stage undoes those before it: a failed lock closes the driver
// again, and the later checks leave through CreateDeviceFailure(), which unlocks and closes. On
// success the lock is given back but the scanner stays open until ReleaseDevice(). A second call
// while it is open is refused, and no-device mode branches off before the driver is looked at.
uint32_t QVDevCtl::CreateDevice() {
    if (m_host && m_host->noDeviceMode()) return CreateDeviceNoDevice();
    if (!m_pobjQVUSBDriver) {
        QV_DEVLOG(kSrc, QV_ERR_NO_DRIVER, "m_pobjQVUSBDriver is NULL");
        return QV_ERR_NO_DRIVER;
    }
    if (m_bDeviceOpened) {
        QV_DEVLOG(kSrc, QV_ERR_ALREADY_OPEN, "Device already opened");
        return QV_ERR_ALREADY_OPEN;
    }
    if (m_pobjQVUSBDriver->OpenDevice() != QV_OK) {
        m_nLastDriverError = m_pobjQVUSBDriver->LastError();
        QV_DEVLOG(kSrc, QV_ERR_OPEN_FAILED, "Can not open the first matched device on USB bus");
        return QV_ERR_OPEN_FAILED;
    }
    m_bDeviceOpened = true;
    if (!LockDeviceWait()) {
        m_pobjQVUSBDriver->CloseDevice();
        m_bDeviceOpened = false;
        return QV_ERR_NO_LOCK;
    }
    uint32_t rc = DoCheckDeviceCondition();
    if (rc != QV_OK) {
        QV_DEVLOG(kSrc, rc, "Getting firmware version failed");
        return CreateDeviceFailure(rc, true);
    }
    rc = DoCheckScanReady();
    if (rc != QV_OK) {
        QV_DEVLOG(kSrc, rc, "Not ready for scanning");
        return CreateDeviceFailure(rc, true);
    }
    rc = DoCreateDevice();
    if (rc != QV_OK) {
        QV_DEVLOG(kSrc, rc, "The DoCreateDevice() function returns an error");
        return CreateDeviceFailure(rc, true);
    }
    const uint16_t pid = m_pobjQVUSBDriver->ProductID();
    bool readStatus = false;
    switch (pid) {
    case 968:
    case 969:
    case 4907:
    case 5108:
    case 5676:
        // The force flag is up just for this one DoBatch() call and must come down again before
        // other commands run, as the flag is a member that outlives the call.
        m_bForceBatchCommand = 1;
        DoBatch(true);
        m_bForceBatchCommand = 0;
        readStatus = true;
        break;
    case 794:
    case 970:
    case 971:
    case 995:
    case 5535:
    case 5680:
    case 5682:
        readStatus = true;
        break;
    default:
        break;
    }
    if (readStatus) {
        QVCurlew_HARDWARE_STATUS st;
        std::memset(&st, 0, sizeof st);
        rc = GetCurlewHardwareStatus(&st);
        if (rc != QV_OK) {
            QV_DEVLOG(kSrc, rc, "The GetHardwareStatus() function returns an error");
            return CreateDeviceFailure(rc, true);
        }
        const uint8_t* b = st.flags;
        m_occupancy[0] = b[13];
        m_occupancy[1] = b[14];
        m_occupancy[2] = b[12];
        // Bytes 15 to 18 are copied as they lie, so the number they form follows the byte order of
        // the host. The copy also avoids reading a word from an address that may not be aligned.
        std::memcpy(&m_occupancyWord, b + 15, 4);
        m_occupancy[3] = b[19];
        m_occupancy[4] = b[20];
        m_occupancy[5] = b[21];
        m_occupancy[6] = b[42];
        m_occupancy[7] = b[41];
        // These two ids report slots 6 and 7 elsewhere, so the values stored just above are
        // overwritten; this block has to stay after the common one. Slot 6 becomes a yes or no:
        // byte 92 equal to 8 gives slot 9 = 8 and slot 6 = 0, while byte 92 equal to 5 gives 5 and
        // 1.
        if (pid == 794 || pid == 995) {
            m_occupancy[8] = b[90];
            m_occupancy[7] = b[91];
            m_occupancy[9] = b[92];
            m_occupancy[6] = b[92] != 8;
        }
    }
    UnlockDevice();
    // The status thread is started after the unlock, so it does not begin while this call still
    // holds the device lock.
    if ((pid == 794 || pid == 971 || pid == 5535 || pid == 5682) && m_host &&
        m_host->wizardRunningAtStatus4())
        CreateLCDStatusCheckThread();
    return QV_OK;
}

// Winds down in a fixed order: stop flag, batch end commands, status thread, session, model step,
// driver close, join. The commands need the open driver, so they come before the close. An error
// from DoReleaseDevice() is returned, but the scanner is closed all the same and counts as not
// open afterwards.
uint32_t QVDevCtl::ReleaseDevice() {
    if (!m_bDeviceOpened) {
        QV_DEVLOG(kSrc, QV_ERR_NOT_OPEN, "Device is not open");
        return QV_ERR_NOT_OPEN;
    }
    // A running batch is told to stop; closing the driver below makes its next transfer fail, and
    // the thread is joined before this object lets go of anything it uses.
    m_bStopRequested = true;
    const uint8_t t = m_ucHardWareType;
    if (t == HW_HERONI || t == HW_OSPREY) {
        // The lock is tried once here instead of through LockDeviceWait(), so a release does not
        // hang behind another holder. When the lock is not granted, the batch command is skipped.
        if (m_pobjQVUSBDriver && m_pobjQVUSBDriver->LockDevice() == QV_OK) {
            DoBatch(false);
            UnlockDevice();
        }
    }
    if (t == 16 || t == 17 || t == 18 || t == 19 || t == 32 || t == 50 || t == 51 || t == 52) {
        if (m_pobjQVUSBDriver && m_pobjQVUSBDriver->LockDevice() == QV_OK) {
            DoBatch(false);
            // These models get the command twice, first under the normal rules and then with the
            // force flag raised, both under one lock.
            m_bForceBatchCommand = 1;
            DoBatch(false);
            m_bForceBatchCommand = 0;
            UnlockDevice();
        } else {
            QV_DEVLOG(kSrc, QV_ERR_LOCK_BUSY,
                      "Release Device: LockDevice return device locked, and do not call DoBatch(false).");
        }
    }
    if (t == HW_FALCON || t == HW_CONDOR || t == HW_HARRIER)
        DestroyLCDStatusCheckThread(); // does nothing when the thread does not run
    if (t == HW_HARRIER || t == HW_MERLIN) DeleteSessionForUSB();
    const uint32_t rc = DoReleaseDevice();
    if (rc != QV_OK) QV_DEVLOG(kSrc, rc, "The DoRealseDevice() function returns an error");
    if (m_pobjQVUSBDriver) m_pobjQVUSBDriver->CloseDevice();
    JoinScanThread();
    m_bDeviceOpened = false;
    return rc;
}

uint32_t QVDevCtl::DeleteSessionForUSB() {
    // Without a scanner there is no session to end.
    if (m_host && m_host->noDeviceMode()) return QV_OK;
    bool locked = false;
    // Tries five times with 3 ms after each busy answer, so the sleeps add up to about 15 ms at
    // most. An error other than busy ends the tries early, and without a driver the loop does not
    // run.
    for (int attempt = 0; attempt < 5 && m_pobjQVUSBDriver; ++attempt) {
        const uint32_t rc = m_pobjQVUSBDriver->LockDevice();
        if (rc == QV_OK) {
            locked = true;
            break;
        }
        if (rc != QV_ERR_LOCK_BUSY) break;
        m_clock->sleepMillis(3);
    }
    // Ending the session matters more than the lock: it goes ahead without it after five tries.
    const uint32_t rc = PostExecAppProcess(32, AppRequest());
    // Unlocks only what was locked here; an unlock after a failed try could release the lock of
    // another holder.
    if (locked) UnlockDevice();
    if (rc != QV_OK) QV_DEVLOG(kSrc, rc, "DeleteSessionForUSB failed");
    return rc;
}

// Needs a non-empty profile text under key 24. A missing host, a missing key and an empty text end
// the same way, with QV_ERR_GENERAL and no request sent.
uint32_t QVDevCtl::DoScanBeginForUSB() {
    const bool combine = m_host && m_host->manualCombineSelected();
    const auto profile = m_host ? m_host->profileCommonKeyText(24) : std::nullopt;
    if (!profile || profile->empty()) {
        QV_DEVLOG(kSrc, QV_ERR_GENERAL, "profileID is nil for DoScanBeginForUSB");
        return QV_ERR_GENERAL;
    }
    AppRequest request;
    request["prof_id"] = *profile;
    request["manual_combine"] = combine;
    const uint32_t rc = PostExecAppProcess(33, request);
    if (rc != QV_OK) QV_DEVLOG(kSrc, rc, "DoScanBeginForUSB failed");
    return rc;
}

// Copies one setting out of m_props in the type that belongs to its id. Most ids answer from
// memory; 33 to 35 ask the scanner under a lock, and ids without a case go to the model's
// DoReadCustProps().
uint32_t QVDevCtl::ReadProps(uint16_t id, QV_PROPVALUE* v) {
    if (!v) return QV_ERR_BAD_ARGUMENT;
    const Props& p = m_props;
    switch (id) {
    case 1:
        v->set<uint8_t>(p.scanFace);
        return QV_OK;
    case 2:
        v->set<uint16_t>(p.xRes);
        return QV_OK;
    case 3:
        v->set<int16_t>(p.yRes);
        return QV_OK;
    case 4:
        v->set<uint32_t>(p.paperSize);
        return QV_OK;
    case 5:
        v->set<double>(p.customWidth);
        return QV_OK;
    case 6:
        v->set<double>(p.customHeight);
        return QV_OK;
    case 7:
        v->set<uint8_t>(p.p7);
        return QV_OK;
    case 8:
        v->set<uint8_t>(p.multiFeed);
        return QV_OK;
    case 11:
        v->set<uint8_t>(p.colorMode);
        return QV_OK;
    case 12:
        v->set<uint8_t>(p.bwBrightness);
        return QV_OK;
    case 13:
        v->set<uint8_t>(p.documentMode);
        return QV_OK;
    case 14:
        v->set<uint8_t>(p.skipBlank);
        return QV_OK;
    case 15:
        v->set<uint8_t>(p.skew);
        return QV_OK;
    case 16:
        v->set<uint8_t>(p.orientation);
        return QV_OK;
    case 17:
        v->set<uint8_t>(p.highQuality);
        return QV_OK;
    case 18:
        v->set<uint8_t>(p.bleedThrough);
        return QV_OK;
    case 21:
        v->set<uint8_t>(p.fileFormat);
        return QV_OK;
    case 22:
        v->set<int16_t>(p.pagesPerFile);
        return QV_OK;
    case 23:
        v->set<uint8_t>(p.p23);
        return QV_OK;
    case 24:
        v->set<uint8_t>(p.jpegQuality);
        return QV_OK;
    case 31:
        std::memset(v->scalar, 0, sizeof v->scalar);
        std::memcpy(v->scalar, p.firmware, 5);
        return QV_OK;
    case 32:
        v->set<uint16_t>(m_pobjQVUSBDriver ? m_pobjQVUSBDriver->USBType() : 0);
        return QV_OK;
    case 33:
    case 34:
    case 35: {
        // The lock of the scan controller's network object while one is open on Wi-Fi, else this
        // object's; the Harrier's and Merlin's counters come from their open touch-panel object.
        QVDevCtl* locker = this;
        for (QVDevCtl* n :
             {m_host ? m_host->wifiDevice() : nullptr, m_host ? m_host->tamarackDevice() : nullptr}) {
            if (n && n->DeviceOpened() && n->OnWifi()) {
                locker = n;
                break;
            }
        }
        if (!locker->LockDeviceForCall()) return QV_ERR_NO_LOCK;
        QVDevCtl* panel = m_host ? m_host->touchPanelDevice() : nullptr;
        // The panel answers only for types 51 and 52, and only when it is open and not on Wi-Fi.
        // The lock taken above still belongs to locker, so the unlock below must go to that same
        // object whichever one did the counting.
        const bool viaPanel = (m_ucHardWareType == 51 || m_ucHardWareType == 52) && panel &&
                              panel->DeviceOpened() && !panel->OnWifi();
        uint32_t total = 0, roller = 0, pad = 0;
        const uint32_t rc =
            viaPanel ? panel->GetCountForTamarack(&total, &roller, &pad) : DoGetCount(&total, &roller, &pad);
        locker->UnlockDeviceForCall();
        if (rc != QV_OK) {
            QV_DEVLOG(kSrc, rc, "The DoGetCount() function returns an error");
            return rc;
        }
        // One request brings all three counters, so all three are stored even though the caller
        // asked for one. On failure the earlier values stay.
        m_props.totalCount = total;
        m_props.rollerCount = roller;
        m_props.padCount = pad;
        v->set<uint32_t>(id == 33 ? total : id == 34 ? roller : pad);
        return QV_OK;
    }
    case 36:
        v->set<uint8_t>(p.powerState);
        return QV_OK;
    case 37:
        v->set<uint8_t>(p.p37);
        return QV_OK;
    case 38:
        v->set<uint8_t>(p.finest);
        return QV_OK;
    case 39:
        v->set<uint8_t>(p.p39);
        return QV_OK;
    case 40:
        v->set<uint8_t>(p.p40);
        return QV_OK;
    case 41:
        v->set<uint8_t>(p.p41);
        return QV_OK;
    case 52:
        std::memset(v->scalar, 0, sizeof v->scalar);
        std::memset(v->data, 0, sizeof v->data);
        // 11 characters: 8 in the scalar area, the rest runs on into the data area
        std::memcpy(v->scalar, p.serial, 8);
        // Bytes 8 to 11 of serial, so the field must hold at least 12 bytes. Both areas were
        // zeroed first, so no remains of an earlier value follow the text.
        std::memcpy(v->data, p.serial + 8, 4);
        return QV_OK;
    case 55:
        v->set<uint8_t>(p.escanSupport);
        return QV_OK;
    case 57:
        v->set<uint8_t>(p.areaCode);
        return QV_OK;
    case 58:
        v->set<uint8_t>(p.wifiDisabled);
        return QV_OK;
    default: {
        const uint32_t rc = DoReadCustProps(id, v);
        if (rc != QV_OK) QV_DEVLOG(kSrc, rc, "The DoReadCustProps() function returns an error");
        return rc;
    }
    }
}

// Applies the entries in list order and does not roll back. A failing custom property is
// remembered and the loop goes on, while a failed lock or counter reset returns at once: in a list
// of ids 1, 34, 2, a failed reset leaves id 1 stored and id 2 untouched. Values are not
// range-checked here; Start() does that through DoCheckPropList().
uint32_t QVDevCtl::WriteProps(const QV_PROP* props, uint8_t count) {
    if (!props) {
        QV_DEVLOG(kSrc, QV_ERR_PROP_LIST, "The value of pPropsIn is null");
        return QV_ERR_PROP_LIST;
    }
    if (count == 0) {
        QV_DEVLOG(kSrc, QV_ERR_PROP_LIST, "The value of nPropsCnt is zero");
        return QV_ERR_PROP_LIST;
    }
    uint32_t firstFailure = QV_OK;
    Props& p = m_props;
    for (uint8_t i = 0; i < count; ++i) {
        const QV_PROP& e = props[i];
        const QV_PROPVALUE& v = e.value;
        switch (e.id) {
        case 1:
            p.scanFace = v.get<uint8_t>();
            break;
        case 2:
            p.xRes = v.get<uint16_t>();
            break;
        case 3:
            p.yRes = v.get<int16_t>();
            break;
        case 4:
            p.paperSize = v.get<uint16_t>();
            break;
        case 5:
            p.customWidth = v.get<double>();
            break;
        case 6:
            p.customHeight = v.get<double>();
            break;
        case 7:
            p.p7 = v.get<uint8_t>();
            break;
        case 8:
            p.multiFeed = v.get<uint8_t>();
            break;
        case 11:
            p.colorMode = v.get<uint8_t>();
            break;
        case 12:
            p.bwBrightness = v.get<uint8_t>();
            break;
        case 13:
            p.documentMode = v.get<uint8_t>();
            break;
        case 14:
            p.skipBlank = v.get<uint8_t>();
            break;
        case 15:
            p.skew = v.get<uint8_t>();
            break;
        case 16:
            p.orientation = v.get<uint8_t>();
            break;
        case 17:
            p.highQuality = v.get<uint8_t>();
            break;
        case 18:
            p.bleedThrough = v.get<uint8_t>();
            break;
        case 21:
            p.fileFormat = v.get<uint8_t>();
            break;
        case 22:
            p.pagesPerFile = v.get<int16_t>();
            break;
        case 23:
            p.p23 = v.get<uint8_t>();
            break;
        case 24:
            p.jpegQuality = v.get<uint8_t>();
            break;
        case 37:
            p.p37 = v.get<uint8_t>();
            break;
        case 38:
            p.finest = v.get<uint8_t>();
            break;
        case 39:
            p.p39 = v.get<uint8_t>();
            break;
        case 40:
            p.p40 = v.get<uint8_t>();
            break;
        case 41:
            p.p41 = v.get<uint8_t>();
            break;
        case 55:
            break; // the scanner's own fact: a write is accepted and dropped
        case 19:
        case 20:
        case 42:
        case 43:
        case 44:
        case 45:
        case 46:
        case 47:
        case 48:
        case 49:
        case 50:
        case 51:
        case 53:
        case 54:
        case 56:
            // Indexed by the property id itself, so writeOnly must accept indexes up to 56.
            p.writeOnly[e.id] = v.get<uint8_t>();
            break;
        case 57:
            p.areaCode = v.get<uint8_t>();
            break;
        case 58:
            p.wifiDisabled = v.get<uint8_t>();
            break;
        case 34:
        case 35: {
            // Counter resets are commands to the scanner and need the lock, unlike the plain
            // settings, which stay in memory. Id 34 maps to argument 1 and id 35 to argument 2,
            // and the stored count is zeroed only after the scanner accepted the reset.
            if (!LockDeviceWait()) return QV_ERR_NO_LOCK;
            const uint32_t rc = DoClearCount(e.id == 34 ? 1 : 2);
            UnlockDevice();
            if (rc != QV_OK) {
                QV_DEVLOG(kSrc, rc, "The DoClearCount() function returns an error");
                return rc;
            }
            (e.id == 34 ? p.rollerCount : p.padCount) = 0;
            break;
        }
        default: {
            const uint32_t rc = DoWriteCustProp(e.id, v);
            if (rc != QV_OK) {
                QV_DEVLOG(kSrc, rc, "The DoWriteCustProp() function returns an error");
                // The first failure is what the caller hears of; later successes do not hide it.
                if (firstFailure == QV_OK) firstFailure = rc;
            }
            break;
        }
        }
    }
    return firstFailure;
}

// In no-device mode the batch runs to its end inside this call. Otherwise the call returns as soon
// as the thread is created, and m_bScanning stays set on success; the failure paths here clear it
// themselves because no new thread is there to do so.
uint32_t QVDevCtl::Start() {
    if (m_host && m_host->noDeviceMode()) {
        m_bScanning = true;
        m_bStopRequested = false;
        m_nScanError = 0;
        ReadRawFileForNoDeviceMode();
        m_bScanning = false;
        return QV_OK;
    }
    m_bScanning = true;
    // Looks again every 100 ms until the system is awake, without a limit, so the property check
    // and the thread wait for that.
    while (m_bSystemSleeping)
        m_clock->sleepMillis(100);
    uint32_t rc = DoCheckPropList();
    if (rc != QV_OK) {
        QV_DEVLOG(kSrc, rc, "The DoCheckPropList() function returns an error");
        m_bScanning = false;
        return rc;
    }
    // The previous batch's thread has ended (m_bScanning was 0) or is ending; join it first.
    JoinScanThread();
    // Cleared only after the join. If this came earlier, a previous thread that was still ending
    // could miss its stop request and carry on.
    m_bStopRequested = false;
    m_nScanError = 0;
    m_nDeviceError = 0;
    m_bWaitMultiFeedChoice = 0;
    rc = CreateMainScanThread();
    if (rc != QV_OK) {
        QV_DEVLOG(kSrc, rc, "The CreateMainScanThread() returns an error");
        m_bScanning = false;
        return rc;
    }
    return QV_OK;
}

uint32_t QVDevCtl::StopScan() {
    // The exchange sets the flag and reads its old value in one step, so of several callers at
    // once exactly one gets QV_OK. The rest get QV_ERR_STOP_REQUESTED until Start() clears the
    // flag. The call does not wait for the thread.
    if (m_bStopRequested.exchange(true)) {
        QV_DEVLOG(kSrc, QV_ERR_STOP_REQUESTED, "Stop scan");
        return QV_ERR_STOP_REQUESTED;
    }
    return QV_OK;
}

// Runs the model's steps in a fixed order and returns the first error, so a later step can rely on
// the earlier ones having succeeded. The lamp comes last, and a refused mode or window therefore
// leaves it alone.
uint32_t QVDevCtl::ScanPrepare() {
    m_nScannedPaperCount = 0;
    uint32_t rc;
    if ((rc = DoCheckScanReady()) != QV_OK) {
        QV_DEVLOG(kSrc, rc, "The DoCheckScanReady() function returns an error");
        return rc;
    }
    if ((rc = DoScanModeSetting()) != QV_OK) {
        QV_DEVLOG(kSrc, rc, "The DoScanModeSetting() fucntion returns an error");
        return rc;
    }
    if ((rc = DoSetWindowInfo()) != QV_OK) {
        QV_DEVLOG(kSrc, rc, "The DoSetWindowInfo() function returns an error");
        return rc;
    }
    if ((rc = DoADFCheck()) != QV_OK) {
        QV_DEVLOG(kSrc, rc, "The DoADFCheck() function returns an error");
        return rc;
    }
    if ((rc = DoSendLUTTable()) != QV_OK) {
        QV_DEVLOG(kSrc, rc, "Sending LUT table to device failed");
        return rc;
    }
    if ((rc = DoTryLampOn()) != QV_OK) {
        QV_DEVLOG(kSrc, rc, "Can not turn on the lamp");
        return rc;
    }
    return QV_OK;
}

// On QV_OK the mutex is locked and the caller has to unlock it. The limit is tested after each
// sleep, so a wait can overrun by one poll: with 50000 µs polls and a 120 ms limit, exact sleeps
// give tries at 0, 50 and 100 ms and a timeout at 150 ms. A poll of zero or less becomes 100 ms.
uint32_t QVDevCtl::WaitForImageProcessArray(std::mutex* mutex, int32_t pollMicros, int32_t timeoutMs,
                                            qv::Clock& clock) {
    if (!mutex) {
        QV_DEVLOG(kSrc, QV_ERR_GENERAL, "The value of pThreadMutex is null");
        return QV_ERR_GENERAL;
    }
    // A zero timeout returns without a try, even when the mutex is free.
    if (timeoutMs == 0) return QV_ERR_WAIT_TIMEOUT;
    const uint64_t startMs = clock.nowMicros() / 1000;
    const uint32_t limit = static_cast<uint32_t>(timeoutMs); // -1 waits without limit
    for (;;) {
        if (mutex->try_lock()) return QV_OK;
        clock.sleepMicros(pollMicros > 0 ? uint64_t(pollMicros) : 100000);
        if (clock.nowMicros() / 1000 - startMs >= limit) return QV_ERR_WAIT_TIMEOUT;
    }
}

uint32_t QVDevCtl::GetDeviceInfomation() {
    uint8_t e2t[512] = {0};
    uint32_t got = 0;
    const uint32_t rc = E2TRead(e2t, sizeof e2t, &got);
    // Byte 127 counts only if the scanner sent at least 128 bytes; a shorter answer means no
    // support. A failed read leaves the earlier value alone.
    if (rc == QV_OK) m_props.escanSupport = got > 127 && (e2t[127] & 0x10) ? 1 : 0;
    return rc;
}

// Builds the id from an optional four-character prefix and a six-character number, ten characters
// in all plus the terminator. Where the prefix lies depends on the product id; an unknown id keeps
// the offsets at -1 and gets no prefix. A failed read leaves m_szDeviceID as it was.
uint32_t QVDevCtl::GetDeviceID() {
    uint8_t e2t[512] = {0};
    uint32_t got = 0;
    const uint32_t rc = E2TRead(e2t, sizeof e2t, &got);
    if (rc != QV_OK) return rc;
    const uint16_t pid = m_pobjQVUSBDriver ? m_pobjQVUSBDriver->ProductID() : 0;
    int offs[4] = {-1, -1, -1, -1};
    switch (pid) {
    case 794:
    case 967:
    case 968:
    case 969:
    case 970:
    case 971:
    case 995:
    case 4750:
    case 4907:
    case 5108:
    case 5535:
    case 5676:
    case 5680:
    case 5682:
        offs[0] = 92, offs[1] = 93, offs[2] = 94, offs[3] = 120;
        break;
    case 4514:
    case 4748:
        offs[0] = 284, offs[1] = 285, offs[2] = 286, offs[3] = 287;
        break;
    case 4608:
    case 5191:
        offs[0] = 179, offs[1] = 180, offs[2] = 181, offs[3] = 185;
        break;
    case 4749:
        offs[0] = 166, offs[1] = 167, offs[2] = 168, offs[3] = 161;
        break;
    default:
        break;
    }
    char prefix[4] = {0, 0, 0, 0};
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        // Only bytes the scanner actually sent count.
        prefix[i] = offs[i] >= 0 && uint32_t(offs[i]) < got ? char(e2t[offs[i]]) : 0;
        any = any || prefix[i] != 0;
    }
    char id[11] = {0};
    int pos = 0;
    if (any) {
        std::memcpy(id, prefix, 4);
        pos = 4;
    }
    // Three bytes, highest first. The buffer starts zeroed, so an answer too short to reach them
    // reads as 0 and gives 000000.
    const uint32_t n = (uint32_t(e2t[100]) << 16) | (uint32_t(e2t[101]) << 8) | e2t[102];
    if (n > 2999999) {
        std::memset(id + pos, '-', 6);
    } else {
        static const char kAlphabet[] = "0123456789ABCDEFGHJKLMNPRTUVWY";
        // The first character stands for the hundred-thousands, and 2999999 / 100000 = 29 is the
        // last index of the 30-character alphabet, which is why larger numbers become dashes. For
        // 1234567 the index is 12, giving C, and the remaining 34567 is filled in from the right:
        // C34567.
        id[pos] = kAlphabet[n / 100000];
        uint32_t low = n % 100000;
        for (int i = 5; i >= 1; --i) {
            id[pos + i] = char('0' + low % 10);
            low /= 10;
        }
    }
    std::memcpy(m_szDeviceID, id, sizeof id);
    m_szDeviceID[10] = 0;
    return QV_OK;
}

uint32_t QVDevCtl::SendImageProcParam(QV_IMAGE_PROCESS_PARAMS params) {
    if (m_host) m_host->sendImgInfoToMonitor(params);
    return QV_OK;
}

// Walks the table in order and returns the first row that m_props breaks, or null when the
// settings keep them all. The result points into the caller's table, so that table must outlive
// it. Both ends of a range are allowed values.
const PropLimit* QVDevCtl::FirstBrokenLimit(const Props& p, const PropLimit* limits, size_t count) {
    const bool custom = p.paperSize == PAPER_CUSTOM;
    for (size_t i = 0; i < count; ++i) {
        const PropLimit& l = limits[i];
        double v = 0;
        switch (l.field) {
        case PropField::ScanFace:
            v = p.scanFace;
            break;
        case PropField::XResolution:
            v = p.xRes;
            break;
        case PropField::YResolution:
            v = p.yRes;
            break;
        case PropField::CustomWidth:
            v = p.customWidth;
            break;
        case PropField::CustomLength:
            v = p.customHeight;
            break;
        case PropField::WidthDots:
            v = p.customWidth * p.xRes;
            break;
        case PropField::LengthDots:
            v = p.customHeight * p.yRes;
            break;
        case PropField::MultiFeed:
            v = p.multiFeed;
            break;
        case PropField::ColorMode:
            v = p.colorMode;
            break;
        case PropField::DocumentMode:
            v = p.documentMode;
            break;
        case PropField::SkipBlank:
            v = p.skipBlank;
            break;
        case PropField::Skew:
            v = p.skew;
            break;
        case PropField::Orientation:
            v = p.orientation;
            break;
        case PropField::Compression:
            v = p.p23;
            break;
        }
        const bool customOnly = l.field == PropField::CustomWidth || l.field == PropField::CustomLength ||
                                l.field == PropField::WidthDots || l.field == PropField::LengthDots;
        // Custom sizes may hold leftovers from an earlier job, so their four rows apply only while
        // the paper size is PAPER_CUSTOM.
        if (customOnly && !custom) continue;
        // A value that is not a number (a custom size read as NaN) keeps no limit.
        if (!(v >= l.min && v <= l.max)) return &l;
    }
    return nullptr;
}

} // namespace qv::device
