// The page viewer, Quvindra Viewer.
//
//   "Quvindra Viewer" [--send-info <archive>]
//   "Quvindra Viewer" FILE...
//
// Started by the home application, which hands its contents over as the send-info archive (the
// open-documents request of the launch), or by the desktop with the PDF and JPEG documents to show
// (its desktop entry; the files are listed as the organizer's file lists are). A running viewer
// receives later hand-overs, the documents of a later start and file lists of the earlier organizer
// product as open-documents events on the bus.

#include "Viewer.h"

#include "qv/pageviewer/JpegData.h"
#include "qv/pageviewer/ViewerMessages.h"
#include "qv/pageviewer/ViewerServices.h"

#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/TestSwitches.h"
#include "qv/appevents/AppEvents.h"
#include "qv/appkit/AppKit.h"
#include "qv/defaults/Defaults.h"
#include "qv/launch/Launch.h"
#include "qv/strings/LocalizedString.h"
#include "qv/workspace/Workspace.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include <unistd.h>

using namespace qv::pageviewer;

namespace {

// The earlier organizer product, which hands file lists over while the viewer runs.
constexpr char kOrganizerBundleId[] = "jp.co.quelt.QuvindraOrganizer";
constexpr char kViewerBundleId[] = "jp.co.quelt.Quvindra.Viewer";

QByteArray readArchive(const QString& path) {
    // Only a private regular file of this user is taken.
    QFileInfo info(path);
    if (!info.isFile() || info.isSymLink() || info.ownerId() != ::getuid()) return {};
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(64 * 1024 * 1024) : QByteArray();
}

// The documents named on the command line: absolute paths or file URLs; options are not documents.
QStringList documentArguments(const QStringList& arguments) {
    QStringList paths;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--send-info")) {
            ++i;
            continue;
        }
        if (a.startsWith(u'/')) {
            paths << a;
            continue;
        }
        const QUrl url(a);
        if (url.isLocalFile()) paths << url.toLocalFile();
    }
    return paths;
}

// Whether the process runs this very program (a later start of the viewer handing its documents
// over): the executables compared, from the pid the bus gives.
bool isThisProgram(pid_t pid) {
    if (pid <= 0) return false;
    const QString other = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    return !other.isEmpty() && other == QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

QStringList pathsOfItems(const QVariant& direct) {
    QStringList paths;
    for (const QVariant& item : direct.toList()) {
        QString path;
        const QString text = item.toString();
        const QUrl url(text);
        if (url.isLocalFile())
            path = url.toLocalFile();
        else if (text.startsWith(u'/'))
            path = text;
        else if (item.typeId() == QMetaType::QByteArray)
            path = QFile::decodeName(item.toByteArray()); // a file-system reference: its path bytes
        if (!path.isEmpty()) paths << path;
    }
    return paths;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quvindra Viewer"));
    QApplication::setQuitOnLastWindowClosed(false);
    qv::Defaults::setApplicationDomain(QLatin1String(kViewerBundleId));
    if (const QString record =
            QString::fromStdString(qv::testswitches::testSwitchOr(qv::testswitches::kAlertRecord));
        !record.isEmpty())
        qv::appkit::AlertPresenter::setCurrent(std::make_unique<qv::appkit::RecordingAlertPresenter>(
            record,
            QString::fromStdString(qv::testswitches::testSwitchOr(qv::testswitches::kAlertAnswer)).toInt()));

    auto& registry = qv::launch::Registry::shared();
    QString error;
    if (!registry.loadFromEnvironment(&error)) qvpmLog(kLogError, error);
    const QString programDir = QApplication::applicationDirPath();
    if (!registry.program(QLatin1String(qv::kHomeAppBundleId)))
        registry.setProgram(
            {QLatin1String(qv::kHomeAppBundleId), programDir + QStringLiteral("/QuvindraDazuMain"), {}, {}});

    if (const QVariant level = qv::Defaults::standard()->value(QStringLiteral("QVViewer Log Level"));
        isNumberValue(level))
        setLogLevel(level.toULongLong());

    QStringList arguments = app.arguments();
    QString sendInfoPath;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--send-info"));
        at > 0 && at + 1 < arguments.size())
        sendInfoPath = arguments.at(at + 1);

    // Documents the desktop hands over: the user opened them, from whatever program.
    const QStringList documents = sendInfoPath.isEmpty() ? documentArguments(arguments) : QStringList();
    pid_t launcher = 0;
    if (documents.isEmpty() && !canLaunch(sendInfoPath, &launcher)) {
        QVPMMessage::ShowQVPMInfoMessage(QStringLiteral("IDS_MSG_ERR_NotAllowedLaunch"), kButtonOK, 5,
                                         QString());
        return 0;
    }
    if (const pid_t other = qv::launch::takeInstanceLock(QStringLiteral("QuvindraViewer")); other != 0) {
        // A second start only brings the first forward, with this start's hand-over.
        if (other > 0) {
            QVariantList urls;
            for (const QString& path : documents)
                urls << QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
            if (qv::appevents::start(&error) && (!sendInfoPath.isEmpty() || !urls.isEmpty()))
                qv::appevents::sendEvent(
                    other, qv::appevents::fourCharCode("aevt"), qv::appevents::fourCharCode("odoc"),
                    {{QStringLiteral("----"),
                      sendInfoPath.isEmpty() ? QVariant(urls) : QVariant(readArchive(sendInfoPath))}},
                    10000);
            qv::workspace::activateProcess(int(other));
        }
        return 0;
    }
    if (!qv::appevents::start(&error)) qvpmLog(kLogError, QStringLiteral("event bus: %1").arg(error));

    const std::optional<std::string> testLibraryDir = qv::testswitches::libraryDir();
    const QString libraryDir =
        testLibraryDir ? QFile::decodeName(testLibraryDir->c_str()) : programDir + QStringLiteral("/../lib");
    if (!loadPrimitiveLibrary(libraryDir + QStringLiteral("/libpixelopencv.so")))
        qvpmLog(kLogError, QStringLiteral("strIPPPath get failed"));

    QVPMMainWindowController window;
    auto accept = [&window](const char* withPages, const char* plain) {
        auto* files = window.fileListViewController();
        if (!files->isHaveFiles()) return true;
        const QString key = QLatin1String(window.pageListViewController()->hasNewPage() ? withPages : plain);
        return QVPMMessage::ShowQVPMInfoMessage(key, kButtonOK, kButtonCancel, QString()) == 1;
    };
    auto fromHome = [&window, &accept](pid_t launcher, const QByteArray& archive) {
        window.setLauncherPid(launcher);
        window.setWindowFlag(Qt::WindowMinimizeButtonHint, false);
        window.show();
        if (!accept("IDS_MSG_HAVE_NEWPAGE_ACCEPT_HOMEMAIN_CONTENTS", "IDS_MSG_ACCEPT_HOMEMAIN_CONTENTS"))
            return;
        QVHSendInfoRef info;
        try {
            info = archive.isEmpty() ? nullptr : QVHSendInfo::unarchive(archive);
        } catch (const std::exception& e) {
            qvpmLog(kLogError, QString::fromUtf8(e.what()));
        }
        window.fileListViewController()->updateContentsFromDazu(info);
    };
    auto opened = [&window, &accept](const QStringList& paths) {
        if (paths.isEmpty()) return;
        window.setWindowFlag(Qt::WindowMinimizeButtonHint, false);
        window.show();
        if (!accept("IDS_MSG_HAVE_NEWPAGE_ACCEPT_OPENEDFILES", "IDS_MSG_ACCEPT_OPENEDFILES")) return;
        window.fileListViewController()->setFilesPathFromOrganizer(paths);
    };
    qv::appevents::installHandler(
        qv::appevents::fourCharCode("aevt"), qv::appevents::fourCharCode("odoc"),
        [&](const qv::appevents::Event& event) -> QVariantMap {
            // Nothing is taken while a modal window is up, nor from an unknown sender.
            if (QApplication::activeModalWidget()) return {};
            const QString sender = qv::launch::Registry::shared().bundleIdOfPid(event.senderPid);
            if (sender == QLatin1String(qv::kHomeAppBundleId)) {
                fromHome(event.senderPid, event.parameters.value(QStringLiteral("----")).toByteArray());
            } else if (isThisProgram(event.senderPid)) {
                opened(pathsOfItems(event.parameters.value(QStringLiteral("----"))));
            } else if (sender == QLatin1String(kOrganizerBundleId)) {
                if (!event.parameters.contains(QStringLiteral("----"))) return {};
                window.setWindowFlag(Qt::WindowMinimizeButtonHint, false);
                window.show();
                if (!accept("IDS_MSG_HAVE_NEWPAGE_ACCEPT_ORGANIZERFILES", "IDS_MSG_ACCEPT_ORGANIZERFILES"))
                    return {};
                window.fileListViewController()->setFilesPathFromOrganizer(
                    pathsOfItems(event.parameters.value(QStringLiteral("----"))));
            }
            return {};
        },
        qv::appevents::Delivery::MainThread);

    window.show();
    if (!sendInfoPath.isEmpty()) {
        // The launcher is the one found at our own start, never a name taken from the message.
        const QByteArray archive = readArchive(sendInfoPath);
        QTimer::singleShot(0, &window, [fromHome, launcher, archive] { fromHome(launcher, archive); });
    } else if (!documents.isEmpty()) {
        QTimer::singleShot(0, &window, [opened, documents] { opened(documents); });
    }
    QObject::connect(&app, &QApplication::aboutToQuit, [] { unloadPrimitiveLibrary(); });
    return app.exec();
}
