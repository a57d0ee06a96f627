/*
 * Turns a message group and a raw number into a typed profile error and hands it to the presenter
 * as a warning on the given window. The group picks the code type to try, and a number unknown to
 * that type ends the call before anything is shown. The two fixed alerts go to the presenter
 * without that lookup.
 */
#include "ExpImpMessages.h"

#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/main/QVProfileMessage.h"

namespace qv::profiles::exportimport::messages {

namespace {
template <class Code> std::optional<QVProfileError> errorOf(qint64 raw) {
    if (const auto code = QVProfileError::codeFromRaw<Code>(raw)) return QVProfileError{*code};
    return std::nullopt;
}
} // namespace

void show(QWidget* window, Group group, qint64 raw, const QVariantList& arguments,
          std::function<void(int)> done, QWidget* linkView, std::function<void()> onHelp) {
    std::optional<QVProfileError> error;
    switch (group) {
    case Group::Setting:
        error = errorOf<QVProfileError::QVSettingErrorCode>(raw);
        break;
    case Group::UI:
        error = errorOf<QVProfileError::QVUIErrorCode>(raw);
        break;
    case Group::Manager:
        error = errorOf<QVProfileError::QVManagerErrorCode>(raw);
        break;
    case Group::CloudCommunication:
        error = errorOf<QVProfileError::QVCloudCommunicationErrorCode>(raw);
        break;
    }
    // `error` is also empty when the group matched no case; `done` is not called on this path.
    if (!error) return;
    QVProfileMessage::AlertDelegate help;
    // An empty `onHelp` leaves `help` empty too, instead of wrapping a function that cannot be
    // called.
    if (onHelp) help = [onHelp](const QVAlert&) { onHelp(); };
    QVProfileMessage::showMessage(
        window, *error, arguments, QVProfileMessage::AlertStyle::Warning, done ? std::move(done) : [](int) {},
        linkView, help);
}

void showVersion(QWidget* window) {
    QVProfileMessage::showVersionMessage(window);
}

void showCommunicationFailure(QWidget* window) {
    QVProfileMessage::showAlertSheetMessage(localizedString("IDS_MSG_CLOUD_COMMUNICATION_FAILED"),
                                            QVProfileMessage::AlertStyle::Warning, QString(), window, {});
}

} // namespace qv::profiles::exportimport::messages
