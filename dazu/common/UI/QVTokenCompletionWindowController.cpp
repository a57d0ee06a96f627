#include "dazu/common/UI/QVTokenCompletionWindowController.h"

#include "dazu/common/UI/QVTokenField.h"
#include "dazu/common/UI/QVTokenTextView.h"
#include "qv/profiles/UserColors.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QThread>
#include <QVBoxLayout>

namespace qv::dazu {

using qv::profiles::EventKeyCode;

// ---- table -----------------------------------------------------------------------------------

QVTokenCompletionTableView::QVTokenCompletionTableView(QWidget* parent) : QTableView(parent) {
    setShowGrid(false);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setCornerButtonEnabled(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void QVTokenCompletionTableView::reloadData() {
    viewport()->update();
    resetWindowFrame();
}

void QVTokenCompletionTableView::resetWindowFrame() {
    QWidget* w = window();
    if (!w || w == this || !model()) return;
    const int rows = std::min(model()->rowCount(), maxRow);
    QRect frame = w->geometry();
    frame.setHeight(rows * verticalHeader()->defaultSectionSize());
    w->setGeometry(frame);
}

// ---- controller ------------------------------------------------------------------------------

QVTokenCompletionWindowController::QVTokenCompletionWindowController() {
    if (QCoreApplication* app = QCoreApplication::instance()) moveToThread(app->thread());
}

QVTokenCompletionWindowController& QVTokenCompletionWindowController::shared() {
    static auto* controller = new QVTokenCompletionWindowController; // lives for the whole run
    return *controller;
}

int QVTokenCompletionWindowController::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    QMutexLocker lock(&tableDataLock);
    return int(completionsArray.size());
}

int QVTokenCompletionWindowController::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

QVariant QVTokenCompletionWindowController::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.column() != 0) return {};
    QMutexLocker lock(&tableDataLock);
    if (index.row() < 0 || index.row() >= completionsArray.size()) return {};
    return completionsArray.at(index.row());
}

void QVTokenCompletionWindowController::setCompletions(const QStringList& completions) {
    QMutexLocker lock(&tableDataLock);
    beginResetModel();
    completionsArray = completions;
    endResetModel();
}

void QVTokenCompletionWindowController::displayCompletions(const QString& stem, QVTokenTextView* view) {
    if (!view) return;
    const quint64 sequence = ++sequence_;
    QPointer<QVTokenTextView> guard(view);
    const std::optional<QStringList> answer =
        view->getCompletionsForString(stem, [this, sequence, guard](QStringList later) {
            // Only the answer to the latest question is shown.
            if (sequence != sequence_ || !guard) return;
            QMutexLocker lock(&tableDataLock);
            setCompletions(later);
            displayCompletions(guard.data());
        });
    if (!answer) return;
    QMutexLocker lock(&tableDataLock);
    setCompletions(*answer);
    displayCompletions(view);
}

void QVTokenCompletionWindowController::displayCompletions(QVTokenTextView* view) {
    QMutexLocker lock(&tableDataLock);
    textView = view;
    if (completionsArray.isEmpty()) {
        if (isOpen()) tearDownWindow();
        return;
    }
    if (isOpen()) {
        tableView->reloadData();
        tableView->clearSelection();
        return;
    }
    if (!view) return;
    setupWindow();
    // Just below the caret's line, 5 points down.
    QTextCursor start = view->textCursor();
    start.setPosition(start.selectionStart());
    const QRect caret = view->cursorRect(start);
    completionWindow->move(
        view->viewport()->mapToGlobal(QPoint(caret.left(), caret.top() + caret.height() + 5)));
    tableView->reloadData();
    completionWindow->show();
    completionWindow->raise();
    tableView->clearSelection();
    view->installEventFilter(this);
    eventMonitor_ = view;
}

void QVTokenCompletionWindowController::setupWindow() {
    auto* window =
        new QWidget(textView ? textView->window() : nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowOpacity(0.85);
    window->resize(200, 100);
    auto* table = new QVTokenCompletionTableView(window);
    table->setModel(this);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table);
    completionWindow = window;
    tableView = table;
}

void QVTokenCompletionWindowController::tearDownWindow() {
    QMutexLocker lock(&tableDataLock);
    if (eventMonitor_) eventMonitor_->removeEventFilter(this);
    eventMonitor_ = nullptr;
    if (completionWindow) {
        completionWindow->hide();
        completionWindow->deleteLater();
    }
    completionWindow = nullptr;
    tableView = nullptr;
}

int QVTokenCompletionWindowController::selectedRow() const {
    if (!tableView || !tableView->selectionModel()) return -1;
    const QModelIndexList rows = tableView->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void QVTokenCompletionWindowController::selectRow(int row) {
    if (!tableView) return;
    const QModelIndex at = index(row, 0);
    tableView->selectionModel()->select(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    tableView->scrollTo(at);
}

void QVTokenCompletionWindowController::chooseCompletion(const QString& completion, QVTokenTextView* view) {
    if (view) {
        QVRange range = view->rangeForCompletion();
        if (!range.found()) range = view->selectedRange();
        if (QVTokenField* field = view->tokenField()) {
            const std::optional<bool> decision = field->shouldAddToken(
                completion, range.location, view->laterDecision(field, completion, range));
            if (decision) view->doCommintTokenField(field, completion, range, *decision);
        }
    }
    tearDownWindow();
}

bool QVTokenCompletionWindowController::handleKey(int qtKey, Qt::KeyboardModifiers modifiers) {
    QMutexLocker lock(&tableDataLock);
    const std::optional<EventKeyCode> code = qv::profiles::eventKeyCode(qtKey, modifiers);
    if (!code) return false;
    switch (*code) {
    case EventKeyCode::return_:
    case EventKeyCode::enter:
    case EventKeyCode::tab: {
        const int row = selectedRow();
        if (row >= 0 && row < completionsArray.size()) {
            chooseCompletion(completionsArray.at(row), textView);
        } else {
            tearDownWindow();
            if (textView) textView->commitTokens();
        }
        return true;
    }
    case EventKeyCode::downarrow: {
        const int row = selectedRow();
        if (row < rowCount() - 1) selectRow(row + 1);
        return true;
    }
    case EventKeyCode::uparrow: {
        const int row = selectedRow();
        if (row > 0) selectRow(row - 1);
        return true;
    }
    case EventKeyCode::escape:
        tearDownWindow();
        return true;
    case EventKeyCode::backspace:
    case EventKeyCode::delete_:
        tearDownWindow();
        return false;
    default:
        return false;
    }
}

bool QVTokenCompletionWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched != eventMonitor_) return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // The list's keys reach the editor as key presses, ahead of any shortcut of the window.
        auto* key = static_cast<QKeyEvent*>(event);
        const std::optional<EventKeyCode> code = qv::profiles::eventKeyCode(key->key(), key->modifiers());
        if (code && (*code == EventKeyCode::return_ || *code == EventKeyCode::enter ||
                     *code == EventKeyCode::tab || *code == EventKeyCode::downarrow ||
                     *code == EventKeyCode::uparrow || *code == EventKeyCode::escape))
            event->accept();
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        return handleKey(key->key(), key->modifiers());
    }
    return false;
}

} // namespace qv::dazu
