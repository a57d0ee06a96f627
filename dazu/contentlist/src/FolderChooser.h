#pragma once

// The folder chooser of the save and export commands: a window-modal, directories-only file dialog
// on `window` with `prompt` on its accept button; `done` gets the chosen folder, or none.

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace qv::dazu {

void chooseFolderOnSheet(QWidget* window, const QString& prompt,
                         std::function<void(std::optional<QString>)> done);

} // namespace qv::dazu
