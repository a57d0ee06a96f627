#include "ModelTable.h"

#include "qv/device/QVDevTypes.h"

#include <algorithm>
#include <iterator>

namespace qv::resident::connection {

namespace {

constexpr ModelRow kModels[] = {
    {0x1096, 0, "PetrelX2M", DeviceClass::Petrel, false},
    {0x10E6, 1, "PetrelX3M", DeviceClass::Petrel, false},
    {0x10F2, 2, "PetrelXM", DeviceClass::Petrel, false},
    {0x10FE, 10, "ThrushM", DeviceClass::Thrush, false},
    {0x1135, 12, "ThrushM", DeviceClass::Thrush, false},
    {0x1155, 11, "PipitM", DeviceClass::Thrush, false},
    {0x116F, 13, "PipitM", DeviceClass::Thrush, false},
    {0x11A2, 14, "EgretM", DeviceClass::Grebe, false},
    {0x128C, 15, "EgretMi", DeviceClass::Grebe, false},
    // Shares the Raven's hardware type but is served by the Grebe class.
    {0x114F, 16, "Grebe16", DeviceClass::Grebe, false},
    {0x1156, 20, "WrenM", DeviceClass::Wren, false},
    {0x117F, 21, "WrenM", DeviceClass::Wren, false},
    {0x11ED, 22, "Heron", DeviceClass::Heron, false},
    {0x128D, 23, "Heroni", DeviceClass::Heroni, false},
    {0x1200, 30, "Finch", DeviceClass::Finch, false},
    {0x1447, 31, "Finchi", DeviceClass::Finch, false},
    {0x132B, 16, "Raven", DeviceClass::Curlew, true},
    {0x03C8, 32, "Robin", DeviceClass::Curlew, true},
    {0x13F4, 32, "Robin", DeviceClass::Curlew, true},
    {0x159F, 17, "Falcon", DeviceClass::Falcon, true},
    {0x03CA, 18, "Kestrel", DeviceClass::Falcon, true},
    {0x1630, 18, "Kestrel", DeviceClass::Falcon, true},
    {0x03CB, 19, "Condor", DeviceClass::Falcon, true},
    {0x1632, 19, "Condor", DeviceClass::Falcon, true},
    {0x03C9, 50, "Plover", DeviceClass::Falcon, true},
    {0x162C, 50, "Plover", DeviceClass::Falcon, true},
    {0x031A, 51, "Harrier", DeviceClass::Falcon, true},
    {0x03E3, 52, "Merlin", DeviceClass::Falcon, true},
    {0x03C7, 40, "Osprey", DeviceClass::Gannet, false},
    {0x128E, 40, "Osprey", DeviceClass::Gannet, false},
};

template <size_t N> bool contains(const uint8_t (&values)[N], uint8_t v) {
    return std::find(std::begin(values), std::end(values), v) != std::end(values);
}

} // namespace

std::optional<ModelRow> modelOfProduct(uint16_t productId) {
    for (const ModelRow& row : kModels)
        if (row.productId == productId) return row;
    return std::nullopt;
}

int getDeviceType(uint16_t productId) {
    const auto row = modelOfProduct(productId);
    return row ? int(row->hardwareType) : -1;
}

uint16_t getProductIDWithHardwareType(uint8_t hardwareType) {
    switch (hardwareType) {
    case 14:
        return 0x11A2;
    case 15:
        return 0x128C;
    case 16:
        return 0x132B;
    case 17:
        return 0x159F;
    case 18:
        return 0x1630;
    case 19:
        return 0x1632;
    case 22:
        return 0x11ED;
    case 23:
        return 0x128D;
    case 31:
        return 0x1447;
    case 32:
        return 0x13F4;
    case 40:
        return 0x128E;
    case 50:
        return 0x162C;
    case 51:
        return 0x031A;
    case 52:
        return 0x03E3;
    default:
        return 0x1200;
    }
}

bool isCloudCapableType(uint8_t t) {
    static constexpr uint8_t kTypes[] = {16, 17, 19, 50, 51, 156, 172};
    return (t >= 32 && t <= 39) || contains(kTypes, t);
}

bool isWifiCapableProduct(uint16_t pid) {
    static constexpr uint16_t kProducts[] = {0x031A, 0x03C8, 0x03C9, 0x03CA, 0x03CB, 0x03E3,
                                             0x132B, 0x13F4, 0x159F, 0x162C, 0x1630, 0x1632};
    return std::find(std::begin(kProducts), std::end(kProducts), pid) != std::end(kProducts);
}

bool setsAutoSleepOnConnect(uint8_t t) {
    static constexpr uint8_t kTypes[] = {16, 17, 18, 19, 23, 32, 40, 50, 51, 52};
    return contains(kTypes, t);
}

uint32_t inUseErrorCode(uint8_t t) {
    switch (t) {
    case 16:
        return qv::device::QV_ERR_IN_USE_RAVEN;
    case 17:
        return qv::device::QV_ERR_IN_USE_FALCON;
    case 18:
        return qv::device::QV_ERR_IN_USE_KESTREL;
    case 19:
        return qv::device::QV_ERR_IN_USE_CONDOR;
    case 32:
        return qv::device::QV_ERR_IN_USE_ROBIN;
    case 50:
        return qv::device::QV_ERR_IN_USE_PLOVER;
    case 51:
        return qv::device::QV_ERR_IN_USE_HARRIER;
    case 52:
        return qv::device::QV_ERR_IN_USE_MERLIN;
    default:
        return qv::device::QV_ERR_IN_USE;
    }
}

const char* deviceClassName(DeviceClass c) {
    switch (c) {
    case DeviceClass::Petrel:
        return "QVDevCtlPetrel";
    case DeviceClass::Thrush:
        return "QVDevCtlThrush";
    case DeviceClass::Grebe:
        return "QVDevCtlGrebe";
    case DeviceClass::Wren:
        return "QVDevCtlWren";
    case DeviceClass::Heron:
        return "QVDevCtlHeron";
    case DeviceClass::Heroni:
        return "QVDevCtlHeroni";
    case DeviceClass::Finch:
        return "QVDevCtlFinch";
    case DeviceClass::Curlew:
        return "QVDevCtlCurlew";
    case DeviceClass::Falcon:
        return "QVDevCtlFalcon";
    case DeviceClass::Gannet:
        return "QVDevCtlGannet";
    }
    return "";
}

} // namespace qv::resident::connection
