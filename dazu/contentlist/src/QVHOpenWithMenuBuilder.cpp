/*
 * Fills a submenu with the applications that can open a content, without blocking the interface
 * while they are looked up. gather shows a placeholder and starts a background job; the job
 * collects applications and images, and apply, back on the main queue, turns them into icons and
 * menu entries. A generation counter lets only the latest request take effect. The list kept by
 * apply is what appInfoFor later uses to turn a triggered action back into an application. Lookups
 * go through replaceable services.
 */
#include "dazu/contentlist/QVHOpenWithMenuBuilder.h"

#include "ContentValues.h"

#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/state/MainWindowServices.h"
#include "qv/workspace/Workspace.h"

#include "QVDBManager/ItemKeys.h"
#include "QVDispatch/SerialQueue.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QMenu>
#include <QPixmap>
#include <QThread>
#include <QThreadPool>

#include <cmath>

namespace qv::dazu {

namespace {

namespace Key = db::ItemKey::Text;

// A leading slash marks an icon file to be read; any other value is handed on as a theme icon
// name.
bool isAbsoluteIconPath(const QString& icon) {
    return icon.startsWith(QLatin1Char('/'));
}

// An unreadable file gives a null image, which scaledIcon passes on as null and iconFor skips.
QImage readIcon(const QString& path) {
    QImageReader reader(path);
    return reader.read();
}

} // namespace

QVHOpenWithMenuBuilder::Services QVHOpenWithMenuBuilder::defaultServices() {
    Services s;
    s.openablePaths = [](const QVariantMap& content) {
        return QVHFileListCommonCtl::getSlectedFilePathForOpen(content);
    };
    s.fileUrl = [](const QVariantMap& content) { return QVHFileListCommonCtl::getFileUrl(content); };
    s.appsForFile = [](const QUrl& url) { return getSupportAppsWith(url); };
    s.appsForType = [](const QString& uti, const QUrl& url) { return getSupportAppsWith(uti, url); };
    s.iconOf = [](const AppInfo& app) {
        const auto entry =
            qv::workspace::applicationForDesktopId(QFile::encodeName(app.appBundleID).toStdString());
        return entry ? QString::fromStdString(entry->icon) : QString();
    };
    s.themeIcon = [](const QString& name) { return QIcon::fromTheme(name); };
    // Without a localizer the key itself becomes the visible text.
    s.localize = [](const QString& key) { return routesLocalizer() ? routesLocalizer()(key) : key; };
    s.runInBackground = [](std::function<void()> job) {
        QThreadPool::globalInstance()->start(std::move(job));
    };
    return s;
}

// Services left empty get the standard ones, so later code calls them without testing. self_ holds
// the builder's address in a shared pointer whose weak copies tell a late job whether the builder
// still exists.
QVHOpenWithMenuBuilder::QVHOpenWithMenuBuilder(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)),
      self_(std::make_shared<QVHOpenWithMenuBuilder*>(this)) {
    const Services standard = defaultServices();
    auto fill = [](auto& member, const auto& fallback) {
        if (!member) member = fallback;
    };
    fill(services_.openablePaths, standard.openablePaths);
    fill(services_.fileUrl, standard.fileUrl);
    fill(services_.appsForFile, standard.appsForFile);
    fill(services_.appsForType, standard.appsForType);
    fill(services_.iconOf, standard.iconOf);
    fill(services_.themeIcon, standard.themeIcon);
    fill(services_.localize, standard.localize);
    fill(services_.runInBackground, standard.runInBackground);
}

QVHOpenWithMenuBuilder::~QVHOpenWithMenuBuilder() {
    // From here on weak copies fail to lock, so results still on their way are dropped. This
    // relies on the builder being destroyed on the same thread that delivers them.
    self_.reset();
}

QString QVHOpenWithMenuBuilder::text(const char* key) const {
    return services_.localize(QString::fromLatin1(key));
}

// The larger factor wins, so the shorter side becomes kIconSide and the longer one may exceed it:
// 64x32 is scaled by side/32 to twice the side by the side. An empty size would divide by zero and
// is refused first.
std::optional<QSize> QVHOpenWithMenuBuilder::scaledIconSize(const QSize& size) {
    if (size.width() <= 0 || size.height() <= 0) return std::nullopt;
    const double side = OpenWithMenu::kIconSide;
    const double factor = std::max(side / size.width(), side / size.height());
    return QSize(int(std::lround(size.width() * factor)), int(std::lround(size.height() * factor)));
}

QImage QVHOpenWithMenuBuilder::scaledIcon(const QImage& image) {
    const auto size = scaledIconSize(image.size());
    if (image.isNull() || !size) return {};
    if (*size == image.size()) return image;
    // The size is already in proportion, so the aspect ratio need not be kept a second time.
    return image.scaled(*size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QString QVHOpenWithMenuBuilder::entryTitle(const AppInfo& app, int index, const QString& defaultSuffix) {
    QString title = app.appName;
    if (index == 0) title += QStringLiteral("  ") + defaultSuffix + QStringLiteral("  ");
    if (!app.isOnly) {
        const QString version = app.appVersion.isEmpty() ? app.appBundleID : app.appVersion;
        title += QStringLiteral("  (") + version + QStringLiteral(")  ");
    }
    return title;
}

// Runs on a worker thread, so it uses just the services passed in and produces QImage, leaving
// pixmaps to the main thread. hasList stays false when the content has neither openable paths nor
// a type identifier, which tells apply to keep its earlier list.
QVHOpenWithGathered QVHOpenWithMenuBuilder::gatherNow(const Services& services, const QVariantMap& content) {
    QVHOpenWithGathered out;
    const QStringList paths = services.openablePaths(content);
    const QUrl url = services.fileUrl(content);
    if (!paths.isEmpty()) {
        out.hasList = true;
        out.apps = services.appsForFile(url);
    } else if (const auto uti = values::stringOf(content, Key::uniformTypeIdKey)) {
        out.hasList = true;
        out.apps = services.appsForType(*uti, url);
    }
    // Each application adds one item to both lists, an empty one where it has none, so a single
    // index fits apps, images and themeIcons.
    for (const AppInfo& app : std::as_const(out.apps)) {
        const QString icon = services.iconOf(app);
        if (isAbsoluteIconPath(icon)) {
            out.images << scaledIcon(readIcon(icon));
            out.themeIcons << QString();
        } else {
            out.images << QImage();
            out.themeIcons << icon;
        }
    }
    return out;
}

// Must be called on the builder's own thread, since generation_ has no lock. The returned number
// comes back in entriesApplied if this request is still the latest when it finishes.
quint64 QVHOpenWithMenuBuilder::gather(const QVariantMap& content, QMenu* submenu) {
    Q_ASSERT(QThread::currentThread() == thread());
    const quint64 generation = ++generation_;
    if (submenu) {
        submenu->clear();
        QAction* placeholder = submenu->addAction(text(OpenWithMenu::kGettingAppList));
        placeholder->setEnabled(false);
    }
    std::weak_ptr<QVHOpenWithMenuBuilder*> self = self_;
    QPointer<QMenu> menu(submenu);
    // The job owns copies of what it needs and never touches the builder, which may be gone by the
    // time it runs. The menu pointer is only carried along and is tested in apply.
    services_.runInBackground([services = services_, content, generation, self, menu] {
        QVHOpenWithGathered gathered = gatherNow(services, content);
        qv::mainQueueAsync([self, menu, generation, gathered = std::move(gathered)]() mutable {
            if (const auto alive = self.lock()) (*alive)->apply(generation, menu, std::move(gathered));
        });
    });
    return generation;
}

// A loaded image comes first, then the theme icon, then no icon at all.
QIcon QVHOpenWithMenuBuilder::iconFor(const QVHOpenWithGathered& gathered, qsizetype index) const {
    if (index < gathered.images.size() && !gathered.images[index].isNull())
        return QIcon(QPixmap::fromImage(gathered.images[index]));
    if (index >= gathered.themeIcons.size() || gathered.themeIcons[index].isEmpty()) return {};
    const QIcon theme = services_.themeIcon(gathered.themeIcons[index]);
    if (theme.isNull()) return {};
    // The largest size the theme has stands for the icon's own size.
    QSize natural;
    for (const QSize& s : theme.availableSizes())
        if (s.width() * s.height() > natural.width() * natural.height()) natural = s;
    // A theme icon that reports no sizes is treated as one of the standard side.
    if (natural.isEmpty()) natural = QSize(OpenWithMenu::kIconSide, OpenWithMenu::kIconSide);
    const auto size = scaledIconSize(natural);
    if (!size) return {};
    return QIcon(theme.pixmap(*size));
}

void QVHOpenWithMenuBuilder::apply(quint64 generation, const QPointer<QMenu>& submenu,
                                   QVHOpenWithGathered gathered) {
    // An older gather, or one for a menu that is gone, changes nothing.
    if (generation != generation_ || !submenu) return;
    if (gathered.hasList) {
        QList<QIcon> icons;
        // Icons are built before the move below, which would leave gathered.apps without its
        // entries.
        for (qsizetype i = 0; i < gathered.apps.size(); ++i)
            icons << iconFor(gathered, i);
        apps_ = std::move(gathered.apps);
        icons_ = std::move(icons);
    }
    // Without a new list the previous applications are shown again, replacing the placeholder.
    fillEntries(submenu, apps_, icons_);
    emit entriesApplied(generation);
}

void QVHOpenWithMenuBuilder::fillEntries(QMenu* submenu, const QList<AppInfo>& apps,
                                         const QList<QIcon>& icons) {
    submenu->clear();
    auto add = [&](const QString& title, int tag) {
        QAction* action = submenu->addAction(title);
        // The tag of an application entry is its index in the list, which appInfoFor uses to find
        // it again.
        action->setData(tag);
        connect(action, &QAction::triggered, this, [this, action] { emit entryTriggered(action); });
        return action;
    };
    const QString suffix = text(OpenWithMenu::kDefaultApp);
    for (qsizetype i = 0; i < apps.size(); ++i) {
        // Sets the default application apart from the others.
        if (i == 1) submenu->addSeparator();
        QAction* action = add(entryTitle(apps[i], int(i), suffix), int(i));
        action->setProperty(OpenWithMenu::kDesktopIdProperty, apps[i].appBundleID);
        if (i < icons.size() && !icons[i].isNull()) action->setIcon(icons[i]);
    }
    // This entry carries no tag, so appInfoFor finds no application for it.
    if (apps.isEmpty()) submenu->addAction(text(OpenWithMenu::kNoSupportApp))->setEnabled(false);
    submenu->addSeparator();
    // The desktop has no application store to open.
    add(text(OpenWithMenu::kAppStore), OpenWithMenu::kAppStoreTag)->setVisible(false);
    add(text(OpenWithMenu::kOther), OpenWithMenu::kOtherAppTag);
}

// The index alone is not enough, because an action may stem from an earlier list: if entry 1 was
// made for one desktop id and apps_[1] now holds another, the result is nullopt. The same test
// turns away the two fixed entries, which have no id property.
std::optional<AppInfo> QVHOpenWithMenuBuilder::appInfoFor(const QAction* action) const {
    if (!action) return std::nullopt;
    bool ok = false;
    const int tag = action->data().toInt(&ok);
    if (!ok || tag < 0 || tag >= apps_.size()) return std::nullopt;
    const QVariant id = action->property(OpenWithMenu::kDesktopIdProperty);
    if (id.typeId() != QMetaType::QString || id.toString() != apps_[tag].appBundleID) return std::nullopt;
    return apps_[tag];
}

} // namespace qv::dazu
