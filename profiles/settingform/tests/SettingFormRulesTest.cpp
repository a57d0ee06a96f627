// The settings form's decisions over small display objects: names, errors, services and AI,
// document types, destinations, the checks before saving and the receipt reset.
#include "qv/profiles/settingform/SettingFormRules.h"
#include "qv/profiles/settingform/ScanSettingRules.h"

#include "qv/profiles/PopupFillers.h"
#include "qv/profiles/UserColors.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace qv::profiles;
using namespace qv::profiles::settingform;

namespace {

// A display object with one detail per listed type; `format`, `resolution` the same in each.
QSharedPointer<QVDisplayObject> profile(qint64 destination, qint64 docType,
                                        QList<qint64> types = {1, 2, 3, 4, 5}, qint64 format = 1) {
    // The starting values matter to the tests below: resolution 4 lets a change to 3 be seen,
    // method 1 differs from the 2 and 3 that the AI answers write, and "none" means no detail has
    // a service until a test sets one.
    auto d = QSharedPointer<QVDisplayObject>::create();
    d->Destination->value = destination;
    d->DocType->value = docType;
    // A type left out of the list gets no detail at all, which is how the tests build a missing
    // configuration.
    for (qint64 t : types) {
        auto detail = QSharedPointer<QVDisplayModeDetail>::create();
        detail->DocType->value = t;
        detail->FileFormat->value = format;
        detail->Resolutions->value = 4;
        detail->TextOCRMethod->value = 1;
        detail->QCloudConfig->ExternalService->strValue = QStringLiteral("none");
        d->DocDetails << detail;
    }
    return d;
}

// The type must be one the object was built with, because the detail found is used without a null
// check.
void service(const QVDisplayObject& d, qint64 type, const QString& name) {
    detailOfType(d, type)->QCloudConfig->ExternalService->strValue = name;
}

// Plain sets neither flag, Reader the first and Titler the second. Either flag is enough to keep a
// service from counting as lacking AI. "none" is not an entry here.
const QList<CloudService> kServices = {{QStringLiteral("Plain"), {}, false, false},
                                       {QStringLiteral("Reader"), {}, true, false},
                                       {QStringLiteral("Titler"), {}, false, true}};

} // namespace

TEST(SettingFormRules, NameIsCutToThirtyTwoUnitsWithoutSplittingACharacter) {
    EXPECT_EQ(shownProfileName(QString(40, QLatin1Char('a'))), QString(32, QLatin1Char('a')));
    // The emoji takes two UTF-16 units, at positions 32 and 33. A cut after 32 would leave half a
    // surrogate pair, so the whole character goes and 31 units remain.
    const QString surrogate = QString(31, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80") + "b";
    EXPECT_EQ(shownProfileName(surrogate), QString(31, QLatin1Char('a')));
    // Here the cut would fall between "e" and its combining accent. Both units are valid alone,
    // but they form one visible character, so both are dropped.
    const QString composed = QString(31, QLatin1Char('a')) + QString::fromUtf8("e\xCC\x81") + "b";
    EXPECT_EQ(shownProfileName(composed), QString(31, QLatin1Char('a')));

    // A name counts as generated when NAMEAUTO is set without NAMEEDIT and the second argument is
    // 0. Each of the next three lines breaks one of these conditions.
    EXPECT_TRUE(nameIsGenerated(NAMEAUTO, 0));
    EXPECT_FALSE(nameIsGenerated(NAMEAUTO | NAMEEDIT, 0));
    EXPECT_FALSE(nameIsGenerated(NAMEAUTO, 7));
    EXPECT_FALSE(nameIsGenerated(0, 0));
}

TEST(SettingFormRules, FormShowsSettingErrorsAndTheMissingApplicationOnce) {
    struct Row {
        qint64 code, old;
        bool shown;
    };
    // Being an error is not enough to be shown: 55 and 60 are refused even after 0. Code 12 after
    // 12 stays hidden because it has not changed, and 0 means there is nothing to show.
    for (const Row& r : {Row{1, 0, true}, Row{54, 0, true}, Row{92, 0, true}, Row{60, 0, false},
                         Row{55, 0, false}, Row{12, 12, false}, Row{0, 5, false}})
        EXPECT_EQ(formShowsError(r.code, r.old), r.shown) << r.code << " after " << r.old;
}

TEST(SettingFormRules, ServicesLackAIUnlessTheyTakeSearchablePDFOrTitles) {
    auto d = profile(3, 0);
    // With "none" everywhere there is no service that could lack AI, so the answer is false rather
    // than true.
    EXPECT_FALSE(autoServicesLackAI(*d, kServices)); // three "none"
    service(*d, 1, "Plain");
    EXPECT_TRUE(autoServicesLackAI(*d, kServices));
    // Type 1 still holds Plain here. One service that can use AI is enough for the whole Auto set,
    // so a change to this rule must look at all the details together.
    service(*d, 2, "Reader");
    EXPECT_FALSE(autoServicesLackAI(*d, kServices));
    service(*d, 2, "Titler");
    EXPECT_FALSE(autoServicesLackAI(*d, kServices));
    // The receipt configuration missing, the others "none": it resolves to the empty name.
    auto noReceipt = profile(3, 0, {1, 2, 4, 5});
    EXPECT_TRUE(autoServicesLackAI(*noReceipt, kServices));
    // The mail service with an address counts as "none" where the switch asks for it.
    auto mail = profile(2, 1);
    mail->QCloudConfig->ExternalService->strValue = QString::fromLatin1(kMailService);
    // The two calls differ in the last argument alone. With true the mail service is treated as
    // "none", and "none" does not lack AI.
    EXPECT_TRUE(resolveService(mail->QCloudConfig.get(), kServices).lacksAI());
    EXPECT_FALSE(resolveService(mail->QCloudConfig.get(), kServices, true).lacksAI());
}

TEST(SettingFormRules, DocumentTypeChoiceAsksWhereItMust) {
    struct Row {
        const char* what;
        qint64 destination, from, to;
        bool ae;
        qint64 documentFormat;
        qint64 ai;
        const char* docService;
        DocTypeStep step;
    };
    // Each question needs its full set of conditions. Leaving receipt asks on an AE scanner but
    // not on another; going to Auto asks with Word but not with PDF; a cloud profile asks about AI
    // when AI is on, Auto is chosen and the services lack it.
    const Row rows[] = {
        {"same type", 0, 1, 1, false, 1, 0, "none", DocTypeStep::Unchanged},
        {"AE folder leaves receipt", 0, 3, 1, true, 1, 0, "none", DocTypeStep::AskReceiptAE},
        {"not AE leaves receipt", 0, 3, 1, false, 1, 0, "none", DocTypeStep::RunRules},
        {"Auto with Word", 0, 1, 0, false, 7, 0, "none", DocTypeStep::AskOfficeToAuto},
        {"Auto with PDF", 0, 1, 0, false, 1, 0, "none", DocTypeStep::RunRules},
        {"service profile", 2, 1, 2, false, 1, 0, "none", DocTypeStep::AskService},
        {"cloud, AI off", 3, 1, 0, false, 1, 0, "Plain", DocTypeStep::DispatchCloud},
        {"cloud, AI on, Auto, lacking", 3, 1, 0, false, 1, 1, "Plain", DocTypeStep::AskServiceAI},
        {"cloud, AI on, Auto, all none", 3, 1, 0, false, 1, 1, "none", DocTypeStep::DispatchCloud},
        {"cloud, AI on, Auto, one reader", 3, 1, 0, false, 1, 1, "Reader", DocTypeStep::DispatchCloud},
    };
    for (const Row& r : rows) {
        auto d = profile(r.destination, r.from, {1, 2, 3, 4, 5}, r.documentFormat);
        d->UseAISettings->value = r.ai;
        // The row's service goes on type 1 and the other four details stay "none". "Plain"
        // therefore makes a set in which the one real service lacks AI.
        service(*d, 1, r.docService);
        // The copy has to be taken before the choice, because chooseDocType writes the new type
        // into the display object even when the step it returns is a question still to be
        // answered.
        const auto old = d->copy();
        const DocTypeChoice c = chooseDocType(*d, *old, r.to, 1, r.ae, kServices);
        EXPECT_EQ(c.step, r.step) << r.what;
        EXPECT_EQ(d->DocType->value, r.to) << r.what;
        EXPECT_EQ(old->DocType->value, r.from) << r.what; // the copy is what a No answer restores
    }
    // A cloud profile shows Document for Auto, the chosen type otherwise.
    auto cloud = profile(3, 1);
    // The stored type becomes 0 for Auto while nAutoDocType becomes 1, so the two must not be used
    // for one another. For type 3 both are 3.
    EXPECT_EQ(chooseDocType(*cloud, *cloud->copy(), 0, 2, false, kServices).nAutoDocType, 1);
    EXPECT_EQ(chooseDocType(*cloud, *cloud->copy(), 3, 2, false, kServices).nAutoDocType, 3);
    // The mail service with an address becomes "none" before the type branch.
    auto mail = profile(2, 1);
    mail->QCloudConfig->ExternalService->strValue = QString::fromLatin1(kMailService);
    // 0 says that an address is present. With it the choice replaces the service name in the
    // display object itself, so the caller sees "none" afterwards.
    mail->EmailAddressIsEmpty->value = 0;
    chooseDocType(*mail, *mail->copy(), 2, 1, false, kServices);
    EXPECT_EQ(mail->QCloudConfig->ExternalService->strValue, QStringLiteral("none"));
}

TEST(SettingFormRules, AIAnswersRewriteTheConfigurations) {
    // The two functions return a different number for each type, so a language written to the
    // wrong detail shows up: type 4 must receive 14 and 24, type 1 must receive 11 and 21.
    const auto paper = [](qint64 t) { return 10 + t; };
    const auto pdf = [](qint64 t) { return 20 + t; };
    // Off, No: AI back on, resolution 4 -> 3, the AI languages for a cloud profile.
    auto d = profile(3, 0);
    applyAIOffAnswer(*d, false, paper, pdf);
    EXPECT_EQ(d->UseAISettings->value, 1);
    for (const auto& detail : d->DocDetails) {
        EXPECT_EQ(detail->Resolutions->value, 3);
        // After No on a cloud profile the languages are the fixed values 99 and 0, not the results
        // of the two functions passed in.
        EXPECT_EQ(detail->PaperLagOcr->value, 99);
        EXPECT_EQ(detail->PDFLagOcr->value, 0);
    }
    // Off, Yes on a cloud profile: method custom and the cloud defaults of each type.
    applyAIOffAnswer(*d, true, paper, pdf);
    EXPECT_EQ(d->UseAISettings->value, 0);
    for (const auto& detail : d->DocDetails) {
        EXPECT_EQ(detail->TextOCRMethod->value, 3);
        EXPECT_EQ(detail->PaperLagOcr->value, 10 + detail->DocType->value);
        EXPECT_EQ(detail->PDFLagOcr->value, 20 + detail->DocType->value);
    }
    // A folder profile keeps its languages.
    auto folder = profile(0, 0);
    // 7 is neither the AI language 99 nor the 11 that the function would give for type 1, so
    // finding it afterwards proves that nothing was written.
    folder->DocDetails[0]->PaperLagOcr->value = 7;
    applyAIOffAnswer(*folder, false, paper, pdf);
    EXPECT_EQ(folder->DocDetails[0]->PaperLagOcr->value, 7);

    // PDF confirmation, not-change choice and Yes: method 3, PDFSearchable kept, photo resolution kept.
    auto p = profile(0, 0);
    // Starting from 0 makes "kept" visible: the one-click choice further down sets this value to
    // 1, while the choice tested here must leave it alone.
    for (const auto& detail : p->DocDetails)
        detail->PDFSearchable->value = 0;
    applyAIOnPDFAnswer(*p, true, 1);
    EXPECT_EQ(p->UseAISettings->value, 1);
    EXPECT_EQ(detailOfType(*p, 1)->TextOCRMethod->value, 3);
    EXPECT_EQ(detailOfType(*p, 1)->PDFSearchable->value, 0);
    EXPECT_EQ(detailOfType(*p, 1)->Resolutions->value, 3);
    // The photo detail keeps both its resolution 4 and its method 1, while type 1 in the same
    // profile moves to resolution 3 and method 3.
    EXPECT_EQ(detailOfType(*p, 4)->Resolutions->value, 4);
    EXPECT_EQ(detailOfType(*p, 4)->TextOCRMethod->value, 1);
    // One click: searchable on, method 2.
    auto one = profile(0, 0);
    applyAIOnPDFAnswer(*one, true, 2);
    EXPECT_EQ(detailOfType(*one, 2)->PDFSearchable->value, 1);
    EXPECT_EQ(detailOfType(*one, 2)->TextOCRMethod->value, 2);
    // The non-PDF confirmation's Yes changes the photo resolution too; No turns AI off.
    auto jpg = profile(0, 0, {1, 2, 3, 4, 5}, 2);
    applyAIOnNonPDFAnswer(*jpg, true);
    EXPECT_EQ(detailOfType(*jpg, 4)->Resolutions->value, 3);
    // The No answer is applied to the object that Yes has just changed. It sets AI back to 0 and
    // puts the custom method 3 on the photo detail too.
    applyAIOnNonPDFAnswer(*jpg, false);
    EXPECT_EQ(jpg->UseAISettings->value, 0);
    EXPECT_EQ(detailOfType(*jpg, 4)->TextOCRMethod->value, 3);
}

TEST(SettingFormRules, TurningAIOnChoosesItsConfirmation) {
    // A service profile whose service is "none": the confirmation follows.
    auto none = profile(2, 1);
    none->QCloudConfig->ExternalService->strValue = QStringLiteral("none");
    // "none" passes the service test because there is no service to object to, so the step goes on
    // to the file format and PDF gives the PDF question.
    EXPECT_EQ(aiOnStep(*none, 1, kServices), AIOnStep::AskPDF);
    // In the list but offering neither: the service alert.
    none->QCloudConfig->ExternalService->strValue = QStringLiteral("Plain");
    EXPECT_EQ(aiOnStep(*none, 1, kServices), AIOnStep::AskServiceLacksAI);
    // A folder profile with a fixed type that cannot save PDFSearchable: non-PDF even for PDF.
    auto fixed = profile(0, 1);
    // The file format is still PDF here; the canSave flag alone decides the answer, so testing the
    // format is not enough.
    detailOfType(*fixed, 1)->PDFSearchable->canSave = false;
    EXPECT_EQ(aiOnStep(*fixed, 1, kServices), AIOnStep::AskNonPDF);
    // Auto with any configuration that cannot: non-PDF at once.
    auto autoFolder = profile(0, 0);
    // Four of the five details could save a searchable PDF. In Auto a single one that cannot is
    // enough for the non-PDF question.
    detailOfType(*autoFolder, 4)->PDFSearchable->canSave = false;
    EXPECT_EQ(aiOnStep(*autoFolder, 1, kServices), AIOnStep::AskNonPDF);
    // JPEG output: non-PDF; a missing configuration of a fixed type: non-PDF.
    EXPECT_EQ(aiOnStep(*profile(0, 1, {1, 2, 3, 4, 5}, 2), 1, kServices), AIOnStep::AskNonPDF);
    // Details exist for types 1 and 3, but type 2 is chosen. The missing detail is treated as
    // unable to make a searchable PDF.
    EXPECT_EQ(aiOnStep(*profile(0, 2, {1, 3}), 2, kServices), AIOnStep::AskNonPDF);
}

TEST(SettingFormRules, DestinationChoiceSteps) {
    struct Row {
        qint64 cur, chosen;
        DestinationStep step;
    };
    // Both the current and the chosen value count. Going to 2 checks the account first, while
    // leaving 2 asks about the service; 5 on either side brings the network folder question. 0 to
    // 4 needs no question.
    for (const Row& r :
         {Row{0, 0, DestinationStep::Unchanged}, Row{0, 2, DestinationStep::CheckAccountThenAsk},
          Row{2, 0, DestinationStep::AskService}, Row{0, 5, DestinationStep::AskNetworkFolder},
          Row{5, 4, DestinationStep::AskNetworkFolder}, Row{0, 4, DestinationStep::Direct}})
        EXPECT_EQ(destinationStep(r.cur, r.chosen), r.step) << r.cur << "->" << r.chosen;

    auto d = profile(0, 1);
    d->SaveFolder->strValue = QStringLiteral("/somewhere");
    // The chosen value is not the stored one: 5 is stored as Destination 4, 4 as Destination 0,
    // and 2 stays 2. Going to the network folder also clears the save folder, so the old local
    // path is not carried over.
    applyDestinationChoice(*d, 5, true);
    EXPECT_EQ(d->Destination->value, 4);
    EXPECT_EQ(d->SaveFolder->strValue, QString());
    applyDestinationChoice(*d, 4, true);
    EXPECT_EQ(d->Destination->value, 0);
    EXPECT_EQ(d->NotRegisterToDazu->value, 0);
    applyDestinationChoice(*d, 2, false);
    EXPECT_EQ(d->Destination->value, 2);
    EXPECT_EQ(d->DestinationUI->value, 2);
}

TEST(SettingFormRules, SaveChecksOfFoldersAndNetworkFolders) {
    QStringList accessed;
    // The checks reach the disk, the network and the type names through these functions, so each
    // outcome can be produced here without real folders or servers.
    SaveCheckEnv env;
    bool readable = true;
    // A test for another mode succeeds; the read test follows the flag, which is captured by
    // reference so that each row can change it. The recorded paths show later whether a folder was
    // tested at all.
    env.access = [&](const QString& path, int mode) {
        accessed << path;
        return mode != R_OK || readable;
    };
    // A result other than 0 becomes the error of the whole check, which is how 75 reaches the last
    // network row.
    env.setNetworkInfo = [](const QString& p, QVDisplayObject&) -> qint64 {
        return p.contains("bad") ? 75 : 0;
    };
    // Using the type numbers as names makes the message argument show which types were collected
    // and in what order.
    env.joinedShortNames = [](const QList<qint64>& types) {
        QStringList names;
        for (qint64 t : types)
            names << QString::number(t);
        return names.join(QStringLiteral(" / "));
    };
    auto folderWith = [](std::optional<QString> path) {
        auto d = profile(0, 1);
        // A folder profile's path is read from the Destination text, while the network cases below
        // put their address in DestinationUI.
        d->Destination->strValue = path;
        return d;
    };
    struct Row {
        std::optional<QString> path;
        bool readable;
        qint64 error;
    };
    // The slash and 179 letters make 180 characters, the longest path accepted here; one more
    // letter gives error 16. An empty path (13) and no path at all (17) are different errors.
    const QString p180 = "/" + QString(179, QLatin1Char('a'));
    const Row rows[] = {
        {p180, true, 0},
        {p180 + "b", true, 16},
        {"/" + QString(256, QLatin1Char('a')).replace(0, 1, "b"), true, 16}, // a 256-byte component
        {QString(), true, 13},
        {std::nullopt, true, 17},
        {QStringLiteral("/folder"), false, 17},
    };
    for (const Row& r : rows) {
        readable = r.readable;
        auto d = folderWith(r.path);
        const SaveCheck c = saveFolderCheck(*d, {}, env);
        EXPECT_EQ(c.uiError, r.error) << r.path.value_or("<none>").left(20).toStdString();
        EXPECT_EQ(c.ok, r.error == 0);
        if (r.error == 16) {
            // Error 16 carries the refused path as its message argument.
            EXPECT_EQ(c.arguments, QVariantList{*r.path});
        }
    }
    // The not-registered check passes an empty path without a folder test.
    env.notRegisterToDazuCheck = [](const QVDisplayObject&) { return true; };
    // The rows above have already recorded paths. Without clearing them, the emptiness test below
    // would say nothing about this one call.
    accessed.clear();
    EXPECT_TRUE(saveFolderCheck(*folderWith(QString()), {}, env).ok);
    EXPECT_TRUE(accessed.isEmpty());
    // The function is taken away again so that the network cases below go through the ordinary
    // checks.
    env.notRegisterToDazuCheck = {};

    struct NP {
        QString url, field;
        qint64 error;
    };
    for (const NP& r : {NP{"SMB://host/share", "host/share", 0}, NP{"smb://host/share", "/local/share", 65},
                        NP{"afp://host/share", "host/share", 66}, NP{"", "x", 13},
                        NP{"smb://bad/share", "bad/share", 75}}) {
        auto d = profile(4, 1);
        d->DestinationUI->strValue = r.url;
        EXPECT_EQ(saveFolderCheck(*d, r.field, env).uiError, r.error) << r.url.toStdString();
    }

    // "freee" in Auto: the receipt and card details without a folder, tab of the smaller type.
    auto cloud = profile(3, 0);
    for (qint64 t : {2, 3}) {
        service(*cloud, t, kFreeeService);
        detailOfType(*cloud, t)->QCloudConfig->FolderTitle->strValue = QString();
    }
    const SaveCheck f = saveFolderCheck(*cloud, {}, env);
    // In Auto the missing folders are gathered into one error, 64, whose argument joins the type
    // names. The tab index is one less than the type number here: type 2 selects tab 1.
    EXPECT_EQ(f.uiError, 64);
    EXPECT_EQ(f.arguments, QVariantList{QStringLiteral("2 / 3")});
    EXPECT_EQ(f.selectTab, 1);
    // A fixed type looks at the unclassified detail only.
    cloud->DocType->value = 1;
    // Types 2 and 3 still lack their folders, yet the check passes, because a fixed type does not
    // look at them.
    EXPECT_TRUE(saveFolderCheck(*cloud, {}, env).ok);
    service(*cloud, 5, kFreeeService);
    // With a fixed type an empty FolderID on detail 5 is what fails, and the error is 63 instead
    // of the 64 used for Auto.
    detailOfType(*cloud, 5)->QCloudConfig->FolderID->strValue = QString();
    EXPECT_EQ(saveFolderCheck(*cloud, {}, env).uiError, 63);
    // A service profile without the folder asked for passes.
    auto freee = profile(2, 1);
    freee->QCloudConfig->ExternalService->strValue = QString::fromLatin1(kFreeeService);
    freee->QCloudConfig->FolderTitle->strValue = QString();
    EXPECT_EQ(saveFolderCheck(*freee, {}, env).uiError, 63);
    // The folder title is still empty. Disabling FolderPath removes the demand for a folder, so
    // the same profile now passes.
    freee->QCloudConfig->FolderPath->isEnable = false;
    EXPECT_TRUE(saveFolderCheck(*freee, {}, env).ok);
}

TEST(SettingFormRules, ServiceNameCheckAndUserFolder) {
    auto mail = profile(2, 2);
    mail->QCloudConfig->ExternalService->strValue = QString::fromLatin1(kMailService);
    // The mail service counts as selected with document type 1 but not with type 2, although the
    // service name is the same both times.
    EXPECT_FALSE(serviceNameCheck(*mail).isSelectedService);
    mail->DocType->value = 1;
    EXPECT_TRUE(serviceNameCheck(*mail).isSelectedService);
    auto cloud = profile(3, 0);
    const ServiceNameCheck c = serviceNameCheck(*cloud);
    EXPECT_FALSE(c.isSelectedService);
    // All five details hold "none", but the list names 1 to 4: the unclassified type 5 is not
    // reported as lacking a service.
    EXPECT_EQ(c.unselectionDocType, (QList<qint64>{1, 2, 3, 4}));
    // A user folder needs destination 0 and a second argument of 0; the next two lines change one
    // of these each.
    EXPECT_TRUE(createsUserFolder(*profile(0, 1), 0));
    EXPECT_FALSE(createsUserFolder(*profile(0, 1), 1));
    EXPECT_FALSE(createsUserFolder(*profile(4, 1), 0));
}

TEST(SettingFormRules, ReceiptResetKeepsDateAndVendorAndOfficeBecomesPDF) {
    auto d = profile(0, 0, {1, 3}, 7);
    auto receipt = detailOfType(*d, 3);
    // The items start out of order, with date and vendor at places 8 and 9. The reset must sort
    // them by identifier and number them again from 1, so the date (identifier 1) becomes 1 and
    // the vendor (identifier 2) becomes 2.
    const QList<UIInfo> used = {UIInfo(5, 3, {}, QStringLiteral("Amount")),
                                UIInfo(2, 9, {}, QStringLiteral("Vendor")),
                                UIInfo(1, 8, {}, QStringLiteral("ReceiptDate"))};
    const QList<UIInfo> usable = {UIInfo(4, 0, {}, QStringLiteral("Tax")),
                                  UIInfo(3, 0, {}, QStringLiteral("Memo"))};
    receipt->TypFNUseItem->content = QVariantMap{{"ReceiptUsedItems", QVariant::fromValue(used)},
                                                 {"ReceiptUseableItems", QVariant::fromValue(usable)}};
    receipt->FileNamingMethod->value = 2;
    ASSERT_TRUE(resetReceiptItems(*d));
    const auto& map = std::get<QVariantMap>(receipt->TypFNUseItem->content);
    const auto u = map.value("ReceiptUsedItems").value<QList<UIInfo>>();
    const auto s = map.value("ReceiptUseableItems").value<QList<UIInfo>>();
    ASSERT_EQ(u.size(), 2);
    EXPECT_EQ(u[0].simpleTitle, QStringLiteral("ReceiptDate"));
    EXPECT_EQ(u[0].value, 1);
    EXPECT_EQ(u[1].value, 2);
    ASSERT_EQ(s.size(), 3);
    // Amount, identifier 5, moves from the used list to the usable one. The merged list is sorted
    // by identifier, giving 3, 4, 5, and the place of each item is set to 0, including Amount's
    // old 3.
    EXPECT_EQ((QList<qint64>{s[0].identifier, s[1].identifier, s[2].identifier}), (QList<qint64>{3, 4, 5}));
    for (const UIInfo& i : s)
        EXPECT_EQ(i.value, 0);
    EXPECT_FALSE(receipt->TypFNUseTime->isEnable);

    // The result says whether anything was changed. The first call turns format 7 into 1 and sets
    // the split to 0, so the second finds no Office format and returns false.
    EXPECT_TRUE(officeToPDF(*d));
    EXPECT_EQ(detailOfType(*d, 1)->FileFormat->value, 1);
    EXPECT_EQ(detailOfType(*d, 1)->FileSplit->value, 0);
    EXPECT_FALSE(officeToPDF(*d));
}

TEST(SettingFormRules, DestinationMenuPruningAndHelpTopic) {
    auto folder = [](const char* user, qint64 destination = 0) {
        QVProfile p;
        p.UserID = QString::fromLatin1(user);
        p.Destination = destination;
        return p;
    };
    // The first list has three entries but one that counts: "other" belongs to another user and
    // the last has destination 2. The second list has two that count, so there the menu is left
    // whole.
    const QList<QVProfile> one = {folder("me"), folder("other"), folder("me", 2)};
    const QList<QVProfile> two = {folder("me"), folder("me")};
    struct Row {
        bool edit, mine;
        qint64 from, to;
        QList<QVProfile> list;
        bool prunes;
    };
    // Pruning needs the edit window, the user's own profile, a start at destination 0, a target of
    // 0 or 1, and a single matching profile in the list. The target 4 and the start 2 are both
    // refused.
    for (const Row& r : {Row{true, true, 0, 0, one, true}, Row{true, true, 0, 1, one, true},
                         Row{true, true, 0, 0, two, false}, Row{false, true, 0, 0, one, false},
                         Row{true, false, 0, 0, one, false}, Row{true, true, 0, 4, one, false},
                         Row{true, true, 2, 0, one, false}})
        EXPECT_EQ(prunesDestinationMenu(r.edit, r.mine, r.from, r.to, r.list, "me"), r.prunes)
            << r.edit << r.mine << r.from << r.to << r.list.size();
    EXPECT_FALSE(prunesDestinationMenu(true, true, 0, 0, one, QString())); // no common settings

    for (qint64 d : {0, 1, 4})
        EXPECT_EQ(formHelpTopic(d), "ope_screen_profile_edit");
    for (qint64 d : {2, 3})
        EXPECT_EQ(formHelpTopic(d), "ope_screen_profile_edit_qcloud");
}

TEST(SettingFormRules, ScanSettingTabShowsFormatRotationAndTitle) {
    struct Format {
        qint64 destination, format, split;
        std::optional<qint64> shown;
    };
    // For destinations 0 and 1, PDF is shown by its split: 0 gives item 5 and 1 gives item 6,
    // while a split of 2 has no item. Destinations 2 and 4 show the stored 1 whatever the split,
    // and format 2 is shown as it is.
    for (const Format& r : {Format{0, 1, 0, 5}, Format{1, 1, 1, 6}, Format{0, 1, 2, std::nullopt},
                            Format{0, 2, 0, 2}, Format{2, 1, 0, 1}, Format{4, 1, 1, 1}})
        EXPECT_EQ(shownFileFormat(r.destination, r.format, r.split), r.shown)
            << r.destination << "/" << r.split;
    struct Rotation {
        qint64 side, muki, shown;
    };
    // With side 2, the orientations 2, 4 and 6 are shown as 5, 7 and 3, while 1, 5 and 7 stay.
    // With side 1 the stored value is shown unchanged.
    for (const Rotation& r : {Rotation{2, 2, 5}, Rotation{2, 5, 5}, Rotation{2, 4, 7}, Rotation{2, 7, 7},
                              Rotation{2, 6, 3}, Rotation{2, 1, 1}, Rotation{1, 2, 2}})
        EXPECT_EQ(shownRotation(r.side, r.muki), r.shown) << r.side << "/" << r.muki;
    // The text measures 300 and has room for 200, so the width stops at 200 and the full text
    // moves to the tool tip. Text that fits gets its own width plus 2, 50 + 2 = 52, and no tool
    // tip.
    const TitlePathFit cut = fitTitlePath("a long example name", 300, 200);
    EXPECT_EQ(cut.width, 200);
    EXPECT_EQ(cut.toolTip, "a long example name");
    const TitlePathFit fits = fitTitlePath("short", 50, 200);
    EXPECT_EQ(fits.width, 52);
    EXPECT_TRUE(fits.toolTip.isEmpty());
}

TEST(ScanSettingRules, ScanSideKeepsTheDuplexOrientationAndFolderPDFsSplit) {
    QVDisplayModeDetail detail;
    RotationMemory memory;
    struct Case {
        qint64 side, before, after, remembered;
    };
    // To one side and back: 6 becomes 3 and comes back; 0 stays and is remembered.
    for (const Case& c : {Case{2, 6, 3, 6}, Case{1, 3, 6, 6}, Case{2, 2, 5, 2}, Case{2, 0, 0, 0}}) {
        detail.MukiHosei->value = c.before;
        rotationSelect(c.side, detail, memory);
        EXPECT_EQ(detail.MukiHosei->value, c.after) << c.side << " " << c.before;
        EXPECT_EQ(memory.doubleRotationValue, c.remembered);
    }
    // Changed while one-sided: the new orientation stays when both sides return.
    detail.MukiHosei->value = 6;
    // This call remembers 6 and writes 3. The 7 set next is neither of them, so the return to side
    // 1 must keep it instead of bringing back the 6.
    rotationSelect(2, detail, memory);
    detail.MukiHosei->value = 7;
    rotationSelect(1, detail, memory);
    EXPECT_EQ(detail.MukiHosei->value, 7);

    struct Format {
        qint64 kind, chosen, stored, split;
    };
    for (const Format& f : {Format{0, 5, 1, 0}, Format{0, 6, 1, 1}, Format{3, 6, 6, 9}, Format{0, 2, 2, 9}}) {
        // 9 is not a split the rules write, so finding it afterwards shows that the split was left
        // alone. This is the case for kind 3 and for format 2.
        detail.FileSplit->value = 9;
        // This is the way back from the shown items: for kind 0, items 5 and 6 are both stored as
        // format 1 with split 0 or 1. Kind 3 stores 6 as it stands.
        EXPECT_EQ(fileFormatForRules(f.kind, f.chosen, detail), f.stored) << f.kind << " " << f.chosen;
        EXPECT_EQ(detail.FileSplit->value, f.split);
    }
}

TEST(ScanSettingRules, FeedChoicesAndTheirLongPageRules) {
    constexpr qint64 Harrier = 51, Falcon = 17;
    auto object = [](qint64 destination, qint64 docType, qint64 resolution) {
        QVDisplayObject d;
        d.Destination->value = destination;
        d.DocType->value = docType;
        for (qint64 t = 1; t <= 3; ++t) {
            auto detail = QSharedPointer<QVDisplayModeDetail>::create();
            detail->DocType->value = t;
            // The given resolution goes on type 2 alone and the others stay at 2, so with Auto the
            // rule has to search all the details to find it.
            detail->Resolutions->value = t == 2 ? resolution : 2;
            d.DocDetails << detail;
        }
        return d;
    };
    QVProfile stored;
    stored.LongPageSizeScan = 1;
    // The feed held already: nothing.
    QVDisplayObject same = object(0, 0, 2);
    EXPECT_FALSE(applyFeedChoice(same, 0, Harrier, stored));

    // Harrier, folder, Auto: manual feed without joining; very high resolution anywhere keeps long
    // pages off, and long pages become savable.
    QVDisplayObject veryHigh = object(0, 0, 4);
    // Both long-page values start opposite to the result expected, so the checks below cannot pass
    // on untouched defaults.
    veryHigh.LongPageSizeScan->canSave = false;
    veryHigh.LongPageSizeScan->value = 1;
    EXPECT_TRUE(applyFeedChoice(veryHigh, 4, Harrier, stored));
    EXPECT_EQ(veryHigh.ContinueScan->value, 2);
    EXPECT_EQ(veryHigh.DocumentUnite->value, 0);
    EXPECT_EQ(veryHigh.LongPageSizeScan->value, 0);
    EXPECT_TRUE(veryHigh.LongPageSizeScan->canSave);
    QVDisplayObject normal = object(0, 0, 2);
    // Choices 3 and 4 differ in joining: 3 sets DocumentUnite to 1 and 4 sets it to 0. Without
    // very high resolution, long pages are switched on.
    EXPECT_TRUE(applyFeedChoice(normal, 3, Harrier, stored));
    EXPECT_EQ(normal.DocumentUnite->value, 1);
    EXPECT_EQ(normal.LongPageSizeScan->value, 1);
    // Back from manual feed on a network folder: the stored profile's long-page value.
    QVDisplayObject network = object(4, 1, 2);
    network.ContinueScan->value = 2;
    // The value starts at 0 while the stored profile holds 1, so the 1 found afterwards must come
    // from the stored profile.
    network.LongPageSizeScan->value = 0;
    EXPECT_TRUE(applyFeedChoice(network, 0, Harrier, stored));
    EXPECT_EQ(network.LongPageSizeScan->value, 1);
    // Another scanner with a cloud profile: manual feed with a fixed page size stops joining.
    for (auto [pageSize, unite] : {std::pair{3, 0}, std::pair{0, 1}}) {
        QVDisplayObject cloud = object(3, 1, 2);
        cloud.DocumentUnite->value = 1;
        cloud.PageSizeCode->value = pageSize;
        EXPECT_TRUE(applyFeedChoice(cloud, 2, Falcon, stored));
        EXPECT_EQ(cloud.DocumentUnite->value, unite) << pageSize;
        EXPECT_EQ(cloud.ContinueScan->value, 2);
    }
    // Harrier's feed list shows manual feed with joining as its own item.
    QVDisplayObject fill = object(0, 1, 2);
    fill.ContinueScan->value = 2;
    fill.DocumentUnite->value = 1;
    // The item depends on the destination as well as the feed. With the same feed and joining
    // values, a folder shows item 3, a network folder item 4, and destination 1 gets no fill.
    EXPECT_EQ(feedFill(fill, Harrier).item, 3);
    fill.Destination->value = 4;
    EXPECT_EQ(feedFill(fill, Harrier).item, 4);
    fill.Destination->value = 1;
    EXPECT_EQ(feedFill(fill, Harrier).fill, FeedFill::None);
    EXPECT_FALSE(feedFill(fill, Falcon).tamarack);
}

TEST(ScanSettingRules, TabHeightsAndTheFeedRow) {
    struct Height {
        qint64 kind, device, type;
        double height;
    };
    // All three inputs count. Device 18 with type 4 is 265 high for kind 2 but 285 for kind 0, and
    // changing that type to 1 brings 265 again.
    for (const Height& c : {Height{2, 17, 4, 285}, Height{2, 18, 4, 265}, Height{0, 18, 4, 285},
                            Height{0, 18, 1, 265}, Height{3, 50, 4, 320}, Height{3, 19, 4, 340}})
        EXPECT_EQ(scanSettingTabViewHeight(c.kind, c.device, c.type), c.height)
            << c.kind << " " << c.device << " " << c.type;

    FeedRowInput in;
    in.deviceType = 17;
    in.areaWidth = 520;
    in.tabBottom = 265;
    in.btnOption = QRectF(408, 0, 92, 24);
    in.btnOptionForHawthorn = QRectF(408, 0, 92, 24);
    in.labelFeed = QSizeF(120, 17);
    in.popFeed = QSizeF(200, 24);
    in.labelUTurn = QSizeF(60, 17);
    in.labelReturnPath = QSizeF(80, 17);
    in.popFeedForHawthorn = QSizeF(200, 24);
    FeedRow r = feedRow(in);
    // The row hangs from the tab's bottom at 265: the button starts 8 below it, the menu 9 and the
    // label 10, which lines up their different heights.
    EXPECT_EQ(r.btnOption.top(), 273);
    EXPECT_EQ(r.popFeed.top(), 274);
    EXPECT_EQ(r.labelFeed.top(), 275);
    // The row is laid out leftwards from the button: the menu ends at 406 and, being 200 wide,
    // starts at 206, so the label ends at 205.
    EXPECT_EQ(r.popFeed.right(), 408 - 2);
    EXPECT_EQ(r.labelFeed.right(), r.popFeed.left() - 1);
    in.arabic = true; // against the mirrored button, from its right edge
    r = feedRow(in);
    // Mirroring keeps the button's distance from the edge: 520 - 408 - 92 = 20. The menu then
    // starts at 114 and ends at 314, which puts the label at 317.
    EXPECT_EQ(r.btnOption.left(), 20);
    EXPECT_EQ(r.popFeed.left(), 20 + 92 + 2);
    EXPECT_EQ(r.labelFeed.left(), r.popFeed.right() + 3);
    in.arabic = false;
    in.deviceType = 50; // the two-path model: from the left edge, the U-turn text ending at 149
    in.returnPathShown = true;
    r = feedRow(in);
    EXPECT_EQ(r.labelFeed.topLeft(), QPointF(0, 273));
    // The label is 17 high and starts at 273, so it ends at 290 and the menu goes below it at 293.
    // The menu ends at 317, which puts the second one at 320.
    EXPECT_EQ(r.popFeed.topLeft(), QPointF(150, r.labelFeed.bottom() + 3));
    EXPECT_EQ(r.labelUTurn.right(), 149);
    EXPECT_EQ(r.labelReturnPath.top(), r.labelUTurn.bottom() + 11);
    EXPECT_EQ(r.popFeedForHawthorn.topLeft(), QPointF(150, r.popFeed.bottom() + 3));
    EXPECT_EQ(r.btnOptionForHawthorn.top(), r.btnOption.bottom() + 3);
}

TEST(SettingFormRules, ProfileIconLooksByScannerAndUserColour) {
    // Icon 094 keeps its own green; the edit window's stored colour goes before the common one.
    EXPECT_EQ(profileIconLook(true, 19, "094", 3, 1, false).background, QColor(44, 160, 28));
    EXPECT_EQ(profileIconLook(true, 19, "012", 2, 1, false).background, color(UserColor::orange, false));
    // A stored colour of 0 means none was chosen, so the common colour 4 applies. Outside the edit
    // window, as in the next line, the stored colour is passed over even when it is set.
    EXPECT_EQ(profileIconLook(true, 19, "012", 0, 4, false).background, color(UserColor::green, false));
    EXPECT_EQ(profileIconLook(false, 19, "012", 2, 4, false).background, color(UserColor::green, false));
    // An unknown stored colour does not fall back to the common one; the background is left
    // without a colour.
    EXPECT_FALSE(profileIconLook(true, 19, "012", 42, 4, false).background); // no such colour: clear
    EXPECT_FALSE(profileIconLook(false, 19, "012", 0, std::nullopt, false).background);
    // Harrier: tinted in the user colour over clear; 093 is drawn as 001 unless the scanner is AE.
    const ProfileIconLook harrier = profileIconLook(true, 51, "093", 5, 1, false);
    EXPECT_TRUE(harrier.tamarack);
    EXPECT_FALSE(harrier.background);
    EXPECT_EQ(harrier.iconName, "001");
    // On this scanner the user colour is returned as a tint and the background stays empty, so a
    // caller must use the field that fits the scanner.
    EXPECT_EQ(harrier.tintColor, 5);
    EXPECT_EQ(profileIconLook(true, 51, "093", 5, 1, true).iconName, "093");
    EXPECT_FALSE(profileIconLook(true, 52, "010", 42, 1, false).tintColor); // no image
    // Outside the edit window the tint comes from the common colour, 7, and not from the stored 5.
    // When there is no common colour, there is no tint either.
    EXPECT_EQ(profileIconLook(false, 52, "010", 5, 7, false).tintColor, 7);
    EXPECT_FALSE(profileIconLook(false, 52, "010", 5, std::nullopt, false).tintColor);
}
