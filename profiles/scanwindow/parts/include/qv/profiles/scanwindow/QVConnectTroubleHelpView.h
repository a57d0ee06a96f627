#pragma once

// The help links a message about an unconnected scanner carries below its text: Wi-Fi, IP-address
// and USB connection help, as the scanner model has them. A link opens its online help page.

#include "dazu/common/UI/QVLinkedTextField.h"

#include <QWidget>

namespace qv::profiles::scanwindow {

class QVConnectTroubleHelpView : public QWidget {
    Q_OBJECT
public:
    explicit QVConnectTroubleHelpView(QWidget* parent = nullptr);
    // The scanner model the help pages are for.
    int deviceType = 17;
    // Chooses, sizes and places the links for `type` and sizes the view.
    void updateLayout(int type);
    // A link's click: its help page for `deviceType`.
    void showHelp(qv::dazu::QVLinkedTextField* sender);
    qv::dazu::QVLinkTextForMessage* linkWifiHelp() const { return wifi_; }
    qv::dazu::QVLinkTextForMessage* linkIPHelp() const { return ip_; }
    qv::dazu::QVLinkTextForMessage* linkUSBHelp() const { return usb_; }
    // The help topic a link (tag 0-2) opens for `type`; empty for another tag.
    static QString helpTopic(int tag, int type);

private:
    qv::dazu::QVLinkTextForMessage* wifi_ = nullptr;
    qv::dazu::QVLinkTextForMessage* ip_ = nullptr;
    qv::dazu::QVLinkTextForMessage* usb_ = nullptr;
};

} // namespace qv::profiles::scanwindow
