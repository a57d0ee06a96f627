#pragma once

// The notice shown before a scan in v-ozav mode: what the mode does, a help link, and a box that
// keeps the notice from showing again. Main thread only.

#include "QVMonitorWndController.h"

#include <functional>

class QCheckBox;

namespace qv::resident::scan {

class DaemonWindowSettings {
public:
    virtual ~DaemonWindowSettings() = default;
    // The common setting "ShowEscanMsg", and storing it at once.
    virtual bool showEScanMessage() const { return true; }
    virtual void setShowEScanMessage(bool) {}
    virtual void windowTypeChanged(int) {}
    virtual void openHelpPage(const QString&) {}
};

class QVEScanMessageWndController : public QVMonitorWndController {
    Q_OBJECT
public:
    explicit QVEScanMessageWndController(DaemonWindowSettings* settings, QWidget* parent = nullptr);
    // Shows the notice; `done` runs once it is closed. 0, or the failure of the layout.
    int64_t openWindow(std::function<void()> done);
    int64_t closeWindow() override;
    void okAction() { closeWindow(); }
    void chkButtonAction();
    QCheckBox* checkBox() const { return m_check; }

protected:
    bool loadLayout(const QString& name) override;
    void reject() override { closeWindow(); }

private:
    DaemonWindowSettings* m_settings;
    DaemonWindowSettings m_none;
    std::function<void()> m_done;
    QCheckBox* m_check = nullptr;
    QLabel* m_help = nullptr;
    bool m_closing = false;
};

} // namespace qv::resident::scan
