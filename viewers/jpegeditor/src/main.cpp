// The JPEG collection editor, QVHJpegCollectionEditor.
//
//   QVHJpegCollectionEditor -FromQuvindraDazu [--send-info <archive>]
//
// The home application starts it for one JPEG collection content and hands the content over as the
// send-info archive (the open-documents request of the launch); the result goes into the
// send-info's results folder. One copy runs per user: a second start hands its request to the
// first and ends without a window.

#include "JpegEditor.h"

#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/TestSwitches.h"
#include "qv/appevents/AppEvents.h"
#include "qv/defaults/Defaults.h"
#include "qv/launch/Launch.h"
#include "qv/strings/LocalizedString.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qv::jpegeditor;

namespace {

constexpr char kEditorBundleId[] = "jp.co.quelt.Quvindra.QVHJpegCollectionEditor";

// One editor per user: an exclusive flock held for the life of the process, with the holder's pid in
// the file. 0 when the lock is ours, else the running copy's pid (-1 when unknown).
pid_t isRunning() {
    qv::paths::ensureDir(qv::paths::runtimeDir());
    const QByteArray path = QFile::encodeName(QString::fromStdString(qv::paths::runtimeDir()) +
                                              QStringLiteral("/QVHJpegCollectionEditor.lock"));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return 0;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        char buffer[32] = {};
        const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
        ::close(fd);
        const long pid = n > 0 ? std::strtol(buffer, nullptr, 10) : -1;
        std::fprintf(stderr,
                     "[NOTICE] main.cpp (isRunning()): [A same application has been already launched]\n");
        return pid > 0 ? pid_t(pid) : -1;
    }
    const QByteArray pid = QByteArray::number(::getpid());
    if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.constData(), size_t(pid.size()), 0) < 0) {
    }
    return 0; // the descriptor stays open: the lock lives as long as this process
}

// A private regular file of this user inside the home application's editor folder.
QByteArray readArchive(const QString& path) {
    const QString root =
        QFileInfo(QString::fromStdString(qv::paths::joinPath(qv::paths::workDir(), "Editors")))
            .canonicalFilePath();
    const QFileInfo info(path);
    if (root.isEmpty() || path.isEmpty() || info.isSymLink() || !info.isFile()) return {};
    const QString canonical = info.canonicalFilePath();
    if (!canonical.startsWith(root + u'/')) return {};
    struct stat st {};
    if (::stat(QFile::encodeName(canonical).constData(), &st) != 0 || st.st_uid != ::geteuid()) return {};
    QFile f(canonical);
    return f.open(QIODevice::ReadOnly) ? f.read(64 * 1024 * 1024) : QByteArray();
}

// The process that handed the launch's request over: the parent when it is the home application,
// else the running home application (it starts its editors detached).
pid_t launcherPid() {
    const QString home = QLatin1String(qv::kHomeAppBundleId);
    auto& registry = qv::launch::Registry::shared();
    if (const pid_t parent = ::getppid(); parent > 1 && registry.bundleIdOfPid(parent) == home) return parent;
    const auto program = registry.program(home);
    if (!program) return 0;
    qv::launch::Program plain = *program;
    plain.registerName.clear();
    return qv::launch::runningPid(plain);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QVHJpegCollectionEditor"));
    QApplication::setQuitOnLastWindowClosed(false);
    // An Arabic interface is mirrored: the page list on the right, the toolbar from the right.
    if (Commom::isArabicLanguag()) QApplication::setLayoutDirection(Qt::RightToLeft);
    qv::Defaults::setApplicationDomain(QLatin1String(kEditorBundleId));
    QVHAppInfo::setMainBundleIdentifier(QString::fromLatin1(kEditorBundleId));
    if (const QString record =
            QString::fromStdString(qv::testswitches::testSwitchOr(qv::testswitches::kAlertRecord));
        !record.isEmpty())
        qv::appkit::AlertPresenter::setCurrent(std::make_unique<qv::appkit::RecordingAlertPresenter>(
            record,
            QString::fromStdString(qv::testswitches::testSwitchOr(qv::testswitches::kAlertAnswer)).toInt()));

    auto& registry = qv::launch::Registry::shared();
    QString error;
    registry.loadFromEnvironment(&error);
    if (!registry.program(QLatin1String(qv::kHomeAppBundleId)))
        registry.setProgram({QLatin1String(qv::kHomeAppBundleId),
                             QApplication::applicationDirPath() + QStringLiteral("/QuvindraDazuMain"),
                             {},
                             {}});

    const QStringList arguments = app.arguments();
    QString sendInfoPath;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--send-info"));
        at > 0 && at + 1 < arguments.size())
        sendInfoPath = arguments.at(at + 1);

    if (const pid_t other = isRunning(); other != 0) {
        // The running copy gets this start's request; this one ends without a window.
        if (other > 0 && !sendInfoPath.isEmpty() && qv::appevents::start(&error))
            qv::appevents::sendEvent(other, qv::appevents::fourCharCode("aevt"),
                                     qv::appevents::fourCharCode("odoc"),
                                     {{QStringLiteral("----"), readArchive(sendInfoPath)}}, 10000);
        return 0;
    }
    if (arguments.size() <= 1) {
        if (const auto alert =
                alertMessage(QStringLiteral("IDS_APP_NAME"), QStringLiteral("IDS_MSG_ERR_NOT_ALLOWED_LAUNCH"),
                             std::nullopt, MessageBtn::ok))
            qv::appkit::AlertPresenter::current().runModal(*alert);
        return 0;
    }
    if (!qv::appevents::start(&error)) QVH_NOTICE(QStringLiteral("event bus: %1").arg(error));

    MainWindowController window;
    qv::appevents::installHandler(
        qv::appevents::fourCharCode("aevt"), qv::appevents::fourCharCode("odoc"),
        [](const qv::appevents::Event& event) -> QVariantMap {
            handleOpenApplicationEvent(event.senderPid,
                                       event.parameters.value(QStringLiteral("----")).toByteArray());
            return {};
        },
        qv::appevents::Delivery::MainThread);
    window.show();
    if (!sendInfoPath.isEmpty()) {
        const QByteArray archive = readArchive(sendInfoPath);
        const pid_t launcher = launcherPid();
        QTimer::singleShot(0, &window,
                           [archive, launcher] { handleOpenApplicationEvent(launcher, archive); });
    }
    return app.exec();
}
