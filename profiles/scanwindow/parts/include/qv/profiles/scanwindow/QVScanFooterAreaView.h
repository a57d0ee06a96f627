#pragma once

// The strip along the bottom of the scan window: a turning indicator with "IDS_CLOUD_SYNCING" while
// the profile store reports at least one running cloud synchronisation. It follows the store by
// itself from its construction to its destruction.

#include "QVReduxKit/Listener.h"

#include <QWidget>

#include <memory>

class QLabel;
class QProgressBar;

namespace qv::profiles::scanwindow {

// The number of running synchronisations in a state of the profile store (its "ProfileCommon"
// slice's "QCloudSyncState" entries); 0 for anything else.
int cloudSyncCount(const QVariant& state);

class QVScanFooterAreaView : public QWidget {
    Q_OBJECT
public:
    explicit QVScanFooterAreaView(QWidget* parent = nullptr);
    ~QVScanFooterAreaView() override;

    bool isShow() const { return isShow_; }
    void setShow(bool show);
    QLabel* info() const { return info_; }

private:
    QProgressBar* progress_ = nullptr;
    QLabel* info_ = nullptr;
    bool isShow_ = false;
    qv::redux::UnsubscriberPtr unSubscriber_;
    // Read on the GUI thread, cleared by the destructor: the store's notices reach a live footer only.
    std::shared_ptr<QVScanFooterAreaView*> alive_ = std::make_shared<QVScanFooterAreaView*>(this);
};

} // namespace qv::profiles::scanwindow
