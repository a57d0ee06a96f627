#pragma once

// The device side of the magnification tool: which USB product each device class serves, and the
// tool's variant of the Curlew class with the hardware-status flags it judges and the
// configuration-data access of the Harrier and Merlin.

#include "qv/device/QVDevCtlCurlew.h"
#include "qv/device/QVDevCtlEgret.h"

#include <cstdint>

namespace qv::magadjust {

// The slots of the controller, one per device class.
enum class Slot { None, Petrel, Thrush, Wren, Egret, Heron, Finch, Curlew };

struct ProductRow {
    uint16_t productId;
    uint8_t hardwareType;
    Slot slot;
    bool supported; // the tool has a value for it
};
// The row of a product the driver reports; null for one outside the line's table.
const ProductRow* productRow(uint16_t productId);
bool isPloverProduct(uint16_t productId);
bool isConfDataProduct(uint16_t productId); // Harrier and Merlin

// The hardware-status flags the tool judges (the caller zeroes the record).
struct ToolHardwareStatus {
    uint8_t mobile = 0;      // a mobile device uses the scanner
    uint8_t touchPanel1 = 0; // Falcon and Condor products only
    uint8_t touchPanel2 = 0;
    uint8_t touchPanel3 = 0;
    uint8_t occupied = 0; // Harrier and Merlin products only
};

// The tool's Egret: its opening reads nothing after the product check (no first-read date, no
// device records).
class MagAdjustEgret : public qv::device::QVDevCtlEgret {
public:
    using QVDevCtlEgret::QVDevCtlEgret;
    uint32_t DoCreateDevice() override { return qv::device::QV_OK; }
};

class MagAdjustCurlew : public qv::device::QVDevCtlCurlew {
public:
    using QVDevCtlCurlew::QVDevCtlCurlew;
    // As the Egret's.
    uint32_t DoCreateDevice() override { return qv::device::QV_OK; }
    uint32_t GetToolHardwareStatus(ToolHardwareStatus* status);
    // The touch panel of a Falcon or Condor is in use.
    static bool touchPanelInUse(const ToolHardwareStatus& s) {
        return (s.touchPanel1 == 1 && s.touchPanel3 != 0) || s.touchPanel2 == 1;
    }
    uint32_t ConfDataRead(uint8_t* destination, uint16_t address, uint16_t size);
    uint32_t ConfDataSend(uint16_t address, uint16_t length, const uint8_t* data);
    uint32_t ConfDataSave();

private:
    uint32_t sendKeyword(const char* keyword16, const uint8_t* extra, uint32_t extraLength);
};

} // namespace qv::magadjust
