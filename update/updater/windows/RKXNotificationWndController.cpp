/*
 * Lets the user read notifications grouped in a tree, with the selected one's text in a pane
 * below. setNotifications stores the data and initView turns it into rows, each carrying a shared
 * pointer to its notification. The selection handler connected in the constructor takes that
 * pointer back out, fills the pane through descriptionHtml and marks the row as read. Both buttons
 * first post a request to save the history, then lead to the update list or to the end of the
 * program.
 */
#include "RKXNotificationWndController.h"

#include "RKXGlobalData.h"

#include "QVDispatch/NotificationCenter.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString text(const char* key) {
    return RKXCommon::GetLocalString(QStringLiteral("RKXUpdater"), QString::fromLatin1(key));
}

// Lies above Qt::UserRole, clear of the roles Qt uses itself for text and font. The pointer is
// stored under it in column 0, and the selection handler must read the same column.
constexpr int kNotificationRole = Qt::UserRole + 1;

} // namespace

RKXNotificationWndController::RKXNotificationWndController(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("RKXNotificationWnd"));
    setWindowTitle(text("ALERT_TITLE"));
    outline_ = new QTreeWidget(this);
    outline_->setObjectName(QStringLiteral("NotificationList"));
    outline_->setColumnCount(2);
    outline_->setHeaderLabels({text("COLUMN_DATE"), text("COLUMN_TITLE")});
    description_ = new QTextBrowser(this);
    description_->setObjectName(QStringLiteral("Description"));
    // A clicked web link opens in the user's browser instead of replacing the description in the
    // pane.
    description_->setOpenExternalLinks(true);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(outline_);
    splitter->addWidget(description_);
    auto* cancel = new QPushButton(text("BUTTON_CANCEL"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    updateInstall_ = new QPushButton(text("BUTTON_UPDATE_INSTALL"), this);
    updateInstall_->setObjectName(QStringLiteral("UpdateInstall"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(updateInstall_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
    layout->addLayout(buttons);
    resize(600, 420);
    connect(cancel, &QPushButton::clicked, this, &RKXNotificationWndController::doCancel);
    connect(updateInstall_, &QPushButton::clicked, this, &RKXNotificationWndController::doUpdateInstall);
    connect(outline_, &QTreeWidget::itemSelectionChanged, this, [this] {
        const auto rows = outline_->selectedItems();
        // With nothing selected, the last description stays in the pane.
        if (rows.isEmpty()) return;
        const auto n =
            rows.first()->data(0, kNotificationRole).value<std::shared_ptr<RKXNotificationDetail>>();
        description_->setHtml(n ? descriptionHtml(n->description) : QString());
        // Bold means not yet looked at. That state lives in the row's font alone, so initView,
        // which rebuilds the rows, makes them bold again.
        if (n)
            for (int c = 0; c < 2; ++c) {
                QFont font = rows.first()->font(c);
                font.setBold(false);
                rows.first()->setFont(c, font);
            }
    });
}

// Escapes the text between anchors and rebuilds each anchor from its escaped address and caption,
// so no other markup takes effect: a bold tag appears as its literal characters. An anchor is
// recognised if href in double quotes is its sole attribute and its caption is not empty and holds
// no nested tag; other forms are shown as text.
QString RKXNotificationWndController::descriptionHtml(const QString& description) {
    static const QRegularExpression anchor(QStringLiteral("<a href=\"([^\"]+)\">([^<]+)</a>"),
                                           QRegularExpression::DotMatchesEverythingOption);
    QString html;
    qsizetype at = 0;
    auto it = anchor.globalMatch(description);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        html += description.mid(at, m.capturedStart() - at).toHtmlEscaped();
        html += QStringLiteral("<a href=\"") + m.captured(1).toHtmlEscaped() + QStringLiteral("\">") +
                m.captured(2).toHtmlEscaped() + QStringLiteral("</a>");
        at = m.capturedEnd();
    }
    // The text behind the last anchor, or the whole description when there was none, since the
    // position is then still 0.
    html += description.mid(at).toHtmlEscaped();
    // Must come after the escaping, which would otherwise turn the inserted breaks into visible
    // text.
    html.replace(u'\n', QStringLiteral("<br>"));
    return html;
}

// Stores the data without touching the widgets; the window changes when initView runs.
void RKXNotificationWndController::setNotifications(const RKXTreeNode& tree,
                                                    const RKXNotificationCommonInfo& common,
                                                    const RKXUpdateCommonInfo& updateCommon) {
    tree_ = tree;
    common_ = common;
    updateCommon_ = updateCommon;
}

void RKXNotificationWndController::initView() {
    outline_->clear();
    for (const RKXTreeNode& group : tree_.children) {
        auto* header = new QTreeWidgetItem(outline_);
        header->setText(0, group.data.name);
        // Takes effect because the item was created with the tree as its parent; an item outside a
        // tree cannot span.
        header->setFirstColumnSpanned(true);
        // Enabled but not selectable, so a group header never reaches the selection handler as a
        // row without a notification.
        header->setFlags(Qt::ItemIsEnabled);
        for (const RKXTreeNode& leaf : group.children) {
            if (!leaf.notification) continue;
            auto* row = new QTreeWidgetItem(header);
            row->setData(0, kNotificationRole, QVariant::fromValue(leaf.notification));
            row->setText(0, leaf.notification->strPubDate);
            row->setText(1, leaf.notification->title);
            for (int c = 0; c < 2; ++c) {
                QFont font = row->font(c);
                font.setBold(true);
                row->setFont(c, font);
            }
        }
    }
    outline_->expandAll();
    // Selecting the first row runs the selection handler, which shows its text and takes its bold
    // away. It therefore has to follow the loop that sets the bold fonts.
    if (outline_->topLevelItemCount() > 0 && outline_->topLevelItem(0)->childCount() > 0)
        outline_->setCurrentItem(outline_->topLevelItem(0)->child(0));
    // The button needs something to offer as well as permission to appear: counts of 0 and 2 add
    // up to 2 and leave it enabled if isUpdateWindowShowButton is set, while two zeros disable it
    // whatever the flag says.
    if (updateCommon_.updateSoftCount + updateCommon_.noInstallSoftCount == 0 ||
        !common_.isUpdateWindowShowButton)
        updateInstall_->setEnabled(false);
}

void RKXNotificationWndController::doUpdateInstall() {
    qv::NotificationCenter::defaultCenter().post(QStringLiteral("saveNotificationHistory"));
    // Hidden rather than closed, and before the list is requested, so the two windows do not
    // overlap.
    hide();
    qv::NotificationCenter::defaultCenter().post(QStringLiteral("showUpdateListWnd"));
}

void RKXNotificationWndController::doCancel() {
    // Posted ahead of "terminateApp", since the history has to be saved while the program is still
    // running.
    qv::NotificationCenter::defaultCenter().post(QStringLiteral("saveNotificationHistory"));
    qv::NotificationCenter::defaultCenter().post(QStringLiteral("terminateApp"));
}
