#pragma once

// The cloud settings menu of the settings form: check before sending and send only the image, with
// an explanation. It shows a copy of the window slice's display object, handed over by the form, and
// dispatches the whole object after each click.

#include "qv/profiles/settingform/AddEditActions.h"

#include "qv/profiles/store/WindowStates.h"

#include <QWidget>

class QCheckBox;
class QLabel;

namespace qv::profiles::settingform {

class QVSettingMenuForCloudController : public QWidget {
    Q_OBJECT
public:
    explicit QVSettingMenuForCloudController(QWidget* parent = nullptr);

    static constexpr int kMenuWidth = 520, kMenuHeight = 112;

    QVProfileWndID profileWndID = QVProfileWndID::none;
    qint64 nAutoDocType = 1;
    bool bCreateByUser = true;
    QSharedPointer<QVDisplayObject> qvDisplayObject;
    ControlPtr transferFileType;

    QCheckBox *saveScanDataAfterCheck = nullptr, *saveScanDataOnlyImage = nullptr;
    QLabel* expositoryText = nullptr;

    void takeState(const AddProfileState& state);
    void takeState(const EditProfileState& state);
    // Sizes the explanation and moves the send-only-image box by what it needs.
    void loadResource();
    void loadViewData();
    void updateControl(const std::optional<QString>& service);
    void changeActionSaveScanDataAfterCheckStatus();
    void changeActionSaveScanDataOnlyImageStatus();

private:
    QSharedPointer<QVCloudConfigObject> activeConfig() const;
    void changedCloudServiceMenu();
    bool mirrored_ = false;
};

} // namespace qv::profiles::settingform
