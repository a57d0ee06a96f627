#pragma once

// The summary list: one row of the view's width and 100 points per content under pinned day
// headers. GUI thread only.

#include "dazu/contentlist/QVHCollectionViewCtl.h"

namespace qv::dazu {

class QVHSummaryDataViewCtl : public QVHCollectionViewCtl {
    Q_OBJECT
public:
    explicit QVHSummaryDataViewCtl(Environment environment = defaultEnvironment());
    ~QVHSummaryDataViewCtl() override;
    QString nibName() const override { return QStringLiteral("QVHFileListSummaryView"); }
    QVHSummaryAndThumbnailEventView* _collectionView() { return eventView(); }
};

} // namespace qv::dazu
