// The profile windows' controllers as the entry controller drives them.
#include "qv/profiles/main/QVProfileWindows.h"

namespace qv::profiles {

QVProfileWndControllerBase::QVProfileWndControllerBase(QString title, QObject* parent)
    : QVProfileBaseWindowController(parent), title_(std::move(title)) {}

QVProfileWndControllerBase::~QVProfileWndControllerBase() {
    delete window_.data();
}

QWidget* QVProfileWndControllerBase::loadWindow() {
    if (!window_) {
        window_ = new QWidget;
        window_->setWindowTitle(title_);
        window_->setObjectName(title_);
        if (releasesWindowOnClose) window_->setAttribute(Qt::WA_DeleteOnClose);
    }
    return window_;
}

bool QVProfileWndControllerBase::isModalPanel() const {
    return window_ && window_->windowModality() == Qt::ApplicationModal;
}

void QVProfileWndControllerBase::showWindow() {
    note("showWindow");
    loadWindow()->show();
}

void QVProfileWndControllerBase::close() {
    note("close");
    if (window_) window_->close();
}

void QVProfileWndControllerBase::prepareShowWindow(const QVariant& param) {
    loadWindow();
    note(param.isValid() ? QStringLiteral("prepareShowWindow ") + param.toString()
                         : QStringLiteral("prepareShowWindow"));
}

void QVProfileWndControllerBase::addReduxListener() {
    QVProfileBaseWindowController::addReduxListener();
    note("addReduxListener");
    listening_ = true;
}

void QVProfileWndControllerBase::removeReduxListener() {
    QVProfileBaseWindowController::removeReduxListener();
    note("removeReduxListener");
    listening_ = false;
}

void QVProfileWndControllerBase::endModal() {
    note("endModal");
    if (window_) window_->setWindowModality(Qt::NonModal);
}

QVScanViewWndController::QVScanViewWndController(QObject* parent)
    : QVProfileWndControllerBase(QStringLiteral("ScanWindow"), parent) {}
QVAddProfileWndController::QVAddProfileWndController(QObject* parent)
    : QVProfileWndControllerBase(QStringLiteral("AddProfileWindow"), parent) {}
QVEditProfileWndController::QVEditProfileWndController(QObject* parent)
    : QVProfileWndControllerBase(QStringLiteral("EditProfileWindow"), parent) {}
QVDetailWndController::QVDetailWndController(QObject* parent)
    : QVProfileWndControllerBase(QStringLiteral("DetailWindow"), parent) {}
QVDetailOtherWndController::QVDetailOtherWndController(QObject* parent)
    : QVProfileWndControllerBase(QStringLiteral("DetailOtherWindow"), parent) {}
FileFormatOptionWndController::FileFormatOptionWndController(QObject* parent)
    : QVProfileWndControllerBase(QStringLiteral("FileFormatOptionWindow"), parent) {}
NewFileFormatOptionWndController::NewFileFormatOptionWndController(QObject* parent)
    : QVProfileWndControllerBase(QStringLiteral("OfficeFileFormatOptionWindow"), parent) {}
QVCheckQcloudProfileController::QVCheckQcloudProfileController(QObject* parent)
    : QVProfileWndControllerBase(QStringLiteral("CheckCloudProfileWindow"), parent) {
    releasesWindowOnClose = true;
}
QVServerConnectWndController::QVServerConnectWndController(QObject* parent)
    : QVProfileWndControllerBase(QStringLiteral("ServerConnectWindow"), parent) {}

} // namespace qv::profiles
