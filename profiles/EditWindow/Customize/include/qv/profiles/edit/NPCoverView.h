#pragma once

// The cover over the profile form of the add and edit windows while a network scanner cannot take a
// network-folder profile yet: a veil that swallows clicks, keys and the wheel, and one message box
// that says what stands in the way (no connection with Retry, a scanner shared by its users, a notice,
// or the Wi-Fi, firmware and network-time settings still to make) with the links that start the
// fixes. The owner decides what is visible, fills the texts, sets the callbacks and assigns the
// frame; every frame assignment lays the box out for what is visible then.
//
// The layout rules are written with y upwards from the bottom of each parent, as the box grows up
// from a fixed edge; `npCoverLayout` works in that space and the view turns it into Qt's.

#include "dazu/common/UI/QVLinkedTextField.h"
#include "dazu/common/UI/QVVCenterTextfieldCell.h"

#include <QRectF>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QLabel;

namespace qv::profiles {

// What a device state shows on the cover. States 1-8 as the daemon reports them; any other state
// keeps the common look (everything but Retry, the waiting images and the in-use texts).
struct NPCoverParts {
    bool connect = true, connectUser = true, weChat = true, heading = true;
    bool firmRow = true, wifiRow = true, ntpRow = true;
    bool retry = false, cancel = true;
    // The state needs the network-time fix (5 and 6).
    bool networkTime = false;
    // A state 1-8: the owner assigns the frame.
    bool framed = false;
    friend bool operator==(const NPCoverParts&, const NPCoverParts&) = default;
};
// `cancelAllowed`: the owner offers Cancel (the edit window always does).
NPCoverParts npCoverParts(int state, bool cancelAllowed = true);

// The sizes the layout needs from the controls: natural widths of the five links (Wi-Fi, firmware,
// network time, Retry, Cancel), of the four in-use texts (Wi-Fi, firmware, network time, Retry) and
// of the three row labels on one line (Wi-Fi, firmware, network time), and the height of the shown
// message at the width W - 50.
struct NPCoverMeasures {
    std::array<double, 5> linkWidth{};
    std::array<double, 4> useWidth{};
    std::array<double, 3> rowLabelWidth{};
    double messageHeight = 0;
};

// One row of the box: its frame in the box and its parts' frames in the row.
struct NPCoverRowFrames {
    std::optional<QRectF> row, icon, label, link, wait, use;
};

// The frames one layout pass sets (absent: the pass leaves that frame as it was). The box is in the
// cover, the heading, messages, Retry's parts, Cancel and the rows in the box.
struct NPCoverFrames {
    std::optional<QRectF> box, heading, labelConnect, labelConnectUser, labelWeChat;
    std::optional<QRectF> retryLink, retryWait, retryUse, cancelLink;
    std::optional<QSizeF> iconSize;
    // Wi-Fi, firmware, network time.
    std::array<NPCoverRowFrames, 3> rows;
};
enum NPCoverRow : int { kRowWifi = 0, kRowFirm = 1, kRowNTP = 2 };

// The layout of a cover `width` x `height` for the visible parts; `rightToLeft` mirrors the box's
// and the rows' contents.
NPCoverFrames npCoverLayout(double width, double height, const NPCoverParts& visible,
                            const NPCoverMeasures& measures, bool rightToLeft);

class DisableCoverViewForNP : public QWidget {
    Q_OBJECT
public:
    explicit DisableCoverViewForNP(QWidget* parent = nullptr);

    // Stores the frame and lays the box out for what is visible now, also for the same frame.
    void setFrame(const QRect& frame);
    // Shows what `parts` names (the common look first), enabling every link; the frame is the owner's.
    void showParts(const NPCoverParts& parts);
    // Copies the text slots into their controls.
    void applyTexts();
    // The busy look of a link (`link` one of the five) and its end.
    void setBusy(qv::dazu::QVLinkTextForMessage* link, bool busy);
    // The visible parts as the layout sees them.
    NPCoverParts visibleParts() const;
    NPCoverMeasures measures(const NPCoverParts& visible) const;
    // A child's frame in its parent with y upwards, as the layout gives it.
    static QRectF upwardFrame(const QWidget* child);

    QWidget *backView, *firmView, *wifiView, *NTPView;
    qv::dazu::QVLabel *labelConnect, *labelConnectUser, *labelErrTitle, *labelWifi, *labelFirm, *labelNTP,
        *labelWeChat;
    qv::dazu::QVLinkTextForMessage *linkClickForWifi, *linkClickForFirm, *linkClickForNTP, *linkClickForRetry,
        *linkClickCancel;
    QLabel *waittingImgForWifi, *waittingImgForFirm, *waittingImgForNTP, *waittingImgForRetry;
    qv::dazu::QVLabel *labelWifiUse, *labelFirmUse, *labelNTPUse, *labelRetryUse;
    QLabel *imageFirm, *imageWifi, *imageNTP;

    std::function<void(QWidget*)> clickForWifiAction, clickForFirmAction, clickForNTPAction, clickRetryAction,
        clickCancelAction;
    std::optional<QString> textInfoConnect, textInfoConnectUser, textInfoWeChat, textInfoErrTitle,
        textInfoWifi, textInfoFirm, textInfoNTP, textInfoWifiUse, textInfoFirmUse, textInfoNTPUse,
        textInfoRetryUse, textLinkClickForWifi, textLinkClickForFirm, textLinkClickForNTP,
        textLinkClickForRetry, textLinkClickCancel;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void layoutBox();
    void themeColours();
};

} // namespace qv::profiles
