/*
 * Shows modal alerts and opens help pages for the rest of the daemon. The Msg functions build a
 * request and hand it to runAlert, which marks the controller as showing an alert, calls the
 * installed presenter or the Qt message box, and puts the controller's state back. The two-way
 * questions then reduce the button index to 1 or 0. Help takes its own path: an address is built
 * from localised parts, topic and scanner model, then opened. The replaceable callbacks are
 * guarded by mutexes but called outside the locks.
 */
#include "Alerts.h"

#include "QVUIController.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"
#include "qv/strings/LocalizedString.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include <mutex>

namespace qv::resident {

namespace {

constexpr int kWindowTypeAlert = 10;

std::mutex g_presenterMutex;
AlertPresenter g_presenter;

int messageBoxPresenter(const AlertRequest& request) {
    // A QMessageBox needs a QApplication. Without one the text is only logged and 0 is returned,
    // which callers read as the first button, so OK or Yes.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QVLOG_WARN("alert not shown (no display): %s", qUtf8Printable(request.text));
        return 0;
    }
    QMessageBox box(request.critical ? QMessageBox::Critical : QMessageBox::Information, request.title,
                    request.text);
    box.setTextInteractionFlags(Qt::NoTextInteraction);
    // Kept in the request's order, because the position in this vector becomes the returned index.
    // All these buttons share AcceptRole, so the role could not tell them apart.
    std::vector<QPushButton*> buttons;
    for (const QString& b : request.buttons)
        buttons.push_back(box.addButton(b, QMessageBox::AcceptRole));
    if (!buttons.empty()) box.setDefaultButton(buttons.front());
    QPushButton* help = request.helpTopic.isEmpty() ? nullptr : box.addButton(QMessageBox::Help);
    // A click on Help ends exec() like any other button, so the same box is run again until
    // another choice is made.
    do {
        box.exec();
        // Help is handled and the alert stays until one of its own buttons is chosen.
        if (help && box.clickedButton() == help) LocateHelpPage(request.helpTopic);
    } while (help && box.clickedButton() == help);
    for (size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i]) return int(i);
    // Reached when the clicked button is not in the vector, as with an empty button list.
    return 0;
}

// Runs the alert with the window-type guard; -1 when another alert is open.
int runAlert(const AlertRequest& request) {
    QVUIController* ui = g_pUIController;
    // The earlier type is kept so that a window of another type that was already open gets its
    // number back after the alert.
    const int previous = ui ? ui->m_iWindowType.load() : 0;
    if (previous == kWindowTypeAlert) return -1;
    if (ui) ui->m_iWindowType = kWindowTypeAlert;
    // An alert waits for the user; while it is open the scanner's button waits too.
    QVLOG_NOTICE("an alert is shown: %s", qUtf8Printable(request.text.left(200)));
    // The flag returns to true only if it was true before, so a daemon that was already in the
    // foreground stays there.
    const bool wasBackground = ui ? ui->m_bIsAppBackground : true;
    if (ui) ui->m_bIsAppBackground = false;
    AlertPresenter presenter;
    {
        // The presenter is copied under the lock and called after it is released. Otherwise
        // setAlertPresenter would block for as long as the user leaves the alert open.
        std::lock_guard lock(g_presenterMutex);
        presenter = g_presenter;
    }
    const int chosen = presenter ? presenter(request) : messageBoxPresenter(request);
    if (ui) {
        ui->m_iWindowType = previous;
        if (wasBackground) ui->m_bIsAppBackground = true;
    }
    return chosen;
}

} // namespace

// An alert already open goes on with the copy it took; the change applies from the next one.
void setAlertPresenter(AlertPresenter presenter) {
    std::lock_guard lock(g_presenterMutex);
    g_presenter = std::move(presenter);
}

// Markers count from 1 and are replaced wherever they occur; an argument without a marker is
// dropped. "%1 of %2" with {"3", "10"} becomes "3 of 10".
QString fillLocalizedFormat(const QString& format, const QStringList& args) {
    QString text = format;
    for (int i = 0; i < args.size(); ++i) {
        const QString marker = QStringLiteral("%") + QString::number(i + 1);
        if (text.contains(marker)) text.replace(marker, args[i]);
    }
    return text;
}

QString localizedString(const QString& key) {
    return qv::strings::localizedString(key);
}

void MsgAlert(const QString& title, const QString& text, int64_t code) {
    QString message = text;
    // Only the low 16 bits decide whether a code is shown, but the low 32 bits are printed, in
    // hexadecimal without a prefix: 0x20000 adds nothing, 0x20005 adds "Error Code: 20005".
    if ((code & 0xFFFF) != 0)
        message += QStringLiteral("\nError Code: %1").arg(qulonglong(uint32_t(code)), 0, 16);
    runAlert(AlertRequest{title, message, {QStringLiteral("OK")}, false, QString()});
}

void MsgAlertWithErrCode(const QString& title, const QString& format, int64_t value) {
    // An empty title or format shows no alert at all, only a log line.
    if (title.isEmpty() || format.isEmpty()) {
        QVLOG_WARN("MsgAlertWithErrCode title or context is NULL");
        return;
    }
    // A format without a placeholder still shows the value: with 5, "Failed %1" gives "Failed 5"
    // and "Failed" gives "Failed (5)".
    const QString text =
        format.contains(u'%') ? format.arg(value) : format + QStringLiteral(" (%1)").arg(value);
    runAlert(AlertRequest{title, text, {QStringLiteral("OK")}, false, QString()});
}

// The title parameter is ignored and the alert gets an empty one.
void MsgNotify(const QString&, const QString& message) {
    runAlert(AlertRequest{
        QString(), message, {localizedString(QStringLiteral("SheetWindowOkText"))}, true, QString()});
}

int MsgNotifyOKOrCancel(const QString&, const QString& message) {
    const int chosen = runAlert(AlertRequest{QString(),
                                             message,
                                             {localizedString(QStringLiteral("SheetWindowOkText")),
                                              localizedString(QStringLiteral("SheetWindowCancelText"))},
                                             true,
                                             QString()});
    // Index 0 (OK) and -1 (not shown) both give 1; index 1 (Cancel) gives 0.
    return chosen <= 0 ? 1 : 0;
}

// The informative text travels in the request's title field, the message in its text field.
int MsgNotifyYESOrNO(const QString& message, const QString& informative) {
    const int chosen = runAlert(AlertRequest{informative,
                                             message,
                                             {localizedString(QStringLiteral("SheetWindowYesText")),
                                              localizedString(QStringLiteral("SheetWindowNoText"))},
                                             true,
                                             QString()});
    return chosen <= 0 ? 1 : 0;
}

int MsgNotifyHasHelp(const QString& title, const QString& context, const QString& helpTopic) {
    // The index is passed on unreduced, so the caller can see -1 when the alert was not shown.
    return runAlert(AlertRequest{
        title, context, {localizedString(QStringLiteral("SheetWindowOkText"))}, true, helpTopic});
}

int MsgNotifyOKOrCancelWithHelp(const QString& title, const QString& context, const QString& helpTopic) {
    const int chosen = runAlert(AlertRequest{title,
                                             context,
                                             {localizedString(QStringLiteral("SheetWindowOkText")),
                                              localizedString(QStringLiteral("SheetWindowCancelText"))},
                                             true,
                                             helpTopic});
    return chosen <= 0 ? 1 : 0;
}

// In the message box, critical selects the Critical icon instead of the Information one; it does
// not change the answer.
int MsgNotifyYESOrNOWithHelp(const QString& title, const QString& context, const QString& helpTopic,
                             bool critical) {
    const int chosen = runAlert(AlertRequest{title,
                                             context,
                                             {localizedString(QStringLiteral("SheetWindowYesText")),
                                              localizedString(QStringLiteral("SheetWindowNoText"))},
                                             critical,
                                             helpTopic});
    return chosen <= 0 ? 1 : 0;
}

namespace {
std::mutex g_helpMutex;
std::function<bool(const QString&)> g_helpOpener;
std::function<int()> g_helpDeviceType;
} // namespace

void setHelpPageOpener(std::function<bool(const QString& url)> opener) {
    std::lock_guard lock(g_helpMutex);
    g_helpOpener = std::move(opener);
}

void setHelpDeviceType(std::function<int()> lastDeviceType) {
    std::lock_guard lock(g_helpMutex);
    g_helpDeviceType = std::move(lastDeviceType);
}

int LocateHelpPage(const QString& topic, const QString&) {
    std::function<bool(const QString&)> opener;
    std::function<int()> deviceType;
    {
        // Both callbacks are copied so that they run without the lock and may themselves install
        // new ones.
        std::lock_guard lock(g_helpMutex);
        opener = g_helpOpener;
        deviceType = g_helpDeviceType;
    }
    // Without a device type callback -1 is passed, which leaves the model out of the address.
    const QString url = getHelpURL(topic, deviceType ? deviceType() : -1);
    const bool opened = opener ? opener(url) : QDesktopServices::openUrl(QUrl(url));
    if (!opened) QVLOG_WARN("Failed to open help.");
    return 0;
}

int MsgNotifyWithButtons(const QString& message, const QStringList& buttons) {
    return runAlert(AlertRequest{QString(), message, buttons, true, QString()});
}

// Types without a case of their own share the name "plover", so the result is never empty.
QString helpModelName(int t) {
    switch (t) {
    case 16:
        return QStringLiteral("raven");
    case 17:
        return QStringLiteral("falcon");
    case 18:
        return QStringLiteral("kestrel");
    case 19:
        return QStringLiteral("condor");
    case 23:
        return QStringLiteral("heroni");
    case 30:
        return QStringLiteral("finch");
    case 31:
        return QStringLiteral("finchi");
    case 32:
        return QStringLiteral("robin");
    case 40:
        return QStringLiteral("osprey");
    case 51:
        return QStringLiteral("harrier");
    case 52:
        return QStringLiteral("merlin");
    default:
        return QStringLiteral("plover");
    }
}

// Topics starting with "tb_" go to the troubleshooting host, others to the manual host. With type
// 16, "tb_x" ends in "tb_x&model=raven&kind=pc"; with type 51, "scan" ends in
// "scan.html?model=harrier".
QString getHelpURL(const QString& topic, int lastDeviceType) {
    const bool trouble = topic.startsWith(u"tb_");
    QString url = trouble ? localizedString(QStringLiteral("HelpTroubleHost")) + QStringLiteral("/hc") +
                                localizedString(QStringLiteral("NewURLCommon")) + topic
                          : localizedString(QStringLiteral("HelpManualHost")) +
                                QStringLiteral("/imaging/downloads/manual/quvindra_help") +
                                localizedString(QStringLiteral("HelpURLCommon")) + topic +
                                QStringLiteral(".html");
    // The full-disk topic is compared with its localised name and gets no model even when a
    // scanner is known.
    const bool modelled =
        topic != localizedString(QStringLiteral("ErrTxtFullDiskURL")) && lastDeviceType >= 0;
    if (modelled)
        url +=
            (trouble ? QStringLiteral("&model=") : QStringLiteral("?model=")) + helpModelName(lastDeviceType);
    // Added with or without a model, so with type -1 the address ends in "tb_x&kind=pc".
    if (trouble) url += QStringLiteral("&kind=pc");
    return url;
}

} // namespace qv::resident
