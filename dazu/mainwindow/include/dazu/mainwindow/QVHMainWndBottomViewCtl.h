#pragma once

// The strip at the foot of the main window: the brand logo, the scan-state area (a turning busy
// image, a check icon for a finished scan and a state text), the count of contents listed and
// selected, and a separator line.
//
// The scan-state area follows the "ScanState" slice of the shared store. The bar registers that
// slice when it loads and fills it once from the progress files the registration engine leaves in
// the suite's "ProgressInfo" folder, so a state that began before the application started shows
// too. What a change of the slice shows is worked out by decide(), a pure function of the old and
// the new slice; the store hears the change on its own queue, and the bar hands the view work to
// the GUI thread in one queued call per change.

#include "QVDispatch/NotificationCenter.h"
#include "QVReduxKit/ReduxViewController.h"
#include "qv/appkit/Appearance.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <atomic>
#include <memory>
#include <optional>

class QProgressBar;

namespace qv::dazu {

// The scan-state names.
enum class ScanStateType {
    scanStart,
    scanInfoUpdate,
    scanEnd,
    scanFinish,
    summaryDrowOut,
    businessCardDrowOut,
    receiptDrowOut,
    drowOutComplete
};
std::optional<ScanStateType> scanStateTypeFromString(const QString& name);
QString toString(ScanStateType type);

// Keys, notification names and files of the status bar.
namespace BottomView {
inline constexpr char ScanStateSlice[] = "ScanState";
inline constexpr char Scan[] = "Scan";
inline constexpr char scanningInfo[] = "scanningInfo";
inline constexpr char scanningSheetsInfo[] = "scanningSheetsInfo";
inline constexpr char scanFinishInfo[] = "scanFinishInfo";
inline constexpr char DrowOut[] = "DrowOut";
inline constexpr char drowOutCompleteInfo[] = "drowOutCompleteInfo";
inline constexpr char drowOutInfo[] = "drowOutInfo";
inline constexpr char CompleteCount[] = "CompleteCount";
inline constexpr char TotalCount[] = "TotalCount";
inline constexpr char FEEDBACK_STATUS[] = "FEEDBACK_STATUS";
// The deal file's keys.
inline constexpr char DROWOUT_STATE_TYPE[] = "DROWOUT_STATE_TYPE";
inline constexpr char INFO[] = "INFO";
inline constexpr char COMPLETE_COUNT[] = "COMPLETE_COUNT";
inline constexpr char TOTAL_COUNT[] = "TOTAL_COUNT";
// The count notification and its keys.
inline constexpr char updateContentSelState[] = "updateContentSelState";
inline constexpr char contentsCount[] = "contentsCount";
inline constexpr char selectCount[] = "selectCount";
inline constexpr char isselectHidden[] = "isselectHidden";
// Posted to the toolbar: {"scanStatus": a scan runs}.
inline constexpr char isScanButtonEnabled[] = "isScanButtonEnabled";
inline constexpr char scanStatus[] = "scanStatus";
// The progress files in <suite support>/ProgressInfo.
inline constexpr char ProgressInfoFolder[] = "ProgressInfo";
inline constexpr char FileDrowOutDeal[] = "FileDrowOutDeal";
inline constexpr char Feedback[] = "Feedback";
} // namespace BottomView

// The four displays of the scan-state area.
enum class ScanDisplay { idle, busy, busyWithFeedbackTimer, finished };

// What one change of the slice does.
struct ScanDecision {
    // False: nothing happens at all (no reset; a pending timer keeps running).
    bool acts = false;
    ScanDisplay display = ScanDisplay::idle;
    // The state text (already localised).
    QString text;
    // The "isScanButtonEnabled" post of this change: its "scanStatus", none when there is none.
    std::optional<bool> scanButtonPost;
    // The draw-out is complete while no scan runs: the deal file is deleted.
    bool deleteDealFile = false;

    bool operator==(const ScanDecision&) const = default;
};

// The rules of the scan-state area over the old and new "ScanState" slice (invalid or not a
// dictionary: none). `managerInstalled`: the older manager application is reported installed.
// Texts come from routesLocalizer(); an Arabic interface formats the sheet count in its digits.
ScanDecision decide(const QVariant& oldSlice, const QVariant& newSlice, bool managerInstalled);

// The full paths of the two progress files ("" when they cannot be made).
QString getFileDrowOutDealPlistPath();
QString getFeedbackPlistPath();
// The deal file as the payload of a setScanState action ({"DrowOut": {key: counts}}); none for a
// missing, unreadable, damaged or wrongly shaped file.
std::optional<QVariantMap> drowOutStateFromFile(const QString& path);
// "Feedback.plist" holds "FEEDBACK_STATUS" 1.
bool isFeedbackStatusFile(const QString& path);
// Deletes the file when it is a regular file (never a link, folder or device); false otherwise.
bool deleteRegularFile(const QString& path);

class QVHMainWndBottomViewCtl : public qv::redux::QVReduxViewController, public qv::appkit::ThemeObserver {
    Q_OBJECT
public:
    explicit QVHMainWndBottomViewCtl(QWidget* parent = nullptr);
    ~QVHMainWndBottomViewCtl() override;

    // The older manager application is installed (never on this platform; tests set it).
    std::atomic<bool> bNewManagerInstalled{false};

    // Outlets (owned by the bar's view).
    QPointer<QFrame> horizontalLine;
    QPointer<QLabel> quvIndraProgress;
    QPointer<QLabel> quvIndraState;
    QPointer<QLabel> quvIndraImageView;
    QPointer<QLabel> contentSelState;
    QLabel* finishView() const { return _finishView; }
    // The pending 2.0 s timer of the state area (GUI thread).
    QTimer* pendingTimer() const { return _timer; }
    qint64 contentsCount() const { return contentsCount_; }
    qint64 selectCount() const { return selectCount_; }
    bool isselectHidden() const { return isselectHidden_; }
    // Changes of the slice applied on the GUI thread so far.
    int appliedChanges() const { return appliedChanges_; }

    std::pair<QVariant, QVariant> pickState(const QVariant& oldState, const QVariant& newState) override;
    void handleChange(const QVariant& oldState, const QVariant& newState) override;

    // The object of an "updateContentSelState" notification. GUI thread.
    void updateContentSelState(const QVariant& object);
    void feedbackStatusDisplay();
    void hideQuvindraFinishViewAndText();
    void addFinishView();
    void doThemeChange() override;

    QString getFileDrowOutDealPlistPath() const { return qv::dazu::getFileDrowOutDealPlistPath(); }
    QString getFeedbackPlistPath() const { return qv::dazu::getFeedbackPlistPath(); }
    bool isFeedbackStatus() const;
    void readFileFromProgressInfoFolder(const QString& path);

    // The bar's height in the main window.
    static constexpr int kHeight = 26;

signals:
    // A change of the slice has been shown: the display and its state text.
    void scanStateShown(qv::dazu::ScanDisplay display, const QString& text);

protected:
    void viewDidLoad() override;
    void viewDidLayout();
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void apply(const ScanDecision& decision);
    void reset();
    void startTimer(void (QVHMainWndBottomViewCtl::*slot)());
    void stopProgress();
    void redrawCount();

    QLabel* _finishView = nullptr;
    QTimer* _timer = nullptr;
    qint64 contentsCount_ = 0;
    qint64 selectCount_ = 0;
    bool isselectHidden_ = false;
    int appliedChanges_ = 0;
    bool sliceRegistered_ = false;
    qv::ObserverToken countObserver_ = 0;
};

// The busy overlay of the content list and the cloud views: a view whose only content is a
// turning progress indicator, centred. Its users size it to their bounds, add it and show, hide and
// animate it themselves.
class QVHProgressViewCtl : public QWidget {
    Q_OBJECT
public:
    explicit QVHProgressViewCtl(QWidget* parent = nullptr);
    QPointer<QProgressBar> indicatorView;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace qv::dazu
