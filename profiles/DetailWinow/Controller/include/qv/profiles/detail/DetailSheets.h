#pragma once

// What the other-options panes and their small windows share: sending to the "DetailWindow" slice,
// the small windows (sheets) that run application-modally over a pane until their OK or Cancel, and
// the opening of one of them with its sheet number.

#include "qv/profiles/DisplayObject.h"
#include "qv/profiles/main/QVProfileWindows.h"
#include "qv/profiles/store/WindowStates.h"

#include "QVReduxKit/Action.h"

#include <QPointer>

#include <QEventLoop>

#include <functional>

namespace qv::dazu {
class QVColorButton;
}

namespace qv::profiles {

// Sends `action` to the shared profile store; without one nothing is sent, and a failed send is
// logged under `who` and otherwise ignored.
void detailDispatch(const qv::redux::ActionPtr& action, const char* who);
// OspreyActionChange with (object, control).
void sendOspreyChange(const QSharedPointer<QVDisplayObject>& object, QVControlID control, const char* who);
// ActionChange of `control` on a copy of `shown` whose detail of document type `docType` `edit`
// changed; the shown object stays as it is until the reducer publishes the change. Nothing is sent
// when the copy has no such detail.
void sendDetailActionChange(const QSharedPointer<QVDisplayObject>& shown, qint64 docType, QVControlID control,
                            const std::function<void(QVDisplayModeDetail&)>& edit, const char* who);

// The common window action that ends a detail-level window: open id none, close id `closeID`, opener
// `activeID`, `action` (save or close), modal.
void sendDetailWindowAction(QVProfileWndID closeID, QVProfileWndID activeID, QVProfileWndAction action,
                            const char* who);

// The state a pane sends with SheetWndOpen: its object, sheet number `sheet`, nothing else.
DetailProfileState sheetOpenState(const QSharedPointer<QVDisplayObject>& object, qint64 sheet);

// The `desc` of the first item of `content` whose value is `value`; empty when there is none.
QString itemDescription(const ControlContent& content, qint64 value);

// A sheet of the detail level: built on first use, run application-modally by its opener, ended by
// its own OK or Cancel (the title bar's close button is Cancel). It follows the slice only while
// the state's sheet number is its own.
class QVDetailSheetWndController : public QVProfileWndControllerBase {
    Q_OBJECT
public:
    QVDetailSheetWndController(QString title, qint64 sheetNumber, QObject* parent = nullptr);
    ~QVDetailSheetWndController() override;

    qint64 sheetNumber() const { return sheetNumber_; }
    // The window, built on first use; null when this sheet has none.
    virtual QWidget* sheetWindow();
    // Shows the window application-modally and returns when stopModal() ends the run.
    void runModal();
    // Ends the modal run and hides the window.
    void stopModal();
    bool isRunning() const { return loop_ != nullptr; }

    std::pair<QVariant, QVariant> pickState(const QVariant& oldState, const QVariant& newState) override;

    // True: a sheet of the detail window; false: a window of its own that the entry controller
    // opens and closes (the option windows only). Set before the window is first made.
    bool bDetail = true;
    // Hides the window without asking anything (the entry controller closes an own window).
    void hideOwnWindow() { stopModal(); }

protected:
    virtual void buildWindow(QWidget* window) = 0;
    // Whether the window follows `state`: as a sheet only while its own number is set, as a window of
    // its own always.
    bool followsState(const DetailProfileState& state) const {
        return !bDetail || state.sheetWndID == sheetNumber_;
    }
    // A window of its own brings the slice's reducer along (the store keeps the first one under the
    // key) and takes the slice the opener has just seeded.
    void registerDetailReducer();
    void takeCurrentSlice();
    // The close button of the title bar.
    virtual void cancelAction() = 0;
    // Sends SheetWndClose with (0, object, confirmed), then ends the run.
    void closeSheet(const QSharedPointer<QVDisplayObject>& object, bool confirmed, const char* who);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qint64 sheetNumber_;
    bool built_ = false;
    QPointer<QEventLoop> loop_;
};

// The OK and Cancel buttons of the small windows: blue and grey, white titles.
void makeOkButton(qv::dazu::QVColorButton* button);
void makeCancelButton(qv::dazu::QVColorButton* button);
// Makes both in `parent`, named "btnOK" and "btnCancel", titled, 90 by 25 pixels.
void makeOkCancelButtons(QWidget* parent, qv::dazu::QVColorButton*& ok, qv::dazu::QVColorButton*& cancel);

// The picture of `name` at `size`: the installed image of that name, else a drawing of it for the
// document-unite positions ("DocumentUnitPosition", with 1 to 4 and a model suffix) and the two
// feed paths ("uturn", "return") and the carrier-sheet modes ("CarrierSheetUnit", "CarrierSheetSprt",
// each alone or with a model suffix); a null image for any other name.
QImage detailPicture(const QString& name, QSize size);

// Opens `sheet` for `object`: nothing at all when the sheet has no window; otherwise SheetWndOpen
// with the sheet's number, then the sheet runs modally and this returns when it closed.
void openDetailSheet(QVDetailSheetWndController* sheet, const QSharedPointer<QVDisplayObject>& object,
                     const char* who, const QVariant& param = {});

// The entry controller's slot `Slot` (the file-format or Office-format option window) filled by an
// option window in its own-window mode: the host hands the window, its opening and its listening
// to `inner`, which it owns.
template <class Slot> class DetailOwnWindow : public Slot {
public:
    DetailOwnWindow(QVDetailSheetWndController* inner, QObject* parent) : Slot(parent), inner_(inner) {
        inner_->setParent(this);
        inner_->bDetail = false;
    }
    QVDetailSheetWndController* inner() const { return inner_; }
    QWidget* window() const override { return inner_ ? inner_->window() : nullptr; }
    void prepareShowWindow(const QVariant& param) override {
        inner_->sheetWindow();
        inner_->prepareShowWindow(param);
    }
    void showWindow() override {
        if (QWidget* w = inner_->sheetWindow()) {
            w->show();
            w->raise();
        }
    }
    void close() override { inner_->hideOwnWindow(); }
    void addReduxListener() override { inner_->addReduxListener(); }
    void removeReduxListener() override { inner_->removeReduxListener(); }

private:
    QPointer<QVDetailSheetWndController> inner_;
};

// A typed size or interval as a number: "," taken as the decimal point, Arabic-Indic digits as
// Western ones in a right-to-left interface, then the leading decimal number of the text (white
// space skipped); 0 when the text does not start with a finite number.
double parseTypedNumber(const QString& text);

} // namespace qv::profiles
