#pragma once

// Section/key/default readers of the layout code's settings. Two stores stand behind them:
//  - settingsfile: the user settings file DODIDO.plist in the suite's preferences folder, a dictionary
//    of sections, each a dictionary of keys; the file-name argument of the plain readers is ignored.
//  - flatfile: the direction engine's flat profile (dodidoC.ini beside the program), a property list
//    whose root maps key names directly to string values; sections are accepted and ignored.
// No read reports an error: a missing or corrupt file, section or key gives the default.

#include <cstdint>
#include <filesystem>
#include <string>

namespace qv::profile {

namespace flatfile {
int32_t GetPrivateProfileInt(const char* section, const char* key, int32_t def, const char* path);
// Fills the buffer with the value or the default; returns the characters placed (0 when buffer or
// default is null).
uint32_t GetPrivateProfileString(const char* section, const char* key, const char* def, char* buffer,
                                 uint32_t size, const char* path);
// 0 with the non-empty string value of `key`, else -50.
int GetDataFromXMLFile(std::string& value, const std::filesystem::path& file, const char* key);
// The same reads on the engine's flat profile (iniflpt()).
int32_t myGetPrivateProfileInt(const char* section, const char* key, int32_t def,
                               const char* unused = nullptr);
uint32_t myGetPrivateProfileString(const char* section, const char* key, const char* def, char* buffer,
                                   uint32_t size, const char* unused = nullptr);
} // namespace flatfile

namespace settingsfile {
int32_t GetPrivateProfileInt(const char* section, const char* key, int32_t def, const char* fileName);
// 0 when the value was found and copied, -1 when the default was used.
int GetPrivateProfileString(const char* section, const char* key, const char* def, char* buffer,
                            uint32_t size, const char* fileName);
int32_t GetPrivateProfileIntWithFileName(const char* section, const char* key, int32_t def,
                                         const std::filesystem::path& path);
int GetPrivateProfileStringWithFileName(const char* section, const char* key, const char* def, char* buffer,
                                        uint32_t size, const std::filesystem::path& path);
// The settings file every plain read goes to.
std::filesystem::path settingsPath();
} // namespace settingsfile

// The engine's folder strings: the folder that holds the program (ending in "/"), the flat
// profile's path and its file name.
const std::filesystem::path& myINIflptb();
const std::filesystem::path& iniflpt();
extern const char* const iniflnam;

// Sets myINIflptb and iniflpt from the program's location; 0, or -1 when it cannot be had.
int myPrivateProfilePath();
// The program's own path; false when it cannot be had.
bool GetAppPath(std::filesystem::path& out);
// Makes a bare file name absolute below myINIflptb; a name holding a slash or backslash stays.
void my_mkflpt(std::string& name);
// myINIflptb followed by at most `count` bytes of the name.
int my_mkflptEx(std::filesystem::path& dest, const char* name, size_t count);
// The home folder; -1 with an empty path when there is none.
int GetDazuPath(std::filesystem::path& out);
std::filesystem::path getDefaultPath();
bool FileExists(const std::filesystem::path& path);
uint32_t GetDPI(uint32_t dotsPerMetre);
uint32_t GetDPM(uint32_t dotsPerInch);
int accuracy(float x);

// A path in the Windows form that settings and debug output may carry ("C:\\IPLog\\a.bmp", names
// joined with backslashes) becomes the same relative path below the suite's log folder, with no
// component that climbs out of it; any other path is returned unchanged.
std::filesystem::path legacyPath(const std::string& path);

// Test hook: the program path myPrivateProfilePath uses (empty: the running program's).
void setAppPathForTesting(const std::filesystem::path& path);

} // namespace qv::profile
