/*
 * Runs the sheet in which the user picks and orders the items of a file name and types its format.
 * State enters through updateOnMain, which stores the display object, document type and detail;
 * viewRefresh then fills both lists and the format field from them. Arrow buttons and drags change
 * tableUsedTitleList and tableUseableTitleList, redraw through reload and end in
 * typFNUseItemChange, while typing goes to controlTextDidChange; both paths edit a copy and
 * dispatch it as an action. The remembered rows carry the selection across redraws, with -1 for an
 * empty list. buildWindow must run before the view can be filled, and a display object must arrive
 * before code that reads qvDisplayObject.
 */
#include "qv/profiles/detail/FileNameOptionWndController.h"

#include "qv/profiles/ControlSetting.h"
#include "qv/profiles/FormatterValidator.h"
#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/TextFormatters.h"
#include "qv/profiles/detail/DetailActions.h"
#include "qv/profiles/settingform/FormAlerts.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "dazu/common/QVErrorDefine.h"
#include "dazu/common/UI/QVButtons.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace qv::profiles {

namespace {
using T = DetailProfileActionTypes;

QString text(const char* key) {
    return localizedString(QString::fromLatin1(key));
}

// Gives the topmost selected row, or -1 when nothing is selected. Callers use the -1 to tell a
// cleared selection from a new one.
int selectedRow(const QListWidget* table) {
    const QModelIndexList rows = table->selectionModel()->selectedIndexes();
    int row = -1;
    for (const QModelIndex& i : rows)
        if (row < 0 || i.row() < row) row = i.row();
    return row;
}

// The arrow of a move button, pointing left or right.
QImage arrowImage(bool left) {
    QImage image(QSize(16, 16), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it has to be cleared before the arrow is drawn
    // over it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 90, 90));
    const QPolygonF head = left ? QPolygonF{{11, 3}, {11, 13}, {4, 8}} : QPolygonF{{5, 3}, {5, 13}, {12, 8}};
    p.drawPolygon(head);
    return image;
}

// The name decides the direction: "icn_cursor_L" draws a left arrow and other names a right one.
// It is also kept as the imageName property, so the button still tells which arrow it shows.
void setArrow(qv::dazu::QVIconButton* button, const char* name) {
    const bool left = QLatin1String(name) == QLatin1String("icn_cursor_L");
    button->setProperty("imageName", QString::fromLatin1(name));
    button->image = arrowImage(left);
    button->setIconSize(QSize(16, 16));
    button->update();
}

void fill(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    // Without this flag Qt does not paint the palette's Window colour behind a child widget.
    w->setAutoFillBackground(true);
}

// A list of the window: the used one is the only drag source and drop target, and takes drops of
// its own rows only.
class ItemList : public QListWidget {
public:
    ItemList(QWidget* parent, FileNameOptionWndController* owner, bool used)
        : QListWidget(parent), owner_(owner) {
        setSelectionMode(QAbstractItemView::SingleSelection);
        if (used) {
            setDragEnabled(true);
            setAcceptDrops(true);
            viewport()->setAcceptDrops(true);
            setDropIndicatorShown(true);
            setDragDropMode(QAbstractItemView::DragDrop);
        } else {
            setDragDropMode(QAbstractItemView::NoDragDrop);
        }
    }

    // The row a drop at `pos` goes before: between rows, the nearer boundary.
    int dropRow(const QPoint& pos) const {
        // Positions in the upper half of a row give that row, the rest give the next one. With row
        // 2 covering y 40 to 59 the centre is 49, so y 45 gives 2 and y 52 gives 3. A point on no
        // row counts as the end of the list.
        const QModelIndex i = indexAt(pos);
        if (!i.isValid()) return count();
        const QRect r = visualRect(i);
        return pos.y() < r.center().y() ? i.row() : i.row() + 1;
    }

protected:
    // Replaces the base version, which would itself delete the selected rows after a move; here
    // acceptDrop has already reordered the list, so the result of exec is not needed. A null from
    // writeRows means that this list may not be dragged from. QDrag takes ownership of the mime
    // data.
    void startDrag(Qt::DropActions) override {
        QMimeData* data = owner_->writeRows(this);
        if (!data) return;
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        drag->exec(Qt::MoveAction);
    }
    // Only the data format is tested on entry. Whether the position is allowed is decided again on
    // each move, since it changes with the pointer.
    void dragEnterEvent(QDragEnterEvent* e) override {
        if (e->mimeData()->hasFormat(QLatin1String(FileNameOptionWndController::kRowMimeType)))
            e->acceptProposedAction();
        else
            e->ignore();
    }
    void dragMoveEvent(QDragMoveEvent* e) override {
        if (e->mimeData()->hasFormat(QLatin1String(FileNameOptionWndController::kRowMimeType)) &&
            owner_->validateDrop(this, dropRow(e->position().toPoint()))) {
            e->setDropAction(Qt::MoveAction);
            e->accept();
        } else {
            e->ignore();
        }
    }
    // The position is validated once more because acceptDrop itself does not refuse a drop that
    // leaves the order unchanged.
    void dropEvent(QDropEvent* e) override {
        const int row = dropRow(e->position().toPoint());
        if (owner_->validateDrop(this, row) && owner_->acceptDrop(this, e->mimeData(), row)) {
            e->setDropAction(Qt::MoveAction);
            e->accept();
        } else {
            e->ignore();
        }
    }

private:
    // Not owned. The list calls back into the controller for each drag decision and keeps no drag
    // state itself.
    FileNameOptionWndController* owner_;
};

// A missing key or a value of another type yields an empty list, so callers need not test for
// either.
QList<UIInfo> listOf(const QVariantMap& items, const char* key) {
    const QVariant v = items.value(QString::fromLatin1(key));
    return v.canConvert<QList<UIInfo>>() ? v.value<QList<UIInfo>>() : QList<UIInfo>();
}
// The stable sort keeps items with equal identifiers in the order they had.
void sortByIdentifier(QList<UIInfo>& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const UIInfo& a, const UIInfo& b) { return a.identifier < b.identifier; });
}
// Compares simpleTitle, the key that stays the same when tableListLoadData changes the displayed
// title. An item without one matches nothing.
bool isOneOf(const UIInfo& item, std::initializer_list<const char*> keys) {
    if (!item.simpleTitle) return false;
    for (const char* k : keys)
        if (*item.simpleTitle == QLatin1String(k)) return true;
    return false;
}
} // namespace

FileNameOptionWndController::FileNameOptionWndController(QObject* parent)
    : QVDetailSheetWndController(QStringLiteral("FileNameOptionWndController"), 4, parent) {
    // Held as a callable, so the device is asked at each use and not fixed at construction. Only a
    // result of exactly 1 counts as AE.
    deviceIsAE = [] { return QVProfileCommon::getDeviceIsAE(QVProfileCommon::currentState()) == 1; };
}

FileNameOptionWndController::~FileNameOptionWndController() {
    // Pairs with the registration at the end of buildWindow; the observer list must not keep a
    // pointer to a destroyed controller.
    qv::appkit::removeObserverForThemeChange(this);
}

// Built once on first use, so the returned reference stays valid. viewRefresh passes these marks
// to the formatter as the characters allowed besides the item names.
const QStringList& FileNameOptionWndController::marks() {
    static const QStringList m{QStringLiteral("%"), QStringLiteral("_"), QStringLiteral("-"),
                               QStringLiteral("&"), QStringLiteral("{"), QStringLiteral("}")};
    return m;
}

QString FileNameOptionWndController::fileNameTitle() const {
    return QVControlSetting::getFileNameTitle(*qvDisplayObject);
}

// Creates the widgets, lays them out and connects them. Texts that depend on the profile or
// document type are left empty here and set by viewRefresh.
void FileNameOptionWndController::buildWindow(QWidget* w) {
    const auto label = [](QWidget* parent, const char* name, const char* key) {
        auto* l = new QLabel(key ? text(key) : QString(), parent);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    bodyView = new QFrame(w);
    bodyView->setObjectName(QStringLiteral("bodyView"));
    txtTitleUse = label(bodyView, "txtTitleUse", nullptr);
    txtTitleUse->setWordWrap(true);
    labelUseTitle = label(bodyView, "labelUseTitle", "IDS_TITLE_FILENAME_USETITLE");
    labelUseableTitle = label(bodyView, "labelUseableTitle", "IDS_TITLE_FILENAME_USEABLETITLE");
    tableUseTitle = new ItemList(bodyView, this, true);
    tableUseTitle->setObjectName(QStringLiteral("tableUseTitle"));
    tableUseableTitle = new ItemList(bodyView, this, false);
    tableUseableTitle->setObjectName(QStringLiteral("tableUseableTitle"));
    for (QListWidget* t : {tableUseTitle, tableUseableTitle})
        t->setFixedSize(190, 190);
    const auto arrowBox = [&](const char* boxName, const char* buttonName, qv::dazu::QVIconButton*& button) {
        auto* box = new QFrame(bodyView);
        box->setObjectName(QString::fromLatin1(boxName));
        box->setFrameShape(QFrame::StyledPanel);
        box->setFixedSize(34, 30);
        button = new qv::dazu::QVIconButton(box);
        button->setObjectName(QString::fromLatin1(buttonName));
        button->setFixedSize(28, 24);
        button->move(3, 3);
        // updateArrowButtons casts this effect to QGraphicsOpacityEffect without a check, so a
        // button made here must keep an effect of that type.
        button->setGraphicsEffect(new QGraphicsOpacityEffect(button));
        return box;
    };
    boxLeft = arrowBox("boxLeft", "btnLeft", btnLeft);
    boxRight = arrowBox("boxRight", "btnRight", btnRight);
    // In the mirrored layout the list of used items stands on the right, so the arrow images are
    // swapped. The actions are not: btnLeft still moves an item into the used list.
    const bool arabic = isArabicY();
    setArrow(btnLeft, arabic ? "icn_cursor_R" : "icn_cursor_L");
    setArrow(btnRight, arabic ? "icn_cursor_L" : "icn_cursor_R");
    labelTitle = label(bodyView, "labelTitle", nullptr);
    txtTitle = new QLineEdit(bodyView);
    txtTitle->setObjectName(QStringLiteral("txtTitle"));
    txtCustomize = label(bodyView, "txtCustomize", "IDS_TITLE_FILENAME_FORMATCUSTOMIZE");
    txtCustomize->setWordWrap(true);
    labelMark = label(bodyView, "labelMark", "IDS_TITLE_FILENAME_MARK");
    txtMark = label(bodyView, "txtMark", nullptr);
    // The marks as the string table spells them, or as they are.
    const QString markList = text("% _ - & { }");
    txtMark->setText(markList.isEmpty() ? QStringLiteral("% _ - & { }") : markList);
    makeOkCancelButtons(w, btnOK, btnCancel);

    auto* arrows = new QVBoxLayout;
    arrows->addStretch();
    arrows->addWidget(boxLeft);
    arrows->addWidget(boxRight);
    arrows->addStretch();
    auto* lists = new QGridLayout;
    lists->addWidget(labelUseTitle, 0, 0);
    lists->addWidget(labelUseableTitle, 0, 2);
    lists->addWidget(tableUseTitle, 1, 0);
    lists->addLayout(arrows, 1, 1);
    lists->addWidget(tableUseableTitle, 1, 2);
    auto* markRow = new QHBoxLayout;
    markRow->addWidget(labelMark);
    markRow->addWidget(txtMark);
    markRow->addStretch();
    auto* body = new QVBoxLayout(bodyView);
    body->addWidget(txtTitleUse);
    body->addLayout(lists);
    body->addSpacing(6);
    body->addWidget(labelTitle);
    body->addWidget(txtTitle);
    body->addWidget(txtCustomize);
    body->addLayout(markRow);
    body->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnOK);
    auto* column = new QVBoxLayout(w);
    column->addWidget(bodyView);
    column->addLayout(buttons);
    w->setFixedSize(480, 470);
    // For right-to-left content Qt reads AlignRight as the left edge. AlignAbsolute switches that
    // mirroring off, so Arabic and Latin texts end up at the same edge.
    if (arabic) {
        w->setLayoutDirection(Qt::RightToLeft);
        // Left-to-right texts start at the right edge too.
        for (QLabel* l : {txtTitleUse, labelUseTitle, labelUseableTitle, labelTitle, txtCustomize, labelMark})
            l->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    }
    QWidget::setTabOrder(tableUseTitle, btnLeft);
    QWidget::setTabOrder(btnLeft, btnRight);
    QWidget::setTabOrder(btnRight, tableUseableTitle);
    QWidget::setTabOrder(tableUseableTitle, txtTitle);
    QWidget::setTabOrder(txtTitle, btnCancel);
    QWidget::setTabOrder(btnCancel, btnOK);
    qv::appkit::setEscKeyEquivalent(btnCancel);

    for (QListWidget* t : {tableUseTitle, tableUseableTitle})
        connect(t, &QListWidget::itemSelectionChanged, this, [this, t] { rowSelected(t); });
    // textEdited fires for user input only, unlike textChanged. The setText call in viewRefresh
    // therefore does not dispatch a change of its own, which would feed the state back into
    // itself.
    connect(txtTitle, &QLineEdit::textEdited, this, [this] { controlTextDidChange(); });
    connect(btnLeft, &QAbstractButton::clicked, this, [this] { leftMoveAction(); });
    connect(btnRight, &QAbstractButton::clicked, this, [this] { rightMoveAction(); });
    connect(btnOK, &QAbstractButton::clicked, this, [this] { okAction(); });
    connect(btnCancel, &QAbstractButton::clicked, this, [this] { cancelAction(); });
    // The observer reports later changes only, so the current theme has to be applied once by
    // hand.
    doThemeChange();
    qv::appkit::addObserverForThemeChange(this);
    updateArrowButtons();
}

void FileNameOptionWndController::doThemeChange() {
    QWidget* w = window();
    // The theme may change while no window is built, and then there is nothing to colour.
    if (!w || !bodyView) return;
    const bool dark = qv::appkit::isDarkModeOC();
    fill(w, dark ? qv::dazu::grey(68) : qv::dazu::grey(241));
    fill(bodyView, dark ? QColor(30, 32, 34) : QColor(Qt::white));
}

void FileNameOptionWndController::prepareShowWindow(const QVariant&) {
    if (!window()) return;
    // Deferred to the next pass of the event loop. Setting isFirstLoad there makes the following
    // viewRefresh select the first row of each list instead of the remembered one.
    QTimer::singleShot(0, this, [this] {
        if (btnOK) btnOK->setFocus();
        isFirstLoad = true;
    });
}

// True only when both callables are set and both agree; an unset docTypePopUpHidden gives the
// ordinary layout.
bool FileNameOptionWndController::aeReceiptLayout() const {
    return deviceIsAE && deviceIsAE() && docTypePopUpHidden && docTypePopUpHidden();
}

// For these two destination kinds viewRefresh makes the format field read-only, hides the marks
// and drops some items from the lists.
bool FileNameOptionWndController::cloudProfile() const {
    const QVDestination kind = NSProfileMethods::distinguishProfileType(*qvDisplayObject);
    return kind == QVDestination::Destination_Service || kind == QVDestination::Destination_QVCloud;
}

void FileNameOptionWndController::updateOnMain(const QVariant&, const QVariant& newValue) {
    // States of another type, for another sheet or without a display object are ignored, so the
    // window keeps what it shows.
    if (newValue.userType() != qMetaTypeId<DetailProfileState>()) return;
    const auto s = newValue.value<DetailProfileState>();
    if (s.sheetWndID != sheetNumber() || !s.displayObject) return;
    const auto detail = findDetail(s.displayObject->DocDetails, QString::number(s.docType));
    // The document type and object are taken over even when no matching detail is found; in that
    // case the view is not refreshed. All three members must be set before viewRefresh, which
    // reads them.
    nDocType = s.docType;
    qvDisplayObject = s.displayObject;
    if (!detail) return;
    qvDisplayModeDetail = detail;
    viewRefresh();
}

// Returns a copy in which only the title of the ReceiptDate item is changed. The AE wording needs
// both the AE layout and a destination value of 0 or 4; otherwise the plain wording is written
// back, so a title stored earlier with the other wording is corrected as well.
QList<UIInfo> FileNameOptionWndController::tableListLoadData(const QList<UIInfo>* infoValues) const {
    if (!infoValues) return {};
    const qint64 d = qvDisplayObject->Destination->value;
    const bool ae = aeReceiptLayout() && (d == 0 || d == 4);
    QList<UIInfo> out = *infoValues;
    for (UIInfo& item : out)
        if (isOneOf(item, {"ReceiptDate"}))
            item.title = text(ae ? "IDS_RECEIPT_RECEIPTDATE_AE" : "IDS_RECEIPT_RECEIPTDATE");
    return out;
}

void FileNameOptionWndController::viewRefresh() {
    if (!bodyView) return;
    const QString title = fileNameTitle();
    window()->setWindowTitle(qv::dazu::formatWithArguments(text("IDS_TITLE_TITLEOPT_WND"), {title}));
    txtTitleUse->setText(qv::dazu::formatWithArguments(text("IDS_TITLE_FILENAME_TITLEPROJECT"), {title}));
    // The format heading names no title in the string table.
    labelTitle->setText(text("IDS_TITLE_TYPFNCUSTOMFORMAT"));

    const QVDisplayModeDetail& m = *qvDisplayModeDetail;
    // Content that is not a map ends the refresh here: window title and headings are already
    // updated, while the lists and the format field stay as they were.
    const auto* items = m.TypFNUseItem ? std::get_if<QVariantMap>(&m.TypFNUseItem->content) : nullptr;
    if (!items) return;
    const bool cloud = cloudProfile();
    const bool ae = aeReceiptLayout();
    tableUsedTitleList.clear();
    tableUseableTitleList.clear();
    if (nDocType == 3) {
        const QList<UIInfo> used = listOf(*items, "ReceiptUsedItems");
        QList<UIInfo> useable = listOf(*items, "ReceiptUseableItems");
        // The item is taken out of the displayed list only. typFNUseItemChange finds it again in
        // the stored lists and keeps it.
        if (cloud) {
            const auto at = std::find_if(useable.begin(), useable.end(),
                                         [](const UIInfo& i) { return isOneOf(i, {"ScanDate"}); });
            if (at != useable.end()) useable.erase(at);
        }
        tableUsedTitleList = tableListLoadData(&used);
        tableUseableTitleList = tableListLoadData(&useable);
        // These three items appear only for a non-cloud profile in the AE layout. The filter runs
        // on both lists, so a stored used item can be hidden too.
        if (cloud || !ae) {
            const auto hidden = [](const UIInfo& i) { return isOneOf(i, {"RefNO", "Terms", "DueDate"}); };
            tableUsedTitleList.removeIf(hidden);
            tableUseableTitleList.removeIf(hidden);
        }
    } else if (nDocType == 2) {
        const QList<UIInfo> used = listOf(*items, "BCardUsedItems");
        const QList<UIInfo> useable = listOf(*items, "BCardUseableItems");
        tableUsedTitleList = tableListLoadData(&used);
        tableUseableTitleList = tableListLoadData(&useable);
    }
    // The lists must be final before this point, because reload corrects the remembered rows
    // against their length.
    reload(tableUseTitle, tableUsedTitleList, useTitleSelectRow);
    reload(tableUseableTitle, tableUseableTitleList, useableTitleSelectRow);
    if (isFirstLoad) {
        tableViewItemIsSelect();
        isFirstLoad = false;
    }

    QString format = m.TypFNCustomFormat ? m.TypFNCustomFormat->strValue.value_or(QString()) : QString();
    // The format is plain text that contains item titles, so the receipt date title in it has to
    // follow the wording of the layout. With the AE layout the plain title is replaced by the AE
    // one, otherwise the reverse. Only the text for the field changes here; the stored format is
    // left alone.
    if (!cloud) {
        const QString plain = text("IDS_RECEIPT_RECEIPTDATE"), variant = text("IDS_RECEIPT_RECEIPTDATE_AE");
        const QString& from = ae ? plain : variant;
        const QString& to = ae ? variant : plain;
        if (!from.isEmpty() && from != to && format.contains(from)) format.replace(from, to);
    }
    // setText moves the cursor to the end. Skipping it when nothing differs keeps the cursor in
    // place when a refresh follows the user's own typing.
    if (txtTitle->text() != format) txtTitle->setText(format);

    // Rebuilt on each refresh because the names allowed in the format are the titles of the items
    // now in use.
    auto formatter = std::make_shared<QVNameTextFormatter>();
    formatter->allowCharacter = marks();
    for (const UIInfo& i : tableUsedTitleList)
        if (i.title) formatter->allowNames.append(*i.title);
    // The old formatter goes first, so that it cannot take the new one off the field.
    formatter_.reset();
    txtTitle->setValidator(nullptr);
    formatter_ = std::make_unique<FormatterValidator>(txtTitle, formatter);

    updateArrowButtons();
    txtTitle->setReadOnly(cloud);
    labelMark->setHidden(cloud);
    txtMark->setHidden(cloud);
}

// Redraws one list and restores its selection. A remembered row that no longer exists becomes the
// last one: with row 3 remembered and three rows left, row 2 is selected. An empty list sets it to
// -1, which updateArrowButtons reads as nothing to move.
void FileNameOptionWndController::reload(QListWidget* table, const QList<UIInfo>& list, int& rememberedRow) {
    // Clearing and refilling emit selection changes. The flag keeps rowSelected from acting on
    // them while the table is half filled and overwriting the remembered row.
    reloading_ = true;
    table->clear();
    for (const UIInfo& i : list)
        table->addItem(i.title.value_or(QString()));
    const int n = table->count();
    if (n > 0) {
        const int row = rememberedRow < 0 || rememberedRow >= n ? n - 1 : rememberedRow;
        table->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        rememberedRow = row;
    } else {
        rememberedRow = -1;
    }
    reloading_ = false;
}

void FileNameOptionWndController::rowSelected(QListWidget* table) {
    if (reloading_) return;
    int& remembered = table == tableUseTitle ? useTitleSelectRow : useableTitleSelectRow;
    const int row = selectedRow(table);
    if (row >= 0) {
        remembered = row;
        updateArrowButtons();
        return;
    }
    // A list with rows never stays without a selection.
    const int n = table->count();
    if (n == 0) return;
    const int again = remembered < 0 || remembered >= n ? n - 1 : remembered;
    // This emits the selection signal again. The nested call finds a selected row, stores it and
    // updates the buttons, so the recursion ends there.
    table->setCurrentRow(again, QItemSelectionModel::ClearAndSelect);
}

// An empty list is skipped, so its remembered row stays at the -1 that reload gave it.
void FileNameOptionWndController::tableViewItemIsSelect() {
    if (!tableUsedTitleList.isEmpty()) {
        useTitleSelectRow = 0;
        tableUseTitle->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    }
    if (!tableUseableTitleList.isEmpty()) {
        useableTitleSelectRow = 0;
        tableUseableTitle->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    }
    updateArrowButtons();
}

// The right button moves items out of the used list, so it depends on that list's row; the left
// button depends on the other. Returns at once if the buttons have not been built.
void FileNameOptionWndController::updateArrowButtons() {
    if (!btnLeft) return;
    const auto set = [](qv::dazu::QVIconButton* b, QFrame* box, bool on) {
        b->setEnabled(on);
        static_cast<QGraphicsOpacityEffect*>(b->graphicsEffect())->setOpacity(on ? 1.0 : 0.65);
        box->setHidden(!on);
    };
    set(btnRight, boxRight, useTitleSelectRow != -1);
    set(btnLeft, boxLeft, useableTitleSelectRow != -1);
}

// Appends the selected available item to the end of the used list. Focus goes to the used list
// when the last available item leaves, since the other table will then be empty.
void FileNameOptionWndController::leftMoveAction() {
    if (useableTitleSelectRow < 0 || useableTitleSelectRow >= tableUseableTitleList.size()) return;
    (tableUseableTitleList.size() < 2 ? tableUseTitle : tableUseableTitle)->setFocus();
    tableUsedTitleList.append(tableUseableTitleList.takeAt(useableTitleSelectRow));
    reload(tableUseTitle, tableUsedTitleList, useTitleSelectRow);
    reload(tableUseableTitle, tableUseableTitleList, useableTitleSelectRow);
    updateArrowButtons();
    typFNUseItemchangeType = 0;
    typFNUseItemChange();
}

void FileNameOptionWndController::rightMoveAction() {
    // The remembered row is checked against the list because takeAt needs a valid index.
    if (useTitleSelectRow < 0 || useTitleSelectRow >= tableUsedTitleList.size()) return;
    if (tableUsedTitleList.size() == 1) {
        // A file name keeps at least one item.
        showItemAlert(qint64(QVUIErrorCode::typeTitleItemOnlyOne));
        return;
    }
    tableUseTitle->setFocus();
    // The snapshot has to be taken before the item is removed, as it is sent with the action as
    // the previous order.
    typFNUsedItemOld = tableUsedTitleList;
    tableUseableTitleList.append(tableUsedTitleList.takeAt(useTitleSelectRow));
    reload(tableUseTitle, tableUsedTitleList, useTitleSelectRow);
    reload(tableUseableTitle, tableUseableTitleList, useableTitleSelectRow);
    updateArrowButtons();
    typFNUseItemchangeType = 1;
    typFNUseItemChange();
}

// Starts a drag by noting the row in tmpSelectRow, which validateDrop and acceptDrop read later,
// and by writing the same number into the mime data. Only the used list gives data. The caller
// owns the result.
QMimeData* FileNameOptionWndController::writeRows(QListWidget* table) {
    if (table != tableUseTitle) return nullptr;
    const int row = selectedRow(table);
    if (row >= 0) tmpSelectRow = row;
    table->clearSelection();
    if (tmpSelectRow >= 0 && tmpSelectRow < table->count())
        table->setCurrentRow(tmpSelectRow, QItemSelectionModel::ClearAndSelect);
    auto* data = new QMimeData;
    data->setData(QLatin1String(kRowMimeType), QByteArray::number(tmpSelectRow));
    return data;
}

// The gaps just before and just after the dragged row would leave the order unchanged. With row 2
// being dragged, drops before row 2 and before row 3 are refused.
bool FileNameOptionWndController::validateDrop(QListWidget* table, int row) const {
    return table == tableUseTitle && row != tmpSelectRow && row != tmpSelectRow + 1;
}

bool FileNameOptionWndController::acceptDrop(QListWidget* table, const QMimeData* data, int row) {
    // The mime data is checked in full before the list is touched, so a refused drop changes
    // nothing.
    if (table != tableUseTitle || !data || !data->hasFormat(QLatin1String(kRowMimeType))) return false;
    bool ok = false;
    const int from = QString::fromLatin1(data->data(QLatin1String(kRowMimeType))).toInt(&ok);
    if (!ok || from < 0 || from >= tableUsedTitleList.size()) return false;
    typFNUsedItemOld = tableUsedTitleList;
    const UIInfo moved = tableUsedTitleList.takeAt(from);
    // The target was counted with the dragged row still in place, so a move downwards is one less
    // after takeAt. In A B C D, dragging B (row 1) to before D (row 3) gives index 2 and the order
    // A C B D. Dragging D to before B keeps index 1 and gives A D B C.
    const int at =
        std::clamp(row != 0 && row >= tmpSelectRow ? row - 1 : row, 0, int(tableUsedTitleList.size()));
    tableUsedTitleList.insert(at, moved);
    // Set before reload, which selects this row, so the selection follows the moved item.
    useTitleSelectRow = at;
    reload(tableUseTitle, tableUsedTitleList, useTitleSelectRow);
    typFNUseItemchangeType = 2;
    typFNUseItemChange();
    // The selection rule selects the moved row again.
    table->clearSelection();
    return true;
}

// Last step of each list change: it renumbers the items, writes both lists into a copy of the
// display object and dispatches that. Used items get their position counted from 1, and available
// ones get 0. typFNUseItemchangeType must already be set: 0 for an item added, 1 for one removed,
// 2 for a reorder.
void FileNameOptionWndController::typFNUseItemChange() {
    for (qsizetype i = 0; i < tableUsedTitleList.size(); ++i)
        tableUsedTitleList[i].value = i + 1;
    for (UIInfo& i : tableUseableTitleList)
        i.value = 0;
    sortByIdentifier(tableUseableTitleList);
    QVariantMap dictionary;
    const QSharedPointer<QVDisplayObject> edited = qvDisplayObject->copy();
    const auto detail = findDetail(edited->DocDetails, QString::number(nDocType));
    if (!detail || !detail->TypFNUseItem) return;
    if (nDocType == 2) {
        dictionary.insert(QStringLiteral("BCardUsedItems"), QVariant::fromValue(tableUsedTitleList));
        dictionary.insert(QStringLiteral("BCardUseableItems"), QVariant::fromValue(tableUseableTitleList));
    } else if (nDocType == 3) {
        dictionary.insert(QStringLiteral("ReceiptUsedItems"), QVariant::fromValue(tableUsedTitleList));
        const auto* current = std::get_if<QVariantMap>(&detail->TypFNUseItem->content);
        if (current && current->contains(QStringLiteral("ReceiptUsedItems")) &&
            current->contains(QStringLiteral("ReceiptUseableItems"))) {
            // Items the window does not show stay stored as available, unused.
            const auto shown = [this](const UIInfo& item) {
                const auto same = [&](const UIInfo& i) { return i.simpleTitle == item.simpleTitle; };
                return std::any_of(tableUsedTitleList.begin(), tableUsedTitleList.end(), same) ||
                       std::any_of(tableUseableTitleList.begin(), tableUseableTitleList.end(), same);
            };
            // Hidden items are added to this separate list only, so they are stored without
            // entering tableUseableTitleList. For example, a ScanDate hidden for a cloud profile
            // is appended with value 0.
            QList<UIInfo> useable = tableUseableTitleList;
            for (const char* key : {"ReceiptUsedItems", "ReceiptUseableItems"})
                for (UIInfo item : listOf(*current, key)) {
                    if (shown(item)) continue;
                    item.value = 0;
                    useable.append(item);
                }
            // The added items stand at the end, so the combined list needs sorting again.
            sortByIdentifier(useable);
            dictionary.insert(QStringLiteral("ReceiptUseableItems"), QVariant::fromValue(useable));
        }
    }
    detail->TypFNUseItem->content = dictionary;
    detailDispatch(makeDetailAction(
                       T::TypFNUseItemChange,
                       DetailTypFNUseItemChange{edited, nDocType, typFNUseItemchangeType, typFNUsedItemOld}),
                   "typFNUseItemChange()");
}

// Runs for each edit of the field and sends the whole text on a copy. A detail without a
// TypFNCustomFormat entry has nowhere to store it, so nothing is dispatched.
void FileNameOptionWndController::controlTextDidChange() {
    const QSharedPointer<QVDisplayObject> edited = qvDisplayObject->copy();
    const auto detail = findDetail(edited->DocDetails, QString::number(nDocType));
    if (!detail || !detail->TypFNCustomFormat) return;
    detail->TypFNCustomFormat->strValue = txtTitle->text();
    detailDispatch(
        makeDetailAction(T::TypFNCustomFormatChange, DetailTypFNCustomFormatChange{edited, nDocType}),
        "controlTextDidChange(_:)");
}

void FileNameOptionWndController::showItemAlert(qint64 code) {
    settingform::showUIErrorAlert(window(), code, {fileNameTitle()}, {});
}

void FileNameOptionWndController::okAction() {
    // A name without items cannot be confirmed: the alert is shown and the sheet stays open.
    if (tableUsedTitleList.isEmpty()) {
        showItemAlert(qint64(QVUIErrorCode::typeTitleItemEmpty));
        return;
    }
    closeSheet(qvDisplayObject, true, "okAction(_:)");
}

// Closes without the check for used items, so the sheet can be left even when the used list is
// empty.
void FileNameOptionWndController::cancelAction() {
    closeSheet(qvDisplayObject, false, "cancelAction(_:)");
}

} // namespace qv::profiles
