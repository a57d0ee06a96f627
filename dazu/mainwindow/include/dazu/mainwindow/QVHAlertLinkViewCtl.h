#pragma once

// The link views of missing files and of cloud-drive files, shown below an alert's text. Their link
// texts are the common alert link texts.

#include "dazu/common/QVHAlertLinkViewCtl.h"

#include <QObject>
#include <QPointer>

namespace qv::dazu {

// The link text of the missing-file alerts: one for the system's own file, one for cloud-drive files.
class QVHAlertForFileNotExistLinkViewCtl : public QObject {
    Q_OBJECT
public:
    explicit QVHAlertForFileNotExistLinkViewCtl(QObject* parent = nullptr);
    ~QVHAlertForFileNotExistLinkViewCtl() override;
    QWidget* view() const { return view_; }
    alertLinkInfoText* alertLinkInfoTextForMacOS = nullptr;
    alertLinkInfoText* alertLinkInfoTextForICloud = nullptr;

private:
    QPointer<QWidget> view_;
};

class QVHAlertForICloudLinkViewCtl : public QObject {
    Q_OBJECT
public:
    explicit QVHAlertForICloudLinkViewCtl(QObject* parent = nullptr);
    ~QVHAlertForICloudLinkViewCtl() override;
    QWidget* view() const { return view_; }
    alertLinkInfoText* linkInfoText = nullptr;

private:
    QPointer<QWidget> view_;
};

} // namespace qv::dazu
