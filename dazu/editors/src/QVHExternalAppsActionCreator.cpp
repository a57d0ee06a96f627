/*
 * Turns the results an external editor left in a send-info's folder into redux actions that have
 * the registration engine save them. Each save method builds its register info at once and throws
 * if the input is unusable; the message itself is sent only when the returned action's async
 * function runs. The engine's reply then decides the outcome: on success the new content is merged
 * into the shared store, the caller is told and the temporary folder is removed. On failure the
 * caller gets an error code and the folder stays.
 */
#include "dazu/editors/QVHExternalAppsActionCreator.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVReduxKit/SharedStore.h"
#include "dazu/QVCommunicationClient.h"
#include "dazu/editors/QVHDazuExchange.h"
#include "dazu/state/FileActions.h"
#include "dazu/state/Models.h"
#include "qv/plist/QtPlist.h"

#include <cstdio>

using namespace qvh;

namespace qv::dazu {

namespace {

using Client = QVCommunicationClient;
using Send = QString (Client::*)(const QVariantMap&, Client::MessageHandler, Client::CommunicateError);

// The three saves differ only in the action type, the register info and the client method, which
// comes in as a member pointer. The lambdas hold sendInfo by shared reference, so it lives until
// the reply has been handled.
redux::ActionPtr makeAction(QVHExternalAppsActionType type, const QVHSendInfoRef& sendInfo,
                            const QVariantMap& registerInfo, Send send,
                            const QVHExternalAppsActionCreator::DidSave& didSave) {
    return std::make_shared<const redux::AsyncAction>(
        rawValue(type), QString(), QVariant(), QVariant(), false,
        [sendInfo, registerInfo, send, didSave](const redux::DispatchFunction&,
                                                const redux::AsyncAction::GetState&) {
            (qvCommunicateClient().*send)(
                registerInfo,
                [sendInfo, didSave](const QVariantMap& reply) {
                    const QVariant code = reply.value(QStringLiteral("ERROR_CODE"));
                    // A reply without a code is no answer: the caller still hears of it.
                    if (!qv::plist::variantIsInteger(code)) {
                        if (didSave) didSave(false, QVH_UI_OtherError);
                        return;
                    }
                    if (code.toLongLong() != 0) {
                        // The engine's own code goes to the caller as it is: a reply with
                        // ERROR_CODE 7 ends in didSave(false, 7).
                        if (didSave) didSave(false, int(code.toLongLong()));
                        return;
                    }
                    // The order matters: the store is updated before the caller hears of success,
                    // and the folder is removed last, so didSave can still read the results in it.
                    QVHExternalAppsActionCreator::mergeA3Results(reply);
                    if (didSave) didSave(true, 0);
                    QVHSendInfoEditing::cleanTmpSaveFolder(*sendInfo);
                },
                // Code 0 only says the message was handed over; the reply follows.
                [didSave](const QVXPCError& e) {
                    if (e.code != 0 && didSave) didSave(false, QVH_UI_OtherError);
                });
        });
}

// Never returns null: a result that can't be read becomes a loadContent error carrying the
// result's URL. The function name is passed in so that the error names the public method that was
// called.
QVHContentInfoRef loadResult(const QVHSendInfoRef& sendInfo, const char* function) {
    // Files the result names must lie in the send-info's folder or be ones handed out.
    QVHContentInfoRef result = sendInfo->readResultContent();
    if (!result)
        throw QVHExchangeDataError(QVHExchangeDataError::Kind::loadContent, sendInfo->tempResultContentURL(),
                                   QStringLiteral(__FILE__), QLatin1String(function), __LINE__);
    return result;
}

} // namespace

QString rawValue(QVHExternalAppsActionType t) {
    switch (t) {
    case QVHExternalAppsActionType::a3MergeSave:
        return QStringLiteral("##ActionType-A3Merge-Save##");
    case QVHExternalAppsActionType::jpegCollectionEditSave:
        return QStringLiteral("##ActionType-JpegCollectionEdit-Save##");
    case QVHExternalAppsActionType::removeBackgroundSave:
        return QStringLiteral("##ActionType-RemoveBackground-Save##");
    }
    // Reached only by a value outside the enumerators; it gives a null string. With no default
    // case the compiler can warn when a new enumerator is left out.
    return {};
}

redux::ActionPtr QVHExternalAppsActionCreator::saveMergedResults(const QVHSendInfoRef& sendInfo,
                                                                 const WillStart& willStart,
                                                                 const DidSave& didSave) {
    // Runs before the result is read, so willStart has been called even when this method then
    // throws.
    if (willStart) willStart();
    const QVHContentInfoRef result = loadResult(sendInfo, "save(mergedResults:willStart:didSave:)");
    // Built here and not inside the action, so the action sends the result as it was at this
    // moment, even if the file changes before it runs.
    const QVariantMap info = QVHSendInfoEditing::makeRegisterInfo(*sendInfo, *result);
    return makeAction(QVHExternalAppsActionType::a3MergeSave, sendInfo, info, &Client::saveA3Merge, didSave);
}

redux::ActionPtr QVHExternalAppsActionCreator::saveJpegCollectionEditResults(const QVHSendInfoRef& sendInfo,
                                                                             const WillStart& willStart,
                                                                             const DidSave& didSave) {
    if (willStart) willStart();
    const QVHContentInfoRef result =
        loadResult(sendInfo, "save(jpegCollectionEditResults:willStart:didSave:)");
    const QVariantMap info = QVHSendInfoEditing::makeJpegCollectionEditRegisterInfo(*sendInfo, *result);
    return makeAction(QVHExternalAppsActionType::jpegCollectionEditSave, sendInfo, info,
                      &Client::saveEditJpegCollection, didSave);
}

redux::ActionPtr QVHExternalAppsActionCreator::saveRemoveNewsBackgroundResults(const QVHSendInfoRef& sendInfo,
                                                                               const WillStart& willStart,
                                                                               const DidSave& didSave) {
    if (willStart) willStart();
    // The info below is taken from the first content, so an empty list must be refused before
    // front() is called.
    if (sendInfo->contents().empty())
        throw QVHExchangeDataError(QVHExchangeDataError::Kind::notSupportContents,
                                   QStringLiteral("no content"), QStringLiteral(__FILE__),
                                   QStringLiteral("save(removeNewsBackgroundResults:willStart:didSave:)"),
                                   __LINE__);
    const QVHContentInfoRef& first = sendInfo->contents().front();
    // Unlike the other two saves, this one doesn't read the result content; it names the results
    // folder as WorkingPath and identifies only the first content.
    const QVariantMap info{{QStringLiteral("Title"), first->title()},
                           {QStringLiteral("ContentType"), int(first->contentType())},
                           {QStringLiteral("WorkingPath"), pathOfURL(sendInfo->tempResultsFolder())},
                           {QStringLiteral("ContentID"), first->contentId()}};
    return makeAction(QVHExternalAppsActionType::removeBackgroundSave, sendInfo, info,
                      &Client::saveRemoveBackground, didSave);
}

// Runs for each of the three saves, not just the A3 merge. A reply without a list of dictionaries
// in OldContents or a dictionary in NewContent is ignored, and the save still counts as
// successful.
void QVHExternalAppsActionCreator::mergeA3Results(const QVariant& reply) {
    if (reply.typeId() != QMetaType::QVariantMap) return;
    const QVariantMap m = reply.toMap();
    const auto old = asListOfDictionaries(m.value(QStringLiteral("OldContents")));
    const QVariant fresh = m.value(QStringLiteral("NewContent"));
    if (!old || fresh.typeId() != QMetaType::QVariantMap) return;
    // Collects the ids under NewContent, Content, inserted. For inserted = [{objectId: "o9"}] the
    // list is ["o9"]; entries whose objectId is not a string are passed over, and with no ids
    // nothing is posted.
    QStringList ids;
    const QVariant content = fresh.toMap().value(QStringLiteral("Content"));
    if (content.typeId() == QMetaType::QVariantMap)
        if (const auto inserted = asListOfDictionaries(content.toMap().value(QStringLiteral("inserted"))))
            for (const QVariant& c : *inserted)
                if (const QVariant id = c.toMap().value(QStringLiteral("objectId"));
                    id.typeId() == QMetaType::QString)
                    ids << id.toString();
    if (!ids.isEmpty())
        NotificationCenter::defaultCenter().post(QStringLiteral("scanfilesSetToSave"), nullptr,
                                                 {{QStringLiteral("object"), ids}});
    if (auto store = redux::QVStore::shared()) {
        QVariantList contents = *old;
        // The new content is appended as one element behind the old ones, so one old entry gives a
        // list of two.
        contents << fresh;
        try {
            // Exceptions must not leave this function: makeAction still has to call didSave and
            // remove the folder after it returns.
            store->dispatch(QVFileActionCreator::registerWithUpdateFolder(contents, false));
        } catch (...) {
            std::fprintf(stdout, "Failed to dispatch!\n");
        }
    }
}

} // namespace qv::dazu
