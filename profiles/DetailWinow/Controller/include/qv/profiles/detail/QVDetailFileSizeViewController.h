#pragma once

// The file-size tab of the detail-settings window: the compression rate of the document type shown,
// five single-choice buttons under one title and a note. The buttons mirror the rate model that the
// rules set (hidden, enabled, value); in v-ozav mode only the first three rates are offered. A choice
// is sent to the "DetailWindow" slice on a copy of the object; the pane redraws from the state that
// comes back.

#include "qv/profiles/DisplayObject.h"
#include "qv/profiles/detail/PaneGeometry.h"
#include "qv/profiles/store/QVProfileBaseControllers.h"
#include "qv/profiles/store/WindowStates.h"

#include "qv/appkit/Appearance.h"

#include <array>

class QLabel;
namespace qv::dazu {
class QVCheckButton;
class QVCheckButtonGroupBase;
} // namespace qv::dazu

namespace qv::profiles {

class QVDetailFileSizeViewController : public QVProfileBaseViewController, public qv::appkit::ThemeObserver {
    Q_OBJECT
public:
    explicit QVDetailFileSizeViewController(QWidget* parent = nullptr);
    ~QVDetailFileSizeViewController() override;

    static constexpr int kViewWidth = 560, kViewHeight = 400;
    static constexpr double labelPositionX = 88.0, btnPositionX = 253.0, controlPositionY = 365.0;

    std::pair<QVariant, QVariant> pickState(const QVariant& oldState, const QVariant& newState) override;

    void compressionRateAction(qv::dazu::QVCheckButton* sender);
    void viewRefresh();
    void doThemeChange() override;

    qv::dazu::QVCheckButtonGroupBase* checkGroup = nullptr;
    std::array<qv::dazu::QVCheckButton*, 5> btnCompressQTbl{};
    QLabel* labelCompressionRate = nullptr;
    QLabel* txtMsgShow = nullptr;

    const QSharedPointer<QVDisplayObject>& displayObject() const { return qvDisplayObject; }
    qint64 deviceType() const { return nDeviceType; }
    const PaneGeometry& geometry() const { return geometry_; }
    const PaneGeometry& groupGeometry() const { return groupGeometry_; }

protected:
    void updateOnMain(const QVariant& oldValue, const QVariant& newValue) override;

private:
    void setControlPosition();

    QSharedPointer<QVDisplayModeDetail> qvDisplayModeDetail = QSharedPointer<QVDisplayModeDetail>::create();
    QSharedPointer<QVDisplayObject> qvDisplayObject = QSharedPointer<QVDisplayObject>::create();
    qint64 docType_ = 0;
    qint64 nDeviceType = 0;
    PaneGeometry geometry_;
    PaneGeometry groupGeometry_;
};

} // namespace qv::profiles
