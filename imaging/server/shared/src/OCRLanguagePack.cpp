#include "qvh/OCRLanguagePack.h"

#include "QvSvcOCRHandler/HandlerClient.h"
#include "qv/plist/QtPlist.h"
#include "qvh/ServerUtils.h"

#include <dlfcn.h>
#include <mutex>
#include <string>
#include <sys/stat.h>

namespace qvh {
namespace {

using Entries = qv::ocrhandler::HandlerEntries;

// The one handle of the process and its entry points; calls into the library hold the lock, so that
// a release never closes it under a caller.
std::recursive_mutex g_handleMutex;
void* g_handle = nullptr;
Entries g_entries;

std::optional<QVariantMap> recordOf(void* data, size_t length, int error, const char* failure) {
    if (error != 0) NSLog("%s, errorCode = %d", failure, error);
    const auto bytes = qv::ocrhandler::takeRecord(g_entries, data, length);
    if (!bytes) return std::nullopt;
    const QVariant v = qv::plist::fromPlistData(QByteArray(bytes->data(), qsizetype(bytes->size())));
    if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return v.toMap();
}

template <typename F> std::optional<QVariantMap> lookup(F Entries::*fn, int arg, const char* failure) {
    std::lock_guard lock(g_handleMutex);
    if (!loadOCRHandleModule() || !(g_entries.*fn) || !g_entries.freeInfo) return std::nullopt;
    int error = 0;
    size_t length = 0;
    void* data = (g_entries.*fn)(arg, &error, &length);
    return recordOf(data, length, error, failure);
}

int numberOf(const std::optional<QVariantMap>& record, const char* key) {
    return record ? int(record->value(QLatin1String(key)).toLongLong()) : 0;
}

} // namespace

std::string libraryFolder() {
    return qv::ocrhandler::libraryFolderOf(reinterpret_cast<const void*>(&libraryFolder));
}

bool loadOCRHandleModule() {
    std::lock_guard lock(g_handleMutex);
    if (g_handle != nullptr) return true;
    const std::string path = libraryFolder() + "/" + qv::ocrhandler::kHandlerLibraryName;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        NSLog("loadOCRHandle:QvSvcOCRHandler.dylib is not exist.");
        return false;
    }
    std::string error;
    g_handle = qv::ocrhandler::openHandler(path, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE, &g_entries, &error);
    if (g_handle == nullptr) NSLog("loadOCRHandle: %s", error.c_str());
    return g_handle != nullptr;
}

void releaseOCRHandle() {
    std::lock_guard lock(g_handleMutex);
    if (g_handle != nullptr) ::dlclose(g_handle);
    g_handle = nullptr;
    g_entries = {};
}

bool languageCheckPakage() {
    std::lock_guard lock(g_handleMutex);
    if (!loadOCRHandleModule() || !g_entries.checkPackage) return false;
    int error = 0;
    const int ok = g_entries.checkPackage(&error);
    if (error != 0) NSLog("languageCheckPakage:check failed, errorCode = %d", error);
    return ok != 0 && error == 0;
}

int languageCount() {
    std::lock_guard lock(g_handleMutex);
    if (!loadOCRHandleModule() || !g_entries.count) return 0;
    const int n = g_entries.count();
    return n > 0 ? n : 0;
}

std::optional<QVariantMap> languageInfoInIndex(int index) {
    std::lock_guard lock(g_handleMutex);
    if (index < 0 || !loadOCRHandleModule() || !g_entries.infoInIndex || !g_entries.freeInfo)
        return std::nullopt;
    int error = 0;
    size_t length = 0;
    void* data = g_entries.infoInIndex(unsigned(index), &error, &length);
    return recordOf(data, length, error, "languageInfoInIndex:get language info failed");
}
std::optional<QVariantMap> languageInfoWithID(int id) {
    return lookup(&Entries::infoWithID, id, "languageInfoWithID:get language info failed");
}
std::optional<QVariantMap> languageInfoWithSDKID(int id) {
    return lookup(&Entries::infoWithSDKID, id, "languageInfoWithSDKID:get language info failed");
}
std::optional<QVariantMap> languageInfoWithLIBOCRID(int id) {
    return lookup(&Entries::infoWithLIBOCRID, id, "languageInfoWithLIBOCRID:get language info failed");
}

int getLanguageIDByLanguageSDKID(int sdkId) {
    return numberOf(languageInfoWithSDKID(sdkId), "ID");
}
int getLanguageIDbyLibOcrID(int libocrId) {
    return numberOf(languageInfoWithLIBOCRID(libocrId), "ID");
}
int getSDKIDbyLibOcrID(int libocrId) {
    return numberOf(languageInfoWithLIBOCRID(libocrId), "SDKLanguageID");
}
int getLibOcrIDbyLanguageID(int languageId) {
    return numberOf(languageInfoWithID(languageId), "LIBOCR_ID");
}
int languageMarkerOCRWithID(int languageId) {
    return numberOf(languageInfoWithID(languageId), "bMarkerOCR");
}

bool languageCheckID(int languageId) {
    std::lock_guard lock(g_handleMutex);
    if (!loadOCRHandleModule() || !g_entries.checkID) return false;
    int error = 0;
    const int ok = g_entries.checkID(languageId, &error);
    if (error != 0) NSLog("languageInfoWithID:check language ID failed, errorCode = %d", error);
    return ok != 0 && error == 0;
}

bool isLanguagePackInstall(int languageId) {
    return languageInfoWithID(languageId).has_value();
}

QVariantList languageEntries(const QVariantList& records, bool markerOnly) {
    QVariantList out;
    for (const QVariant& r : records) {
        const QVariantMap m = r.toMap();
        const int id = int(m.value(QStringLiteral("ID")).toLongLong());
        if (id <= 0 || !m.contains(QStringLiteral("Name")) || !m.contains(QStringLiteral("bMarkerOCR")))
            continue;
        const int marker = int(m.value(QStringLiteral("bMarkerOCR")).toLongLong());
        if (markerOnly && marker == 0) continue;
        QVariantMap e{{QStringLiteral("ID"), id},
                      {QStringLiteral("Name"), m.value(QStringLiteral("Name"))},
                      {QStringLiteral("bMarkerOCR"), marker == 1}};
        if (m.contains(QStringLiteral("Icon")))
            e.insert(QStringLiteral("Icon"), m.value(QStringLiteral("Icon")));
        out << e;
    }
    return out;
}

QVariantList createOCRLanguagesInfoByMarker(bool markerOnly) {
    QVariantList records;
    const int n = languageCount();
    for (int i = 0; i < n; ++i)
        if (const auto r = languageInfoInIndex(i)) records << *r;
    return languageEntries(records, markerOnly);
}

QC_OCRPACK_INFO getQC_OCRPACK_INFO() {
    QC_OCRPACK_INFO info;
    std::lock_guard lock(g_handleMutex);
    loadOCRHandleModule();
    for (size_t i = 0; i < kOCRPackLanguageIDs.size(); ++i)
        info.flags[i] = isLanguagePackInstall(kOCRPackLanguageIDs[i]);
    releaseOCRHandle();
    return info;
}

} // namespace qvh
