/*
 * Stacks up to three help links for a device that cannot be reached and opens the matching help
 * page in the browser. The device type given to updateLayout decides which links show and how tall
 * the view becomes. A click comes back through showHelp, which turns the link's tag into a topic
 * name.
 */
#include "qv/profiles/scanwindow/QVConnectTroubleHelpView.h"

#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/TextFormatters.h"
#include "qv/profiles/scanwindow/ScanAreaRules.h"

#include "dazu/common/Routes/HelpPages.h"

#include <cmath>

namespace qv::profiles::scanwindow {

QVConnectTroubleHelpView::QVConnectTroubleHelpView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("connectTroubleHelpView"));
    wifi_ = new qv::dazu::QVLinkTextForMessage(this);
    ip_ = new qv::dazu::QVLinkTextForMessage(this);
    usb_ = new qv::dazu::QVLinkTextForMessage(this);
    int tag = 0;
    for (auto* link : {wifi_, ip_, usb_}) {
        // Tags run 0, 1, 2 in this order and are the keys of helpTopic, so reordering the links
        // means changing that switch too.
        link->setProperty("tag", tag++);
        link->hide();
    }
}

QString QVConnectTroubleHelpView::helpTopic(int tag, int type) {
    switch (tag) {
    case 0:
        return QStringLiteral("tb_wifi_cp");
    case 1:
        return type == 50 ? QStringLiteral("wf_wifitool_set_ip") : QStringLiteral("wf_change_set_ip");
    case 2:
        return QStringLiteral("tb_connect_usb");
    default:
        return {};
    }
}

void QVConnectTroubleHelpView::updateLayout(int type) {
    const auto texts = {"IDS_WIFI_HELP", "IDS_IP_HELP", "IDS_USB_HELP"};
    auto key = texts.begin();
    for (auto* link : {wifi_, ip_, usb_}) {
        link->setText(localizedString(*key++));
        link->setWordWrap(true);
        link->action = [this](qv::dazu::QVLinkedTextField* sender) { showHelp(sender); };
    }
    // Measures the text wrapped at 300; the height of 10000 is just ample room. Widths are rounded
    // up so that the last word does not wrap again.
    const auto fit = [](QLabel* l) {
        const QRect r = l->fontMetrics().boundingRect(QRect(0, 0, 300, 10000), Qt::TextWordWrap, l->text());
        return QSizeF(std::ceil(double(r.width())), r.height());
    };
    const QSizeF hw = fit(wifi_), hi = fit(ip_), hu = fit(usb_);
    const bool all = type == 17 || type == 19 || type == 50 || type == 51;
    const bool wifiAndUsb = type == 16 || type == 32;
    // With text heights of 36 and 18, type 17 puts the USB link at 36 + 5 + 18 + 16 = 75, type 16
    // at 41, and a type in neither group at 3.
    double usbY = 3;
    wifi_->setGeometry(QRectF(QPointF(3, 3), hw).toAlignedRect());
    ip_->setGeometry(QRectF(QPointF(all ? 3 : 0, all ? hw.height() + 5 : 0), hi).toAlignedRect());
    if (all)
        usbY = hw.height() + 5 + hi.height() + 16;
    else if (wifiAndUsb)
        usbY = hw.height() + 5;
    usb_->setGeometry(QRectF(QPointF(3, usbY), hu).toAlignedRect());
    wifi_->setVisible(all || wifiAndUsb);
    ip_->setVisible(all);
    usb_->setVisible(true);
    setFixedSize(305, int(std::ceil(usbY + hu.height() + 3)));
    // Mirroring needs the final width, so it comes after setFixedSize.
    if (isArabicY())
        for (QWidget* link :
             {static_cast<QWidget*>(wifi_), static_cast<QWidget*>(ip_), static_cast<QWidget*>(usb_)})
            link->setGeometry(mirrored(QRectF(link->geometry()), width()).toAlignedRect());
}

void QVConnectTroubleHelpView::showHelp(qv::dazu::QVLinkedTextField* sender) {
    auto* link = qobject_cast<qv::dazu::QVLinkTextForMessage*>(sender);
    if (!link) return;
    // The topic follows the deviceType field, not the type passed to updateLayout. An unknown tag
    // gives an empty topic and opens nothing.
    const QString topic = helpTopic(link->property("tag").toInt(), deviceType);
    if (topic.isEmpty()) return;
    qv::dazu::openURLInBrowser(deviceType, topic, 0, true, QString());
}

} // namespace qv::profiles::scanwindow
