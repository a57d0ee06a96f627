/*
 * Asks the user how to recognise the text of chosen records again and sends the answer to the
 * shared store as one action. reRecognition turns down an empty or held selection, then showDialog
 * sums the records up in a Selection, prepares the shared options view and runs the alert. The
 * alert answers later through a callback that reads the choices back from that same view, so the
 * view has to outlive the alert and keep its state until the request is built. When the
 * recognition kind is on offer, a second question may come before requestReRecognition.
 */
#include "dazu/mainwindow/QVHReRecognition.h"

#include "dazu/common/CLCommon.h"
#include "dazu/common/QVErrorDefine.h"
#include "dazu/common/QVHCommon.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/TutorialWindow/QVTutorialGuideView.h"
#include "dazu/mainwindow/QVHReRecogniseListViewCtl.h"
#include "dazu/state/FileActions.h"
#include "dazu/state/Models.h"

#include "QVDBManager/ItemKeys.h"
#include "QVReduxKit/SharedStore.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace qv::dazu {

namespace {

namespace Key = db::ItemKey::Text;

// Anything but a map gives an empty map, so later lookups yield invalid values instead of failing.
QVariantMap recordAt(const QVariant& v) {
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap{};
}

QString text(const char* key) {
    return routesLocalizer()(QLatin1String(key));
}

QString docTypeName(DocType type) {
    switch (type) {
    case DocType::document:
        return text("IDS_Meta_BasicInfo_Doctype_Doc");
    case DocType::photo:
        return text("IDS_Meta_BasicInfo_Doctype_Photo");
    case DocType::businessCard:
        return text("IDS_Meta_BasicInfo_Doctype_Card");
    case DocType::receipt:
        return text("IDS_Meta_BasicInfo_Doctype_Receipt");
    }
    return {};
}

// The alert of a question or notice on the main window (nothing without one).
void alertOnMainWindow(const QString& message, const QStringList& buttonKeys,
                       const QList<std::function<void()>>& actions) {
    // The button titles go in as keys, unlike those for runAlert, which are localized beforehand.
    // The callers pass one action for each key, an empty one where a press needs no work.
    const CommandContext& c = commandContext();
    if (QObject* window = c.mainWindow()) c.showAlert(window, message, buttonKeys, actions);
}

bool checked(const QCheckBox* box) {
    return box && box->isChecked();
}

// The alert with the options view below its message; the view goes back to no parent when the alert
// closes, so that the shared view outlives it.
void defaultRunAlert(QWidget* window, const QString& message, QWidget* accessory, QSize size,
                     const QStringList& buttons, std::function<void(int)> done) {
    auto* dialog = new QDialog(window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(dialog);
    auto* label = new QLabel(message, dialog);
    label->setWordWrap(true);
    label->setHidden(message.isEmpty()); // text fields without text take no room
    layout->addWidget(label);
    // The pointer clears itself if the view is destroyed while the alert is open, and the finished
    // handler checks it before touching the view.
    QPointer<QWidget> view = accessory;
    if (accessory) {
        accessory->setParent(dialog);
        accessory->setFixedSize(size);
        // setParent hides a widget, so the view has to be shown again explicitly.
        accessory->show();
        layout->addWidget(accessory);
    }
    auto* box = new QDialogButtonBox(dialog);
    QList<QPushButton*> pushButtons;
    for (const QString& title : buttons)
        pushButtons << box->addButton(title, pushButtons.isEmpty() ? QDialogButtonBox::AcceptRole
                                                                   : QDialogButtonBox::RejectRole);
    if (!pushButtons.isEmpty()) pushButtons.first()->setDefault(true);
    layout->addWidget(box);
    // Holds the index of the pressed button in the order of `buttons`, and stays -1 when the
    // dialog closes without one, for example by Escape. The platform may arrange the buttons
    // differently on screen, so the index comes from the list and not from the position.
    auto pressed = std::make_shared<int>(-1);
    QObject::connect(box, &QDialogButtonBox::clicked, dialog,
                     [dialog, pushButtons, pressed](QAbstractButton* b) {
                         *pressed = int(pushButtons.indexOf(static_cast<QPushButton*>(b)));
                         dialog->done(*pressed == 0 ? QDialog::Accepted : QDialog::Rejected);
                     });
    // This runs before the deferred deletion of the dialog, which would otherwise take the view
    // along as its child.
    QObject::connect(dialog, &QDialog::finished, dialog, [view, pressed, done = std::move(done)](int) {
        if (view) {
            view->hide();
            view->setParent(nullptr);
        }
        if (done) done(*pressed);
    });
    // open() returns at once, so whatever `done` needs must be captured by value.
    dialog->open();
}

// Replaces just the empty functions, so a caller may supply one of them and keep the defaults for
// the rest.
void fillDefaults(ReRecognitionServices& s) {
    const ReRecognitionServices d = ReRecognitionServices::defaults();
    if (!s.isShowAIControl) s.isShowAIControl = d.isShowAIControl;
    if (!s.isCondorEZRAdd) s.isCondorEZRAdd = d.isCondorEZRAdd;
    if (!s.runAlert) s.runAlert = d.runAlert;
    if (!s.changeContentLog) s.changeContentLog = d.changeContentLog;
    if (!s.sendChangeContentDataLog) s.sendChangeContentDataLog = d.sendChangeContentDataLog;
}

// What the dialog found out about the records.
struct Selection {
    QVariantList records;
    QStringList objectIds;
    DocType docType = DocType::document;
    bool anyPDF = false;
    bool showKind = false;
};

// Sends the request with the view's choices, after remembering them and writing the statistics.
void requestReRecognition(const Selection& s, qint64 language) {
    QVHReRecogniseListViewCtl& view = QVHReRecogniseListViewCtl::shared();
    const bool searchableChecked = checked(view._checkSearchablePDF);
    if (s.showKind)
        view.saveOCRTypeValue();
    else if (s.anyPDF)
        commandContext().setUserDefault(QLatin1String(ReRecogniseKey::IsSelectedContentInPDF),
                                        searchableChecked);
    const int viewKind = view.getSelectedOCRType();
    // With the kind on offer the embed box decides; without it the searchable box does, and only
    // if a PDF is among the records.
    const bool searchable = s.showKind ? checked(view._checkEmbedTextInPDF) : s.anyPDF && searchableChecked;
    const int kind = s.showKind ? viewKind : int(OCRType::normalOCR);

    const ReRecognitionServices& services = reRecognitionServices();
    // The statistics rows read each content's id, kind and raw data, so they take the records.
    services.changeContentLog(s.records,
                              {{QStringLiteral("Action"), 2},
                               {QStringLiteral("OCRLan"), language},
                               {QStringLiteral("SearchablePDF"), (s.anyPDF && searchableChecked) ? 1 : 0},
                               {QStringLiteral("DstDocType"), 0}});
    // The statistics count modes from 0 where the view counts from 1. View kind 1 with the embed
    // box ticked gives OcrMode 0 and TextInfoInPDF 1; view kind 2 gives OcrMode 1 and
    // TextInfoInPDF 0 whatever the box says.
    const int ocrMode = s.showKind ? viewKind - 1 : 0;
    services.sendChangeContentDataLog(
        s.records,
        {{QStringLiteral("OcrMode"), ocrMode},
         {QStringLiteral("Operation"), 2},
         {QStringLiteral("TextInfoInPDF"), (ocrMode == 0 && searchable) ? 1 : 0}},
        0);
    auto store = redux::QVStore::shared();
    if (!store) return;
    // An exception from the dispatch stops here, since this code runs inside a button callback.
    // The statistics have been written by then.
    try {
        store->dispatch(
            QVFileActionCreator::reRecognise(s.objectIds, int(language), int(s.docType), searchable, kind));
    } catch (...) {
        std::fprintf(stdout, "Failed to dispatch!\n");
    }
}

// Expects at least one record, because the document type is taken from the first one;
// reRecognition returns early on an empty list.
void showDialog(const QVariantList& records, QWidget* window, bool aiOffered) {
    Selection s;
    s.records = records;
    std::optional<QString> language;
    bool languagesDiffer = false;
    for (const QVariant& item : records) {
        const QVariantMap record = recordAt(item);
        if (asInteger(record.value(QLatin1String(Key::fileTypeKey))) == 1) s.anyPDF = true;
        const QVariant lang = record.value(QLatin1String(Key::ocrLanguageKey));
        // Records without a language string are skipped and do not count as differing.
        if (lang.typeId() != QMetaType::QString) continue;
        if (!language)
            language = lang.toString();
        else if (*language != lang.toString())
            languagesDiffer = true;
    }
    // The first record speaks for the whole selection. If its type is missing or has no DocType,
    // no dialog appears.
    const auto rawType = asInteger(recordAt(records.first()).value(QLatin1String(Key::docTypeKey)));
    const auto docType = rawType ? docTypeFromRaw(*rawType) : std::nullopt;
    if (!docType) return;
    s.docType = *docType;
    s.showKind = aiOffered && s.anyPDF && s.docType != DocType::photo;
    // Photos are handled as if no PDF were selected, which picks the small view and keeps the
    // searchable choice out of the request.
    if (s.docType == DocType::photo) s.anyPDF = false;

    const ReRecognitionServices& services = reRecognitionServices();
    const QString name = s.docType == DocType::receipt && services.isCondorEZRAdd()
                             ? text(ReRecognitionText::kReceiptInvoice)
                             : docTypeName(s.docType);
    const QString message = formatWithArguments(text(ReRecognitionText::kMessage), {name});

    QVHReRecogniseListViewCtl& view = QVHReRecogniseListViewCtl::shared();
    const QSize size = reRecognitionAccessorySize(s.showKind, !s.anyPDF);
    view.updateReRecogniseListView(s.docType, !s.anyPDF,
                                   {{QLatin1String(ReRecogniseKey::bShowOcrView), s.showKind}});
    bool shared = false;
    qint64 shown = 0;
    // A language is preselected only when the records that have one agree and it reads as a
    // number. "5" and "5" select 5; "5" and "7", or a text that is no number, leave `shared` false
    // and fall through to the choice by document type.
    if (language && !languagesDiffer) shown = language->toLongLong(&shared);
    if (shared)
        view.updatePopSelectItem(shown);
    else if (s.docType == DocType::receipt)
        view.updatePopSelectItem(1000);
    else if (s.docType != DocType::photo)
        view.updatePopSelectItem(99);

    for (const QVariant& item : records) {
        const QVariant id = recordAt(item).value(QLatin1String(Key::objectIdKey));
        // A record without a string id drops out of the request but stays in `records`, which the
        // statistics and the confirmation use.
        if (id.typeId() == QMetaType::QString) s.objectIds << id.toString();
    }
    services.runAlert(
        window, message, view.view(), size, {text(AIOcrText::kYes), text(AIOcrText::kNo)}, [s](int pressed) {
            // Index 0 is the yes button; 1 and the -1 of a dialog closed without a button both end
            // here.
            if (pressed != 0) return;
            const auto chosen = QVHReRecogniseListViewCtl::shared().selectedLanguage();
            if (!chosen) return;
            const qint64 lang = *chosen;
            if (!s.showKind) return requestReRecognition(s, lang);
            const OCRType kind = ocrTypeFromView(QVHReRecogniseListViewCtl::shared().getSelectedOCRType());
            // The language is fixed now, while requestReRecognition reads the other choices from
            // the view once the confirmation lets it run.
            QVHFileListCommonCtl::showReRecogniseConfirmationAndExecute(
                s.records, kind, [s, lang] { requestReRecognition(s, lang); });
        });
}

} // namespace

ReRecognitionServices ReRecognitionServices::defaults() {
    ReRecognitionServices s;
    s.isShowAIControl = [] {
        const auto& shows = QVTutorialGuideView::showAIControl();
        // The hook may be unset, which counts as not showing the control.
        return shows && shows();
    };
    s.isCondorEZRAdd = [] { return getIsCondorEXRAdd(); };
    s.runAlert = defaultRunAlert;
    s.changeContentLog = [](const QVariantList& files, const QVariantMap& info) {
        // The qualified name is needed because the member of the same name hides the free function
        // in this scope.
        qv::dazu::changeContentLog(files, info);
    };
    s.sendChangeContentDataLog = [](const QVariantList& files, const QVariantMap& info, qint64 dst) {
        qv::dazu::sendChangeContentDataLog(files, info, dst);
    };
    return s;
}

ReRecognitionServices& reRecognitionServices() {
    static ReRecognitionServices services = [] {
        ReRecognitionServices s;
        fillDefaults(s);
        return s;
    }();
    return services;
}

// Replaces the whole set: a function left empty goes back to its default, not to the one installed
// before. Filling the gaps first lets the code here call the services without checking them.
void setReRecognitionServices(ReRecognitionServices services) {
    fillDefaults(services);
    reRecognitionServices() = std::move(services);
}

// The kind options decide first, so `noPDF` matters only without them.
QSize reRecognitionAccessorySize(bool showOCRKind, bool noPDF) {
    if (showOCRKind) return {600, 305};
    return noPDF ? QSize(450, 65) : QSize(450, 100);
}

// The hold is checked before the window is looked up, so a refused selection gets its alert and no
// dialog.
void QVHFileListCommonCtl::reRecognition(const QVariantList& arrSelectedFiles) {
    if (arrSelectedFiles.isEmpty()) return;
    // Held by a running scan-to flow, or the hold could not be checked: refused with its reason.
    if (const CheckAnswer held = scanToHoldOf(arrSelectedFiles); held != CheckAnswer::Granted) {
        const char* reason = held == CheckAnswer::Refused ? ReRecognitionText::kScanEditFailed
                                                          : SelectionCheckText::kCheckNotMadeMessage;
        alertOnMainWindow(text(reason), {QLatin1String(ReRecognitionText::kAlertOK)}, {{}});
        return;
    }
    auto* window = qobject_cast<QWidget*>(commandContext().mainWindow());
    if (!window) return;
    showDialog(arrSelectedFiles, window, reRecognitionServices().isShowAIControl());
}

// Picks one of three ways: ask about replacing existing results, ask about the changed
// recognition, or run directly. With normalOCR, a clear embed box and no replacement message due,
// `doreRecognise` runs at once without a question.
void QVHFileListCommonCtl::showReRecogniseConfirmationAndExecute(const QVariantList& files, OCRType ocrType,
                                                                 std::function<void()> doreRecognise) {
    const bool embedText = checked(QVHReRecogniseListViewCtl::shared()._checkEmbedTextInPDF);
    const QStringList yesNo{QLatin1String(AIOcrText::kYes), QLatin1String(AIOcrText::kNo)};
    if (shouldShowReRecogniseMessage(files, ocrType, embedText)) {
        alertOnMainWindow(aiReplacementMessage(files, AIOcrText::kReplaceByReRecognition), yesNo,
                          {doreRecognise, {}});
    } else if (ocrType != OCRType::normalOCR || embedText) {
        alertOnMainWindow(text(AIOcrText::kChangeOCR), yesNo, {doreRecognise, {}});
    } else if (doreRecognise) {
        doreRecognise();
    }
}

} // namespace qv::dazu
