#include "dazu/contentlist/QVHCardReceiptExport.h"

#include "ContentValues.h"
#include "FolderChooser.h"

#include "dazu/common/Helpers/QVHSpinProgressIndicator.h"
#include "dazu/common/QVHCommon.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/contentlist/QVHSelectionChecks.h"
#include "dazu/state/Models.h"

#include "QVDBManager/ItemKeys.h"
#include "QVDBManager/Options.h"
#include "QVDispatch/SerialQueue.h"
#include "QVHContactExport/QVHCExporter.h"
#include "qv/appkit/AppKit.h"
#include "qv/profiles/main/QVExportReceiptCSV.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QThreadPool>
#include <QWidget>

#include <memory>

namespace qv::dazu {

namespace {

namespace Key = db::ItemKey::Text;
using values::integerOf;
using values::recordOf;

QString text(const char* key) {
    return routesLocalizer()(QString::fromLatin1(key));
}

std::optional<QVariantList> storeOptionRecords(const QString& slice) {
    const auto state = mainStoreStateProvider()();
    if (!state) return std::nullopt;
    if (const auto model = sliceAs<QVMetasModel>(*state, slice)) return model->_info;
    const QVariant v = state->value(slice);
    if (v.typeId() == QMetaType::QVariantList) return v.toList();
    return std::nullopt;
}

void defaultChooseSaveFile(QWidget* window, const QString& suffix,
                           std::function<void(std::optional<QString>)> done) {
    auto* dialog = new QFileDialog(window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(suffix);
    dialog->setNameFilter(QStringLiteral("*.") + suffix);
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        const QStringList chosen = dialog->selectedFiles();
        if (result != QDialog::Accepted || chosen.isEmpty()) return done(std::nullopt);
        done(chosen.first());
    });
    dialog->open();
}

QMenuBar* defaultMainMenuBar() {
    auto* main = qobject_cast<QMainWindow*>(findContentMainWindow());
    return main ? main->menuBar() : nullptr;
}

CardReceiptExportContext withDefaults(CardReceiptExportContext c) {
    if (!c.chooseFolder) c.chooseFolder = chooseFolderOnSheet;
    if (!c.chooseSaveFile) c.chooseSaveFile = defaultChooseSaveFile;
    if (!c.selectedFiles) c.selectedFiles = getselectFiles;
    if (!c.optionRecords) c.optionRecords = storeOptionRecords;
    if (!c.mainMenuBar) c.mainMenuBar = defaultMainMenuBar;
    if (!c.finished) c.finished = [](int) {};
    return c;
}

// Shows the one-button result alert on the window and tells the context.
void showResultAlert(QWidget* window, const QString& key, int code) {
    qv::appkit::Alert alert;
    alert.key = key;
    alert.message = key.isEmpty() ? QString() : routesLocalizer()(key);
    alert.buttons = {text(CardExportText::kButtonOK)};
    if (window)
        qv::appkit::AlertPresenter::current().showSheet(window, alert, [](int) {});
    else
        qv::appkit::AlertPresenter::current().showApplicationModal(nullptr, alert, [](int) {});
    cardReceiptExportContext().finished(code);
}

// Runs `work` on a worker; `done` gets its answer on the GUI thread, with the window when it is
// still open.
void onWorker(QWidget* window, std::function<int()> work, std::function<void(QWidget*, int)> done) {
    QPointer<QWidget> guard(window);
    QThreadPool::globalInstance()->start([work = std::move(work), done = std::move(done), guard] {
        const int code = work();
        qv::mainQueueAsync([done, guard, code] { done(guard.data(), code); });
    });
}

// The card export records of the selection, or the code that ends the export before the exporter.
struct CardSnapshot {
    std::optional<quint32> failure;
    QVariantList records;
};
CardSnapshot snapshotCards() {
    const QVariantList selection = cardReceiptExportContext().selectedFiles();
    if (selection.isEmpty()) return {kCardExportNothingSelected, {}};
    for (const QVariant& item : selection)
        if (integerOf(recordOf(item), Key::docTypeKey) != qint64(db::DocType::bussinessCard))
            return {kCardExportNotCards, {}};
    CardSnapshot s;
    for (const QVariant& item : selection) {
        const QVariant info = recordOf(item).value(QLatin1String(Key::businessCardInfoKey));
        if (info.typeId() == QMetaType::QVariantMap) s.records << cardExportRecord(info.toMap());
    }
    return s;
}

int runExporter(exportType type, const QString& url, const QVariantList& records) {
    QVHCExporter& exporter = QVHCExporter::shareQVHCExporter();
    switch (type) {
    case exportType::csv:
        return exporter.ExportToCSV(url, records);
    case exportType::text:
        return exporter.ExportToText(url, records);
    case exportType::vcard:
        return exporter.ExportToVCard(url, records);
    case exportType::xml:
        return exporter.ExportToXML(url, records);
    }
    return QVHCExporter::kParam;
}

const char* suffixOf(exportType type) {
    switch (type) {
    case exportType::csv:
        return "csv";
    case exportType::text:
        return "txt";
    case exportType::xml:
        return "xml";
    case exportType::vcard:
        break;
    }
    return nullptr;
}

// The path without the extension of its last component.
QString withoutExtension(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot <= slash + 1) return path;
    return path.left(dot);
}

} // namespace

QString cardExportMessageKey(quint32 code) {
    namespace T = CardExportText;
    const char* const keys[] = {T::kNoError,   T::kParam,         T::kSaveFailed,
                                T::kOutOfDisk, T::kGetFileFailed, T::kFileTypeError};
    return code < std::size(keys) ? QLatin1String(keys[code]) : QString();
}

QString receiptExportMessageKey(int code) {
    namespace T = ReceiptExportText;
    const char* const keys[] = {
        T::kNoError,        CardExportText::kSaveFailed, T::kPathLength, T::kGetData,   T::kCreateFile,
        T::kFileAttributes, CardExportText::kOutOfDisk,  T::kFileHandle, T::kChangeData};
    return code >= 0 && code < int(std::size(keys)) ? QLatin1String(keys[code]) : QString();
}

QString cardCountryDisplayName(const QString& id) {
    if (commandContext().isDataSync()) return id;
    const QVariantList options =
        cardReceiptExportContext().optionRecords(QStringLiteral("Regions")).value_or(QVariantList());
    for (const QVariant& o : options) {
        const QVariantMap option = recordOf(o);
        const QVariant code = option.value(db::QVOptionsKey::code);
        if (code.typeId() != QMetaType::QString || code.toString() != id) continue;
        const QVariant value = option.value(db::QVOptionsKey::value);
        return value.typeId() == QMetaType::QString ? value.toString() : QString();
    }
    return {};
}

QVariantMap cardExportRecord(const QVariantMap& info) {
    static const std::pair<const char*, const char*> stored[] = {
        {"company", Key::companyKey},
        {"company_kana", Key::companyKanaKey},
        {"department", Key::departmentKey},
        {"name", Key::fullNameKey},
        {"name_kana", Key::fullNameKanaKey},
        {"position", Key::jobTitleKey},
        {"phone", Key::phoneNumberKey},
        {"fax", Key::faxNumberKey},
        {"zip_code", Key::zipCodeKey},
        {"address", Key::addressKey},
        {"email", Key::emailKey},
        {"web", Key::websiteKey},
        {"mobile_phone", Key::mobilePhoneKey},
        {"memo", Key::memoKey},
        {"register_Date", Key::cardDateKey},
        {"city", Key::cityKey},
        {"region", Key::stateKey},
        {"street", Key::streetKey},
        {"name_kana_compo_sei", Key::familyNameKanaKey},
        {"name_kana_compo_mei", Key::firstNameKanaKey},
        {"name_kana_compo_middle", Key::middleNameKanaKey},
    };
    QVariantMap record;
    for (const auto& [out, key] : stored)
        if (info.contains(QLatin1String(key)))
            record.insert(QLatin1String(out), info.value(QLatin1String(key)));
    if (info.contains(QLatin1String(Key::regionKey)))
        record.insert(QStringLiteral("country"),
                      cardCountryDisplayName(info.value(QLatin1String(Key::regionKey)).toString()));
    auto part = [](const QVariantMap& m, const char* key) {
        const QVariant v = m.value(QLatin1String(key));
        return v.typeId() == QMetaType::QString ? v.toString() : QString();
    };
    QString given = part(info, Key::firstNameKey), family = part(info, Key::familyNameKey),
            middle = part(info, Key::middleNameKey);
    const QVariant fullName = info.value(QLatin1String(Key::fullNameKey));
    if (given.isEmpty() && family.isEmpty() && middle.isEmpty() && fullName.typeId() == QMetaType::QString)
        if (const auto parts = QVHCommon::separateName(fullName.toString())) {
            given = part(*parts, "firstName");
            family = part(*parts, "familyName");
            middle = part(*parts, "middleName");
        }
    record.insert(QStringLiteral("name_compo_sei"), family);
    record.insert(QStringLiteral("name_compo_mei"), given);
    record.insert(QStringLiteral("name_compo_middle"), middle);
    if (!fullName.isValid() || (fullName.typeId() == QMetaType::QString && fullName.toString().isEmpty()))
        record.insert(QStringLiteral("file_name"), text(CardExportText::kExportName));
    return record;
}

CardReceiptExportContext& cardReceiptExportContext() {
    static CardReceiptExportContext context = withDefaults({});
    return context;
}

void setCardReceiptExportContext(CardReceiptExportContext context) {
    cardReceiptExportContext() = withDefaults(std::move(context));
}

QString QVHFileListCommonCtl::removeSuffixes(const QString& fileUrl, const QString& type) {
    return fileUrl.endsWith(type) ? withoutExtension(fileUrl) : fileUrl;
}

void QVHFileListCommonCtl::openVCardSelectPanel(exportType type, QWidget* window) {
    QPointer<QWidget> guard(window);
    cardReceiptExportContext().chooseFolder(
        window, text(CardExportText::kFolderPrompt), [type, guard](std::optional<QString> folder) {
            if (!folder) return;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [type, guard, folder = *folder] { cardExport(type, guard.data(), folder); },
                Qt::QueuedConnection);
        });
}

void QVHFileListCommonCtl::openUrlSelectPanel(exportType type, QWidget* window) {
    QPointer<QWidget> guard(window);
    const char* suffix = suffixOf(type);
    cardReceiptExportContext().chooseSaveFile(
        window, suffix ? QLatin1String(suffix) : QString(),
        [type, guard, suffix](std::optional<QString> path) {
            if (!path) return;
            QString url = *path;
            if (suffix)
                url = removeSuffixes(url, u'.' + QLatin1String(suffix)) + u'.' + QLatin1String(suffix);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [type, guard, url] { cardExport(type, guard.data(), url); },
                Qt::QueuedConnection);
        });
}

quint32 QVHFileListCommonCtl::contractCardExport(const QString& fileUrl, exportType type) {
    const CardSnapshot s = snapshotCards();
    if (s.failure) return *s.failure;
    return quint32(runExporter(type, fileUrl, s.records));
}

void QVHFileListCommonCtl::cardExport(exportType type, QWidget* window, const QString& fileUrl) {
    CardSnapshot s = snapshotCards();
    if (s.failure) {
        const quint32 code = *s.failure;
        return showResultAlert(window, cardExportMessageKey(code), int(code));
    }
    onWorker(
        window,
        [type, fileUrl, records = std::move(s.records)] { return runExporter(type, fileUrl, records); },
        [](QWidget* w, int code) { showResultAlert(w, cardExportMessageKey(quint32(code)), code); });
}

void QVHFileListCommonCtl::outputReceiptContent(QWidget* window) {
    QPointer<QWidget> guard(window);
    cardReceiptExportContext().chooseSaveFile(
        window, QStringLiteral("csv"), [guard](std::optional<QString> path) {
            if (!path || path->isEmpty()) return;
            QString base = *path;
            if (base.endsWith(QLatin1String(".csv"))) base.chop(4);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [guard, base] { receiptExport(guard.data(), base); },
                Qt::QueuedConnection);
        });
}

void QVHFileListCommonCtl::receiptExport(QWidget* window, const QString& fileUrlPath) {
    const QVariantList selection = cardReceiptExportContext().selectedFiles();
    const bool condor = commandContext().isCondorEZR();
    const bool invoice = condor && getSelectedFilesTypeFlag(selection).bInvoiceReceipt;
    auto& spinner = QVHSpinProgressIndicator::shared();
    const auto token = spinner.beginProgress(
        text(invoice ? ReceiptExportText::kProgressInvoice : ReceiptExportText::kProgressReceipt), QString(),
        window, false, false);
    // Everything the exporter reads of the application, read here.
    qv::profiles::QVExportReceiptCSV::Environment env;
    env.isCondorEZRAdd = [condor] { return condor; };
    env.isDataSync = [sync = commandContext().isDataSync()] { return sync; };
    env.taxSettings = [taxes = qv::profiles::QVExportReceiptCSV::getTaxSettingsArray()] { return taxes; };
    QHash<QString, std::optional<QVariantList>> slices;
    for (const char* slice : {"Vendors", "Taxtypes", "Category", "PaymentMethods", "CardTypes", "CardNumbers",
                              "TaxCategorys", "CurrencySigns"})
        slices.insert(QLatin1String(slice), cardReceiptExportContext().optionRecords(QLatin1String(slice)));
    env.optionRecords = [slices](const QString& slice) { return slices.value(slice); };
    auto exporter = std::make_shared<qv::profiles::QVExportReceiptCSV>(std::move(env));
    onWorker(
        window,
        [exporter, path = fileUrlPath + QStringLiteral(".csv"), selection] {
            return exporter->exportCSV(path, selection);
        },
        [token](QWidget* w, int code) {
            QVHSpinProgressIndicator::shared().endProgress(token);
            showResultAlert(w, receiptExportMessageKey(code), code);
        });
}

bool QVHFileListCommonCtl::validateBeforeOutput(const QVariantList& arrSelectedFiles) {
    if (checkFolderType().bInTrash) return false;
    const SelectedFileTypeFlag flag = getSelectedFilesTypeFlag(arrSelectedFiles);
    if (!flag.bBusinessCard && !flag.bReceipt) return false;
    if (flag.iKindCount >= 2 || flag.bFeedbacking) return false;
    return !(commandContext().isCondorEZR() && flag.iKindCount == 1 && flag.bInvoiceReceipt &&
             flag.bPlainReceipt);
}

bool QVHFileListCommonCtl::validateBeforeOutputReceipt(const QVariantList& arrSelectedFiles) {
    const SelectedFileTypeFlag flag = getSelectedFilesTypeFlag(arrSelectedFiles);
    const bool invoice = commandContext().isCondorEZR() && !flag.bBusinessCard && flag.bInvoiceReceipt;
    if (QMenuBar* bar = cardReceiptExportContext().mainMenuBar())
        if (QAction* item = qv::appkit::actionAtTagPath(bar, {2, 6, 1}))
            item->setText(text(invoice ? ReceiptExportText::kMenuInvoice : ReceiptExportText::kMenuReceipt));
    return flag.bReceipt && !isHasAIOcrContent(arrSelectedFiles);
}

} // namespace qv::dazu
