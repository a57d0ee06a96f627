/*
 * Builds the update list window and keeps its ticks consistent. setUpdateDetail stores the
 * records, and initView then builds the rows, selects the first item and works out the totals. A
 * tick by the user goes from the itemChanged handler into clickCheckBox, which may ask about
 * coupled items, change their isUpdate too or undo the tick; reload then copies isUpdate back to
 * the boxes and updateCountAndSize renews the totals. The isUpdate of the records is the real
 * state, which the boxes mirror. Cancel and the menu entries post notifications for others to act
 * on.
 */
#include "RKXUpdateListWndController.h"

#include "RKXGlobalData.h"
#include "RKXIdentifiers.h"

#include "QVDispatch/NotificationCenter.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kBundle = QStringLiteral("RKXUpdater");

QString text(const char* key) {
    return RKXCommon::GetLocalString(kBundle, QString::fromLatin1(key));
}

QString filled(const char* key, const QString& argument) {
    QString format = text(key);
    return format.replace(QStringLiteral("%@"), argument);
}

// Picks which version text an item shows: these ids show version, other items show versionVL.
bool isMajorDazu(const QString& id) {
    return id == RKXHomeBundleID() || id == kRKXNewerSuitePrefix + QStringLiteral(".DazuOCRPackage004");
}

// Column 0 of an item row holds the shared record under this role; group headers have none, so
// reading it there gives null.
constexpr int kItemRole = Qt::UserRole + 1;

} // namespace

RKXUpdateListWndController::RKXUpdateListWndController(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("RKXUpdateListWnd"));
    setWindowTitle(text("ALERT_TITLE"));
    outline_ = new QTreeWidget(this);
    outline_->setObjectName(QStringLiteral("UpdateList"));
    outline_->setColumnCount(4);
    outline_->setHeaderLabels({QString(), text("COLUMN_NAME"), text("COLUMN_VERSION"), text("COLUMN_SIZE")});
    outline_->header()->setSectionsMovable(false);
    description_ = new QTextBrowser(this);
    description_->setObjectName(QStringLiteral("Description"));
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(outline_);
    splitter->addWidget(description_);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("Count"));
    size_ = new QLabel(this);
    size_->setObjectName(QStringLiteral("Size"));
    auto* help = new QPushButton(text("BUTTON_HELP"), this);
    auto* cancel = new QPushButton(text("BUTTON_CANCEL"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    update_ = new QPushButton(text("BUTTON_UPDATE"), this);
    update_->setObjectName(QStringLiteral("Update"));
    auto* totals = new QHBoxLayout;
    totals->addWidget(new QLabel(text("UPDATE_LIST_COUNT"), this));
    totals->addWidget(count_);
    totals->addSpacing(24);
    totals->addWidget(new QLabel(text("UPDATE_LIST_SIZE"), this));
    totals->addWidget(size_);
    totals->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(update_);
    auto* layout = new QVBoxLayout(this);
    // The application's menu with its About panel, and the Help menu with its help topic.
    auto* menus = new QMenuBar(this);
    // The About panel is modal: it comes once the menu has closed and its click is answered.
    connect(menus->addMenu(text("ALERT_TITLE"))->addAction(text("MENU_ABOUT")), &QAction::triggered, this,
            [this] {
                QMetaObject::invokeMethod(
                    this, [] { qv::NotificationCenter::defaultCenter().post(QStringLiteral("doAboutMenu")); },
                    Qt::QueuedConnection);
            });
    connect(menus->addMenu(text("MENU_HELP"))->addAction(text("MENU_HELP_TOPIC")), &QAction::triggered, this,
            [] { qv::NotificationCenter::defaultCenter().post(QStringLiteral("showMenuHelp")); });
    layout->setMenuBar(menus);
    layout->addWidget(splitter);
    layout->addLayout(totals);
    layout->addLayout(buttons);
    resize(640, 480);

    connect(cancel, &QPushButton::clicked, this, &RKXUpdateListWndController::doCancel);
    connect(update_, &QPushButton::clicked, this, &RKXUpdateListWndController::doUpdate);
    connect(help, &QPushButton::clicked, this, &RKXUpdateListWndController::doHelp);
    // Runs for changes made by the program as well as by the user. reloading_ filters out those
    // made in reload, and the column test lets through only column 0, where the box is. The new
    // tick is written to the record before clickCheckBox, which expects it there.
    connect(outline_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* row, int column) {
        if (reloading_ || column != 0) return;
        const auto item = row->data(0, kItemRole).value<std::shared_ptr<RKXUpdateDetail>>();
        if (!item) return;
        item->isUpdate = row->checkState(0) == Qt::Checked;
        clickCheckBox(item);
    });
    connect(outline_, &QTreeWidget::itemSelectionChanged, this,
            &RKXUpdateListWndController::selectionChanged);
}

// The rows come from tree and the totals from items, so both have to point to the same records;
// otherwise a tick would not reach the totals. Call this before initView.
void RKXUpdateListWndController::setUpdateDetail(const RKXTreeNode& tree, const RKXUpdateList& items,
                                                 const RKXUpdateCommonInfo& common) {
    tree_ = tree;
    items_ = items;
    common_ = common;
}

// What an item adds to the count: a group of two or more versions counts each of them, anything
// else counts as one. Sizes 0 and 1 give 1, size 3 gives 3.
int RKXUpdateListWndController::weight(const RKXUpdateDetail& item) {
    return item.moreThanOneArrary.size() >= 2 ? int(item.moreThanOneArrary.size()) : 1;
}

// Selecting the first row fills the description through selectionChanged. The totals must be there
// before the first click, because clickCheckBox reads the old count from the label.
void RKXUpdateListWndController::initView() {
    reload();
    outline_->expandAll();
    if (outline_->topLevelItemCount() > 0 && outline_->topLevelItem(0)->childCount() > 0)
        outline_->setCurrentItem(outline_->topLevelItem(0)->child(0));
    updateCountAndSize();
}

void RKXUpdateListWndController::reload() {
    // Without this flag, each setCheckState or setText here would come back through itemChanged
    // and could start clickCheckBox again.
    reloading_ = true;
    // Rows are built only while the outline is empty; later calls just renew the ticks, which
    // keeps the selection and the expanded groups.
    if (outline_->topLevelItemCount() == 0) {
        for (const RKXTreeNode& group : tree_.children) {
            auto* header = new QTreeWidgetItem(outline_);
            header->setText(1, group.data.name);
            header->setFirstColumnSpanned(true);
            header->setFlags(Qt::ItemIsEnabled);
            for (const RKXTreeNode& leaf : group.children) {
                const auto& item = leaf.data.updates;
                if (!item) continue;
                auto* row = new QTreeWidgetItem(header);
                row->setData(0, kItemRole, QVariant::fromValue(item));
                QString title = item->title;
                // A group of three versions is shown as its title followed by (3), the same number
                // that weight counts.
                if (item->moreThanOneArrary.size() >= 2)
                    title += QStringLiteral("(%1)").arg(
                        RKXGlobalData::localLanguage() == u"ar"
                            ? RKXCommon::getArNumberString(qint64(item->moreThanOneArrary.size()))
                            : QString::number(item->moreThanOneArrary.size()));
                row->setText(1, title);
                QFont font = row->font(1);
                font.setBold(!item->isRead);
                row->setFont(1, font);
                row->setText(2, isMajorDazu(item->bundleID) ? item->version : item->versionVL);
                row->setText(3, item->strSize);
                row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            }
        }
    }
    for (int g = 0; g < outline_->topLevelItemCount(); ++g) {
        QTreeWidgetItem* header = outline_->topLevelItem(g);
        for (int i = 0; i < header->childCount(); ++i) {
            QTreeWidgetItem* row = header->child(i);
            const auto item = row->data(0, kItemRole).value<std::shared_ptr<RKXUpdateDetail>>();
            row->setCheckState(0, item && item->isUpdate ? Qt::Checked : Qt::Unchecked);
        }
    }
    reloading_ = false;
}

void RKXUpdateListWndController::selectionChanged() {
    const QList<QTreeWidgetItem*> rows = outline_->selectedItems();
    // With nothing selected, the last description stays.
    if (rows.isEmpty()) return;
    const auto item = rows.first()->data(0, kItemRole).value<std::shared_ptr<RKXUpdateDetail>>();
    // The description is plain text from the service: never read as markup.
    description_->setPlainText(item ? item->description : QString());
}

// Finds the listed record for an id and a version. The item's own version must match as text;
// failing that, an item with two or more entries matches if compareVersion finds one of them
// equal, and the whole group is returned. So a relation to one version in a group leads to the
// group's single row. Null means that the list has no match.
std::shared_ptr<RKXUpdateDetail>
RKXUpdateListWndController::searchUpdateDetail(const QString& id, const QString& version) const {
    for (const auto& item : items_) {
        if (item->bundleID != id) continue;
        if (item->version == version) return item;
        if (item->moreThanOneArrary.size() > 1)
            for (const auto& entry : item->moreThanOneArrary)
                if (RKXCommon::compareVersion(entry->version, version) == 0) return item;
    }
    return nullptr;
}

// Lines follow the order of the list, not that of ids, and a repeated id adds no second line.
QString RKXUpdateListWndController::sortCategoryOrPackageCheckBoxMsgInfo(const QStringList& ids) const {
    QString out;
    for (const auto& item : items_) {
        if (!ids.contains(item->bundleID)) continue;
        if (!out.isEmpty()) out += u'\n';
        out += item->title + QStringLiteral("  ") +
               (isMajorDazu(item->bundleID) ? item->version : item->versionVL);
    }
    return out;
}

// Takes item with isUpdate already at its new value and ends by keeping or undoing it. Ticking
// brings in the unticked entries of relationAndPackageTo after a question; unticking takes along
// the ticked ones of relationAndPackageBy. Only the clicked item's own lists are followed, not
// those of the items changed with it.
void RKXUpdateListWndController::clickCheckBox(const std::shared_ptr<RKXUpdateDetail>& item) {
    const int shown = countText().toInt();
    auto limitMessage = [&] {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXUpdateListWndController::clickCheckBox: The count of check on item "
                                "is over max number."));
        const QString max = RKXGlobalData::localLanguage() == u"ar"
                                ? RKXCommon::getArNumberString(kMaxChecked)
                                : QString::number(kMaxChecked);
        RKXCommon::RKXRunAlertPanel(text("ALERT_TITLE"), text("ALERT_OK_BUTTON"), QString(), QString(),
                                    filled("MSG_ERR_SELECTMAX", max), QStringLiteral("MSG_ERR_SELECTMAX"));
    };
    auto ask = [&](const char* key, const QStringList& ids) {
        return RKXCommon::RKXRunAlertPanel(
                   text("ALERT_TITLE"), text("ALERT_YES_BUTTON"), text("ALERT_NO_BUTTON"), QString(),
                   filled(key, sortCategoryOrPackageCheckBoxMsgInfo(ids)), QString::fromLatin1(key)) == 1;
    };
    // The shown count still holds the state before this click.
    const int before = item->isUpdate ? shown : shown - weight(*item);
    if (item->isUpdate) {
        // Relations that are not in the list are skipped, and two relations that lead to the same
        // group are kept once, so its weight is not added twice.
        std::vector<std::shared_ptr<RKXUpdateDetail>> unticked;
        for (const auto& r : item->relationAndPackageTo)
            if (const auto found = searchUpdateDetail(r->bundleID, r->version);
                found && !found->isUpdate &&
                std::find(unticked.begin(), unticked.end(), found) == unticked.end())
                unticked.push_back(found);
        if (unticked.empty()) {
            // The limit itself is allowed: with 97 chosen, an item of weight 2 gives 99 and
            // passes; with 98 chosen it gives 100 and the tick is undone.
            if (weight(*item) + before > kMaxChecked) {
                limitMessage();
                item->isUpdate = false;
            }
        } else {
            QStringList ids;
            int extra = 0;
            for (const auto& u : unticked) {
                ids << u->bundleID;
                extra += weight(*u);
            }
            // The question comes before the limit test. With 96 chosen, an item of weight 1 and
            // coupled items of weight 3 make 100, so even after Yes nothing is ticked.
            if (!ask("MSG_YESNO_RELATIONON", ids)) {
                item->isUpdate = false;
            } else if (weight(*item) + extra + before > kMaxChecked) {
                limitMessage();
                item->isUpdate = false;
            } else {
                for (const auto& u : unticked)
                    u->isUpdate = true;
            }
        }
    } else {
        std::vector<std::shared_ptr<RKXUpdateDetail>> ticked;
        for (const auto& r : item->relationAndPackageBy)
            if (const auto found = searchUpdateDetail(r->bundleID, r->version);
                found && found->isUpdate && std::find(ticked.begin(), ticked.end(), found) == ticked.end())
                ticked.push_back(found);
        if (!ticked.empty()) {
            QStringList ids;
            for (const auto& t : ticked)
                ids << t->bundleID;
            // On No the clicked item gets its tick back and nothing else changes. The limit needs
            // no test here, as the count either falls or returns to its old value.
            if (ask("MSG_YESNO_RELATIONOFF", ids)) {
                for (const auto& t : ticked)
                    t->isUpdate = false;
            } else {
                item->isUpdate = true;
            }
        }
    }
    // Reached on every path, because after a refusal the clicked box differs from its record and
    // has to be set back.
    reload();
    updateCountAndSize();
}

// Sums over the records, not the rows. The size is held at the cap before it is formatted, so a
// sum of 120,000,000,000 is shown as 99,999,900,000 would be. Update is disabled while nothing is
// chosen.
void RKXUpdateListWndController::updateCountAndSize() {
    qint64 size = 0;
    int count = 0;
    for (const auto& item : items_)
        if (item->isUpdate) {
            size += item->numSize;
            count += weight(*item);
        }
    constexpr qint64 cap = INT64_C(99999900000);
    size = std::min(size, cap);
    const bool ar = RKXGlobalData::localLanguage() == u"ar";
    size_->setText(ar ? RKXCommon::getMBFileSizeForAr(size, 0, cap) : RKXCommon::getMBFileSize(size, 0, cap));
    count_->setText(ar ? RKXCommon::getArNumberString(count) : QString::number(count));
    update_->setEnabled(count != 0);
}

QString RKXUpdateListWndController::countText() const {
    // The count as a number (the Arabic-Indic digits of an Arabic display read back through the locale).
    bool ok = false;
    const int n = QLocale().toInt(count_->text(), &ok);
    return ok ? QString::number(n) : count_->text();
}

QString RKXUpdateListWndController::sizeText() const {
    return size_->text();
}

// The link is read again after the notification, so an observer has to fill it during the post. If
// it is still empty or is not a strictly valid URL, nothing is opened.
void RKXUpdateListWndController::doHelp() {
    if (RKXGlobalData::helpUpdatelistLink().isEmpty())
        qv::NotificationCenter::defaultCenter().post(QStringLiteral("NOTIFICATION_GET_HELP_LINK_FROM_PLIST"));
    const QUrl url(RKXGlobalData::helpUpdatelistLink(), QUrl::StrictMode);
    if (RKXGlobalData::helpUpdatelistLink().isEmpty() || !url.isValid()) return;
    if (QDesktopServices::openUrl(url))
        RKX_ULOG(RKX_LOG_INFORMATION,
                 QStringLiteral("Info :RKXUpdateListWndController::doHelp:open url success."));
    else
        RKX_ULOG(RKX_LOG_ERROR, QStringLiteral("Error:RKXUpdateListWndController::doHelp: open url failed."));
}

// The wording of the question depends on whether updateSoftCount is zero. saveHistory is posted
// before terminateApp, so that the request to save goes out before the one to end the application.
void RKXUpdateListWndController::doCancel() {
    const bool yes =
        RKXCommon::RKXRunAlertPanel(
            text("ALERT_TITLE_STOP"), text("ALERT_YES_BUTTON"), text("ALERT_NO_BUTTON"), QString(),
            common_.updateSoftCount == 0 ? text("MSG_YESNO_UPDATESTOP")
                                         : text("MSG_YESNO_CONFIRM_UPDATECANCEL_PART"),
            common_.updateSoftCount == 0 ? QStringLiteral("MSG_YESNO_UPDATESTOP")
                                         : QStringLiteral("MSG_YESNO_CONFIRM_UPDATECANCEL_PART")) == 1;
    if (!yes) return;
    qv::NotificationCenter::defaultCenter().post(QStringLiteral("saveHistory"));
    qv::NotificationCenter::defaultCenter().post(QStringLiteral("terminateApp"));
}
