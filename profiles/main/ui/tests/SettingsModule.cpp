// A settings module as send-to applications ship them: its entry makes and shows the settings
// window; closing the window posts the notice the settings controller waits for.
#include "QVDispatch/NotificationCenter.h"

#include <QDialog>

extern "C" __attribute__((visibility("default"))) void openTestSettings(QWidget** windowOut) {
    auto* dialog = new QDialog;
    dialog->setObjectName(QStringLiteral("TestSettings"));
    QObject::connect(dialog, &QDialog::finished, [] {
        qv::NotificationCenter::defaultCenter().post(QStringLiteral("NotificationFromSetting"));
    });
    dialog->show();
    *windowOut = dialog;
}

extern "C" __attribute__((visibility("default"))) void openNoWindow(QWidget** windowOut) {
    *windowOut = nullptr;
}
