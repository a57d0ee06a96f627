/*
 * Shows a small busy indicator and a label while the profile store's state holds cloud sync
 * entries, and hides both when there are none. The constructor subscribes to the store; each new
 * state is reduced to a show flag by cloudSyncCount(), and setShow() applies it on the GUI thread.
 */
#include "qv/profiles/scanwindow/QVScanFooterAreaView.h"

#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/store/ProfileCommonTypes.h"
#include "qv/profiles/store/ProfileStore.h"

#include "QVDispatch/SerialQueue.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

namespace qv::profiles::scanwindow {

// A missing key or a value that is not a map, at either level, counts as 0; a sync map with two
// keys gives 2.
int cloudSyncCount(const QVariant& state) {
    const QVariant common = state.toMap().value(QString::fromLatin1(kProfileCommonKey));
    if (common.typeId() != QMetaType::QVariantMap) return 0;
    const QVariant sync = common.toMap().value(QString::fromLatin1(COMMON_KEY_QCLOUDSYNCSTATE));
    return sync.typeId() == QMetaType::QVariantMap ? int(sync.toMap().size()) : 0;
}

QVScanFooterAreaView::QVScanFooterAreaView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("scanFooterAreaView"));
    setFixedHeight(24);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(5, 0, 8, 0);
    row->setSpacing(4);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 0); // turning
    progress_->setFixedSize(16, 16);
    progress_->setTextVisible(false);
    info_ = new QLabel(localizedString(QStringLiteral("IDS_CLOUD_SYNCING")), this);
    info_->setObjectName(QStringLiteral("info"));
    QFont small = info_->font();
    small.setPointSize(11);
    info_->setFont(small);
    row->addWidget(progress_);
    row->addWidget(info_);
    row->addStretch();
    progress_->hide();
    info_->hide();
    if (const auto store = ProfileStore::shared()) {
        // The store tells on its own thread; the footer changes on the GUI thread, reached through
        // the main queue with a holder that the GUI thread reads and the destructor clears.
        unSubscriber_ = store->subscribe(
            qv::redux::makeListener([alive = alive_](const QVariant&, const QVariant& newValue) {
                // The state is examined on the calling thread, so only a bool crosses to the GUI
                // thread.
                const bool show = cloudSyncCount(newValue) != 0;
                if (qv::isMainThread()) {
                    if (*alive) (*alive)->setShow(show);
                    return;
                }
                qv::mainQueueAsync([alive, show] {
                    // Tested when the queued task runs, since the view may have been destroyed
                    // after it was queued.
                    if (*alive) (*alive)->setShow(show);
                });
            }));
    }
}

QVScanFooterAreaView::~QVScanFooterAreaView() {
    *alive_ = nullptr;
    // The holder is cleared before this, so a task still queued finds null and does nothing. There
    // is no subscription if the store was absent at construction.
    if (unSubscriber_) unSubscriber_->unsubscribe();
}

void QVScanFooterAreaView::setShow(bool show) {
    isShow_ = show;
    progress_->setVisible(show);
    info_->setVisible(show);
}

} // namespace qv::profiles::scanwindow
