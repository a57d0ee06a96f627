#pragma once

// The window with the selected scanner's wear counters: the sheets scanned in all, since the
// roller set was last replaced and, for models that have one, since the pad assembly was, each
// with the recommended replacement count. A confirmed Reset asks the scanner, through the scan
// daemon, to set that counter back to zero; the numbers follow the slice's scanner details.

#include "qv/profiles/Device.h"
#include "qv/profiles/main/QVTaskController.h"
#include "qv/profiles/store/QVProfileBaseControllers.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <memory>

namespace qv::preferences {

class QVConsumeInfoWindowController : public qv::profiles::QVProfileBaseWindowController {
    Q_OBJECT
public:
    explicit QVConsumeInfoWindowController(QWidget* parentWindow = nullptr, QObject* parent = nullptr);
    ~QVConsumeInfoWindowController() override;

    QWidget* window() const override { return dialog_.get(); }
    QDialog* dialog() const { return dialog_.get(); }

    void prepareShowWindow(const QVariant& param = {});
    void reloadUI();
    void clickRollerReset();
    void clickAssyReset();
    void resetRollerMsgCallBack(int response);
    void resetAssyMsgCallBack(int response);
    void windowWillClose();

    QLabel* consumeDes = nullptr;
    QLabel* consumeTotalEx = nullptr;
    QLabel* consumeTotal = nullptr;
    QLabel* rollerSetCountEx = nullptr;
    QLabel* rollerSetCount = nullptr;
    QPushButton* rollerSetCountReset = nullptr;
    QLabel* assySetCountEx = nullptr;
    QLabel* assySetCount = nullptr;
    QPushButton* assySetCountReset = nullptr;
    QGroupBox* boxConsume = nullptr;
    QLabel* rollerSuggestDes = nullptr;
    QLabel* rollerSuggest = nullptr;
    QLabel* rollerSuggestMeature = nullptr;
    QLabel* assySuggestDes = nullptr;
    QLabel* assySuggest = nullptr;
    QLabel* assySuggestMeasure = nullptr;

    QList<qv::profiles::QVDevice> devices;
    qv::profiles::QVDeviceInfo deviceInfo;

    std::pair<QVariant, QVariant> pickState(const QVariant& oldState, const QVariant& newState) override;

protected:
    void updateOnMain(const QVariant& oldValue, const QVariant& newValue) override;

private:
    void setAssyHidden(bool hidden);
    void reset(qint64 resetType, const char* operation);
    std::unique_ptr<QDialog> dialog_;
};

} // namespace qv::preferences
