#pragma once

// The completion list of the token fields: one controller for the whole application shows the
// completions the field's delegate offers for the typed text in a small frameless list just below the
// caret. While it is open, the editor's keys are watched: Down and Up move the selection, Return,
// Enter and Tab make the selected completion a token (or, with none selected, the typed text itself),
// Escape closes the list, and Delete and forward delete close it and delete as usual. Each request
// carries a sequence number, so an answer older than the latest request is dropped.

#include <QAbstractTableModel>
#include <QPointer>
#include <QRecursiveMutex>
#include <QStringList>
#include <QTableView>

namespace qv::dazu {

class QVTokenTextView;

class QVTokenCompletionTableView : public QTableView {
    Q_OBJECT
public:
    explicit QVTokenCompletionTableView(QWidget* parent = nullptr);
    // The most rows shown at once.
    int maxRow = 10;
    void reloadData();
    // The window keeps its top edge, left edge and width; its height shows at most maxRow rows.
    void resetWindowFrame();
};

class QVTokenCompletionWindowController : public QAbstractTableModel {
    Q_OBJECT
public:
    static QVTokenCompletionWindowController& shared();

    QPointer<QVTokenCompletionTableView> tableView;
    QStringList completionsArray;
    QPointer<QVTokenTextView> textView;
    QPointer<QWidget> completionWindow;
    // Guards completionsArray and the handling of a key.
    mutable QRecursiveMutex tableDataLock;

    // Asks the editor for the completions of `stem` and shows them (a later answer when it comes).
    void displayCompletions(const QString& stem, QVTokenTextView* textView);
    // Replaces completionsArray (a reset of the rows).
    void setCompletions(const QStringList& completions);
    // Shows completionsArray for the editor, or closes the list when it is empty.
    void displayCompletions(QVTokenTextView* textView);
    void chooseCompletion(const QString& completion, QVTokenTextView* textView);
    void setupWindow();
    void tearDownWindow();
    bool isOpen() const { return completionWindow != nullptr; }
    // The selected row, or -1.
    int selectedRow() const;

    // The data source.
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVTokenCompletionWindowController();
    // The key handler; true when the key is consumed.
    bool handleKey(int qtKey, Qt::KeyboardModifiers modifiers);
    void selectRow(int row);
    quint64 sequence_ = 0;
    QPointer<QObject> eventMonitor_;
};

} // namespace qv::dazu
