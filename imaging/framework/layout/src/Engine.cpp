// Initialisation and ending of the direction engine, with the naming of its recognition
// dictionaries from the dictionary position files or the flat profile.
#include "qv/layout/Engine.h"

#include "EngineLog.h"
#include "qv/bitmap/Profile.h"
#include "qv/layout/LayoutParams.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace qv::layout::engine {
namespace {

using qv::profile::flatfile::myGetPrivateProfileInt;
using qv::profile::flatfile::myGetPrivateProfileString;

constexpr const char kSection[] = "GRENWOLDE";

struct SlotKey {
    const char* key;
    const char* def;
};

// Keys and default names of the eight slots, by dictionary set.
const SlotKey kSet0[8] = {{"EVECfname", "F8f7a.evc"}, {"DISTfname", "F8f7a.cix"},
                          {"DIC0fname", "F8f7a.dic"}, {"KANRI0fname", "F8f7a.mag"},
                          {"DIC1fname", "user1.dic"}, {"KANRI1fname", "user1.mag"},
                          {"DIC2fname", "user2.dic"}, {"KANRI2fname", "user2.mag"}};
const SlotKey kSet10[8] = {{"EVECfname", "CNDicGB.evc"}, {"DISTfname", "CNDicGB.cix"},
                           {"DIC0fname", "CNDicGB.dic"}, {"KANRI0fname", "CNDicGB.mgt"},
                           {"DIC1fname", "USER1G.DIC"},  {"KANRI1fname", "USER1G.MGT"},
                           {"DIC2fname", "USER2G.DIC"},  {"KANRI2fname", "USER2G.MGT"}};
const SlotKey kSet11[8] = {{"EVECfname", "CNDicB5.evc"}, {"DISTfname", "CNDicB5.cix"},
                           {"DIC0fname", "CNDicB5.dic"}, {"KANRI0fname", "CNDicB5.mgt"},
                           {"DIC1fname", "USER1B.DIC"},  {"KANRI1fname", "USER1B.MGT"},
                           {"DIC2fname", "USER2B.DIC"},  {"KANRI2fname", "USER2B.MGT"}};
const SlotKey kSet12[8] = {{"EVECfnameKR", ""},   {"DISTfnameKR", ""},  {"DIC0fnameKR", ""},
                           {"KANRI0fnameKR", ""}, {"DIC1fnameKR", ""},  {"KANRI1fnameKR", ""},
                           {"DIC2fnameKR", ""},   {"KANRI2fnameKR", ""}};
const SlotKey kSetJp[8] = {{"EVECMfname", "F8f7m.evc"},  {"DISTMfname", "F8f7m.cix"},
                           {"DIC0Mfname", "F8f7m.dic"},  {"KANRI0Mfname", "F8f7m.mag"},
                           {"DIC1Mfname", "user1m.dic"}, {"KANRI1Mfname", "user1m.mag"},
                           {"DIC2Mname", "user2m.dic"},  {"KANRI2Mname", "user2m.mag"}};

const SlotKey* keysOf(int32_t set) {
    switch (set) {
    case 0:
        return kSet0;
    case 10:
        return kSet10;
    case 11:
        return kSet11;
    case 12:
        return kSet12;
    default:
        return kSetJp;
    }
}

// Position-file tags in the order they are tested; -1: the name line is read and dropped.
struct Tag {
    const char* text;
    int slot;
};
const Tag kTags[] = {{"DICNAME_EVEC_FILE", kDicEvec}, {"DICNAME_DIST_FILE", kDicDist},
                     {"DICNAME_DIC_FILE0", kDicDic0}, {"DICNAME_KANRI_FILE0", kDicKanri0},
                     {"DICNAME_DIC_FILE1", kDicDic1}, {"DICNAME_KANRI_FILE1", kDicKanri1},
                     {"DICNAME_DIC_FILE2", kDicDic2}, {"DICNAME_KANRI_FILE2", kDicKanri2},
                     {"DICNAME_PAT_USER1", -1},       {"DICNAME_PAT_USER2", -1}};

constexpr size_t kNameBytes = 260;

std::string profileString(const char* key, const char* def) {
    char buffer[kNameBytes] = {};
    myGetPrivateProfileString(kSection, key, def, buffer, sizeof buffer);
    return buffer;
}

bool readLine(FILE* f, std::string& line) {
    char buffer[kNameBytes];
    if (!std::fgets(buffer, sizeof buffer, f)) return false;
    line = buffer;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return true;
}

// Reads a position file into the slots; false when a join failed.
bool readPositionFile(FILE* f, std::string (&names)[8]) {
    std::string line, value;
    bool ok = true;
    while (readLine(f, line)) {
        for (const Tag& tag : kTags) {
            if (line.find(tag.text) == std::string::npos) continue;
            if (!readLine(f, value)) value.clear();
            if (tag.slot < 0) continue; // the user-pattern name is dropped; later tags are still tested
            std::filesystem::path joined;
            if (qv::profile::my_mkflptEx(joined, value.c_str(), kNameBytes - 1) != 0 ||
                joined.string().size() >= kNameBytes)
                ok = false;
            else
                names[tag.slot] = joined.string();
            break;
        }
    }
    return ok;
}

// The dictionary loader and release of this framework: no dictionary file is opened.
int32_t dictionaryLoad(int32_t, DictionarySet) {
    return 0;
}
int32_t dictionaryRelease() {
    return 0;
}

std::string g_lastNames[kDicSlots];

// The segmentation and table parameters, read once per initialisation.
void readLayoutParameters(const std::filesystem::path& folder) {
    const std::string path = folder.string();
    dodido_set_para(path.c_str());
    table_set_para(&qv::layout::tableParameters(), path.c_str());
}

} // namespace

EngineState& state() {
    static EngineState s;
    return s;
}

const char* lastDictionaryName(int slot) {
    return slot >= 0 && slot < kDicSlots ? g_lastNames[slot].c_str() : "";
}

} // namespace qv::layout::engine

using namespace qv::layout::engine;

extern "C" {

void copystruct_ktjbmp2abmp(const KTJBITMAP* in, ABITMAP* out) {
    out->width = in->width;
    out->height = in->height;
    out->rowbytes = in->bpl;
    out->data = in->data;
    out->depth = in->depth;
    out->size = int64_t(in->bpl) * int64_t(in->height);
}

void copystruct_abmp2ktjbmp(const ABITMAP* in, KTJBITMAP* out) {
    out->width = uint16_t(in->width);
    out->height = uint16_t(in->height);
    out->bpl = uint16_t(in->rowbytes);
    out->data = in->data;
    out->depth = in->depth;
    out->length = in->size;
}

int32_t m7al_call_init(int32_t set) {
    std::string names[8];
    const SlotKey* keys = keysOf(set);
    bool fromProfile = set == 0;
    if (!fromProfile) {
        const char* posKey = (set == 10 || set == 11) ? "DicPosPath_CS"
                             : set == 12              ? "DicPosPath_KR"
                                                      : "DicPosPath_JP";
        const char* posDef = set == 10   ? "DicGB23.prf"
                             : set == 11 ? "DicBIG5.prf"
                             : set == 12 ? "DicEUCKR.prf"
                                         : "Dicpath.prf";
        std::string position = profileString(posKey, posDef);
        qv::profile::my_mkflpt(position);
        if (FILE* f = std::fopen(position.c_str(), "r")) {
            const bool ok = readPositionFile(f, names);
            std::fclose(f);
            if (!ok) {
                for (auto& n : names)
                    n.clear();
                fromProfile = true;
            }
        } else {
            fromProfile = true;
        }
    }
    if (fromProfile)
        for (int i = 0; i < 8; ++i)
            names[i] = profileString(keys[i].key, keys[i].def);
    DictionarySet files{};
    for (int i = 0; i < 8; ++i) {
        if (!names[i].empty()) qv::profile::my_mkflpt(names[i]);
        g_lastNames[i] = names[i];
        files.names[i] = g_lastNames[i].c_str();
    }
    g_lastNames[8].clear();
    g_lastNames[9].clear();
    const int32_t rc = dictionaryLoad(0, files);
    switch (rc & 0xFFFF) {
    case 0:
        return 0;
    case 1:
        return -2;
    case 6:
        return -1;
    default:
        return -3;
    }
}

int32_t rwrt_rect(KTJ_INF* page, void*, void*) {
    auto lineRect = [](KTJLINE& l) {
        uint16_t x1 = 0xFFFF, y1 = 0xFFFF, x2 = 0, y2 = 0;
        for (int i = 0; i < l.e_num && l.chars; ++i) {
            const KTJMOJI& m = l.chars[i];
            x1 = std::min(x1, m.xmin), y1 = std::min(y1, m.ymin), x2 = std::max(x2, m.xmax),
            y2 = std::max(y2, m.ymax);
        }
        l.xmin = x1, l.ymin = y1, l.xmax = x2, l.ymax = y2;
    };
    for (int b = 0; page && b < page->blockmng.e_num && page->blockmng.blocks; ++b) {
        tagKTJBLOCK& blk = page->blockmng.blocks[b];
        if (blk.kind > 1) continue;
        uint16_t x1 = 0xFFFF, y1 = 0xFFFF, x2 = 0, y2 = 0;
        if (blk.kind == 1) x1 = blk.xmin, y1 = blk.ymin, x2 = blk.xmax, y2 = blk.ymax;
        auto take = [&](KTJLINE* lines, int n) {
            for (int i = 0; i < n && lines; ++i) {
                lineRect(lines[i]);
                x1 = std::min(x1, lines[i].xmin), y1 = std::min(y1, lines[i].ymin);
                x2 = std::max(x2, lines[i].xmax), y2 = std::max(y2, lines[i].ymax);
            }
        };
        if (blk.kind == 0) {
            take(static_cast<KTJLINE*>(blk.items), blk.e_num);
        } else if (auto* t = static_cast<KTJTABLE*>(blk.items)) {
            for (int c = 0; c < blk.e_num && t->cells; ++c)
                take(t->cells[c].items, t->cells[c].e_num);
        }
        blk.xmin = x1, blk.ymin = y1, blk.xmax = x2, blk.ymax = y2;
    }
    return 0;
}

int32_t m7al_call_end() {
    return dictionaryRelease() != 0 ? -3 : 0;
}

int32_t dodido_init(int64_t openMode, void*, void*) {
    EngineState& s = state();
    if (!LogModeInit())
        s.logMode = 0;
    else if (s.logMode > 0)
        LogExtKtjInit("dodido_init", openMode);
    if (qv::profile::myPrivateProfilePath() != 0) return -1;
    s.ktjkasure_f = 0;
    s.DUSTSQ = 5;
    readLayoutParameters(qv::profile::myINIflptb());
    s.initialised = true;
    if (openMode == 0) return 0;
    const int32_t set = (openMode & 0x4000000)   ? 12
                        : (openMode & 0x1000000) ? 10
                        : (openMode & 0x2000000) ? 11
                                                 : 13;
    return m7al_call_init(set);
}

int32_t dodido_init_H() {
    EngineState& s = state();
    if (!LogModeInit())
        s.logMode = 0;
    else if (s.logMode > 0)
        LogExtKtjInit("dodido_init_H", 0);
    if (qv::profile::myPrivateProfilePath() != 0) return -1;
    s.ktjkasure_f = myGetPrivateProfileInt("DBGOPT", "KASURE", 0);
    s.DUSTSQ = myGetPrivateProfileInt("DBGOPT", "DUSTSQ", 5);
    readLayoutParameters(qv::profile::myINIflptb());
    s.initialised = true;
    return 0;
}

int32_t dodido_end(void*) {
    if (state().logMode > 0)
        LogWrite("[END]", "ImgFrmwk/KELVAFrmwk/M7BDKNIS/SRC/ktjinit", __LINE__, "dodido_end");
    return m7al_call_end();
}
}
