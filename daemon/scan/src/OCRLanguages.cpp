/*
 * Answers questions about OCR languages by calling a handler library that is opened on first use.
 * Each query first goes through loadOCRHandleModule, then checks that the entry it needs exists,
 * and turns the returned property list into a map through infoOf. The id conversions read one key
 * from such a map. A missing library or entry therefore gives an empty, zero or false answer
 * rather than a crash.
 */
#include "OCRLanguages.h"

#include "QVLog/QVLog.h"
#include "QvSvcOCRHandler/HandlerClient.h"
#include "qv/plist/QtPlist.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdlib>
#include <dlfcn.h>
#include <mutex>

namespace qv::resident::scan {

namespace {

using Entries = qv::ocrhandler::HandlerEntries;

struct Handler {
    void* handle = nullptr;
    Entries entries;
};

// One instance serves the whole process; loadOCRHandleModule fills it, and the queries read it
// only after that call.
Handler& handler() {
    static Handler h;
    return h;
}

QString libraryPath() {
    // A variable that is set but empty counts as unset, so the path falls back to the program's
    // folder.
    if (const char* dir = std::getenv("QV_LIBRARY_DIR"); dir && *dir)
        return QString::fromLocal8Bit(dir) + u'/' + QLatin1String(qv::ocrhandler::kHandlerLibraryName);
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/") +
           QLatin1String(qv::ocrhandler::kHandlerLibraryName);
}

// An error code is only logged; the result depends on whether a record arrives and parses as a
// map.
std::optional<QVariantMap> infoOf(void* data, size_t length, int error, const char* failure) {
    Handler& h = handler();
    if (error != 0) QVLOG_ERROR("%s, errorCode = %d", failure, error);
    const auto bytes = qv::ocrhandler::takeRecord(h.entries, data, length);
    if (!bytes) return std::nullopt;
    const QVariant v = qv::plist::fromPlistData(QByteArray(bytes->data(), qsizetype(bytes->size())));
    if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return v.toMap();
}

// The member pointer lets the three lookups by number share one path. Nothing is requested when
// either the lookup entry or freeInfo is missing.
template <typename F> std::optional<QVariantMap> lookup(F Entries::*fn, int arg, const char* failure) {
    if (!loadOCRHandleModule()) return std::nullopt;
    const Entries& e = handler().entries;
    if (!(e.*fn) || !e.freeInfo) return std::nullopt;
    int error = 0;
    size_t length = 0;
    void* data = (e.*fn)(arg, &error, &length);
    return infoOf(data, length, error, failure);
}

// A missing record, a missing key and a value that is no number all read as 0, so callers cannot
// tell them apart.
int keyOf(const std::optional<QVariantMap>& record, const char* key) {
    return record ? record->value(QLatin1String(key)).toInt() : 0;
}

} // namespace

bool loadOCRHandleModule() {
    static std::once_flag once;
    // Loading is tried once per process, and threads arriving meanwhile wait for it. A failure is
    // final too: a library installed later is not noticed until the process restarts.
    std::call_once(once, [] {
        const QString path = libraryPath();
        if (!QFile::exists(path)) {
            QVLOG_ERROR("loadOCRHandle:QvSvcOCRHandler.dylib is not exist.");
            return;
        }
        Handler& out = handler();
        std::string error;
        // RTLD_LOCAL keeps the library's symbols from resolving those of others, and RTLD_NODELETE
        // keeps it mapped even after a dlclose.
        void* h = qv::ocrhandler::openHandler(QFile::encodeName(path).toStdString(),
                                              RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE, &out.entries, &error);
        if (!h) {
            QVLOG_ERROR("loadOCRHandle: %s", error.c_str());
            return;
        }
        // Stored only after opening succeeded, since a non-null handle is what later calls take as
        // loaded.
        out.handle = h;
    });
    return handler().handle != nullptr;
}

bool languageCheckPakage() {
    if (!loadOCRHandleModule() || !handler().entries.checkPackage) return false;
    int error = 0;
    const int ok = handler().entries.checkPackage(&error);
    if (error != 0) QVLOG_ERROR("languageCheckPakage:check failed, errorCode = %d", error);
    // Both signals must agree: a nonzero answer that comes with an error code still counts as a
    // failed check.
    return ok != 0 && error == 0;
}

int languageCount() {
    if (!loadOCRHandleModule() || !handler().entries.count) return 0;
    const int n = handler().entries.count();
    // A negative count becomes 0, so loops over the indices simply do not run.
    return n > 0 ? n : 0;
}

std::optional<QVariantMap> languageInfoInIndex(int index) {
    // The sign is tested first because the index is passed as unsigned, where -1 would turn into a
    // very large number. Loading comes before the entries are looked at, as it fills them.
    if (index < 0 || !loadOCRHandleModule() || !handler().entries.infoInIndex || !handler().entries.freeInfo)
        return std::nullopt;
    int error = 0;
    size_t length = 0;
    void* data = handler().entries.infoInIndex(unsigned(index), &error, &length);
    return infoOf(data, length, error, "languageInfoInIndex:get language info failed");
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
    if (!loadOCRHandleModule() || !handler().entries.checkID) return false;
    int error = 0;
    const int ok = handler().entries.checkID(languageId, &error);
    if (error != 0) QVLOG_ERROR("languageInfoWithID:check language ID failed, errorCode = %d", error);
    return ok != 0 && error == 0;
}

// Installed means that the handler returns a readable record for the id; languageCheckID is not
// consulted.
bool isLanguagePackInstall(int languageId) {
    return languageInfoWithID(languageId).has_value();
}

QVariantList languageEntries(const QVariantList& records, bool markerOnly) {
    QVariantList out;
    for (const QVariant& r : records) {
        const QVariantMap m = r.toMap();
        const int id = m.value(QStringLiteral("ID")).toInt();
        // A record without a positive id, a name or the marker key is dropped, whatever markerOnly
        // says.
        if (id <= 0 || !m.contains(QStringLiteral("Name")) || !m.contains(QStringLiteral("bMarkerOCR")))
            continue;
        const int marker = m.value(QStringLiteral("bMarkerOCR")).toInt();
        // The filter passes any nonzero marker, whereas the flag below is true for 1 alone: a
        // marker of 2 is listed with false.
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
