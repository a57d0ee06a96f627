#include "dazu/mainwindow/InquiryInstall.h"

#include "InquiryHooks.h"
#include "dazu/mainwindow/QVHCountryInfoXMLParser.h"
#include "dazu/mainwindow/QVHDownloadCountryInfoXMLFIle.h"
#include "dazu/mainwindow/QVHInquiryTextViewCtl.h"
#include "dazu/mainwindow/QVHInquiryWndCtl.h"

namespace qv::dazu {

namespace {
QVHInquiryWndCtl*& controller() {
    static QVHInquiryWndCtl* ctl = nullptr;
    return ctl;
}

// The terms-of-use command's view of the file: the countries with a code and the address.
std::optional<app::CountryInfo> countryInfoOf(const QString& path) {
    QVHCountryInfoXMLParser parser;
    const auto result = parser.parseXMLFileAtPath(path);
    if (!result || !result->contains(QLatin1String(CountryInfoKey)) ||
        !result->contains(QLatin1String(EulaUrlKey)))
        return std::nullopt;
    app::CountryInfo info;
    info.eulaUrl = result->value(QLatin1String(EulaUrlKey)).toString();
    for (const CommonCountryDetail& c : QVHCountryInfoXMLParser::countriesOf(*result)) {
        if (!c.code) continue; // a record without a code never matches
        info.countries << QVariantMap{{QStringLiteral("CountryCode"), *c.code},
                                      {QStringLiteral("CloudPlus"), c.qzavarUruv.value_or(0)}};
    }
    return info;
}
} // namespace

QVHInquiryWndCtl* inquiryWnd() {
    return controller();
}

void installInquiryWindow() {
    if (!controller()) controller() = new QVHInquiryWndCtl;
    auto& sheet = QVHInquiryWndCtl::hooks();
    sheet.isScanInvalid = [] { return app::inquiryWindowHooks().isScanInvalid; };
    sheet.setScanInvalid = [](bool on) { app::inquiryWindowHooks().isScanInvalid = on; };

    app::InquiryWindowHooks& h = app::inquiryWindowHooks();
    h.runModelForWindow = [] { controller()->runModelForWindow(); };
    h.localContryCode = [] { return controller()->getLocalCountryCode(); };
    h.updateViewCTL = [](const QString& country) {
        return QVHInquiryTextViewCtl::shared().updateViewCTL(country);
    };
    h.updateViewCTLForLogPrivacy = [](const QString& country) {
        return QVHInquiryTextViewCtl::shared().updateViewCTLForLogPrivacy(country);
    };
    h.downloadCountryInfo = []() -> std::optional<QString> {
        QVHDownloadCountryInfoXMLFIle download;
        const std::optional<QString> path = download.downLoadXMLFile();
        if (download._isError) return std::nullopt; // already shown
        return path;
    };
    h.parseCountryInfo = [](const QString& path) { return countryInfoOf(path); };
    h.removeCachedCountryInfo = [] { QVHDownloadCountryInfoXMLFIle().downLoadXMLFileForStart(); };
}

} // namespace qv::dazu
