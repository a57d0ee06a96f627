// A stand-in image-check bundle for the host's tests. It writes each call it gets to the file of
// QV_TEST_BUNDLE_RECORD, one line each, and behaves as QV_TEST_BUNDLE_MODE asks (words separated by
// commas):
//   noclass      no principal class          noinstance  the class makes no instance
//   incomplete   a required call is missing  initfail    InitWithInfoFiles answers NO
//   nibfail      LoadNib answers NO          noview      GetMainView gives no view
//   required     answers only the required calls (no optional one)
//   post=R:M     posts the return notification {"RtnCode": R, "Modified": M} at the first activation
//   postN=R:M    the same for a launch with the flag N only (before post)
//   close        closes the host window at the first activation (the end of its work)

#include "viewers/imgconfirm/QVMCImgConfirmDelegate.h"

#include "QVDispatch/NotificationCenter.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <QWidget>

using namespace qv::imgconfirm;

namespace {

bool hasMode(const QString& word) {
    return qEnvironmentVariable("QV_TEST_BUNDLE_MODE").split(u',').contains(word);
}

QString modeValue(const QString& word) {
    for (const QString& part : qEnvironmentVariable("QV_TEST_BUNDLE_MODE").split(u','))
        if (part.startsWith(word + u'=')) return part.mid(word.size() + 1);
    return {};
}

void record(const QString& line) {
    const QString path = qEnvironmentVariable("QV_TEST_BUNDLE_RECORD");
    if (path.isEmpty()) return;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append)) f.write((line + u'\n').toUtf8());
}

class TestBundle final : public QVMCImgConfirmDelegate {
public:
    bool respondsToRequiredCalls() const override { return !hasMode(QStringLiteral("incomplete")); }
    bool InitWithInfoFiles(const QStringList& files) override {
        QStringList described;
        for (const QString& f : files)
            described << f + (QFileInfo::exists(f + QStringLiteral(".bak")) ? QStringLiteral("[bak]")
                                                                            : QString());
        record(QStringLiteral("InitWithInfoFiles ") + described.join(u'|'));
        return !hasMode(QStringLiteral("initfail"));
    }
    bool LoadNib() override {
        record(QStringLiteral("LoadNib"));
        return !hasMode(QStringLiteral("nibfail"));
    }
    QWidget* GetMainView(const QSize& size) override {
        record(QStringLiteral("GetMainView %1x%2").arg(size.width()).arg(size.height()));
        if (hasMode(QStringLiteral("noview"))) return nullptr;
        auto* view = new QLabel(QStringLiteral("Test bundle"));
        view->setObjectName(QStringLiteral("testBundleView"));
        view->setAlignment(Qt::AlignCenter);
        return view;
    }
    bool respondsTo(BundleCall) const override { return !hasMode(QStringLiteral("required")); }
    void setSaveFloderPath(const QString& path) override {
        record(QStringLiteral("setSaveFloderPath ") + path);
    }
    void addToolbar(QWidget* window) override {
        record(QStringLiteral("addToolbar %1,%2,%3,%4")
                   .arg(window->x())
                   .arg(window->y())
                   .arg(window->width())
                   .arg(window->height()));
        window_ = window;
    }
    void setLaunchFlg(int32_t flag) override {
        record(QStringLiteral("setLaunchFlg %1").arg(flag));
        flag_ = flag;
    }
    void setOCRLangId(int32_t lang, int32_t mode, bool sse2) override {
        record(QStringLiteral("setOCRLangId %1 %2 %3").arg(lang).arg(mode).arg(sse2 ? 1 : 0));
    }
    void MainWindowBecomeFirstResponds() override {
        record(QStringLiteral("MainWindowBecomeFirstResponds"));
        if (activated_) return;
        activated_ = true;
        QString post = modeValue(QStringLiteral("post%1").arg(flag_));
        if (post.isEmpty()) post = modeValue(QStringLiteral("post"));
        if (!post.isEmpty()) {
            const QStringList codes = post.split(u':');
            QTimer::singleShot(0, [codes] {
                qv::NotificationCenter::defaultCenter().post(
                    QString::fromLatin1(kBundleReturnNotification), nullptr,
                    {{QString::fromLatin1(kRtnCodeKey), codes.value(0).toInt()},
                     {QString::fromLatin1(kModifiedKey), codes.value(1).toInt()}});
            });
        }
        if (hasMode(QStringLiteral("close")) && window_) {
            QWidget* w = window_;
            QTimer::singleShot(0, w, [w] { w->close(); });
        }
    }
    int32_t ProcessFinished(int32_t code) override {
        record(QStringLiteral("ProcessFinished %1").arg(code));
        return 0;
    }

private:
    bool activated_ = false;
    int32_t flag_ = 0;
    QWidget* window_ = nullptr;
};

QVMCImgConfirmDelegate* create() {
    if (hasMode(QStringLiteral("noinstance"))) return nullptr;
    return new TestBundle;
}

const QVMCBundleClass kClass{"TestBundle", &create};

} // namespace

extern "C" __attribute__((visibility("default"))) const QVMCBundleClass* QVMCPrincipalClass() {
    return hasMode(QStringLiteral("noclass")) ? nullptr : &kClass;
}
