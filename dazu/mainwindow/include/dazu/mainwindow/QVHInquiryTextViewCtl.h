#pragma once

// The privacy-policy link that the inquiry alert and the log-collection alert show below their
// texts: one shared view whose link opens the privacy page for the inquiry's country.

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

namespace qv::dazu {

// The settings (standard user defaults) holding the sites of the privacy pages, and their defaults.
namespace PrivacySetting {
inline constexpr char SiteJP[] = "privacyPolicySiteJP";
inline constexpr char SiteGlobal[] = "privacyPolicySiteGlobal";
inline constexpr char SiteJPDefault[] = "https://www.quelt.example";
inline constexpr char SiteGlobalDefault[] = "https://www.quelt.example";
inline constexpr char PathJP[] = "/privacy/";
inline constexpr char PathGlobal[] = "/global/privacy/";
} // namespace PrivacySetting

// The clickable link text; its tag tells the alert it serves (1 inquiry, 2 log collection).
class regionalInfoText : public QLabel {
    Q_OBJECT
public:
    explicit regionalInfoText(QWidget* parent = nullptr);
    int tag = 0;
    QString strregional;
    // The page a click opens for the tag and code; empty for none.
    QUrl targetURL() const;
    // Opens pages (default: the desktop's browser); tests record instead.
    static std::function<bool(const QUrl&)>& opener();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class QVHInquiryTextViewCtl : public QObject {
    Q_OBJECT
public:
    static QVHInquiryTextViewCtl& shared();
    QWidget* view() const { return view_; }
    regionalInfoText* regionalInfo() const { return regionalInfoText_; }

    // Prepares the link for the inquiry alert; its view.
    QWidget* updateViewCTL(const QString& countryCode);
    // Prepares the link for the log-collection alert; its view.
    QWidget* updateViewCTLForLogPrivacy(const QString& countryCode);

private:
    QVHInquiryTextViewCtl();
    void showLink(const QString& code);
    QPointer<QWidget> view_;
    QPointer<regionalInfoText> regionalInfoText_;
};

} // namespace qv::dazu
