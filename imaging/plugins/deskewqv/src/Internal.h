// Internal steps of the streak, merge and colour-border library, reached by its tests.
#pragma once

#include <qv/deskewqv/DeskewCroppingQV.h>
#include <qv/orientation/DetectOrientation.h> // ZarnImageInfo, ZarnPageInfo

#include <cstdint>
#include <string>

namespace qvdcq {

inline constexpr const char* kIniFileName = "ZarnDeskewCroppingQV.plist";
inline constexpr const char* kLogFile = "RemoveStreakNoise.log";

// Settings of the streak removal (section "RSN") and the merge (section "Common").
struct Settings {
    int proc = 0;
    int checkWidth = 15; // tripled
    int checkLevel = 16;
    int gradSLC = 6;
    int edgePerCent = 66;
    int streakMaxW = 20;
    int lvSerchMax = 150;
    int lvSerchStep = 10;
    int whiteSLCAdj = 15;
    int yFilSize = 0;
    int yGradSLC = 50;
    int alarmWidth = 15; // tripled
    int alarmNum = 1;
    int correctRate = 33;
    int mergeShadowCutMode = 0;
    int mergeShadowCutLength = 0;
};
// The settings, read from the library's own folder on first use.
const Settings& settings();
// Reads the settings from `file` now (an empty path restores the defaults); for tests.
void ReloadSettings(const std::string& file);
// "%04d/%02d/%02d %02d:%02d:%02d %03d" of the local time; at least 24 bytes.
void getLocaleTime(char* out);
bool LogWrite(const char* text);
// UTF-8 of a zero-ended UTF-32 text; the caller frees it.
char* wchartoutf8(const wchar_t* text);

// ---- Streak removal ----
void VLN_table_free(RemoveVLN_Table& table);
// The streak work of one image: its pixels and row step.
struct StreakImage {
    uint8_t* pixels = nullptr;
    int width = 0, height = 0, rowBytes = 0;
    uint8_t& at(int x, int y, int channel) const {
        return pixels[size_t(y) * rowBytes + size_t(x) * 3 + channel];
    }
};

int RemoveStreakNoise(const StreakImage& image, int resolution, int* noiseCount, int mode, int widthLimit,
                      RemoveVLN_param* param, const RemoveVLN_param_next* next, int* status, bool shade);
int Generate_VLN_table_Shadow(const StreakImage& image, RemoveVLN_Table& table, RemoveVLN_param& param,
                              bool shade);
int ChangeVLN_Table2(RemoveVLN_Table& table, const RemoveVLN_param& param);
int AdjustSensParamWidth_Shadow(const RemoveVLN_param& param, const RemoveVLN_Table& table, int limitPercent);
// 0, or 1 with nothing to do; `alarm` is set when too many runs were too wide.
int Vertical_Noise_Remove(const StreakImage& image, const RemoveVLN_Table& table,
                          const RemoveVLN_param& param, bool retried, int mode, bool* alarm);
// Least squares over the flagged of eleven points; the largest absolute deviation.
void Calc_SimpleLSM(const bool flags[11], double deviations[11], const double x[11], const double y[11],
                    double* slope, double* intercept, double* largest, bool shade);

// ---- Merge ----
int MergeImage(ZarnImageInfo first, ZarnImageInfo second, int type, bool turn, bool whiteFill,
               ZarnImageInfo* output);
int MergeImageCore(const ZarnImageInfo& first, const ZarnImageInfo& second, int type, ZarnImageInfo* output);
int FlipImage(ZarnImageInfo& image);
int MakeImageWider(const ZarnImageInfo& source, const ZarnImageInfo& reference, bool fill,
                   ZarnImageInfo* output);
int MakeImageLonger(const ZarnImageInfo& source, const ZarnImageInfo& reference, bool fill,
                    ZarnImageInfo* output);
void CutAutoMergeEdgeShadow(ZarnImageInfo& first, ZarnImageInfo& second, int mode, int length, bool fill);
void ConvertKELVAtoZARN(const KELVAIMG& in, ZarnImageInfo& out);
void ConvertZARNtoKELVA(const ZarnImageInfo& in, KELVAIMG& out);

// ---- Colour border ----
int LoadZarnShare();
void FreeZarnShare();

} // namespace qvdcq
