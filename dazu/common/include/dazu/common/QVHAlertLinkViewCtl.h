#pragma once

// The link text of alerts, whose tag chooses what a click opens (the help page of the internal-folder
// access topic, or the news article for the user's region), and the accessory views under the text
// of alerts: the one of the file- and folder-access error alerts (one shared view for the whole run,
// its text set anew before each use), those of missing and cloud-folder files, and the one of the
// question whether to stop synchronising contents. The last three are made for one alert each.

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class QPushButton;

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

// The link texts of an alert on files that cannot be found: how to allow access to their folder
// (tag 1) and how to set up a cloud folder (tag 10).
class QVHAlertForFileNotExistLinkViewCtl : public QObject {
    Q_OBJECT
public:
    explicit QVHAlertForFileNotExistLinkViewCtl(QObject* parent = nullptr);
    ~QVHAlertForFileNotExistLinkViewCtl() override;
    QWidget* view() const { return view_; }
    alertLinkInfoText* alertLinkInfoTextForMacOS = nullptr;
    alertLinkInfoText* alertLinkInfoTextForICloud = nullptr;

private:
    QPointer<QWidget> view_;
};

// The link text of an alert on files of a cloud folder: how to set up the cloud folder (tag 10).
class QVHAlertForICloudLinkViewCtl : public QObject {
    Q_OBJECT
public:
    explicit QVHAlertForICloudLinkViewCtl(QObject* parent = nullptr);
    ~QVHAlertForICloudLinkViewCtl() override;
    QWidget* view() const { return view_; }
    alertLinkInfoText* linkInfoText = nullptr;

private:
    QPointer<QWidget> view_;
};

// Under the question whether to stop synchronising contents: a button that shows or hides what
// stopping deletes, and that text, word-wrapped and hidden at first.
class QVHDeleteFormSyncViewCtl : public QObject {
    Q_OBJECT
public:
    explicit QVHDeleteFormSyncViewCtl(QObject* parent = nullptr);
    ~QVHDeleteFormSyncViewCtl() override;
    QWidget* view() const { return view_; }
    QPushButton* btnShow = nullptr;
    QLabel* btnShowMsg = nullptr;

private:
    QPointer<QWidget> view_;
};

// The link text's attributed value: the text in the link colour, underlined.
QString linkTextHtml(const QString& text);
// An empty accessory view of the named layout, its children laid out top to bottom.
QWidget* alertAccessoryView(const char* layoutName);

} // namespace qv::dazu
