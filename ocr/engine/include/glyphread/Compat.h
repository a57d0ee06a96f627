// The Windows-style programming interface the engine's routines are written against, with the
// behaviour the engine relies on: rectangles, DIB helpers, a profile-file reader, path splitting,
// Japanese multibyte classes, binding of linked sub-module functions by name, and fixed answers.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "glyphread/GrExport.h"
#include "glyphread/WinTypes.h"

GR_BEGIN_C

// Special folders (259 characters at most each).
GR_API void SetSpecialFolders(const char* libFolder, const char* dataFolder, const char* tempFolder);
GR_API const char* GetLibFolder(void);
GR_API const char* GetDataFolder(void);
GR_API const char* GetTempFolder(void);

// Modules: the sub-modules are linked in; their functions are found in name tables.
GR_API HMODULE LoadLibrary(const char* name);
GR_API FARPROC GetProcAddress(HMODULE module, const char* name);
GR_API BOOL FreeLibrary(HMODULE module);
GR_API HMODULE GetModuleHandle(const char* name);
GR_API DWORD GetModuleFileName(HMODULE module, char* buffer, DWORD size);
GR_API FARPROC glyphreadResolveFuncName(const char* name);
GR_API FARPROC m7alocrlResolveFuncName(const char* name);
GR_API FARPROC m7awzbinResolveFuncName(const char* name);
GR_API FARPROC m7awztblResolveFuncName(const char* name);

// Fixed answers.
GR_API DWORD GetCurrentProcessId(void);
GR_API DWORD GetCurrentThreadId(void);
GR_API DWORD GetLastError(void);
GR_API BOOL IsBadStringPtr(const char* text, size_t max);
GR_API BOOL IsBadReadPtr(const void* p, size_t size);
GR_API BOOL IsBadWritePtr(void* p, size_t size);
GR_API BOOL IsDBCSLeadByte(BYTE c);
GR_API unsigned int _mbctombb(unsigned int c);
GR_API BYTE _BitScanReverse(DWORD* index, DWORD mask);
GR_API DWORD _byteswap_ulong(DWORD value);
GR_API int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info,
                     UINT usage);
GR_API HDC CreateCompatibleDC(HDC dc);
GR_API BOOL DeleteDC(HDC dc);
GR_API DWORD GetTickCount(void);

// Rectangles (right and bottom exclusive).
GR_API BOOL SetRect(RECT* r, int left, int top, int right, int bottom);
GR_API BOOL SetRectEmpty(RECT* r);
GR_API BOOL IsRectEmpty(const RECT* r);
GR_API BOOL EqualRect(const RECT* a, const RECT* b);
GR_API BOOL OffsetRect(RECT* r, int dx, int dy);
GR_API BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b);

// Bitmaps: a bitmap object is its DIB block.
GR_API HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                DWORD offset);
GR_API HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                              const BITMAPINFO* info, UINT usage);
GR_API BOOL DeleteObject(HGDIOBJ object);
GR_API int GetObject(HGDIOBJ object, int size, void* out);
GR_API int GetDIBits(HDC dc, HBITMAP source, UINT start, UINT lines, void* bits, BITMAPINFO* info,
                     UINT usage);

// Profile files.
GR_API DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                     char* buffer, DWORD size, const char* path);
GR_API UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* path);

// Paths.
GR_API void _splitpath(const char* path, char* drive, char* folder, char* name, char* extension);

// Shift JIS (code page 932) characters.
GR_API size_t _mbstowcs(uint16_t* out, const char* bytes, size_t max);
GR_API int _wctomb(char* out, uint16_t code);
GR_API unsigned int _mbbtombc(unsigned int c);
GR_API int _ismbcl1(unsigned int code);
GR_API int _ismbcl2(unsigned int code);
GR_API int _ismbchira(unsigned int code);
GR_API int _ismbckata(unsigned int code);
GR_API int _ismbcdigit(unsigned int code);

GR_API int isSSE2Available(void);

GR_END_C
