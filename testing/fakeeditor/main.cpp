// A stand-in editor for the home application's hand-off tests. It reads the send-info archive it
// was launched with, writes the first content back as its result record ("content.plist" in the
// send-info's results folder), asks the home application for its help, and leaves; with
// --exit-when it stays until that file exists.
//
//   qvfakeeditor [--home-pid PID] [--exit-when FILE] [--bad-result] --send-info ARCHIVE
//   qvfakeeditor --home-pid PID        (only the help request; exit 0 when it was handled)
//
// Arguments it does not know (an editor's own launch arguments) are accepted and ignored. Tests that
// cannot choose the arguments steer it through the environment:
//   QV_FAKE_EDITOR_RECORD=FILE  writes its pid and then each argument, one a line, to FILE first
//   QV_FAKE_EDITOR_RESULT=KIND  content (the default), none (no results folder at all), raw (a
//                               "raw" folder with one ".plist" in the results folder), raw-empty
//                               (a "raw" folder without one), bad (as --bad-result), book (a
//                               book correction of two pages split left and right: page images,
//                               raw images "3-1.raw" and "3-2.raw", models, thumbnails and their
//                               page lists, each page image a copy of QV_FAKE_EDITOR_PAGE)
//   QV_FAKE_EDITOR_HOLD=FILE    as --exit-when

#include "QVHExchangeData/AEHelper.h"
#include "QVHExchangeData/QVHSendInfo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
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

static bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

static QByteArray xmlText(const QString& s) {
    return s.toHtmlEscaped().toUtf8();
}

// The results of a book correction in the results folder `results`, as the image-check host
// leaves them: a page list per page naming that page's files by their full paths.
static bool writeBookCorrection(const QString& results, const QString& pageImage) {
    QFile image(pageImage);
    if (!image.open(QIODevice::ReadOnly)) return false;
    const QByteArray jpeg = image.readAll();
    if (!QDir().mkpath(results + QStringLiteral("/pages")) ||
        !QDir().mkpath(results + QStringLiteral("/raw")))
        return false;
    const QString settings = results + QStringLiteral("/settings.plist");
    if (!writeBytes(settings, "<plist><dict/></plist>")) return false;
    for (int n = 1; n <= 2; ++n) {
        const QString pages = results + QStringLiteral("/pages/");
        const QString result = pages + QStringLiteral("r%1.jpg").arg(n);
        const QString thumb = pages + QStringLiteral("t%1.jpg").arg(n);
        const QString model = pages + QStringLiteral("%1.dat").arg(n);
        const QString raw = pages + QStringLiteral("3-%1.raw").arg(n);
        if (!writeBytes(result, jpeg) || !writeBytes(thumb, "thumb") || !writeBytes(model, "model") ||
            !writeBytes(raw, "raw"))
            return false;
        const auto entry = [](const char* key, const QString& value) {
            return "<key>" + QByteArray(key) + "</key><string>" + xmlText(value) + "</string>";
        };
        const QByteArray list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                "<key>Crop Mode</key><integer>3</integer>" +
                                entry("Scanned Settings", settings) +
                                "<key>Book Image Info</key><array><dict>" +
                                entry("Result File Path", result) + entry("Preview Image Path", thumb) +
                                entry("Book Model Info", model) + entry("Original Image Path", raw) +
                                "</dict></array></dict></plist>\n";
        if (!writeBytes(results + QStringLiteral("/raw/%1.plist").arg(n), list)) return false;
    }
    return true;
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"send-info", "Send-info archive.", "file"},
                       {"home-pid", "Process id of the home application.", "pid"},
                       {"exit-when", "Stay until this file exists.", "file"},
                       {"bad-result", "Write a result record that is no property list."}});
    parser.parse(app.arguments()); // unknown arguments are the editor's own
    if (const QString record = qEnvironmentVariable("QV_FAKE_EDITOR_RECORD"); !record.isEmpty()) {
        QSaveFile out(record);
        if (!out.open(QIODevice::WriteOnly)) return 5;
        QStringList lines{QString::number(QCoreApplication::applicationPid())};
        lines << app.arguments().mid(1);
        out.write((lines.join(u'\n') + u'\n').toUtf8());
        if (!out.commit()) return 5;
    }
    const QString kind = qEnvironmentVariable("QV_FAKE_EDITOR_RESULT", QStringLiteral("content"));
    const QString hold =
        parser.isSet("exit-when") ? parser.value("exit-when") : qEnvironmentVariable("QV_FAKE_EDITOR_HOLD");
    const pid_t home = pid_t(parser.value("home-pid").toInt());
    if (!parser.isSet("send-info") && parser.isSet("home-pid")) return askForHelp(home) == 0 ? 0 : 6;
    QFile archive(parser.value("send-info"));
    if (!archive.open(QIODevice::ReadOnly)) return 2;
    const QVHSendInfoRef sendInfo = QVHSendInfo::unarchive(archive.readAll());
    if (!sendInfo || sendInfo->contents().empty()) return 3;
    if (kind == QLatin1String("none")) {
        // leaves nothing behind
    } else if (kind == QLatin1String("raw") || kind == QLatin1String("raw-empty")) {
        const QString raw = pathOfURL(sendInfo->tempResultsFolder()) + QStringLiteral("/raw");
        if (!QDir().mkpath(raw)) return 4;
        QFile entry(raw +
                    (kind == QLatin1String("raw") ? QStringLiteral("/1.plist") : QStringLiteral("/1.dat")));
        if (!entry.open(QIODevice::WriteOnly)) return 4;
        entry.write("<plist><dict/></plist>");
    } else if (kind == QLatin1String("book")) {
        if (!writeBookCorrection(pathOfURL(sendInfo->tempResultsFolder()),
                                 qEnvironmentVariable("QV_FAKE_EDITOR_PAGE")))
            return 4;
    } else if (parser.isSet("bad-result") || kind == QLatin1String("bad")) {
        ensureFolderExists(sendInfo->tempResultsFolder());
        QFile bad(pathOfURL(sendInfo->tempResultContentURL()));
        if (!bad.open(QIODevice::WriteOnly)) return 4;
        bad.write("<plist><dict><key>Contents");
    } else {
        ensureFolderExists(sendInfo->tempResultsFolder());
        if (!sendInfo->contents().front()->writeTo(sendInfo->tempResultContentURL())) return 4;
    }
    const int status = parser.isSet("home-pid") ? askForHelp(home) : 0;
    if (!hold.isEmpty())
        while (!QFile::exists(hold))
            QThread::msleep(20);
    return status == 0 ? 0 : 6;
}
