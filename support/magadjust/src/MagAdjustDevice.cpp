// The products of the magnification tool and its variant of the Curlew class.

#include "MagAdjustDevice.h"

#include "qv/device/DevLog.h"
#include "qv/device/QVDevTypes.h"
#include "qv/device/QVUSBDriver.h"

#include <cstring>
#include <vector>

namespace qv::magadjust {

namespace {
constexpr const char* kSrc = "QVMagAdjust/QVDevCtlCurlew";

bool bit(const uint8_t* b, int byte, int n) {
    return (b[byte] >> n) & 1;
}
} // namespace

const ProductRow* productRow(uint16_t productId) {
    using namespace qv::device;
    static const ProductRow rows[] = {{0x1096, 0, Slot::Petrel, false},
                                      {0x10E6, 1, Slot::Petrel, false},
                                      {0x10F2, HW_PETREL_XM, Slot::Petrel, false},
                                      {0x10FE, HW_THRUSH, Slot::Thrush, false},
                                      {0x1155, HW_PIPIT, Slot::Thrush, false},
                                      {0x1135, HW_THRUSH_M, Slot::Thrush, false},
                                      {0x116F, HW_PIPIT_M, Slot::Thrush, false},
                                      {0x1156, HW_WREN, Slot::Wren, false},
                                      {0x117F, HW_WREN_M, Slot::Wren, false},
                                      {0x11A2, HW_EGRET, Slot::Egret, true},
                                      {0x128C, HW_EGRETI, Slot::Egret, true},
                                      {0x11ED, HW_HERON, Slot::Heron, true},
                                      {0x128D, HW_HERONI, Slot::Heron, true},
                                      {0x1200, HW_FINCH, Slot::Finch, true},
                                      {0x132B, HW_RAVEN, Slot::Curlew, true},
                                      {0x159F, HW_FALCON, Slot::Curlew, true},
                                      {0x03CA, HW_KESTREL, Slot::Curlew, true},
                                      {0x1630, HW_KESTREL, Slot::Curlew, true},
                                      {0x03CB, HW_CONDOR, Slot::Curlew, true},
                                      {0x1632, HW_CONDOR, Slot::Curlew, true},
                                      {0x03C9, HW_PLOVER, Slot::Curlew, true},
                                      {0x162C, HW_PLOVER, Slot::Curlew, true},
                                      {0x031A, HW_HARRIER, Slot::Curlew, true},
                                      {0x03E3, HW_MERLIN, Slot::Curlew, true}};
    for (const ProductRow& r : rows)
        if (r.productId == productId) return &r;
    return nullptr;
}

bool isPloverProduct(uint16_t productId) {
    return productId == 0x03C9 || productId == 0x162C;
}

bool isConfDataProduct(uint16_t productId) {
    return productId == 0x031A || productId == 0x03E3;
}

uint32_t MagAdjustCurlew::GetToolHardwareStatus(ToolHardwareStatus* st) {
    if (!m_bDeviceOpened) return QV_DEVFAIL(kSrc, qv::device::QV_ERR_NOT_OPEN, "device not created");
    uint8_t b[32] = {};
    const uint8_t cdb[10] = {0xC2, 0, 0, 0, 0, 0, 0, 0, 0x20, 0};
    uint32_t got = 0;
    const uint32_t rc = Exchange(nullptr, cdb, 10, qv::device::DataPhase::In, b, 32, &got, 32);
    if (rc != qv::device::QV_OK) return rc;
    const uint16_t pid = m_pobjQVUSBDriver ? m_pobjQVUSBDriver->ProductID() : 0;
    st->mobile = bit(b, 16, 6);
    if (pid == 0x159F || pid == 0x03CB || pid == 0x1632) {
        st->touchPanel1 = bit(b, 16, 4);
        st->touchPanel2 = bit(b, 16, 0);
        st->touchPanel3 = bit(b, 20, 7);
    }
    if (isConfDataProduct(pid)) st->occupied = bit(b, 19, 7);
    return qv::device::QV_OK;
}

uint32_t MagAdjustCurlew::sendKeyword(const char* keyword16, const uint8_t* extra, uint32_t extraLength) {
    std::vector<uint8_t> parameters(16 + extraLength, 0);
    std::memcpy(parameters.data(), keyword16, 16);
    if (extraLength) std::memcpy(parameters.data() + 16, extra, extraLength);
    const uint32_t n = uint32_t(parameters.size());
    const uint8_t cdb[6] = {0x1D, 0, 0, uint8_t(n >> 8), uint8_t(n), 0};
    return Exchange(nullptr, cdb, 6, qv::device::DataPhase::Out, parameters.data(), n, nullptr, 0);
}

uint32_t MagAdjustCurlew::ConfDataRead(uint8_t* destination, uint16_t address, uint16_t size) {
    if (!m_bDeviceOpened) return QV_DEVFAIL(kSrc, qv::device::QV_ERR_NOT_OPEN, "device not created");
    const uint8_t where[5] = {uint8_t(address >> 8), uint8_t(address), uint8_t(size >> 8), uint8_t(size), 0};
    if (const uint32_t rc = sendKeyword("CONF DATA READ  ", where, sizeof where)) return rc;
    const uint8_t cdb[6] = {0x1C, 0, 0, uint8_t(size >> 8), uint8_t(size), 0};
    uint32_t got = 0;
    return Exchange(nullptr, cdb, 6, qv::device::DataPhase::In, destination, size, &got, size);
}

uint32_t MagAdjustCurlew::ConfDataSend(uint16_t address, uint16_t length, const uint8_t* data) {
    if (!m_bDeviceOpened) return QV_DEVFAIL(kSrc, qv::device::QV_ERR_NOT_OPEN, "device not created");
    std::vector<uint8_t> extra{uint8_t(address >> 8), uint8_t(address), uint8_t(length >> 8),
                               uint8_t(length)};
    extra.insert(extra.end(), data, data + length);
    return sendKeyword("CONF DATA SEND  ", extra.data(), uint32_t(extra.size()));
}

uint32_t MagAdjustCurlew::ConfDataSave() {
    if (!m_bDeviceOpened) return QV_DEVFAIL(kSrc, qv::device::QV_ERR_NOT_OPEN, "device not created");
    return sendKeyword("CONF DATA SAVE  ", nullptr, 0);
}

} // namespace qv::magadjust
