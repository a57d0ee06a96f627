// A stand-in editor for the home application's hand-off tests. It reads the send-info archive it
// was launched with, writes the first content back as its result record ("content.plist" in the
// send-info's results folder), asks the home application for its help, and leaves; with
// --exit-when it stays until that file exists.
//
//   qvfakeeditor [--home-pid PID] [--exit-when FILE] [--bad-result] --send-info ARCHIVE
//   qvfakeeditor --home-pid PID        (only the help request; exit 0 when it was handled)

#include "QVHExchangeData/AEHelper.h"
#include "QVHExchangeData/QVHSendInfo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <cstdio>

using namespace qvh;
using namespace QVHFileManager;

// Asks the home application for its help; the send's status (0 handled).
static int askForHelp(pid_t home) {
    const auto target = AEHelper::targetEventDescriptor(home);
    if (!target) return -1;
    int status = -1;
    bool done = false;
    AEHelper::sendShowHelpEvent(*target, [&](int s) {
        status = s;
        QMetaObject::invokeMethod(
            qApp, [&done] { done = true; }, Qt::QueuedConnection);
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    return status;
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"send-info", "Send-info archive.", "file"},
                       {"home-pid", "Process id of the home application.", "pid"},
                       {"exit-when", "Stay until this file exists.", "file"},
                       {"bad-result", "Write a result record that is no property list."}});
    parser.process(app);
    const pid_t home = pid_t(parser.value("home-pid").toInt());
    if (!parser.isSet("send-info") && parser.isSet("home-pid")) return askForHelp(home) == 0 ? 0 : 6;
    QFile archive(parser.value("send-info"));
    if (!archive.open(QIODevice::ReadOnly)) return 2;
    const QVHSendInfoRef sendInfo = QVHSendInfo::unarchive(archive.readAll());
    if (!sendInfo || sendInfo->contents().empty()) return 3;
    ensureFolderExists(sendInfo->tempResultsFolder());
    if (parser.isSet("bad-result")) {
        QFile bad(pathOfURL(sendInfo->tempResultContentURL()));
        if (!bad.open(QIODevice::WriteOnly)) return 4;
        bad.write("<plist><dict><key>Contents");
    } else if (!sendInfo->contents().front()->writeTo(sendInfo->tempResultContentURL())) {
        return 4;
    }
    const int status = parser.isSet("home-pid") ? askForHelp(home) : 0;
    if (parser.isSet("exit-when"))
        while (!QFile::exists(parser.value("exit-when")))
            QThread::msleep(20);
    return status == 0 ? 0 : 6;
}
