#include "dazu/mainwindow/QVHAlertLinkViewCtl.h"

#include "dazu/common/Routes/MainWindowQueries.h"

#include <QLayout>

namespace qv::dazu {

QVHAlertForFileNotExistLinkViewCtl::QVHAlertForFileNotExistLinkViewCtl(QObject* parent) : QObject(parent) {
    view_ = alertAccessoryView("QVHAlertForFileNotExistLinkView");
    alertLinkInfoTextForMacOS = new alertLinkInfoText(view_);
    alertLinkInfoTextForMacOS->tag = 1;
    alertLinkInfoTextForMacOS->setText(
        linkTextHtml(routesLocalizer()(QStringLiteral("IDS_Access_Check_Link_Message"))));
    alertLinkInfoTextForICloud = new alertLinkInfoText(view_);
    alertLinkInfoTextForICloud->tag = 10;
    alertLinkInfoTextForICloud->setText(
        linkTextHtml(routesLocalizer()(QStringLiteral("IDS_ICloud_Check_Link_Message"))));
    view_->layout()->addWidget(alertLinkInfoTextForMacOS);
    view_->layout()->addWidget(alertLinkInfoTextForICloud);
}
QVHAlertForFileNotExistLinkViewCtl::~QVHAlertForFileNotExistLinkViewCtl() {
    delete view_.data();
}

QVHAlertForICloudLinkViewCtl::QVHAlertForICloudLinkViewCtl(QObject* parent) : QObject(parent) {
    view_ = alertAccessoryView("QVHAlertForICloudLinkView");
    linkInfoText = new alertLinkInfoText(view_);
    linkInfoText->tag = 10;
    linkInfoText->setText(linkTextHtml(routesLocalizer()(QStringLiteral("IDS_ICloud_Check_Link_Message"))));
    view_->layout()->addWidget(linkInfoText);
}
QVHAlertForICloudLinkViewCtl::~QVHAlertForICloudLinkViewCtl() {
    delete view_.data();
}

} // namespace qv::dazu
