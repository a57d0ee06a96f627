#pragma once

// The scanner's state for network-folder profiles, shared by the add and edit windows: the cover over
// the profile form that says what the scanner still needs (no connection, Wi-Fi, firmware, network
// time, another user, a scanner that cannot take such profiles), the links that fix it (the Wi-Fi and
// firmware tools, the preferences' network-time window, Retry, Cancel), the daemon's state query, and
// the credentials window the daemon's authentication error opens. The hosting window answers what
// differs between the two (its window, form, command button, key loop and id). Every daemon reply and
// every end of a tool comes back to the GUI thread through the host's reply inbox.

#include "qv/profiles/DisplayObject.h"
#include "qv/profiles/edit/NPCoverView.h"
#include "qv/profiles/edit/ReplyInbox.h"
#include "qv/profiles/main/QVProfileWindows.h"
#include "qv/profiles/store/QVProfileBaseControllers.h"

#include <QObject>
#include <QRect>
#include <QSharedPointer>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace qv::profiles {

namespace settingform {
class QVProfileContentController;
}

class NPStateHost {
public:
    virtual ~NPStateHost() = default;
    virtual QWidget* npWindow() const = 0;
    virtual QVProfileWndID npWindowID() const = 0;
    virtual settingform::QVProfileContentController* npForm() const = 0;
    virtual QSharedPointer<QVDisplayObject> npDisplayObject() const = 0;
    // The widget the cover lies in and its frame there: over the form, above the footer.
    virtual QWidget* npCoverParent() const = 0;
    virtual QRect npCoverFrame() const = 0;
    // The command the cover holds back (Save or Add).
    virtual void npSetCommandEnabled(bool on) = 0;
    // false lays the window cover over the whole window and disables closing; true lifts it.
    virtual void npSetWindowEnabled(bool on) = 0;
    // The key loop while the cover lies over the form.
    virtual void npFocusUnderCover() = 0;
    virtual bool npWindowOpen() const = 0;
    // Whether a state reply still applies (the add window: only while a template row is selected).
    virtual bool npReplyApplies() const { return true; }
    // Whether the cover offers Cancel.
    virtual bool npCancelAllowed() const { return true; }
    // The command's state once the user cancelled the cover.
    virtual void npCancelled() { npSetCommandEnabled(true); }
};

class NPStateController : public QObject {
    Q_OBJECT
public:
    // A usable state reply: State and WifiMode.
    using StateReply = std::optional<std::pair<qint64, qint64>>;

    NPStateController(NPStateHost& host, ZQWindowState& zq, DisableCoverViewForNP* cover,
                      std::shared_ptr<ReplyInbox> inbox, QObject* parent = nullptr);

    DisableCoverViewForNP* cover() const { return cover_; }
    // The texts that do not depend on the scanner, and the links' actions.
    void loadTexts();
    // The texts naming the scanner; `windowNameKey` names the window the other user holds.
    void prepareTexts(const QString& deviceName, qint64 selDevType, const QString& windowNameKey);

    // Shows a device state 1-8 on the cover (network-folder profiles only).
    void showState(int deviceState);
    // A usable reply: another state shows, state 0 lifts the cover (or shows the network-time state
    // again while its notice must stay); the window cover goes.
    void applyReply(qint64 state, qint64 wifiMode);
    void hide();
    // The cover and the window cover go, the command comes back.
    void release();
    // Asks the daemon for the scanner's state; `then` runs on the GUI thread, with nothing when the
    // reply is unusable or the request failed.
    void askState(const QString& serial, qint64 isRetry, std::function<void(StateReply)> then);

    // The cover's links.
    void retry();
    void cancel();
    void wifi();
    void firm();
    void ntp();
    // "CloseNetworkTimeSetWindow": the scanner is asked again.
    void networkTimeWindowClosed();
    // The end of a started tool (1 the Wi-Fi tool, 2 the firmware tool).
    void toolEnded(qint64 appType);
    // The answer to the daemon's authentication error: its first button opens the credentials window.
    void authErrCallBack(int response);
    void openNetworkInfoWindow();

    // The scanner the window was opened for (Retry asks it).
    QString curDevSerialNo;
    // Whether the entry controller's own device-state request is out (then Retry sends nothing).
    std::function<bool()> mainRequestOut;

private:
    void setLinkBusy(qv::dazu::QVLinkTextForMessage* link, bool busy);
    bool launchHelper(qint64 appType, const QStringList& arguments);

    NPStateHost& host_;
    ZQWindowState& zq_;
    DisableCoverViewForNP* cover_;
    std::shared_ptr<ReplyInbox> inbox_;
};

// The firmware tool's hand-over file under the suite's data folder; empty without that folder.
QString firmwareHandOverPath();

} // namespace qv::profiles
