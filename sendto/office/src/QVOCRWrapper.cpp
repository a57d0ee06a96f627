/*
 * Converts scanned PDFs into the office format of the build through an engine library loaded at
 * run time, and picks the recognition language for it. exportFiles() drives a run: it loads the
 * engine, checks each PDF's origin, asks for a password where needed, exports, and finally unloads
 * the engine and reports. The engine reports pages through a plain function that forwards to the
 * shared wrapper, whose callback is guarded by a mutex. Pausing and cancelling work by polling a
 * handler between these steps, so an export already under way is not interrupted by it.
 */
#include "QVOCRWrapper.h"

#include "OfficeBuild.h"
#include "STOfficeHelpers.h"

#include "QVLog/QVLog.h"
#include "QvSvcOCRHandler/HandlerClient.h"
#include "qv/profiles/OCRLanguages.h"
#include "qv/strings/LocalizedString.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <poppler-qt6.h>

#include <dlfcn.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace qv::office {

namespace {

// The last resort of both language lookups below.
constexpr int kEnglish = 10;

// Pairs of the program's language id and the engine's id, for instance 10 to 1 and 17 to 530. The
// two numberings overlap, so an id must not be converted twice.
const std::pair<int, int> kWrapperIds[] = {
    {1, 8},     {2, 10},    {3, 9},     {4, 11},    {10, 1},    {11, 3},    {12, 2},
    {13, 4},    {14, 5},    {15, 6},    {16, 7},    {17, 530},  {100, 100}, {200, 310},
    {201, 320}, {202, 300}, {300, 590}, {301, 550}, {302, 540}, {304, 520}, {305, 560},
    {306, 570}, {307, 510}, {308, 580}, {309, 600}, {310, 500},
};

// The language of a locale name, by its prefix in this order.
const std::pair<const char*, int> kUserLanguages[] = {
    {"en", 10},  {"fr", 12},     {"de", 11},     {"it", 13},  {"es", 14},  {"pt", 15},  {"ru", 16},
    {"ja", 1},   {"zh-Hans", 2}, {"zh-Hant", 3}, {"ko", 4},   {"tr", 17},  {"ar", 100}, {"id", 200},
    {"th", 201}, {"vi", 202},    {"cs", 300},    {"da", 301}, {"nl", 302}, {"fi", 304}, {"el", 305},
    {"hu", 306}, {"nb", 307},    {"pl", 308},    {"ro", 309}, {"sv", 310},
};

// Guards _funcCallBack, which can be replaced while an export is reporting pages.
std::mutex g_callbackLock;

// The engine takes a bare function pointer with no user data, so progress has to go through the
// shared wrapper. Load() also uses this function's address to find the folder of the library it
// lives in.
int PageProgressFunction(int current, int total) {
    return QVOCRWrapper::shared().pageProgress(current, total);
}

void sleepTenth() {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// Waits while the run is paused; true when it is cancelled.
bool waitCancelState(const QVOCRWrapper::Handlers& h) {
    // Mode 1 means paused and is polled ten times a second, 2 means cancelled, and other values
    // let the run go on. Without a handler a run cannot be paused or cancelled.
    if (!h.cancelMode) return false;
    int mode = h.cancelMode();
    while (mode == 1) {
        sleepTenth();
        mode = h.cancelMode();
    }
    return mode == 2;
}

} // namespace

// An unknown id gives 0. exportFiles() does not call this but hands its langId to the engine
// unchanged, so callers convert first.
int convertLangIdForRAVODA(int languageId) {
    for (const auto& [app, wrapper] : kWrapperIds)
        if (app == languageId) return wrapper;
    return 0;
}

int getLocalLanguageId() {
    const QString l = qv::strings::currentLanguage();
    // These languages match by prefix, so "en-GB" gives 10.
    for (const auto& [prefix, id] :
         {std::pair{"en", 10}, {"fr", 12}, {"pt", 15}, {"ru", 16}, {"ko", 4}, {"ja", 1}})
        if (l.startsWith(QLatin1String(prefix))) return id;
    // These need the whole name, in whatever case: "de" gives 11, but "de-AT" matches nothing and
    // ends up as English.
    for (const auto& [name, id] : {std::pair{"de", 11},
                                   {"it", 13},
                                   {"es", 14},
                                   {"zh-Hans", 2},
                                   {"zh-Hant", 3},
                                   {"nl", 302},
                                   {"pl", 308},
                                   {"ar", 100}})
        if (l.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return id;
    return kEnglish;
}

// Tries the system's first preferred language, then the language of the program's interface, and
// takes the first whose language pack is installed. English is returned without that check.
int getDefaultLagOCR() {
    const QStringList preferred = QLocale::system().uiLanguages();
    const QString first = preferred.value(0);
    int wanted = 0;
    // "zh-Hans-CN" gives 2, while "zh-CN" fits neither Chinese entry and leaves `wanted` at 0. An
    // empty list of preferred languages ends the same way.
    for (const auto& [prefix, id] : kUserLanguages)
        if (first.startsWith(QLatin1String(prefix))) {
            wanted = id;
            break;
        }
    if (wanted == 0) wanted = getLocalLanguageId();
    if (qv::profiles::isLanguagePackInstall(wanted)) return wanted;
    const int local = getLocalLanguageId();
    if (qv::profiles::isLanguagePackInstall(local)) return local;
    return kEnglish;
}

// Keyed by the id as decimal text; when two entries share an id, the later one replaces the
// earlier.
QVariantMap getAllOCRLanguage() {
    QVariantMap all;
    for (const QVariant& v : qv::profiles::createOCRLanguagesInfoByMarker(false)) {
        const QVariantMap entry = v.toMap();
        QVariantMap out{{"ID", QString::number(entry.value("ID").toInt())}, {"Name", entry.value("Name")}};
        if (entry.contains("Icon")) out.insert("Icon", entry.value("Icon"));
        all.insert(QString::number(entry.value("ID").toInt()), out);
    }
    return all;
}

// Returns 0 when all is in place, 1 when the engine or the language list is missing, 2 when both
// the base package and the language pack are missing, 3 for the base package alone and 4 for the
// language pack alone. The test for both must come before the single ones, or 2 would never be
// returned.
int doBasePakageCheck(int languageId) {
    qv::profiles::loadOCRHandleModule();
    if (getAllOCRLanguage().isEmpty() || !qv::profiles::isOCRHandleLoaded()) return 1;
    if (!qv::profiles::languageCheckPakage() && !qv::profiles::isLanguagePackInstall(languageId)) return 2;
    if (!qv::profiles::languageCheckPakage()) return 3;
    return qv::profiles::isLanguagePackInstall(languageId) ? 0 : 4;
}

int isPdfCreatedByQuvindra(const QString& path, const QString& password,
                           const std::function<void(const QString&, const QString&, int)>& handler) {
    QVLOG_INFO("isPdfCreatedByQuvindra filePath:%s", qUtf8Printable(path));
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(path);
    if (!doc) return kPdfUnreadable;
    if (doc->isLocked()) {
        // unlock() answers whether the document is still locked.
        if (password.isEmpty() || doc->unlock(password.toUtf8(), password.toUtf8())) return kPdfLocked;
    }
    const QString creator = doc->info(QStringLiteral("Creator"));
    const QString producer = doc->info(QStringLiteral("Producer"));
    // One of the two fields naming the program is enough; the comparison is case-sensitive.
    if (!creator.contains(QLatin1String("Quvindra")) && !producer.contains(QLatin1String("Quvindra")))
        return kPdfForeign;
    // The handler runs only on success, so a caller's page count keeps its old value for locked,
    // foreign or unreadable files.
    if (handler) handler(creator, producer, doc->numPages());
    return kPdfOk;
}

// ---- QVHOcr ----

void QVHOcr::Load() {
    // A second call without Free() in between keeps the library that is already open.
    if (pOCRHandle) return;
    const std::string folder =
        qv::ocrhandler::libraryFolderOf(reinterpret_cast<const void*>(&PageProgressFunction));
    const std::string path = folder + "/libocrhub.so";
    // RTLD_NOW makes unresolved symbols fail here rather than in the middle of an export, and
    // RTLD_LOCAL keeps the engine's symbols from serving other libraries.
    pOCRHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!pOCRHandle) {
        QVLOG_ERROR("open libocrhub.dylib faild. Error = %s", dlerror());
        return;
    }
    if (auto init = reinterpret_cast<int32_t (*)()>(symbol("wrpInitialize"))) init();
}

void QVHOcr::Free() {
    if (!pOCRHandle) return;
    // The engine must finish before its code is unmapped. Clearing the handle afterwards lets the
    // next Load() open it again.
    if (auto fin = reinterpret_cast<int32_t (*)()>(symbol("wrpFinalize"))) fin();
    dlclose(pOCRHandle);
    pOCRHandle = nullptr;
}

void* QVHOcr::symbol(const char* name) const {
    // With glibc a null handle means RTLD_DEFAULT, so dlsym() would search the whole process
    // instead of failing.
    return pOCRHandle ? dlsym(pOCRHandle, name) : nullptr;
}

// Returns 0 on success, the engine's own code when it refuses, and -1 for unusable arguments or
// when the library or one of its functions is missing.
int QVHOcr::doFileExport(const QString& file, const QString& password, const QString& exportPath,
                         const QString& settingPath, int overWriteFlag, int type, int lang, int pageCount) {
    if (file.isEmpty() || settingPath.isEmpty() || type < 0 || lang < 0) return -1;
    using SetLanguage = int32_t (*)(int32_t, const int32_t*, int32_t);
    using Export = int32_t (*)(const wchar_t*, const wchar_t*, const wchar_t*, int32_t, int32_t,
                               const wchar_t*, int32_t (*)(int32_t, int32_t), int32_t, int32_t, int32_t);
    auto setLanguage = reinterpret_cast<SetLanguage>(symbol("wrpSetLanguageforPDFExport"));
    auto exportPdf = reinterpret_cast<Export>(symbol("wrpGetPDFExport"));
    if (!setLanguage || !exportPdf) return -1;
    const int32_t ids[] = {lang};
    // The language is set in a call of its own before the export; if that fails, its code is
    // returned and no export starts.
    if (const int32_t rc = setLanguage(1, ids, 0); rc != 0) return rc;
    // The strings travel as zero-terminated 32-bit characters; the password only in memory.
    const std::wstring fileW = file.toStdWString(), settingW = settingPath.toStdWString();
    std::wstring passwordW = password.toStdWString();
    const std::wstring exportW = exportPath.toStdWString();
    const int rc =
        exportPdf(fileW.c_str(), password.isEmpty() ? nullptr : passwordW.c_str(),
                  exportPath.isEmpty() ? nullptr : exportW.c_str(), overWriteFlag, type, settingW.c_str(),
                  reinterpret_cast<int32_t (*)(int32_t, int32_t)>(&PageProgressFunction), pageCount, 0, 0);
    // Overwrites this copy of the password as soon as the engine has returned.
    std::fill(passwordW.begin(), passwordW.end(), L'\0');
    return rc;
}

QString QVHOcr::getExportFilePath() const {
    auto get = reinterpret_cast<const wchar_t* (*)()>(symbol("wrpGetPDFExportFilePath"));
    const wchar_t* path = get ? get() : nullptr;
    // The text is copied out of the engine's memory, so the result stays valid after Free().
    return path ? QString::fromWCharArray(path) : QString();
}

QString QVHOcr::getErrorMessageForPDFExport() const {
    auto get = reinterpret_cast<const wchar_t* (*)()>(symbol("wrpGetErrorMessageForPDFExport"));
    const wchar_t* text = get ? get() : nullptr;
    return text ? QString::fromWCharArray(text) : QString();
}

// ---- QVOCRWrapper ----

QVOCRWrapper& QVOCRWrapper::shared() {
    static QVOCRWrapper wrapper;
    return wrapper;
}

void QVOCRWrapper::setCallBack(PageProgress handle) {
    std::lock_guard<std::mutex> g(g_callbackLock);
    _funcCallBack = std::move(handle);
}

int QVOCRWrapper::pageProgress(int current, int total) {
    // The callback is copied under the lock and called outside it, so it may call setCallBack()
    // itself without a deadlock.
    PageProgress f;
    {
        std::lock_guard<std::mutex> g(g_callbackLock);
        f = _funcCallBack;
    }
    return f ? f(current, total) : 0;
}

void QVOCRWrapper::exportFiles(const QStringList& filePaths, const QString& settingPath,
                               const QVariantList& exportFileList, const QVariantList& fileAttributes,
                               bool isDeleteScanFile, bool isOpenFile, int langId, const Handlers& h) {
    // A failed load does not stop the run: doFileExport() then returns -1 and each file that gets
    // that far is listed with kErrConvertFailed.
    _ocr.Load();
    QVariantList errors, successes;
    bool opened = false, cancelled = false;
    auto fail = [&](int code, const QString& path) {
        errors << QVariantMap{{"ErrorCode", code}, {"Files", path}};
    };
    for (int i = 0; i < filePaths.size() && !cancelled; ++i) {
        const QString path = filePaths.at(i);
        if (h.process) h.process(i);
        int pageCount = 0;
        int check = isPdfCreatedByQuvindra(path, QString(),
                                           [&](const QString&, const QString&, int n) { pageCount = n; });
        if (waitCancelState(h)) {
            cancelled = true;
            break;
        }
        if (check == kPdfUnreadable || check == kPdfForeign) {
            fail(check, path);
            continue;
        }
        QString password;
        if (check == kPdfLocked) {
            // The answer's ActionType decides: 1 goes on with the password given, 2 cancels the
            // run, 3 skips this file. Without a handler or a usable answer the export is tried
            // with no password.
            const QVariantMap answer = h.password ? h.password(path) : QVariantMap();
            bool typed = false;
            const int action = answer.value("ActionType").toInt(&typed);
            if (typed && action == 3) {
                fail(kErrPasswordSkipped, path);
                continue;
            }
            if (typed && action == 2) {
                cancelled = true;
                break;
            }
            if (typed && action == 1) {
                if (const int code = answer.value("ErrorCode").toInt(); code != 0) {
                    fail(code, path);
                    continue;
                }
                if (answer.value("Password").typeId() == QMetaType::QString)
                    password = answer.value("Password").toString();
                // The first check stopped at the lock and counted no pages, so the count has to
                // come with the answer.
                pageCount = answer.value("PDFPageCount").toInt();
            }
        }
        QString exportPath;
        int overwrite = 0;
        if (i < exportFileList.size()) {
            const QVariantMap entry = exportFileList.at(i).toMap();
            const QVariant p = entry.value("ExportPath"), o = entry.value("OverWriteFlag");
            bool isInt = false;
            const int flag = o.toInt(&isInt);
            // toInt() would also accept the text "1", so strings are ruled out separately. If
            // either value has the wrong type, both are ignored and the engine gets no export
            // path.
            if (p.typeId() == QMetaType::QString && isInt && o.typeId() != QMetaType::QString) {
                exportPath = p.toString();
                overwrite = flag;
            }
        }
        const int rc = _ocr.doFileExport(path, password, exportPath, settingPath, overwrite,
                                         build().exportType, langId, pageCount);
        password.fill(QChar(0));
        // A file whose export ends after the user has cancelled is not listed among the successes.
        if (waitCancelState(h)) {
            cancelled = true;
            break;
        }
        if (rc == 0) {
            const QString written = _ocr.getExportFilePath();
            if (!written.isEmpty()) successes << QVariantMap{{"DesPath", written}, {"SrcPath", path}};
            // Only one document is opened per run. While h.open returns false, the next one
            // written is tried.
            if (isOpenFile && !opened && !written.isEmpty() && h.open) opened = h.open(written);
            continue;
        }
        if (rc != 0)
            QVLOG_ERROR("export of %s failed (%d): %s", qUtf8Printable(path), rc,
                        qUtf8Printable(_ocr.getErrorMessageForPDFExport()));
        if (rc == 65) {
            fail(kErrNameTooLong, path);
        } else if (rc == 67 || rc == 2) {
            // Without disk space or memory the files that follow cannot be converted either.
            for (int k = i; k < filePaths.size(); ++k)
                fail(rc == 67 ? kErrDiskFull : kErrNoMemory, filePaths.at(k));
            break;
        } else {
            fail(kErrConvertFailed, path);
        }
    }
    // Reached after a break as well, so the engine is unloaded however the loop ended.
    _ocr.Free();
    if (waitCancelState(h)) cancelled = true;
    // Scans are deleted only when the run was not cancelled and had no errors at all; a single
    // failed file keeps every scan.
    if (!cancelled && isDeleteScanFile && errors.isEmpty()) {
        // A file without recorded attributes is kept, since there is nothing to compare it with.
        for (int i = 0; i < filePaths.size() && i < fileAttributes.size(); ++i) {
            const QVariantMap before = fileAttributes.at(i).toMap();
            const QVariantMap now = getFileModifyDateAndSize(filePaths.at(i));
            // A file changed by another program since the start is kept.
            if (!before.isEmpty() && !now.isEmpty() &&
                before.value("ModifyDate") == now.value("ModifyDate") &&
                before.value("FileSize") == now.value("FileSize"))
                QFile::remove(filePaths.at(i));
        }
    }
    // Called after a cancelled run too, with the errors and successes gathered up to then.
    if (h.didFinish) h.didFinish(errors, cancelled, successes);
}

} // namespace qv::office
