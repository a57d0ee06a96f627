// Test settings of the sheet-fed crop library and its text log "KelvaCrppr.log" in the log folder.
#pragma once

#include <cstdint>
#include <cstdio>

namespace qvfw::crop {

extern constinit thread_local int32_t g_iLogMode;  // log level, 0 off
extern constinit thread_local int32_t g_iLogMax;   // searches per log cycle
extern constinit thread_local int32_t g_iLogCount; // current search of the cycle
extern constinit thread_local int32_t g_DoGetDoc2;
extern constinit thread_local int32_t g_DoModLine;
extern constinit thread_local int32_t g_DoYokosuji;
extern constinit thread_local int32_t g_DoRecieptCrop;
extern constinit thread_local int32_t g_ChippedLength; // mm, 1..100
extern constinit thread_local int32_t g_NonSepDocPos;
extern constinit thread_local char g_szLogPath[256]; // log folder, ends with "/"

// Reads the settings again and makes the log folder when logging is on. False when the folder path is
// too long or the folder cannot be made; the level, count and maximum restart at every call.
bool LogModeInit();
// The base folder setting from the crop test preferences; -1 (the default copied) when the preferences
// path cannot be formed.
int CrpprGetPrivateProfileString(const char* app, const char* key, const char* def, char* dst, uint32_t size);
int32_t CrpprGetPrivateProfileInt(const char* app, const char* key, int32_t def, const char* unused);
// Makes an absolute folder whose parent exists: 0 when it exists afterwards, else -1.
int32_t CreateDirectory(const char* path);
// Opens path with mode into *stream (NULL on failure): 0, or -1.
int32_t fopen_s(FILE** stream, const char* path, const char* mode);
// Appends one tagged line to the log: true when written.
bool LogWrite(const char* tag, const char* source, int32_t line, const char* message);

} // namespace qvfw::crop

struct _KELVADOCPOS;
struct KELVAIMG;
struct _KELVACRPINFO;
struct _KELVAGDPINFO;
struct _KELVAMULTIDOCPOS;

namespace qvfw::crop {

// Search records of the cut entry points; each does nothing (true) unless records are on.
bool CropImg_LogInput(const _KELVACRPINFO* info, const KELVAIMG* page);
bool CropImg2_LogInput(const _KELVADOCPOS* pos, const KELVAIMG* page);
bool CropImg_LogResult(int32_t code, const KELVAIMG* out);
bool GetCropPrm2_LogInput(const _KELVADOCPOS* pos);
bool GetCropPrm2_LogResult(int32_t code, const KELVAIMG* out);
bool CropFree_LogInput();
// Search records of the position searches; the input record starts a new entry of the log cycle.
bool GetDocPos_LogInput(const _KELVAGDPINFO* info, const KELVAIMG* page);
bool GetDocPos_LogResult(int32_t code, const _KELVADOCPOS* pos);
bool GetDocPosMulti_LogInput(const _KELVAGDPINFO* info, const KELVAIMG* page, int32_t mode);
bool GetDocPosMulti_LogResult(int32_t code, const _KELVAMULTIDOCPOS* multi);
// A named position entry (the two positions of a merged search and the answer).
bool LogDocPos(const char* name, const _KELVADOCPOS* pos);
// The rotation record of a cut, written whenever called.
bool IPP_LogWrite(double skew, double xShift, double yShift, int32_t width, int32_t height);

} // namespace qvfw::crop
