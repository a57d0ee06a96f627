/*
 * Holds what the detail window's modal sheets share: dispatch helpers, the window and modal loop
 * of a sheet, its buttons and fallback pictures, and a parser for typed numbers. openDetailSheet
 * builds the window, dispatches the opening state and then blocks in runModal. While the loop
 * runs, state comes in through pickState and edits go out as actions. closeSheet dispatches the
 * result and stops the loop, which lets openDetailSheet return.
 */
#include "qv/profiles/detail/DetailSheets.h"

#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/Lookups.h"
#include "qv/profiles/TextFormatters.h"
#include "qv/profiles/detail/DetailActions.h"
#include "qv/profiles/detail/DetailWindowReducer.h"
#include "qv/profiles/store/ProfileCommonTypes.h"
#include "qv/profiles/store/ProfileStore.h"

#include "QVLog/QVLog.h"
#include "dazu/common/UI/QVButtons.h"

#include "qv/profiles/PopupFillers.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QWidget>

#include <cmath>

namespace qv::profiles {

void detailDispatch(const qv::redux::ActionPtr& action, const char* who) {
    ProfileStore::dispatchLogged(action, QString::fromLatin1(who));
}

void sendOspreyChange(const QSharedPointer<QVDisplayObject>& object, QVControlID control, const char* who) {
    detailDispatch(makeDetailAction(DetailProfileActionTypes::OspreyActionChange,
                                    DetailOspreyActionChange{object, control}),
                   who);
}

// The edit runs on a copy of the shown object, and that copy travels in the action. If the copy
// has no detail for docType, edit is not called and nothing is dispatched.
void sendDetailActionChange(const QSharedPointer<QVDisplayObject>& shown, qint64 docType, QVControlID control,
                            const std::function<void(QVDisplayModeDetail&)>& edit, const char* who) {
    const QSharedPointer<QVDisplayObject> edited = shown->copy();
    const auto detail = findDetail(edited->DocDetails, QString::number(docType));
    if (!detail) return;
    edit(*detail);
    // The type is read after the edit, so an edit that changes DocType sends the new value. A
    // detail without that control sends 0.
    const qint64 type = detail->DocType ? detail->DocType->value : 0;
    detailDispatch(makeDetailAction(DetailProfileActionTypes::ActionChange,
                                    DetailActionChange{edited, control, type, {}}),
                   who);
}

// The state a sheet opens with has no error and names the sheet by its number, which a sheet
// compares with its own to tell whether the state concerns it.
DetailProfileState sheetOpenState(const QSharedPointer<QVDisplayObject>& object, qint64 sheet) {
    return DetailProfileState::make(
        UIError{0, {}}, object, QVProfileWndID::none, 1, 0, QVProfile(), sheet,
        DetailMessageButtons{QStringLiteral("IDS_MSG_YES"), QStringLiteral("IDS_MSG_NO")}, false);
}

// The first item with the value wins. Content that is not an item list, a value not found and an
// item without a description all give an empty string.
QString itemDescription(const ControlContent& content, qint64 value) {
    const auto* items = std::get_if<QList<UIInfo>>(&content);
    if (!items) return {};
    for (const UIInfo& i : *items)
        if (i.value == value) return i.desc.value_or(QString());
    return {};
}

QVDetailSheetWndController::QVDetailSheetWndController(QString title, qint64 sheetNumber, QObject* parent)
    : QVProfileWndControllerBase(std::move(title), parent), sheetNumber_(sheetNumber) {}

// If the sheet is destroyed while runModal waits, its loop has to end or the caller would stay
// blocked. Nothing follows exec() in runModal, so no member is touched after that.
QVDetailSheetWndController::~QVDetailSheetWndController() {
    if (loop_) loop_->quit();
}

// Builds the window on the first call and returns the same one later. built_ is set before
// buildWindow, so a call that comes back here during the build does not build twice.
QWidget* QVDetailSheetWndController::sheetWindow() {
    QWidget* w = loadWindow();
    if (!built_) {
        built_ = true;
        w->setWindowFlag(Qt::Dialog);
        buildWindow(w);
        w->installEventFilter(this);
        windowDidLoad();
    }
    return w;
}

// Shows the sheet and blocks the caller in a local event loop until stopModal or the destructor
// quits it. A call made while loop_ is set returns at once instead of nesting a second loop.
void QVDetailSheetWndController::runModal() {
    QWidget* w = sheetWindow();
    if (!w || loop_) return;
    // Qt applies a change of modality only when a window is next shown, so it is set before
    // show(). stopModal likewise hides the window before it resets the modality.
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    w->raise();
    w->activateWindow();
    QEventLoop loop;
    loop_ = &loop;
    loop.exec();
}

void QVDetailSheetWndController::stopModal() {
    if (QWidget* w = window()) {
        w->hide();
        w->setWindowModality(Qt::NonModal);
    }
    if (loop_) loop_->quit();
}

// Cuts both state trees down to the detail window's slice. A tree without that key gives an
// invalid QVariant, which the sheets' updateOnMain turns away by its type.
std::pair<QVariant, QVariant> QVDetailSheetWndController::pickState(const QVariant& oldState,
                                                                    const QVariant& newState) {
    const auto slice = [](const QVariant& tree) { return tree.toMap().value(kDetailWindowSlice); };
    return {slice(oldState), slice(newState)};
}

void QVDetailSheetWndController::registerDetailReducer() {
    if (const auto store = ProfileStore::shared())
        ProfileStore::appendProfileReducers(store.get(), {DetailWindowReducer().reducer()});
}

// Feeds the slice already in the store to updateOnMain as if it had just changed, with an invalid
// old value. A window opened on its own is filled this way without waiting for a change. No store,
// no state or a slice of another type leaves it as it is.
void QVDetailSheetWndController::takeCurrentSlice() {
    const auto store = ProfileStore::shared();
    const auto tree = store ? store->currentState() : std::nullopt;
    if (!tree) return;
    const QVariant slice = tree->value(kDetailWindowSlice);
    if (slice.userType() == qMetaTypeId<DetailProfileState>()) updateOnMain(QVariant(), slice);
}

// Opens no window: the action names the one to close and the one to make active, and says whether
// the close saves.
void sendDetailWindowAction(QVProfileWndID closeID, QVProfileWndID activeID, QVProfileWndAction action,
                            const char* who) {
    WndActionParam p;
    p.openID = QVProfileWndID::none;
    p.closeID = closeID;
    p.activeID = activeID;
    p.action = action;
    p.modal = true;
    detailDispatch(
        qv::redux::makeAction<qv::redux::BaseAction>(QString::fromLatin1(ProfileActionType::WndAction),
                                                     QStringLiteral("ProfileCommon"), QVariant::fromValue(p)),
        who);
}

// The action goes out before the loop is stopped, so the result is dispatched before the code
// waiting behind runModal continues. confirmed is true for OK and false for cancel.
void QVDetailSheetWndController::closeSheet(const QSharedPointer<QVDisplayObject>& object, bool confirmed,
                                            const char* who) {
    detailDispatch(
        makeDetailAction(DetailProfileActionTypes::SheetWndClose, DetailSheetWndClose{0, object, confirmed}),
        who);
    stopModal();
}

// Closing a visible sheet by its title bar counts as cancel: the event is ignored and swallowed,
// and cancelAction does the closing. A window that is already hidden gets its close event by the
// normal way.
bool QVDetailSheetWndController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window() && event->type() == QEvent::Close && window()->isVisible()) {
        event->ignore();
        cancelAction();
        return true;
    }
    return QVProfileWndControllerBase::eventFilter(watched, event);
}

void makeOkButton(qv::dazu::QVColorButton* b) {
    b->setCanHover(true);
    b->setCornerRadius(4);
    b->setBackgroundColor(QColor(51, 136, 204));
    b->hoverColor = QColor(97, 165, 216);
    b->mouseDownColor = QColor(36, 104, 160);
    b->disabledColor = QColor(150, 190, 222);
    b->style = qv::dazu::QVButtonStyle::okButton;
    b->doThemeChange();
}

void makeCancelButton(qv::dazu::QVColorButton* b) {
    b->setCornerRadius(4);
    b->makeCancelButton();
}

// Creates both buttons as children of parent, which owns them, and hands them back through the two
// references. The object names are the same in each sheet that uses this.
void makeOkCancelButtons(QWidget* parent, qv::dazu::QVColorButton*& ok, qv::dazu::QVColorButton*& cancel) {
    ok = new qv::dazu::QVColorButton(parent);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setText(localizedString("IDS_TITLE_OK"));
    cancel = new qv::dazu::QVColorButton(parent);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setText(localizedString("IDS_TITLE_CANCEL"));
    for (auto* b : {ok, cancel})
        b->setFixedSize(90, 25);
    makeOkButton(ok);
    makeCancelButton(cancel);
}

// An installed image of that name is preferred and scaled with its proportions kept, so one side
// may come out shorter than asked. Otherwise a picture of exactly the given size is drawn, but
// only for the name patterns below; other names give a null image.
QImage detailPicture(const QString& name, QSize size) {
    const QImage installed = namedImage(name);
    if (!installed.isNull()) return installed.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The digit is the joined side and may be missing. "DocumentUnitPosition3_Robin" matches with
    // 3 captured, while a digit of 5 does not match. The suffix is accepted but does not change
    // the drawing.
    static const QRegularExpression unite(QStringLiteral("^DocumentUnitPosition([1-4]?)(_Plover|_Robin)?$"));
    const auto m = unite.match(name);
    const bool path = name == QLatin1String("uturn") || name == QLatin1String("return");
    static const QRegularExpression carrier(QStringLiteral("^CarrierSheet(Unit|Sprt)(Finch|_Plover)?$"));
    const auto c = carrier.match(name);
    if (!m.hasMatch() && !path && !c.hasMatch()) return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(90, 90, 90), paper(250, 250, 250), joined(51, 136, 204);
    p.setPen(QPen(ink, 1.5));
    const double w = size.width(), h = size.height();
    if (path) {
        // The scanner's body and the way the paper goes through it.
        p.setBrush(QColor(225, 225, 225));
        p.drawRoundedRect(QRectF(w * 0.2, h * 0.35, w * 0.6, h * 0.3), 6, 6);
        p.setPen(QPen(joined, 3, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        QPainterPath route;
        if (name == QLatin1String("uturn")) {
            route.moveTo(w * 0.3, h * 0.2);
            // Both control points lie at 0.9 of the height, yet the curve itself turns at 0.725.
            // That is still below the body's lower edge at 0.65, so the bend stays visible.
            route.cubicTo(w * 0.3, h * 0.9, w * 0.75, h * 0.9, w * 0.75, h * 0.2);
        } else {
            route.moveTo(w * 0.1, h * 0.5);
            route.lineTo(w * 0.9, h * 0.5);
        }
        p.drawPath(route);
        return image;
    }
    if (c.hasMatch()) {
        // The carrier sheet with a page folded in it; united it comes out as one large page, cropped
        // as its two sides.
        const bool crop = c.captured(1) == QLatin1String("Sprt");
        // The parts are fractions of the width that must not overlap: the carrier ends at 0.32,
        // the arrow runs from 0.36 to 0.48, and the result fills 0.53 to 0.96, either as one page
        // or as two with a gap of 0.03.
        const QSizeF sheet(w * 0.26, h * 0.8);
        const QRectF carrierSheet(QPointF(w * 0.06, h * 0.1), sheet);
        p.setBrush(QColor(235, 242, 250));
        p.drawRect(carrierSheet);
        p.setBrush(paper);
        p.drawRect(carrierSheet.adjusted(4, 10, -4, -4));
        p.setPen(QPen(joined, 2.5, Qt::SolidLine, Qt::RoundCap));
        const double arrowY = h * 0.5;
        p.drawLine(QPointF(w * 0.36, arrowY), QPointF(w * 0.48, arrowY));
        p.drawLine(QPointF(w * 0.44, arrowY - 4), QPointF(w * 0.48, arrowY));
        p.drawLine(QPointF(w * 0.44, arrowY + 4), QPointF(w * 0.48, arrowY));
        p.setPen(QPen(ink, 1.5));
        p.setBrush(paper);
        if (crop) {
            const QSizeF side(w * 0.2, h * 0.6);
            p.drawRect(QRectF(QPointF(w * 0.53, h * 0.2), side));
            p.drawRect(QRectF(QPointF(w * 0.76, h * 0.2), side));
        } else {
            p.drawRect(QRectF(QPointF(w * 0.53, h * 0.2), QSizeF(w * 0.43, h * 0.6)));
        }
        return image;
    }
    // Two pages; with a fixed position they are joined along that side.
    const qint64 position = m.captured(1).isEmpty() ? 0 : m.captured(1).toLongLong();
    // Positions 3 and 4 stack the pages, the others set them side by side. For 160 by 120 and no
    // position, the pages are 48 wide and start at 28.8 and 83.2. With position 1 or 2 the gap of
    // 6.4 goes and the second starts at 76.8.
    const bool across = position == 3 || position == 4;
    const QSizeF page = across ? QSizeF(w * 0.4, h * 0.36) : QSizeF(w * 0.3, h * 0.7);
    const QPointF first =
        across ? QPointF((w - page.width()) / 2, h * 0.12) : QPointF(w * 0.18, (h - page.height()) / 2);
    const QPointF second = across ? first + QPointF(0, page.height() + (position ? 0 : h * 0.04))
                                  : first + QPointF(page.width() + (position ? 0 : w * 0.04), 0);
    p.setBrush(paper);
    p.drawRect(QRectF(first, page));
    p.drawRect(QRectF(second, page));
    if (position) {
        p.setPen(QPen(joined, 3));
        const QRectF a(first, page), b(second, page);
        // The coloured line lies on an outer edge: 1 is the left of the first page, 2 the right of
        // the second, 3 the top of the first and 4 the bottom of the second.
        const bool firstSide = position == 1 || position == 3;
        const QRectF& r = firstSide ? a : b;
        if (across)
            p.drawLine(firstSide ? r.topLeft() : r.bottomLeft(), firstSide ? r.topRight() : r.bottomRight());
        else
            p.drawLine(firstSide ? r.topLeft() : r.topRight(), firstSide ? r.bottomLeft() : r.bottomRight());
    }
    return image;
}

// sheetWindow() is called first so that the controls exist when the opening state arrives; a
// refresh without controls does nothing. The call normally returns only after the sheet has been
// closed.
void openDetailSheet(QVDetailSheetWndController* sheet, const QSharedPointer<QVDisplayObject>& object,
                     const char* who, const QVariant& param) {
    if (!sheet || !object || !sheet->sheetWindow()) return;
    detailDispatch(makeDetailAction(DetailProfileActionTypes::SheetWndOpen,
                                    QVariant::fromValue(sheetOpenState(object, sheet->sheetNumber()))),
                   who);
    sheet->prepareShowWindow(param);
    sheet->runModal();
}

// Reads the number at the start of the text and ignores the rest: "12abc" gives 12 and "1,5" gives
// 1.5, since a comma counts as the decimal point. Exponents are not read, so "1e5" gives 1. Text
// without a number and values too large for a double give 0, which callers cannot tell from a
// typed 0.
double parseTypedNumber(const QString& text) {
    QString t = text;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    // The pattern's \d matches ASCII digits only, so the Arabic text has to be converted before
    // the match.
    if (isArabicY()) t = switchArabicToLocalY(t);
    static const QRegularExpression leading(QStringLiteral("^\\s*([+-]?(?:\\d+(?:\\.\\d*)?|\\.\\d+))"));
    const auto m = leading.match(t);
    if (!m.hasMatch()) return 0;
    bool ok = false;
    const double v = m.captured(1).toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

} // namespace qv::profiles
