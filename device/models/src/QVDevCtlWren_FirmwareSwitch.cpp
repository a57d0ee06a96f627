// The Wren family's firmware: the newest file of the model among the daemon's resources, read whole,
// downloaded when the scanner's own is older or the scanner still runs its boot ROM, then started.

#include "qv/Paths.h"
#include "qv/device/DevLog.h"
#include "qv/device/QVDevCtlWren.h"
#include "qv/device/QVUSBDriver.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace qv::device {

namespace {

constexpr const char* kSrc = "QVDeviceCtl/QVDevCtlWren";
constexpr int kAttempts = 10;
constexpr int kSwitchTries = 10;

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

int compareIgnoringCase(const std::string& a, const std::string& b) {
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        const int x = std::tolower(static_cast<unsigned char>(a[i]));
        const int y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// Error codes 0x40-0x49 are paper conditions, which do not stop a download.
bool stopsTheDownload(const Wren_DEVICE_STATUS& s) {
    return s.errorFlag && s.errorCode != 0 && (s.errorCode < 0x40 || s.errorCode > 0x49);
}

uint8_t sum(const uint8_t* p, size_t from, size_t to) {
    unsigned total = 0;
    for (size_t i = from; i < to; ++i)
        total += p[i];
    return uint8_t(total);
}

} // namespace

bool QVDevCtlWren::SwitchStatusFails(const Wren_DEVICE_STATUS& status) const {
    return stopsTheDownload(status);
}

const char* QVDevCtlWren::FirmwarePrefix(uint16_t productId) const {
    switch (productId) {
    case 0x1156:
        return "WrenMJ_";
    case 0x117F:
        return "WrenM_";
    case 0x11ED:
        return "Heron_";
    case 0x128D:
        return "Heroni_";
    default:
        return nullptr;
    }
}

std::string QVDevCtlWren::FirmwareFolder() {
    return qv::paths::joinPath(qv::paths::resourceDir("QvhResident"), "Firmware");
}

int16_t QVDevCtlWren::GetNalFileName(std::string* path, char revision[5], bool* found) {
    if (!path || !revision || !found) {
        QV_DEVLOG(kSrc, uint32_t(kWrenFileParamErr), "parameter is NULL");
        return kWrenFileParamErr;
    }
    path->clear();
    revision[0] = 0;
    *found = false;
    const char* prefix = m_pobjQVUSBDriver ? FirmwarePrefix(m_pobjQVUSBDriver->ProductID()) : nullptr;
    const std::string folder = FirmwareFolder();
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) {
        QV_DEVLOG(kSrc, uint32_t(kWrenFileUnknownErr), "failed to get FSRef of directory.");
        return kWrenFileUnknownErr;
    }
    // The names in order, so that of files with one revision the same one wins on every machine.
    std::vector<std::string> names;
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        names.push_back(it->path().filename().string());
    }
    if (ec) {
        QV_DEVLOG(kSrc, uint32_t(kWrenFileUnknownErr), "failed to enumerate files.");
        return kWrenFileUnknownErr;
    }
    std::sort(names.begin(), names.end());
    if (!prefix) return kWrenFileOk;
    const std::string want = prefix;
    std::string best = "0000", chosen;
    for (const std::string& name : names) {
        if (name.size() != want.size() + 8) continue;
        if (!equalsIgnoringCase(name.substr(name.size() - 4), ".nal")) continue;
        if (!equalsIgnoringCase(name.substr(0, want.size()), want)) continue;
        const std::string rev = name.substr(want.size(), 4);
        if (compareIgnoringCase(rev, best) < 0) continue;
        best = rev;
        chosen = name;
    }
    if (chosen.empty()) return kWrenFileOk;
    *path = qv::paths::joinPath(folder, chosen);
    std::memcpy(revision, best.data(), 4);
    revision[4] = 0;
    *found = true;
    return kWrenFileOk;
}

int16_t QVDevCtlWren::ReadFirmwareFile(const std::string& path, std::unique_ptr<Wren_FIRMWARE_TBL>* table) {
    if (!table) return kWrenFileParamErr;
    table->reset();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        QV_DEVLOG(kSrc, uint32_t(kWrenFileUnknownErr), "failed to open file.");
        return kWrenFileUnknownErr;
    }
    int16_t status = kWrenFileOk;
    long length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
    if (length != long(kWrenFirmwareFileLength)) {
        QV_DEVLOG(kSrc, uint32_t(kWrenFileBoundsErr), "Incorrect file length.");
        status = kWrenFileBoundsErr;
    } else {
        auto read = std::make_unique<Wren_FIRMWARE_TBL>();
        std::rewind(f);
        if (std::fread(read->bytes, 1, kWrenFirmwareFileLength, f) != kWrenFirmwareFileLength) {
            QV_DEVLOG(kSrc, uint32_t(kWrenFileBoundsErr), "failed to get right data from nal file.");
            QV_DEVLOG(kSrc, uint32_t(kWrenFileBoundsErr), "Failed to read nal file.");
            status = kWrenFileBoundsErr;
        } else {
            *table = std::move(read);
        }
    }
    std::fclose(f);
    return status;
}

uint32_t QVDevCtlWren::DownloadFirmware() {
    Wren_DEVICE_STATUS status;
    uint32_t rc = GetHardwareStatus(&status);
    for (int wait = 1; rc != QV_OK && wait <= 2; ++wait) {
        m_clock->sleepMillis(1000 * uint64_t(wait));
        rc = GetHardwareStatus(&status);
    }
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, QV_ERR_WREN_FIRMWARE, "Getting hardware status failed");
    if (stopsTheDownload(status))
        return ProperError(status.errorCode) != QV_OK ? QV_ERR_WREN_FIRMWARE : QV_OK;

    bool lastSwitchFailed = false;
    bool downloaded = false;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string path;
        char revision[5] = {0};
        bool found = false;
        if (GetNalFileName(&path, revision, &found) != kWrenFileOk)
            return QV_DEVFAIL(kSrc, QV_ERR_WREN_FIRMWARE, "failed to search firmware files.");
        if (lastSwitchFailed) return QV_DEVFAIL(kSrc, QV_ERR_WREN_FIRMWARE, "Switching firmware failed");
        if (!found) {
            // A scanner already on its own main firmware may open without a file where the model
            // allows it; one in its boot ROM cannot.
            if (attempt == 0 && status.firmwareFlag && OpensWithoutFirmwareFile()) {
                QV_DEVLOG(kSrc, QV_OK, "No firmware file: the scanner keeps its own firmware");
                return AfterFirmware(false);
            }
            return QV_DEVFAIL(kSrc, QV_ERR_WREN_FIRMWARE, "No firmware file");
        }
        std::unique_ptr<Wren_FIRMWARE_TBL> table;
        if (ReadFirmwareFile(path, &table) != kWrenFileOk)
            return QV_DEVFAIL(kSrc, QV_ERR_WREN_FIRMWARE, "Reading firmware file failed");
        uint8_t* t = table->bytes;
        if (sum(t, 0, kWrenFirmwareFileLength - 1) != t[kWrenFirmwareFileLength - 1])
            return QV_DEVFAIL(kSrc, QV_ERR_WREN_FIRMWARE, "Firmware file checksum error");
        if (status.firmwareFlag) {
            Wren_HARDWARE_INFO info;
            if (GetHardwareInfo(&info) != QV_OK)
                return QV_DEVFAIL(kSrc, QV_ERR_WREN_FIRMWARE, "Getting hardware information failed");
            if (std::strncmp(m_szRevision, revision, 4) >= 0) return AfterFirmware(downloaded); // up to date
            if (SwitchFirmware(0) != QV_OK)
                return QV_DEVFAIL(kSrc, QV_ERR_WREN_FIRMWARE, "Switching to the boot ROM failed");
        }
        // The length of what follows the header (the image and its checksum), and the image's own sum.
        t[0] = 0x01;
        t[1] = 0x00;
        t[2] = 0x01;
        t[3] = 0x00;
        t[kWrenFirmwareFileLength - 1] = sum(t, 256, kWrenFirmwareFileLength - 1);
        if (DownloadFirmwareToDevice(t) != QV_OK)
            return QV_DEVFAIL(kSrc, QV_ERR_WREN_FIRMWARE, "Downloading firmware to the device failed");
        table.reset();
        downloaded = true;
        for (int i = 0; i < kSwitchTries; ++i) {
            if (SwitchFirmware(1) != QV_OK) {
                lastSwitchFailed = true;
                continue;
            }
            lastSwitchFailed = false;
            if (GetHardwareStatus(&status) != QV_OK)
                return QV_DEVFAIL(kSrc, QV_ERR_WREN_FIRMWARE, "Getting hardware status failed");
            if (SwitchStatusFails(status)) {
                return QV_DEVFAIL(kSrc, QV_ERR_WREN_FIRMWARE,
                                  "The scanner reports an error after the switch");
            }
            if (status.firmwareFlag) return AfterFirmware(true); // the new firmware runs
        }
    }
    return QV_DEVFAIL(kSrc, QV_ERR_WREN_FIRMWARE, "The firmware did not start");
}

} // namespace qv::device
