#include "dazu/mainwindow/QVCToolbarContainerViewCtl.h"

#include "dazu/mainwindow/QVHSearchField.h"
#include "dazu/mainwindow/QVHSearchViewCtl.h"

#include "QVDispatch/SerialQueue.h"
#include "dazu/common/QVHCommon.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"

#include <QApplication>
#include <QPainter>
#include <QThread>
#include <QVBoxLayout>

namespace qv::dazu {

namespace K = ToolbarKey;

QVCToolbarContainerViewCtl::Services QVCToolbarContainerViewCtl::defaultServices() {
    Services s;
    s.localize = [](const QString& key) { return routesLocalizer()(key); };
    s.isDark = [] { return QVHCommon::isDarkMode(); };
    s.makeSearchView = [](QWidget* parent) -> QWidget* {
        return new QVHSearchViewCtl(QVHSearchViewCtl::defaultServices(), parent);
    };
    return s;
}

QVCToolbarContainerViewCtl::QVCToolbarContainerViewCtl(Services services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("QVCToolbarContainerView"));
    setFixedHeight(60);
    auto text = [this](const char* key) {
        return services_.localize ? services_.localize(QLatin1String(key)) : QString::fromLatin1(key);
    };
    scanButton = new QVHToolbarScanButton(this);
    scanButton->setCornerRadius(5);
    scanButton->setCanHover(true);
    // An enabled Scan button tells what it does, not that a scan runs.
    scanButton->setToolTip(text(SCANBTN_TOOLTIP_ENABLED));
    scanButton->attributedStringForTitle = text(SCANBTN_TITLE);
    scanButton->resize(140, 32);
    scanButton->btnAction = [this](QVBaseButton*) { scanBtnAction(); };

    dazuOrCloudSwitchView = new QWidget(this);
    dazuOrCloudSwitchView->resize(65, 30);
    auto* container = new QVHModeSwitchContainerView(QRect(0, 0, 65, 30), 2, {32}, 1, dazuOrCloudSwitchView);
    const bool dark = services_.isDark && services_.isDark();
    auto makeSwitch = [&](int x, QVHToolbarImageName image, const char* tooltip,
                          void (QVCToolbarContainerViewCtl::*action)()) {
        auto* b = new QVIconButton(container);
        b->setGeometry(x, 0, 32, 30);
        b->image = toolbarPicture(image);
        b->hoverColor = dark ? grey(85) : grey(213);
        b->mouseDownColor = grey(174);
        b->selectColor = dark ? grey(200) : grey(197);
        b->setCornerRadius(2);
        b->setCanHover(true);
        b->setToolTip(text(tooltip));
        b->btnAction = [this, action](QVBaseButton*) { (this->*action)(); };
        return b;
    };
    dazuModeBtn = makeSwitch(0, QVHToolbarImageName::btn_toolbar_ThisPC, HOMEBTN_TOOLTIP,
                             &QVCToolbarContainerViewCtl::dazuModeBtnAction);
    cloudModeBtn = makeSwitch(32, QVHToolbarImageName::btn_toolbar_QuvindraCloud, CLOUDBTN_TOOLTIP,
                              &QVCToolbarContainerViewCtl::cloudModeBtnAction);
    const QVariant cloud = Defaults::standard()->value(QLatin1String(K::isQcloud));
    if (cloud.typeId() == QMetaType::Bool) select(cloud.toBool());

    searchContainerView = new QWidget(this);
    auto* layout = new QVBoxLayout(searchContainerView);
    layout->setContentsMargins(0, 0, 0, 0);
    _searchView = services_.makeSearchView ? services_.makeSearchView(searchContainerView) : new QWidget;
    if (auto* search = qobject_cast<QVHSearchViewCtl*>(_searchView))
        if (search->sizeControl()) search->sizeControl()->hide();
    layout->addWidget(_searchView);
    searchViewSizeControlBtn = new QVHSearchViewSizeControlImageView(this);
    searchViewSizeControlBtn->setToolTip(text(SEARCHVIEW_DRAGBTN_TOOLTIP));
    noticeBtn = new QVHToolbarButton(this);
    noticeBtn->setIcon(QIcon(QPixmap::fromImage(
        toolbarPicture(dark ? QVHToolbarImageName::btn_notice_d : QVHToolbarImageName::btn_notice))));
    noticeBtn->setIconSize(QSize(30, 30));
    noticeBtn->resize(30, 30);
    connect(noticeBtn, &QPushButton::clicked, this, [this] { noticeBtnAction(); });

    observer_ = NotificationCenter::defaultCenter().addObserver(
        QLatin1String(K::changeSize), nullptr, [this](const Notification& n) {
            const QVariant d = n.userInfo.value(QLatin1String(K::deltaX));
            if (QThread::currentThread() == thread())
                changeSearchViewSize(d);
            else
                qv::mainQueueAsync(this, [this, d] { changeSearchViewSize(d); });
        });
    defaultsConnection_ =
        connect(Defaults::standard(), &Defaults::valueChanged, this, [this](const QString& key) {
            if (key != QLatin1String(K::isQcloud)) return;
            const QVariant v = Defaults::standard()->value(key);
            if (v.typeId() == QMetaType::Bool) select(v.toBool());
        });
}

QVCToolbarContainerViewCtl::~QVCToolbarContainerViewCtl() {
    NotificationCenter::defaultCenter().removeObserver(observer_);
    disconnect(defaultsConnection_);
}

void QVCToolbarContainerViewCtl::select(bool cloud) {
    dazuModeBtn->setBSelect(!cloud);
    cloudModeBtn->setBSelect(cloud);
}

void QVCToolbarContainerViewCtl::dazuModeBtnAction() {
    const QVariant cloud = Defaults::standard()->value(QLatin1String(K::isQcloud));
    if (cloud.typeId() == QMetaType::Bool && cloud.toBool())
        Defaults::standard()->setValues(
            {{QLatin1String(K::SearchViewSizeControlBtnConstraint), searchViewSizeControlBtnConstraint},
             {QLatin1String(K::isQcloud), false}});
    select(false);
}

void QVCToolbarContainerViewCtl::cloudModeBtnAction() {
    const QVariant cloud = Defaults::standard()->value(QLatin1String(K::isQcloud));
    if (cloud.typeId() == QMetaType::Bool && !cloud.toBool())
        Defaults::standard()->setValue(QLatin1String(K::isQcloud), true);
    select(true);
}

void QVCToolbarContainerViewCtl::viewWillAppear() {
    const QVariant stored = Defaults::standard()->value(QLatin1String(K::SearchViewSizeControlBtnConstraint));
    if (qv::plist::variantIsPlainNumber(stored)) searchViewSizeControlBtnConstraint = stored.toDouble();
    if (searchViewSizeControlBtnConstraint <= 0)
        searchViewSizeControlBtnConstraint = 10 + 140 + 10 + 65 + 12 + SearchWidth::searchViewDefaultWidth;
    layOut();
}

void QVCToolbarContainerViewCtl::viewWillDisappear() {
    Defaults::standard()->setValue(QLatin1String(K::SearchViewSizeControlBtnConstraint),
                                   searchViewSizeControlBtnConstraint);
}

void QVCToolbarContainerViewCtl::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    viewWillAppear();
}

void QVCToolbarContainerViewCtl::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    viewWillDisappear();
}

void QVCToolbarContainerViewCtl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

void QVCToolbarContainerViewCtl::layOut() {
    scanButton->move(10, 14);
    dazuOrCloudSwitchView->move(160, 15);
    const int x = 237;
    const int k = int(searchViewSizeControlBtnConstraint);
    searchContainerView->setGeometry(x, 15, std::max(0, k - x), 30);
    searchViewSizeControlBtn->setGeometry(k, 15, 8, 30);
    noticeBtn->move(width() - 44, 15);
}

void QVCToolbarContainerViewCtl::changeSearchViewSize(const QVariant& deltaX) {
    if (!isVisible() || !qv::plist::variantIsPlainNumber(deltaX)) return;
    const auto r = SearchWidth::resize(SearchWidth::Toolbar::cloud, searchViewSizeControlBtnConstraint,
                                       width(), searchContainerView->x(), deltaX.toDouble());
    if (!r) return;
    searchViewSizeControlBtnConstraint = r->constant;
    searchViewSizeControlBtn->resizeMode = r->mode;
    layOut();
}

void QVCToolbarContainerViewCtl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), services_.isDark && services_.isDark() ? QColor(50, 52, 54) : grey(241));
}

QList<QLineF> QVCToolbarDocTypeSwitchBtnContainerView::backgroundViewPath(const QRectF& r) {
    QList<QLineF> lines;
    for (qreal dx : {32.0, 65.0, 97.0, 129.0})
        lines << QLineF(r.x() + dx, r.y() + 1, r.x() + dx, r.y() + r.height() - 1);
    return lines;
}

void QVCToolbarDocTypeSwitchBtnContainerView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(grey(184), 1));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    for (const QLineF& line : backgroundViewPath(rect()))
        p.drawLine(line);
}

} // namespace qv::dazu
