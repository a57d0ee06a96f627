// The profile windows' controllers as the entry controller drives them.
#include "qv/profiles/main/QVProfileWindows.h"

#include <QEvent>
#include <QHash>
#include <QWidget>

#include <mutex>

namespace qv::profiles {

namespace {
// A function-local static is built on the first call, thread-safely, so an install that runs
// during the static initialisation of another source file still finds a constructed lock. The
// table below is built the same way.
std::mutex& makersLock() {
    static std::mutex lock;
    return lock;
}
QHash<QString, QVProfileWindowFactory::Maker>& makers() {
    static QHash<QString, QVProfileWindowFactory::Maker> table;
    return table;
}
} // namespace

// Inserting under a slot that already has a maker replaces it, so the last install wins. Access to
// the table goes through the same lock here, in uninstall and in make.
void QVProfileWindowFactory::install(const QString& slot, Maker maker) {
    std::lock_guard lock(makersLock());
    makers().insert(slot, std::move(maker));
}

void QVProfileWindowFactory::uninstall(const QString& slot) {
    std::lock_guard lock(makersLock());
    makers().remove(slot);
}

// The maker is copied out under the lock and called after the inner scope has released it.
// std::mutex is not recursive, so a maker that itself installs, uninstalls or makes a window would
// deadlock if it ran with the lock held. A slot without a maker yields an empty Maker, and the
// result is then null.
QVProfileWndControllerBase* QVProfileWindowFactory::make(const QString& slot, QObject* parent) {
    Maker maker;
    {
        std::lock_guard lock(makersLock());
        maker = makers().value(slot);
    }
    return maker ? maker(parent) : nullptr;
}

QVProfileWndControllerBase::QVProfileWndControllerBase(QString title, QObject* parent)
    : QVProfileBaseWindowController(parent), title_(std::move(title)) {}

// The window is created without a parent, so the controller has to delete it. A window that
// already deleted itself on closing has left the pointer null, and deleting null does nothing.
QVProfileWndControllerBase::~QVProfileWndControllerBase() {
    delete window_.data();
}

QWidget* QVProfileWndControllerBase::loadWindow() {
    if (!window_) {
        window_ = new QWidget;
        window_->setWindowTitle(title_);
        window_->setObjectName(title_);
        // The flag is read at this point alone, when the window is created. Setting it after the
        // first loadWindow changes nothing until a new window is made.
        if (releasesWindowOnClose) window_->setAttribute(Qt::WA_DeleteOnClose);
    }
    return window_;
}

bool QVProfileWndControllerBase::isModalPanel() const {
    const QWidget* w = window();
    return w && w->windowModality() == Qt::ApplicationModal;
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

namespace {
// The name is the link between the helper and endModal, which looks for it among the window's
// direct children to avoid adding a second one.
constexpr char kModalEndName[] = "qv-profiles-modal-end";
// Makes its window non-modal as the window hides.
class ModalEndOnHide : public QObject {
public:
    // Being a child of the window ties the helper's lifetime to it, and lets eventFilter compare
    // the watched object with parent().
    explicit ModalEndOnHide(QWidget* window) : QObject(window) {
        setObjectName(QString::fromLatin1(kModalEndName));
        window->installEventFilter(this);
    }
    // The helper serves one hide and then goes. It uses deleteLater because its own function is
    // still running at that point. Returning false lets the hide event go on to the window.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Hide) {
            static_cast<QWidget*>(watched)->setWindowModality(Qt::NonModal);
            deleteLater();
        }
        return false;
    }
};
} // namespace

void QVProfileWndControllerBase::endModal() {
    note("endModal");
    QWidget* w = window();
    if (!w || w->windowModality() == Qt::NonModal) return;
    // Qt takes a window off its list of modal windows only as the window hides while modal: made
    // non-modal while shown, it would keep every other window from input for good once hidden. A
    // shown window stops being modal as it hides.
    if (!w->isVisible()) {
        w->setWindowModality(Qt::NonModal);
        return;
    }
    // By name: the helper has no meta-object of its own, so a typed search would take any child.
    if (!w->findChild<QObject*>(QString::fromLatin1(kModalEndName), Qt::FindDirectChildrenOnly))
        new ModalEndOnHide(w);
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
    // Set in the constructor, before a window can have been loaded, so that loadWindow sees it.
    releasesWindowOnClose = true;
}
QVServerConnectWndController::QVServerConnectWndController(QObject* parent)
    : QVProfileWndControllerBase(QStringLiteral("ServerConnectWindow"), parent) {}

} // namespace qv::profiles
