#include "dazu/common/TutorialWindow/QVTutorialConfig.h"

#include "dazu/common/QVCoverView.h"

#include "qv/defaults/Defaults.h"

#include <QVDispatch/NotificationCenter.h>

namespace qv::dazu {

namespace {

bool readFlag(const qv::Defaults& d, const char* key) {
    const QVariant v = d.value(QLatin1String(key));
    return v.typeId() == QMetaType::Bool && v.toBool();
}

int readInt(const qv::Defaults& d, const char* key) {
    const QVariant v = d.value(QLatin1String(key));
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return int(v.toLongLong());
    default:
        return 0;
    }
}

} // namespace

int& QVTutorialConfig::tutorialVersion() {
    static int version = 1;
    return version;
}

QVTutorialConfig* QVTutorialConfig::shareInstance() {
    static QVTutorialConfig* config = [] {
        auto* c = new QVTutorialConfig; // lives to the end of the program
        c->checkVersion(tutorialVersion());
        return c;
    }();
    return config;
}

QVTutorialConfig::QVTutorialConfig() : suite_(std::make_unique<qv::Defaults>(tutorialSuiteName())) {
    lastSwitch_ = readTutorial_tutorialSwitch();
    lastStep_ = readTutorial_currentStep();
    connect(suite_.get(), &qv::Defaults::valueChanged, this, &QVTutorialConfig::keyChanged);
}

QVTutorialConfig::~QVTutorialConfig() = default;

void QVTutorialConfig::checkVersion(int version) {
    if (readInt(*suite_, TutorialKey::tutorialVersion) >= version) return;
    suite_->setValue(QLatin1String(TutorialKey::tutorialVersion), version);
    suite_->setValue(QLatin1String(TutorialKey::tutorialSwitch), true);
    suite_->setValue(QLatin1String(TutorialKey::currentStep), 0);
    suite_->setValue(QLatin1String(TutorialKey::tutorialShown), false);
}

bool QVTutorialConfig::readTutorial_tutorialSwitch() const {
    // No older manager product of the line exists here, so the stored flag decides.
    return readFlag(*suite_, TutorialKey::tutorialSwitch);
}

bool QVTutorialConfig::readTutorial_tutorialShown() const {
    return readFlag(*suite_, TutorialKey::tutorialShown);
}

void QVTutorialConfig::writeTutorial_tutorialShown(bool shown) {
    suite_->setValue(QLatin1String(TutorialKey::tutorialShown), shown);
}

int QVTutorialConfig::readTutorial_currentStep() const {
    return readInt(*suite_, TutorialKey::currentStep);
}

void QVTutorialConfig::writeTutorial_currentStep(int step) {
    suite_->setValue(QLatin1String(TutorialKey::currentStep), step);
}

void QVTutorialConfig::writeTutorial_tutorialSwitch(bool on) {
    suite_->setValue(QLatin1String(TutorialKey::tutorialSwitch), on);
    if (!on) suite_->setValue(QLatin1String(TutorialKey::currentStep), 0);
}

void QVTutorialConfig::keyChanged(const QString& key) {
    if (key == QLatin1String(TutorialKey::tutorialSwitch)) {
        const bool on = readTutorial_tutorialSwitch();
        if (on == lastSwitch_) return;
        lastSwitch_ = on;
        emit switchChanged(on);
        qv::NotificationCenter::defaultCenter().post(QLatin1String(kSwitchChangeNotification), this,
                                                     {{QStringLiteral("object"), on}});
    } else if (key == QLatin1String(TutorialKey::currentStep)) {
        const int step = readTutorial_currentStep();
        if (step == lastStep_) return;
        lastStep_ = step;
        emit stepChanged(step);
        qv::NotificationCenter::defaultCenter().post(QLatin1String(kStepChangeNotification), this,
                                                     {{QStringLiteral("object"), step}});
    }
}

} // namespace qv::dazu
