#pragma once

// The alerts of the profile windows' forms by message group and raw value, shown as sheets on a
// window through the profile message presenter. The answer is 1000 for the first button.

#include <QString>
#include <QVariantList>

#include <functional>

class QWidget;

namespace qv::profiles::settingform {

inline constexpr int kFirstButton = 1000;
using AlertReply = std::function<void(int)>;
// The help button of a message: its help topic and anchor.
using HelpReply = std::function<void(const QString& topic, const QString& detailId)>;

// Nothing is shown (and false returned) for a raw value the group has no message for.
bool showSettingErrorAlert(QWidget* window, qint64 raw, const QVariantList& arguments, AlertReply reply);
// `help` answers the message's help button (none: the presenter's default).
bool showUIErrorAlert(QWidget* window, qint64 raw, const QVariantList& arguments, AlertReply reply,
                      HelpReply help = {});
bool showCloudCommunicationAlert(QWidget* window, qint64 raw, AlertReply reply);
bool showEnvErrorAlert(QWidget* window, qint64 raw, const QVariantList& arguments, AlertReply reply);
bool showManagerErrorAlert(QWidget* window, qint64 raw, AlertReply reply);
// The message that a newer version of the suite is needed, which offers the online updater.
void showVersionAlert(QWidget* window);
// The same with `linkView` shown below the text; the caller keeps the view.
bool showUIErrorAlertWithLinkView(QWidget* window, qint64 raw, QWidget* linkView, AlertReply reply,
                                  const QVariantList& arguments = {});
// Starts the online updater; a missing or failing updater is told in a message.
void launchOnlineUpdater();
// A one-button warning with the text of `key` and an empty title.
void showPlainAlert(QWidget* window, const char* key);
// The profile state read again from the daemon, then the preferences window opened on `item`.
void openPreferencesOnItem(qint64 item, bool fromMenu);
// A warning sheet of a ready-made text with one OK button; `reply` when it ends.
void showTextAlert(QWidget* window, const QString& text, AlertReply reply);

} // namespace qv::profiles::settingform
