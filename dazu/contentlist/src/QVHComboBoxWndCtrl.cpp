/*
 * Shows a drop-down list of titles under a line edit and reports the one picked through
 * comBoxEndEdit. Opening fills the list from dataSource, places it in the field's own window and
 * installs this object as an application-wide event filter. The filter turns the field's key
 * presses and mouse moves over the list into a highlighted row, which Return, Enter or a click
 * then reports. dataSource must be filled before opening and stay unchanged while the list is
 * shown, because rows are indexes into it. Picking a title does not close the list here;
 * closeWindow hides it and takes the filter away.
 */
#include "dazu/contentlist/QVHComboBoxWndCtrl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>

namespace qv::dazu {

QVHComboBoxWndCtrl::QVHComboBoxWndCtrl(QObject* parent) : QObject(parent) {}

// The list is a child of the host window, not of this object, so it has to be deleted here or it
// would stay in that window.
QVHComboBoxWndCtrl::~QVHComboBoxWndCtrl() {
    closeWindow();
    delete _titleListTableView.data();
}

bool QVHComboBoxWndCtrl::isOpen() const {
    return _titleListTableView && _titleListTableView->isVisible();
}

void QVHComboBoxWndCtrl::openWindow(QLineEdit* view, const QString& strTitle) {
    if (!view || !view->window()) return;
    field_ = view;
    _strTitle = strTitle;
    QWidget* host = view->window();
    // The position is computed in the coordinates of the host window, so a field in another window
    // needs a new list. Otherwise the old one is refilled.
    if (!_titleListTableView || _titleListTableView->parentWidget() != host) {
        delete _titleListTableView.data();
        auto* list = new QListWidget(host);
        list->setObjectName(QStringLiteral("titleListTableView"));
        list->setUniformItemSizes(true);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setFrameShape(QFrame::NoFrame);
        // The field keeps the keyboard; the list only shows and takes clicks.
        list->setFocusPolicy(Qt::NoFocus);
        // Without tracking, moves would arrive only while a button is held, and hovering would not
        // move the highlight.
        list->setMouseTracking(true);
        list->viewport()->setMouseTracking(true);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        connect(list, &QListWidget::itemClicked, this,
                [this, list](QListWidgetItem* item) { choose(list->row(item)); });
        _titleListTableView = list;
    }
    QListWidget* list = _titleListTableView;
    list->clear();
    for (const QString& title : dataSource) {
        auto* item = new QListWidgetItem(title, list);
        item->setSizeHint(QSize(view->width(), kRowHeight));
    }
    // Under the field, 3 points apart, as wide as it.
    const QPoint origin = view->mapTo(host, QPoint(0, view->height() + 3));
    // Tall enough for all rows, since scrolling is off: 5 titles give 5 * kRowHeight.
    list->setGeometry(origin.x(), origin.y(), view->width(), kRowHeight * int(dataSource.size()));
    list->show();
    list->raise();
    if (!monitoring_) {
        qApp->installEventFilter(this);
        monitoring_ = true;
    }
    // A title that is not in dataSource gives -1, which opens the list with no row highlighted.
    highlight(int(dataSource.indexOf(strTitle)));
}

void QVHComboBoxWndCtrl::closeWindow() {
    if (!_titleListTableView) return;
    if (monitoring_) {
        qApp->removeEventFilter(this);
        monitoring_ = false;
    }
    _iSelectedRow = -1;
    _titleListTableView->clearSelection();
    _titleListTableView->hide();
}

void QVHComboBoxWndCtrl::highlight(int row) {
    _iSelectedRow = row >= 0 && row < dataSource.size() ? row : -1;
    if (!_titleListTableView) return;
    if (_iSelectedRow < 0)
        _titleListTableView->clearSelection();
    else
        _titleListTableView->setCurrentRow(_iSelectedRow);
}

void QVHComboBoxWndCtrl::choose(int row) {
    if (row < 0 || row >= dataSource.size()) return;
    if (comBoxEndEdit) comBoxEndEdit(dataSource[row]);
}

void QVHComboBoxWndCtrl::keyDown(int key) {
    const int n = int(dataSource.size());
    switch (key) {
    case Qt::Key_Up:
        // Neither arrow wraps round. With 3 titles, Up on row 0 stays on 0 and Down on row 2 stays
        // on 2; with no highlight either key goes to row 0.
        if (n) highlight(_iSelectedRow <= 0 ? 0 : _iSelectedRow - 1);
        break;
    case Qt::Key_Down:
        if (n) highlight(_iSelectedRow < 0 ? 0 : std::min(_iSelectedRow + 1, n - 1));
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With nothing highlighted, the title the list was opened with is reported back.
        if (_iSelectedRow >= 0)
            choose(_iSelectedRow);
        else if (comBoxEndEdit)
            comBoxEndEdit(_strTitle);
        break;
    default:
        break;
    }
}

bool QVHComboBoxWndCtrl::eventFilter(QObject* watched, QEvent* event) {
    if (!isOpen()) return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress && watched == field_.data()) {
        // Only while the field holds the title the list was opened with; typing makes it a plain edit.
        auto* key = static_cast<QKeyEvent*>(event);
        if (field_->text() == _strTitle) {
            const bool choosing =
                (key->key() == Qt::Key_Return && !key->isAutoRepeat()) || key->key() == Qt::Key_Enter;
            // The arrows move the highlight, not the list under the field.
            const bool moving = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down;
            keyDown(key->key());
            if (choosing || moving) return true;
        }
    } else if (event->type() == QEvent::MouseMove && _titleListTableView &&
               watched == _titleListTableView->viewport()) {
        // A move below the last row finds no item and leaves the highlight where it was.
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (QListWidgetItem* item = _titleListTableView->itemAt(at))
            highlight(_titleListTableView->row(item));
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qv::dazu
