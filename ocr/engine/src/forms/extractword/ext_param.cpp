// The word-extraction tuning values and their setter by name.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "forms/extractword/ExtRecords.h"

extern "C" {

// Holds the tuning values of word extraction as global variables and lets a caller change one by
// its name. set_extract_word_param looks the name up in kParams, which points at the variables, so
// a change acts on whatever reads them next and lasts until the next assignment.
double g_word_character_interval_margin = 2.1;
int32_t g_word_unnecessary_max = 3;
int32_t g_word_unnecessary0_max = 0;
double g_word_unnecessary_overlap_multi = 0.75;
int32_t g_word_margin = 20;
int32_t g_word_max_interval_yoko = 3;
int32_t g_word_max_interval_tate = 3;
int32_t g_word_max_interval_gyou_yoko = 5;
int32_t g_word_max_interval_gyou_tate = 5;
int32_t g_word_max_height_gyou_yoko = 2;
int32_t g_word_max_height_gyou_tate = 2;
double g_word_vda_reliable_param = 0.7;

} // extern "C"

namespace {

// Exactly one of the two pointers is set in each entry; the setter tests real first and otherwise
// writes through whole.
struct Param {
    const char* name;
    double* real;
    int32_t* whole;
};

const Param kParams[] = {
    {"g_word_character_interval_margin", &g_word_character_interval_margin, nullptr},
    {"g_word_unnecessary_max", nullptr, &g_word_unnecessary_max},
    {"g_word_unnecessary0_max", nullptr, &g_word_unnecessary0_max},
    {"g_word_unnecessary_overlap_multi", &g_word_unnecessary_overlap_multi, nullptr},
    {"g_word_margin", nullptr, &g_word_margin},
    {"g_word_max_interval_yoko", nullptr, &g_word_max_interval_yoko},
    {"g_word_max_interval_tate", nullptr, &g_word_max_interval_tate},
    {"g_word_max_interval_gyou_yoko", nullptr, &g_word_max_interval_gyou_yoko},
    {"g_word_max_interval_gyou_tate", nullptr, &g_word_max_interval_gyou_tate},
    {"g_word_max_height_gyou_yoko", nullptr, &g_word_max_height_gyou_yoko},
    {"g_word_max_height_gyou_tate", nullptr, &g_word_max_height_gyou_tate},
    {"g_word_vda_reliable_param", &g_word_vda_reliable_param, nullptr},
};

} // namespace

// Returns 0 when the value was taken. A null argument or an unknown name is refused with nothing
// changed, while a number out of range is refused after its variable has been written.
extern "C" int32_t set_extract_word_param(const char* name, const char* value) {
    if (!name || !value) return EXT_PARAM_REFUSED;
    for (const Param& p : kParams) {
        if (std::strcmp(p.name, name) != 0) continue;
        // strtod and strtoll set errno on a range error but do not reset it, so an older ERANGE
        // would otherwise refuse a good value.
        errno = 0;
        if (p.real) {
            *p.real = std::strtod(value, nullptr);
            return errno == ERANGE ? EXT_PARAM_REFUSED : 0;
        }
        // A value beyond the 32-bit range is stored clamped, not cut to its low bits.
        long long v = std::strtoll(value, nullptr, 10);
        // Tested before clamping, since afterwards v always fits: 3000000000 is stored as
        // 2147483647 and still reported as refused.
        const bool outside = errno == ERANGE || v > INT32_MAX || v < INT32_MIN;
        if (v > INT32_MAX) v = INT32_MAX;
        if (v < INT32_MIN) v = INT32_MIN;
        *p.whole = static_cast<int32_t>(v);
        return outside ? EXT_PARAM_REFUSED : 0;
    }
    return EXT_PARAM_REFUSED;
}
