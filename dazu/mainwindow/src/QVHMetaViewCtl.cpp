#include "dazu/mainwindow/QVHMetaViewCtl.h"

#include "dazu/common/Routes/MainWindowQueries.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVDispatch/SerialQueue.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>

#include <algorithm>

namespace qv::dazu {

namespace K = MetaViewKey;

namespace {

::qv::Defaults* standard() {
    return ::qv::Defaults::standard();
}

// Folder types of the sidebar that decide the document type by themselves.
std::optional<DocType> sidebarDocType(int raw) {
    if (raw == 18) return DocType::document;
    if (raw >= 19 && raw <= 21) return DocType::businessCard;
    if (raw >= 22 && raw <= 25) return DocType::receipt;
    if (raw == 26) return DocType::photo;
    return std::nullopt;
}

bool isSidebarItemType(int raw) {
    return raw >= 1 && raw <= 41;
}

bool onGuiThread() {
    return qApp && QThread::currentThread() == qApp->thread();
}

} // namespace

std::optional<DocType> docTypeFromRaw(qint64 raw) {
    if (raw < 1 || raw > 4) return std::nullopt;
    return DocType(raw);
}

// ---- Defaults ---------------------------------------------------------------------------------

QString Defaults::widthKey(std::optional<DocType> type) {
    return type ? QString::number(int(*type)) : QLatin1String(K::noTypeKey);
}

double Defaults::getMetaViewWidth(std::optional<DocType> type) {
    const QVariant stored = standard()->value(QLatin1String(K::metaInfosViewPreviousWidth));
    if (stored.typeId() != QMetaType::QVariantMap) return metaInfosViewDefaultsWidth;
    const QVariant entry = stored.toMap().value(widthKey(type));
    if (!qv::plist::variantIsPlainNumber(entry)) return metaInfosViewDefaultsWidth;
    return qv::plist::variantAsReal(entry).value_or(metaInfosViewDefaultsWidth);
}

void Defaults::setMetaViewWidth(double width, std::optional<DocType> type) {
    const QVariant stored = standard()->value(QLatin1String(K::metaInfosViewPreviousWidth));
    QVariantMap widths = stored.typeId() == QMetaType::QVariantMap ? stored.toMap() : QVariantMap();
    const double kept = width < metaInfosViewShownMinWidthConstraint
                            ? minPreviewHeight
                            : std::min(width, metaInfosViewShownMaxWidthConstraint);
    widths.insert(widthKey(type), kept);
    standard()->setValue(QLatin1String(K::metaInfosViewPreviousWidth), widths);
}

bool Defaults::getMetaViewIsShown() {
    const QVariant v = standard()->value(QLatin1String(K::metaInfosViewIsShownKey));
    return v.typeId() != QMetaType::Bool || v.toBool();
}

// ---- the container ----------------------------------------------------------------------------

std::function<int()>& QVHMetaViewCtl::sidebarItemType() {
    static std::function<int()> query = [] { return getFoldertype(); };
    return query;
}

QVHMetaViewCtl::QVHMetaViewCtl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("QVHMetaViewCtl"));
    _metaViewCtl = new QVHMetaInfoVC();
    _cloudmetaViewCtl = new QVHCloudMetaInfoVC();
}

QVHMetaViewCtl::~QVHMetaViewCtl() {
    if (constraintObserver_) qv::NotificationCenter::defaultCenter().removeObserver(constraintObserver_);
    disconnect(defaultsConnection_);
    delete _metaViewCtl;
    delete _cloudmetaViewCtl;
}

void QVHMetaViewCtl::showEvent(QShowEvent* event) {
    loadView();
    QWidget::showEvent(event);
}

void QVHMetaViewCtl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (QWidget* panel : {static_cast<QWidget*>(_metaViewCtl), static_cast<QWidget*>(_cloudmetaViewCtl)})
        if (panel && panel->parentWidget() == this) panel->resize(size());
}

void QVHMetaViewCtl::loadView() {
    if (loaded_) return;
    loaded_ = true;
    const QVariant mode = standard()->value(QLatin1String(K::isQcloud));
    switchPanel(mode.typeId() == QMetaType::Bool && mode.toBool());
    setUpDetailInfoViewSize();

    QPointer<QVHMetaViewCtl> self(this);
    constraintObserver_ = qv::NotificationCenter::defaultCenter().addObserver(
        QLatin1String(K::metaInfosViewchangeConstraintKey), nullptr, [self](const qv::Notification&) {
            if (onGuiThread()) {
                if (self) self->changeDetailViewConstraints();
                return;
            }
            qv::mainQueueAsync([self] {
                if (self) self->changeDetailViewConstraints();
            });
        });
    defaultsConnection_ =
        connect(standard(), &::qv::Defaults::valueChanged, this, [this](const QString& key) {
            if (key != QLatin1String(K::isQcloud)) return;
            const QVariant v = standard()->value(key);
            if (v.typeId() != QMetaType::Bool || v.toBool() == _isQcloudNow) return;
            switchPanel(v.toBool());
        });
}

void QVHMetaViewCtl::switchPanel(bool cloud) {
    QWidget* leaving = cloud ? static_cast<QWidget*>(_metaViewCtl) : _cloudmetaViewCtl;
    QWidget* entering = cloud ? static_cast<QWidget*>(_cloudmetaViewCtl) : _metaViewCtl;
    if (leaving->parentWidget() == this) {
        leaving->hide();
        leaving->setParent(nullptr);
    }
    addMetaView(entering);
    _isQcloudNow = cloud;
    if (cloud) {
        _metaViewCtl->dataDidUpdateHandler = nullptr;
    } else {
        QPointer<QVHMetaViewCtl> self(this);
        _metaViewCtl->dataDidUpdateHandler = [self] {
            if (self) self->handleDataDidUpdate();
        };
    }
}

void QVHMetaViewCtl::addMetaView(QWidget* view) {
    if (!view) return;
    view->setParent(this);
    view->setGeometry(0, geometry().y(), width(), height());
    view->show();
}

std::optional<DocType> QVHMetaViewCtl::typeInView(bool* ends) const {
    *ends = false;
    const int raw = sidebarItemType()();
    if (!isSidebarItemType(raw)) {
        *ends = true;
        return std::nullopt;
    }
    if (const auto fixed = sidebarDocType(raw)) return fixed;
    if (_metaViewCtl->_currentfiles.size() == 1)
        if (const auto type = docTypeFromRaw(_metaViewCtl->docType)) return type;
    *ends = true;
    return std::nullopt;
}

std::optional<DocType> QVHMetaViewCtl::currentContentType() const {
    if (_isQcloudNow) return std::nullopt;
    bool ends = false;
    return typeInView(&ends);
}

void QVHMetaViewCtl::handleDataDidUpdate() {
    if (_isQcloudNow) return;
    bool ends = false;
    const auto type = typeInView(&ends);
    if (ends) return;
    if (_expandMetaViewHandler) _expandMetaViewHandler(type);
}

void QVHMetaViewCtl::removeMinConstraint() {
    if (!_minWidthConstraint) return;
    _minWidthConstraint.reset();
    setMinimumWidth(0);
}

void QVHMetaViewCtl::removeMaxConstraint() {
    if (!_maxWidthConstraint) return;
    _maxWidthConstraint.reset();
    setMaximumWidth(QWIDGETSIZE_MAX);
}

void QVHMetaViewCtl::setDetailInfoViewMinWidthConstraint(double minWidth) {
    removeMinConstraint();
    _minWidthConstraint = minWidth;
    setMinimumWidth(int(minWidth));
}

void QVHMetaViewCtl::setDetailInfoViewMaxWidthConstraint(double maxWidth) {
    removeMaxConstraint();
    _maxWidthConstraint = maxWidth;
    setMaximumWidth(int(maxWidth));
}

void QVHMetaViewCtl::setUpDetailInfoViewSize() {
    resize(int(Defaults::getMetaViewWidth(std::nullopt)), height());
    const QVariant shown = standard()->value(QLatin1String(K::metaInfosViewIsShownKey));
    if (shown.typeId() == QMetaType::Bool && !shown.toBool()) {
        _isMetaViewShown = false;
        setDetailInfoViewMinWidthConstraint(Defaults::metaInfosViewHiddenMinWidthConstraint);
        setDetailInfoViewMaxWidthConstraint(Defaults::metaInfosViewHiddenMaxWidthConstraint);
        return;
    }
    _isMetaViewShown = true;
    setDetailInfoViewMinWidthConstraint(Defaults::metaInfosViewShownMinWidthConstraint);
    removeMaxConstraint();
}

void QVHMetaViewCtl::changeDetailViewConstraints() {
    if (_isMetaViewShown) {
        removeMaxConstraint();
        setDetailInfoViewMinWidthConstraint(Defaults::metaInfosViewShownMinWidthConstraint);
    } else {
        setDetailInfoViewMaxWidthConstraint(Defaults::metaInfosViewHiddenMaxWidthConstraint);
        setDetailInfoViewMinWidthConstraint(Defaults::metaInfosViewHiddenMinWidthConstraint);
    }
    standard()->setValue(QLatin1String(K::showOrHideMetaInfosViewIsAnimatedKey), false);
}

void QVHMetaViewCtl::collapseMetaView() {
    const double w = width();
    _metaViewWidth = w;
    removeMaxConstraint();
    removeMinConstraint();
    _isMetaViewShown = false;
    standard()->setValue(QLatin1String(K::MetaViewWidth), w);
    const auto type = currentContentType();
    if (Defaults::getMetaViewIsShown() && width() > 0) Defaults::setMetaViewWidth(width(), type);
}

void QVHMetaViewCtl::expandMetaView() {
    _metaViewWidth = 0;
    removeMaxConstraint();
    removeMinConstraint();
    _isMetaViewShown = true;
}

// ---- the expand/collapse button ---------------------------------------------------------------

void QVHExpandCollapseForMetaInfoButton::setImage(const QImage& image) {
    image_ = image;
    update();
}

void QVHExpandCollapseForMetaInfoButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), background_);
    const QRectF bounds = rect();
    if (!image_.isNull())
        p.drawImage(QRectF((bounds.width() - 25) / 2.0, (bounds.height() - 20) / 2.0, 25, 20), image_);
    p.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(QColor(175, 175, 175));
    pen.setWidthF(1.0);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5));
}

void QVHExpandCollapseForMetaInfoButton::updateTrackingAreas() {
    trackingArea = true;
    setAttribute(Qt::WA_Hover, true);
    if (window() && window()->isVisible() && !rect().contains(mapFromGlobal(QCursor::pos()))) mouseExited();
}

void QVHExpandCollapseForMetaInfoButton::enterEvent(QEnterEvent* event) {
    background_ = QColor(225, 225, 225);
    update();
    QPushButton::enterEvent(event);
}

void QVHExpandCollapseForMetaInfoButton::leaveEvent(QEvent* event) {
    mouseExited();
    QPushButton::leaveEvent(event);
}

void QVHExpandCollapseForMetaInfoButton::mouseExited() {
    background_ = QColor(241, 241, 241);
    update();
}

// The second press of a double click arrives here: it is ignored, so a double click acts once.
void QVHExpandCollapseForMetaInfoButton::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}

void QVHExpandCollapseForMetaInfoButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    updateTrackingAreas();
}

void QVHExpandCollapseForMetaInfoButton::showEvent(QShowEvent* event) {
    QPushButton::showEvent(event);
    updateTrackingAreas();
}

} // namespace qv::dazu
