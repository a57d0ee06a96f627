/*
 * Loads the customisation module with dlopen and asks its principal function for a bundle object
 * at each opening. The module handle is kept between openings, while the previous bundle object is
 * deleted first. isOpen and bringToFront work on the current object and do nothing without one.
 */
#include "QuickMenuSettingsHost.h"

#include "QVLog/QVLog.h"
#include "sendto/customize/NewCustomBundle.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <dlfcn.h>

namespace qv::dazu::app {

namespace {
qv::customize::NewCustomBundle* bundleOf(void* instance) {
    return static_cast<qv::customize::NewCustomBundle*>(instance);
}
} // namespace

QuickMenuSettingsHost& QuickMenuSettingsHost::shared() {
    static QuickMenuSettingsHost host;
    return host;
}

QuickMenuSettingsHost::~QuickMenuSettingsHost() {
    // The module stays loaded: its Qt types may still be referenced while the program ends.
    delete bundleOf(instance_);
}

int QuickMenuSettingsHost::openOver(QWidget* caller) {
    delete bundleOf(instance_);
    // Cleared at once, because the early returns below would otherwise leave a dangling pointer
    // for isOpen and the destructor.
    instance_ = nullptr;
    if (!handle_) {
        for (const QString& path : qv::customize::customBundlePaths(QCoreApplication::applicationDirPath())) {
            if (!QFileInfo(path).isFile()) continue;
            handle_ = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
            if (!handle_) QVLOG_ERROR("The quick menu's settings cannot be loaded: %s", ::dlerror());
            // Only the first existing file is tried, loaded or not. After a failure the handle
            // stays null, so the next opening searches again.
            break;
        }
    }
    if (!handle_) {
        QVLOG_ERROR("QVforSmartQM.bundle launch failed!");
        return -1;
    }
    auto principal = reinterpret_cast<qv::customize::CustomBundlePrincipalFunction>(
        ::dlsym(handle_, qv::customize::kCustomBundlePrincipalSymbol));
    qv::customize::NewCustomBundle* bundle = principal ? principal() : nullptr;
    if (!bundle) {
        QVLOG_ERROR("QVforSmartQM.bundle launch failed!");
        return -1;
    }
    // Stored before the window runs, so isOpen can already reach it during the call.
    instance_ = bundle;
    const int result = bundle->runCustSettingWndForManager(
        {{QString::fromLatin1(qv::customize::kMainController), QVariant::fromValue<QObject*>(caller)},
         {QString::fromLatin1(qv::customize::kArgRunMode), 0}});
    if (result != 0) QVLOG_ERROR("QVforSmartQM.bundle launch failed! (%d)", result);
    return result;
}

bool QuickMenuSettingsHost::isOpen() const {
    return instance_ && bundleOf(instance_)->isChildWndOpen();
}

void QuickMenuSettingsHost::bringToFront() {
    if (isOpen()) bundleOf(instance_)->setChildWndFront();
}

} // namespace qv::dazu::app
