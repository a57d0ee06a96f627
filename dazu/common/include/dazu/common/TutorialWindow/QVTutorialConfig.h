#pragma once

// The tutorial's stored state: its switch and current step in the tutorial settings suite, the
// version check on first use, and the change signals of the switch and the step.

#include <QObject>
#include <QString>

#include <memory>

namespace qv {
class Defaults;
}

namespace qv::dazu {

namespace TutorialKey {
inline constexpr char tutorialSwitch[] = "tutorialSwitch";
inline constexpr char currentStep[] = "currentStep";
inline constexpr char tutorialShown[] = "tutorialShown";
inline constexpr char tutorialVersion[] = "tutorialVersion";
} // namespace TutorialKey

// Posted on the default notification centre when the switch or the step changes; the new value
// is under "object" of the user information.
inline constexpr char kSwitchChangeNotification[] = "switch_change_notification";
inline constexpr char kStepChangeNotification[] = "step_change_notification";

class QVTutorialConfig : public QObject {
    Q_OBJECT
public:
    // The one state object of the program, made on first use with tutorialVersion().
    static QVTutorialConfig* shareInstance();
    // The tutorial version of this build (the home application's version file); tests change it
    // before the first shareInstance().
    static int& tutorialVersion();

    // Off for a missing key or a value that is not a flag.
    bool readTutorial_tutorialSwitch() const;
    // The tutorial has been shown (off for a missing key or a value that is not a flag).
    bool readTutorial_tutorialShown() const;
    void writeTutorial_tutorialShown(bool shown);
    // 0 for a missing key or a value that is not a number.
    int readTutorial_currentStep() const;
    void writeTutorial_currentStep(int step);
    // Storing false also puts the step back to 0.
    void writeTutorial_tutorialSwitch(bool on);
    // Brings the suite up to `version` when the stored one is lower.
    void checkVersion(int version);
    ~QVTutorialConfig() override;

signals:
    void switchChanged(bool on);
    void stepChanged(int step);

private:
    QVTutorialConfig();
    void keyChanged(const QString& key);
    std::unique_ptr<qv::Defaults> suite_;
    bool lastSwitch_ = false;
    int lastStep_ = 0;
};

} // namespace qv::dazu
