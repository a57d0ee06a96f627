#pragma once

// What the page-editor commands and their result savers share: the main-thread hop, texts, the
// alert of an error code and the two-button question.

#include "dazu/state/Models.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace qv::dazu {

// Runs `work` on the main thread: at once there, queued from any other thread.
void onMainThread(std::function<void()> work);
// The localised text of a string-table key.
QString editorText(const char* key);
// Shows the alert of a task error code as a sheet on the main window (informational), with the
// given buttons and one recovery per button.
void showCommonMessage(int code, const QStringList& titles, const QList<RecoveryAttempter>& recoveries);
// Asks on a sheet of `window` (application-modal without one); `answered` gets whether the first
// button was pressed.
void askOnSheet(QWidget* window, const char* messageKey, const char* firstButtonKey,
                const char* secondButtonKey, std::function<void(bool first)> answered);

} // namespace qv::dazu
