#pragma once

// The list of scan properties written to the scanner before a scan: always 39 entries in a fixed
// order, built from the run's scan settings, the model and the run's flags.

#include "qv/device/QVDevTypes.h"

#include <QVariantMap>

#include <array>
#include <cstdint>

namespace qv::resident::scan {

inline constexpr uint8_t kPropertyCount = 39;
inline constexpr uint32_t kPropertyListFailure = 0xC0000001u;

// Page size codes of the scanner.
inline constexpr uint16_t kPageAuto = 0x8001, kPageCustom = 0x8002, kPageLong = 0x8003,
                          kPageOverheadAuto = 0x8040, kPageOverheadMulti = 0x8041;

struct PropertyInputs {
    int hardwareType = 0;
    bool continuation = false;   // the run continues an interrupted one
    bool deviceLongPage = false; // the device reports long-page mode
    bool bookMode = false;       // book mode on the overhead scanner
    bool cameraDetected = false; // the overhead camera was detected
    bool deviceSupportsEScan = false;
    bool needOpenMultiFeedWindow = true;
};

struct PropertyRunState {
    bool longPageScan = false; // in: the run's flag (continuations); out: the new value
    int customSizeState = 0;   // 0 in range, 1 below the minimum, 2 above the maximum
    int overheadMode = 0;      // 0 none, 1 timed, 2 page-turn detection
    bool pageTurnDetection = false;
};

using PropertyList = std::array<device::QV_PROP, kPropertyCount>;

// 0 and 39 in *count, or kPropertyListFailure and 0 (a page size or JPEG quality setting without a
// value for the model).
uint32_t makePropertyArray(const QVariantMap& scanSettings, const PropertyInputs& in, PropertyRunState* state,
                           PropertyList* out, uint8_t* count);

// The dpi of a resolution code (1 150, 2 200, 3 300, 4 600, 5 300 with the fine flag; others 150).
int resolutionOfCode(int code);

// Reads of one entry by property type (entries are unique by type).
const device::QV_PROP* findProperty(const PropertyList& list, uint16_t type);

// The carrier-sheet (unite) settings of a run: the process mode (1 unite the two halves, 2 keep
// them apart), the unite page size code (18-20) and the separate page size code (1, 2).
struct A3CarrierSheetSettings {
    int processMode = 1;
    int unitePageSize = 1;
    int sepaPageSize = 1;
    int customPageCode = 0;
};

// The profile's settings: "CS Process Mode", "CS Page Size Code", "CS Sepa Page Size Code", and
// no custom page code.
A3CarrierSheetSettings getUseA3CarrierSheetSettings(const QVariantMap& scanSettings);

// Stores the run's settings into the imaging library's unite configuration, then builds the run's
// A3 page-size property from what the configuration holds (a value it refuses reads back as its
// default): 0, or the configuration's failure (its -50 when the preferences folder cannot be used),
// with the defaults in *property and *stored. `stored` may be null.
int32_t makeA3CarrierSheetProperty(const A3CarrierSheetSettings& settings,
                                   device::QV_A3_PAGE_SIZE_PROPERTY* property,
                                   A3CarrierSheetSettings* stored);

} // namespace qv::resident::scan
