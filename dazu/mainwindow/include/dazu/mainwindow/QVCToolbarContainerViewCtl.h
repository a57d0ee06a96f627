#pragma once

// The reduced toolbar of the cloud view: Scan, the switch between this computer and the cloud
// view, the token search with its width handle, and the notice button. Its switch follows
// "isQcloud" written anywhere; it keeps the search width it shares with the main toolbar across
// its appearances. Also the bordered strip behind a row of document-type buttons.

#include "dazu/mainwindow/QVHToolbarState.h"
#include "dazu/mainwindow/QVHToolbarViews.h"

#include "QVDispatch/NotificationCenter.h"

#include <QWidget>

#include <functional>

namespace qv::dazu {

class QVHSearchViewSizeControlImageView;

class QVCToolbarContainerViewCtl : public QWidget {
    Q_OBJECT
public:
    struct Services {
        std::function<QString(const QString& key)> localize;
        std::function<bool()> isDark;
        std::function<QWidget*(QWidget* parent)> makeSearchView;
    };
    static Services defaultServices();
    explicit QVCToolbarContainerViewCtl(Services services = defaultServices(), QWidget* parent = nullptr);
    ~QVCToolbarContainerViewCtl() override;

    QVHToolbarScanButton* scanButton = nullptr;
    QWidget* dazuOrCloudSwitchView = nullptr;
    QVIconButton* dazuModeBtn = nullptr;
    QVIconButton* cloudModeBtn = nullptr;
    QWidget* searchContainerView = nullptr;
    QVHSearchViewSizeControlImageView* searchViewSizeControlBtn = nullptr;
    QVHToolbarButton* noticeBtn = nullptr;
    QWidget* _searchView = nullptr;
    double searchViewSizeControlBtnConstraint = 0;

    void dazuModeBtnAction();
    void cloudModeBtnAction();
    void scanBtnAction() {}
    void noticeBtnAction() {}
    void viewWillAppear();
    void viewWillDisappear();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void select(bool cloud);
    void layOut();
    void changeSearchViewSize(const QVariant& deltaX);
    Services services_;
    ObserverToken observer_ = 0;
    QMetaObject::Connection defaultsConnection_;
};

// The strip behind five 32-point document-type buttons: a grey border and four dividers.
class QVCToolbarDocTypeSwitchBtnContainerView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    qreal radius = 2;
    // The dividers inside `rect`, at 32, 65, 97 and 129 points from its left edge.
    static QList<QLineF> backgroundViewPath(const QRectF& rect);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace qv::dazu
