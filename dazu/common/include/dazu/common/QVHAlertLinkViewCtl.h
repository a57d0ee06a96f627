#pragma once

// The link text of alerts, whose tag chooses what a click opens (the help page of the internal-folder
// access topic, or the news article for the user's region), and the accessory of the file- and
// folder-access error alerts: one shared view for the whole run, its text set anew before each use.

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

namespace qv::dazu {

// The settings (standard user defaults) with the two news pages, and their defaults.
namespace NewsPageSetting {
inline constexpr char JapanesePage[] = "accessNewsPageJP";
inline constexpr char GlobalPage[] = "accessNewsPageGlobal";
inline constexpr char JapanesePageDefault[] = "https://www.quelt.example/news/access-check/";
inline constexpr char GlobalPageDefault[] = "https://www.quelt.example/global/news/access-check/";
} // namespace NewsPageSetting
// The help topic of tag 1.
inline constexpr char kInternalFolderAccessTopic[] = "tb_internal_folder_access";

class alertLinkInfoText : public QLabel {
    Q_OBJECT
public:
    explicit alertLinkInfoText(QWidget* parent = nullptr);
    int tag = 0;

    // What a click reaches; tests replace them.
    struct Hooks {
        // The current locale's region code, empty without one.
        std::function<QString()> region;
        // Opens a page in the browser (default: the desktop's browser).
        std::function<bool(const QUrl&)> openURL;
        // Opens the help page of a topic (default: openURLInBrowserByTopicId).
        std::function<void(const QString&)> openHelpTopic;
    };
    static Hooks& hooks();
    static void resetHooks();
    // The news page of a region: the Japanese one for "JP", the global one otherwise.
    static QUrl newsPage(const QString& region);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class QVHAlertLinkViewCtl : public QObject {
    Q_OBJECT
public:
    static QVHAlertLinkViewCtl& shared();
    QWidget* view() const { return view_; }
    alertLinkInfoText* linkInfoText() const { return alertLinkInfoText_; }
    // Sets the link text anew (before each use).
    void updateViewCTL();

private:
    QVHAlertLinkViewCtl();
    QPointer<QWidget> view_;
    QPointer<alertLinkInfoText> alertLinkInfoText_;
};

// The link text's attributed value: the text in the link colour, underlined.
QString linkTextHtml(const QString& text);
// An empty accessory view of the named layout, its children laid out top to bottom.
QWidget* alertAccessoryView(const char* layoutName);

} // namespace qv::dazu
