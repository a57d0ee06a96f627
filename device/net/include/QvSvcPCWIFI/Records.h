#pragma once

#include <cstdint>

// The records callers hand to the framework's operations. They own them; the framework only writes
// into them (or reads the ones it sends). The fields are laid out by offset as each command gives them.

struct _QvSvcPCWIFI_RecvDataInGetWifiStatusInfo {
    uint8_t bytes[11];
};
struct _QvSvcPCWIFI_RecvDataInGetDeviceInfomation {
    uint8_t bytes[70];
};
struct _QvSvcPCWIFI_RecvDataInSetupProfileInfo {
    uint8_t bytes[262144];
};
struct _QvSvcPCWIFI_FirmUpdateDownloadStatusInfo {
    uint32_t downloadStatus;
    uint32_t totalDataSize;
    uint32_t downloadedDataSize;
};
struct _QvSvcPCWIFI_SendDataOutSetParams {
    uint8_t bytes[32];
};
// Its uint16 fields at 2 and 4 and uint32 fields at 10, 14, 36 and 40 are in host order.
struct _QvSvcPCWIFI_SendDataOutSetParamsWindowDescriptor {
    uint8_t bytes[48];
};
struct _QvSvcPCWIFI_RecvDataInRequestSense {
    uint8_t bytes[18];
};
struct _QvSvcPCWIFI_recvDataInGetHardwareStatus {
    uint8_t bytes[32];
};
struct _QvSvcPCWIFI_recvDataInGetHardwareStatusWithHostID {
    uint8_t bytes[48];
};
struct _QvSvcPCWIFI_recvDataInGetConsumablesInfo {
    uint8_t bytes[32];
};
struct _QvSvcPCWIFI_PowerInfo {
    uint8_t bytes[4];
};
struct _QvSvcPCWIFI_BatterySaveMode {
    uint8_t bytes[4];
};
struct _QvSvcPCWIFI_SendDataOutSetPreReadMode {
    uint8_t bytes[32];
};
struct _QvSvcPCWIFI_RecvDataInGetReadTime {
    uint8_t bytes[48];
};
struct _QvSvcPCWIFI_RecvDataQueltCertInfoList {
    uint8_t bytes[3126];
};
