#pragma once

// The maker's new notifications: a high-priority and an ordinary group, the selected notification's
// text with its links, and the way on to the update list or out of the program.

#include "RKXRecords.h"

#include <QWidget>

class QPushButton;
class QTextBrowser;
class QTreeWidget;

class RKXNotificationWndController : public QWidget {
    Q_OBJECT
public:
    explicit RKXNotificationWndController(QWidget* parent = nullptr);
    void setNotifications(const RKXTreeNode& tree, const RKXNotificationCommonInfo& common,
                          const RKXUpdateCommonInfo& updateCommon);
    void initView();
    void doUpdateInstall();
    void doCancel();
    // The description as rich text: the service's anchors become links, everything else is text.
    static QString descriptionHtml(const QString& description);

private:
    RKXTreeNode tree_;
    RKXNotificationCommonInfo common_;
    RKXUpdateCommonInfo updateCommon_;
    QTreeWidget* outline_;
    QTextBrowser* description_;
    QPushButton* updateInstall_;
};
