#pragma once

// The one place where the profile side puts a message on screen: a code's message record shown
// through the application's alert presenter, as a sheet on a window or, without a window,
// application-modal. Either way the caller's callback gets the answer: 1000, 1001, 1002 for the
// first, second and third button. Main thread only.

#include "qv/profiles/main/ProfileError.h"

#include <QVariantList>

#include <functional>

class QWidget;

namespace qv::profiles {

inline constexpr int kAlertFirstButtonReturn = 1000;

struct WndActionError;

// The help target a message carries; its delegate opens the web help for it.
struct QVAlert {
    QString topic;
    QString detailId;
    bool showScannerType = false;
};

class QVProfileMessage {
public:
    using Callback = std::function<void(int answer)>;
    // Answers the help button of a message.
    using AlertDelegate = std::function<void(const QVAlert& alert)>;
    enum class AlertStyle { Warning = 0, Informational = 1, Critical = 2 };

    // The bundle identifier under which the online updater is registered with the launcher.
    static constexpr char kOnlineUpdaterBundleID[] = "jp.co.quelt.Quvindra.RKXUpdater";

    // The delegate a message gets when the caller passes none.
    static AlertDelegate alertDelegate;

    // `linkView`: a view of links shown below the text; the caller keeps it.
    static void showMessage(QWidget* window, const QVProfileError& error, const QVariantList& arguments,
                            AlertStyle alertStyle, Callback callback, QWidget* linkView = nullptr,
                            AlertDelegate msgDelegate = {});
    // The version message, whose first button starts the online updater.
    static void showVersionMessage(QWidget* window);
    // A one-button alert, application-modal; its answer.
    static int showAlertMessage(const QString& info, AlertStyle alertStyle, const QString& title);
    // A one-button alert, application-modal over `parent`, without waiting: `completion` runs once
    // it is answered.
    static void showModalAlertMessage(const QString& info, AlertStyle alertStyle, const QString& title,
                                      QWidget* parent, Callback completion = {});
    // The same with a view of links below the text and no title.
    static int showAlertMessageWithLink(const QString& info, AlertStyle alertStyle, QWidget* linkView);
    static void showAlertSheetMessage(const QString& info, AlertStyle alertStyle, const QString& title,
                                      QWidget* sheetWindow, Callback completion);
    // The text of a window's error report: a management code's message, or the common message
    // with a platform code; `formatArgument` fills a message that names the scanner's model.
    static QString errorText(const WndActionError& error, const QString& formatArgument = QString());
    static void launchOnlineUpdateApplication();
    // Whether the online updater is registered and its program present.
    static bool isOnlineUpdaterInstalled();
};

} // namespace qv::profiles
