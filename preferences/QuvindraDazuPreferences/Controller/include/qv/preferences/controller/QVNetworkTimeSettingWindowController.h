#pragma once

// The window in which a network scanner is told how it gets its clock time: automatically, from a
// public time server, or from a server the user names by host name or address. OK sends the choice
// to the scan daemon under a waiting sheet; the preferences core ends the wait with the scanner's
// answer and closes the window or shows the error over it. Opened from a profile window, the window
// carries that flag and hands it back when it closes.

#include "qv/profiles/store/QVProfileBaseControllers.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace qv::dazu {
class QVWaitingController;
}

namespace qv::preferences {

class QVNetworkTimeSettingWindowController : public QObject {
    Q_OBJECT
public:
    explicit QVNetworkTimeSettingWindowController(QWidget* parentWindow = nullptr, QObject* parent = nullptr);
    ~QVNetworkTimeSettingWindowController() override;

    QWidget* window() const { return dialog_.get(); }
    QDialog* dialog() const { return dialog_.get(); }

    // [serial number, method tag, server name, opened from a profile window]; anything else keeps
    // the stored values. The controls follow once the current event is handled.
    void prepareShowWindow(const QVariant& param);
    void endWaiting();
    void doOK();
    void doCancel();
    void popMethodAction();
    void controlTextDidChange();
    void windowRefresh();
    void closeWindow();
    bool isWaiting() const;

    QLabel* labelMethod = nullptr;
    QComboBox* popMethod = nullptr;
    QLabel* labelIPAddress = nullptr;
    QLineEdit* txtIPAddress = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    QString deviceSerialNo;
    qint64 serverType = -1;
    QString serverName;
    bool isFromAddEdit = false;
    qv::dazu::QVWaitingController* cerWaitingCtl = nullptr;

private:
    void selectedMethodInto(qint64 tag);
    std::unique_ptr<QDialog> dialog_;
};

} // namespace qv::preferences
