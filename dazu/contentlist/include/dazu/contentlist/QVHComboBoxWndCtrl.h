#pragma once

// The list of title candidates under a title being edited in place: one row of 19 points per
// candidate, as wide as the title field, shown over the window's content (an overlay in the window,
// not a window of its own). While the field still holds the title the list was opened with, Up and
// Down move the highlighted row and Return or Enter chooses it (or, with no row highlighted, that
// title); a click chooses a row, a pointer moving over the list highlights the row under it. The
// choice goes to `comBoxEndEdit`. GUI thread only.

#include <QLineEdit>
#include <QListWidget>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

namespace qv::dazu {

class QVHComboBoxWndCtrl : public QObject {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 19;

    explicit QVHComboBoxWndCtrl(QObject* parent = nullptr);
    ~QVHComboBoxWndCtrl() override;

    // The rows.
    QStringList dataSource;
    // Told which title was chosen (the list's delegate).
    std::function<void(const QString& strTitle)> comBoxEndEdit;

    // Shows the rows under `view`, the row equal to `strTitle` highlighted.
    void openWindow(QLineEdit* view, const QString& strTitle);
    void closeWindow();
    bool isOpen() const;
    // The list while it exists (tests).
    QListWidget* titleListTableView() const { return _titleListTableView; }
    // The highlighted row, -1 for none.
    int selectedRow() const { return _iSelectedRow; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keyDown(int key);
    void highlight(int row);
    void choose(int row);
    QPointer<QListWidget> _titleListTableView;
    QPointer<QLineEdit> field_;
    bool monitoring_ = false;
    int _iSelectedRow = -1;
    QString _strTitle;
};

} // namespace qv::dazu
