#pragma once

#include "QvSvcPCWIFI/Build.h"
#include "QvSvcPCWIFI/ControlCommands.h"
#include "QvSvcPCWIFI/Records.h"
#include "QvSvcPCWIFI/StreamLink.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>

namespace qvpcwifi {
class GrowBuffer;
}

// The control connection to one reserved scanner: control telegrams carrying command blocks, their
// 40-byte responses and data-in phases, over plain TCP or TLS. Commands come one at a time (the PC
// connection serialises them); `interrupt` may come from any thread and ends a blocked receive.
//
// Scanner status as callers see it: 0 GOOD, 2 CHECK CONDITION, 8 BUSY, 0xFFFFFFFF no valid status.
class QvSvcPCWIFIScannerConnection {
public:
    QvSvcPCWIFIScannerConnection() = default;
    ~QvSvcPCWIFIScannerConnection();
    QvSvcPCWIFIScannerConnection(const QvSvcPCWIFIScannerConnection&) = delete;
    QvSvcPCWIFIScannerConnection& operator=(const QvSvcPCWIFIScannerConnection&) = delete;

    void setConDeviceInfo(const QVariantMap& deviceInfo);
    bool isTLS() const;
    bool connectToScannerPort();
    // 0 connected, 1 connect failed, 2 refused, dropped or still busy after ten answers.
    int tcpConnect();
    void closeScannerConSock();
    void interrupt() { _link.interrupt(); }
    bool isOpen() const { return _link.isOpen(); }
    // 0, 2 or 8 from a response dictionary, else -1.
    static int analysisStatus(const QVariantMap& response);

    // --- scan job
    uint32_t inquiry(uint8_t pageCode, uint8_t* outData, uint32_t* scannerStatus);
    uint32_t setParams(uint8_t parameterLength, const _QvSvcPCWIFI_SendDataOutSetParams* params,
                       const _QvSvcPCWIFI_SendDataOutSetParamsWindowDescriptor* window,
                       uint32_t* scannerStatus);
#if QV_PCWIFI_FOR_WIFITOOL
    uint32_t startJob(uint32_t* scannerStatus);
#else
    uint32_t startJob(uint8_t clearCounter, uint32_t* scannerStatus);
#endif
    uint32_t endJob(uint32_t* scannerStatus);
    uint32_t startPaper(uint32_t* scannerStatus);
    uint32_t cancelRead(uint32_t* scannerStatus);
    uint32_t cancelScan(uint8_t mode, uint32_t* scannerStatus);
    uint32_t requestSense(_QvSvcPCWIFI_RecvDataInRequestSense* sense, uint32_t* scannerStatus);

    // --- image data (buffers handed out are the caller's, freed with std::free)
    uint32_t read(uint8_t windowId, uint8_t pageId, uint8_t sequenceId, uint8_t** imageData,
                  uint32_t* imageDataSize, uint32_t* scannerStatus);
    uint32_t getImageInfo(uint8_t dataType, uint8_t* outData, uint32_t* scannerStatus);
    uint32_t getImageData(uint8_t windowId, uint8_t** imageData, uint32_t* imageDataSize,
                          uint32_t* scannerStatus);
    uint32_t getImageDataForMutualTransfer(uint8_t** front, uint32_t* frontSize, uint8_t** back,
                                           uint32_t* backSize, uint32_t* scannerStatus);

    // --- status and panel
#if QV_PCWIFI_FOR_WIFITOOL
    uint32_t getHardwareStatus(_QvSvcPCWIFI_recvDataInGetHardwareStatus* record, uint32_t* scannerStatus);
#else
    uint32_t getHardwareStatus(_QvSvcPCWIFI_recvDataInGetHardwareStatus* record, uint32_t* scannerStatus,
                               bool normalTimeout);
    uint32_t getHardwareStatusWithHostID(_QvSvcPCWIFI_recvDataInGetHardwareStatusWithHostID* record,
                                         uint32_t* scannerStatus, bool normalTimeout);
    uint32_t getScannerInfo(uint8_t kind, uint8_t* outData, uint32_t* scannerStatus);
    uint32_t scannerControl(uint8_t readMode, uint32_t* scannerStatus);
    uint32_t errorDisplay(uint16_t errorCode, uint32_t scanCount, bool enableScanCounter,
                          uint32_t* scannerStatus);
#endif

    // --- settings and consumables
    uint32_t getConsumablesInfo(_QvSvcPCWIFI_recvDataInGetConsumablesInfo* record, uint32_t* scannerStatus);
#if QV_PCWIFI_FOR_WIFITOOL
    uint32_t resetConsumablesInfo(uint32_t* scannerStatus);
#else
    uint32_t resetConsumablesInfo(uint32_t* scannerStatus, uint8_t resetData);
#endif
    uint32_t setPowerInfo(const _QvSvcPCWIFI_PowerInfo* record, uint32_t* scannerStatus);
    uint32_t getPowerInfo(_QvSvcPCWIFI_PowerInfo* record, uint32_t* scannerStatus);
    uint32_t setPreReadMode(const _QvSvcPCWIFI_SendDataOutSetPreReadMode* record, uint32_t* scannerStatus);
#if !QV_PCWIFI_FOR_WIFITOOL
    uint32_t setBatterySaveMode(const _QvSvcPCWIFI_BatterySaveMode* record, uint32_t* scannerStatus);
    uint32_t getBatterySaveMode(_QvSvcPCWIFI_BatterySaveMode* record, uint32_t* scannerStatus);
    uint32_t getReadTime(_QvSvcPCWIFI_RecvDataInGetReadTime* record, uint32_t* scannerStatus);

    // --- maintenance (sizes above 65535 do not fit the telegrams and are refused)
    uint32_t getMemory(uint8_t operation, uint8_t memoryType, uint32_t offset, uint32_t size,
                       uint8_t* outData, uint32_t* scannerStatus);
    uint32_t sendTestCmd(uint8_t test, uint16_t size, uint8_t* outData, uint32_t* scannerStatus);
    uint32_t lifeTimeLog(uint8_t kind, uint16_t size, uint8_t* outData, uint32_t* scannerStatus);
    uint32_t maintenanceInfo(uint8_t operation, uint8_t dumpType, uint8_t dumpNum, uint32_t offset,
                             uint32_t size, uint8_t* outData, uint32_t* scannerStatus);
    uint32_t flashOperation(uint8_t operation, uint16_t infoLength, uint16_t offset, uint32_t size,
                            uint8_t* outData, uint32_t* scannerStatus);

    // --- host id and paper dust
    uint32_t operateHostID(uint8_t operation, const uint8_t* outData, uint8_t** inData,
                           uint32_t* scannerStatus);
    uint32_t setDisplayPaperDustInfo(bool show, uint32_t* scannerStatus);
    uint32_t getDisplayPaperDustInfo(bool* show, uint32_t* scannerStatus);
    uint32_t clearDustCleaningCounter(uint32_t* scannerStatus);
#endif

    // Test hooks.
    uint8_t pageID() const {
        return _pageID;
    }
    uint8_t pageBackID() const {
        return _pageBackID;
    }
    bool mutualTransfer() const {
        return _bMutualTransfer;
    }
    bool simplexScan() const {
        return _bSimplexScan;
    }

private:
    struct Answer {
        int process = 1; // 0 done, 1 process error, 2 connection error, 3 send or receive error
        int status = 5;  // analysed scanner status; 5 no valid answer
        uint32_t dataSize = 0;
        QByteArray response; // the response as received
        QByteArray dataIn;   // the data-in phase, when one was read
        bool hadData = false;
    };
    // One exchange: connect when closed, send, receive the response (`responseLength` bytes) and, when
    // `dataInLength` is not 0 and data is announced, the data-in phase.
    Answer exchange(const QvSvcPCWIFIControlTelegram& telegram, const char* name, double responseTimeout,
                    uint32_t dataInLength, int responseLength = 40);
    // The caller's status and the result code of an answer, with the result line.
    uint32_t outcome(const char* name, const Answer& a, uint32_t* scannerStatus,
                     const char* processErrorWord = "ProcessError");
    // A command that reads `outLength` bytes into `out` (converted by `convert`) when GOOD.
    uint32_t dataCommand(const char* name, const std::optional<QvSvcPCWIFIControlTelegram>& telegram,
                         double responseTimeout, uint8_t* out, uint32_t outLength, void (*convert)(uint8_t*),
                         uint32_t* scannerStatus, const char* processErrorWord = "ProcessError",
                         bool requireData = true);
    bool interfaceTooLow(const char* command) const;
    void dropSense();
    // One READ of image data whose bytes go straight to the end of `sink` (kept when GOOD or CHECK
    // CONDITION; `pieceBytes` tells how many).
    uint32_t readOnce(uint8_t dataType, uint8_t transferMode, uint8_t window, uint8_t page, uint8_t sequence,
                      qvpcwifi::GrowBuffer* sink, size_t* pieceBytes, bool* gotPiece,
                      uint32_t* scannerStatus);

    qvpcwifi::StreamLink _link;
    QVariantMap _conDeviceInfo;
    uint8_t _windowID = 0;
    uint8_t _pageID = 0;
    uint8_t _sequenceID = 0;
    std::unique_ptr<_QvSvcPCWIFI_RecvDataInRequestSense> _pSenceData;
    bool _bMutualTransfer = false;
    uint8_t _pageBackID = 0;
    bool _bSimplexScan = false;
};
