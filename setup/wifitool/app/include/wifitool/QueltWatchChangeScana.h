#pragma once

// Notices that the scanner at the other end is no longer the one the tool was working with. Before
// the frame runs a page action it asks the watch, which holds the action back with the scanner's
// MAC address and hands out a substitute that reads the scanner's configuration again; once that
// read has ended the watch lets the held action run when the scanner is the same, and otherwise
// stops the flow with an alert and resets the pages' work flags. Main thread only.

#include <QString>

#include <cstdint>
#include <memory>

class QueltCom;
class QueltPage;
class QueltTarget;
class QWidget;

class QueltWatchChangeScana {
public:
    // What the watch asks of the tool's frames and pages; the application controller answers.
    class Host {
    public:
        virtual ~Host() = default;
        virtual bool isMainTabPage(const QueltPage* page) = 0;
        // The frame showing the page: a wizard frame, a frame of its own, its window.
        virtual bool isWizardFrame(const QueltPage* page) = 0;
        virtual bool isIndividualFrame(const QueltPage* page) = 0;
        virtual QWidget* frameWindow(const QueltPage* page) = 0;
        // Ends a sheet attached to the page's frame window, if one is.
        virtual void endAttachedSheet(const QueltPage* page) = 0;
        virtual void actionOpenWithTarget(const QueltPage* page, std::shared_ptr<QueltTarget> target) = 0;
        virtual bool actionOpen(const QueltPage* page, int64_t no) = 0;
        virtual void closeFrame(const QueltPage* page) = 0;
        // The pages' work flags back to their start: the profile zone, the mobile page's work flag,
        // the profile list's change, the certificate task and the configuration diagnosis.
        virtual void resetPageFlags() = 0;
        // The main tab frame's submit button title; the access-point menu's action 0; the main
        // tab page's tabs filled again.
        virtual QString mainTabSubmitTitle() = 0;
        virtual void openSoftAPMenuAction0() = 0;
        virtual void updateMainTabView() = 0;
    };

    // The substitute action's number.
    static constexpr int64_t kCheckTargetNo = 108;

    QueltWatchChangeScana(std::shared_ptr<QueltCom> com, Host* host);

    // Nothing (no check) or the substitute that reads the scanner again; the action (by number or
    // target) is held back.
    std::shared_ptr<QueltTarget> checkChangeScana(const QueltPage* page, int64_t targetNo,
                                                  std::shared_ptr<QueltTarget> target);
    // After the substitute's read ended without a message: the held action runs, or the alert.
    void autoMovePage(const QueltPage* page);
    void setInitFlag();
    void showDialog();
    // The alert's end (its return code).
    void endDialog(int returnCode);

    bool isDoingCheck() const { return m_doingCheck; }
    int64_t getOrgTargetNo() const { return m_orgTargetNo; }
    bool theIsSkipCheck() const { return m_skipCheck; }
    void setTheIsSkipCheck(bool on) { m_skipCheck = on; }
    bool theIsTerminate() const { return m_terminate; }
    void setTheIsTerminate(bool on) { m_terminate = on; }
    // The USB scanner's device name at its last possession (kept in the global state).
    static QString theOrgDeviceName();
    static void setTheOrgDeviceName(const QString& name);

private:
    std::shared_ptr<QueltCom> m_com;
    Host* m_host;
    bool m_skipCheck = false;
    bool m_terminate = false;
    bool m_doingCheck = false;
    int64_t m_orgTargetNo = 0;
    QString m_orgMacAddress;
    std::shared_ptr<QueltTarget> m_orgTarget;
    const QueltPage* m_parentPage = nullptr;
};
