#pragma once

// Shading of the overhead scanner. The scanner keeps white (and black) reference data measured at its
// calibration, sub-sampled in both directions. The set is brought to full page size, turned into a
// 16-bit gain table (one gain per sample and colour for every second scan line), kept in memory and
// in a pair of files per scanner and calibration, and applied to every block of raw lines.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace qv::device {

struct CLBMAP_GannetSHDINFO {
    int32_t width = 0; // samples per line
    int32_t lines = 0;
    int32_t stepX = 0; // pixels per sample
    int32_t stepY = 0; // scan lines per sample line
};

// The 32-byte shading header as the scanner delivers it (little-endian).
struct CLBMAP_GannetSHD {
    uint16_t year = 0;
    uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
    uint8_t valid = 0; // 0: valid (white header)
    uint8_t level = 0; // white: below 100 target 246, else 210; black: 1 = no black data
    uint8_t reserved[3] = {0, 0, 0};
    uint32_t reserved2 = 0;
    CLBMAP_GannetSHDINFO info;

    static CLBMAP_GannetSHD FromBytes(const uint8_t* b);
    void ToBytes(uint8_t* b) const;
    bool SameDate(const CLBMAP_GannetSHD& o) const;
    bool AnyDate() const { return year || month || day || hour || minute || second; }
};

inline constexpr int kShdPageWidth = 5856;
inline constexpr int kShdPageLines = 4464;
inline constexpr size_t kShadingBufferSize = 83694024; // 72-byte header and the white area
inline constexpr size_t kShadingWhiteArea = kShadingBufferSize - 72;
inline constexpr size_t kBlackTableSize = 41846976;
inline constexpr uint16_t kShadingTarget246 = 0xF600;
inline constexpr uint16_t kShadingTarget210 = 0xD200;

// Bytes a region occupies in the scanner's shading store: header and data rounded up to 64 KiB.
uint32_t ShadingRegionSize(const CLBMAP_GannetSHD& header);
// The store offset of a loader request (kind = request / 10, region = request % 10); request 23 is
// the camera gain block.
uint32_t ShadingRequestOffset(int request, const CLBMAP_GannetSHD& white, const CLBMAP_GannetSHD& second,
                              const CLBMAP_GannetSHD& black);
// The wrapping sum of the whole 32-bit little-endian words of `data`.
uint32_t GannetCalcCheckSumValue(const uint8_t* data, size_t bytes);
// Sub-sampled geometry the buffers can hold: positive, and both the padded set and the table
// expanded to the page (`bytesPerSample` bytes a sample) within `areaBytes`.
bool ShadingGeometryFits(const CLBMAP_GannetSHDINFO& info, size_t areaBytes, int bytesPerSample);

// What the loader asks of the scanner.
class GannetShadingSource {
public:
    virtual ~GannetShadingSource() = default;
    // One loader request (0 white header, 10 white data, 12 black data, 23 camera gain block) into
    // the caller's header records and `data`.
    virtual uint32_t GetShadingDataGannet(int request, CLBMAP_GannetSHD* white, CLBMAP_GannetSHD* second,
                                          CLBMAP_GannetSHD* black, uint8_t* data) = 0;
    virtual uint32_t GetShadingLenGannet(uint32_t* length) = 0;
    // The page camera's gain settings from the calibration (80 bytes).
    virtual void SetClbAndOnCameraAGCInfo(const uint8_t* record) = 0;
};

class GannetShadingSet {
public:
    GannetShadingSet();
    ~GannetShadingSet();
    GannetShadingSet(const GannetShadingSet&) = delete;
    GannetShadingSet& operator=(const GannetShadingSet&) = delete;

    // Brings the scanner's calibration into memory: kept when it is the loaded one, else from the
    // shading files, else read from the scanner (and written to the files). True when a usable gain
    // table is in memory.
    bool LoadGannetShading(GannetShadingSource& source, const uint8_t* identification);
    // Corrects `rows` rows of `width` RGB pixels in place; `firstLine` is the page line of row 0.
    void GannetShading(uint8_t* block, int width, int rows, int firstLine) const;

    // The two shading folders: machine-wide (only when it exists) and per-user (created 0700).
    static void GetSHDPath(std::string* machine, std::string* user);
    std::string FileName(const std::string& folder, const CLBMAP_GannetSHD& white,
                         const CLBMAP_GannetSHD& second, const CLBMAP_GannetSHD& black) const;

    bool Usable() const { return m_info[0].width > 0 && m_info[0].lines > 0; }
    const CLBMAP_GannetSHDINFO& Info(int i) const { return m_info[i]; }
    CLBMAP_GannetSHD StoredHeader(int i) const; // 0 white, 1 second (buffer), 2 black
    uint8_t* ShadingBuffer() { return m_buffer.get(); }
    uint8_t* BlackTable() { return m_black.get(); }
    bool BuffersPresent() const { return m_buffer && m_black; }
    void MarkDirty() { m_buffer.get()[68] = 1; }
    bool Dirty() const { return m_buffer.get()[68] != 0 || m_buffer.get()[69] != 0; }
    void ClearForReload();
    uint16_t Gain(int row, int sample) const;
    // How the last load got its table: 0 none, 1 kept, 2 files, 3 scanner.
    int LastLoadSource() const { return m_lastSource; }

    // The conversion steps, exposed for tests: full size in place, and the gain conversion.
    bool GannetLoadShadingConvertImg(int side, int pageWidth, int pageLines, int flags,
                                     CLBMAP_GannetSHDINFO* info, uint8_t* data, size_t capacity) const;
    static void BuildShadingValueTable(uint16_t target, uint16_t* table);

private:
    bool ReadFile(const uint8_t* id, CLBMAP_GannetSHD* white, CLBMAP_GannetSHD* second,
                  CLBMAP_GannetSHD* black);
    bool CreateFile(const uint8_t* id, const CLBMAP_GannetSHD& white, const CLBMAP_GannetSHD& second,
                    const CLBMAP_GannetSHD& black);
    void MakeGainTable(const CLBMAP_GannetSHD& white, bool withBlack);
    uint8_t HalfLineMark() const { return m_buffer.get()[70]; }

    struct Free {
        void operator()(uint8_t* p) const;
    };
    std::unique_ptr<uint8_t, Free> m_buffer; // 72-byte header, then the white area / gain table
    std::unique_ptr<uint8_t, Free> m_black;  // black table
    CLBMAP_GannetSHD m_blackHeader;
    CLBMAP_GannetSHDINFO m_info[3];
    int m_lastSource = 0;
};

} // namespace qv::device
