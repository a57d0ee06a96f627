// Settings-file, module-path, folder, file and clock calls of the plug-in's image code.
#pragma once

#include <cstdint>
#include <cstdio>

namespace zarn {

// The plug-in's settings folder, without a trailing separator, zero-filled to 256 bytes.
bool GetConfigPath(char out[256]);
// Integer and text settings of a property list whose top-level entries are sections.
int GetPrivateProfileInt(const char* section, const char* key, int fallback, const char* path);
int GetPrivateProfileString(const char* section, const char* key, const char* fallback, char* out, int size,
                            const char* path);
// The folder of the library file holding the plug-in's code; 0, or -1.
int getModulePath(const char* unused, char out[256]);
int fopen_s(FILE** out, const char* path, const char* mode);
int _splitpath_s(const char* path, char* drive, size_t driveSize, char* dir, size_t dirSize, char* name,
                 size_t nameSize, char* ext, size_t extSize);
bool CreateDirectory(const char* path, void* unused);
bool MakeSureDirectoryPathExists(const char* path);
int strTrim(char* text);
int strDelQuote(char* text);
// "%04d%02d%02d %02d:%02d:%02d" of the local time; at least 18 bytes.
void getLocaleTime(char* out);
// 0 missing, 1 folder, 2 anything else.
int GetFileAttributes(const char* path);
// Milliseconds of the monotonic clock.
int64_t GetTimeCounter();

} // namespace zarn
