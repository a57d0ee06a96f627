#pragma once

// The strip along the bottom of the scan window: a turning indicator with "IDS_CLOUD_SYNCING" while
// the profile store reports at least one running cloud synchronisation. It follows the store by
// itself from its construction to its destruction.

#include "QVReduxKit/Listener.h"

#include <QWidget>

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
};

} // namespace qv::profiles::scanwindow
