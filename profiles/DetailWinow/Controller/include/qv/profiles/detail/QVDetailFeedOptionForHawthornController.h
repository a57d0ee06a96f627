#pragma once

// The feed options of the Hawthorn family (Plover), whose scanners feed along a U-turn path and a
// return path: one tab per path with its continuous-scan mode and options, and below them the paper
// size with its custom-size and carrier-sheet buttons and straight-line reduction. Every control
// writes the display object and sends it to the "DetailWindow" slice; the pane redraws from the
// state that comes back.

#include "qv/profiles/DisplayObject.h"
#include "qv/profiles/detail/PaneGeometry.h"
#include "qv/profiles/store/QVProfileBaseControllers.h"

#include "qv/appkit/Appearance.h"

class QCheckBox;
class QComboBox;
class QLabel;
namespace qv::dazu {
class QVBorderTabView;
class QVColorButton;
class QVTabViewItem;
} // namespace qv::dazu

namespace qv::profiles {

class CarrierSheetWindowController;
class CustomSizeAddPaperWndController;
class DocumentUnitWndController;

class QVDetailFeedOptionForHawthornController : public QVProfileBaseViewController,
                                                public qv::appkit::ThemeObserver {
    Q_OBJECT
public:
    explicit QVDetailFeedOptionForHawthornController(QWidget* parent = nullptr);
    ~QVDetailFeedOptionForHawthornController() override;

    static constexpr int kViewWidth = 600;

    std::pair<QVariant, QVariant> pickState(const QVariant& oldState, const QVariant& newState) override;

    void docSizeChangeAction();
    void chkReduceAction();
    void modeChangeForUTAction();
    void multiFeedModeForUTAction();
    void modeChangeForRPAction();
    void chkAutoScanForRPAction();
    void chkEnablesPaperForRPAction();
    void chkMergeForRPAction();
    void customizeAction();
    void btnCarrierAction();
    void documentUnitSettingAction();
    // The tab switch rule.
    void tabViewDidSelect(qv::dazu::QVTabViewItem* item);

    void viewRefresh();
    // The tab view's colours for the appearance.
    void doThemeChange() override;
    void setControlPosition();

    CarrierSheetWindowController* carrierSheetWindow();
    CustomSizeAddPaperWndController* customSizeAddWnd();
    DocumentUnitWndController* documentUnitWindow();

    // The tab to show: "0" the U-turn path, "1" the return path.
    QString hawthornViewId = QStringLiteral("0");

    const QSharedPointer<QVDisplayObject>& displayObject() const { return qvDisplayObject; }
    const PaneGeometry& geometry() const { return geometry_; }
    const PaneGeometry& geometryUT() const { return geometryUT_; }
    const PaneGeometry& geometryRP() const { return geometryRP_; }

    QLabel* labelpopDocSize = nullptr;
    QComboBox* popDocSize = nullptr;
    qv::dazu::QVColorButton* btnCustomize = nullptr;
    qv::dazu::QVColorButton* btnCarrierSheet = nullptr;
    QCheckBox* chkReduce = nullptr;
    qv::dazu::QVTabViewItem* tabUTItem = nullptr;
    QLabel* labelpopModeHawthornUT = nullptr;
    QComboBox* popModeHawthornUT = nullptr;
    QLabel* labelpopModeHawthornUTDesc = nullptr;
    QLabel* labelpopMultiFeedModeHawthornUT = nullptr;
    QComboBox* popMultiFeedModeHawthornUT = nullptr;
    QLabel* imageHawthornUT = nullptr;
    qv::dazu::QVTabViewItem* tabRPItem = nullptr;
    QLabel* labelpopModeHawthornRP = nullptr;
    QComboBox* popModeHawthornRP = nullptr;
    QLabel* labelpopModeHawthornRPDesc = nullptr;
    QCheckBox* chkAutoScanRP = nullptr;
    QCheckBox* chkEnablesPaperRP = nullptr;
    QLabel* labelchkEnablesRPDesc = nullptr;
    QCheckBox* chkMergeRP = nullptr;
    QLabel* imageHawthornRP = nullptr;
    qv::dazu::QVColorButton* btnDocumentUnit = nullptr;
    qv::dazu::QVBorderTabView* tabViewForHawthorn = nullptr;

protected:
    void updateOnMain(const QVariant& oldValue, const QVariant& newValue) override;

private:
    void buildControls();
    void popupRule(QComboBox* pop, const ControlPtr& model, QVControlID id, const char* who);
    void checkRule(QCheckBox* box, const ControlPtr& model, QVControlID id, const char* who);
    void sizeDescription(PaneGeometry& g, QLabel* label, double popWidth);

    QWidget* viewUT_ = nullptr;
    QWidget* viewRP_ = nullptr;
    CarrierSheetWindowController* carrierSheetWindow_ = nullptr;
    CustomSizeAddPaperWndController* customSizeAddWnd_ = nullptr;
    DocumentUnitWndController* documentUnitWindow_ = nullptr;
    QSharedPointer<QVDisplayObject> qvDisplayObject = QSharedPointer<QVDisplayObject>::create();
    PaneGeometry geometry_{nullptr};
    PaneGeometry geometryUT_{nullptr};
    PaneGeometry geometryRP_{nullptr};
};

} // namespace qv::profiles
