// The earlier-library viewer, started by the home application's "remove newspaper background"
// command for one stored content:
//
//   ArchiveBrowser -FromQuvindraDazu --send-info <archive>
//
// It shows the content's stored pages, erases the grey background of the selected ones, and on Save
// and Quit writes them into the hand-over's results folder, from which the home application stores
// them once the viewer has ended.

#include "ArchiveBrowserWindow.h"
#include "HandOver.h"

#include "qv/Paths.h"

#include <QApplication>
#include <QMessageBox>

using namespace qv::archivebrowser;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ArchiveBrowser"));
    const QStringList arguments = QApplication::arguments();
    std::optional<HandOver> handOver;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--send-info"));
        at > 0 && at + 1 < arguments.size())
        handOver = readHandOver(arguments.at(at + 1));
    if (!handOver) {
        QMessageBox::critical(nullptr, QObject::tr("Remove Newspaper Background"),
                              QObject::tr("This program can be opened only from Quvindra Home."));
        return 1;
    }
    OVDataController data(QString::fromStdString(qv::paths::cacheHome()) + QStringLiteral("/ArchiveBrowser"));
    const int32_t code = data.loadPlists(OVDataController::plistsInFolder(handOver->contentFolder),
                                         LauncherKind::HomeApplication, handOver->contentFolder);
    if (code != 0) {
        QMessageBox::critical(nullptr, QObject::tr("Remove Newspaper Background"),
                              QObject::tr("The pages of this content cannot be opened (code %1).").arg(code));
        return 1;
    }
    if (data.isAllMonochrome()) {
        QMessageBox::critical(
            nullptr, QObject::tr("Remove Newspaper Background"),
            QObject::tr("Every page is black and white, so there is no background to erase."));
        return 1;
    }
    if (data.isExistTextInfo() &&
        QMessageBox::question(
            nullptr, QObject::tr("The pages hold text that erasing the background removes."),
            QObject::tr("The text of the pages can no longer be searched or copied after their "
                        "background is erased. Do you want to go on?")) != QMessageBox::Yes)
        return 1;
    ArchiveBrowserWindow window(data, handOver->resultsFolder);
    window.show();
    const int status = app.exec();
    data.cleanupBeforeTerminate();
    return status;
}
