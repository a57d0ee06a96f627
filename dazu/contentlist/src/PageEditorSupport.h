#pragma once

// What the page-editor commands and their result savers share: the main-thread hop, texts, the
// alert of an error code and the two-button question.

#include "dazu/state/Models.h"

#include "QVHExchangeData/QVHExchangeDataError.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace qv::dazu {

// Runs `work` on the main thread: at once there, queued from any other thread.
void onMainThread(std::function<void()> work);
// The localised text of a string-table key.
QString editorText(const char* key);
// Shows the alert of a task error code as a sheet on the main window (informational), with the
// given buttons and one recovery per button.
void showCommonMessage(int code, const QStringList& titles, const QList<RecoveryAttempter>& recoveries);
// The codes a command or saver shows for an exchange error: missing files are code 70 (and, where
// `inaccessibleIsFileAccess`, unreadable ones too) and a missing program `appNotExistsCode`, both
// without buttons; anything else `otherCode`, with an OK button where `otherHasOK`.
struct ExchangeFailureCodes {
    int otherCode;
    bool otherHasOK;
    int appNotExistsCode;
    bool inaccessibleIsFileAccess;
};
// Shows the alert of the error's kind (none: any other error) on the main thread.
void showExchangeFailure(const ExchangeFailureCodes& codes, std::optional<QVHExchangeDataError::Kind> kind);
// Asks on a sheet of `window` (application-modal without one); `answered` gets whether the first
// button was pressed.
void askOnSheet(QWidget* window, const char* messageKey, const char* firstButtonKey,
                const char* secondButtonKey, std::function<void(bool first)> answered);

} // namespace qv::dazu
