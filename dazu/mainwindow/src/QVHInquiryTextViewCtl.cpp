/*
 * Shows a regional link as a label and opens the matching privacy page when the label is clicked.
 * The controller stores a country code and a tag on its one label, and the label works out the
 * address from those two values at each click. Both must therefore be set before the view is
 * shown, and a pair without a page makes the click do nothing.
 */
#include "dazu/mainwindow/QVHInquiryTextViewCtl.h"

#include "dazu/common/Routes/MainWindowQueries.h"
#include "qv/defaults/Defaults.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace qv::dazu {

namespace {
// A stored setting wins only when it is a non-empty string; a missing value, another type or an
// empty string gives the fallback.
QString site(const char* key, const char* fallback) {
    const QVariant stored = qv::Defaults::standard()->value(QLatin1String(key));
    return stored.typeId() == QMetaType::QString && !stored.toString().isEmpty() ? stored.toString()
                                                                                 : QLatin1String(fallback);
}
QUrl page(bool japan) {
    using namespace PrivacySetting;
    const QString base = japan ? site(SiteJP, SiteJPDefault) : site(SiteGlobal, SiteGlobalDefault);
    QUrl url(base + QLatin1String(japan ? PathJP : PathGlobal), QUrl::StrictMode);
    // Only web pages are opened, never a local file or program a setting might name.
    if (!url.isValid() || url.scheme() != QLatin1String("https")) return {};
    return url;
}
} // namespace

regionalInfoText::regionalInfoText(QWidget* parent) : QLabel(parent) {
    setMouseTracking(true);
}

// Returned by reference, so assigning to it replaces the way links open for all labels at once. An
// empty function turns opening off, which mouseReleaseEvent checks.
std::function<bool(const QUrl&)>& regionalInfoText::opener() {
    static std::function<bool(const QUrl&)> open = [](const QUrl& url) {
        return QDesktopServices::openUrl(url);
    };
    return open;
}

// With tag 1 only JP and US have a page, while with tag 2 each code other than JP leads to the
// global one. For example, "DE" gives an empty URL under tag 1 and the global page under tag 2.
QUrl regionalInfoText::targetURL() const {
    const bool japan = strregional == QLatin1String("JP");
    if (tag == 1) {
        if (japan) return page(true);
        if (strregional == QLatin1String("US")) return page(false);
        return {};
    }
    if (tag == 2) return page(japan);
    return {};
}

void regionalInfoText::enterEvent(QEnterEvent* event) {
    setCursor(Qt::PointingHandCursor);
    QLabel::enterEvent(event);
}

void regionalInfoText::leaveEvent(QEvent* event) {
    setCursor(Qt::ArrowCursor);
    QLabel::leaveEvent(event);
}

void regionalInfoText::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    const QUrl url = targetURL();
    if (url.isValid() && opener()) opener()(url);
}

QVHInquiryTextViewCtl& QVHInquiryTextViewCtl::shared() {
    static QVHInquiryTextViewCtl* instance = new QVHInquiryTextViewCtl;
    return *instance;
}

QVHInquiryTextViewCtl::QVHInquiryTextViewCtl() {
    view_ = new QWidget;
    view_->setObjectName(QStringLiteral("QVHInquiryText"));
    regionalInfoText_ = new regionalInfoText(view_);
    regionalInfoText_->setWordWrap(true);
    auto* layout = new QVBoxLayout(view_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(regionalInfoText_);
}

void QVHInquiryTextViewCtl::showLink(const QString& code) {
    regionalInfoText_->setVisible(true);
    regionalInfoText_->strregional = code;
    // The text is escaped because it is placed inside HTML; a "<" or "&" in a translation would
    // otherwise be read as markup.
    const QString text = routesLocalizer()(QStringLiteral("IDS_InquiryWnd_Regional_Info")).toHtmlEscaped();
    regionalInfoText_->setText(QStringLiteral("<span style=\"color:#0099cc\">%1</span>").arg(text));
}

QWidget* QVHInquiryTextViewCtl::updateViewCTL(const QString& countryCode) {
    if (countryCode == QLatin1String("JP") || countryCode == QLatin1String("US")) showLink(countryCode);
    regionalInfoText_->tag = 1;
    return view_;
}

QWidget* QVHInquiryTextViewCtl::updateViewCTLForLogPrivacy(const QString& countryCode) {
    if (!countryCode.isEmpty())
        showLink(countryCode);
    else
        regionalInfoText_->setVisible(false);
    regionalInfoText_->tag = 2;
    return view_;
}

} // namespace qv::dazu
