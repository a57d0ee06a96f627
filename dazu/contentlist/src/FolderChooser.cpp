/*
 * Asks for a folder without blocking: the call returns once the dialog is open, and the answer
 * reaches `done` later, so whatever `done` captures must still be alive then.
 */
#include "FolderChooser.h"

#include "dazu/common/Routes/MainWindowQueries.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace qv::dazu {

void chooseFolderOnSheet(QWidget* window, const QString& prompt,
                         std::function<void(std::optional<QString>)> done) {
    auto* dialog = new QFileDialog(window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setLabelText(QFileDialog::Accept, prompt);
    // A panel of the application, opened where the user keeps documents, not where it was started.
    dialog->setWindowTitle(routesLocalizer()(QStringLiteral("IDS_Default_Window_Name")));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    dialog->setDirectory(QDir(documents).exists() ? documents : QDir::homePath());
    dialog->setWindowModality(Qt::WindowModal);
    // finished comes for both accepting and cancelling, so either way `done` gets an answer. The
    // path is normalised first: /a/b/../c arrives as /a/c.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        const QStringList chosen = dialog->selectedFiles();
        if (result != QDialog::Accepted || chosen.isEmpty()) return done(std::nullopt);
        done(QDir::cleanPath(chosen.first()));
    });
    dialog->open();
}

} // namespace qv::dazu
