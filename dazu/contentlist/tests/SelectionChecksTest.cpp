// The command checks of the content lists: the selection summary, the sidebar's folder kind, the
// type-change and rename checks, the command gate, the language codes and the busy checks (scan-to
// hold through the engine's bus seam with a bounded wait, AI OCR processing).
#include "dazu/contentlist/QVHSelectionChecks.h"

#include "dazu/common/QVHActionHelper.h"
#include "dazu/state/EditBus.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qv::dazu;

namespace {

// The single QApplication is built on the first call and is never deleted. The platform variable
// has to be set before the constructor runs, because Qt picks its platform plugin there.
// QApplication keeps references to argc and argv, so they are static and outlive this call.
QApplication* app() {
    static QApplication* a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "qvdazucontentlist_checks_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return a;
}
// Built during static initialisation, so the application exists before a test body runs. The bus
// below also uses it as the context object of its timers.
QApplication* const kApp = app();

// Bit 31 needs the 64-bit type: in a signed 32-bit integer the value would be negative. The status
// masks here are combined with | to build a processStatus.
constexpr qint64 kFinished = 0x80000000LL;
constexpr qint64 kFeedbacking = 0x40;
constexpr qint64 kAIOcr = 0x400;

// A content record: document type, file type, process status (none: left out) and a file path.
QVariantMap content(QVariant docType, QVariant fileType = 1, QVariant status = kFinished,
                    QVariant path = QStringLiteral("/data/a.pdf")) {
    // An invalid QVariant leaves its key out, while an omitted argument takes the default. So
    // content(1, 1, 0) stores a status of 0, and content(1, 4, QVariant()) has no status at all;
    // the checks treat the two differently.
    QVariantMap m;
    if (docType.isValid()) m.insert("docType", docType);
    if (fileType.isValid()) m.insert("fileType", fileType);
    if (status.isValid()) m.insert("processStatus", status);
    if (path.isValid()) m.insert("fullPath", path);
    return m;
}
// A finished record of docType 4. Passing QVariant() leaves reserveInteger0 out, which is a
// separate case from storing 0.
QVariantMap receipt(QVariant invoice) {
    QVariantMap m = content(4);
    if (invoice.isValid()) m.insert("reserveInteger0", invoice);
    return m;
}

// Both keys are optional, so sidebar(QVariant()) is a valid but empty dictionary, unlike a sidebar
// item that is itself an invalid QVariant.
QVariantMap sidebar(QVariant type, QVariant objID = {}) {
    QVariantMap m;
    if (type.isValid()) m.insert("SelectedItemType", type);
    if (objID.isValid()) m.insert("SelectedItemObjID", objID);
    return m;
}

// A context that reads nothing of the application.
struct ContextState {
    QVariant sidebarItem = sidebar(1);
    bool dataSync = false;
    bool condor = false;
    bool modal = false;
    bool sheet = false;
    bool editorBusy = false;
    bool scanning = false;
    QObject* mainWindow = nullptr;
    QStringList languages;
    QStringList notices;
};

// Installs a command context whose callbacks read the fixture's state at the time of each call. A
// test can therefore change a field of s between two checks without installing the context again.
class ChecksTest : public ::testing::Test {
protected:
    void SetUp() override { install(); }
    void TearDown() override {
        // The bus and the context are set through free functions and outlast the fixture. The
        // callbacks capture this, so they must be removed before the fixture is destroyed.
        setEditBus(nullptr);
        setCommandContext({});
    }
    // Replaces the whole context but leaves s as it is. With an empty ask the scan-to question
    // goes to the edit bus and waits at most boundMs; a given ask answers it directly, without a
    // bus.
    void install(std::function<CheckAnswer(QStringList&, bool, int)> ask = {}, int boundMs = 0) {
        CommandContext c;
        c.sidebarSelectedItem = [this] { return s.sidebarItem; };
        c.isDataSync = [this] { return s.dataSync; };
        c.isCondorEZR = [this] { return s.condor; };
        c.isSearching = [] { return false; };
        c.mainWindow = [this] { return s.mainWindow; };
        c.windowShowsSheet = [this](QObject*) { return s.sheet; };
        c.hasModalWindow = [this] { return s.modal; };
        c.externalEditorBusy = [this] { return s.editorBusy; };
        c.isScanning = [this] { return s.scanning; };
        c.askScanToHeld = std::move(ask);
        c.waitBoundMs = boundMs;
        c.preferredLanguages = [this] { return s.languages; };
        // Keeps the keys in the order they were shown, so a test can compare the whole sequence
        // and also notice an extra one.
        c.showNotice = [this](const QString& key) { s.notices << key; };
        setCommandContext(std::move(c));
    }
    ContextState s;
};

TEST_F(ChecksTest, SelectionSummaryOverFixtureRecords) {
    const SelectedFileTypeFlag empty;
    // Builds an expected summary by applying the setters in turn to a default one. For example,
    // flag({doc, photo}) has bDocument and bPhoto set and iKindCount at 2.
    auto flag = [](std::initializer_list<std::function<void(SelectedFileTypeFlag&)>> sets) {
        SelectedFileTypeFlag f;
        for (const auto& set : sets)
            set(f);
        return f;
    };
    // Only the four kind setters raise iKindCount. It counts distinct kinds and not records, so
    // two documents are still expected to give 1.
    auto doc = [](SelectedFileTypeFlag& f) {
        f.bDocument = true;
        ++f.iKindCount;
    };
    auto photo = [](SelectedFileTypeFlag& f) {
        f.bPhoto = true;
        ++f.iKindCount;
    };
    auto card = [](SelectedFileTypeFlag& f) {
        f.bBusinessCard = true;
        ++f.iKindCount;
    };
    auto rcpt = [](SelectedFileTypeFlag& f) {
        f.bReceipt = true;
        ++f.iKindCount;
    };
    // This setter clears its flag where the others set theirs: one unfinished record is enough to
    // lose bAllFinished. The setters from here on leave iKindCount alone.
    auto unfinished = [](SelectedFileTypeFlag& f) { f.bAllFinished = false; };
    auto other = [](SelectedFileTypeFlag& f) { f.bOtherFileType = true; };
    auto noPath = [](SelectedFileTypeFlag& f) { f.bNoFilePath = true; };
    auto feedback = [](SelectedFileTypeFlag& f) { f.bFeedbacking = true; };
    auto invoice = [](SelectedFileTypeFlag& f) { f.bInvoiceReceipt = true; };
    auto plain = [](SelectedFileTypeFlag& f) { f.bPlainReceipt = true; };

    // The collection has no fullPath of its own, only one inside its documents list. Its expected
    // summary has no bNoFilePath, unlike the fileType 1 record without a path.
    QVariantMap collection = content(1, 3, kFinished, QVariant());
    collection.insert("documents", QVariantList{QVariantMap{{"fullPath", "/data/p1.jpg"}}});
    // The same fileType 4 sets bOtherFileType when a status is present. Without a status the file
    // type is not judged, and the record still counts as finished.
    const QVariantMap noStatusOther = content(1, 4, QVariant());
    // A number held as a string is not converted. The record counts as having no fileType, so
    // neither the other-type flag nor the missing-path flag is expected, although it has no path.
    const QVariantMap stringFileType = content(1, QStringLiteral("4"), kFinished, QVariant());
    // The value 5.0 lacks the finished bit, so reading it as an integer would clear bAllFinished.
    // The expected summary keeps the flag because a double counts as no status.
    const QVariantMap doubleStatus = content(1, 1, 5.0);

    struct Case {
        const char* name;
        QVariantList records;
        bool condor;
        SelectedFileTypeFlag expected;
    };
    const Case cases[] = {
        {"empty", {}, false, empty},
        {"document and photo: two kinds", {content(1), content(2)}, false, flag({doc, photo})},
        {"same kind twice counts once", {content(1), content(1)}, false, flag({doc})},
        {"all four kinds",
         {content(1), content(2), content(3), content(4)},
         false,
         flag({doc, photo, card, rcpt})},
        {"unfinished", {content(1, 1, 0)}, false, flag({doc, unfinished})},
        {"no status: finished and not other", {noStatusOther}, false, flag({doc})},
        {"other file type", {content(1, 4)}, false, flag({doc, other})},
        {"feedbacking", {content(3, 1, kFinished | kFeedbacking)}, false, flag({card, feedback})},
        {"no file path", {content(1, 1, kFinished, QVariant())}, false, flag({doc, noPath})},
        {"JPEG collection without own path", {collection}, false, flag({doc})},
        {"string fileType is absent", {stringFileType}, false, flag({doc})},
        {"double status is absent", {doubleStatus}, false, flag({doc})},
        {"string docType is no kind", {content(QStringLiteral("1"))}, false, empty},
        {"not a dictionary", {QVariant(5)}, false, empty},
        {"receipts without CondorEZR", {receipt(1), receipt(0)}, false, flag({rcpt})},
        {"invoice and plain receipt with CondorEZR",
         {receipt(1), receipt(0)},
         true,
         flag({rcpt, invoice, plain})},
        {"receipt without reserveInteger0", {receipt(QVariant())}, true, flag({rcpt})},
        {"receipt with a string reserveInteger0", {receipt(QStringLiteral("1"))}, true, flag({rcpt})},
    };
    for (const Case& c : cases) {
        // Set for every case, so that no case inherits the value of the one before. The same two
        // receipts give bInvoiceReceipt and bPlainReceipt only when this is true.
        s.condor = c.condor;
        EXPECT_EQ(QVHFileListCommonCtl::getSelectedFilesTypeFlag(c.records), c.expected) << c.name;
    }
}

TEST_F(ChecksTest, FolderKindFromTheSidebarSelection) {
    // Expected results of a check that succeeded. kind({}) means the sidebar was read but no flag
    // applies, while FolderType{} means the selection could not be read; the two must stay
    // distinct.
    auto kind = [](std::initializer_list<bool FolderType::*> flags) {
        FolderType t;
        t.bCheckSuccess = true;
        for (auto f : flags)
            t.*f = true;
        return t;
    };
    struct Case {
        QVariant item;
        FolderType expected;
    };
    // The type has to be an integer: 12 gives the trash, but the string "12" fails the check like
    // a missing type. An integer that matches no flag, such as 40 or 28, still succeeds.
    const Case cases[] = {
        {QVariant(), FolderType{}},
        {QVariant(QStringLiteral("x")), FolderType{}},
        {sidebar(QVariant()), FolderType{}},
        {sidebar(QStringLiteral("12")), FolderType{}},
        {sidebar(40), kind({})},
        {sidebar(2), kind({&FolderType::bFolder})},
        {sidebar(11), kind({&FolderType::bSmartView, &FolderType::bRecentOpen})},
        {sidebar(12), kind({&FolderType::bSmartView, &FolderType::bInTrash})},
        {sidebar(27), kind({&FolderType::bSmartView, &FolderType::bScanHistory})},
        {sidebar(25), kind({&FolderType::bSmartView, &FolderType::bIndexView})},
        {sidebar(19), kind({&FolderType::bSmartView})},
        {sidebar(28), kind({})},
    };
    for (const Case& c : cases) {
        s.sidebarItem = c.item;
        EXPECT_EQ(QVHFileListCommonCtl::checkFolderType(), c.expected) << c.item.toString().toStdString();
    }
    // Data sync takes precedence over the sidebar. The same invalid item that failed the check in
    // the table now succeeds with no flags.
    s.sidebarItem = QVariant();
    s.dataSync = true;
    EXPECT_EQ(QVHFileListCommonCtl::checkFolderType(), kind({}));

    // Only a string is accepted as the object ID. The integer 7 is not turned into "7", and a
    // missing item gives an empty string as well.
    s.sidebarItem = sidebar(1, QStringLiteral("F-1"));
    EXPECT_EQ(QVHFileListCommonCtl::getCurrentFolderObjID(), QStringLiteral("F-1"));
    s.sidebarItem = sidebar(1, 7);
    EXPECT_EQ(QVHFileListCommonCtl::getCurrentFolderObjID(), QString());
    s.sidebarItem = QVariant();
    EXPECT_EQ(QVHFileListCommonCtl::getCurrentFolderObjID(), QString());
}

TEST_F(ChecksTest, TypeChangeAndRenameChecks) {
    // The value checked is the tag of the selection's present kind and is not docType minus one:
    // docType 1 gives 0 and docType 4 gives 2. It is reported even when the change is refused, as
    // for a document asked to become tag 0. The value -1 is no refusal in itself, since a record
    // without a kind gives -1 and may still be changed.
    struct Case {
        const char* name;
        int sidebarType;
        QVariantList records;
        int tag;
        bool typeChange;
        int checked;
        bool rename;
    };
    // The two checks differ on purpose in some rows. Another file type or a missing path blocks a
    // type change but not a rename, whereas trash, an empty selection and running AI OCR block
    // both.
    const Case cases[] = {
        {"document: other kinds offered", 1, {content(1)}, 3, true, 0, true},
        {"document: its own kind not offered", 1, {content(1)}, 0, false, 0, true},
        {"document and photo", 1, {content(1), content(2)}, 2, false, -1, false},
        {"unfinished document", 1, {content(1, 1, 0)}, 3, false, -1, false},
        {"unfinished photo may be renamed", 1, {content(2, 2, 0)}, 0, false, -1, true},
        {"trash", 12, {content(1)}, 3, false, -1, false},
        {"empty", 1, {}, 0, false, -1, false},
        {"AI OCR running", 1, {content(1, 1, kFinished | kAIOcr)}, 3, false, -1, false},
        {"other file type", 1, {content(1, 4)}, 3, false, -1, true},
        {"no file path", 1, {content(1, 1, kFinished, QVariant())}, 3, false, -1, true},
        {"no kind", 1, {content(QVariant())}, 3, true, -1, true},
        {"receipt checked", 1, {receipt(0)}, 0, true, 2, true},
    };
    for (const Case& c : cases) {
        s.sidebarItem = sidebar(c.sidebarType);
        // Neither a tag used here nor -1, so a call that returns without writing the output fails
        // the comparison below.
        int checked = 99;
        EXPECT_EQ(QVHFileListCommonCtl::validateBeforeTypeChange(c.records, c.tag, &checked), c.typeChange)
            << c.name;
        EXPECT_EQ(checked, c.checked) << c.name;
        EXPECT_EQ(QVHFileListCommonCtl::validateBeforeRename(c.records), c.rename) << c.name;
    }
}

TEST_F(ChecksTest, CommandGateAndModalCheck) {
    QObject window;
    // The gate refuses a null window even when nothing is busy.
    EXPECT_FALSE(QVHFileListCommonCtl::isAllowedAction(nullptr));
    EXPECT_TRUE(QVHFileListCommonCtl::isAllowedAction(&window));
    EXPECT_FALSE(QVHFileListCommonCtl::isHasModalOrAttachedSheetWindow()) << "no main window";
    s.mainWindow = &window;
    EXPECT_FALSE(QVHFileListCommonCtl::isHasModalOrAttachedSheetWindow());
    // Turns on one blocker at a time through a pointer to member and resets it, so each is shown
    // to close the gate alone. A busy external editor closes the gate too, but it is neither a
    // modal window nor a sheet.
    for (bool ContextState::*flag : {&ContextState::modal, &ContextState::sheet, &ContextState::editorBusy}) {
        s.*flag = true;
        EXPECT_FALSE(QVHFileListCommonCtl::isAllowedAction(&window));
        EXPECT_EQ(QVHFileListCommonCtl::isHasModalOrAttachedSheetWindow(), flag != &ContextState::editorBusy);
        s.*flag = false;
    }
}

TEST_F(ChecksTest, LanguageCodesFromTheEnvironment) {
    // The first three strings are the environment, the last three the expected results. LANGUAGE
    // is a colon-separated list whose first entry leads, and LC_ALL wins over LC_MESSAGES. For
    // example, zh_CN.UTF-8 loses its encoding and gains a script, giving zh-Hans-CN, then zh and
    // zh-Hans. A language without its own code, such as sv, keeps its tag but falls back to en.
    struct Case {
        QString language, lcAll, lcMessages;
        QString first, local, current;
    };
    const Case cases[] = {
        {"zh-Hant-TW", "", "", "zh-Hant-TW", "zt", "zh-Hant"},
        {"zh_TW:en", "", "", "zh-Hant-TW", "zt", "zh-Hant"},
        {"", "", "zh_CN.UTF-8", "zh-Hans-CN", "zh", "zh-Hans"},
        {"", "", "pt_BR.UTF-8", "pt-BR", "pt", "pt"},
        {"sv", "", "", "sv", "en", "en"},
        {"zh-HK", "", "", "zh-Hant-HK", "zt", "zh-Hant"},
        {"", "de_CH.UTF-8@euro", "fr_FR.UTF-8", "de-CH", "de", "de"},
        {"", "", "C", "", "en", "en"},
        {"", "", "", "", "en", "en"},
    };
    for (const Case& c : cases) {
        // The variables come from a lookup passed in, so the cases neither read nor change the
        // environment of the test process. Names other than the three handled here look unset.
        const QStringList languages = preferredLanguagesFromEnvironment([&](const char* name) {
            const QByteArray n(name);
            if (n == "LANGUAGE") return c.language;
            if (n == "LC_ALL") return c.lcAll;
            if (n == "LC_MESSAGES") return c.lcMessages;
            return QString();
        });
        // value(0) gives an empty string for an empty list, so the "C" and empty cases need no
        // separate check.
        EXPECT_EQ(languages.value(0), c.first) << c.language.toStdString() << c.lcMessages.toStdString();
        s.languages = languages;
        EXPECT_EQ(QVHFileListCommonCtl::getLocalLanguage(), c.local) << c.first.toStdString();
        EXPECT_EQ(QVHFileListCommonCtl::getCurrentLanguageCode(), c.current) << c.first.toStdString();
    }
    // The tag as given, without the environment's normalising.
    s.languages = {QStringLiteral("zh-HK")};
    EXPECT_EQ(QVHFileListCommonCtl::getLocalLanguage(), QStringLiteral("zt"));
    // The two functions map differently: getLocalLanguage takes gsw as German, while
    // getCurrentLanguageCode does not know it and falls back to en.
    s.languages = {QStringLiteral("gsw-CH")};
    EXPECT_EQ(QVHFileListCommonCtl::getLocalLanguage(), QStringLiteral("de"));
    EXPECT_EQ(QVHFileListCommonCtl::getCurrentLanguageCode(), QStringLiteral("en"));
}

TEST_F(ChecksTest, AIOcrLooksOnlyAtTheExtractingBit) {
    EXPECT_FALSE(QVHFileListCommonCtl::isHasAIOcrContent({}));
    // 0x3FF covers bits 0 to 9 and 0x800 is bit 11, so the neighbours on both sides of 0x400 are
    // set and bit 10 alone is clear.
    EXPECT_FALSE(QVHFileListCommonCtl::isHasAIOcrContent({content(1, 1, kFinished | 0x3FF | 0x800)}));
    // 1024.0 and "1024" both equal the mask as numbers, but a status that is not an integer is not
    // tested for the bit.
    EXPECT_FALSE(QVHFileListCommonCtl::isHasAIOcrContent({content(1, 1, double(kAIOcr))}));
    EXPECT_FALSE(QVHFileListCommonCtl::isHasAIOcrContent({content(1, 1, QStringLiteral("1024"))}));
    // One matching record is enough, wherever it stands in the list, and the finished bit is not
    // required.
    EXPECT_TRUE(QVHFileListCommonCtl::isHasAIOcrContent({content(1), content(1, 1, kAIOcr | 1)}));
}

// The engine's side of the scan-to question: counts requests and answers as told.
class ScanToBus final : public EditBus {
public:
    enum class Mode { Reply, NoReply, Error };
    Mode mode = Mode::Reply;
    QVariantMap reply;
    int requests = 0;

    // The answer is posted with a zero timer, so it arrives from the event loop while the caller
    // is waiting and not inside this call. The reply is copied when the request is made, so later
    // changes to the field do not affect it. NoReply posts nothing and still returns an ID, which
    // leaves only the time limit to end the wait.
    QString getContentsEditByScanTo(MessageHandler handler, CommunicateError error) override {
        ++requests;
        if (mode == Mode::Reply)
            QTimer::singleShot(0, kApp, [handler, r = reply] { handler(r); });
        else if (mode == Mode::Error)
            QTimer::singleShot(0, kApp, [error] { error(QVXPCError{QString(), 3, QString()}); });
        return QStringLiteral("S-1");
    }
    // The remaining overrides only make the class concrete. They never call their handlers, so a
    // caller that waited for one of them would get no answer.
    QString changeFilesType(const QStringList&, bool, MessageHandler, MessageHandler,
                            CommunicateError) override {
        return {};
    }
    QString editMetaData(const QStringList&, const QVariantMap&, QVHMETAINFO_RESULT_SOURCE, MessageHandler,
                         MessageHandler, CommunicateError) override {
        return {};
    }
    QString reRecognise(const QStringList&, int, int, bool, int, MessageHandler, CommunicateError) override {
        return {};
    }
    QString initMetaData(const QStringList&, MessageHandler, MessageHandler, CommunicateError) override {
        return {};
    }
    QString addMetaData(const QString&, const QString&, const QString&, MessageHandler, MessageHandler,
                        CommunicateError) override {
        return {};
    }
    QString renameLabel(const QString&, const QString&, MessageHandler, CommunicateError) override {
        return {};
    }
    QString orderLabel(const QStringList&, MessageHandler, CommunicateError) override { return {}; }
    QString removeLabel(const QString&, MessageHandler, CommunicateError) override { return {}; }
    QString listManager(const QVariantMap&, MessageHandler, CommunicateError) override { return {}; }
    void confirmExecute(const QString&, int, CommunicateError) override {}
};

TEST_F(ChecksTest, ScanToHoldAsksTheEngineOnlyWhileScanning) {
    auto bus = std::make_shared<ScanToBus>();
    setEditBus(bus);
    // Ten seconds is only a ceiling, as the posted reply arrives on the next turns of the event
    // loop. The fixture's default bound is 0.
    install({}, 10 * 1000);
    QVariantMap held = content(1);
    held.insert("contentId", QStringLiteral("C-2"));
    QVariantMap free = content(1);
    free.insert("contentId", QStringLiteral("C-9"));
    bus->reply = {{"ScanFinishedContents", QStringList{"C-1", "C-2"}},
                  {"ScanFinishedObjIDs", QStringList{"O-1"}}};

    // This record is in the reply's list, so only the check of the scanning state explains the
    // false result and the request count of 0.
    EXPECT_FALSE(QVHFileListCommonCtl::isContainScanToFiles({held}));
    EXPECT_EQ(bus->requests, 0) << "no scan running";

    s.scanning = true;
    EXPECT_FALSE(QVHFileListCommonCtl::isContainScanToFiles({content(1)}));
    EXPECT_EQ(bus->requests, 0) << "no content ids";

    EXPECT_TRUE(QVHFileListCommonCtl::isContainScanToFiles({free, held}));
    EXPECT_FALSE(QVHFileListCommonCtl::isContainScanToFiles({free}));
    // With true the IDs are matched against ScanFinishedObjIDs. "C-1" is listed only under
    // ScanFinishedContents and is therefore granted on the next line.
    EXPECT_EQ(QVHFileListCommonCtl::scanToHoldOfIDs({"O-1"}, true), CheckAnswer::Refused);
    EXPECT_EQ(QVHFileListCommonCtl::scanToHoldOfIDs({"C-1"}, true), CheckAnswer::Granted);
    // Two isContainScanToFiles calls and two scanToHoldOfIDs calls make four requests: each
    // question goes to the engine again and no answer is reused.
    EXPECT_EQ(bus->requests, 4);
    // An empty reply is still an answer and holds nothing, so the result is Granted and not
    // Unknown.
    bus->reply = {};
    EXPECT_EQ(QVHFileListCommonCtl::scanToHoldOf({held}), CheckAnswer::Granted) << "a reply without ids";
}

TEST_F(ChecksTest, ScanToHoldFailsClosedWithoutAnAnswer) {
    auto bus = std::make_shared<ScanToBus>();
    setEditBus(bus);
    s.scanning = true;
    QVariantMap record = content(1);
    record.insert("contentId", QStringLiteral("C-1"));

    // No reply: the wait ends at its bound (the outcome does not depend on how long that is).
    install({}, 50);
    bus->mode = ScanToBus::Mode::NoReply;
    EXPECT_EQ(QVHFileListCommonCtl::scanToHoldOf({record}), CheckAnswer::Unknown);
    // The yes-or-no form reports Unknown as held, so a caller refuses the command when the engine
    // stays silent.
    EXPECT_TRUE(QVHFileListCommonCtl::isContainScanToFiles({record}));

    install({}, 10 * 1000);
    bus->mode = ScanToBus::Mode::Error;
    EXPECT_EQ(QVHFileListCommonCtl::scanToHoldOf({record}), CheckAnswer::Unknown);

    // Asked while another wait is in progress: the question is not put.
    bus->mode = ScanToBus::Mode::Reply;
    // Starts with a value other than the expected one, so the check below fails if the task never
    // runs.
    CheckAnswer nested = CheckAnswer::Granted;
    const int before = bus->requests;
    QVHActionHelper::runBackgroundTaskAndWait(
        [&] {
            nested = QVHFileListCommonCtl::scanToHoldOf({record});
            // Ends the outer wait from inside its own task. It has to follow the nested question,
            // which must be asked while that wait is still in progress.
            QVHActionHelper::leave();
        },
        10 * 1000);
    EXPECT_EQ(nested, CheckAnswer::Unknown);
    // The unchanged count shows that Unknown came from not asking, since the bus was ready to
    // reply.
    EXPECT_EQ(bus->requests, before);
}

TEST_F(ChecksTest, BusyContentsRefuseWithTheirNotice) {
    QStringList heldIds;
    CheckAnswer answer = CheckAnswer::Granted;
    // Answers in place of the bus, which this test never sets. Both locals are captured by
    // reference, so changing them between the calls below changes the next answer.
    install([&](QStringList& held, bool, int) {
        held = heldIds;
        return answer;
    });
    s.scanning = true;
    QVariantMap record = content(1);
    record.insert("contentId", QStringLiteral("C-1"));

    EXPECT_FALSE(QVHFileListCommonCtl::refuseForBusyContents({record}));
    heldIds = {"C-1"};
    answer = CheckAnswer::Refused;
    EXPECT_TRUE(QVHFileListCommonCtl::refuseForBusyContents({record}));
    answer = CheckAnswer::Unknown;
    EXPECT_TRUE(QVHFileListCommonCtl::refuseForBusyContents({record}));
    // The answer is still Unknown, but this record has no contentId and carries the AI OCR bit.
    // The notice expected for it is therefore kAIOcrBusy.
    EXPECT_TRUE(QVHFileListCommonCtl::refuseForBusyContents({content(1, 1, kAIOcr)}));
    // Comparing the whole list also proves that the granted call at the start showed no notice and
    // that each refusal showed exactly one.
    EXPECT_EQ(s.notices,
              (QStringList{SelectionCheckText::kScanEditFailed, SelectionCheckText::kCheckNotMadeMessage,
                           SelectionCheckText::kAIOcrBusy}));
}

} // namespace
