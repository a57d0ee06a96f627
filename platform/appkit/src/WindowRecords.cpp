// What the windows show in words and where: the records that program tests read (see
// WindowRecords.h).

#include "qv/appkit/WindowRecords.h"

#include <mutex>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSaveFile>
#include <QSet>
#include <QTabBar>
#include <QTimer>

namespace qv::appkit {

namespace {

std::mutex& describersLock() {
    static std::mutex lock;
    return lock;
}
std::vector<ViewDescriber>& describers() {
    static std::vector<ViewDescriber> all;
    return all;
}
std::vector<ViewDescriber> describersNow() {
    // Returns a copy, so the describers run without the lock held and one that calls
    // addViewDescriber() does not block on it.
    std::lock_guard lock(describersLock());
    return describers();
}

class Collector {
public:
    void add(const QString& text) {
        const QString trimmed = text.trimmed();
        // Compared after trimming, so " Open " and "Open" are one text; it keeps the place where
        // it was first met.
        if (trimmed.isEmpty() || seen_.contains(trimmed)) return;
        seen_.insert(trimmed);
        texts_ << trimmed;
    }
    void addMenu(const QMenu* menu) {
        for (const QAction* action : menu->actions()) {
            // A hidden item is skipped together with its whole submenu.
            if (action->isSeparator() || !action->isVisible()) continue;
            add(action->text());
            if (const QMenu* sub = action->menu()) addMenu(sub);
        }
    }
    void addRows(const QAbstractItemView* view) {
        const QAbstractItemModel* model = view->model();
        if (!model) return;
        addRows(view, model, view->rootIndex());
    }
    void addWidget(const QWidget* widget) {
        if (!widget->isVisible()) return;
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            add(label->text());
        else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            add(button->text());
        else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
            add(edit->text());
            // The placeholder counts only while the field is empty, which is when the user sees
            // it.
            if (edit->text().isEmpty()) add(edit->placeholderText());
        } else if (const auto* box = qobject_cast<const QGroupBox*>(widget))
            add(box->title());
        else if (const auto* tabs = qobject_cast<const QTabBar*>(widget))
            for (int i = 0; i < tabs->count(); ++i)
                add(tabs->tabText(i));
        // Tested apart from the chain above, because an item view gives its rows and not a text of
        // its own.
        if (const auto* view = qobject_cast<const QAbstractItemView*>(widget)) addRows(view);
        for (const ViewDescriber& d : describersNow())
            if (d.texts)
                for (const QString& text : d.texts(widget))
                    add(text);
        for (const QObject* child : widget->children())
            if (const auto* w = qobject_cast<const QWidget*>(child); w && !w->isWindow()) addWidget(w);
    }
    // Moves the list out, so a collector is good for one result.
    QStringList take() { return std::move(texts_); }

private:
    void addRows(const QAbstractItemView* view, const QAbstractItemModel* model, const QModelIndex& parent) {
        for (int row = 0; row < model->rowCount(parent); ++row)
            for (int column = 0; column < model->columnCount(parent); ++column) {
                const QModelIndex index = model->index(row, column, parent);
                // An invalid rectangle means that the view does not lay the cell out, as under a
                // closed branch. It is not clipped to the viewport, so rows scrolled out of sight
                // count too, unlike in Mapper::addRows().
                if (!view->visualRect(index).isValid()) continue;
                const QVariant display = index.data(Qt::DisplayRole);
                // Only strings are taken; a cell whose display value is a number or a date is left
                // out.
                if (display.typeId() == QMetaType::QString) add(display.toString());
                // Children hang from the first column, so descending from there visits each branch
                // once per row.
                if (column == 0 && model->hasChildren(index)) addRows(view, model, index);
            }
    }
    QStringList texts_;
    QSet<QString> seen_;
};

QJsonArray onScreen(const QWidget* widget, const QRectF& rect) {
    return onScreenRect(widget, rect);
}

// How the map names an action: its name, with its data after '#' when it carries some.
QString actionKey(const QAction* action) {
    // Data that cannot be read as a string counts as none. An action named "open" gives "open",
    // and with data 3 it gives "open#3".
    const QString data = action->data().toString();
    return data.isEmpty() ? action->objectName() : action->objectName() + u'#' + data;
}

// Gives one flat list, depth first. An action without a name is left out, but its submenu is still
// searched. Hidden actions are listed too, since no visibility is checked here.
QJsonArray actionsBelow(const QMenu* menu) {
    QJsonArray keys;
    for (const QAction* action : menu->actions()) {
        if (!action->objectName().isEmpty()) keys.append(actionKey(action));
        if (const QMenu* sub = action->menu())
            for (const auto& key : actionsBelow(sub))
                keys.append(key);
    }
    return keys;
}

QString widgetText(const QWidget* widget) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text();
    if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    return {};
}

class Mapper {
public:
    // Called after the windows were added. The focus is read at this moment; without a focused
    // widget both of its strings are empty.
    QJsonObject take() {
        const QWidget* focus = QApplication::focusWidget();
        return {{"focus", QJsonObject{{"name", focus ? focus->objectName() : QString()},
                                      {"class", focus ? QString::fromLatin1(focus->metaObject()->className())
                                                      : QString()}}},
                {"windows", windows_},
                {"widgets", widgets_},
                {"rows", rows_},
                {"items", items_},
                {"menubar", menubar_},
                {"menus", menus_}};
    }
    void addWindow(const QWidget* window) {
        windows_.append(QJsonObject{{"name", window->objectName()},
                                    {"class", QString::fromLatin1(window->metaObject()->className())},
                                    {"title", window->windowTitle()},
                                    {"active", window->isActiveWindow()},
                                    {"rect", onScreen(window, window->rect())}});
        // A shown menu is a top-level window of its own. It draws its actions itself, so they are
        // listed from the actions and not by walking child widgets.
        if (const auto* menu = qobject_cast<const QMenu*>(window)) {
            addMenu(menu);
            return;
        }
        // menuWidget() is asked first because menuBar() creates an empty bar in a window that has
        // none, and reading the map must not change the window.
        if (const auto* main = qobject_cast<const QMainWindow*>(window); main && main->menuWidget())
            for (QAction* action : main->menuBar()->actions())
                if (action->isVisible() && action->menu())
                    menubar_.append(QJsonObject{
                        {"text", action->text()},
                        {"rect", onScreen(main->menuBar(), main->menuBar()->actionGeometry(action))},
                        {"holds", actionsBelow(action->menu())}});
        addWidget(window, {});
    }

private:
    void addMenu(const QMenu* menu) {
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || !action->isVisible()) continue;
            menus_.append(
                QJsonObject{{"action", action->objectName()},
                            {"data", action->data().toString()},
                            {"text", action->text()},
                            {"enabled", action->isEnabled()},
                            {"rect", onScreen(menu, menu->actionGeometry(action))},
                            {"holds", action->menu() ? actionsBelow(action->menu()) : QJsonArray()}});
        }
    }
    // `in` is passed by value, so each branch extends its own copy and siblings do not see each
    // other's names.
    void addWidget(const QWidget* widget, QJsonArray in) {
        if (!widget->isVisible()) return;
        const QString name = widget->objectName();
        // Line edits and buttons are listed even without a name, since their text and rectangle
        // are enough to find them; other widgets need a name.
        if (!name.isEmpty() || qobject_cast<const QLineEdit*>(widget) ||
            qobject_cast<const QAbstractButton*>(widget)) {
            QJsonObject entry{{"name", name},
                              {"class", QString::fromLatin1(widget->metaObject()->className())},
                              {"in", in},
                              {"rect", onScreen(widget, widget->rect())},
                              {"enabled", widget->isEnabled()},
                              {"text", widgetText(widget)}};
            // The key is missing, not false, for a button that cannot be checked.
            if (const auto* button = qobject_cast<const QAbstractButton*>(widget);
                button && button->isCheckable())
                entry.insert("checked", button->isChecked());
            widgets_.append(entry);
        }
        if (const auto* view = qobject_cast<const QAbstractItemView*>(widget); view && view->model())
            addRows(view, view->model(), view->rootIndex());
        for (const ViewDescriber& d : describersNow())
            if (d.items)
                for (const QJsonValue& item : d.items(widget))
                    items_.append(item);
        addDrawnRows(widget);
        // Done after the widget's own entry, so it does not name itself. Placed in front, so a
        // button in "panel" in "main" gets ["panel", "main"].
        if (!name.isEmpty()) in.prepend(name);
        for (const QObject* child : widget->children())
            if (const auto* w = qobject_cast<const QWidget*>(child); w && !w->isWindow()) addWidget(w, in);
    }
    void addRows(const QAbstractItemView* view, const QAbstractItemModel* model, const QModelIndex& parent) {
        // visualRect() is in viewport coordinates, so both the clipping and the mapping to the
        // screen use the viewport, not the view.
        const QRect sight = view->viewport()->rect();
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            // Only the part in sight is reported, so a click at its centre hits the row: a row 20
            // high with 5 pixels showing gives height 5.
            const QRect rect = view->visualRect(index).intersected(sight);
            if (rect.isEmpty()) continue;
            rows_.append(QJsonObject{
                {"view", view->objectName()},
                {"text", index.data(Qt::DisplayRole).toString()},
                {"rect", onScreen(view->viewport(), rect)},
                {"selected", view->selectionModel() && view->selectionModel()->isSelected(index)}});
            if (model->hasChildren(index)) addRows(view, model, index);
        }
    }
    // A view that draws its own rows names them in its "qvMapRows" property: {text, rect} each, the
    // rectangle in the view's coordinates, with any other values passed on.
    void addDrawnRows(const QWidget* view) {
        const QVariant drawn = view->property("qvMapRows");
        // A view without the property gives an invalid variant and ends here as well.
        if (drawn.typeId() != QMetaType::QVariantList) return;
        for (const QVariant& entry : drawn.toList()) {
            QVariantMap row = entry.toMap();
            const QRect rect =
                row.take(QStringLiteral("rect")).toRect().intersected(view->visibleRegion().boundingRect());
            if (rect.isEmpty()) continue;
            QJsonObject object = QJsonObject::fromVariantMap(row);
            // Set after the row's own values, so a "view" or "rect" among them cannot replace
            // these.
            object.insert("view", view->objectName());
            object.insert("rect", onScreen(view, rect));
            rows_.append(object);
        }
    }
    QJsonArray windows_, widgets_, rows_, items_, menubar_, menus_;
};

} // namespace

QJsonArray onScreenRect(const QWidget* widget, const QRectF& rect) {
    // Rounds outwards to whole pixels: x 10.4 with width 5.2 ends at 15.6 and becomes x 10 with
    // width 6.
    const QRect r = rect.toAlignedRect();
    // Only the corner is mapped; width and height are carried over unchanged.
    const QPoint at = widget->mapToGlobal(r.topLeft());
    return {at.x(), at.y(), r.width(), r.height()};
}

// There is no removal: a describer stays for the rest of the run, so whatever its functions
// capture must live as long. It is asked about every visible widget the walks reach and has to
// give empty results for those it does not know.
void addViewDescriber(ViewDescriber describer) {
    std::lock_guard lock(describersLock());
    describers().push_back(std::move(describer));
}

// Builds the map afresh on each call by walking the visible top-level windows. It reads live
// widgets, so it must run on the GUI thread. The result is one compact line ended by a line break.
QByteArray windowMap() {
    Mapper mapper;
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) mapper.addWindow(window);
    return QJsonDocument(mapper.take()).toJson(QJsonDocument::Compact) + '\n';
}

QStringList visibleTexts() {
    Collector collector;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        // Open popup menus are skipped; the menus of a main window are read through its bar below,
        // whether they are open or not.
        if (!window->isVisible() || qobject_cast<const QMenu*>(window)) continue;
        collector.add(window->windowTitle());
        // menuBar() would create a bar where there is none, so menuWidget() is checked first.
        if (const auto* main = qobject_cast<const QMainWindow*>(window); main && main->menuWidget())
            for (const QAction* action : main->menuBar()->actions()) {
                collector.add(action->text());
                if (const QMenu* menu = action->menu()) collector.addMenu(menu);
            }
        collector.addWidget(window);
    }
    return collector.take();
}

VisibleTextsRecord::VisibleTextsRecord(QString path, std::function<QByteArray()> read, QObject* parent)
    : QObject(parent), path_(std::move(path)), read_(std::move(read)), timer_(new QTimer(this)) {
    // An empty function stands for the default, visibleTexts() with one text a line. The final
    // line break is there even when no text is shown.
    if (!read_) read_ = [] { return visibleTexts().join(u'\n').toUtf8() + '\n'; };
    // Windows change through many paths (models, sheets, labels); a light poll sees them all.
    connect(timer_, &QTimer::timeout, this, &VisibleTextsRecord::writeIfChanged);
    // The first write comes with the first tick, after 250 ms, unless writeIfChanged() is called
    // sooner. The timer needs a running event loop in this thread.
    timer_->start(250);
}

void VisibleTextsRecord::writeIfChanged() {
    const QByteArray now = read_();
    // Compared with the last successful write held in memory, not with the file itself, so a
    // change made to the file from outside is not noticed. While nothing has been written, an
    // empty result creates no file.
    if (now == written_) return;
    // Writes to a temporary file that commit() renames over the path, so a reader sees either the
    // old contents or the new ones, never a half-written file.
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(now);
    // Remembered only after a successful commit, so a failed write is tried again at the next
    // tick.
    if (file.commit()) written_ = now;
}

} // namespace qv::appkit
