#include "FolderChooser.h"

#include <QDir>
#include <QFileDialog>

namespace qv::dazu {

void chooseFolderOnSheet(QWidget* window, const QString& prompt,
                         std::function<void(std::optional<QString>)> done) {
    auto* dialog = new QFileDialog(window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setLabelText(QFileDialog::Accept, prompt);
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        const QStringList chosen = dialog->selectedFiles();
        if (result != QDialog::Accepted || chosen.isEmpty()) return done(std::nullopt);
        done(QDir::cleanPath(chosen.first()));
    });
    dialog->open();
}

} // namespace qv::dazu
