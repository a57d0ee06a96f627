/*
 * Builds the small widgets that accompany alerts: clickable link labels and a button that unfolds
 * a detail text. Each controller makes a bare view with a vertical layout and puts its children
 * there. A label's tag picks what a left click does: 1 opens a help topic, 10 opens the news page
 * for the region. Both go through one shared set of hooks, which can be replaced and put back to
 * the defaults.
 */
#include "dazu/common/QVHAlertLinkViewCtl.h"

#include "dazu/common/Routes/HelpPages.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "qv/defaults/Defaults.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::dazu {

namespace {
// The lambdas ask helpEnvironment() at each call instead of capturing its answer, so a later
// change there takes effect. An unset function gives an empty region or false.
alertLinkInfoText::Hooks defaultHooks() {
    alertLinkInfoText::Hooks h;
    // The region and the browser of the help pages.
    h.region = [] { return helpEnvironment().region ? helpEnvironment().region() : QString(); };
    h.openURL = [](const QUrl& url) { return helpEnvironment().openUrl && helpEnvironment().openUrl(url); };
    h.openHelpTopic = [](const QString& topic) { openURLInBrowserByTopicId(topic); };
    return h;
}
// A stored value counts only when it is a non-empty string; a number or an empty text gives the
// fallback.
QString setting(const char* key, const char* fallback) {
    const QVariant stored = qv::Defaults::standard()->value(QLatin1String(key));
    return stored.typeId() == QMetaType::QString && !stored.toString().isEmpty() ? stored.toString()
                                                                                 : QLatin1String(fallback);
}
} // namespace

// The widget has no parent, so whoever calls this has to delete it.
QWidget* alertAccessoryView(const char* layoutName) {
    auto* view = new QWidget;
    view->setObjectName(QLatin1String(layoutName));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    return view;
}

// The text is escaped before it goes into the span, so a<b shows as written and does not start a
// tag.
QString linkTextHtml(const QString& text) {
    return QStringLiteral("<span style=\"color:#0099cc; text-decoration:underline\">%1</span>")
        .arg(text.toHtmlEscaped());
}

// The static is handed out by reference, so an assignment through it changes what every label does
// from then on.
alertLinkInfoText::Hooks& alertLinkInfoText::hooks() {
    static Hooks h = defaultHooks();
    return h;
}
void alertLinkInfoText::resetHooks() {
    hooks() = defaultHooks();
}

alertLinkInfoText::alertLinkInfoText(QWidget* parent) : QLabel(parent) {
    setMouseTracking(true);
    setWordWrap(true);
}

QUrl alertLinkInfoText::newsPage(const QString& region) {
    using namespace NewsPageSetting;
    // The match is exact: "JP" takes the Japanese page, while any other region, an empty one
    // included, takes the global page.
    const QString address = region == QLatin1String("JP") ? setting(JapanesePage, JapanesePageDefault)
                                                          : setting(GlobalPage, GlobalPageDefault);
    // Strict parsing rejects a malformed address rather than repairing it; the empty URL returned
    // then is invalid, and the click handler ignores it.
    const QUrl url(address, QUrl::StrictMode);
    // Only web pages; an address that does not form one opens nothing.
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return {};
    return url;
}

void alertLinkInfoText::enterEvent(QEnterEvent* event) {
    setCursor(Qt::PointingHandCursor);
    QLabel::enterEvent(event);
}

void alertLinkInfoText::leaveEvent(QEvent* event) {
    setCursor(Qt::ArrowCursor);
    QLabel::leaveEvent(event);
}

void alertLinkInfoText::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    if (tag == 1) {
        if (hooks().openHelpTopic) hooks().openHelpTopic(QLatin1String(kInternalFolderAccessTopic));
    } else if (tag == 10) {
        const QUrl url = newsPage(hooks().region ? hooks().region() : QString());
        if (url.isValid() && hooks().openURL) hooks().openURL(url);
    }
}

// The instance is never deleted here, so its widget is not torn down among the statics at exit,
// when the application object may be gone.
QVHAlertLinkViewCtl& QVHAlertLinkViewCtl::shared() {
    static QVHAlertLinkViewCtl* instance = new QVHAlertLinkViewCtl;
    return *instance;
}

QVHAlertLinkViewCtl::QVHAlertLinkViewCtl() {
    view_ = alertAccessoryView("QVHAlertLinkView");
    alertLinkInfoText_ = new alertLinkInfoText(view_);
    alertLinkInfoText_->tag = 1;
    view_->layout()->addWidget(alertLinkInfoText_);
}

// The constructor leaves this label without text, so the call has to come before the view is
// shown. Calling again takes up the localizer's current answer.
void QVHAlertLinkViewCtl::updateViewCTL() {
    alertLinkInfoText_->setText(
        linkTextHtml(routesLocalizer()(QStringLiteral("IDS_Access_Check_Link_Message"))));
}

QVHAlertForFileNotExistLinkViewCtl::QVHAlertForFileNotExistLinkViewCtl(QObject* parent) : QObject(parent) {
    view_ = alertAccessoryView("QVHAlertForFileNotExistLinkView");
    alertLinkInfoTextForMacOS = new alertLinkInfoText(view_);
    alertLinkInfoTextForMacOS->tag = 1;
    alertLinkInfoTextForMacOS->setText(
        linkTextHtml(routesLocalizer()(QStringLiteral("IDS_Access_Check_Link_Message"))));
    alertLinkInfoTextForICloud = new alertLinkInfoText(view_);
    alertLinkInfoTextForICloud->tag = 10;
    alertLinkInfoTextForICloud->setText(
        linkTextHtml(routesLocalizer()(QStringLiteral("IDS_ICloud_Check_Link_Message"))));
    view_->layout()->addWidget(alertLinkInfoTextForMacOS);
    view_->layout()->addWidget(alertLinkInfoTextForICloud);
}
QVHAlertForFileNotExistLinkViewCtl::~QVHAlertForFileNotExistLinkViewCtl() {
    // The view was made without a parent, so the controller deletes it; the labels are its
    // children and go with it.
    delete view_.data();
}

QVHAlertForICloudLinkViewCtl::QVHAlertForICloudLinkViewCtl(QObject* parent) : QObject(parent) {
    view_ = alertAccessoryView("QVHAlertForICloudLinkView");
    linkInfoText = new alertLinkInfoText(view_);
    linkInfoText->tag = 10;
    linkInfoText->setText(linkTextHtml(routesLocalizer()(QStringLiteral("IDS_ICloud_Check_Link_Message"))));
    view_->layout()->addWidget(linkInfoText);
}
QVHAlertForICloudLinkViewCtl::~QVHAlertForICloudLinkViewCtl() {
    delete view_.data();
}

QVHDeleteFormSyncViewCtl::QVHDeleteFormSyncViewCtl(QObject* parent) : QObject(parent) {
    view_ = alertAccessoryView("QVHDeleteFormSyncView");
    btnShow =
        new QPushButton(routesLocalizer()(QStringLiteral("IDS_DATASYNC_STOP_DATASYNC_DETAIL_BUTTON")), view_);
    // Only a checkable button emits toggled(), which drives the visibility of the message below.
    // Button and message both start in the off state.
    btnShow->setCheckable(true);
    btnShow->setFlat(true);
    btnShowMsg =
        new QLabel(routesLocalizer()(QStringLiteral("IDS_DATASYNC_STOP_DATASYNC_DETAIL_MSG")), view_);
    btnShowMsg->setWordWrap(true);
    btnShowMsg->setVisible(false);
    QObject::connect(btnShow, &QPushButton::toggled, btnShowMsg, &QLabel::setVisible);
    view_->layout()->addWidget(btnShow);
    view_->layout()->addWidget(btnShowMsg);
    view_->layout()->setAlignment(btnShow, Qt::AlignLeft);
}
QVHDeleteFormSyncViewCtl::~QVHDeleteFormSyncViewCtl() {
    delete view_.data();
}

} // namespace qv::dazu
