/*
 * Answers questions about OCR languages by calling functions of a shared library that is opened on
 * demand. Each lookup takes g_mutex, makes sure the library is loaded, calls one bound entry point
 * and copies the record it gets into a QVariantMap while the lock is still held. The ID
 * conversions read one number out of such a record, and the menu list walks the records by index.
 * Handle, entry points and menu cache belong together: a release clears all three, so the next
 * lookup starts from a fresh load.
 */
#include "qv/profiles/OCRLanguages.h"

#include "QVLog/QVLog.h"
#include "QvSvcOCRHandler/HandlerClient.h"
#include "qv/plist/QtPlist.h"

#include <QFile>

#include <dlfcn.h>
#include <mutex>

namespace qv::profiles {

void* g_ocrHandleModule = nullptr;

namespace {

using Entries = qv::ocrhandler::HandlerEntries;

// Guards the handle, the bound entry points and the menu cache. Lookups hold it while they call into
// the library, so a release never unloads code that another thread is running.
std::recursive_mutex g_mutex;
// Meaningful only while g_ocrHandleModule is set. Single pointers may still be null, so each
// lookup tests the one it calls.
Entries g_entries;
// Slot 0 holds the full list, slot 1 the marker languages. An unset slot means not built yet,
// which differs from a list that was built and is empty.
std::optional<QVariantList> g_menuCache[2];

// The "." matters because ocrHandlerLibraryPath() appends "/": an empty folder would turn the path
// into one at the file system root.
std::string libraryFolder() {
    const std::string dir = qv::ocrhandler::libraryFolderOf(reinterpret_cast<const void*>(&libraryFolder));
    return dir.empty() ? std::string(".") : dir;
}

// The caller must hold g_mutex. After any failure the handle stays null, so callers test it again
// afterwards.
void loadLocked() {
    if (g_ocrHandleModule) return;
    const QString path = ocrHandlerLibraryPath();
    if (!QFile::exists(path)) {
        printLog(QVLOG_LEVEL_INFO, __FILE__, __func__, __LINE__,
                 "loadOCRHandle:QvSvcOCRHandler.dylib is not exist.");
        return;
    }
    // Bound into a local first, so that a failed open leaves g_entries as it was.
    Entries e;
    void* handle =
        qv::ocrhandler::openHandler(QFile::encodeName(path).toStdString(), RTLD_NOW | RTLD_LOCAL, &e);
    if (!handle) return; // not loadable: no line, the next lookup tries again
    g_entries = e;
    g_ocrHandleModule = handle;
}

// The format must hold exactly one %d, which takes the code; 0 counts as success and writes
// nothing.
void logCode(const char* format, int code) {
    if (code != 0) printLog(QVLOG_LEVEL_ERROR, __FILE__, "OCRLanguages", __LINE__, format, code);
}

// One record lookup: the library's answer copied out and released.
template <class Arg>
std::optional<QVariantMap> lookup(void* (*Entries::*fn)(Arg, int*, size_t*), Arg arg, const char* failure) {
    std::lock_guard lock(g_mutex);
    loadLocked();
    // freeInfo is required before the call, because a record fetched without it could not be given
    // back.
    if (!g_ocrHandleModule || !(g_entries.*fn) || !g_entries.freeInfo) return std::nullopt;
    int error = 0;
    size_t length = 0;
    void* data = (g_entries.*fn)(arg, &error, &length);
    logCode(failure, error);
    const auto bytes = qv::ocrhandler::takeRecord(g_entries, data, length);
    if (!bytes) return std::nullopt;
    const QVariant v = qv::plist::fromPlistData(QByteArray(bytes->data(), qsizetype(bytes->size())));
    // A property list whose root is not a dictionary counts as no record.
    if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return v.toMap();
}

// A number of a record as a 32-bit integer (a boolean reads as 0 or 1); nothing when absent or no number.
std::optional<int> number(const QVariantMap& record, const char* key) {
    auto it = record.constFind(QLatin1String(key));
    if (it == record.cend()) return std::nullopt;
    auto v = qv::plist::variantAsInteger(it.value());
    if (!v) return std::nullopt;
    // Narrowing keeps the low 32 bits: 4294967297 would read as 1.
    return int(qint32(*v));
}

// The answer 0 covers a missing record, a missing key and a stored zero alike; callers cannot tell
// them apart.
int numberOf(const std::optional<QVariantMap>& record, const char* key) {
    if (!record) return 0;
    return number(*record, key).value_or(0);
}

} // namespace

QString ocrHandlerLibraryPath() {
    return QString::fromStdString(libraryFolder()) + QStringLiteral("/") +
           QLatin1String(qv::ocrhandler::kHandlerLibraryName);
}

bool isOCRHandleLoaded() {
    std::lock_guard lock(g_mutex);
    return g_ocrHandleModule != nullptr;
}

void loadOCRHandleModule() {
    std::lock_guard lock(g_mutex);
    loadLocked();
}

void releaseOCRHandle() {
    std::lock_guard lock(g_mutex);
    if (!g_ocrHandleModule) return;
    ::dlclose(g_ocrHandleModule);
    // After dlclose the entry points may lead into unmapped code, so they are cleared under the
    // same lock. The menus go too, since the next load may find other packages.
    g_ocrHandleModule = nullptr;
    g_entries = Entries{};
    g_menuCache[0].reset();
    g_menuCache[1].reset();
}

bool languageCheckPakage() {
    std::lock_guard lock(g_mutex);
    loadLocked();
    if (!g_ocrHandleModule || !g_entries.checkPackage) return false;
    int error = 0;
    // Only the returned flag decides the answer; an error code is logged and changes nothing.
    const bool ok = g_entries.checkPackage(&error) != 0;
    logCode("languageCheckPakage:check failed, errorCode = %d", error);
    return ok;
}

int languageCount() {
    std::lock_guard lock(g_mutex);
    loadLocked();
    if (!g_ocrHandleModule || !g_entries.count) return 0;
    return g_entries.count();
}

// As unsigned, -1 becomes 4294967295.
std::optional<QVariantMap> languageInfoInIndex(int index) {
    // A negative position reaches the library as one beyond any list, which it refuses.
    return lookup<unsigned>(&Entries::infoInIndex, unsigned(index),
                            "languageInfoInIndex:get language info failed, errorCode = %d");
}

std::optional<QVariantMap> languageInfoWithID(int languageID) {
    return lookup<int>(&Entries::infoWithID, languageID,
                       "languageInfoWithID:get language info failed, errorCode = %d");
}

std::optional<QVariantMap> languageInfoWithSDKID(int sdkID) {
    return lookup<int>(&Entries::infoWithSDKID, sdkID,
                       "languageInfoWithSDKID:get language info failed, errorCode = %d");
}

std::optional<QVariantMap> languageInfoWithLIBOCRID(int libOcrID) {
    return lookup<int>(&Entries::infoWithLIBOCRID, libOcrID,
                       "languageInfoWithLIBOCRID:get language info failed, errorCode = %d");
}

int getLanguageIDByLanguageSDKID(int sdkID) {
    return numberOf(languageInfoWithSDKID(sdkID), "ID");
}
int languageMarkerOCRWithID(int languageID) {
    return numberOf(languageInfoWithID(languageID), "bMarkerOCR");
}
int getLanguageIDbyLibOcrID(int libOcrID) {
    return numberOf(languageInfoWithLIBOCRID(libOcrID), "ID");
}
int getSDKIDbyLibOcrID(int libOcrID) {
    return numberOf(languageInfoWithLIBOCRID(libOcrID), "SDKLanguageID");
}
int getLibOcrIDbyLanguageID(int languageID) {
    return numberOf(languageInfoWithID(languageID), "LIBOCR_ID");
}

bool languageCheckID(int languageID) {
    std::lock_guard lock(g_mutex);
    loadLocked();
    if (!g_ocrHandleModule || !g_entries.checkID) return false;
    int error = 0;
    const bool ok = g_entries.checkID(languageID, &error) != 0;
    logCode("languageInfoWithID:check language ID failed, errorCode = %d", error);
    return ok;
}

// True only when the record can actually be read, so it is also false without the library.
// languageCheckID() asks a separate entry point instead.
bool isLanguagePackInstall(int languageID) {
    return languageInfoWithID(languageID).has_value();
}

// Called on its own, this takes the lock anew for each lookup; called from the cached variant, the
// whole walk runs under one hold of the lock.
QVariantList createOCRLanguagesInfoByMarker(bool markerOnly) {
    QVariantList out;
    const int count = languageCount();
    for (int i = 0; i < count; ++i) {
        const auto record = languageInfoInIndex(i);
        // An unreadable record is skipped without ending the walk, so the list can be shorter than
        // the count.
        if (!record) continue;
        const auto id = number(*record, "ID");
        const auto marker = number(*record, "bMarkerOCR");
        auto name = record->constFind(QStringLiteral("Name"));
        if (!id || *id <= 0 || name == record->cend() || !marker) continue;
        // The filter and the flag below differ for values other than 0 and 1: a marker of 2 passes
        // the filter but gives "bMarkerOCR" false.
        if (markerOnly && *marker == 0) continue;
        QVariantMap entry{{"ID", qint64(*id)}, {"Name", name.value()}, {"bMarkerOCR", *marker == 1}};
        if (auto icon = record->constFind(QStringLiteral("Icon")); icon != record->cend())
            entry.insert("Icon", icon.value());
        out.append(entry);
    }
    return out;
}

QVariantList cachedOCRLanguagesInfoByMarker(bool markerOnly) {
    // The mutex has to be recursive: building the list below calls languageCount() and
    // languageInfoInIndex(), which lock it again on this thread.
    std::lock_guard lock(g_mutex);
    loadLocked();
    // Leaves before the cache is touched, so an empty list from a missing library is not kept once
    // the library can be loaded.
    if (!g_ocrHandleModule) return {};
    std::optional<QVariantList>& cache = g_menuCache[markerOnly ? 1 : 0];
    if (!cache) cache = createOCRLanguagesInfoByMarker(markerOnly);
    return *cache;
}

} // namespace qv::profiles
