#include "dazu/common/QVHAlertLinkViewCtl.h"
#include "dazu/common/Routes/HelpPages.h"
#include "dazu/common/Routes/MainWindowQueries.h"

#include "qv/defaults/Defaults.h"

#include <QMouseEvent>
#include <QVBoxLayout>

namespace qv::dazu {

namespace {
// The firmware news pages, by region (settings with these defaults).
constexpr char kFirmwareNewsJPSetting[] = "firmwareNewsURLJP";
constexpr char kFirmwareNewsJPDefault[] = "https://www.quelt.example/jp/firmware/news/";
constexpr char kFirmwareNewsSetting[] = "firmwareNewsURL";
constexpr char kFirmwareNewsDefault[] = "https://www.quelt.example/global/firmware/news/";

QString setting(const char* key, const char* fallback) {
    const QString stored = qv::Defaults::standard()->stringValue(QLatin1String(key));
    return stored.isEmpty() ? QString::fromLatin1(fallback) : stored;
}
} // namespace

alertLinkInfoText::alertLinkInfoText(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("alertLinkInfoText"));
    setCursor(Qt::PointingHandCursor);
    setTextFormat(Qt::RichText);
    setWordWrap(true);
}

void alertLinkInfoText::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    if (tag == 1) {
        openURLInBrowserByTopicId(QLatin1String(kTopicInternalFolderAccess));
    } else if (tag == 10) {
        const bool japan = helpEnvironment().region() == QLatin1String("JP");
        const QUrl url(japan ? setting(kFirmwareNewsJPSetting, kFirmwareNewsJPDefault)
                             : setting(kFirmwareNewsSetting, kFirmwareNewsDefault));
        if (url.isValid()) helpEnvironment().openUrl(url);
    }
}

QVHAlertLinkViewCtl& QVHAlertLinkViewCtl::shared() {
    static QVHAlertLinkViewCtl* ctl = new QVHAlertLinkViewCtl; // lives for the whole run
    return *ctl;
}

QVHAlertLinkViewCtl::QVHAlertLinkViewCtl() {
    view_ = new QWidget;
    view_->setObjectName(QStringLiteral("QVHAlertLinkView"));
    auto* layout = new QVBoxLayout(view_);
    layout->setContentsMargins(0, 0, 0, 0);
    text_ = new alertLinkInfoText(view_);
    layout->addWidget(text_);
}

void QVHAlertLinkViewCtl::updateViewCTL() {
    const QString text = routesLocalizer()(QStringLiteral("IDS_Access_Check_Link_Message")).toHtmlEscaped();
    text_->setText(
        QStringLiteral("<span style=\"color:#0099CC; text-decoration:underline;\">%1</span>").arg(text));
}

} // namespace qv::dazu
