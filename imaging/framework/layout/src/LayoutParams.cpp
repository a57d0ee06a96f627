/*
 * Two key tables drive the code: each row ties a settings key to a struct field and a default, so
 * one list serves both reading and scaling. dodido_set_para fills the shared set from section
 * "RYOUIKI", and table_set_para fills whichever struct its caller passes from section "HYOU".
 * Values are stored as read, and the scaled functions return copies converted to a resolution. A
 * setter has to run first, because the globals start as zeros and zeros scale to zeros.
 */
#include "qv/layout/LayoutParams.h"

#include "qv/bitmap/Profile.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace qv::layout {
namespace {

DODIDO_C g_dodido{};
TABLE_C g_table{};
char g_paraPath[256] = {};

// One integer setting, with the field given as a member pointer so that a loop can fill it. Rows
// with scaled set are lengths stated for 100 dpi; the others are used unchanged at every
// resolution.
struct IntKey {
    const char* key;
    int32_t DODIDO_C::*field;
    int32_t def;
    bool scaled;
};

const IntKey kDodidoKeys[] = {
    {"MIN_MJSZ", &DODIDO_C::MIN_MJSZ, 6, true},
    {"MAX_MJSZ", &DODIDO_C::MAX_MJSZ, 45, true},
    {"DEF_MJSZ", &DODIDO_C::DEF_MJSZ, 13, true},
    {"STEP1_ALPHA", &DODIDO_C::STEP1_ALPHA, 150, false},
    {"MJSZ_HIST_BNKT", &DODIDO_C::MJSZ_HIST_BNKT, 5, true},
    {"MJSZ_HIST_GOSA", &DODIDO_C::MJSZ_HIST_GOSA, 3, true},
    {"MAX_NEST_LEVEL", &DODIDO_C::MAX_NEST_LEVEL, 6, false},
    {"SAI_BNKT", &DODIDO_C::SAI_BNKT, 0, false},
    {"SAI_BNKT_KYOUSEI", &DODIDO_C::SAI_BNKT_KYOUSEI, 0, false},
    {"STEP2_ALPHA", &DODIDO_C::STEP2_ALPHA, 150, false},
    {"STEP2_ASPECT", &DODIDO_C::STEP2_ASPECT, 10, false},
    {"STEP2_GOMI_WIDTH", &DODIDO_C::STEP2_GOMI_WIDTH, 1, true},
    {"STEP2_GOMI_HEIGHT", &DODIDO_C::STEP2_GOMI_HEIGHT, 4, true},
    {"STEP2_GOMI_AGAIN", &DODIDO_C::STEP2_GOMI_AGAIN, 60, true},
    {"STEP2_SEP_T1", &DODIDO_C::STEP2_SEP_T1, 10, false},
    {"STEP2_SEP_T2", &DODIDO_C::STEP2_SEP_T2, 4, false},
    {"STEP2_FIG_T1", &DODIDO_C::STEP2_FIG_T1, 10, false},
    {"STEP2_FIG_T2", &DODIDO_C::STEP2_FIG_T2, 5, false},
    {"GOMI_PRJ_HABA0", &DODIDO_C::GOMI_PRJ_HABA0, 5, true},
    {"GOMI_PRJ_HABA1", &DODIDO_C::GOMI_PRJ_HABA1, 2, true},
    {"GOMI_PRJ_HIKUI", &DODIDO_C::GOMI_PRJ_HIKUI, 70, true},
    {"GOMI_PRJ_SEMAI", &DODIDO_C::GOMI_PRJ_SEMAI, 200, true},
    {"GOMI_PRJ_MENSEKI", &DODIDO_C::GOMI_PRJ_MENSEKI, 10, false},
    {"MIN_DAN_HABA", &DODIDO_C::MIN_DAN_HABA, 150, true},
    {"BLOCK_GOMI_WIDTH", &DODIDO_C::BLOCK_GOMI_WIDTH, 5, true},
    {"BLOCK_GOMI_HEIGHT", &DODIDO_C::BLOCK_GOMI_HEIGHT, 5, true},
    {"BLOCK_SIKII_YOKO", &DODIDO_C::BLOCK_SIKII_YOKO, 120, false},
    {"BLOCK_SIKII_TATE", &DODIDO_C::BLOCK_SIKII_TATE, 90, false},
    {"BLOCK_TATE1", &DODIDO_C::BLOCK_TATE1, 7, false},
    {"BLOCK_TATE2", &DODIDO_C::BLOCK_TATE2, 4, false},
    {"BLOCK_HOSOI", &DODIDO_C::BLOCK_HOSOI, 150, true},
    {"GYOU_SIKII1", &DODIDO_C::GYOU_SIKII1, 150, true},
    {"GYOU_SIKII2", &DODIDO_C::GYOU_SIKII2, 70, false},
    {"FORMAT_GYOUKAN", &DODIDO_C::FORMAT_GYOUKAN, 8, true},
    {"FORMAT_GYOUKAN_M", &DODIDO_C::FORMAT_GYOUKAN_M, 70, false},
    {"HYOU_WARI", &DODIDO_C::HYOU_WARI, 80, false},
    {"HYOU_SEN_HABA", &DODIDO_C::HYOU_SEN_HABA, 50, true},
    {"HYOU_LENGTH", &DODIDO_C::HYOU_LENGTH, 50, true},
    // Read last; used as they stand.
    {"LOG", &DODIDO_C::LOG, 0, false},
    {"YOKO_BLOCK_ASPECT", &DODIDO_C::YOKO_BLOCK_ASPECT, 7, false},
    {"KIRERU_KANA_SIKII", &DODIDO_C::KIRERU_KANA_SIKII, 4, false},
};

// There is no scaled flag here because every row is a length stated for 400 dpi. LOG and LOGPATH
// stay out of the table for that reason and are read separately.
struct TableKey {
    const char* key;
    int32_t TABLE_C::*field;
    int32_t def;
};
const TableKey kTableKeys[] = {
    {"YOKO_SENBUN_LENGTH", &TABLE_C::YOKO_SENBUN_LENGTH, 130},
    {"TATE_SENBUN_LENGTH", &TABLE_C::TATE_SENBUN_LENGTH, 72},
    {"YOKO_SENBUN_NOBASU", &TABLE_C::YOKO_SENBUN_NOBASU, 8},
    {"TATE_SENBUN_NOBASU", &TABLE_C::TATE_SENBUN_NOBASU, 8},
    {"YOKO_ONAJI_SEN", &TABLE_C::YOKO_ONAJI_SEN, 35},
    {"TATE_ONAJI_SEN", &TABLE_C::TATE_ONAJI_SEN, 35},
    {"YOKO_KEISEN_NOBASU", &TABLE_C::YOKO_KEISEN_NOBASU, 40},
    {"TATE_KEISEN_NOBASU", &TABLE_C::TATE_KEISEN_NOBASU, 40},
    {"KASOU_HABA", &TABLE_C::KASOU_HABA, 30},
};

// The settings reader is handed the path followed by "dodido.ini"; it reads DODIDO.plist whatever
// name it is given.
std::string settingsName(const char* path) {
    // Nothing is inserted between the two parts, so the path must already end in its separator. A
    // null path leaves the bare file name.
    return std::string(path ? path : "") + "dodido.ini";
}

} // namespace

DODIDO_C& dodidoParameters() {
    return g_dodido;
}
const char* dodidoParameterPath() {
    return g_paraPath;
}
TABLE_C& tableParameters() {
    return g_table;
}

DODIDO_C scaledDodidoParameters(int32_t dpi) {
    DODIDO_C c = g_dodido;
    // Integer division drops the fraction: the default 3 of MJSZ_HIST_GOSA at 150 dpi gives 450 /
    // 100 = 4. The source is the unscaled global, so repeated calls do not compound.
    for (const IntKey& k : kDodidoKeys)
        if (k.scaled) c.*k.field = dpi * (g_dodido.*k.field) / 100;
    return c;
}

TABLE_C scaledTableParameters(const TABLE_C& in, int32_t dpi) {
    // The copy carries LOG and LOGPATH over unscaled. The lengths are then overwritten, for
    // example 130 at 300 dpi gives 39000 / 400 = 97.
    TABLE_C c = in;
    for (const TableKey& k : kTableKeys)
        c.*k.field = dpi * (in.*k.field) / 400;
    return c;
}

} // namespace qv::layout

using namespace qv::layout;

extern "C" {

int32_t dodido_set_para(const char* path) {
    using namespace qv::profile::settingsfile;
    // The stored copy is cut at 255 characters, while the settings name below is built from the
    // full path.
    std::snprintf(g_paraPath, sizeof g_paraPath, "%s", path ? path : "");
    std::memset(&g_dodido, 0, sizeof g_dodido);
    const std::string name = settingsName(path);
    for (const IntKey& k : kDodidoKeys)
        g_dodido.*k.field = GetPrivateProfileInt("RYOUIKI", k.key, k.def, name.c_str());
    GetPrivateProfileString("RYOUIKI", "LOGPATH", "c:\\temp", g_dodido.LOGPATH, sizeof g_dodido.LOGPATH,
                            name.c_str());
    return 0;
}

int32_t table_set_para(TABLE_C* c, const char* path) {
    using namespace qv::profile::settingsfile;
    // The caller owns the struct and must pass a real one, since it is cleared before anything is
    // read.
    std::memset(c, 0, sizeof *c);
    const std::string name = settingsName(path);
    for (const TableKey& k : kTableKeys)
        c->*k.field = GetPrivateProfileInt("HYOU", k.key, k.def, name.c_str());
    c->LOG = GetPrivateProfileInt("HYOU", "LOG", 0, name.c_str());
    GetPrivateProfileString("HYOU", "LOGPATH", "c:\\temp", c->LOGPATH, sizeof c->LOGPATH, name.c_str());
    return 0;
}
}
