#pragma once

// The small dialog in which the user chooses any installed application (desktop entries only) to
// open a content with: the message above the list, the applications by name with their icons, and
// a confirm button enabled once one is chosen. GUI thread only.

#include <QDialog>

#include <functional>
#include <optional>

class QListWidget;
class QPushButton;

namespace qv::dazu {

class QVHApplicationChooser : public QDialog {
    Q_OBJECT
public:
    QVHApplicationChooser(const QString& message, const QString& prompt, QWidget* parent = nullptr);

    // The chosen application's desktop entry file; none while nothing is chosen.
    std::optional<QString> chosenDesktopFile() const;
    QListWidget* list() const { return list_; }
    QPushButton* openButton() const { return open_; }

    // Shows the chooser as a sheet of `window`; `done` gets the chosen entry file, or nothing when
    // the chooser was cancelled.
    static void showSheet(QWidget* window, const QString& message, const QString& prompt,
                          std::function<void(std::optional<QString>)> done);

private:
    QListWidget* list_ = nullptr;
    QPushButton* open_ = nullptr;
};

} // namespace qv::dazu
