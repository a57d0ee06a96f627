#pragma once

// The daemon's modal alerts and help addresses. An alert brings the daemon forward for its time,
// never opens over another one (window type 10 while one is open) and returns the daemon to the
// background afterwards. What is shown goes through a presenter, which tests replace.

#include <QString>
#include <QStringList>

#include <functional>

namespace qv::resident {

struct AlertRequest {
    QString title;
    QString text;
    QStringList buttons; // first = default
    bool critical = true;
    QString helpTopic; // not empty: a Help button opens the topic's page and keeps the alert open
};

// Shows the alert modally; the index of the button chosen.
using AlertPresenter = std::function<int(const AlertRequest&)>;
// Replaces the presenter (nullptr restores the message-box one).
void setAlertPresenter(AlertPresenter presenter);

// The localised text of a key of the daemon's string table (the key itself when missing).
QString localizedString(const QString& key);
// Fills the %1, %2 ... of a localised format; a text without them (a key shown as itself) stays.
QString fillLocalizedFormat(const QString& format, const QStringList& args);

void MsgAlert(const QString& title, const QString& text, int64_t code);
void MsgAlertWithErrCode(const QString& title, const QString& format, int64_t value);
void MsgNotify(const QString& title, const QString& message);
// 1 for OK, 0 for Cancel; 1 without showing while another alert is open.
int MsgNotifyOKOrCancel(const QString& title, const QString& message);
int MsgNotifyYESOrNO(const QString& message, const QString& informative);
// A critical-style alert with the given buttons (the first is the default): the index chosen, -1
// when another alert is open.
int MsgNotifyWithButtons(const QString& message, const QStringList& buttons);

// Alerts with a Help button for a help topic: the index of the button chosen (MsgNotifyHasHelp), 1
// for OK or Yes and 0 for Cancel or No.
int MsgNotifyHasHelp(const QString& title, const QString& context, const QString& helpTopic);
int MsgNotifyOKOrCancelWithHelp(const QString& title, const QString& context, const QString& helpTopic);
int MsgNotifyYESOrNOWithHelp(const QString& title, const QString& context, const QString& helpTopic,
                             bool critical);

// Opens the page of a help topic in the default browser, for the scanner last connected; 0 (a
// failure is logged). The second text is not used.
int LocateHelpPage(const QString& topic, const QString& unused = QString());
// Where help pages open and which scanner they are for (tests replace the opener; the device type
// is -1 when no scanner was connected).
void setHelpPageOpener(std::function<bool(const QString& url)> opener);
void setHelpDeviceType(std::function<int()> lastDeviceType);

// The model name for help addresses of a hardware type.
QString helpModelName(int hardwareType);
// The help address of a topic; `lastDeviceType` < 0 when no scanner was connected.
QString getHelpURL(const QString& topic, int lastDeviceType);

} // namespace qv::resident
