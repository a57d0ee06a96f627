#pragma once

// The suggestion list under the search field: an overlay inside the field's window (so it works on
// any window system and moves with the window), one row per entry, history rows with a history mark
// and, while selected, a delete button. The arrow keys run in a cycle: field, top row, rows downward,
// bottom row, field (and back); the pointer selects the row it enters. A pick reports the entry and
// its flags to the delegate; a deletion removes the entry from the history and asks for a refresh.

#include "dazu/mainwindow/QVHSearchTokenAttachmentCell.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <vector>

namespace qv::dazu {

inline constexpr char kMoveToSearchFieldNotification[] = "moveToSearchField";

// One row: the entry's text, the history mark and the delete button; highlighted while selected.
class QVHSearchSuggestListView : public QWidget {
    Q_OBJECT
public:
    explicit QVHSearchSuggestListView(QWidget* parent = nullptr);
    bool highLighted = false;
    QLabel* label() const { return label_; }
    QLabel* historyIcon() const { return history_; }
    QPushButton* deleteButton() const { return delete_; }
    bool isHistoryRow() const { return historyRow_; }
    void setHistoryRow(bool history);
    static constexpr int rowHeight = 24;

signals:
    void entered(QVHSearchSuggestListView* row);
    void exited(QVHSearchSuggestListView* row);
    void released(QVHSearchSuggestListView* row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* label_;
    QLabel* history_;
    QPushButton* delete_;
    bool historyRow_ = false;
};

class QVHSearchSuggestListWndCtl : public QObject {
    Q_OBJECT
public:
    struct Delegate {
        std::function<void(const QString& content, const QString& contentType, bool isSelectSuggestion,
                           bool isSingleKeyword)>
            selectSuggestion;
        std::function<void()> upDateSuggestions;
        // The history as it stands, and its replacement after a deletion.
        std::function<QVariantMap()> readHistory;
        std::function<void(const QVariantMap&)> writeHistory;
        std::function<QString(const QString&)> localize;
    };

    explicit QVHSearchSuggestListWndCtl(QObject* parent = nullptr);
    ~QVHSearchSuggestListWndCtl() override;

    Delegate suggestionDelegate;

    // Places the list under the field, as wide as the field, inside the field's window.
    void beginForTextField(QWidget* parentTextField);
    void setSuggestions(const std::optional<QList<QStringList>>& suggestions, const QString& contentType);
    void layoutSuggestions();
    void cancelSuggestions();
    bool isVisible() const;
    void moveUp();
    void moveDown();
    void selectSuggestData();
    void deleteAction();

    // The overlay (none before the first placement) and its rows, top first.
    QVHSearchSuggestListBackgroundView* window() const { return window_; }
    const std::vector<QVHSearchSuggestListView*>& rows() const { return rows_; }
    // The row the keyboard stands on (top first); -1 in the field.
    int position() const { return position_; }
    QVHSearchSuggestListView* selectedView() const { return selected_; }

private:
    void setSelectedView(QVHSearchSuggestListView* view);
    void clearSelection();
    void select(int position);
    void backToField();

    QPointer<QVHSearchSuggestListBackgroundView> window_;
    QPointer<QWidget> field_;
    std::optional<QList<QStringList>> suggestions_;
    QString contentType_;
    std::vector<QVHSearchSuggestListView*> rows_;
    QVHSearchSuggestListView* selected_ = nullptr;
    int position_ = -1;
};

} // namespace qv::dazu
