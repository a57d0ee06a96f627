#pragma once

// The quick menu's messages: one table from message code to texts and buttons, the modal and the
// sheet panel, and the switch that takes the main window away from the user and gives it back.

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class QWidget;

namespace qv::quickmenu {

extern unsigned char g_mouseAction;
extern unsigned char g_isMsgShowed;
extern QWidget* g_mainWindow;
extern QWidget* g_viewCover;

// The text of a key in the quick menu's string table; empty (and the key logged once) when the table
// lacks it.
QString qmLocalString(const QString& key);
// The quick menu's string table in `folder`; when it is missing or damaged, that is logged and the
// English table built into the program is used.
QVariantMap loadStringTable(const QString& folder);

// Responses of the panels: the first button is 1000, the second 1001, the third 1002.
inline constexpr int kFirstButton = 1000;

// Shows the message of `code`: its response, 0 for code 0 and -1 for a code without a message.
int showErrMsg(unsigned code);
// The modal panel: title, buttons (keys, up to three) and the formatted text. `escape` gives the
// Escape key to "NO_BUTTON" when there is no "CANCEL_BUTTON".
int QVShowAlertPanel(bool escape, const QString& titleKey, const QStringList& buttonKeys,
                     const QString& formatKey, const QStringList& arguments = {});
// The critical panel as a sheet of `window`; `done` gets the response.
void QVShowCriticalAlertPanelAsync(QWidget* window, const QString& titleKey, const QStringList& buttonKeys,
                                   const QString& formatKey, const QStringList& arguments,
                                   std::function<void(int)> done);
// Enables or disables the main window for the user (a cover over it swallows the mouse).
void setEnable(bool enable);

// "%@" places filled in order.
QString formatMessage(const QString& format, const QStringList& arguments);

} // namespace qv::quickmenu
