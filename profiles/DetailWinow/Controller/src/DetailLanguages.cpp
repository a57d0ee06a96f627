/*
 * Gives a language button its action for further languages, built from three callbacks: a test
 * whether the online updater is installed, the launch of that updater, and a warning message.
 */
#include "qv/profiles/detail/DetailLanguages.h"

#include "qv/profiles/PopupFillers.h"
#include "qv/profiles/main/QVProfileMessage.h"

namespace qv::profiles {

void addDetailOtherLanguages(QWidget* button) {
    addOtherLanguagesAction(
        button, OtherLanguagesActions{[] { return QVProfileMessage::isOnlineUpdaterInstalled(); },
                                      [] { QVProfileMessage::launchOnlineUpdateApplication(); },
                                      [](QWidget* window, qint64) {
                                          // The warning carries the online error code alone and
                                          // ignores the number passed in. Its answer callback is
                                          // empty, since nothing here depends on how the user
                                          // dismisses it.
                                          QVProfileError e;
                                          e.value = QVProfileError::QVEnvErrorCode::onlineError;
                                          QVProfileMessage::showMessage(window, e, {},
                                                                        QVProfileMessage::AlertStyle::Warning,
                                                                        [](int) {});
                                      }});
}

} // namespace qv::profiles
