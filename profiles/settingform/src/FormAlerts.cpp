/*
 * Shows warning alerts for the setting form and sends the preferences window to an item. The
 * functions that take a raw number pass through one template, which checks the number against the
 * enum of its error family and hands the result to QVProfileMessage together with the caller's
 * reply. A number outside that enum gives false, no alert and no reply. The remaining functions
 * forward text or a request directly, and openPreferencesOnItem works through the store instead.
 */
#include "qv/profiles/settingform/FormAlerts.h"

#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/main/QVProfileMessage.h"
#include "qv/profiles/store/ProfileActionCreator.h"
#include "qv/profiles/store/ProfileCommonTypes.h"
#include "qv/profiles/store/ProfileStore.h"

namespace qv::profiles::settingform {

namespace {
// The template argument alone says which family raw belongs to. A true result means that
// showMessage was called; the user's answer travels through reply.
template <class Code>
bool show(QWidget* window, qint64 raw, const QVariantList& arguments, AlertReply reply, HelpReply help = {},
          QWidget* linkView = nullptr) {
    const auto code = QVProfileError::codeFromRaw<Code>(raw);
    if (!code) return false;
    QVProfileError e;
    e.value = *code;
    QVProfileMessage::AlertDelegate delegate;
    // The wrapper is built only around a real help callback, because a lambda holding an empty one
    // would make the delegate look set and then fail when called.
    if (help)
        delegate = [help = std::move(help)](const QVAlert& alert) { help(alert.topic, alert.detailId); };
    QVProfileMessage::showMessage(
        window, e, arguments, QVProfileMessage::AlertStyle::Warning, reply ? std::move(reply) : [](int) {},
        linkView, std::move(delegate));
    return true;
}
} // namespace

bool showSettingErrorAlert(QWidget* window, qint64 raw, const QVariantList& arguments, AlertReply reply) {
    return show<QVProfileError::QVSettingErrorCode>(window, raw, arguments, std::move(reply));
}
bool showUIErrorAlert(QWidget* window, qint64 raw, const QVariantList& arguments, AlertReply reply,
                      HelpReply help) {
    return show<QVProfileError::QVUIErrorCode>(window, raw, arguments, std::move(reply), std::move(help));
}
bool showUIErrorAlertWithLinkView(QWidget* window, qint64 raw, QWidget* linkView, AlertReply reply,
                                  const QVariantList& arguments) {
    // The empty braces fill the help parameter, so that linkView lands in the last one.
    return show<QVProfileError::QVUIErrorCode>(window, raw, arguments, std::move(reply), {}, linkView);
}
bool showEnvErrorAlert(QWidget* window, qint64 raw, const QVariantList& arguments, AlertReply reply) {
    return show<QVProfileError::QVEnvErrorCode>(window, raw, arguments, std::move(reply));
}
bool showCloudCommunicationAlert(QWidget* window, qint64 raw, AlertReply reply) {
    return show<QVProfileError::QVCloudCommunicationErrorCode>(window, raw, {}, std::move(reply));
}
bool showManagerErrorAlert(QWidget* window, qint64 raw, AlertReply reply) {
    return show<QVProfileError::QVManagerErrorCode>(window, raw, {}, std::move(reply));
}
void showVersionAlert(QWidget* window) {
    QVProfileMessage::showVersionMessage(window);
}
void launchOnlineUpdater() {
    QVProfileMessage::launchOnlineUpdateApplication();
}
void showPlainAlert(QWidget* window, const char* key) {
    QVProfileMessage::showAlertSheetMessage(localizedString(key), QVProfileMessage::AlertStyle::Warning, {},
                                            window, [](int) {});
}

void showTextAlert(QWidget* window, const QString& text, AlertReply reply) {
    QVProfileMessage::showAlertSheetMessage(
        text, QVProfileMessage::AlertStyle::Warning, {}, window, reply ? std::move(reply) : [](int) {});
}

void openPreferencesOnItem(qint64 item, bool fromMenu) {
    const auto store = ProfileStore::shared();
    if (!store) return;
    // Order matters to the payload: Init goes out first under the common key with no data, then
    // PreferencesInit carries the item and the menu flag.
    for (const char* type : {ProfileActionType::Init, ProfileActionType::PreferencesInit}) {
        try {
            const bool prefs = QLatin1String(type) == QLatin1String(ProfileActionType::PreferencesInit);
            store->dispatch(qv::redux::makeAction<qv::redux::BaseAction>(
                QString::fromLatin1(type),
                prefs ? QStringLiteral("PreferenceCommon") : QString::fromLatin1(kProfileCommonKey),
                prefs ? QVariant(QVariantMap{{"selectItem", item}, {"fromMenu", fromMenu}}) : QVariant()));
        } catch (...) {
            // Dropped; the second is still made.
        }
    }
}

} // namespace qv::profiles::settingform
