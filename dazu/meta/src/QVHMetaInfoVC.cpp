/*
 * Shows the details of the selected contents in a two-pane splitter: a preview above, a scrolling
 * stack of collapsible sections below. Contents arrive through a "MetaViewUpdate" notification,
 * are sorted by document type, handed to the section bodies, and then sections are shown or hidden
 * by count. The splitter reports divider moves to its host, which limits them and stores the
 * preview height per type. docType, _currentfiles and each container's state are shared by nearly
 * all these paths, so they must be set before the divider moves. Header floating and the Tab chain
 * are redone after layout, on a later event-loop turn.
 */
#include "dazu/meta/QVHMetaInfoVC.h"

#include "dazu/common/CLCommon.h"
#include "dazu/meta/QVHInformationCardViewCtl.h"
#include "dazu/meta/QVHInformationPanes.h"
#include "dazu/meta/QVHInformationReceiptViewCtl.h"
#include "dazu/meta/QVHMetaInfoCells.h"
#include "dazu/meta/QVHMetaInfoDatePickers.h"
#include "dazu/meta/QVHMetaInfoHeaderVC.h"
#include "dazu/meta/QVHMetaInfoSections.h"
#include "dazu/meta/QVHSearchablePDFCheck.h"

#include "dazu/common/Helpers/QVHMaskView.h"
#include "dazu/common/QVHCommon.h"
#include "dazu/common/Routes/ContentFileChecks.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/ThemeColors.h"
#include "dazu/state/FileActions.h"
#include "dazu/state/Restricted.h"

#include "QVDispatch/SerialQueue.h"
#include "QVReduxKit/SharedStore.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVDBManager/ItemKeys.h"
#include "qv/defaults/Defaults.h"

#include <QApplication>
#include <QEasingCurve>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QResizeEvent>
#include <QScrollBar>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>
#include <utility>

namespace qv::dazu {

namespace {

using Id = QVHMetaInfoVC::StoryboardId;

// Top-to-bottom order of the sections in the details stack; stackDetailsVCs() returns the bodies
// in this order too. previewVC is absent because it lives in the upper stack.
constexpr Id kDetailIds[] = {Id::baseInfoVC,  Id::docInfoVC,     Id::cardInfoVC,
                             Id::photoInfoVC, Id::receiptInfoVC, Id::TagInfoVC};

// A text of the string tables; the key itself when the tables have none (a header needs a title).
QString localized(const char* key) {
    const QString text = routesLocalizer()(QLatin1String(key));
    return text.isEmpty() ? QLatin1String(key) : text;
}

// The notification's object as an array of content dictionaries; none when it is not one.
std::optional<QVariantList> contentArray(const QVariant& object) {
    // The type test is exact: a string list or a single map is refused, and one entry that is not
    // a map refuses the whole array. An empty list passes, so callers must still test for it.
    if (object.typeId() != QMetaType::QVariantList) return std::nullopt;
    const QVariantList list = object.toList();
    for (const QVariant& entry : list)
        if (entry.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return list;
}

// The default of bodyFactory(). An id outside the enum gives nullptr, which both methods that add
// controllers test for.
QVHMetaInfoBodyBaseVC* makeStandIn(Id id) {
    const QString doctypeSection = QStringLiteral("metaview_doctypeitem");
    switch (id) {
    case Id::previewVC:
        return new QVHInformationThumbnailViewCtl;
    case Id::baseInfoVC:
        return new QVHInformationBaseViewCtl;
    case Id::docInfoVC:
        return new QVHInformationDocViewCtl;
    case Id::cardInfoVC:
        return new QVHInformationCardViewCtl;
    case Id::photoInfoVC:
        return new QVHInformationPhotosViewCtl;
    case Id::receiptInfoVC:
        return new QVHInformationReceiptViewCtl;
    case Id::TagInfoVC:
        return new QVHTagInfoViewCtl;
    }
    return nullptr;
}

} // namespace

// ---- split view --------------------------------------------------------------------------------

QVHMetaInfoSplitView::QVHMetaInfoSplitView(QWidget* parent) : QSplitter(Qt::Vertical, parent) {
    // Without this a pane could be dragged down to nothing. The handle's one pixel is subtracted
    // wherever the lower pane's height is worked out.
    setChildrenCollapsible(false);
    setHandleWidth(1);
    connect(this, &QSplitter::splitterMoved, this, &QVHMetaInfoSplitView::dividerDragged);
}

// The upper pane's height is also the divider's coordinate, as that pane starts at 0. A splitter
// without panes gives 0.
double QVHMetaInfoSplitView::dividerPosition() const {
    return count() > 0 ? sizes().value(0) : 0;
}

// Gives the upper pane the position and the lower one the rest: height 601 with a handle of 1 and
// position 200 gives 200 and 400. A position beyond the total leaves the lower pane 0, not a
// negative size. applying_ keeps dividerDragged() from treating this as a user's drag, and the
// host hears of the new sizes only after both are set.
void QVHMetaInfoSplitView::applyPosition(int position) {
    if (count() != 2) return;
    const int total = height() - handleWidth();
    applying_ = true;
    setSizes({position, std::max(0, total - position)});
    applying_ = false;
    if (host) host->splitViewDidResizeSubviews();
}

// Moves the divider at once or over 250 ms. A call during a running animation replaces it:
// stopping before the end emits no finished signal, so the earlier call's done is dropped and only
// the latest request completes.
void QVHMetaInfoSplitView::setPosition(double position, bool animated, std::function<void()> done) {
    if (animation_) {
        animation_->stop();
        delete animation_;
        animating_ = false;
    }
    if (!animated) {
        applyPosition(int(std::lround(position)));
        // Without animation done runs before this method returns, so callers must have their state
        // ready before the call.
        if (done) done();
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation_ = animation;
    animation->setStartValue(dividerPosition());
    animation->setEndValue(position);
    animation->setDuration(250);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    // Switched on before start() so that the first step already counts as animated. While it is
    // on, the host stores no preview height and puts no limits on the divider.
    animating_ = true;
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { applyPosition(int(std::lround(v.toDouble()))); });
    connect(animation, &QVariantAnimation::finished, this, [this, position, done] {
        // The last step is still part of the animation: it stores nothing.
        applyPosition(int(std::lround(position)));
        // Switched off before done runs, so that whatever done triggers is handled under the
        // normal rules again.
        animating_ = false;
        if (done) done();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Corrects a drag against the host's limits. Qt numbers a handle by the pane after it, so the
// divider between the two panes arrives as index 1, while the host counts it as divider 0.
void QVHMetaInfoSplitView::dividerDragged(int position, int index) {
    if (applying_ || !host) return;
    const double lowest = host->constrainMinCoordinate(position, index - 1);
    const double highest = host->constrainMaxCoordinate(height() - handleWidth(), index - 1);
    // std::clamp needs its bounds in order. In a panel too short for both minimums the upper bound
    // can fall below the lower one; with 100 and 60 the range becomes 100 to 100 and the lower
    // bound wins.
    const double kept = std::clamp(double(position), lowest, std::max(lowest, highest));
    // The corrected position goes through applyPosition(), which tells the host itself; returning
    // here avoids a second report.
    if (kept != position) {
        applyPosition(int(kept));
        return;
    }
    host->splitViewDidResizeSubviews();
}

void QVHMetaInfoSplitView::resizeSubviews() {
    if (host) host->resizeSubviews();
}

void QVHMetaInfoSplitView::resizeEvent(QResizeEvent* event) {
    // Read before the base class runs, because QSplitter redistributes the heights in its own
    // resizeEvent. Putting the old value back lets the lower pane take the whole difference.
    const int kept = count() == 2 ? sizes().value(0) : 0;
    QSplitter::resizeEvent(event);
    // The first resize has no valid old size, so there is no height worth keeping yet and Qt's own
    // division stands until the host's rules are applied below.
    if (count() == 2 && event->oldSize().isValid() && event->oldSize().height() > 0) {
        applying_ = true;
        setSizes({kept, std::max(0, height() - handleWidth() - kept)});
        applying_ = false;
    }
    resizeSubviews();
}

// ---- stand-in bodies ---------------------------------------------------------------------------

QVHMetaInfoStandInBodyVC::QVHMetaInfoStandInBodyVC(QString title, QString section, const QList<Row>& rows,
                                                   int openHeight, QWidget* parent)
    : QVHMetaInfoBodyBaseVC(parent), title_(std::move(title)), section_(std::move(section)), rows_(rows) {
    // Lays out one grid line for each row, label left and field right. Editable rows get a cell
    // that reports edits, the others a read-only line edit. fields_ is filled in the same order as
    // rows_, and the lookups below rely on equal indexes.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setVerticalSpacing(2);
    int row = 0;
    for (const Row& entry : rows) {
        auto* name = new QLabel(routesLocalizer()(entry.label), this);
        QWidget* field = nullptr;
        if (entry.editable) {
            auto* cell = new QVHMetaViewtableCellView(this);
            cell->rowKey = entry.contentKey;
            cell->settextaction();
            cell->settext = [this](const QString& key, const QString& text) {
                // An edit is sent only for a single selected file and only when the text differs
                // from the stored one, so leaving a field unchanged posts nothing. The change is
                // wrapped under "Base" with the edited key inside.
                if (files.size() != 1) return;
                const QVariantMap content = files.first().toMap();
                if (content.value(key).toString() == text) return;
                const QString id = content.value(QLatin1String(db::ItemKey::Text::objectIdKey)).toString();
                metaEditSender()({id}, {{QStringLiteral("Base"), QVariantMap{{key, text}}}});
            };
            // Ignores which key was reset and writes all rows again from the selected file.
            cell->resttext = [this](const QString&) { showStoredValues(); };
            cell->textField->setObjectName(entry.label);
            field = cell;
        } else {
            auto* value = new QLineEdit(this);
            value->setObjectName(entry.label);
            value->setReadOnly(true);
            field = value;
        }
        field->setFixedHeight(22);
        fields_ << field;
        grid->addWidget(name, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    }
    resize(300, openHeight);
}

// Returns a reference to one static function shared by all bodies, so assigning to it redirects
// the edits of every instance. The default drops the edit silently when there is no shared store.
std::function<void(const QStringList&, const QVariantMap&)>& QVHMetaInfoStandInBodyVC::metaEditSender() {
    static std::function<void(const QStringList&, const QVariantMap&)> sender =
        [](const QStringList& ids, const QVariantMap& metaInfo) {
            if (const auto store = redux::QVStore::shared())
                store->dispatch(
                    QVFileActionCreator::editMeta(ids, metaInfo, QVHMETAINFO_RESULT_SOURCE::Default));
        };
    return sender;
}

// The first row wins if two share a key. For an editable row the result is the whole cell, not the
// line edit inside it.
QWidget* QVHMetaInfoStandInBodyVC::fieldOf(const QString& contentKey) const {
    for (qsizetype i = 0; i < rows_.size(); ++i)
        if (rows_[i].contentKey == contentKey) return fields_[i];
    return nullptr;
}

// With no file or several files the content is an empty map, so every field is cleared and no
// file's values stand in for the others. A row without a key is also left blank.
void QVHMetaInfoStandInBodyVC::showStoredValues() {
    const QVariantMap content = files.size() == 1 ? files.first().toMap() : QVariantMap();
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        const QString text =
            rows_[i].contentKey.isEmpty() ? QString() : content.value(rows_[i].contentKey).toString();
        if (auto* cell = qobject_cast<QVHMetaViewtableCellView*>(fields_[i]))
            cell->textField->setText(text);
        else if (auto* line = qobject_cast<QLineEdit*>(fields_[i]))
            line->setText(text);
    }
}

// ---- host --------------------------------------------------------------------------------------

QString QVHMetaInfoVC::rawValue(StoryboardId id) {
    switch (id) {
    case Id::previewVC:
        return QStringLiteral("MetaInfo_PreviewVC");
    case Id::baseInfoVC:
        return QStringLiteral("MetaInfo_BaseVC");
    case Id::docInfoVC:
        return QStringLiteral("MetaInfo_DocVC");
    case Id::cardInfoVC:
        return QStringLiteral("MetaInfo_CardVC");
    case Id::photoInfoVC:
        return QStringLiteral("MetaInfo_PhotoVC");
    case Id::receiptInfoVC:
        return QStringLiteral("MetaInfo_ReceiptVC");
    case Id::TagInfoVC:
        return QStringLiteral("MetaInfo_TagVC");
    }
    return {};
}

std::optional<QVHMetaInfoVC::StoryboardId> QVHMetaInfoVC::storyboardId(const QString& raw) {
    // Searches by trying each enum value, so the enumerators must run without gaps from 0 and
    // TagInfoVC must stay the last one; an id placed after it would not be found.
    for (int i = 0; i <= int(Id::TagInfoVC); ++i)
        if (rawValue(Id(i)) == raw) return Id(i);
    return std::nullopt;
}

// One factory for all panels. The constructor already makes the bodies through viewDidLoad(), so a
// replacement has to be assigned before a panel is constructed.
std::function<QVHMetaInfoBodyBaseVC*(QVHMetaInfoVC::StoryboardId)>& QVHMetaInfoVC::bodyFactory() {
    static std::function<QVHMetaInfoBodyBaseVC*(StoryboardId)> factory = makeStandIn;
    return factory;
}

QVHMetaInfoVC::QVHMetaInfoVC(QWidget* parent)
    : QVHMetaInfoView(parent), self_(std::make_shared<QPointer<QVHMetaInfoVC>>(this)) {
    setObjectName(QStringLiteral("QVHMetaInfoVC"));
    metaInfoSplitView = new QVHMetaInfoSplitView(this);
    stackPreview = new QVHMetaInfoStackView;
    detailsScrollView = new QVHMetaInfoStackScrollView;
    stackDetails = new QVHMetaInfoDetailedStackView;
    detailsScrollView->setWidget(stackDetails);
    metaInfoSplitView->addWidget(stackPreview);
    metaInfoSplitView->addWidget(detailsScrollView);
    // On Qt's own resizing the extra height goes to the details, since only the second pane has a
    // stretch factor above 0.
    metaInfoSplitView->setStretchFactor(0, 0);
    metaInfoSplitView->setStretchFactor(1, 1);
    stackPreview->delegate = this;
    stackDetails->delegate = this;
    detailsScrollView->host = this;
    searchablePDFCheck = new QVHSearchablePDFCheck(this);
    // Kept as a replaceable function; SetBasicInformationData() tests it before calling, so it may
    // also be empty.
    searchableCheck = [this](const QVariantList& files) { updateSearchablePDFinBasicInfo(files); };
    // Runs last because it fills the stacks and moves the divider, which needs the views and
    // delegates set up above.
    viewDidLoad();
}

// Records the ids of the files and starts the check. A file without an id adds an empty string, so
// _arrselIDs keeps one entry per file in the same order.
void QVHMetaInfoVC::updateSearchablePDFinBasicInfo(const QVariantList& files) {
    _arrselIDs.clear();
    for (const QVariant& file : files)
        _arrselIDs << metavalues::text(file.toMap(), QLatin1String(db::ItemKey::Text::objectIdKey))
                          .value_or(QString());
    QPointer<QVHMetaInfoVC> self(this);
    // The answer may come after the panel has gone or its pane is missing, so both are looked up
    // at that moment instead of being captured as plain pointers.
    searchablePDFCheck->start(files, [self](const QVHSearchableResult& result) {
        if (!self) return;
        if (auto* pane = self->baseInfoVC())
            pane->updateSearchablePDFInfo(result.allSame, result.searchable, result.kind);
    });
}

QVHMetaInfoVC::~QVHMetaInfoVC() {
    // The tokens are the ones addObserver() collected; without their removal the center would keep
    // calling closures for a panel that is gone.
    for (ObserverToken token : observers_)
        NotificationCenter::defaultCenter().removeObserver(token);
    if (unSubscriber) unSubscriber->unsubscribe();
    qv::appkit::removeObserverForThemeChange(this);
    // The split view goes before the bodies' floating copies that it may hold.
    metaInfoSplitView->host = nullptr;
    // The child views are destroyed by the QWidget base only after this body ends, when the
    // QVHMetaInfoVC part no longer exists. Clearing the back pointers stops them from calling into
    // it.
    detailsScrollView->host = nullptr;
    stackDetails->delegate = nullptr;
}

// The host is set first so that divider moves are reported from the start. The bodies are made
// before the observers that fill them, and the mask comes last, covering the panel until a
// selection arrives.
void QVHMetaInfoVC::viewDidLoad() {
    metaInfoSplitView->host = this;
    preparePreview();
    prepareStackViewDetails();
    addObserver();
    layMask();
}

// No layout manages these children: the split view and the mask, if there is one, are stretched
// over the whole panel by hand.
void QVHMetaInfoVC::resizeEvent(QResizeEvent* event) {
    QVHMetaInfoView::resizeEvent(event);
    metaInfoSplitView->setGeometry(rect());
    if (QWidget* mask = maskView()) mask->setGeometry(rect());
}

QWidget* QVHMetaInfoVC::maskView() const {
    return qvhMaskView(this);
}

void QVHMetaInfoVC::layMask() {
    // At most one mask is laid, so repeated empty selections do not stack them.
    if (qvhMaskView(this)) return;
    const bool dark = QVHCommon::isDarkMode();
    QVHMaskView* mask = QVHMaskView::maskView(
        rect(), dark ? DarkModeContentsBgColor() : QApplication::palette().color(QPalette::Button),
        DarkModeMetaDisableTxtColor(), std::nullopt, localized("IDS_Meta_NofileSelected"));
    mask->setParent(this);
    mask->setGeometry(rect());
    // Shown and raised explicitly: a child added to a visible parent stays hidden until shown, and
    // it must lie above the split view.
    mask->show();
    mask->raise();
    mask->update();
}

// Only the mask takes its colours here, and they are chosen the same way as in layMask(). Without
// a mask there is nothing to do.
void QVHMetaInfoVC::doThemeChange() {
    auto* mask = qvhMaskView(this);
    if (!mask) return;
    const bool dark = QVHCommon::isDarkMode();
    mask->bgColor = dark ? DarkModeContentsBgColor() : QApplication::palette().color(QPalette::Button);
    mask->textColor = DarkModeMetaDisableTxtColor();
    mask->update();
}

// Registers the panel for its notifications, the theme and the preferences. The closures hold a
// QPointer, so a notification delivered around the panel's destruction finds null instead of a
// dangling pointer.
void QVHMetaInfoVC::addObserver() {
    auto& center = NotificationCenter::defaultCenter();
    QPointer<QVHMetaInfoVC> self(this);
    observers_.push_back(
        center.addObserver(QStringLiteral("MetaViewUpdate"), nullptr, [self](const Notification& n) {
            if (!self) return;
            // The contents travel in userInfo under "object". The handler after this call runs for
            // each notification, also when the selection turned out to be unchanged.
            self->MetaViewDataUpdate(n.userInfo.value(QStringLiteral("object")));
            if (self->dataDidUpdateHandler) self->dataDidUpdateHandler();
        }));
    observers_.push_back(
        center.addObserver(QStringLiteral("META_ScrollDetailedView"), nullptr, [self](const Notification& n) {
            // The sender is only compared by address with the views inside the details, so an
            // unrelated object is ignored without being used as a widget.
            if (!self || !n.sender) return;
            // Only a view of the details is taken as one.
            for (QWidget* view : self->detailsScrollView->findChildren<QWidget*>())
                if (view == n.sender) return self->scrollDetailedStackviewToVisible(view);
        }));
    // A resize of the panel has ended: the header scrolled past is placed again (the details' layout
    // passes have asked for the keyboard chain).
    observers_.push_back(
        center.addObserver(QStringLiteral("UpdateInformationDisplay"), nullptr, [self](const Notification&) {
            if (self) self->reflectScrolled();
        }));
    // A refused edit: every pane shows its stored values again.
    observers_.push_back(
        center.addObserver(QStringLiteral("metainfoChangeFailed"), nullptr, [self](const Notification&) {
            if (self) self->metainfoChangeFailed();
        }));
    qv::appkit::addObserverForThemeChange(this);
    // Subscribes once; a non-null unSubscriber marks that it has been done and is what the
    // destructor uses to end it.
    if (!unSubscriber) {
        // The slice of the preferences' common settings, old and new.
        const auto selector = [](const QVariant& oldState, const QVariant& newState) {
            const auto slice = [](const QVariant& root) {
                return root.typeId() == QMetaType::QVariantMap
                           ? root.toMap().value(QStringLiteral("PreferenceCommon"))
                           : QVariant();
            };
            // The selector always yields a pair, even of invalid slices. Whether anything relevant
            // changed is decided later, in handleChangePreferenceCommon().
            return std::optional<std::pair<QVariant, QVariant>>({slice(oldState), slice(newState)});
        };
        // The store tells from its own queue: only the weak handle is touched there.
        std::weak_ptr<QPointer<QVHMetaInfoVC>> weak = self_;
        unSubscriber = preferenceSubscriber()(redux::makeListener(
            [weak](const QVariant& oldSlice, const QVariant& newSlice) {
                // Moves the work to the main thread, where widgets may be touched. There the weak
                // pointer and then the QPointer are tested, since the panel may have been
                // destroyed while the call was queued.
                qv::mainQueueAsync([weak, oldSlice, newSlice] {
                    if (const auto self = weak.lock(); self && *self)
                        (*self)->handleChangePreferenceCommon(oldSlice, newSlice);
                });
            },
            selector));
    }
}

std::function<qv::redux::UnsubscriberPtr(const qv::redux::ListenerPtr&)>&
QVHMetaInfoVC::preferenceSubscriber() {
    static std::function<qv::redux::UnsubscriberPtr(const qv::redux::ListenerPtr&)> subscriber =
        [](const qv::redux::ListenerPtr& listener) -> qv::redux::UnsubscriberPtr {
        // Without a profile store the result is null and the panel simply gets no preference
        // changes.
        const auto store = qv::profiles::ProfileStore::shared();
        return store ? store->subscribe(listener) : nullptr;
    };
    return subscriber;
}

// Reacts only when the tax settings differ. A new slice that cannot be read is ignored, while an
// unreadable old slice counts as a change, because there is nothing to compare with.
void QVHMetaInfoVC::handleChangePreferenceCommon(const QVariant& oldSlice, const QVariant& newSlice) {
    const auto commonOf = [](const QVariant& slice) -> std::optional<qv::profiles::QVComSetting> {
        if (slice.typeId() != QMetaType::QVariantMap) return std::nullopt;
        return qv::profiles::comSettingFrom(slice.toMap().value(QStringLiteral("Common")));
    };
    const auto now = commonOf(newSlice);
    if (!now) return;
    if (const auto before = commonOf(oldSlice); before && before->TaxSettings == now->TaxSettings) return;
    _taxSettingsArray = now->TaxSettings;
    QPointer<QVHMetaInfoVC> self(this);
    // Deferred to the next event-loop turn, so the rows are not rebuilt inside the store's
    // callback; the new settings are already stored by then.
    QTimer::singleShot(0, this, [self] {
        if (self) self->reloadReceiptData();
    });
}

// Refills the panel only if no file has a readable docType other than 4, the type whose rows use
// the tax settings. A file without a docType does not prevent the reload.
void QVHMetaInfoVC::reloadReceiptData() {
    if (_currentfiles.isEmpty()) return;
    for (const QVariant& file : _currentfiles)
        if (const auto type = metavalues::integer(file.toMap(), QStringLiteral("docType"));
            type && *type != 4)
            return;
    setMatainfoDatas(_currentfiles);
}

// Null when the body has not been made. The typed getters add a cast, so they also give null if
// bodyFactory() made another class; their callers have to test the result.
QVHMetaInfoBodyBaseVC* QVHMetaInfoVC::body(StoryboardId id) const {
    const auto it = vcs.find(id);
    return it == vcs.end() ? nullptr : it->second;
}

QVHInformationThumbnailViewCtl* QVHMetaInfoVC::previewVC() const {
    return qobject_cast<QVHInformationThumbnailViewCtl*>(body(Id::previewVC));
}

// A type exists only for exactly one selected file of a panel type. Preview heights are stored
// under this type, so with several files nothing is stored and the height is asked for without a
// type.
std::optional<qint64> QVHMetaInfoVC::currentContentType() const {
    if (_currentfiles.size() == 1 && isPanelDocType(docType)) return docType;
    return std::nullopt;
}

void QVHMetaInfoVC::preparePreview() {
    // The preview body does not exist yet, so the host's report handler returns early and this
    // first position is not written back as a user's height.
    metaInfoSplitView->setPosition(MetaInfoDefaults::getPreviewHeight(currentContentType()), false);
    addPreviewController(Id::previewVC);
    showItem(Id::previewVC, 0, stackPreview, -1);
}

void QVHMetaInfoVC::prepareStackViewDetails() {
    // All bodies are added before any is hidden; the second loop's count of 0 keeps them hidden
    // until a selection fills them.
    for (Id id : kDetailIds)
        addViewControllerForDetails(id);
    for (Id id : kDetailIds)
        showItem(id, 0, stackDetails, -1);
}

// Returns the existing body on a second call. A body is entered in vcs only after its header and
// page are in the stack, so a failed attempt leaves nothing for body() to find.
QVHMetaInfoBodyBaseVC* QVHMetaInfoVC::addPreviewController(StoryboardId identifier) {
    if (auto* existing = body(identifier)) return existing;
    QVHMetaInfoBodyBaseVC* made = bodyFactory()(identifier);
    if (!made) return nullptr;
    made->viewDidLoad();
    QVHMetaInfoStackItemContainer* container = made->stackItemContainer();
    if (!container) return nullptr;
    QPointer<QVHMetaInfoVC> self(this);
    container->header->disclose() = [self, container] {
        if (!self) return;
        // Either way the divider moves first and disclose() flips the state when it has arrived.
        // During a collapse the state is therefore still open, which lets collapsePreview() store
        // the height, and the page stays visible while it shrinks.
        if (container->state == DisclosureState::closed)
            self->expandPreview(container, true, {});
        else
            self->collapsePreview(container, true, [self, container] {
                if (self) self->disclose(container, false);
            });
    };
    auto* header = dynamic_cast<QVHMetaInfoHeaderPreviewVC*>(container->header);
    auto* thumbnail = qobject_cast<QVHInformationThumbnailViewCtl*>(made);
    if (header && thumbnail) {
        // The fit box has switched its buttons already; they show again what the preview does, also
        // when it has no page to fit.
        const auto zoom = [thumbnail, header](int by) {
            thumbnail->zoomImage(by);
            const bool page =
                thumbnail->showImageType == QVHInformationThumbnailViewCtl::ShowImageType::NormalImage;
            // With a page shown, exactly one of the two values is true: EqualWidthModel gives true
            // and false, otherwise false and true. Without a page both are false.
            header->updateZoomButtonState(page && thumbnail->EqualWidthModel,
                                          page && !thumbnail->EqualWidthModel);
        };
        header->handleZoomToFit = [zoom] { zoom(0); };
        header->handleZoomToFitWidth = [zoom] { zoom(1); };
        thumbnail->updateZoomButtonState = [header](std::optional<bool> a, std::optional<bool> b) {
            header->updateZoomButtonState(a, b);
        };
    }
    stackPreview->addArrangedSubview(container->header->viewController());
    stackPreview->addArrangedSubview(made);
    // The page fills the preview below its header.
    stackPreview->setFillingSubview(made);
    vcs[identifier] = made;
    return made;
}

// Like the preview's version, but a click here toggles the body directly with animation, because
// no divider has to move. The header is added just before its body, so the two stay adjacent in
// the stack.
QVHMetaInfoBodyBaseVC* QVHMetaInfoVC::addViewControllerForDetails(StoryboardId identifier) {
    if (auto* existing = body(identifier)) return existing;
    QVHMetaInfoBodyBaseVC* made = bodyFactory()(identifier);
    if (!made) return nullptr;
    made->viewDidLoad();
    QPointer<QVHMetaInfoVC> self(this);
    // Lets a body ask for a part of itself to be scrolled into view without knowing the scroll
    // view; it hands over a function that gives the rectangle in the stack's coordinates.
    made->makeVisible = [self](const std::function<QRect(QWidget*)>& rectOf) {
        if (self) self->makeVisible(rectOf);
    };
    QVHMetaInfoStackItemContainer* container = made->stackItemContainer();
    if (!container) return nullptr;
    container->header->disclose() = [self, container] {
        if (self) self->disclose(container, true);
    };
    stackDetails->addArrangedSubview(container->header->viewController());
    stackDetails->addArrangedSubview(made);
    vcs[identifier] = made;
    return made;
}

double QVHMetaInfoVC::openPreviewHeight() const {
    const double stored = MetaInfoDefaults::getPreviewHeight(currentContentType());
    auto* preview = body(Id::previewVC);
    auto* container = preview ? preview->stackItemContainer() : nullptr;
    const int header = container ? container->header->viewController()->height() : 0;
    // A stored height no larger than the header would open the preview with no page visible. With
    // a header of 30 and a stored 24 the minimum is used; with a stored 240 it is 240.
    return header >= stored ? MetaInfoDefaults::minPreviewHeight : stored;
}

void QVHMetaInfoVC::showItem(StoryboardId identifier, qint64 count, QVHMetaInfoStackView* in,
                             qint64 doctype) {
    QVHMetaInfoBodyBaseVC* made = body(identifier);
    if (!made || !in) return;
    QVHMetaInfoStackItemContainer* container = made->stackItemContainer();
    if (!container) return;
    QWidget* header = container->header->viewController();
    // Only the sign of the count matters. Hiding leaves docType and the container's state alone,
    // so hiding the sections of other types after showing one does not disturb its type.
    if (count <= 0) {
        in->setVisibilityPriority(header, 0);
        in->setVisibilityPriority(made, 0);
        return;
    }
    in->setVisibilityPriority(header, 1000);
    in->setVisibilityPriority(made, 1000);
    // Must come before the preview is placed: openPreviewHeight() and the storing of heights both
    // read docType through currentContentType().
    docType = doctype;

    // Sections start open. Only a stored integer 1 under the section's key closes one, and only
    // for panel types; a missing value or one of another type, such as a string, leaves it open.
    DisclosureState state = DisclosureState::open;
    if (isPanelDocType(doctype)) {
        const QVariant stored = ::qv::Defaults::standard()->value(made->headerSection());
        const bool isInteger = stored.typeId() == QMetaType::Int || stored.typeId() == QMetaType::LongLong;
        if (isInteger && stored.toLongLong() == 1) state = DisclosureState::closed;
    }
    // Set before the divider moves. If a closing preview were still marked open, collapsePreview()
    // would store the height of the previous selection under the new type.
    container->state = state;

    if (identifier == Id::previewVC) {
        if (state == DisclosureState::closed) {
            QPointer<QVHMetaInfoVC> self(this);
            collapsePreview(container, false, [self, container] {
                if (self) self->hide(container, false, self->docType);
            });
        } else {
            metaInfoSplitView->setPosition(openPreviewHeight(), false);
            show(container, false, docType);
        }
        return;
    }
    if (state == DisclosureState::closed)
        hide(container, false, docType);
    else
        show(container, false, docType);
}

// Shows the body and updates both the header and its floating copy. It does not change the
// container's state, which is left to the caller. A doctype of -1 means "keep the present
// docType".
void QVHMetaInfoVC::show(QVHMetaInfoStackItemContainer* container, bool animated, qint64 doctype) {
    container->body->show(animated);
    if (doctype != -1) docType = doctype;
    container->header->update(DisclosureState::open, docType);
    if (container->floatingHeader) container->floatingHeader->update(DisclosureState::open, docType);
}

void QVHMetaInfoVC::hide(QVHMetaInfoStackItemContainer* container, bool animated, qint64 doctype) {
    container->body->hide(animated);
    if (doctype != -1) docType = doctype;
    container->header->update(DisclosureState::closed, docType);
    if (container->floatingHeader) container->floatingHeader->update(DisclosureState::closed, docType);
}

// Toggles the section. The old state picks between show and hide, so it is flipped only after
// that, and the header is then updated from the new state.
void QVHMetaInfoVC::disclose(QVHMetaInfoStackItemContainer* container, bool animated) {
    if (container->state == DisclosureState::closed)
        show(container, animated, docType);
    else
        hide(container, animated, docType);
    container->state =
        container->state == DisclosureState::closed ? DisclosureState::open : DisclosureState::closed;
    container->header->update(container->state, docType);
}

// Stores the present height while the preview still counts as open, then shrinks the pane to its
// header. The state itself is not changed here; the caller does that in done or has done it
// before.
void QVHMetaInfoVC::collapsePreview(QVHMetaInfoStackItemContainer* container, bool animated,
                                    std::function<void()> done) {
    if (container->state == DisclosureState::open)
        if (const auto type = currentContentType())
            MetaInfoDefaults::setPreviewHeight(metaInfoSplitView->dividerPosition(), *type);
    const int header = container->header->viewController()->height();
    metaInfoSplitView->setPosition(header, animated, std::move(done));
}

// Opens the pane first and shows the page once the divider has arrived. Until then the state is
// closed, so the heights passed on the way are not stored.
void QVHMetaInfoVC::expandPreview(QVHMetaInfoStackItemContainer* container, bool animated,
                                  std::function<void()> done) {
    QPointer<QVHMetaInfoVC> self(this);
    auto toggle = [self, container, done] {
        if (!self) return;
        self->disclose(container, false);
        if (done) done();
    };
    if (animated) {
        metaInfoSplitView->setPosition(openPreviewHeight(), true, toggle);
    } else {
        metaInfoSplitView->setPosition(openPreviewHeight(), false);
        toggle();
    }
}

// ---- split-view rules --------------------------------------------------------------------------

namespace {
// The preview is closed: its pane keeps the header's height.
std::optional<int> closedPreviewHeader(const QVHMetaInfoVC& host) {
    QVHInformationThumbnailViewCtl* preview = host.previewVC();
    // No value means the preview is missing or open, and the ordinary minimums apply.
    if (!preview) return std::nullopt;
    QVHMetaInfoStackItemContainer* container = preview->stackItemContainer();
    if (!container || container->state != DisclosureState::closed) return std::nullopt;
    return container->header->viewController()->height();
}
} // namespace

// For a closed preview this and the upper limit both equal the header's height, so a drag snaps
// back. Animated positions pass unchanged, since they run between the closed and the open height.
double QVHMetaInfoVC::constrainMinCoordinate(double proposed, int dividerIndex) const {
    if (dividerIndex != 0 || metaInfoSplitView->isAnimating()) return proposed;
    if (const auto header = closedPreviewHeader(*this)) return *header;
    return MetaInfoDefaults::minPreviewHeight;
}

double QVHMetaInfoVC::constrainMaxCoordinate(double proposed, int dividerIndex) const {
    if (dividerIndex != 0 || metaInfoSplitView->isAnimating()) return proposed;
    if (const auto header = closedPreviewHeader(*this)) return *header;
    // The proposed value is the splitter's height without the handle, so subtracting
    // minDetailHeight leaves the details at least that much. Were it 200, a proposal of 600 would
    // give 400.
    return proposed - MetaInfoDefaults::minDetailHeight;
}

// After a resize the preview gives way so that the details keep minDetailHeight. Were that 200, a
// total of 401 with a handle of 1 would cut a preview of 300 down to 200. In a panel too short
// even for the details the preview gets 0.
void QVHMetaInfoVC::resizeSubviews() {
    if (metaInfoSplitView->count() != 2 || metaInfoSplitView->height() <= 0) return;
    const int total = metaInfoSplitView->height();
    const int thickness = metaInfoSplitView->handleWidth();
    int first = metaInfoSplitView->sizes().value(0);
    first = std::min(first, std::max(0, total - int(MetaInfoDefaults::minDetailHeight) - thickness));
    if (metaInfoSplitView->sizes().value(0) != first)
        metaInfoSplitView->setSizes({first, std::max(0, total - first - thickness)});
    splitViewDidResizeSubviews();
}

// Stores the height of an open preview for a single file of a panel type. Closed and animated
// heights are left out, or the next opening would start from the header's height or a point in
// between.
void QVHMetaInfoVC::splitViewDidResizeSubviews() {
    if (metaInfoSplitView->isAnimating()) return;
    QVHInformationThumbnailViewCtl* preview = previewVC();
    if (!preview || !preview->stackItemContainer()) return;
    if (preview->stackItemContainer()->state != DisclosureState::open) return;
    if (const auto type = currentContentType())
        MetaInfoDefaults::setPreviewHeight(metaInfoSplitView->dividerPosition(), *type);
}

// ---- the selection -----------------------------------------------------------------------------

void QVHMetaInfoVC::MetaViewDataUpdate(const QVariant& object) {
    // Dates still waiting for their report belong to the selection that is going.
    QVHMetaInfoDatePickerView::flushPendingReports();
    // An object of the wrong type is handled like an empty selection: the panel is emptied and
    // masked.
    const std::optional<QVariantList> files = contentArray(object);
    if (!files || files->isEmpty()) {
        _currentfiles.clear();
        _arrselIDs.clear();
        // A check still running would otherwise report on files that are no longer selected.
        searchablePDFCheck->cancel();
        if (auto* preview = previewVC()) preview->setFiles({});
        resetSubviewCtlFlag();
        layMask();
        for (Id id : {Id::previewVC, Id::baseInfoVC, Id::docInfoVC, Id::cardInfoVC, Id::receiptInfoVC,
                      Id::photoInfoVC, Id::TagInfoVC})
            showItem(id, 0, id == Id::previewVC ? stackPreview : stackDetails, -1);
    } else {
        enableView(this);
        // An edit still awaited takes the re-posted contents too: a success that kept the
        // modification date must not leave the pane waiting.
        if (!isSameMetaSelection(*files, _currentfiles) || editAwaited()) {
            // Stored before the panes are filled, because currentContentType() reads it while
            // showItem() places the preview.
            _currentfiles = *files;
            setMatainfoDatas(*files);
        }
    }
    QPointer<QVHMetaInfoVC> self(this);
    // The stack gets its new geometry only in a later layout pass, and the floating header is
    // placed by that geometry.
    QTimer::singleShot(0, this, [self] {
        if (self) self->reflectScrolled();
    });
}

QVHInformationBaseViewCtl* QVHMetaInfoVC::baseInfoVC() const {
    return qobject_cast<QVHInformationBaseViewCtl*>(body(Id::baseInfoVC));
}

QVHInformationDocViewCtl* QVHMetaInfoVC::docInfoVC() const {
    return qobject_cast<QVHInformationDocViewCtl*>(body(Id::docInfoVC));
}

QVHInformationReceiptViewCtl* QVHMetaInfoVC::receiptInfoVC() const {
    return qobject_cast<QVHInformationReceiptViewCtl*>(body(Id::receiptInfoVC));
}

QVHInformationCardViewCtl* QVHMetaInfoVC::cardInfoVC() const {
    return qobject_cast<QVHInformationCardViewCtl*>(body(Id::cardInfoVC));
}

QVHInformationPhotosViewCtl* QVHMetaInfoVC::photoInfoVC() const {
    return qobject_cast<QVHInformationPhotosViewCtl*>(body(Id::photoInfoVC));
}

// True if one of the five panes has an edit in progress. MetaViewDataUpdate() then refills the
// panel even from an unchanged selection.
bool QVHMetaInfoVC::editAwaited() const {
    if (auto* pane = baseInfoVC(); pane && pane->_dataDidEidt) return true;
    if (auto* pane = docInfoVC(); pane && pane->_dataDidEidt) return true;
    if (auto* pane = photoInfoVC(); pane && pane->_dataDidEidt) return true;
    if (auto* pane = receiptInfoVC(); pane && pane->_dataDidEidt) return true;
    if (auto* pane = cardInfoVC(); pane && pane->_dataDidEidt) return true;
    return false;
}

void QVHMetaInfoVC::resetSubviewCtlFlag() {
    if (auto* pane = baseInfoVC()) pane->reset();
    if (auto* pane = docInfoVC()) pane->reset();
    if (auto* pane = photoInfoVC()) pane->reset();
    if (auto* pane = receiptInfoVC()) pane->reset();
    if (auto* pane = cardInfoVC()) pane->reset();
}

// Called by the type panes through titleCellReload. The flag is cleared before the title cell is
// reloaded, the same order metainfoChangeFailed() needs.
void QVHMetaInfoVC::resetBasicInfoTitle() {
    if (auto* pane = baseInfoVC()) {
        pane->_dataDidEidt = false;
        pane->settitleeditCellReload();
    }
}

void QVHMetaInfoVC::metainfoChangeFailed() {
    // The document and photo panes share this base class and are handled in one loop; casting a
    // null pane stays null. Panes whose isViewdidshow is unset are skipped.
    for (QVHInformationMemoDateViewCtl* pane : {static_cast<QVHInformationMemoDateViewCtl*>(docInfoVC()),
                                                static_cast<QVHInformationMemoDateViewCtl*>(photoInfoVC())}) {
        if (!pane || !pane->isViewdidshow) continue;
        // Editable again before the rows are made again, or they come back read-only.
        pane->_dataDidEidt = false;
        pane->restoreStoredValues();
    }
    if (auto* pane = receiptInfoVC(); pane && pane->isViewdidshow) {
        pane->_dataDidEidt = false;
        pane->restoreStoredValues();
    }
    if (auto* pane = cardInfoVC(); pane && pane->isViewdidshow) {
        pane->_dataDidEidt = false;
        pane->restoreStoredValues();
    }
    // The panes that are still stand-ins show their stored values again.
    for (auto& [id, made] : vcs)
        if (auto* standIn = qobject_cast<QVHMetaInfoStandInBodyVC*>(made)) standIn->showStoredValues();
}

void QVHMetaInfoVC::SetBasicInformationData(const QVariantList& data, const QVHContentStatus& status) {
    const QVHBasicSectionData section = basicSectionData(data, status);
    QVHInformationBaseViewCtl* pane = baseInfoVC();
    if (data.isEmpty() || !pane) return;
    pane->IsOnlyContentbesel = section.onlyOne;
    // While the rows are made a single file counts as accessible, and the real value is put back
    // right after setdata(). For one file that cannot be accessed the flag is thus true during the
    // call and false afterwards.
    pane->_isfileCouldAccess = section.fileCouldAccess || section.onlyOne;
    pane->_arrObjectids = section.objectIds;
    pane->_arrtitlelist = section.titleCandidates;
    pane->_filemodle = section.filemodle;
    pane->_isOkDidDoctypeChange = section.doctypeChangeable;
    pane->setdata(section.rows, status, section.fileInfo);
    pane->_isfileCouldAccess = section.fileCouldAccess;
    if (section.checkSearchable && searchableCheck) searchableCheck(data);
    if (!section.passwordPaths.isEmpty()) {
        QPointer<QVHMetaInfoVC> self(this);
        // The password check answers later, so the pane is looked up again then and not kept from
        // this call.
        searchablePDFCheck->startPasswordCheck(section.passwordPaths, [self](const QVariant& detail) {
            if (!self) return;
            if (auto* pane = self->baseInfoVC()) pane->updatePasswordInfo(detail);
        });
    }
}

void QVHMetaInfoVC::setMemoDateData(QVHInformationMemoDateViewCtl* pane, MemoDateKind kind,
                                    const QVariantList& data, const QVHContentStatus& status) {
    // Shared by the document and photo panes, which differ only in kind. The title callback is set
    // even for empty data; the rows are then left as they are.
    if (!pane) return;
    QPointer<QVHMetaInfoVC> self(this);
    pane->titleCellReload = [self] {
        if (self) self->resetBasicInfoTitle();
    };
    if (data.isEmpty()) return;
    const QVHMemoDateSectionData section = memoDateSectionData(data, kind);
    pane->IsOnlyContentbesel = section.onlyOne;
    pane->_arrObjectids = section.objectIds;
    pane->setdata(section.rows, status, section.fileInfo);
}

void QVHMetaInfoVC::SetDocumentData(const QVariantList& data, const QVHContentStatus& status) {
    setMemoDateData(docInfoVC(), MemoDateKind::document, data, status);
}

void QVHMetaInfoVC::SetPhotosData(const QVariantList& data, const QVHContentStatus& status) {
    setMemoDateData(photoInfoVC(), MemoDateKind::photo, data, status);
}

void QVHMetaInfoVC::SetReceiptData(const QVariantList& data, const QVHContentStatus& status) {
    QVHInformationReceiptViewCtl* pane = receiptInfoVC();
    if (!pane) return;
    QPointer<QVHMetaInfoVC> self(this);
    pane->titleCellReload = [self] {
        if (self) self->resetBasicInfoTitle();
    };
    if (data.isEmpty()) return;
    QVHReceiptSectionSwitches switches = currentReceiptSwitches();
    // The first receipt selection takes the tax settings from the current switches. Later ones use
    // this copy, which only a preference change replaces, so the rows stay consistent with what
    // handleChangePreferenceCommon() last saw.
    if (!_taxSettingsArray) _taxSettingsArray = switches.taxSettings;
    switches.taxSettings = _taxSettingsArray;
    const QVHReceiptSectionData section = receiptSectionData(data, switches);
    pane->_isAEAdded = switches.extended;
    pane->IsOnlyContentbesel = section.onlyOne;
    // Written only with the extended switch on; otherwise the pane keeps the value it had.
    if (switches.extended) pane->_isInvoice = section.isInvoice;
    pane->_arrObjectids = section.objectIds;
    pane->setdata(section.rows, status, section.fileInfo);
}

void QVHMetaInfoVC::SetBusinessCardData(const QVariantList& data, const QVHContentStatus& status) {
    // The kana row setting is read anew for each selection, so a change takes effect the next time
    // cards are shown.
    const QVHCardSectionData section = cardSectionData(data, currentKanaRows());
    QVHInformationCardViewCtl* pane = cardInfoVC();
    if (!pane) return;
    QPointer<QVHMetaInfoVC> self(this);
    pane->titleCellReload = [self] {
        if (self) self->resetBasicInfoTitle();
    };
    if (data.isEmpty()) return;
    pane->IsOnlyContentbesel = section.onlyOne;
    pane->_arrObjectids = section.objectIds;
    pane->setdata(section.rows, status, section.fileInfo);
}

// Fills the whole panel for a selection. Old checks and flags go first, then the data is handed to
// the panes, and only then are sections made visible, so none appears with the previous contents.
// An empty list changes nothing; MetaViewDataUpdate() handles that case.
void QVHMetaInfoVC::setMatainfoDatas(const QVariantList& files) {
    if (files.isEmpty()) return;
    // A check of the contents shown before answers nothing.
    searchablePDFCheck->cancel();
    resetSubviewCtlFlag();
    const QVHMetaSelection selection = sortMetaSelection(files, getIsCondorEXRAdd());
    lastStatus = selection.status;
    for (auto& [id, made] : vcs) {
        if (auto* standIn = qobject_cast<QVHMetaInfoStandInBodyVC*>(made)) {
            standIn->files = files;
            standIn->showStoredValues();
        }
    }
    if (auto* preview = previewVC()) preview->setFiles(files);
    if (auto* tags = qobject_cast<QVHTagInfoViewCtl*>(body(Id::TagInfoVC))) tags->SetLabelsData(files);
    const qint64 total = files.size();
    const qint64 type = selection.type();
    // Above 0, the basic pane and the pane of that type get the contents of the type. Otherwise
    // only the basic pane is filled, with all files, and the type sections and tags are hidden.
    if (type > 0) {
        const QVariantList& ofType = selection.contentsOfType();
        SetBasicInformationData(ofType, selection.status);
        if (type == 1) SetDocumentData(ofType, selection.status);
        if (type == 2) SetPhotosData(ofType, selection.status);
        if (type == 3) SetBusinessCardData(ofType, selection.status);
        if (type == 4) SetReceiptData(ofType, selection.status);
        // Set after the data is in. The flag lets metainfoChangeFailed() restore a pane, and for
        // the basic pane it switches rebuildKeyViewChain() to the full chain.
        if (auto* pane = baseInfoVC()) pane->isViewdidshow = true;
        if (type == 1)
            if (auto* pane = docInfoVC()) pane->isViewdidshow = true;
        if (type == 2)
            if (auto* pane = photoInfoVC()) pane->isViewdidshow = true;
        if (type == 3)
            if (auto* pane = cardInfoVC()) pane->isViewdidshow = true;
        if (type == 4)
            if (auto* pane = receiptInfoVC()) pane->isViewdidshow = true;
        showItem(Id::previewVC, total, stackPreview, type);
        showItem(Id::baseInfoVC, total, stackDetails, type);
        // The fixed type is used only if the section has contents. For a selection of two cards
        // with no documents, this call hides the document section and leaves docType at 3, and the
        // next one shows the cards.
        showItem(Id::docInfoVC, selection.documents.size(), stackDetails, 1);
        showItem(Id::cardInfoVC, selection.cards.size(), stackDetails, 3);
        showItem(Id::receiptInfoVC, selection.receipts.size(), stackDetails, 4);
        showItem(Id::photoInfoVC, selection.photos.size(), stackDetails, 2);
        // The tag section needs only a yes or no, so it gets 1 instead of the number of files, and
        // 0 while isDataSync() holds.
        showItem(Id::TagInfoVC, isDataSync() ? 0 : 1, stackDetails, type);
    } else {
        SetBasicInformationData(files, selection.status);
        if (auto* pane = baseInfoVC()) pane->isViewdidshow = true;
        showItem(Id::previewVC, total, stackPreview, -1);
        showItem(Id::baseInfoVC, total, stackDetails, -1);
        for (Id id : {Id::docInfoVC, Id::cardInfoVC, Id::receiptInfoVC, Id::photoInfoVC, Id::TagInfoVC})
            showItem(id, 0, stackDetails, -1);
    }
}

namespace {
// Scrolls the details so that `rect` (in the stack's coordinates) is visible.
void scrollToVisible(QVHMetaInfoStackScrollView* scroll, const QRect& rect) {
    // Moves as little as possible. At offset 100 with 300 visible, a rect from 350 of height 100
    // ends at 450, so the offset becomes 150. One of height 400 is taller than the view, so its
    // top, 350, is used. The +1 is there because QRect::bottom() is the last row inside the rect.
    QScrollBar* bar = scroll->verticalScrollBar();
    const int top = bar->value();
    const int visible = scroll->viewport()->height();
    if (rect.top() < top)
        bar->setValue(rect.top());
    else if (rect.bottom() + 1 > top + visible)
        bar->setValue(std::min(rect.top(), rect.bottom() + 1 - visible));
}
} // namespace

void QVHMetaInfoVC::makeVisible(const std::function<QRect(QWidget*)>& rectOf) {
    if (!rectOf) return;
    scrollToVisible(detailsScrollView, rectOf(stackDetails));
}

void QVHMetaInfoVC::scrollDetailedStackviewToVisible(QWidget* view) {
    // mapTo() requires the stack to be an ancestor of the view, so other views are turned away
    // first.
    if (!view || !stackDetails->isAncestorOf(view)) return;
    const QRect rect(view->mapTo(stackDetails, QPoint(0, 0)), view->size());
    scrollToVisible(detailsScrollView, rect);
}

// ---- floating header ---------------------------------------------------------------------------

QList<QVHMetaInfoBodyBaseVC*> QVHMetaInfoVC::stackDetailsVCs() const {
    // Bodies that were not made are left out, so the list holds no null.
    QList<QVHMetaInfoBodyBaseVC*> bodies;
    for (Id id : kDetailIds)
        if (auto* made = body(id)) bodies << made;
    return bodies;
}

QVHMetaInfoBodyBaseVC*
QVHMetaInfoVC::vcContainsFloatingHeader(const QList<QVHMetaInfoBodyBaseVC*>& bodies) const {
    for (QVHMetaInfoBodyBaseVC* made : bodies) {
        QVHMetaInfoStackItemContainer* container = made->stackItemContainer();
        if (container && container->floatingHeader && container->floatingHeader->isFloating()) return made;
    }
    return nullptr;
}

// Detaches the floating copy without deleting it, so that it can be shown again later. The
// container must have a floating header.
void QVHMetaInfoVC::takeAway(QVHMetaInfoStackItemContainer* container) {
    QWidget* view = container->floatingHeader->viewController();
    view->hide();
    view->setParent(nullptr);
    container->floatingHeader->setFloating(false);
}

// Places the floating header for the present scroll offset: finds the section being scrolled
// through, takes down a copy that no longer fits, then puts up the new one. Safe to repeat; with
// nothing changed it does nothing.
void QVHMetaInfoVC::reflectScrolled() {
    const int y = detailsScrollView->verticalScrollBar()->value();
    QVHMetaInfoBodyBaseVC* shown = vcContainsFloatingHeader(stackDetailsVCs());

    auto removalCheck = [&] {
        if (!shown) return;
        QVHMetaInfoStackItemContainer* container = shown->stackItemContainer();
        if (!container || !container->floatingHeader) return;
        QWidget* header = container->header->viewController();
        const int f = container->floatingHeader->viewController()->height();
        const int bodyMaxY = shown->geometry().y() + shown->geometry().height();
        const int headerMaxY = header->geometry().y() + header->geometry().height();
        // The copy goes when its bottom edge passes the end of its section, or when the real
        // header is fully back in view. With a real header from 100 to 130 and a copy of 30, it
        // goes at offset 99.
        if (header->isHidden() || shown->isHidden() || y + f > bodyMaxY || y + f < headerMaxY)
            takeAway(container);
    };

    QVHMetaInfoBodyBaseVC* candidate = nullptr;
    for (QVHMetaInfoBodyBaseVC* made : stackDetailsVCs()) {
        QVHMetaInfoStackItemContainer* container = made->stackItemContainer();
        if (!container) continue;
        QWidget* header = container->header->viewController();
        if (header->isHidden() || made->isHidden()) continue;
        const int bodyMaxY = made->geometry().y() + made->geometry().height();
        // The header's top must be scrolled past and the body must still reach below a header's
        // height. With a header at 100 of height 30 and a body ending at 400, this holds for
        // offsets 101 to 369.
        if (y > header->geometry().y() && bodyMaxY > y + header->height()) {
            candidate = made;
            break;
        }
    }
    if (!candidate || !candidate->stackItemContainer()->floatingHeader) {
        removalCheck();
        return;
    }
    removalCheck();
    // The copy already up is the right one during most scrolling within a section, so it is not
    // added again.
    if (candidate == shown || candidate->isHidden()) return;
    QVHMetaInfoStackItemHeader* floating = candidate->stackItemContainer()->floatingHeader;
    detailsScrollView->addFloatingSubview(floating->viewController());
    floating->setFloating(true);
}

// Takes the copy down whatever the scroll offset; reflectScrolled() puts one up again if it is
// still needed.
void QVHMetaInfoVC::removeFloatingView() {
    QVHMetaInfoBodyBaseVC* shown = vcContainsFloatingHeader(stackDetailsVCs());
    if (!shown) return;
    QVHMetaInfoStackItemContainer* container = shown->stackItemContainer();
    if (container->floatingHeader->viewController()->parentWidget() &&
        container->floatingHeader->isFloating())
        takeAway(container);
}

// ---- keyboard chain ----------------------------------------------------------------------------

void QVHMetaInfoVC::modifyKeyViewChain() {
    // Many requests in one event-loop turn lead to a single rebuild. The flag is cleared before
    // the rebuild starts, so a request made during it is queued and not lost.
    if (chainQueued_) return;
    chainQueued_ = true;
    QPointer<QVHMetaInfoVC> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        self->chainQueued_ = false;
        self->rebuildKeyViewChain();
    });
}

namespace {
bool takesTab(const QWidget* widget) {
    // Strong and wheel focus include the Tab bit and count as well; click focus alone does not.
    return widget->focusPolicy() & Qt::TabFocus;
}
// A view and the views inside it that take Tab, in their present order.
QWidgetList tabViews(QWidget* view) {
    // The view itself comes first if it takes Tab. The focus chain is a ring, so the walk ends on
    // returning to the view; views outside it are passed over.
    QWidgetList views;
    if (!view) return views;
    if (takesTab(view)) views << view;
    // Cells made after the pane sit further on in the window's chain: the whole loop is walked.
    for (QWidget* next = view->nextInFocusChain(); next && next != view; next = next->nextInFocusChain())
        if (view->isAncestorOf(next) && takesTab(next)) views << next;
    return views;
}
} // namespace

void QVHMetaInfoVC::rebuildKeyViewChain() {
    ++chainRebuilds_;
    // The provider is optional; without it the chain simply ends inside the panel.
    QWidget* content = contentViewProvider ? contentViewProvider() : nullptr;
    // The view the chain leaves to must follow the panel, not contain it.
    if (content && (content == this || content->isAncestorOf(this))) content = nullptr;
    // The views in their order; each is put right after the one before.
    QWidgetList order;
    // Links neighbours from front to back: A, B, C gives A to B, then B to C, so an earlier link
    // is not undone by a later one. Pairs in different windows are skipped because Qt cannot order
    // them, as are repeated entries. The list must hold no null, since each entry is dereferenced.
    auto link = [&] {
        for (qsizetype i = 0; i + 1 < order.size(); ++i)
            if (order[i] != order[i + 1] && order[i]->window() == order[i + 1]->window())
                QWidget::setTabOrder(order[i], order[i + 1]);
    };
    QVHInformationBaseViewCtl* base = baseInfoVC();
    // Until the basic pane has been filled the other sections are hidden, so the chain holds only
    // that pane and the content view.
    if (base && !base->isViewdidshow) {
        order = tabViews(base);
        if (content && !order.isEmpty()) order << content;
        link();
        return;
    }
    if (auto* preview = previewVC()) order << tabViews(preview) << detailsScrollView;
    for (Id id :
         {Id::baseInfoVC, Id::docInfoVC, Id::cardInfoVC, Id::photoInfoVC, Id::receiptInfoVC, Id::TagInfoVC}) {
        QVHMetaInfoBodyBaseVC* made = body(id);
        QVHMetaInfoStackItemContainer* container = made ? made->stackItemContainer() : nullptr;
        if (!container) continue;
        QWidget* button = container->header->discloseButton();
        // The floating copy stands in for the header scrolled out of view, so Tab has to reach its
        // button instead of the hidden one.
        if (container->floatingHeader && container->floatingHeader->isFloating())
            button = container->floatingHeader->discloseButton();
        order << container->header->viewController() << button << tabViews(made);
    }
    // The content view ends the chain only if the tag body, the last section, exists.
    if (body(Id::TagInfoVC) && content) order << content;
    link();
}

} // namespace qv::dazu
