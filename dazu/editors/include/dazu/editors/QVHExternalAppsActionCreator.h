#pragma once

// The state-store actions that save an editor's result through the registration engine: the
// page-merge result, the JPEG-collection edit and the background removal. Each sends its register
// dictionary when the store runs it; on the engine's success it applies the reply to the main
// window's state, tells the caller and removes the send-info's temporary save folder.

#include "QVHExchangeData/QVHSendInfo.h"
#include "QVReduxKit/Action.h"

#include <QString>
#include <QVariant>

#include <functional>

namespace qv::dazu {

enum class QVHExternalAppsActionType { a3MergeSave, jpegCollectionEditSave, removeBackgroundSave };
QString rawValue(QVHExternalAppsActionType t);

struct QVHExternalAppsActionCreator {
    using WillStart = std::function<void()>;
    // (success, error code): the engine's code, or 61 when the message did not reach it.
    using DidSave = std::function<void(bool, int)>;

    // Each throws QVHExchangeDataError before making an action (willStart has run by then).
    static redux::ActionPtr saveMergedResults(const QVHSendInfoRef& sendInfo, const WillStart& willStart,
                                              const DidSave& didSave);
    static redux::ActionPtr saveJpegCollectionEditResults(const QVHSendInfoRef& sendInfo,
                                                          const WillStart& willStart, const DidSave& didSave);
    static redux::ActionPtr saveRemoveNewsBackgroundResults(const QVHSendInfoRef& sendInfo,
                                                            const WillStart& willStart,
                                                            const DidSave& didSave);
    static void mergeA3Results(const QVariant& reply);
};

} // namespace qv::dazu
