// Opening a table's content with an application chosen in its open-with submenu or in the chooser.
#include "dazu/contentlist/QVHFileListTableView.h"

#include "ContentValues.h"

#include "dazu/common/QVErrorDefine.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/contentlist/QVHCollectionContextMenu.h"
#include "dazu/contentlist/QVHOpenWithMenuBuilder.h"

namespace qv::dazu {

namespace {

namespace Key = db::ItemKey::Text;

// Without a localizer the key itself is shown, so the text is never empty for want of a
// translation.
QString localized(const char* key) {
    const QString k = QString::fromLatin1(key);
    const auto& localize = routesLocalizer();
    return localize ? localize(k) : k;
}

} // namespace

// Creates the default builder on first need and goes through the setter, so it gets the same
// signal connection as one set from outside.
QVHOpenWithMenuBuilder* QVHFileListTableView::openWithBuilder() {
    if (!openWithBuilder_)
        setOpenWithBuilder(new QVHOpenWithMenuBuilder(QVHOpenWithMenuBuilder::defaultServices(), this));
    return openWithBuilder_;
}

// Disconnects the former builder first, so its entries no longer open anything here, and setting
// the same builder twice does not make one click open twice. The former builder is not deleted.
// After null, the next openWithBuilder call creates a default one.
void QVHFileListTableView::setOpenWithBuilder(QVHOpenWithMenuBuilder* builder) {
    if (openWithBuilder_) disconnect(openWithBuilder_, nullptr, this, nullptr);
    openWithBuilder_ = builder;
    if (builder)
        connect(builder, &QVHOpenWithMenuBuilder::entryTriggered, this,
                &QVHFileListTableView::openFileFromProgram);
}

void QVHFileListTableView::gatherOpenWith(QAction* openWithItem, const QVariantMap& content) {
    if (!openWithItem) return;
    QMenu* submenu = openWithItem->menu();
    // A submenu is made only once per item and filled again on later calls. The table is its
    // parent because setMenu does not take ownership.
    if (!submenu) {
        submenu = new QMenu(openWithItem->text(), this);
        openWithItem->setMenu(submenu);
    }
    openWithBuilder()->gather(content, submenu);
}

// Asks the field directly rather than openWithBuilder(), so a query never creates a builder;
// before there is one the list is empty.
QList<AppInfo> QVHFileListTableView::_openAppInfos() const {
    return openWithBuilder_ ? openWithBuilder_->openAppInfos() : QList<AppInfo>();
}

// Gives the content only if exactly one is selected and both checks pass; a check that is not set
// counts as passed. The scan check comes first and reports its own refusal.
std::optional<QVariantMap> QVHFileListTableView::contentToOpenWith() {
    const QVariantList selection = getSelectedFiles();
    if (selection.size() != 1) return std::nullopt;
    if (services_.isContainScanToFiles && services_.isContainScanToFiles(selection)) {
        if (services_.showScanEditFailed) services_.showScanEditFailed();
        return std::nullopt;
    }
    if (services_.checkContentAccess && !services_.checkContentAccess(selection)) return std::nullopt;
    return values::recordOf(selection.front());
}

QVariantMap QVHFileListTableView::openWithRecord(const QVariantMap& content) const {
    return QVHCollectionContextMenu::recentOpenRecord(content, services_.now ? services_.now()
                                                                             : QDateTime::currentDateTime());
}

// The selection is read at the click, not when the menu was filled. Paths are looked up before the
// tag, so a content without files gets its notice even when the chooser entry was clicked.
void QVHFileListTableView::openFileFromProgram(QAction* sender) {
    if (!sender) return;
    const auto content = contentToOpenWith();
    if (!content) return;
    const QStringList paths = services_.openablePaths ? services_.openablePaths(*content) : QStringList();
    if (paths.isEmpty()) {
        if (services_.showFileNotExist) services_.showFileNotExist(*content);
        return;
    }
    bool ok = false;
    const int tag = sender->data().toInt(&ok);
    // An entry whose data is no number is ignored; a plain toInt would have returned 0, which
    // could pass for a real tag.
    if (!ok) return;
    if (tag == OpenWithMenu::kOtherAppTag) {
        openSelectApplicationPanel();
        return;
    }
    // The entry must name the application of the list behind it (never one swapped in since).
    if (const auto app = openWithBuilder_ ? openWithBuilder_->appInfoFor(sender) : std::nullopt)
        openWithChosen(*app, *content, paths);
}

void QVHFileListTableView::openSelectApplicationPanel() {
    const auto content = contentToOpenWith();
    if (!content || !services_.chooseApplication) return;
    const QString title = values::textOf(*content, Key::titleKey);
    const QString message = formatWithArguments(localized(ContextMenuText::kOpenAppPanelTitle), {title});
    QPointer<QVHFileListTableView> self(this);
    // The selection can change while the chooser is open, so the content is copied now and the
    // answer applies to it.
    const QVariantMap chosenFor = *content;
    services_.chooseApplication(window(), message, localized(ContextMenuText::kOpenAppPanelOpen),
                                [self, chosenFor](std::optional<AppInfo> app) {
                                    // The table may be gone by the time the answer comes, and no
                                    // application means that none was picked.
                                    if (!self || !app) return;
                                    // The files are looked up only after the choice, since they
                                    // may have disappeared while the chooser was open.
                                    const QStringList paths = self->services_.openablePaths
                                                                  ? self->services_.openablePaths(chosenFor)
                                                                  : QStringList();
                                    if (paths.isEmpty()) {
                                        if (self->services_.showFileNotExist)
                                            self->services_.showFileNotExist(chosenFor);
                                        return;
                                    }
                                    self->openWithChosen(*app, chosenFor, paths);
                                });
}

void QVHFileListTableView::openWithChosen(const AppInfo& app, const QVariantMap& content,
                                          const QStringList& paths) {
    // The record is made before any notice is shown, so its time is that of the choice, even if
    // the opening follows later.
    const QVariantMap record = openWithRecord(content);
    // Only the platform viewer goes through the notices; other applications open the files at
    // once.
    if (!services_.isPlatformViewer || !services_.isPlatformViewer(app)) {
        openFileProcess(app, paths, record);
        return;
    }
    const QVariantList selection{content};
    QPointer<QVHFileListTableView> self(this);
    // After the encrypted-PDF notice the files are looked up again: they may have gone meanwhile.
    auto openAfterNotice = [self, app, content, record] {
        if (!self) return;
        const QStringList now =
            self->services_.openablePaths ? self->services_.openablePaths(content) : QStringList();
        if (now.isEmpty()) {
            if (self->services_.showFileNotExist) self->services_.showFileNotExist(content);
            return;
        }
        self->openFileProcess(app, now, record);
    };
    // Second link of the chain: after the PDF notice the other notice gets its turn, and opening
    // comes last. If that notice returns true, it has taken over and holds openAfterNotice to go
    // on with.
    auto afterNotice = [self, selection, openAfterNotice] {
        if (!self) return;
        if (self->services_.aiErrorNotice && self->services_.aiErrorNotice(selection, openAfterNotice))
            return;
        openAfterNotice();
    };
    // True means that the notice has taken over, so the method ends here and opening is left to
    // afterNotice. On false the same question goes to the second notice, and if that also
    // declines, the files open straight away with the paths already found.
    if (services_.pswPdfNotice && services_.pswPdfNotice(selection, afterNotice)) return;
    auto open = [self, app, paths, record] {
        if (self) self->openFileProcess(app, paths, record);
    };
    if (services_.aiErrorNotice && services_.aiErrorNotice(selection, open)) return;
    open();
}

// The last step of each route. The recent list is updated only after the application has started,
// so a failed attempt leaves no record. If the opening service is not set, this counts as a
// failure with an empty error text.
void QVHFileListTableView::openFileProcess(const AppInfo& app, const QStringList& paths,
                                           const QVariantMap& record) {
    QString error;
    if (!services_.openWithApplication || !services_.openWithApplication(app, paths, &error)) {
        if (services_.showOpenError) services_.showOpenError(error);
        return;
    }
    // A content without string ids leaves no empty record in the list.
    if (!record.isEmpty() && services_.updateRecentOpenWith) services_.updateRecentOpenWith({record});
}

} // namespace qv::dazu
