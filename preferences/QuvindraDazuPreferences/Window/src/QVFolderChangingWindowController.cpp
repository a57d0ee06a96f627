/*
 * Runs the small modal dialog that shows how far a folder change has got and lets the user ask for
 * its cancellation. Store states come in through pickState, which cuts out the preference slice,
 * and updateOnMain, which turns its two counts into a percentage, a count text and a bar position.
 * Cancelling merely dispatches a request and disables the button; the dialog's end is a separate
 * step, taken when cancelFinished finds a finish to take from the relay and dispatches a close
 * action to the store. prepareShowWindow registers the relay's handler, so it belongs before the
 * change that may be cancelled.
 */
#include "qv/preferences/window/QVFolderChangingWindowController.h"

#include "CancelFinishRelay.h"

#include "qv/preferences/state/PreferencesMainActionCreator.h"
#include "qv/preferences/state/PreferencesTypes.h"
#include "qv/preferences/window/PreferencesRequests.h"
#include "qv/profiles/store/ProfileStore.h"

#include "QVLog/QVLog.h"
#include "dazu/QVCommunicationClient.h"
#include "qv/strings/LocalizedString.h"

#include <QApplication>
#include <QLocale>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

#include <cmath>

namespace qv::preferences {

using qv::strings::localizedString;

namespace {

// A missing key yields an invalid variant, which matches neither integer type, so "no count" stays
// distinct from a stored 0. Doubles and strings are refused too, although toLongLong could convert
// them.
std::optional<qint64> countOf(const QVariantMap& slice, const char* key) {
    const QVariant v = slice.value(QLatin1String(key));
    if (v.typeId() != QMetaType::LongLong && v.typeId() != QMetaType::Int) return std::nullopt;
    return v.toLongLong();
}

// Tests the layout direction and not the language, so every right-to-left interface takes these
// branches.
bool arabic() {
    return QApplication::layoutDirection() == Qt::RightToLeft;
}

} // namespace

QVFolderChangingWindowController::QVFolderChangingWindowController(QWidget* parentWindow, QObject* parent)
    : QVProfileBaseWindowController(parent), window_(std::make_unique<QDialog>(parentWindow)) {
    window_->setObjectName(QStringLiteral("QVFolderChangingWnd"));
    window_->setWindowTitle(localizedString("IDS_SETTING_FOLDER_TITLE"));
    window_->setModal(true);
    // The change ends through the engine; the window has no close button of its own.
    window_->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    window_->setFixedSize(420, 150);
    txtChangingDes = new QLabel(localizedString("IDS_SETTING_CHANGING_DES"), window_.get());
    txtChanginProgress = new QLabel(window_.get());
    txtChanginProgress->setObjectName(QStringLiteral("txtChanginProgress"));
    txtTransPage = new QLabel(window_.get());
    txtTransPage->setObjectName(QStringLiteral("txtTransPage"));
    progressIndicator = new QProgressBar(window_.get());
    progressIndicator->setTextVisible(false);
    progressIndicator->setGeometry(20, 78, 380, 16);
    btnCancel = new QPushButton(localizedString("IDS_TITLE_CANCEL"), window_.get());
    btnCancel->setObjectName(QStringLiteral("QVPFolderChangingBtnCancel"));
    // The translated title decides the width, so the button is sized before its position is worked
    // out. A width of 80 gives x = 320 and a right edge at 400, level with the end of the progress
    // bar (20 + 380).
    btnCancel->adjustSize();
    // The Cancel button sits at the trailing edge; a right-to-left interface mirrors it.
    const int x = arabic() ? 20 : 400 - btnCancel->width();
    btnCancel->move(x, 108);
    // The zeros are placeholders: layoutForTxt centres the labels and keeps just the y values set
    // here.
    txtChangingDes->move(0, 14);
    txtChanginProgress->move(0, 36);
    txtTransPage->move(0, 56);
    connect(btnCancel, &QPushButton::clicked, this, &QVFolderChangingWindowController::cancel);
    btnCancel->setFocus();
    layoutForTxt();
    relay_ = std::make_unique<CancelFinishRelay>(this, "cancelFinished");
    windowDidLoad();
}

QVFolderChangingWindowController::~QVFolderChangingWindowController() {
    // Done in the destructor's body, while the dialog and its labels still exist, because a state
    // change delivered later would write to them.
    removeReduxListener();
}

void QVFolderChangingWindowController::prepareShowWindow(const QVariant& param) {
    // The work is queued, so the controller may be gone when its turn comes; the guarded pointer
    // covers that.
    QPointer<QVFolderChangingWindowController> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, param] {
            if (!self) return;
            // The integer 1 selects the first description and another integer the "no move" one. A
            // parameter of a different type leaves the text as it was.
            if (param.typeId() == QMetaType::LongLong || param.typeId() == QMetaType::Int)
                self->txtChangingDes->setText(localizedString(param.toLongLong() == 1
                                                                  ? "IDS_SETTING_CHANGING_DES"
                                                                  : "IDS_SETTING_CHANGING_NOMOVE_DES"));
            self->layoutForTxt();
            self->relay_->registerHandler();
        },
        Qt::QueuedConnection);
}

std::pair<QVariant, QVariant> QVFolderChangingWindowController::pickState(const QVariant& oldState,
                                                                          const QVariant& newState) {
    // A state that is not a map gives an invalid variant, which updateOnMain handles as "no
    // progress known".
    const auto slice = [](const QVariant& s) {
        return s.typeId() == QMetaType::QVariantMap ? s.toMap().value(QLatin1String(kPreferenceCommonKey))
                                                    : QVariant();
    };
    return {slice(oldState), slice(newState)};
}

// Needs both counts to show progress. If either is missing, the dialog goes back to its idle look,
// and that branch is also what enables Cancel again after a request or a completed count has
// disabled it.
void QVFolderChangingWindowController::updateOnMain(const QVariant& oldValue, const QVariant& newValue) {
    const QVariantMap now = newValue.toMap();
    const auto total = countOf(now, PREFERENCESINFO_KEY_PROGRESS_TOTAL_COUNT);
    const auto done = countOf(now, PREFERENCESINFO_KEY_PROGRESS_COMPLETE_COUNT);
    if (newValue.typeId() == QMetaType::QVariantMap && total && done) {
        const QVariantMap before = oldValue.toMap();
        // Unchanged counts need no redraw, except while the count text is empty: after
        // construction or a reset the first counts must be drawn even if the old state already
        // held them.
        if (countOf(before, PREFERENCESINFO_KEY_PROGRESS_TOTAL_COUNT) == total &&
            countOf(before, PREFERENCESINFO_KEY_PROGRESS_COMPLETE_COUNT) == done &&
            !txtTransPage->text().isEmpty())
            return;
        showProgress(*total, *done);
        return;
    }
    txtChanginProgress->clear();
    txtTransPage->clear();
    progressIndicator->setValue(0);
    btnCancel->setEnabled(true);
    layoutForTxt();
}

// Negative totals are raised to 0 for the upper bound, since std::clamp is undefined when that
// bound lies below the lower one. With total 10 and done 12, done becomes 10 and the change counts
// as complete.
void QVFolderChangingWindowController::showProgress(qint64 total, qint64 done) {
    // The engine may report more finished than all; the window never shows that.
    done = std::clamp<qint64>(done, 0, std::max<qint64>(total, 0));
    // A total of 0 also counts as complete: it shows 100%, avoids the division below and leaves
    // nothing to cancel.
    if (total == done || total <= 0) {
        txtChanginProgress->setText(arabic() ? QLocale().toString(100) + QLocale().percent()
                                             : QStringLiteral("100%"));
        btnCancel->setEnabled(false);
    } else if (arabic()) {
        // The cast cuts the fraction off, so 199 of 200 shows 99 and not a rounded 100.
        txtChanginProgress->setText(QLocale().toString(int(100.0 * double(done) / double(total))) +
                                    QLocale().percent());
    } else {
        txtChanginProgress->setText(numberAsPercentage(double(done) / double(total)));
    }
    // Right-to-left text stores the total first and uses the locale's digits: 3 of 10 becomes
    // "(10/3)" there and "(3/10)" otherwise.
    if (arabic())
        txtTransPage->setText(
            QStringLiteral("(%1/%2)").arg(QLocale().toString(total), QLocale().toString(done)));
    else
        txtTransPage->setText(QStringLiteral("(%1/%2)").arg(done).arg(total));
    layoutForTxt();
    // The maximum goes first because QProgressBar ignores a value outside its range: 150 of 200
    // would be dropped against the default maximum of 100.
    progressIndicator->setMaximum(int(std::max<qint64>(total, 0)));
    progressIndicator->setValue(int(done));
}

// Truncates and pads to two places, so 0.05 gives " 5%" and 0.666 gives "66%". NaN is caught
// before the cast, as converting it to int is undefined.
QString QVFolderChangingWindowController::numberAsPercentage(double fraction) {
    const double percent = fraction * 100.0;
    if (std::isnan(percent) || percent >= 100.0) return QStringLiteral("100%");
    return QString::asprintf("%2d%%", int(std::trunc(percent)));
}

// Each label is fitted to its text first, because the centring uses its new width: in the 420 wide
// dialog a label of 151 lands at 134.5, rounded up to 135. Call it after every text change.
void QVFolderChangingWindowController::layoutForTxt() {
    for (QLabel* field : {txtChangingDes, txtChanginProgress, txtTransPage}) {
        field->adjustSize();
        field->move(int(std::ceil((window_->width() - field->width()) * 0.5)), field->y());
    }
}

// take() is asked first, and without a finish to take nothing is closed.
void QVFolderChangingWindowController::cancelFinished() {
    if (relay_->take() && window()) endProgressWindow();
}

// Repeats the enabled test for callers other than a click, so a request already sent or a
// completed change is not cancelled again.
void QVFolderChangingWindowController::cancel() {
    if (btnCancel->isEnabled()) cancelFolderChange();
}

// Exceptions from the dispatch are logged here so that none escapes into Qt's event handling. The
// button is disabled afterwards in either case and stays so until updateOnMain resets the dialog.
void QVFolderChangingWindowController::cancelFolderChange() {
    if (const auto store = qv::profiles::ProfileStore::shared()) {
        try {
            store->dispatch(PreferencesMainActionCreator::cancelRootChange());
        } catch (const std::exception& e) {
            QVLOG_ERROR("the cancel of the folder change was not sent: %s", e.what());
        }
    }
    btnCancel->setEnabled(false);
}

// The dialog is not hidden directly: the close is an action for the store, with the preference
// window named as the one before it.
void QVFolderChangingWindowController::endProgressWindow() {
    const auto store = qv::profiles::ProfileStore::shared();
    if (!store) return;
    PreWndActionParam p;
    p.windowID = PreferenceState::folderChangingWindow;
    p.beforeWindowID = PreferenceState::preferenceWindow;
    p.action = PreWndAction::close;
    p.modal = false;
    p.param = false;
    try {
        store->dispatch(PreferencesMainActionCreator::windowAction(p));
    } catch (const std::exception& e) {
        QVLOG_ERROR("the move window was not closed: %s", e.what());
    }
}

} // namespace qv::preferences
