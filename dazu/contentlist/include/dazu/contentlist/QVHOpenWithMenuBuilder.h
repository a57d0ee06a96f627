#pragma once

// The "Open With" submenu of one content, shared by the summary, thumbnail and table views.
//
// gather() puts the disabled placeholder into the submenu at once and asks a worker for the
// applications: the content's openable files, the applications of the file (or of its stored type
// identifier when it has no file), and their icons read from icon files into QImages. Only plain
// data and QImages cross threads. Back on the GUI thread the list, the QIcons (theme icons are made
// here) and the entries are swapped in one step, so the list always matches the entries' tags. Each
// gather has a generation number: the result of an older gather, or of one whose submenu is gone,
// is dropped. Every application entry carries its application's desktop id as well as its tag, so
// a choice can never open an application the entry did not name.
//
// Entries: the default application (with the default suffix), a separator, the others, a
// separator, the application-store entry (hidden: the desktop has none) and the entry for choosing
// another application. Without applications the disabled no-application entry stands first.
//
// GUI thread only, except the services marked for the worker.

#include "dazu/common/Routes/SupportApps.h"

#include <QIcon>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;

namespace qv::dazu {

namespace OpenWithMenu {
inline constexpr char kGettingAppList[] = "IDS_RightSubMenu_GettingAppList_Title";
inline constexpr char kDefaultApp[] = "IDS_RightSubMenu_DefaultApp_Title";
inline constexpr char kNoSupportApp[] = "IDS_RightSubMenu_NoSupportApp_Title";
inline constexpr char kAppStore[] = "IDS_RightSubMenu_AppStore_Title";
inline constexpr char kOther[] = "IDS_RightSubMenu_Other_Title";
// Tags of the two last entries; an application's entry has its index in the list as tag.
inline constexpr int kAppStoreTag = 9999;
inline constexpr int kOtherAppTag = 10000;
// The property of an application's entry that holds its desktop id.
inline constexpr char kDesktopIdProperty[] = "desktopId";
// The side of a menu icon.
inline constexpr int kIconSide = 16;
} // namespace OpenWithMenu

// What a gather hands to the GUI thread: plain data and images.
struct QVHOpenWithGathered {
    // False when the content had neither an openable file nor a type identifier: the previous
    // list stays.
    bool hasList = false;
    QList<AppInfo> apps;
    // One per application: the icon file read and scaled (null when none was read), and the theme
    // icon's name when the entry names one instead of a file.
    QList<QImage> images;
    QStringList themeIcons;
};

class QVHOpenWithMenuBuilder : public QObject {
    Q_OBJECT
public:
    struct Services {
        // Worker: the content's files that exist now (empty for none).
        std::function<QStringList(const QVariantMap& content)> openablePaths;
        // Worker: the content's file URL.
        std::function<QUrl(const QVariantMap& content)> fileUrl;
        // Worker: the applications of a file, and of a stored type identifier; default first.
        std::function<QList<AppInfo>(const QUrl& fileUrl)> appsForFile;
        std::function<QList<AppInfo>(const QString& typeIdentifier, const QUrl& fileUrl)> appsForType;
        // Worker: the icon of an application's desktop entry: an absolute file path or a theme
        // icon's name; empty for none.
        std::function<QString(const AppInfo& app)> iconOf;
        // GUI thread: a theme icon by name.
        std::function<QIcon(const QString& name)> themeIcon;
        // GUI thread: a text by its key.
        std::function<QString(const QString& key)> localize;
        // Runs a job on a worker thread.
        std::function<void(std::function<void()> job)> runInBackground;
    };
    // The desktop's applications and icons, the shared localizer and the global thread pool.
    static Services defaultServices();

    explicit QVHOpenWithMenuBuilder(Services services = defaultServices(), QObject* parent = nullptr);
    ~QVHOpenWithMenuBuilder() override;

    // Shows the placeholder in `submenu` (replacing what it held) and gathers for `content`; the
    // entries replace the placeholder when this gather is the newest and the submenu still exists.
    // Returns the gather's generation.
    quint64 gather(const QVariantMap& content, QMenu* submenu);
    // The newest gather's generation (0 before the first).
    quint64 generation() const { return generation_; }
    // The list behind the entries swapped in last; an entry's tag is its index here.
    const QList<AppInfo>& openAppInfos() const { return apps_; }
    // The application an entry stands for: the record of its tag when the record's desktop id is
    // the one the entry carries; none for another entry or one of an older list.
    std::optional<AppInfo> appInfoFor(const QAction* action) const;

    // Replaces the entries of `submenu` by those for `apps` (icons parallel to it, may be empty).
    void fillEntries(QMenu* submenu, const QList<AppInfo>& apps, const QList<QIcon>& icons);
    // Gathers for `content` in the calling thread (the worker's job).
    static QVHOpenWithGathered gatherNow(const Services& services, const QVariantMap& content);

    // The size an icon of `size` is drawn at, its shorter side kIconSide; none when a side is 0.
    static std::optional<QSize> scaledIconSize(const QSize& size);
    static QImage scaledIcon(const QImage& image);
    // An entry's title: the name, the default suffix for the first, the desktop id in parentheses
    // when another entry has the same name (desktop entries carry no version).
    static QString entryTitle(const AppInfo& app, int index, const QString& defaultSuffix);

signals:
    // An entry of the submenu was chosen (an application, the store or another application).
    void entryTriggered(QAction* action);
    // A gather's entries were swapped in.
    void entriesApplied(quint64 generation);

private:
    void apply(quint64 generation, const QPointer<QMenu>& submenu, QVHOpenWithGathered gathered);
    QIcon iconFor(const QVHOpenWithGathered& gathered, qsizetype index) const;
    QString text(const char* key) const;

    Services services_;
    quint64 generation_ = 0;
    QList<AppInfo> apps_;
    QList<QIcon> icons_;
    // Reset at destruction; a result arriving after it is dropped.
    std::shared_ptr<QVHOpenWithMenuBuilder*> self_;
};

} // namespace qv::dazu
