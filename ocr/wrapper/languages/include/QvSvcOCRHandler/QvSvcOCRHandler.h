// The OCR language-package handler: which OCR languages are installed, from which package and for
// which engine. Programs load libQvSvcOCRHandler.so from the suite's library folder, never unload it
// and bind these entry points by name.
//
// Language answers are dictionaries (keys "PackageID", "ID", "TUNGSTENLanguageID", "SDKLanguageID",
// "Name", "Icon", "LogID", "Font", "LocalID", "bMarkerOCR", "bTUNGSTENEngine", "encoding", "sortIndex",
// "MinOSMajorVersion", "MinOSMinorVersion", "LIBOCR_ID"), handed out as a binary property list the
// caller owns and releases with QvSvcOCRHandler_freeInfo. Every out code may be null.
#pragma once

#include <stddef.h>
#include <stdint.h>

#define QVSVC_OCRHANDLER_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

enum {
    OCRHANDLER_OK = 0,
    OCRHANDLER_ERR_ARGUMENT = -1,   // negative id or index, an index beyond the list, a bad scan argument
    OCRHANDLER_ERR_NO_BASE = -3,    // the base package bundle does not exist
    OCRHANDLER_ERR_NO_PACKAGE = -7, // no package object to analyse
    OCRHANDLER_ERR_NONE_FOUND = -10,
    OCRHANDLER_ERR_KEY = -11, // an unknown search key
    OCRHANDLER_ERR_EXCEPTION = -99,
    OCRHANDLER_VERSION = 1,
};

// Non-zero: the controller's trace lines go to standard error.
QVSVC_OCRHANDLER_EXPORT extern int LOG_MODE;

QVSVC_OCRHANDLER_EXPORT int QvSvcOCRHandler_handleVersion(void);
QVSVC_OCRHANDLER_EXPORT int QvSvcOCRHandler_languageCheckPakage(int* errCode);
// Number of installed languages, or a negative code.
QVSVC_OCRHANDLER_EXPORT int QvSvcOCRHandler_languageCount(void);
// A language dictionary (binary property list, *length bytes), or null.
QVSVC_OCRHANDLER_EXPORT void* QvSvcOCRHandler_languageInfoInIndex(unsigned index, int* errCode,
                                                                  size_t* length);
QVSVC_OCRHANDLER_EXPORT void* QvSvcOCRHandler_languageInfoWithID(int languageID, int* errCode,
                                                                 size_t* length);
QVSVC_OCRHANDLER_EXPORT void* QvSvcOCRHandler_languageInfoWithSDKID(int sdkID, int* errCode, size_t* length);
QVSVC_OCRHANDLER_EXPORT void* QvSvcOCRHandler_languageInfoWithLIBOCRID(int libocrID, int* errCode,
                                                                       size_t* length);
QVSVC_OCRHANDLER_EXPORT void QvSvcOCRHandler_freeInfo(void* info);
QVSVC_OCRHANDLER_EXPORT int QvSvcOCRHandler_languageCheckID(int languageID, int* errCode);
QVSVC_OCRHANDLER_EXPORT int QvSvcOCRHandler_languageCheckBase(int* errCode);
QVSVC_OCRHANDLER_EXPORT int QvSvcOCRHandler_languageCheckWithEngineVersion(const char* version, int* errCode);
// The "Font" entry of a language: a text that lives as long as the process, or null with *errCode set.
QVSVC_OCRHANDLER_EXPORT const char* QvSvcOCRHandler_languageFontWithID(int languageID, int* errCode);

#ifdef __cplusplus
} // extern "C"
#endif
