#pragma once

// Views that alerts show below their texts: the link text whose tag chooses what a click opens (the
// help page of the internal-folder access topic, or the news article for the user's region), the
// shared link view of file- and folder-access errors, and the link views of missing files and of
// cloud-drive files.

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

// The link text of the missing-file alerts: one for the system's own file, one for cloud-drive files.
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

// The link text's attributed value: the text in the link colour, underlined.
QString linkTextHtml(const QString& text);

} // namespace qv::dazu
