#pragma once

// The scan controller's model table: USB product id, hardware type, model and device class, and the
// per-model codes and groups that the connection handling reads.

#include <cstdint>
#include <optional>

namespace qv::resident::connection {

// Result codes of the connection handling.
enum ConnectionCode : uint32_t {
    kConnOk = 0,
    kConnGeneralFailure = 0xF0000001u,
    kConnAlreadyOpen = 0xD0010002u,
    kConnOpenFailed = 0xD0010004u,
    kConnThreadFailure = 0xD0010006u,
    kConnDeviceTimeOut = 0xD00400A0u, // the monitor shows it as "DeviceTimeOut"
    kConnCreateFailedQuietly = 0x10009u,
};

// Return codes of the USB layer that the connection handling tells apart.
inline constexpr uint32_t kUsbNoResources = 0xE00002BEu;
inline constexpr uint32_t kUsbNoDevice = 0xE00002C0u;
inline constexpr uint32_t kUsbNotResponding = 0xE00002EDu;
inline constexpr uint32_t kUsbPipeStalled = 0xE000404Fu;

enum class DeviceClass : uint8_t {
    Petrel,
    Thrush,
    Grebe,
    Wren,
    Heron,
    Heroni,
    Finch,
    Curlew,
    Falcon,
    Gannet,
};

struct ModelRow {
    uint16_t productId;
    uint8_t hardwareType;
    const char* model;
    DeviceClass deviceClass;
    bool setsProductId; // the class is told the product id before initialisation
};

// The row of a product id, or nullopt for a product the daemon does not serve.
std::optional<ModelRow> modelOfProduct(uint16_t productId);
// The hardware type of a product id, -1 for any other.
int getDeviceType(uint16_t productId);
// The product id the no-device mode stands in for a hardware type.
uint16_t getProductIDWithHardwareType(uint8_t hardwareType);
// Hardware type 40, the overhead scanner, lives in the controller's second slot.
inline bool isOverheadType(uint8_t hardwareType) {
    return hardwareType == 40;
}
// Types the cloud service can take over.
bool isCloudCapableType(uint8_t hardwareType);
// USB product ids of the models that also connect over Wi-Fi.
bool isWifiCapableProduct(uint16_t productId);
// Types whose stored sleep settings are sent when they connect.
bool setsAutoSleepOnConnect(uint8_t hardwareType);
// The code sent to the monitor for a scanner that another program holds ("DeviceIsUsed").
uint32_t inUseErrorCode(uint8_t hardwareType);
const char* deviceClassName(DeviceClass deviceClass);

// Hardware types by model name, as the connection rules group them.
enum HardwareType : uint8_t {
    kHwRaven = 16,
    kHwFalcon = 17,
    kHwKestrel = 18,
    kHwCondor = 19,
    kHwHeroni = 23,
    kHwRobin = 32,
    kHwOsprey = 40,
    kHwPlover = 50,
    kHwHarrier = 51,
    kHwMerlin = 52,
};

} // namespace qv::resident::connection
