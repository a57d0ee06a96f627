#pragma once
// The sidebar's informational messages, shown on the main window through the store's Error slice.

#include "dazu/state/Models.h"

#include <QString>

namespace qv::dazu::sidebarmessages {

// The message `text` with the one button `okTitle`, whose action (when given) runs on OK; logged
// under `textKey` when there is no store to show it.
void dispatchMessage(const char* textKey, const QString& text, const QString& okTitle,
                     const RecoveryAttempter& onOK = {});

} // namespace qv::dazu::sidebarmessages
