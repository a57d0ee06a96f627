#pragma once

// The base of every table-shaped pane: the table and the rows that feed it, the pane's open height
// from the header and the rows, the keyboard chain after every reload, and the content commands of
// the main menu while the focus sits in a metadata table. The commands act on the window's selection
// of contents ("SelectedContens"), never on the table's rows, and answer as the content list does.

#include "dazu/meta/QVHMetaInfoStack.h"
#include "dazu/meta/QVHMetaInfoTableView.h"

#include "qv/appkit/AppKit.h"

#include <QVariantList>

class QAction;

namespace qv::dazu {

class QVHMetaInfoTableBaseVC : public QVHMetaInfoBodyBaseVC,
                               public QVHMetaInfoTableDataSource,
                               public qv::appkit::Responder {
    Q_OBJECT
public:
    explicit QVHMetaInfoTableBaseVC(QWidget* parent = nullptr);

    QVHMetaInfoTableView* tableView = nullptr;
    // The borderless scroll view the table lies in: it fits the pane's width, a vertical wheel over
    // it scrolls the panel, a horizontal one the table.
    QVHMetatableScrollView* tableScrollView = nullptr;
    QVariantList myContentArray;

    QString headerTitle() const override { return {}; }
    void viewDidLoad() override;
    void didShow() override;
    // The open height for `rows` rows: the header's and the rows' heights, each truncated.
    void adjustConstraint(int rows);
    void reloadAndSelectItemIfNecessary();

    int numberOfRows() const override { return int(myContentArray.size()); }
    QWidget* viewFor(QVHMetaInfoTableView* table, int column, int row) override;

    // The menu commands.
    static bool handlesCommand(const QString& action);
    bool validateUserInterfaceItem(const QString& action, QAction* item);
    void perform(const QString& action, QAction* item);
    bool respondsToCommand(const QString& command) const override { return handlesCommand(command); }
    void performCommand(const QString& command) override { perform(command, nullptr); }
    void performCommandFrom(const QString& command, QAction* sender) override { perform(command, sender); }
    bool validateCommand(const QString& command, QAction* item) override {
        return validateUserInterfaceItem(command, item);
    }
};

} // namespace qv::dazu
