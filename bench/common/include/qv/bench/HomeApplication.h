#pragma once
// For benchmarks that play the home application against the real registration engine: the program
// runs itself again under the home application's name, in a home of its own below a fresh folder
// (bin, home, run), so the engine delivers to it (senders check the receiver's program name). The
// fresh folder is handed on in the environment variable `rootVariable`. Both this program's folder
// and `engineFolder` (where the engine's program lies) count as the suite's program folders.

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qv::bench {

inline constexpr const char* kHomeApplicationName = "QuvindraDazuMain";

// `programName` is the program this one runs as (the home application unless told).
inline void becomeHomeApplication(int argc, char** argv, const char* tempPrefix, const char* rootVariable,
                                  const QString& engineFolder,
                                  const char* programName = kHomeApplicationName) {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) std::exit(2);
    self[n] = 0;
    if (QString::fromLocal8Bit(self).endsWith(u'/' + QLatin1String(programName))) return;
    std::string templ = std::string("/tmp/") + tempPrefix + "-XXXXXX";
    if (!::mkdtemp(templ.data())) std::exit(2);
    const std::string root = templ;
    for (const char* sub : {"/bin", "/home", "/run"})
        QDir().mkpath(QString::fromStdString(root + sub));
    ::chmod((root + "/run").c_str(), 0700);
    const std::string linked = root + "/bin/" + programName;
    if (::link(self, linked.c_str()) != 0)
        QFile::copy(QString::fromLocal8Bit(self), QString::fromStdString(linked));
    ::setenv("HOME", (root + "/home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root + "/home/.local/share").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root + "/home/.config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (root + "/home/.cache").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (root + "/home/.local/state").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);
    ::setenv(rootVariable, root.c_str(), 1);
    ::setenv("QV_PROGRAM_DIRS", (root + "/bin:" + engineFolder.toStdString()).c_str(), 1);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    std::vector<char*> args(argv, argv + argc);
    args.push_back(nullptr);
    ::execv(linked.c_str(), args.data());
    std::exit(2);
}

} // namespace qv::bench
