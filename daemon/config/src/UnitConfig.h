#pragma once

// The carrier-sheet paper settings of local scans, in the preference domain that the daemon's
// Info.plist names under "CFBundleUniteID". Process-wide; opened and closed around each use.

#include <QString>
#include <QVariant>

#include <cstdint>

namespace qv::config::UnitConfig {

enum Kind : int {
    kProcessMode = 0,
    kPositionX = 1,
    kPositionY = 2,
    kPageSizeCode = 3,
    kSepaPageSizeCode = 4,
    kKindCount = 5,
};

inline constexpr int32_t kNoAccess = -50;
inline constexpr int32_t kUnavailable = int32_t(0xC0000001u);

int32_t OpenConfig();
void CloseConfig();
int32_t ReadConfig();
int32_t ResetConfig();
int32_t VerifyValidateConfig();
int32_t SaveConfig();
int32_t SaveConfig(int kind);
void SetConfig(int kind, int32_t value);
int32_t GetConfig(int kind, int32_t* out);
int32_t GetConfig(int kind, int32_t* out, int32_t fallback);
QVariant copyArrayForKey(int kind);
QString GetKeyString(int kind);

} // namespace qv::config::UnitConfig
