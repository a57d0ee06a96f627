#include "EngineLog.h"

#include "qv/bitmap/Profile.h"

#include <qv/Paths.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace qv::layout::engine {
namespace {

int32_t g_logMax = 1;
int32_t g_counter = 0;
bool g_created = false; // the first record of the process makes the file anew
int64_t g_origin = 0;
int64_t g_levelStart[3] = {};
int64_t g_before = 0;
std::string g_folder;

int64_t nowUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count() - g_origin;
}

FILE* openLog() {
    if (g_folder.empty()) return nullptr;
    FILE* f = std::fopen((g_folder + "M7BDKNIS.log").c_str(), g_created ? "a" : "w");
    if (f) g_created = true;
    return f;
}

bool recordsOn() {
    return state().logMode > 0 && g_logMax >= 1 && g_logMax <= 100;
}

// The configured base folder as a path below the suite's log folder: leading slashes dropped and no
// component that climbs out.
std::string belowLogs(const std::string& base) {
    std::filesystem::path rel;
    for (const auto& part : std::filesystem::path(base).relative_path()) {
        if (part == ".." || part == ".") continue;
        rel /= part;
    }
    std::string out = (std::filesystem::path(qv::paths::logsDir()) / rel).string();
    if (out.empty() || out.back() != '/') out += '/';
    return out;
}

const char kInitLine[] = "========================== INITIALIZE ==========================";

} // namespace

const char* GetCountryText(uint8_t c) {
    switch (c) {
    case 0:
        return "JPN";
    case 1:
        return "ENG";
    case 2:
        return "CHS";
    case 3:
        return "CHT";
    case 4:
        return "KOR";
    default:
        return "Def";
    }
}

std::string logFolder() {
    return g_folder;
}

std::string debugFilePath(const std::string& configured) {
    std::filesystem::path p = qv::profile::legacyPath(configured);
    if (p.string() == configured) {
        std::filesystem::path rel;
        for (const auto& part : p.relative_path())
            if (part != ".." && part != ".") rel /= part;
        p = std::filesystem::path(qv::paths::logsDir()) / rel;
    }
    std::error_code ec;
    std::filesystem::create_directories(p.parent_path(), ec);
    return p.string();
}

bool LogModeInit() {
    using qv::profile::settingsfile::GetPrivateProfileInt;
    using qv::profile::settingsfile::GetPrivateProfileString;
    state().logMode = GetPrivateProfileInt("COMMON", "LogMode", 0, nullptr);
    g_logMax = GetPrivateProfileInt("COMMON", "LogMax", 1, nullptr);
    g_counter = 0;
    char base[512] = {};
    GetPrivateProfileString("COMMON", "OutFilePath", "/IPLog/", base, sizeof base, nullptr);
    if (std::strlen(base) >= 230 || qv::paths::logsDir().empty()) {
        g_folder.clear();
        return false;
    }
    g_folder = belowLogs(base) + "IPLog/";
    g_origin = 0;
    g_origin = nowUs();
    if (state().logMode <= 0) return true;
    std::error_code ec;
    std::filesystem::create_directories(g_folder, ec);
    if (ec || !std::filesystem::is_directory(g_folder, ec)) return false;
    std::filesystem::permissions(g_folder, std::filesystem::perms::owner_all, ec);
    return true;
}

bool LogExtKtjInit(const char* name, int64_t openMode) {
    if (state().logMode <= 0) return true;
    FILE* f = openLog();
    if (!f) return false;
    std::fprintf(f, "%s\n[%s]\n(In)openfont    : %lld\n%s\n\n", kInitLine, name,
                 static_cast<long long>(openMode), kInitLine);
    std::fclose(f);
    return true;
}

void LogExtDodidoIn(const char* name, const KTJ_INF* first, const KTJBITMAP*, const KTJ_INF* second) {
    if (!recordsOn()) return;
    g_counter = g_counter < g_logMax ? g_counter + 1 : 1;
    if (FILE* f = openLog()) {
        std::fprintf(f, "========================== FILE No.%d ==========================\n[%s]\n", g_counter,
                     name);
        int n = 1;
        for (const KTJ_INF* d : {first, second}) {
            if (d) {
                std::fprintf(f, "(In)Recog country %d    : %s\n", n, GetCountryText(d->country));
                std::fprintf(f, "(In)Recog Image Rect %d : (%4d,%4d),(%4d,%4d)\n", n, d->rcgarea.xmin,
                             d->rcgarea.ymin, d->rcgarea.xmax, d->rcgarea.ymax);
            }
            ++n;
        }
        std::fprintf(f, "\n");
        std::fclose(f);
    }
    g_before = nowUs();
}

void LogExtDodidoOut(const char*, int32_t result) {
    if (!recordsOn()) return;
    const int64_t after = nowUs();
    FILE* f = openLog();
    if (!f) return;
    std::fprintf(f, "\n(Out)Return Code       : %d\n(Out)Process Time      : %d\n\n", result,
                 int(after - g_before));
    std::fclose(f);
}

bool LogExtKtjFunction(const char* name, int level, const KTJ_INF* p, const KTJBITMAP* b,
                       const tagKTJBLOCK* block, const KTJCELL* cell, const KTJLINE* line) {
    if (state().logMode < 1 || !p) return true;
    FILE* f = openLog();
    if (!f) return false;
    std::fprintf(
        f, "\n========================== FUNCTION ==========================\n[%s]\n--- KTJINF ---\n", name);
    std::fprintf(
        f,
        "namecardf      := %d\nkarcf          := %d\ndustf          := %d\nlinedir        := %d\n"
        "chardir        := %d\nonlyblk        := %d\nonlyline       := %d\ndiclrn         := %d\n"
        "chcategory     := 0x%x\no_dir          := 0x%x\nbmpcondition   := 0x%x\nchspace_f      := %d\n"
        "lnspace_f      := %d\ncellonly       := %d\nlayoutlvl      := %d\nuserdicno      := %d\n"
        "country        := %d\nshowgauge      := %d\nblockmng.a_num := %d\nblockmng.e_num := %d\n"
        "rcgarea.xmin   := %d\nrcgarea.ymin   := %d\nrcgarea.xmax   := %d\nrcgarea.ymax   := %d\n\n",
        p->namecardf, p->karcf, p->dustf, p->linedir, p->chardir, p->onlyblk, p->onlyline, p->diclrn,
        unsigned(p->chcategory), p->o_dir, p->bmpcondition, p->chspace_f, p->lnspace_f, p->cellonly,
        p->layoutlvl, p->userdicno, p->country, p->showgauge, p->blockmng.a_num, p->blockmng.e_num,
        p->rcgarea.xmin, p->rcgarea.ymin, p->rcgarea.xmax, p->rcgarea.ymax);
    auto rectLines = [f](unsigned x1, unsigned y1, unsigned x2, unsigned y2, unsigned a, unsigned e) {
        std::fprintf(f,
                     "xmin     := %u\nymin     := %u\nxmax     := %u\nymax     := %u\na_num    := %u\ne_num  "
                     "  := %u\n",
                     x1, y1, x2, y2, a, e);
    };
    if (level == 2 && block) {
        std::fprintf(f, "--- KTJBLOCK ---\nblkid    := %d\n", p->blkid);
        if (block->kind == 1) std::fprintf(f, "cellid   := %d\n", p->cellid);
        std::fprintf(f, "lineid   := %d\n\nlinedir  := %d\nchardir  := %d\n", p->lineid, block->linedir,
                     block->chardir);
        rectLines(block->xmin, block->ymin, block->xmax, block->ymax, block->a_num, block->e_num);
        std::fprintf(f, "\n");
        if (block->kind == 1 && cell) {
            std::fprintf(f, "--- KTJCELL ---\nempty    := %d\n", cell->empty);
            rectLines(cell->xmin, cell->ymin, cell->xmax, cell->ymax, cell->a_num, cell->e_num);
        }
        if (line) {
            std::fprintf(f, "--- KTJLINE ---\nadjust_f := %d\n", line->adjust_f);
            rectLines(line->xmin, line->ymin, line->xmax, line->ymax, line->a_num, line->e_num);
        }
    }
    if ((level == 1 || level == 2) && b)
        std::fprintf(f,
                     "--- KTJBITMAP_1 ---\nwidth    := %d\nheight   := %d\nbpl      := %d\ndata     := 0x%x\n"
                     "hDATA    := 0x%x\nlength   := %d\ndepth    := %d\nh_dpi    := 0x%x\nv_dpi    := 0x%x\n",
                     b->width, b->height, b->bpl, unsigned(reinterpret_cast<uintptr_t>(b->data)),
                     unsigned(reinterpret_cast<uintptr_t>(b->hDATA)), int(b->length), b->depth, b->h_dpi,
                     b->v_dpi);
    std::fprintf(f, "\n");
    std::fclose(f);
    return true;
}

bool LogWrite(const char* marker, const char* source, int32_t line, const char* message) {
    if (state().logMode <= 0) return true;
    FILE* f = openLog();
    if (!f) return false;
    // 54 minus signs (U+2212).
    std::string separator;
    for (int i = 0; i < 54; ++i)
        separator += "\xE2\x88\x92";
    const int64_t now = nowUs();
    const int level = (std::strlen(marker) == 9 && marker[8] == ']' && marker[7] >= '1' && marker[7] <= '3')
                          ? marker[7] - '1'
                          : -1;
    const bool start = level >= 0 && std::strncmp(marker, "[TIME_S", 7) == 0;
    const bool end = level >= 0 && std::strncmp(marker, "[TIME_E", 7) == 0;
    const char* base = std::strrchr(source, '/');
    base = base ? base + 1 : source;
    if (std::strcmp(marker, "[TIME_S1]") == 0) std::fprintf(f, "%s\n", separator.c_str());
    std::fprintf(f, "%-12s%s\t%6d%10d\t%s\n", marker, base, line, end ? int(now - g_levelStart[level]) : 0,
                 message);
    if (std::strcmp(marker, "[TIME_E1]") == 0) std::fprintf(f, "%s\n", separator.c_str());
    std::fclose(f);
    if (start) g_levelStart[level] = nowUs();
    return true;
}

void LogInfoRecgStart(const char* name, uint8_t country) {
    if (state().logMode <= 0) return;
    if (FILE* f = openLog()) {
        std::fprintf(f, "\n%-12sCharactor Recog Information\n  OCR Language : %s\n\n", name,
                     GetCountryText(country));
        std::fclose(f);
    }
}

void LogInfoRecgOneChar(const void*, int charNo, int kind, int value, uint16_t code, uint32_t distance,
                        uint32_t certainty, uint32_t threshold) {
    if (state().logMode <= 0 || kind < 0 || kind > 4) return;
    FILE* f = openLog();
    if (!f) return;
    if (kind == 0)
        std::fprintf(f, "\n << char No.%d >>\n\n  No.  dir      code     dist       cert   result\n", charNo);
    if (kind <= 3) {
        static const char* const kRow[4] = {
            "  0    Up        %s     % 6d    % 6d     %d\n", "  1    Right     %s     % 6d    % 6d     %d\n",
            "  2    Down      %s     % 6d    % 6d     %d\n", "  3    Left      %s     % 6d    % 6d     %d\n"};
        char text[3] = {};
        if (code >> 8)
            text[0] = char(code >> 8), text[1] = char(code & 0xFF);
        else
            text[0] = char(code & 0xFF);
        const int shown = threshold < distance ? 99999 : int(distance);
        std::fprintf(f, kRow[kind], text, shown, int(certainty), value);
    } else {
        std::fprintf(f, "  Direction : %d\n", value);
    }
    std::fclose(f);
}

void LogInfoRecgEnd(const void*, const int c[5]) {
    if (state().logMode <= 0) return;
    if (FILE* f = openLog()) {
        std::fprintf(
            f,
            " == Dirction Counter ==\n  No.  dir       count\n  0    Unknown   %d\n  1    Up        %d\n"
            "  2    Right     %d\n  3    Down      %d\n  4    Left      %d\n\n",
            c[0], c[1], c[2], c[3], c[4]);
        std::fclose(f);
    }
}

} // namespace qv::layout::engine
