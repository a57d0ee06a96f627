#include "dazu/contentlist/ContentListChildren.h"

#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/contentlist/QVHDetailList.h"
#include "dazu/contentlist/QVHSummaryDataViewCtl.h"
#include "dazu/contentlist/QVHThumbnailViewCtl.h"
#include "dazu/sidebar/QVIndexListVC.h"

#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

namespace qv::dazu {

namespace {
// Keeps the no-file message across the top of its list.
class NofileTextFitter : public QObject {
public:
    NofileTextFitter(QLabel* label, QObject* parent) : QObject(parent), label_(label) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The label floats over the list without a layout, so each resize sets its geometry again:
        // a list 300 wide gives it x 0, y 20, width 300 and height 60. Returning false lets the
        // list handle the resize as well.
        if (event->type() == QEvent::Resize && label_)
            label_->setGeometry(0, 20, static_cast<QWidget*>(watched)->width(), 60);
        return false;
    }

private:
    QPointer<QLabel> label_;
};
} // namespace

ContentListFactories standInListFactories() {
    ContentListFactories f;
    f.summary = [] { return std::make_unique<QVHStandInList>(QStringLiteral("summary")); };
    f.thumbnail = [] { return std::make_unique<QVHStandInList>(QStringLiteral("thumbnail")); };
    f.detail = [] { return std::make_unique<QVHStandInDetailList>(); };
    f.index = [](QVHIndexListKind kind) { return std::make_unique<QVHStandInIndexList>(kind); };
    f.cloud = [] { return std::make_unique<QVHStandInCloudList>(); };
    return f;
}

namespace {

// An index list of the sidebar's index views in the content area.
class IndexListChild : public QVHIndexListChild {
public:
    explicit IndexListChild(QVHIndexListKind kind) {
        // The lists show the application's texts.
        QVIndexListVC::Env env;
        // The localizer is looked up at each call instead of being captured, so a list made early
        // still uses one installed later.
        env.localize = [](const QString& key) { return routesLocalizer()(key); };
        switch (kind) {
        case QVHIndexListKind::company:
            list_ = new QVCompanyListVC(env);
            break;
        case QVHIndexListKind::personName:
            list_ = new QVPerSonNameListVC(env);
            break;
        case QVHIndexListKind::store:
            list_ = new QVStoreListVC(env);
            break;
        }
    }
    // The list is given no parent here, so this object deletes it; if a host widget has already
    // done so, the pointer is null and the delete does nothing.
    ~IndexListChild() override { delete list_.data(); }
    QWidget* view() override { return list_; }
    QWidget* willBeKeyView() override { return list_ ? list_->keyView() : nullptr; }
    QWidget* collectionView() override { return list_ ? list_->keyView() : nullptr; }
    void fill(const QVariantMap& reply) override {
        if (list_) list_->replyHandler()(reply);
    }

private:
    QPointer<QVIndexListVC> list_;
};

} // namespace

ContentListFactories& contentListFactories() {
    // Built once, on the first call, and returned by reference: an entry that a caller replaces
    // stays replaced for later calls.
    static ContentListFactories factories = [] {
        ContentListFactories f = standInListFactories();
        f.index = [](QVHIndexListKind kind) -> std::unique_ptr<QVHIndexListChild> {
            return std::make_unique<IndexListChild>(kind);
        };
        f.summary = [] { return std::make_unique<QVHSummaryDataViewCtl>(); };
        f.thumbnail = [] { return std::make_unique<QVHThumbnailViewCtl>(); };
        f.detail = [] { return std::make_unique<ListViewController>(); };
        return f;
    }();
    return factories;
}

QVHStandInList::QVHStandInList(const QString& name) : name(name) {}

QVHStandInList::~QVHStandInList() {
    delete view_.data();
}

QWidget* QVHStandInList::view() {
    // Also true again after a parent has deleted the widget, in which case the next call builds a
    // new one.
    if (!view_) {
        view_ = new QWidget;
        view_->setObjectName(name);
        auto* layout = new QVBoxLayout(view_);
        layout->setContentsMargins(0, 0, 0, 0);
        inner_ = new QListView(view_);
        inner_->setObjectName(name + QStringLiteral("CollectionView"));
        inner_->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(inner_);
        nofileText_ = new QLabel(inner_);
        nofileText_->setObjectName(QStringLiteral("nofileText"));
        nofileText_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // The label lies over the list, so mouse events on it must pass through to the list.
        nofileText_->setAttribute(Qt::WA_TransparentForMouseEvents);
        nofileText_->hide();
        inner_->installEventFilter(new NofileTextFitter(nofileText_, inner_));
    }
    return view_;
}

void QVHStandInList::displayNofileView(bool isDisplay) {
    nofileShown = isDisplay;
    // Must come before the label is used, since view() is what creates it.
    view();
    nofileText_->setText(QLatin1Char('\n') + routesLocalizer()(QStringLiteral("IDS_FileList_Nofiles")));
    nofileText_->setVisible(isDisplay);
}

QWidget* QVHStandInList::inner() {
    view();
    return inner_;
}

void QVHStandInList::setDataSource(const QVariantList& contents) {
    dataSources << contents;
    // Noted at each push, so that a later change of the flags can be told from those in force when
    // the contents came.
    flagsAtPush << flags;
}

QVHStandInDetailList::QVHStandInDetailList() = default;

void QVHStandInDetailList::setContentData(const QVariantList& contents, const QString& actionType,
                                          bool modechange, bool favoritechange) {
    // The action type and the two change marks are kept only here; the contents also go on to the
    // inner list's own record.
    calls << Call{contents, actionType, modechange, favoritechange};
    list.setDataSource(contents);
}

namespace {
QString indexName(QVHIndexListKind kind) {
    switch (kind) {
    case QVHIndexListKind::company:
        return QStringLiteral("company");
    case QVHIndexListKind::personName:
        return QStringLiteral("personName");
    case QVHIndexListKind::store:
        return QStringLiteral("store");
    }
    return {};
}
} // namespace

QVHStandInIndexList::QVHStandInIndexList(QVHIndexListKind kind) : kind(kind), list(indexName(kind)) {}

} // namespace qv::dazu
