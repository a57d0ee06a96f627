#include "dazu/mainwindow/QVHOpenPswPdfFileViewCtl.h"

#include "dazu/common/Routes/MainWindowQueries.h"
#include "qv/defaults/Defaults.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::dazu {

QVHOpenPswPdfFileViewCtl& QVHOpenPswPdfFileViewCtl::shared() {
    static QVHOpenPswPdfFileViewCtl* instance = new QVHOpenPswPdfFileViewCtl;
    return *instance;
}

QVHOpenPswPdfFileViewCtl::QVHOpenPswPdfFileViewCtl() {
    view_ = new QWidget;
    view_->setObjectName(QStringLiteral("QVHOpenPswPdfFileView"));
    checkNextShowMsg = new QCheckBox(routesLocalizer()(QStringLiteral("IDS_Err_IsShowMsgForPSWPDF")), view_);
    auto* layout = new QVBoxLayout(view_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(checkNextShowMsg);
}

void QVHOpenPswPdfFileViewCtl::afterFirstButton() {
    if (checkNextShowMsg->isChecked())
        qv::Defaults::standard()->setValue(QLatin1String(kNotShowMsgForPswPdfOpen), true);
}

QVHDeleteFormSyncViewCtl::QVHDeleteFormSyncViewCtl(QObject* parent) : QObject(parent) {
    view_ = new QWidget;
    view_->setObjectName(QStringLiteral("QVHDeleteFormSyncView"));
    btnShow = new QPushButton(view_);
    btnShowMsg = new QLabel(view_);
    btnShowMsg->setWordWrap(true);
    auto* layout = new QVBoxLayout(view_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(btnShow);
    layout->addWidget(btnShowMsg);
}

QVHDeleteFormSyncViewCtl::~QVHDeleteFormSyncViewCtl() {
    delete view_.data();
}

} // namespace qv::dazu
