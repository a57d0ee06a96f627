// Process-wide parameters, state and settings of the framework.
#include "Internal.h"

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>
#include <qv/Paths.h>
#include <qv/SuiteIdentifiers.h>
#include <qv/TestSwitches.h>
#include <qv/plist/Plist.h>

#include <dlfcn.h>

#include <cstdlib>

namespace qvfw {

// Destroying a std::thread that is still joinable ends the program, so a fill in progress is
// allowed to finish first.
State::~State() {
    if (cubeFiller.joinable()) cubeFiller.join();
}

// Created on first use, so it is ready even for code that runs during static initialisation, and
// shared by the whole process.
State& state() {
    static State s;
    return s;
}

QVSVC_IMAGE_GLOBAL_PARAMS& globalParams() {
    static QVSVC_IMAGE_GLOBAL_PARAMS params{};
    return params;
}

QVSVC_IMAGE_PARAMS& imageParams() {
    static QVSVC_IMAGE_PARAMS params{};
    return params;
}

uint8_t SeriesForModel(uint8_t model, uint8_t previous) {
    struct Row {
        uint8_t last, series;
    };
    // The rows must stay in ascending order of `last`, because the first one that reaches the
    // model wins. Model 21 passes 2, 14 and 19 and stops at 23, giving series 4; a model above 52
    // keeps the previous series.
    static constexpr Row kRows[] = {{2, 2}, {14, 3}, {19, 7}, {23, 4}, {31, 5}, {33, 8}, {40, 6}, {52, 7}};
    for (const Row& row : kRows)
        if (model <= row.last) return row.series;
    return previous;
}

std::string SettingsPath() {
    return qv::paths::joinPath(qv::paths::applicationSupportDir(),
                               std::string("Quelt/Quvindra/Quvindra Manager/") + qv::kSuitePrefix +
                                   ".QueltQvImgFrmwk.plist");
}

void ReadSettings(QVSVC_IMAGE_GLOBAL_PARAMS* caller) {
    State& s = state();
    // The two position adjustments start from 0 at every initialisation; the rest keep their values.
    s.adjPosMm = 0;
    s.adjPosMmForEScan = 0;
    const auto settings = qv::plist::readFile(SettingsPath());
    // With no readable dictionary the adjustments stay 0 and the other settings are as before.
    if (!settings || !settings->isDict()) return;
    // Gives nothing for a key that is absent or not an integer, so that setting keeps its value.
    auto integer = [&](const char* key) -> std::optional<int64_t> {
        const qv::plist::Value* v = settings->find(key);
        return v != nullptr ? v->asInteger() : std::nullopt;
    };
    if (auto v = integer("QvSvcImgFrmwkLogMode"); v && caller != nullptr)
        caller->nLogMode = static_cast<uint32_t>(*v);
    if (auto v = integer("AdjPosMm")) s.adjPosMm = *v;
    if (auto v = integer("AdjPosMmForEScan")) s.adjPosMmForEScan = *v;
    if (auto v = integer("DisableBlankBleedThrough")) s.disableBlankBleedThrough = *v != 0;
    if (auto v = integer("BlankSensitivity")) s.blankSensitivity = static_cast<int32_t>(*v);
    if (auto v = integer("BlankFilterSize")) s.blankFilterSize = static_cast<int32_t>(*v);
    if (auto v = integer("qCloudINI")) s.qCloudINI = static_cast<int32_t>(*v);
}

std::string LibraryDir() {
    // An override from the test switches takes precedence over the real location.
    if (std::optional<std::string> dir = qv::testswitches::libraryDir()) return *dir;
    Dl_info info{};
    // Looks up the binary that contains this very function, which gives the library's path rather
    // than the host program's. Failure yields an empty string.
    if (dladdr(reinterpret_cast<void*>(&LibraryDir), &info) == 0 || info.dli_fname == nullptr) return {};
    std::string self = info.dli_fname;
    const auto slash = self.rfind('/');
    return slash == std::string::npos ? std::string(".") : self.substr(0, slash);
}

std::string ResourceDir() {
    return qv::paths::resourceDir("QvSvcImgFrmwk");
}

} // namespace qvfw
