#include "dazu/mainwindow/VisibleTexts.h"

#include "dazu/contentlist/QVHGroupedContentModel.h"
#include "dazu/contentlist/QVHSummaryAndThumbnailEventView.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSaveFile>
#include <QSet>
#include <QTabBar>
#include <QTimer>

namespace qv::dazu {

namespace {

class Collector {
public:
    void add(const QString& text) {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty() || seen_.contains(trimmed)) return;
        seen_.insert(trimmed);
        texts_ << trimmed;
    }
    void addMenu(const QMenu* menu) {
        for (const QAction* action : menu->actions()) {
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
            if (edit->text().isEmpty()) add(edit->placeholderText());
        } else if (const auto* box = qobject_cast<const QGroupBox*>(widget))
            add(box->title());
        else if (const auto* tabs = qobject_cast<const QTabBar*>(widget))
            for (int i = 0; i < tabs->count(); ++i)
                add(tabs->tabText(i));
        if (const auto* view = qobject_cast<const QAbstractItemView*>(widget)) addRows(view);
        if (const auto* contents = qobject_cast<const QVHSummaryAndThumbnailEventView*>(widget)) {
            for (const auto& header : contents->visibleHeaders())
                add(header.title);
            for (const QVHCollectionItemRenderer* item : contents->visibleItems()) {
                add(item->title());
                if (item->style() == QVHCollectionStyle::summary) add(item->dateAndPages());
            }
        }
        for (const QObject* child : widget->children())
            if (const auto* w = qobject_cast<const QWidget*>(child); w && !w->isWindow()) addWidget(w);
    }
    QStringList take() { return std::move(texts_); }

private:
    void addRows(const QAbstractItemView* view, const QAbstractItemModel* model, const QModelIndex& parent) {
        for (int row = 0; row < model->rowCount(parent); ++row)
            for (int column = 0; column < model->columnCount(parent); ++column) {
                const QModelIndex index = model->index(row, column, parent);
                if (!view->visualRect(index).isValid()) continue;
                const QVariant display = index.data(Qt::DisplayRole);
                if (display.typeId() == QMetaType::QString) add(display.toString());
                if (column == 0 && model->hasChildren(index)) addRows(view, model, index);
            }
    }
    QStringList texts_;
    QSet<QString> seen_;
};

} // namespace

QStringList visibleTexts() {
    Collector collector;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || qobject_cast<const QMenu*>(window)) continue;
        collector.add(window->windowTitle());
        if (const auto* main = qobject_cast<const QMainWindow*>(window); main && main->menuWidget())
            for (const QAction* action : main->menuBar()->actions()) {
                collector.add(action->text());
                if (const QMenu* menu = action->menu()) collector.addMenu(menu);
            }
        collector.addWidget(window);
    }
    return collector.take();
}

VisibleTextsRecord::VisibleTextsRecord(QString path, QObject* parent)
    : QObject(parent), path_(std::move(path)), timer_(new QTimer(this)) {
    // Windows change through many paths (models, sheets, labels); a light poll sees them all.
    connect(timer_, &QTimer::timeout, this, &VisibleTextsRecord::writeIfChanged);
    timer_->start(250);
}

void VisibleTextsRecord::writeIfChanged() {
    const QStringList texts = visibleTexts();
    if (texts == written_) return;
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(texts.join(u'\n').toUtf8() + '\n');
    if (file.commit()) written_ = texts;
}

} // namespace qv::dazu
