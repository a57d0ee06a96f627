#pragma once

// The preferences window's user-support page: the three correction switches of the common settings
// (document information, titles, the message about title corrections). A click saves its switch in
// the scan daemon through the preferences actions; the switches show what the slice holds.

#include "qv/profiles/store/QVProfileBaseControllers.h"

#include <QCheckBox>
#include <QGroupBox>

namespace qv::preferences {

class QVUserSupportSettingViewController : public qv::profiles::QVProfileBaseViewController {
    Q_OBJECT
public:
    explicit QVUserSupportSettingViewController(QWidget* parent = nullptr);

    QGroupBox* boxUserSupport = nullptr;
    QCheckBox* btnHoseiInfo = nullptr;
    QCheckBox* btnHoseiTitle = nullptr;
    QCheckBox* btnHoseiTitleMsg = nullptr;

    void changeHoseiInfo();
    void changeHoseiTitle();
    void changeHoseiTitleMsg();
    // The box and first switch titles: the invoice reader's once a scanner with it has been added.
    void viewWillAppear();

protected:
    std::pair<QVariant, QVariant> pickState(const QVariant& oldState, const QVariant& newState) override;
    void updateOnMain(const QVariant& oldValue, const QVariant& newValue) override;
    void showEvent(QShowEvent* event) override;
};

} // namespace qv::preferences
