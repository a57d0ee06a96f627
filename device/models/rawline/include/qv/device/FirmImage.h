#pragma once

// The raw-line scanners' software image pipeline: it turns the raw lines of a side's ring, strip by
// strip, into the page the user asked for (its resolution, window and length) and one JPEG stream.
// One object serves both sides of a device; each side's imaging thread calls ExecImageProc in turn.

#include "qv/device/QVDevCtlWren_LoopBuffer.h"
#include "qv/device/QVJpegStripConverter.h"

#include <cstdint>
#include <mutex>

namespace qv::device {

struct Wren_PARA_FROM_EEPROM;
struct Wren_WINDOW_INFO;

// The image record every stage passes on.
struct _quillon_image_info {
    uint8_t colourMode = 5; // 5: 24-bit colour; 2: 8-bit grey
    uint8_t reserved = 0;
    uint16_t xResolution = 0;
    uint16_t yResolution = 0;
    uint32_t width = 0;
    uint32_t length = 0; // step record: the step's lines; output record: the page length
    uint32_t xOffset = 0;
    uint32_t yOffset = 0; // step record: the output line the step starts at
    uint32_t paperWidth = 0;
    uint32_t paperLength = 0;
    uint8_t bitsPerSample = 8;
    uint32_t bytesPerLine = 0;
    uint32_t skipLines = 0;
    uint32_t imageBytes = 0;
};

// Byte 1's top bit switches JPEG output on; byte 2 is the JPEG quality level.
struct Wren_CONTROL_PARA {
    uint8_t bytes[3] = {0x00, 0x81, 5};
};

// Quantisation tables of quality level 8: lengths at bytes 4 and 6, the tables from byte 10.
struct Quillon_SEND_JPEGQ_DATA;

void ConvertWinInfo2QlnImgInfo(const Wren_WINDOW_INFO* window, _quillon_image_info* info);

// Results of ExecImageProc.
inline constexpr int kFirmStripDone = 0;
inline constexpr int kFirmPageFinished = 3;
inline constexpr int kFirmCancelled = 2;
inline constexpr int kFirmNoMemory = -2;
inline constexpr int kFirmBadArgument = -3;
inline constexpr int kFirmFailed = -99;

class FirmImage {
public:
    FirmImage();
    ~FirmImage();
    FirmImage(const FirmImage&) = delete;
    FirmImage& operator=(const FirmImage&) = delete;

    // The device's selections, and the scan controller's hardware type (22 and 23 have a second
    // vertical correction).
    void SetOverScan(bool on) { m_bOverScan = on; }
    void SetLengthDetection(bool on) { m_bLengthDetect = on; }
    void SetHardwareType(uint8_t type) { m_hardwareType = type; }
    // The Finch's geometry: its sensor starts 1.68 mm left of the paper path (the window is cut from
    // there, or from the X offset with over-scan), the resampling at 150 and 200 dpi from 300-dpi
    // lines is shifted by 0.5 and 0.7 of a pixel, the second vertical correction always applies, and
    // line counts are never rounded to a multiple of 8.
    void SetFinchGeometry(bool on) { m_bFinch = on; }

    // One strip of `side` (0 front, 1 back).
    int ExecImageProc(int side, QVDevCtlWren_LoopBuffer* ring, _quillon_image_info* input,
                      const Wren_PARA_FROM_EEPROM* eeprom, QVDevCtlWren_AutoBuffer* output, uint32_t count,
                      _quillon_image_info* step, const Wren_CONTROL_PARA* control, uint8_t unused,
                      _quillon_image_info* page, const Quillon_SEND_JPEGQ_DATA* tables, bool last);

    // The output lines of the side that finished first (0 while neither has).
    uint32_t FinalPageLength();
    // Sets it when no side has yet.
    void SetFinalPageLengthOnce(uint32_t lines);
    void ResetFinalPageLength();
    // Ends the two sides' JPEG converters.
    void EndConverters();

    // --- stages (public for their tests)
    // Lowers each pixel's saturation to a reference from its vertical neighbours. False when memory
    // runs out (the strip is then unchanged).
    static bool AdjustSAT_2(uint8_t** strip, const _quillon_image_info* info, int side);
    static void RGB2HLS_INT(const int* rgb, int* hls);
    static void RGB2HLS_S_INT(const int* rgb, int* hls);
    static void HLS2RGB_INT(const int* hls, int* rgb);
    uint8_t* ExtractValidArea(int side, const uint8_t* raw, _quillon_image_info rawInfo,
                              const Wren_PARA_FROM_EEPROM* eeprom, _quillon_image_info* area) const;
    static uint8_t* RemapImg(const uint8_t* source, _quillon_image_info sourceInfo, const float* xMap,
                             const float* yMap, _quillon_image_info target);

private:
    double VerticalFactor(int side, const _quillon_image_info& input, const _quillon_image_info& step,
                          const Wren_PARA_FROM_EEPROM& eeprom) const;
    double HorizontalFactor(int side, const _quillon_image_info& input, const _quillon_image_info& step,
                            const Wren_PARA_FROM_EEPROM& eeprom) const;
    uint32_t RoundLines(uint32_t lines, bool jpeg) const;
    int TransEndImage(int side, QVDevCtlWren_AutoBuffer* output, uint32_t bytes,
                      const _quillon_image_info& input, double h, _quillon_image_info* local,
                      _quillon_image_info* step, const Wren_CONTROL_PARA* control, _quillon_image_info* page,
                      const Quillon_SEND_JPEGQ_DATA* tables, const uint8_t* raw);
    int CreateJpegStream(int side, const uint8_t* lines, const Wren_CONTROL_PARA* control,
                         _quillon_image_info* local, _quillon_image_info* step, _quillon_image_info* page,
                         bool last, const Quillon_SEND_JPEGQ_DATA* tables, uint32_t* jpegLength);

    uint8_t* m_jpeg[2] = {nullptr, nullptr};
    uint32_t m_jpegCapacity[2] = {0, 0};
    uint32_t m_finalPageLength = 0;
    FIJPGCONV_CONTEXT* m_converter[2] = {nullptr, nullptr};
    std::mutex m_finalLock;
    bool m_bOverScan = false;
    bool m_bFinch = false;
    bool m_bLengthDetect = false;
    uint8_t m_hardwareType = 0;
};

} // namespace qv::device
