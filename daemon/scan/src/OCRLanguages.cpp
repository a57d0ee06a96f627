#include "OCRLanguages.h"

#include "QVLog/QVLog.h"
#include "qv/plist/QtPlist.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdlib>
#include <dlfcn.h>
#include <mutex>

namespace qv::resident::scan {

namespace {

struct Handler {
    void* handle = nullptr;
    int (*checkPackage)(int*) = nullptr;
    int (*count)() = nullptr;
    void* (*infoInIndex)(unsigned, int*, size_t*) = nullptr;
    void* (*infoWithID)(int, int*, size_t*) = nullptr;
    void* (*infoWithSDKID)(int, int*, size_t*) = nullptr;
    void* (*infoWithLIBOCRID)(int, int*, size_t*) = nullptr;
    void (*freeInfo)(void*) = nullptr;
    int (*checkID)(int, int*) = nullptr;
};

Handler& handler() {
    static Handler h;
    return h;
}

QString libraryPath() {
    if (const char* dir = std::getenv("QV_LIBRARY_DIR"); dir && *dir)
        return QString::fromLocal8Bit(dir) + QStringLiteral("/libQvSvcOCRHandler.so");
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/libQvSvcOCRHandler.so");
}

template <typename F> void bind(void* handle, const char* name, F* out) {
    *out = reinterpret_cast<F>(dlsym(handle, name));
}

std::optional<QVariantMap> infoOf(void* data, size_t length, int error, const char* failure) {
    Handler& h = handler();
    if (error != 0) QVLOG_ERROR("%s, errorCode = %d", failure, error);
    if (!data) return std::nullopt;
    const QVariant v =
        qv::plist::fromPlistData(QByteArray(static_cast<const char*>(data), qsizetype(length)));
    h.freeInfo(data);
    if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return v.toMap();
}

template <typename F> std::optional<QVariantMap> lookup(F Handler::*fn, int arg, const char* failure) {
    if (!loadOCRHandleModule()) return std::nullopt;
    Handler& h = handler();
    if (!(h.*fn) || !h.freeInfo) return std::nullopt;
    int error = 0;
    size_t length = 0;
    void* data = (h.*fn)(arg, &error, &length);
    return infoOf(data, length, error, failure);
}

int keyOf(const std::optional<QVariantMap>& record, const char* key) {
    return record ? record->value(QLatin1String(key)).toInt() : 0;
}

} // namespace

bool loadOCRHandleModule() {
    static std::once_flag once;
    std::call_once(once, [] {
        const QString path = libraryPath();
        if (!QFile::exists(path)) {
            QVLOG_ERROR("loadOCRHandle:QvSvcOCRHandler.dylib is not exist.");
            return;
        }
        void* h = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!h) {
            QVLOG_ERROR("loadOCRHandle: %s", dlerror());
            return;
        }
        Handler& out = handler();
        bind(h, "QvSvcOCRHandler_languageCheckPakage", &out.checkPackage);
        bind(h, "QvSvcOCRHandler_languageCount", &out.count);
        bind(h, "QvSvcOCRHandler_languageInfoInIndex", &out.infoInIndex);
        bind(h, "QvSvcOCRHandler_languageInfoWithID", &out.infoWithID);
        bind(h, "QvSvcOCRHandler_languageInfoWithSDKID", &out.infoWithSDKID);
        bind(h, "QvSvcOCRHandler_languageInfoWithLIBOCRID", &out.infoWithLIBOCRID);
        bind(h, "QvSvcOCRHandler_freeInfo", &out.freeInfo);
        bind(h, "QvSvcOCRHandler_languageCheckID", &out.checkID);
        out.handle = h;
    });
    return handler().handle != nullptr;
}

bool languageCheckPakage() {
    if (!loadOCRHandleModule() || !handler().checkPackage) return false;
    int error = 0;
    const int ok = handler().checkPackage(&error);
    if (error != 0) QVLOG_ERROR("languageCheckPakage:check failed, errorCode = %d", error);
    return ok != 0 && error == 0;
}

int languageCount() {
    if (!loadOCRHandleModule() || !handler().count) return 0;
    const int n = handler().count();
    return n > 0 ? n : 0;
}

std::optional<QVariantMap> languageInfoInIndex(int index) {
    if (index < 0 || !loadOCRHandleModule() || !handler().infoInIndex || !handler().freeInfo)
        return std::nullopt;
    int error = 0;
    size_t length = 0;
    void* data = handler().infoInIndex(unsigned(index), &error, &length);
    return infoOf(data, length, error, "languageInfoInIndex:get language info failed");
}
std::optional<QVariantMap> languageInfoWithID(int id) {
    return lookup(&Handler::infoWithID, id, "languageInfoWithID:get language info failed");
}
std::optional<QVariantMap> languageInfoWithSDKID(int id) {
    return lookup(&Handler::infoWithSDKID, id, "languageInfoWithSDKID:get language info failed");
}
std::optional<QVariantMap> languageInfoWithLIBOCRID(int id) {
    return lookup(&Handler::infoWithLIBOCRID, id, "languageInfoWithLIBOCRID:get language info failed");
}

int getLanguageIDByLanguageSDKID(int sdkId) {
    return keyOf(languageInfoWithSDKID(sdkId), "ID");
}
int getLanguageIDbyLibOcrID(int libocrId) {
    return keyOf(languageInfoWithLIBOCRID(libocrId), "ID");
}
int getSDKIDbyLibOcrID(int libocrId) {
    return keyOf(languageInfoWithLIBOCRID(libocrId), "SDKLanguageID");
}
int getLibOcrIDbyLanguageID(int languageId) {
    return keyOf(languageInfoWithID(languageId), "LIBOCR_ID");
}
int languageMarkerOCRWithID(int languageId) {
    return keyOf(languageInfoWithID(languageId), "bMarkerOCR");
}

bool languageCheckID(int languageId) {
    if (!loadOCRHandleModule() || !handler().checkID) return false;
    int error = 0;
    const int ok = handler().checkID(languageId, &error);
    if (error != 0) QVLOG_ERROR("languageInfoWithID:check language ID failed, errorCode = %d", error);
    return ok != 0 && error == 0;
}

bool isLanguagePackInstall(int languageId) {
    return languageInfoWithID(languageId).has_value();
}

QVariantList languageEntries(const QVariantList& records, bool markerOnly) {
    QVariantList out;
    for (const QVariant& r : records) {
        const QVariantMap m = r.toMap();
        const int id = m.value(QStringLiteral("ID")).toInt();
        if (id <= 0 || !m.contains(QStringLiteral("Name")) || !m.contains(QStringLiteral("bMarkerOCR")))
            continue;
        const int marker = m.value(QStringLiteral("bMarkerOCR")).toInt();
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

} // namespace qv::resident::scan
