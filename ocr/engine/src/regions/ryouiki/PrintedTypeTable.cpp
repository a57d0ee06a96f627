// The built-in printed-type rows: the table of a build without the table generator, and the one the
// generators link (they make and read the dictionary set the generated table is measured on, and
// never judge printed type). Codes without a usable row take the fixed thresholds of their code band.
#include "regions/ryouiki/PrintedType.h"

namespace {
constexpr DistanceRow row(uint16_t code, double mean, double deviation, int32_t upper, int32_t threshold) {
    return DistanceRow{code, {}, mean, deviation, 0, upper, 0, 0, threshold, 0};
}
} // namespace

extern "C" {
const DistanceRow distance_distribution[] = {
    row(0x0021, 503.05, 124.42, 935, 816),   row(0x0030, 460.81, 64.79, 751, 622),
    row(0x0041, 530.32, 120.56, 852, 809),   row(0x82A0, 821.25, 116.95, 1316, 1107),
    row(0x889F, 987.22, 217.79, 1573, 1380), row(0xEAA1, 0, 0, 0, -1),
};
const int distance_distribution_count = int(sizeof(distance_distribution) / sizeof(distance_distribution[0]));
const int distance_scale = 1000;
}
