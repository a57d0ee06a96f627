#pragma once

// The firmware tool's REST members of its network device control (the Harrier): the session, the
// reservation for the update, the firmware upload in chunks and the update command, over the
// scanner REST framework.

#include <QString>
#include <QVariantMap>

#include <atomic>
#include <cstdint>
#include <memory>

class QVNetworkComFrwk;

namespace qv::firmware {

// One network upload's record: at most one 2-MiB chunk, with the file's total size, what was sent
// before this chunk and the chunk's length, in bytes.
struct tag_eMMCWifi_Transfer_st {
    static constexpr size_t kDataSize = 2097152;
    uint8_t data[kDataSize];
    uint32_t total;
    uint32_t position;
    uint32_t length;
};

class QVFirmNetDevCtl {
public:
    // `framework`: the REST framework (one is made when none is given).
    explicit QVFirmNetDevCtl(std::unique_ptr<QVNetworkComFrwk> framework = nullptr);
    virtual ~QVFirmNetDevCtl();
    QVFirmNetDevCtl(const QVFirmNetDevCtl&) = delete;
    QVFirmNetDevCtl& operator=(const QVFirmNetDevCtl&) = delete;

    // Opens the REST session with the scanner `deviceInfo` describes ("Ip"; "password" the marker "1"
    // prepares the device without a session; "connector_id" the tool's connector id). 0 or the
    // framework's code; the marker's 0xCC000008 counts as success.
    virtual uint32_t createSession(const QVariantMap& deviceInfo);
    virtual uint32_t deleteSession();
    // Reserves the scanner for the update (its lock) / gives the reservation back.
    virtual uint32_t CreateDeviceForFirmUp();
    virtual uint32_t ReleaseScanner(bool notify);
    // The network form takes no device lock: both answer 0 at once.
    uint32_t LockDevice() { return 0; }
    uint32_t UnlockDevice() { return 0; }

    uint32_t SendFirmForTamarack(const tag_eMMCWifi_Transfer_st& record, int target);
    uint32_t doFirmUpdateForTamarack();

    // The scanner takes its firmware to eMMC with a sign file.
    std::atomic<bool> m_bEmmcUpdate{false};
    bool reservedForUpdate() const { return m_reserved; }
    QVNetworkComFrwk* framework() const { return m_framework.get(); }

private:
    std::unique_ptr<QVNetworkComFrwk> m_framework;
    std::atomic<bool> m_open{false};
    std::atomic<bool> m_reserved{false};
};

} // namespace qv::firmware
