/*
 * Works out the folder of the suite's libraries and loads libraries by path, keeping their handles
 * in one table behind a mutex.
 */
#include "KeptLibrary.h"

#include "QVLog/QVLog.h"
#include "qv/TestSwitches.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

namespace qv::dazu {

QString suiteLibraryFolder() {
    if (const std::optional<std::string> dir = qv::testswitches::libraryDir())
        return QFile::decodeName(dir->c_str());
    // Asks the loader which binary holds this very function, so the folder does not depend on the
    // working directory. A binary in /opt/suite/bin gives /opt/suite/lib; one outside a bin folder
    // gives its own folder.
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&suiteLibraryFolder), &info) == 0 || info.dli_fname == nullptr)
        return QStringLiteral(".");
    QString folder = QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
    // Programs live in bin/, the suite's libraries in ../lib.
    if (folder.endsWith(QLatin1String("/bin")))
        folder = folder.left(folder.size() - 4) + QLatin1String("/lib");
    return folder;
}

void* loadKeptLibrary(const QString& path) {
    static std::mutex mutex;
    static QHash<QString, void*> loaded;
    std::lock_guard lock(mutex);
    // Failures are not stored, so a library that was absent at first can be loaded by a later
    // call. The key is the path as written.
    if (void* handle = loaded.value(path)) return handle;
    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) {
        QVLOG_ERROR("no library at %s", qPrintable(path));
        return nullptr;
    }
    void* handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = ::dlerror();
        QVLOG_ERROR("cannot load %s: %s", qPrintable(path), why != nullptr ? why : "");
        return nullptr;
    }
    loaded.insert(path, handle);
    return handle;
}

} // namespace qv::dazu
