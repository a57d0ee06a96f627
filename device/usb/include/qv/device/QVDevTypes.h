#pragma once

// Result codes and records shared by the USB driver, the device-control classes and the page loops.

#include <cstdint>
#include <cstring>
#include <string>

namespace qv::device {

// Result codes: 0 is success; the high half names the family.
enum : uint32_t {
    QV_OK = 0,
    QV_ERR_NO_MEMORY = 9,
    QV_ERR_DISK_FULL = 38,      // disk full or input/output error while writing a page file
    QV_ERR_ACCESS_DENIED = 152, // no permission to write a page file
    QV_ERR_WAIT_TIMEOUT = 32,

    QV_ERR_BAD_ARGUMENT = 0xD0000001,
    QV_ERR_NO_DRIVER = 0xD0010001,
    QV_ERR_ALREADY_OPEN = 0xD0010002,
    QV_ERR_NOT_OPEN = 0xD0010003,
    QV_ERR_OPEN_FAILED = 0xD0010004,
    QV_ERR_NO_MATCHING_DEVICE = 0xD0010005,
    QV_ERR_THREAD = 0xD0010006,

    QV_ERR_SEND_COMMAND = 0xD0020001,
    QV_ERR_READ_STATUS = 0xD0020002,
    QV_ERR_SEND_DATA = 0xD0020003,
    QV_ERR_READ_DATA = 0xD0020004,
    QV_ERR_STATUS_NOT_GOOD = 0xD0020005,
    QV_ERR_CANCELLED = 0xD0020009,

    QV_ERR_MODE_PAGE = 0xD0030001,
    QV_ERR_CUST_PROP_READ = 0xD0030003,
    QV_ERR_PROP_LIST = 0xD0030004,
    QV_ERR_CUST_PROP_WRITE = 0xD0030005,

    QV_ERR_WRONG_PRODUCT = 0xD0040002,
    QV_ERR_PAPER_JAM = 0xD0040004,
    QV_ERR_COVER_OPEN = 0xD0040005,
    QV_ERR_NO_PAPER = 0xD0040006,
    QV_ERR_DOUBLE_FEED = 0xD0040007,
    QV_ERR_DATA_NOT_ENOUGH = 0xD0040008,
    QV_ERR_PAGE_SIZE = 0xD0040009,
    QV_ERR_STOP_REQUESTED = 0xD004000A,
    QV_ERR_NO_SENSE = 0xD004000B,
    QV_ERR_NOT_READY = 0xD004000C,
    QV_ERR_COVER_OPEN_LATER = 0xD0040027,
    QV_ERR_PAGE_FILE = 0xD0040030,
    QV_ERR_LOCATION_MISMATCH = 0xD0040032,
    QV_ERR_MULTIFEED_AT_LOAD = 0xD0040050,
    QV_ERR_UNKNOWN_SENSE = 0xD004001A,
    // One number, two uses, both as the scanners report them: the last status byte was
    // RESERVATION CONFLICT (the error judgement), and a custom paper size out of the model's limits
    // (the property check). Callers tell the two apart by the operation, never by the number.
    QV_ERR_RESERVATION_CONFLICT = 0xD004001B,
    QV_ERR_CUSTOM_PAPER_SIZE = QV_ERR_RESERVATION_CONFLICT,

    // Refused scan properties (the property check before a scan).
    QV_ERR_X_RESOLUTION = 0xD004001C,
    QV_ERR_Y_RESOLUTION = 0xD004001D,
    QV_ERR_COLOR_MODE = 0xD004001E,
    QV_ERR_GAMMA_TYPE = 0xD0040020,
    QV_ERR_BLANK_SKIP = 0xD0040021,
    QV_ERR_INCLINATION_ADJUST = 0xD0040022,
    QV_ERR_COMPRESS_TYPE = 0xD0040023,
    QV_ERR_SCAN_FACE = 0xD0040025,
    QV_ERR_DIRECTION_ADJUST = 0xD004002A,
    QV_ERR_MIXED_PAPER_SIZE = 0xD0040034,

    // Device errors of the sense tables.
    QV_ERR_INSIDE_DEVICE = 0xD004000D,
    QV_ERR_ADF_FUSE = 0xD004000E,
    QV_ERR_BRIGHTNESS = 0xD004000F,
    QV_ERR_INVALID_COMMAND = 0xD0040011,
    QV_ERR_INVALID_CDB_FIELD = 0xD0040012,
    QV_ERR_INVALID_PARAMETER_FIELD = 0xD0040013,
    QV_ERR_COMMAND_SEQUENCE = 0xD0040014,
    QV_ERR_WINDOW_COMBINATION = 0xD0040016,
    QV_ERR_SELECT_RESELECT = 0xD0040017,
    QV_ERR_INITIATOR_DETECTED = 0xD0040018,
    QV_ERR_IMAGE_TRANSFER = 0xD0040019,
    QV_ERR_IMAGE_FLAG_OVERFLOW = 0xD0040040,
    QV_ERR_STOP_IMMEDIATELY = 0xD0040060, // the scanner asked to stop scanning at once
    QV_ERR_SCAN_NOT_ENABLED = 0xD00400A2, // also: the scanner is occupied by another host
    QV_ERR_LAMP_FUSE = 0xD00400C5,
    QV_ERR_DC_MONITOR = 0xD00400D1,
    QV_ERR_NO_BATTERY = 0xD00400E0,
    QV_ERR_BATTERY_TEMPERATURE = 0xD00400E1,
    QV_ERR_NONSEPARATE_PROTECTION = 0xD00400F0,
    QV_ERR_PAPER_PROTECTION = 0xD00400F1, // also the paper protection on return scanning
    QV_ERR_DUPLICATE_PAPER = 0xD00400F2,
    QV_ERR_ADF_SETUP = 0xD00400F3,

    // The scanner is held by another program or host: one code per model family, as the daemon
    // reports it to the home application ("DeviceIsUsed").
    QV_ERR_IN_USE = 0xD00400A1, // any model without its own code
    QV_ERR_IN_USE_RAVEN = 0xD00400A3,
    QV_ERR_IN_USE_JOB = 0xD00400A4, // a job start refused while another host holds the scanner
    QV_ERR_IN_USE_ROBIN = 0xD00400A5,
    QV_ERR_IN_USE_FALCON = 0xD00400A7,
    QV_ERR_IN_USE_KESTREL = 0xD00400A8,
    QV_ERR_IN_USE_CONDOR = 0xD00400A9,
    QV_ERR_IN_USE_PLOVER = 0xD00400AA,
    QV_ERR_IN_USE_MERLIN = 0xD00400AB,
    QV_ERR_IN_USE_HARRIER = 0xD00400CC,
    QV_ERR_DEVICE_TIMEOUT = 0xD00400A0, // the scanner did not come up ("DeviceTimeOut")

    // Conditions the daemon tells apart when it chooses a message.
    QV_ERR_IMAGE_SAVE = 0xD0040028, // a page image could not be saved
    QV_ERR_NO_EFFECTIVE_CALIBRATION = 0xD0040031,
    QV_ERR_STOP_BY_SCANNER = 0xD0040070, // hardware status 0x49
    QV_ERR_PAGE_TOO_SHORT = 0xD0040080,  // also: the jam's edge state reads 80
    QV_ERR_FINGER_CAUGHT = 0xD00400C3,
    QV_ERR_CARRIER_FUSE = 0xD00400C4,
    QV_ERR_MULTICROP_END = 0xD00400C6,          // the overhead multi-crop ended the scan
    QV_ERR_WIFI_SOCKET_OR_BATTERY = 0xD00400D0, // socket lost, or battery at 2 % or less

    // Page camera results of the overhead scanner.
    QV_ERR_CAMERA_REFLECTION = 0xD00400B0,
    QV_ERR_CAMERA_NO_FRAME = 0xD00400B1,
    QV_ERR_CAMERA_DETECTION_OFF = 0xD00400B2,
    QV_ERR_CAMERA_AGC_NOT_CONVERGED = 0xD00400B3,
    QV_ERR_CAMERA_TIMEOUT = 0xD00400B4,
    QV_ERR_CAMERA_NOT_OPEN = 0xD00400B5,
    QV_ERR_CAMERA_UNAVAILABLE = 0xD00400B6,
    QV_ERR_CAMERA_UNKNOWN_COMMAND = 0xD00400C2,

    QV_ERR_NOT_VALID = 0xE0010001,
    QV_ERR_NO_LOCK = 0xE0020001,
    QV_ERR_LOCK_BUSY = 0xE0020002,

    QV_ERR_GENERAL = 0xF0000001,
};

// The value another thread posts to m_nScanError so that the batch ends and the scanner's panel
// shows the session's error.
inline constexpr uint32_t QV_SCAN_ERROR_SHOW_ON_PANEL = 0xF001;

// Codes the page loops show on a scanner's panel (ErrorDisplay).
enum : uint16_t {
    QV_PANEL_SHEET_COUNT = 0xFFFF, // with the count of sheets scanned
    QV_PANEL_MULTIFEED = 85,
    QV_PANEL_DOUBLE_FEED = 86,
    QV_PANEL_SESSION_ERROR = 0xF001,
};

// Hardware types (one byte per scanner model).
enum : uint8_t {
    HW_PETREL_X2M = 0,
    HW_PETREL_X3M = 1,
    HW_PETREL_XM = 2,
    HW_THRUSH = 10,
    HW_PIPIT = 11,
    HW_THRUSH_M = 12,
    HW_PIPIT_M = 13,
    HW_EGRET = 14,
    HW_EGRETI = 15,
    HW_RAVEN = 16,
    HW_FALCON = 17,
    HW_KESTREL = 18,
    HW_CONDOR = 19,
    HW_WREN = 20,
    HW_WREN_M = 21,
    HW_HERON = 22,
    HW_HERONI = 23,
    HW_FINCH = 30,
    HW_FINCHI = 31,
    HW_ROBIN = 32,
    HW_OSPREY = 40,
    HW_PLOVER = 50,
    HW_HARRIER = 51,
    HW_MERLIN = 52,
};

// The model comment used in logs: " #" and the model name, with " (W)" for Wi-Fi connections.
std::string hardwareTypeComment(uint8_t hardwareType, bool wifi);
// The longer USB time-outs (120 s) apply to these types.
bool hardwareTypeHasLongTimeout(uint8_t hardwareType);

// The value of one property: an 8-byte scalar area followed by a 248-byte data area.
struct QV_PROPVALUE {
    uint8_t scalar[8];
    uint8_t data[248];

    template <typename T> T get() const {
        static_assert(sizeof(T) <= 8);
        T v;
        std::memcpy(&v, scalar, sizeof v);
        return v;
    }
    template <typename T> void set(T v) {
        static_assert(sizeof(T) <= 8);
        std::memset(scalar, 0, sizeof scalar);
        std::memcpy(scalar, &v, sizeof v);
    }
    std::string text(size_t maxLen) const; // the text that starts in the scalar area
};

struct QV_PROP {
    uint16_t id;
    QV_PROPVALUE value;
};

struct QV_SCAN_PARAMS {
    uint8_t carrierSheet; // 1 = scanned in a carrier sheet
    uint32_t halfCode;    // which half of a folded A3 sheet; the uniting order
    uint32_t frontCsType; // carrier-sheet type of the front (2 = small carrier sheet)
    uint32_t backCsType;  // carrier-sheet type of the back
    uint32_t pageLength;  // page length in lines
};

struct QV_IMAGEDATA_INFO {
    uint32_t pixelsPerLine;
    uint32_t windowLines;
    uint32_t pageLines; // the paper length used as the page's height
    uint32_t reserved[2];
};

struct QV_SCAN_IMAGE {
    uint8_t* frontData;
    uint32_t frontLength;
    std::string frontUrl; // file path of the front image
    uint8_t* backData;
    uint32_t backLength;
    std::string backUrl; // empty for a single side
    QV_IMAGEDATA_INFO info;
    uint8_t flag;
};

struct QV_SHEET_IMG_A3_INFO {
    uint32_t rotation;
    uint32_t a3Mode;
    uint32_t uniteOrder;
    uint8_t a3Half;
};

// The run's A3 page-size property: how the halves of a carrier sheet are united and into what size.
// The device layer only carries it from the scan controller to the image framework's carrier-sheet
// test, unchanged.
struct QV_A3_PAGE_SIZE {
    double dHorizontal = 0;
    double dVertical = 0;
};
struct QV_A3_CUSTOM_PAGE_SIZES {
    QV_A3_PAGE_SIZE A3custPageSize1, A3custPageSize2, A3custPageSize3, A3custPageSize4, A3custPageSize5;
};
struct QV_A3_PAGE_SIZE_PROPERTY {
    int32_t procType = 0;        // unite process mode
    int32_t outputImageSize = 0; // unite output size code
    QV_A3_CUSTOM_PAGE_SIZES A3custPageSize;
};

struct QV_IMAGE_PROCESS_PARAMS {
    uint32_t reserved;
    uint32_t pageIndex;
    std::string frontUrl;
    std::string backUrl;
    uint8_t uniteImage;
    int32_t multiFeed; // 1 detected, 0 not detected, -1 detection not in force
    QV_SHEET_IMG_A3_INFO a3Info;
    uint32_t paperLength;
    uint32_t resolution;
    uint32_t separationMode;
    uint8_t separationUnite;
    void* option; // the model's option record (owned by the receiver)
    uint32_t deviceError;
    uint8_t smallCarrierSheet;
    uint32_t frontCsType;
    uint32_t backCsType;
    uint32_t readingMethod;
};

// Property ids held by the base class.
enum : uint16_t {
    PROP_SCAN_FACE = 1,
    PROP_X_RES = 2,
    PROP_Y_RES = 3,
    PROP_PAPER_SIZE = 4,
    PROP_CUSTOM_WIDTH = 5,
    PROP_CUSTOM_HEIGHT = 6,
    PROP_MULTIFEED = 8,
    PROP_COLOR_MODE = 11,
    PROP_FIRMWARE = 31,
    PROP_USB_VERSION = 32,
    PROP_TOTAL_COUNT = 33,
    PROP_ROLLER_COUNT = 34,
    PROP_PAD_COUNT = 35,
    PROP_SERIAL = 52,
    PROP_ESCAN_SUPPORT = 55,
    PROP_ESCAN_MODE = 56,
    PROP_AREA_CODE = 57,
    PROP_WIFI_DISABLED = 58,
};

// Paper size codes used by the models.
enum : uint32_t {
    PAPER_AUTO = 32769,
    PAPER_CUSTOM = 32770,
    PAPER_LONG = 32771,
    PAPER_CARD_SMALL = 32822,
    PAPER_BUSINESS_CARD = 53,
};

} // namespace qv::device
