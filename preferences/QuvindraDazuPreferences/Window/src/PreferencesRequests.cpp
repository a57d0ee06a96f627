#include "qv/preferences/window/PreferencesRequests.h"

#include "qv/preferences/state/PreferencesTypes.h"
#include "qv/profiles/main/QVTaskController.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVLog/QVLog.h"
#include "qv/volumes/Volumes.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace qv::preferences::requests {

namespace {

using Callback = qv::redux::PromiseAction::Callback;
using qv::profiles::QVTaskController;

// The session of the last change started, kept to cancel it.
std::mutex sessionMutex;
QString rootChangeSessionID;
QString rawDataDelSessionID;

// The engine's answer to a long operation; its last progress stays shown a moment before the
// window closes.
qv::profiles::QVTaskController::MessageHandler resolveLater(const Callback& fulfilled) {
    // The reply thread waits: the store takes the answer after the last progress has been shown.
    return [fulfilled](const QVariantMap& reply) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        fulfilled(reply);
    };
}

qv::redux::ActionPtr promise(PreferencesMainActionTypes type, QVariant payload,
                             qv::redux::PromiseAction::PromiseFunction body) {
    return qv::redux::makeAction<qv::redux::PromiseAction>(
        qv::profiles::rawString(type), QString::fromLatin1(kPreferenceCommonKey), std::move(payload),
        QVariant(), false, std::move(body));
}

std::optional<qv::profiles::QVComSetting> currentCommon() {
    const auto store = qv::profiles::ProfileStore::shared();
    const auto state = store ? store->currentState() : std::nullopt;
    if (!state) return std::nullopt;
    const QVariant slice = state->value(QLatin1String(kPreferenceCommonKey));
    if (slice.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return qv::profiles::comSettingFrom(slice.toMap().value(QLatin1String(PREFERENCESINFO_KEY_COMMON)));
}

} // namespace

qv::profiles::QVFolder folderOf(const QString& path) {
    qv::profiles::QVFolder folder;
    folder.RootFolder = path;
    folder.RootFolderType = qv::volumes::isOnNetworkVolume(path.toStdString()) ? 1 : 0;
    return folder;
}

qv::redux::ActionPtr rootChangeCheck(const QString& rootFolder) {
    return promise(PreferencesMainActionTypes::rootChangeCheck, {},
                   [rootFolder](const Callback&, const Callback& fulfilled, const Callback& rejected) {
                       QVTaskController::shared().XPCRootChangeCheck(
                           rootFolder, [fulfilled](qint64 code) { fulfilled(code); },
                           [rejected](const auto& e) { rejected(e.code); });
                   });
}

qv::redux::ActionPtr rootChange(const QString& rootFolder, qint64 moveData, bool isHaveAccess,
                                bool bDelSyncFiles) {
    return promise(PreferencesMainActionTypes::rootChange, moveData,
                   [=](const Callback& pending, const Callback& fulfilled, const Callback& rejected) {
                       const QString session = QVTaskController::shared().XPCRootChange(
                           rootFolder, moveData, isHaveAccess, bDelSyncFiles, resolveLater(fulfilled),
                           [pending](const QVariantMap& progress) { pending(progress); },
                           [rejected](const auto& e) { rejected(e.code); });
                       std::lock_guard lock(sessionMutex);
                       rootChangeSessionID = session;
                   });
}

qv::redux::ActionPtr cancelRootChange() {
    return promise(PreferencesMainActionTypes::cancelRootChange, {},
                   [](const Callback&, const Callback&, const Callback& rejected) {
                       QString session;
                       {
                           std::lock_guard lock(sessionMutex);
                           session = rootChangeSessionID;
                       }
                       QVTaskController::shared().XPCRootChangeCancel(
                           session, [rejected](const auto& e) { rejected(e.code); });
                   });
}

qv::redux::ActionPtr rawDataDel() {
    return promise(PreferencesMainActionTypes::rawDataDel, {},
                   [](const Callback& pending, const Callback& fulfilled, const Callback& rejected) {
                       const QString session = QVTaskController::shared().XPCRawDataDel(
                           resolveLater(fulfilled),
                           [pending](const QVariantMap& progress) { pending(progress); },
                           [rejected](const auto& e) { rejected(e.code); });
                       std::lock_guard lock(sessionMutex);
                       rawDataDelSessionID = session;
                   });
}

qv::redux::ActionPtr cancelRawDataDel() {
    return promise(PreferencesMainActionTypes::cancelRawDataDel, {},
                   [](const Callback&, const Callback&, const Callback& rejected) {
                       QString session;
                       {
                           std::lock_guard lock(sessionMutex);
                           session = rawDataDelSessionID;
                       }
                       QVTaskController::shared().XPCRawDataDelCancel(
                           session, [rejected](const auto& e) { rejected(e.code); });
                   });
}

qv::redux::ActionPtr changeCommonData(const QString& keyName, const QVariant& value, qint64 updateProfile) {
    return promise(PreferencesMainActionTypes::changeCommonData, {},
                   [=](const Callback&, const Callback& fulfilled, const Callback& rejected) {
                       auto common = currentCommon();
                       if (!common) return rejected(qint64(-1));
                       common->setValue(value, keyName);
                       using namespace qv::profiles;
                       QVTaskController::shared().XPCEnvsettingSave(
                           *common, updateProfile, 0, 0, std::nullopt,
                           [=](const EnvsettingSaveResult& r) {
                               QVariant reply = qint64(0);
                               if (const auto* code = std::get_if<qint64>(&r)) {
                                   reply = *code;
                               } else if (const auto* p = std::get_if<EnvsettingSaveProfiles>(&r)) {
                                   QVariantMap m{
                                       {QStringLiteral("ERROR_CODE"), p->ERROR_CODE.value_or(0)},
                                       {QStringLiteral("Profiles"), QVariant::fromValue(p->Profiles)}};
                                   reply = m;
                               } else if (const auto* u = std::get_if<EnvsettingSaveUSB>(&r)) {
                                   reply = u->ERROR_CODE.value_or(0);
                               }
                               fulfilled(QVariantList{reply, keyName, value});
                           },
                           [rejected](const auto& e) { rejected(e.code); });
                   });
}

} // namespace qv::preferences::requests
