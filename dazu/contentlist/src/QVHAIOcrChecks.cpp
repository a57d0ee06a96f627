#include "dazu/contentlist/QVHAIOcrChecks.h"

#include "dazu/common/QVErrorDefine.h"
#include "dazu/common/QVHActionHelper.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/state/EditBus.h"
#include "dazu/state/FileActions.h"
#include "dazu/state/Models.h"

#include "QVDBManager/Entities.h"
#include "QVDBManager/ItemKeys.h"
#include "QVReduxKit/SharedStore.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cstdio>
#include <mutex>

namespace qv::dazu {

namespace {

namespace Key = db::ItemKey::Text;
using AIStatus = db::QVContentAIOCRStatus;

QVariantMap recordAt(const QVariant& v) {
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap{};
}

std::optional<qint64> integerAt(const QVariantMap& record, const char* key) {
    return asInteger(record.value(QLatin1String(key)));
}

std::optional<QString> stringAt(const QVariantMap& record, const char* key) {
    const QVariant v = record.value(QLatin1String(key));
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

bool hasAIError(std::optional<qint64> status) {
    return status && *status != 0 && (*status & AIStatus::aiErrorAll) != 0;
}

QString text(const char* key) {
    return routesLocalizer()(QLatin1String(key));
}

// The shared alert on the main window; false (nothing shown) without one.
bool showOnMainWindow(const QString& message, const QStringList& buttonKeys,
                      const QList<std::function<void()>>& actions) {
    const CommandContext& c = commandContext();
    QObject* window = c.mainWindow();
    if (!window) return false;
    c.showAlert(window, message, buttonKeys, actions);
    return true;
}

// The warning before AI results would be replaced; `action` runs at once when there are none.
void warnBeforeReplacingAIResults(const QVariantList& records, const char* bodyKey, bool questionForm,
                                  const std::function<void()>& action) {
    if (records.isEmpty()) return;
    if (!QVHFileListCommonCtl::getContentAIOCRType(records).any()) {
        if (action) action();
        return;
    }
    const QString message = aiReplacementMessage(records, bodyKey);
    if (questionForm)
        showOnMainWindow(message, {QLatin1String(AIOcrText::kYes), QLatin1String(AIOcrText::kNo)},
                         {action, {}});
    else
        showOnMainWindow(message, {QLatin1String(AIOcrText::kOK)}, {action});
}

// Asks the engine whether contents (of a folder, when one is given) are in AI processing, in the
// bounded modal wait: Granted (none), Refused (some), or Unknown when another wait is in progress,
// no answer came in time, the request failed or the engine reported an error.
CheckAnswer askContentsInAIProcessing(const std::optional<QString>& folderId) {
    struct Reply {
        std::mutex mutex;
        std::optional<bool> found;
    };
    auto reply = std::make_shared<Reply>();
    const auto result = QVHActionHelper::runBackgroundTaskAndWait(
        [reply, folderId] {
            editBus()->getDatasInAIOCR(
                folderId,
                [reply](const QVariantMap& message) {
                    const QVariant files = message.value(QStringLiteral("FILES"));
                    std::optional<bool> found;
                    if (asInteger(message.value(QStringLiteral("ERROR_CODE"))) == 0)
                        found = files.typeId() == QMetaType::QVariantList && !files.toList().isEmpty();
                    {
                        std::lock_guard lock(reply->mutex);
                        reply->found = found;
                    }
                    QVHActionHelper::leave();
                },
                [](const QVXPCError& error) {
                    if (error.code != 0) QVHActionHelper::leave();
                });
        },
        commandContext().waitBoundMs);
    std::lock_guard lock(reply->mutex);
    if (result != QVHActionHelper::Result::Done || !reply->found) return CheckAnswer::Unknown;
    return *reply->found ? CheckAnswer::Refused : CheckAnswer::Granted;
}

// True when contents are in AI processing, and also when that could not be found out (then a notice
// says so): what depends on the answer does not run on a guess.
bool inAIProcessingFailingClosed(const std::optional<QString>& folderId) {
    switch (askContentsInAIProcessing(folderId)) {
    case CheckAnswer::Granted:
        return false;
    case CheckAnswer::Refused:
        return true;
    case CheckAnswer::Unknown:
        break;
    }
    commandContext().showNotice(QString::fromLatin1(SelectionCheckText::kCheckNotMadeMessage));
    return true;
}

} // namespace

QString aiKindTitle(const AIOCRKinds& kinds) {
    if (kinds.aiSearchablePDF && kinds.oneClickPDF)
        return formatWithArguments(text(AIOcrText::kBothKindsTitle),
                                   {text(AIOcrText::kAIPDFTitle), text(AIOcrText::kLinkPDFTitle)});
    if (kinds.oneClickPDF) return text(AIOcrText::kLinkPDFTitle);
    if (kinds.aiSearchablePDF) return text(AIOcrText::kAIPDFTitle);
    return {};
}

QString aiReplacementMessage(const QVariantList& records, const char* bodyKey) {
    const char* titleKey = records.size() == 1 ? AIOcrText::kReplaceOne : AIOcrText::kReplaceSeveral;
    const QString title = formatWithArguments(
        text(titleKey), {aiKindTitle(QVHFileListCommonCtl::getContentAIOCRType(records))});
    return title + QLatin1Char('\n') + text(bodyKey);
}

AIOCRKinds QVHFileListCommonCtl::getContentAIOCRType(const QVariantList& arrSelectedFiles) {
    AIOCRKinds kinds;
    for (const QVariant& item : arrSelectedFiles) {
        const auto status = integerAt(recordAt(item), Key::aiOCRStatusKey);
        if (!status) continue;
        if (*status & AIStatus::aiSearchablePDF) kinds.aiSearchablePDF = true;
        if (*status & AIStatus::aiLinkPDF) kinds.oneClickPDF = true;
        if (kinds.aiSearchablePDF && kinds.oneClickPDF) break;
    }
    return kinds;
}

bool QVHFileListCommonCtl::shouldShowReRecogniseMessage(const QVariantList& selectedFiles,
                                                        OCRType selectedOCRType, bool isEmbedTextChecked) {
    if (!getContentAIOCRType(selectedFiles).any()) return false;
    return selectedOCRType != OCRType::normalOCR || isEmbedTextChecked;
}

void QVHFileListCommonCtl::isContainAIContents(const QVariantList& arrSelectedFiles,
                                               std::function<void()> doEditProcess) {
    warnBeforeReplacingAIResults(arrSelectedFiles, AIOcrText::kReplaceByEditor, true, doEditProcess);
}

void QVHFileListCommonCtl::isContainAIContentsForOpenPreview(const QVariantList& arrSelectedFiles,
                                                             std::function<void()> doEditProcess) {
    warnBeforeReplacingAIResults(arrSelectedFiles, AIOcrText::kOpenPreview, false, doEditProcess);
}

void QVHFileListCommonCtl::showMsgForContainAIOCRData() {
    showOnMainWindow(text(AIOcrText::kFolderHasAIOCR), {QLatin1String(AIOcrText::kOK)}, {{}});
}

bool QVHFileListCommonCtl::isHasAIOCRErrorContent(const QVariantList& arrSelectedFiles) {
    for (const QVariant& item : arrSelectedFiles)
        if (hasAIError(integerAt(recordAt(item), Key::aiOCRStatusKey))) return true;
    return false;
}

AIErrorInfo QVHFileListCommonCtl::getAIErrorInfo(const QVariantList& arrSelectedFiles) {
    AIErrorInfo info;
    for (const QVariant& item : arrSelectedFiles) {
        const QVariantMap record = recordAt(item);
        const auto contentId = stringAt(record, Key::contentIdKey);
        if (!contentId) continue;
        const auto status = integerAt(record, Key::aiOCRStatusKey);
        if (!hasAIError(status)) continue;
        if (info.errorContentIds.isEmpty()) {
            info.firstErrorStatus = status;
            info.firstErrorFileType = integerAt(record, Key::fileTypeKey);
        }
        info.errorContentIds << *contentId;
    }
    return info;
}

bool QVHFileListCommonCtl::handleAIErrorForOpenFiles(const QVariantList& arrSelectedFiles,
                                                     std::function<void()> openFilesProcess) {
    const AIErrorInfo info = getAIErrorInfo(arrSelectedFiles);
    if (!info.firstErrorStatus || !info.firstErrorFileType) return false;
    // The network error is told by its bit, also beside other options of the status.
    QString message = text((*info.firstErrorStatus & AIStatus::aiErrorNETWORK) ? AIOcrText::kNetworkError
                                                                               : AIOcrText::kOpenErrorTitle);
    const qint64 fileType = *info.firstErrorFileType;
    if (fileType != 2 && fileType != 3 && fileType != 4)
        message += QLatin1Char('\n') + text(AIOcrText::kOpenErrorPDF);
    const QStringList ids = info.errorContentIds;
    return showOnMainWindow(message, {QLatin1String(AIOcrText::kOK)},
                            {[ids, open = std::move(openFilesProcess)] {
                                QMetaObject::invokeMethod(
                                    QCoreApplication::instance(),
                                    [ids, open] {
                                        resetAIOCRStatus(ids);
                                        if (open) open();
                                    },
                                    Qt::QueuedConnection);
                            }});
}

void QVHFileListCommonCtl::resetAIOCRStatus(const QStringList& ContentIDs) {
    editBus()->resetAIOCRStatus(
        ContentIDs,
        [](const QVariantMap& message) {
            const QVariant files = message.value(QStringLiteral("FILES"));
            if (asInteger(message.value(QStringLiteral("ERROR_CODE"))) != 0 ||
                files.typeId() != QMetaType::QVariantList)
                return;
            auto store = redux::QVStore::shared();
            if (!store) return;
            try {
                store->dispatch(QVFileActionCreator::registerWithUpdateFolder(files, false));
            } catch (...) {
                std::fprintf(stdout, "Failed to dispatch!\n");
            }
        },
        [](const QVariantMap&) {}, [](const QVXPCError&) {});
}

bool QVHFileListCommonCtl::isHasAIOcrContentInDB() {
    return inAIProcessingFailingClosed(std::nullopt);
}

bool QVHFileListCommonCtl::getAIOCRDatasByFolderId(const QString& folderId) {
    return inAIProcessingFailingClosed(folderId);
}

} // namespace qv::dazu
