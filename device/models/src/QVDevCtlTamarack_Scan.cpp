// The REST network scanner family's scan cycle: the scan task registered in one request, the
// start and end, image blocks and their information, the occupation, panel errors and the
// panel events of the button watch.
#include "qv/device/QVDevCtlTamarack.h"

#include "QVNetworkComFrwk/QVNetworkComFrwk.h"
#include "qv/device/DevLog.h"

#include <cstdlib>
#include <cstring>

namespace qv::device {

namespace {
constexpr const char* kSrc = "QVDeviceCtl/QVDevCtlTamarack";
constexpr uint32_t kDisconnectEvent = 0x6A776474;

QVariantList numbers(const uint8_t* bytes, size_t n) {
    QVariantList out;
    out.reserve(qsizetype(n));
    for (size_t i = 0; i < n; ++i)
        out << int(bytes[i]);
    return out;
}
uint32_t be32(const QVariantList& v, int at) {
    uint32_t x = 0;
    for (int i = 0; i < 4; ++i)
        x = x << 8 | (uint32_t(v.value(at + i).toUInt()) & 0xFF);
    return x;
}
} // namespace

void QVDevCtlTamarack::UpdateWindow(QVariantList* out, const QVPetrel_WINDOW_INFO* record, bool backSide) {
    uint8_t d[96] = {0};
    if (record) {
        QVPetrel_WINDOW_INFO w = *record;
        w.imageComposition = 5;
        QVDevCtlPetrel::MakeWindowDescriptor(d, &w, 0x00, true);
    }
    if (backSide) d[0] = 0x80;
    out->append(QVariantMap{{"window_descriptor_block", numbers(d, 96)}});
}

uint32_t QVDevCtlTamarack::SetWindow(const QVPetrel_WINDOW_INFO* front, const QVPetrel_WINDOW_INFO* back) {
    if (!front && !back) return QV_DEVFAIL(kSrc, QV_ERR_BAD_ARGUMENT, "no window");
    QVariantList blocks;
    const bool duplex = front && back;
    UpdateWindow(&blocks, front, false);
    if (duplex) UpdateWindow(&blocks, front, true);
    QVariantMap streams = m_dictScanTask.value("streams").toMap();
    streams.insert("set_window", QVariantMap{{"data", blocks},
                                             {"window_descriptor_block_length", 96},
                                             {"transfer_length", duplex ? 200 : 104}});
    m_dictScanTask.insert("streams", streams);
    return QV_OK;
}

uint32_t QVDevCtlTamarack::DoSendLUTTable() {
    MakeLUTTable();
    uint8_t data[266] = {0x00, 0x00, 0x10, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00};
    std::memcpy(data + 10, ToneTable(), 256);
    QVariantMap streams = m_dictScanTask.value("streams").toMap();
    streams.insert("send",
                   QVariantList{QVariantMap{
                       {"transfer_length", 266}, {"transfer_data_type", 131}, {"data", numbers(data, 266)}}});
    m_dictScanTask.insert("streams", streams);
    return QV_OK;
}

uint32_t QVDevCtlTamarack::DoScannerControl(int kind) {
    QVariantMap entry;
    if (kind == 5) {
        entry.insert("function_type", 1);
    } else if (kind == 1) {
        entry.insert("function_type", 17);
    } else {
        entry.insert("function_type", 16);
        if (kind == 0) entry.insert("parameter1", int(m_ucContinuousScan) * 2);
    }
    QVariantMap streams = m_dictScanTask.value("streams").toMap();
    streams.insert("scanner_control", QVariantList{entry});
    m_dictScanTask.insert("streams", streams);
    return QV_OK;
}

uint32_t QVDevCtlTamarack::ScanPrepare() {
    uint32_t rc = DoSetWindowInfo();
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "The DoSetWindowInfo() function returns an error");
    QVDevCtlCurlew::DoScanModeSetting(); // stores the mode pages; its result is not used
    QVariantList pages;
    for (int i = 1; i <= 6; ++i) {
        const QString key = QStringLiteral("mode_select%1").arg(i);
        if (!m_dictScanInfo.contains(key)) break;
        pages << m_dictScanInfo.value(key);
    }
    QVariantMap streams = m_dictScanTask.value("streams").toMap();
    streams.insert("mode_select", pages);
    m_dictScanTask.insert("streams", streams);
    rc = DoSendLUTTable();
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "Sending LUT table to device failed");
    return DoScanControlProcess({{"task", m_dictScanTask}}, nullptr, 0);
}

QVariantMap QVDevCtlTamarack::GetStartCaptureData() const {
    return {
        {"control_function", QVariantMap()},
        {"other_info", QVariantMap{{"prof_id", m_dictScanInfo.value("prof_id")},
                                   {"manual_combine", m_host ? m_host->manualCombineSelected() : false}}}};
}

uint32_t QVDevCtlTamarack::DoStartScan(bool begin) {
    QVariantMap response;
    if (begin) {
        const uint32_t rc = DoScanControlProcess(GetStartCaptureData(), &response, 1);
        if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "DoStartScan begin fail");
        return DetectionCode(response.value("detected"));
    }
    const uint32_t rc = DoScanControlProcess({}, &response, 3);
    if (rc != QV_OK) {
        m_releaseTime = QDateTime::currentDateTimeUtc();
        return QV_DEVFAIL(kSrc, rc, "DoStartScan end fail");
    }
    return QV_OK;
}

uint32_t QVDevCtlTamarack::DoEndJobAndReleaseAfterScan() {
    DoScanControlProcess({{"image_block_num", 1}, {"last_image_block_num", 9999}}, nullptr, 2);
    const uint32_t end = DoStartScan(false);
    const uint32_t batch = DoBatch(false);
    if (end != QV_OK) return QV_DEVFAIL(kSrc, end, "DoEndJobAndReleaseAfterScan end failed");
    if (batch != QV_OK) return QV_DEVFAIL(kSrc, batch, "DoEndJobAndReleaseAfterScan batch failed");
    return QV_OK;
}

uint32_t QVDevCtlTamarack::CreateMainScanThread() {
    return StartScanThread(&QVDevCtl::ScanPapers_tamarack);
}

uint32_t QVDevCtlTamarack::CancelReadImageData() {
    const uint32_t counter = m_uiScannedPaperCountForImage;
    const uint32_t rc = DoScanControlProcess(
        {{"image_block_num", qint64(counter) - 2}, {"last_image_block_num", qint64(counter) - 1}}, nullptr,
        5);
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "CancelReadImageData failed");
    return QV_OK;
}

uint32_t QVDevCtlTamarack::DoErrorDisplay(uint16_t code, uint32_t count, bool showCount) {
    QVariantMap notify{{"error_code", int(code)}};
    if (showCount) notify.insert("scan_counter", qint64(count));
    const uint32_t rc = DoScanControlProcess({{"notify_data", notify}}, nullptr, 6);
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "ErrorDisplay is failed");
    return QV_OK;
}

uint32_t QVDevCtlTamarack::GetImageData(uint8_t** buffer, uint32_t* length, uint32_t block) {
    if (!buffer || !length) return QV_ERR_BAD_ARGUMENT;
    *buffer = nullptr;
    *length = 0;
    QByteArray data;
    const uint32_t rc = Request("GetImageData", nullptr, [&](QVNetworkComFrwk& f, QVariantMap* r) {
        return f.getScanControlProcess({{"mode", 0}, {"image_block_num", qint64(block)}}, 1, r, &data);
    });
    if (rc != QV_OK) return rc;
    if (data.isEmpty()) return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "GetImageData error failed data is null");
    *buffer = static_cast<uint8_t*>(std::malloc(size_t(data.size())));
    if (!*buffer) return QV_ERR_NO_MEMORY;
    std::memcpy(*buffer, data.constData(), size_t(data.size()));
    *length = uint32_t(data.size());
    return QV_OK;
}

uint32_t QVDevCtlTamarack::DoGetImageData(uint8_t** front, uint32_t* frontLength, uint8_t** back,
                                          uint32_t* backLength) {
    m_uiScannedPaperCountForImage += 2;
    uint32_t rc = GetImageData(front, frontLength, m_uiScannedPaperCountForImage - 2);
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "DoGetImageData face error failed");
    rc = GetImageData(back, backLength, m_uiScannedPaperCountForImage - 1);
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "DoGetImageData back error failed");
    return QV_OK;
}

uint32_t QVDevCtlTamarack::GetImageDataInfo(uint8_t /*side*/, QV_IMAGEDATA_INFO* info) {
    if (!info) return QV_ERR_BAD_ARGUMENT;
    QVariantMap response;
    uint32_t rc = 1;
    for (int attempt = 0; attempt < 3 && rc == 1; ++attempt) {
        if (attempt) m_clock->sleepMillis(500);
        response.clear();
        rc = Request("GetImageDataInfo", &response, [&](QVNetworkComFrwk& f, QVariantMap* r) {
            return f.getScanControlProcess(
                {{"image_block_num", qint64(m_uiScannedPaperCountForImage)}, {"mode", "duplex"}}, 0, r,
                nullptr);
        });
    }
    if (rc != QV_OK) return rc;
    const QVariantList metadata = response.value("metadata").toList();
    if (metadata.size() < 2)
        return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "GetImageDataInfo metadata error failed");
    const QVariantMap second = metadata[1].toMap();
    if (!second.contains("image"))
        return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "GetImageDataInfo metadata error failed");
    const QVariantMap image = second.value("image").toMap();
    if (!image.contains("read80"))
        return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "GetImageDataInfo metadata error 80 failed");
    const QVariantList read80 = image.value("read80").toList();
    if (read80.isEmpty())
        return QV_DEVFAIL(kSrc, QV_ERR_GENERAL, "GetImageDataInfo metadata 80 error failed");
    info->pixelsPerLine = be32(read80, 0);
    info->windowLines = be32(read80, 4);
    info->pageLines = be32(read80, 12);
    const QVariantMap other = second.value("other_info").toMap();
    if (other.contains("end_of_scan")) info->reserved[0] = other.value("end_of_scan").toString() == "true";
    if (other.contains("multifeed")) info->reserved[1] = other.value("multifeed").toUInt();
    if (other.contains("detected") && other.value("detected").toString() != "success")
        return DetectionCode(other.value("detected"));
    return QV_OK;
}

uint32_t QVDevCtlTamarack::DoBatch(bool start) {
    const bool reasons = m_bForceBatchCommand || m_bBatchReasonPower || m_bBatchReasonCloud;
    if (start == m_bBatchMode && !reasons) return QV_OK;
    if (!m_bDeviceOpened) {
        if (!reasons) m_bBatchMode = false;
        return QV_DEVFAIL(kSrc, QV_ERR_NOT_OPEN, "Device can not be created");
    }
    QVariantMap occupier{{"function_type", m_bBatchReasonPower || m_bBatchReasonCloud ? 2 : 1}};
    if (QVTouchPanelHost* panel = dynamic_cast<QVTouchPanelHost*>(m_host)) {
        const QVariantMap id = panel->connectorId();
        for (const char* k : {"local_id", "account_id"})
            if (id.contains(k)) occupier.insert(k, id.value(k));
    }
    const QVariantMap request{{"occupier_info", occupier}};
    const uint32_t rc =
        start ? DoPostInitFuncProcess(request, nullptr, 0) : DoTermFuncProcess(request, nullptr, 0);
    if (!reasons) m_bBatchMode = start;
    return rc;
}

uint32_t QVDevCtlTamarack::DoLoadPaperEx(bool* /*first*/, bool* /*end*/, const uint8_t* front,
                                         uint32_t frontLength, QV_SCAN_PARAMS* params) {
    if (front && frontLength > 0 && params && IsA3CarrierSheetSize(params->pageLength))
        DoJudgeCarrierSheetForUSSensor(front, frontLength, params);
    return QV_OK;
}

uint32_t QVDevCtlTamarack::SendModePage(int index, const uint8_t* page, uint8_t length) {
    if (!page || index < 1 || index > 6 || length > 60) return QV_ERR_BAD_ARGUMENT;
    uint8_t withHeader[64] = {0}; // four zero bytes before the page
    std::memcpy(withHeader + 4, page, length);
    m_dictScanInfo.insert(QStringLiteral("mode_select%1").arg(index),
                          QVariantMap{{"mode_page", numbers(withHeader, size_t(length) + 4)},
                                      {"parameter_list_length", int(length) + 4}});
    return QV_OK;
}

uint32_t QVDevCtlTamarack::ClearCounter(bool clear) {
    const uint8_t page[8] = {0x2F, 0x06, uint8_t(clear ? 1 : 0), 0, 0, 0, 0, 0};
    const uint32_t rc = SendModePage(6, page, 8);
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "ClearCounter failed");
    return QV_OK;
}

uint32_t QVDevCtlTamarack::DoButtonDectect(bool* pressed) {
    if (pressed) *pressed = false;
    QVTamarack_HARDWARE_STATUS s{};
    s.cloudMode = m_bPanelCloud;
    QVNetworkComFrwk::setLogModeLevel(0);
    const uint32_t rc = GetHardwareStatus(&s);
    QVNetworkComFrwk::setLogModeLevel(3);
    QVTouchPanelHost* panel = dynamic_cast<QVTouchPanelHost*>(m_host);
    if (rc != QV_OK) {
        if (++m_nStatusFailures >= 2) {
            if (m_bDeviceOpened) StopNetworkCommunication();
            if (panel) panel->postNotification(wifinotes::Disconnect, m_dictDeviceInfo);
            if (m_host) m_host->postMonitorEvent(kDisconnectEvent);
        }
        return rc;
    }
    m_nStatusFailures = 0;
    if (m_bAuthFailed) return QV_OK;

    if (bool(s.modeFlag) != m_bPrevModeFlag || s.modeValue != m_ucPrevModeValue) m_bModeChangedFlag = true;
    m_bPrevModeFlag = s.modeFlag;
    m_ucPrevModeValue = s.modeValue;
    m_bModeNot8 = s.modeValue != 8;
    const int profileMode = panel ? panel->profileModeWithStatusInfo(m_ucRawStatus) : 0;
    if (m_bModeNot8 && !m_bModeChangedFlag && panel &&
        !panel->hostInfoMatches(profileMode, QString::fromLatin1(s.hostInfo))) {
        panel->postNotification(wifinotes::OccupyForWifi, {{wifinotes::DeviceInfo, m_dictDeviceInfo},
                                                           {panelnotes::IsSingleOccupy, true}});
        return QV_OK;
    }
    if (!s.byte19High && m_bModeChangedFlag) {
        if (panel)
            panel->postNotification(
                panelnotes::DeviceModeChanged,
                {{"Host ID", QString::fromLatin1(s.hostInfo)}, {"Device Single Mode", profileMode}});
        m_bModeChangedFlag = false;
    }
    if (s.modeChanged) m_bProfileChange = true;
    if (!s.byte19High && (m_bProfileChange || (panel && !panel->profileSyncSucceeded()))) {
        if (panel) panel->postNotification(panelnotes::ProfileSync, {});
        m_bProfileChange = false;
    }
    m_bPanel19_7 = s.byte19High;
    m_bPanelCloud = s.cloudMode;
    m_bPanel4_7 = s.bit4_7;

    const bool active = panel && panel->isActiveDevice(this);
    if ((s.panelCancel || s.panelEnd) && active) {
        if (m_bWaitMultiFeedChoice) {
            panel->scanClickForMultiFeedSaveImage(this, s.panelBit0);
            m_bWaitMultiFeedChoice = false;
        }
        if (DoEndJobAndReleaseAfterScan() == QV_OK && m_host) m_host->clearNeedSendEndJob();
        if (!panel->appErrForDevice()) {
            if (s.panelCancel)
                panel->scanCancel(this);
            else
                panel->scanEnd(this);
        }
    }
    if (!s.scanButton || s.panelCancel) {
        const bool feedState = s.panelAutoFeed && !s.bit3_7 && !s.panelCancel && active && panel &&
                               !panel->stopScanForForceMerge();
        const int type12 = panel ? panel->scanIntValue(12) : 0;
        const int canContinue = m_host ? m_host->checkCanContinueScan() : 0;
        const uint32_t last = panel ? panel->lastQVReturn() : 0;
        if (feedState && (type12 == 8 || canContinue == 2) && m_nScanError == 0 &&
            (last == 0 || last == QV_ERR_NO_PAPER)) {
            m_nSeparationMode = 2;
            m_ucContinuousScan = s.bit40_0;
            panel->scanClickForAutoFeed(this);
            if (pressed) *pressed = true;
            return QV_OK;
        }
        if (!(feedState && s.errorNumber == 288 && type12 == 1 && canContinue == 3)) return QV_OK;
        m_nSeparationMode = 2;
        m_ucContinuousScan = s.bit40_0;
    } else {
        if (s.errorNumber == 63) m_bPanel40_1 = s.bit40_1;
        if (s.panelBit1 && panel) panel->setDisableMFDetect();
        if (m_bWaitMultiFeedChoice && panel) {
            if (!s.panelBit0) DoErrorDisplay(0xFFFF, panel->scannedPaperCount() - 1, true);
            panel->scanClickForMultiFeedSaveImage(this, s.panelBit0);
            m_bWaitMultiFeedChoice = false;
        }
        m_bLongPageRequest = s.longPageRequest;
        if (s.panelSeparate) {
            m_nSeparationMode = 1;
        } else if (s.panelAutoFeed) {
            m_nSeparationMode = 2;
            m_ucContinuousScan = s.bit40_0;
        } else {
            m_nSeparationMode = 0;
        }
        if (panel && panel->stopScanForForceMerge()) {
            if (pressed) *pressed = true;
            return QV_OK;
        }
    }
    if (m_host) m_host->scanClick(this);
    if (pressed) *pressed = true;
    return QV_OK;
}

uint32_t QVDevCtlTamarack::CheckButtonClick() {
    LockDeviceForCall();
    QVTamarack_HARDWARE_STATUS s{};
    const uint32_t rc = GetHardwareStatus(&s);
    UnlockDevice();
    if (rc != QV_OK) return QV_DEVFAIL(kSrc, rc, "Getting hardware information failed");
    if (s.scanButton) {
        m_bLongPageRequest = s.longPageRequest;
        if (m_host) m_host->scanClick(this);
    }
    return QV_OK;
}

} // namespace qv::device
