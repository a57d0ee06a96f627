#include "PageEditorSupport.h"

#include "dazu/common/AlertofHelp.h"
#include "dazu/common/QVErrorDefine.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/QVHCommonMessage.h"
#include "dazu/contentlist/QVHPageEditors.h"
#include "dazu/contentlist/QVHSelectionChecks.h"
#include "dazu/state/TaskErrors.h"

#include "qv/appkit/AppKit.h"

#include <QCoreApplication>
#include <QThread>
#include <QWidget>

namespace qv::dazu {

void onMainThread(std::function<void()> work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

QString editorText(const char* key) {
    return routesLocalizer()(QString::fromLatin1(key));
}

void showCommonMessage(int code, const QStringList& titles, const QList<RecoveryAttempter>& recoveries) {
    auto* window = qobject_cast<QWidget*>(commandContext().mainWindow());
    const QVHError error(getuserInfo(code, titles, recoveries));
    QVHCommonMessage::create(window, error, QString(), code)
        ->showSheetModalDialogWith(AlertStyle::informational);
}

void showExchangeFailure(const ExchangeFailureCodes& codes, std::optional<QVHExchangeDataError::Kind> kind) {
    using Kind = QVHExchangeDataError::Kind;
    int code = codes.otherCode;
    bool ok = codes.otherHasOK;
    if (kind == Kind::pathNotExists || (codes.inaccessibleIsFileAccess && kind == Kind::pathInaccessible)) {
        code = rawValue(QVHErrorCode::fileAccess);
        ok = false;
    } else if (kind == Kind::appNotExists) {
        code = codes.appNotExistsCode;
        ok = false;
    }
    onMainThread([code, ok] {
        QStringList titles;
        QList<RecoveryAttempter> recoveries;
        if (ok) {
            titles << editorText(PageEditorText::kButtonOK);
            recoveries << [](const std::optional<QString>&) {};
        }
        showCommonMessage(code, titles, recoveries);
    });
}

void askOnSheet(QWidget* window, const char* messageKey, const char* firstButtonKey,
                const char* secondButtonKey, std::function<void(bool first)> answered) {
    const qv::appkit::Alert alert =
        confirmAlert(std::nullopt, QString::fromLatin1(firstButtonKey), QString::fromLatin1(secondButtonKey),
                     QString::fromLatin1(messageKey));
    auto done = [answered = std::move(answered)](int index) { answered(index == 0); };
    if (window)
        qv::appkit::AlertPresenter::current().showSheet(window, alert, std::move(done));
    else
        qv::appkit::AlertPresenter::current().showApplicationModal(nullptr, alert, std::move(done));
}

} // namespace qv::dazu
