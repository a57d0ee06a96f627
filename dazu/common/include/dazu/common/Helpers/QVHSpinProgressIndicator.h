#pragma once

// The home application's busy sheet: a spinning indicator with a message, shown as a sheet of a
// window so that the window takes no input until the work is over. Three modes:
//
//   normal  a message and a spinner;
//   cloud   a message, a spinner and Cancel, while the user signs in to an outside service in the
//           web browser;
//   hidden  nothing is drawn: an invisible sheet that only blocks the window.
//
// One shared instance serves every window. Each begin is tied to its window and answers a token;
// an end ends only the sheet of its token, so work for one window can never end another window's
// sheet. A begin on a window that shows a sheet ends that sheet first (its handler gets 0). Begin,
// end and cancel may be called from any thread: the window work runs on the GUI thread, at once
// when called there, otherwise queued in call order.

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <map>

class QDialog;
class QLabel;
class QWidget;

namespace qv::dazu {

class QVColorButton;
class QVGuruImageView;
namespace detail {
class SheetPanel;
}

// What Cancel of the cloud sheet asks of the application (the delegate and the preferences window).
struct SpinProgressHooks {
    // Forgets the pending outside-service sign-in.
    std::function<void()> clearPendingSignIn;
    // A storage-service sign-in is pending: forgets it and answers true; false when none is.
    std::function<bool()> takeStorageSignIn;
    // The preferences window exists: its data-sync page reads the account state again and ends the
    // sheet of `token` when it has updated itself; true. False when there is no such window.
    std::function<bool(quint64 token)> refreshDataSyncAccountState;
};

class QVHSpinProgressIndicator : public QObject {
    Q_OBJECT
public:
    using Token = quint64;
    using CompletionHandler = std::function<void(int response)>;

    static QVHSpinProgressIndicator& shared();
    ~QVHSpinProgressIndicator() override;

    SpinProgressHooks hooks;

    // Shows the sheet on `window` and answers its token (0 without a window: nothing is shown).
    // With a handler, the end delivers the sheet's response (0) to it.
    Token beginProgress(const QString& message, const QString& cancelBtnTitle, QWidget* modalFor,
                        bool isSheetHidden, bool isForCloudInfo, CompletionHandler completionHandler = {});
    // Ends the sheet of `token`; nothing when it has ended already.
    void endProgress(Token token);
    // The cloud sheet's Cancel.
    void cancelForAuthentication(Token token);

    // The window's panels and their outlets (made on the window's first sheet, kept with it).
    struct Panels {
        QDialog* visibleWindow = nullptr;
        QLabel* txfMessage = nullptr;
        QVGuruImageView* spinIndicator = nullptr;
        QDialog* visibleWindowCloudInfo = nullptr;
        QLabel* txfMessageCloudInfo = nullptr;
        QVGuruImageView* spinIndicatorForCloudInfo = nullptr;
        QVColorButton* cancelBtnCloudInfo = nullptr;
        QDialog* invisibleWindow = nullptr;
    };
    // None for a window that never had a sheet.
    const Panels* panels(const QWidget* window) const;
    // The token of the sheet `window` shows; 0 when none.
    Token currentToken(const QWidget* window) const;
    // The panel `window` shows as its sheet; null when none.
    QWidget* sheetWindow(const QWidget* window) const;

private:
    QVHSpinProgressIndicator();
    void begin(Token token, const QString& message, const QString& cancelBtnTitle, QPointer<QWidget> window,
               bool isSheetHidden, bool isForCloudInfo, CompletionHandler handler);
    void end(Token token);
    Panels& panelsFor(QWidget* window);

    struct Sheet {
        QPointer<QWidget> modalForWindow;
        QPointer<detail::SheetPanel> sheetWindow;
        CompletionHandler handler;
    };
    std::map<Token, Sheet> sheets_;
    std::map<const QWidget*, Panels> panels_;
    std::atomic<Token> nextToken_{0};
};

} // namespace qv::dazu
