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
int32_t g_logCount = 0;
bool g_created = false; // the first write of the process makes the file anew
int64_t g_levelStart[3] = {};
int64_t g_judgeStart = 0;

int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

FILE* openLog() {
    const std::string path = logFolder() + "M7BDKNIS.log";
    FILE* f = std::fopen(path.c_str(), g_created ? "a" : "w");
    if (f) g_created = true;
    return f;
}

const char* countryText(uint8_t c) {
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

bool judgementsLogged() {
    return state().logMode > 0 && g_logMax >= 1 && g_logMax <= 100;
}

const char kSeparator[] = "================================================================";

} // namespace

std::string logFolder() {
    const std::string logs = qv::paths::logsDir();
    return logs.empty() ? std::string() : logs + "/IPLog/";
}

bool LogModeInit() {
    using qv::profile::settingsfile::GetPrivateProfileInt;
    state().logMode = GetPrivateProfileInt("COMMON", "LogMode", 0, nullptr);
    g_logMax = GetPrivateProfileInt("COMMON", "LogMax", 1, nullptr);
    g_logCount = 0;
    if (state().logMode == 0) return true;
    const std::string folder = logFolder();
    if (folder.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder, ec)) return false;
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
    return true;
}

bool LogExtKtjInit(const char* name, int64_t openMode) {
    if (state().logMode <= 0) return true;
    FILE* f = openLog();
    if (!f) return false;
    std::fprintf(f,
                 "========================== INITIALIZE ==========================\n[%s]\n(In)openfont    : "
                 "%lld\n%s\n",
                 name, static_cast<long long>(openMode), kSeparator);
    std::fclose(f);
    return true;
}

void LogExtDodidoIn(const char* name, const KTJ_INF* first, const KTJBITMAP*, const KTJ_INF* second) {
    if (!judgementsLogged()) return;
    g_logCount = g_logCount >= g_logMax ? 1 : g_logCount + 1;
    FILE* f = openLog();
    if (!f) return;
    std::fprintf(f, "========================== FILE No.%d ==========================\n[%s]\n", g_logCount,
                 name);
    int n = 1;
    for (const KTJ_INF* d : {first, second}) {
        if (d) {
            std::fprintf(f, "(In)Recog country %d    : %s\n", n, countryText(d->country));
            std::fprintf(f, "(In)Recog Image Rect %d : (%4d,%4d),(%4d,%4d)\n", n, d->rcgarea.xmin,
                         d->rcgarea.ymin, d->rcgarea.xmax, d->rcgarea.ymax);
        }
        ++n;
    }
    std::fclose(f);
    g_judgeStart = nowMs();
}

void LogExtDodidoOut(const char*, int32_t result) {
    if (!judgementsLogged()) return;
    FILE* f = openLog();
    if (!f) return;
    std::fprintf(f, "(Out)Return Code       : %d\n(Out)Process Time      : %d\n", result,
                 int(nowMs() - g_judgeStart));
    std::fclose(f);
}

bool LogWrite(const char* marker, const char* source, int32_t line, const char* message) {
    if (state().logMode <= 0) return true;
    FILE* f = openLog();
    if (!f) return false;
    const int64_t now = nowMs();
    int64_t elapsed = 0;
    if (std::strncmp(marker, "[TIME_S", 7) == 0 && marker[7] >= '1' && marker[7] <= '3')
        g_levelStart[marker[7] - '1'] = now;
    else if (std::strncmp(marker, "[TIME_E", 7) == 0 && marker[7] >= '1' && marker[7] <= '3')
        elapsed = now - g_levelStart[marker[7] - '1'];
    if (std::strcmp(marker, "[TIME_S1]") == 0) std::fprintf(f, "%s\n", kSeparator);
    std::fprintf(f, "%-12s%s%6d%10d %s\n", marker, source, line, int(elapsed), message);
    if (std::strcmp(marker, "[TIME_E1]") == 0) std::fprintf(f, "%s\n", kSeparator);
    std::fclose(f);
    return true;
}

} // namespace qv::layout::engine
