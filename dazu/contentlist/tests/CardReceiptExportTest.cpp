// Exporting business cards and receipts: the card export records as a table over fixture cards,
// the suffix rules of the save panel, the alerts of every code, the enabling rules, and the files
// written read back with python3's csv module and xmllint.

#include "ContentAreaSupport.h"
#include "LibraryRecords.h"

#include "dazu/common/QVHCommon.h"
#include "dazu/contentlist/QVHCardReceiptExport.h"
#include "dazu/contentlist/QVHSelectionChecks.h"
#include "dazu/state/MainWindowServices.h"

#include "QVDBManager/ItemKeys.h"
#include "QVDBManager/StackSearches.h"
#include "QVHContactExport/QVHCExporter.h"
#include "qv/appkit/AppKit.h"
#include "qv/testing/LibraryFixture.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QWidget>

#include <gtest/gtest.h>

using namespace qv::dazu;
using Ctl = qv::dazu::QVHFileListCommonCtl;
using contentarea::app;
using contentarea::waitUntil;

namespace {

// Rows of a separated file as python3's csv module reads them.
QList<QStringList> readWithPython(const QString& path, const QString& dialect) {
    QProcess p;
    // newline='' leaves line breaks inside quoted cells to the csv module. The tab form adds
    // QUOTE_NONE, so a quote character there is plain data. json.dumps writes non-ASCII characters
    // as escapes, so the output doesn't depend on the locale.
    const QString script = QStringLiteral("import csv, json, sys\n"
                                          "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                          "    print(json.dumps(list(csv.reader(f%1))))\n")
                               .arg(dialect == "tab" ? ", delimiter='\\t', quoting=csv.QUOTE_NONE" : "");
    // With -c, sys.argv[1] is the first argument after the script, so the path needs no quoting
    // inside the Python text.
    p.start(QStringLiteral(QV_PYTHON3), {"-c", script, path});
    p.waitForFinished(30000);
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QList<QStringList> rows;
    // Output that isn't JSON parses to an empty array, so a failed read returns no rows and also
    // trips the caller's row count.
    for (const QJsonValue& row : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue& c : row.toArray())
            cells << c.toString();
        rows << cells;
    }
    return rows;
}

// Returns what xmllint printed without the final line break, so a count compares directly with
// "4". A document that isn't well formed shows up as a nonzero exit code.
QString xmllint(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(QV_XMLLINT), args);
    p.waitForFinished(30000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The two counters tell an export that was refused before it began from one that ran through to
// its end.
struct CountingDelegate : QVHContactExportDelegate {
    int begun = 0, finished = 0;
    void beginExport() override { ++begun; }
    void finishExport() override { ++finished; }
};

// Runs the export commands without any real panel or alert. The contexts installed in SetUp answer
// from the members below, so a test sets selection, chosen and the flags, calls a command, then
// looks at codes, alerts, suffixes and the files in folder.
class CardReceiptExport : public ::testing::Test {
protected:
    // The library is built once for the suite and its records are shared by the tests, which is
    // why the helpers below change copies only.
    static void SetUpTestSuite() {
        app();
        contentarea::makeLibrary(library_, records_);
    }

    void SetUp() override {
        // A fatal failure in SetUp makes the framework skip the test body, so no test goes on
        // without a library.
        ASSERT_TRUE(library_);
        window = std::make_unique<QWidget>();
        window->show();
        CommandContext c;
        c.mainWindow = [this]() -> QObject* { return window.get(); };
        c.sidebarSelectedItem = [] { return QVariant(QVariantMap{{"SelectedItemType", 1}}); };
        // The flags are read at each call, so a test can flip dataSync or condor halfway without
        // installing the context again.
        c.isDataSync = [this] { return dataSync; };
        c.isCondorEZR = [this] { return condor; };
        setCommandContext(std::move(c));
        CardReceiptExportContext e;
        // Both choosers answer at once, inside the call, with the current value of chosen. An
        // empty optional plays the part of a cancelled panel.
        e.chooseFolder = [this](QWidget*, const QString&, std::function<void(std::optional<QString>)> done) {
            done(chosen);
        };
        e.chooseSaveFile = [this](QWidget*, const QString& suffix,
                                  std::function<void(std::optional<QString>)> done) {
            // The suffix is noted before the answer, so it is recorded for a cancelled panel too.
            suffixes << suffix;
            done(chosen);
        };
        e.selectedFiles = [this] { return selection; };
        // Only the "Regions" list exists, with JP and FR in it. A code such as ZZ therefore has no
        // match, and other lists are reported as absent.
        e.optionRecords = [](const QString& slice) -> std::optional<QVariantList> {
            if (slice != "Regions") return std::nullopt;
            return QVariantList{QVariantMap{{"code", "JP"}, {"value", "Japan"}},
                                QVariantMap{{"code", "FR"}, {"value", "France"}}};
        };
        // Yields null except in EnablingRules, the one test that builds a menu bar.
        e.mainMenuBar = [this] { return menuBar.get(); };
        // Each code reported here is what run() waits for and returns.
        e.finished = [this](int code) { codes << code; };
        setCardReceiptExportContext(std::move(e));
        auto presenter = std::make_unique<qv::appkit::RecordingAlertPresenter>();
        // The raw pointer has to be taken before the move below, which leaves presenter empty.
        alerts = presenter.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
        QVHCExporter::shareQVHCExporter().setDelegate(&delegate);
        QVHCExporter::exportsReadings() = [] { return true; };
        folder = QString::fromStdString(qv::testing::makeTempDir("export"));
    }
    // The exporter and both contexts outlive this object but hold its delegate and lambdas that
    // capture this. They are detached here, before the window and the members go away.
    void TearDown() override {
        QVHCExporter::shareQVHCExporter().setDelegate(nullptr);
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        setCardReceiptExportContext({});
        setCommandContext({});
        window.reset();
    }

    // Returns a copy of the first record of the given type with its status forced to finished,
    // whatever the library stored. Without a match it records a failure and returns an empty map,
    // so the caller carries on with no content.
    static QVariantMap fixture(qint64 docType) {
        for (const QVariantMap& r : records_)
            if (r.value("docType").toLongLong() == docType) {
                QVariantMap out = r;
                out["processStatus"] = qint64(qv::db::QVContentProcessStatus::finished);
                return out;
            }
        ADD_FAILURE() << "the library has no content of type " << docType;
        return {};
    }
    static QVariantMap card(const QVariantMap& info) {
        QVariantMap r = fixture(3);
        // The given map replaces the stored card information as a whole instead of merging with
        // it, so a key the test leaves out is really absent.
        r["businessCardInfo"] = info;
        return r;
    }
    // Without a value the key is removed, which is a different case from a stored 0; EnablingRules
    // depends on the difference.
    static QVariantMap receipt(std::optional<qint64> status) {
        QVariantMap r = fixture(4);
        if (status)
            r["reserveInteger0"] = *status;
        else
            r.remove("reserveInteger0");
        return r;
    }

    // Runs one export command through its panel and waits for its alert.
    std::optional<int> run(const std::function<void()>& command) {
        // Waiting for the count to grow, not for a first code, lets one test call run() many times
        // without picking up an earlier result.
        const qsizetype before = codes.size();
        command();
        // A command that reports nothing in time gives an empty optional, which equals no code, so
        // the EXPECT_EQ checks on it fail.
        if (!waitUntil([&] { return codes.size() > before; })) return std::nullopt;
        return codes.last();
    }

    static inline qv::testing::LibraryFixture* library_ = nullptr;
    static inline QList<QVariantMap> records_;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<QMenuBar> menuBar;
    qv::appkit::RecordingAlertPresenter* alerts = nullptr;
    CountingDelegate delegate;
    QVariantList selection;
    std::optional<QString> chosen;
    QString folder;
    QStringList suffixes;
    QList<int> codes;
    bool dataSync = false, condor = false;
};

TEST_F(CardReceiptExport, CardRecords) {
    const QDateTime date(QDate(2024, 12, 30), QTime(23, 30));
    const auto split = QVHCommon::separateName("Ichiro Suzuki").value();
    // Guards the first case below: with an empty family name, a record that was never split could
    // look the same as a split one.
    ASSERT_FALSE(split.value("familyName").toString().isEmpty());
    // The rules behind the table: the full name is split only when no name part is stored, so
    // "Sato Hanako" with family name "Sato" keeps an empty name_compo_mei. The stored region
    // becomes country through the option list (JP to Japan), while state becomes region. file_name
    // is added only when the full name is empty, and prefixName has no counterpart in the result.
    const struct {
        const char* what;
        QVariantMap info;
        QVariantMap expected;
    } cases[] = {
        {"full name only: split",
         {{"fullName", "Ichiro Suzuki"}},
         {{"name", "Ichiro Suzuki"},
          {"name_compo_sei", split.value("familyName").toString()},
          {"name_compo_mei", split.value("firstName").toString()},
          {"name_compo_middle", split.value("middleName").toString()}}},
        {"family name only: kept, not split",
         {{"fullName", "Sato Hanako"}, {"familyName", "Sato"}},
         {{"name", "Sato Hanako"},
          {"name_compo_sei", "Sato"},
          {"name_compo_mei", ""},
          {"name_compo_middle", ""}}},
        {"empty full name: the default file name",
         {{"fullName", ""}, {"company", "Acme Widgets"}},
         {{"name", ""},
          {"company", "Acme Widgets"},
          {"file_name", CardExportText::kExportName},
          {"name_compo_sei", ""},
          {"name_compo_mei", ""},
          {"name_compo_middle", ""}}},
        {"regions, dates and the other stored keys",
         {{"fullName", "A B"},
          {"firstName", "A"},
          {"region", "JP"},
          {"state", "Tokyo"},
          {"cardDate", date},
          {"prefixName", "Dr"},
          {"jobTitle", "Chief"},
          {"website", "w"},
          {"familyNameKana", "k"}},
         {{"name", "A B"},
          {"name_compo_sei", ""},
          {"name_compo_mei", "A"},
          {"name_compo_middle", ""},
          {"country", "Japan"},
          {"region", "Tokyo"},
          {"register_Date", date},
          {"position", "Chief"},
          {"web", "w"},
          {"name_kana_compo_sei", "k"}}},
        {"unmatched region: empty country",
         {{"fullName", "C"}, {"firstName", "C"}, {"region", "ZZ"}},
         {{"name", "C"},
          {"name_compo_sei", ""},
          {"name_compo_mei", "C"},
          {"name_compo_middle", ""},
          {"country", ""}}},
    };
    // Whole maps are compared, so an extra key in the record fails just as a missing one does.
    for (const auto& c : cases)
        EXPECT_EQ(cardExportRecord(c.info), c.expected) << c.what;
    // With data sync on, the region code goes out as it is. JP proves this, since its name is in
    // the option list; ZZ alone could be mistaken for a fallback.
    dataSync = true;
    EXPECT_EQ(cardExportRecord({{"region", "ZZ"}}).value("country"), QVariant("ZZ"));
    EXPECT_EQ(cardExportRecord({{"region", "JP"}}).value("country"), QVariant("JP"));
}

TEST_F(CardReceiptExport, MessagesAndRefusals) {
    // The position in the list is the code. The last entry, at 6, is one past the known codes and
    // must give an empty key.
    const QStringList cardKeys{CardExportText::kNoError,
                               CardExportText::kParam,
                               CardExportText::kSaveFailed,
                               CardExportText::kOutOfDisk,
                               CardExportText::kGetFileFailed,
                               CardExportText::kFileTypeError,
                               ""};
    for (quint32 code = 0; code < 7; ++code)
        EXPECT_EQ(cardExportMessageKey(code), cardKeys[code]) << code;
    // Codes 0 to 8 have a text and 9 has none. Codes 1 and 6 share their texts with the card
    // export, although the card export numbers these two 2 and 3.
    const QStringList receiptKeys{ReceiptExportText::kNoError,    CardExportText::kSaveFailed,
                                  ReceiptExportText::kPathLength, ReceiptExportText::kGetData,
                                  ReceiptExportText::kCreateFile, ReceiptExportText::kFileAttributes,
                                  CardExportText::kOutOfDisk,     ReceiptExportText::kFileHandle,
                                  ReceiptExportText::kChangeData, ""};
    for (int code = 0; code < 10; ++code)
        EXPECT_EQ(receiptExportMessageKey(code), receiptKeys[code]) << code;
    // Receipt codes are signed, so a negative one has to be handled as well; card codes are
    // unsigned.
    EXPECT_EQ(receiptExportMessageKey(-1), "");

    // Nothing selected, anything but cards, no card information: the exporter writes nothing.
    chosen = folder + "/cards.csv";
    // The selection is still empty here, which gives code 4.
    EXPECT_EQ(run([&] { Ctl::openUrlSelectPanel(exportType::csv, window.get()); }), 4);
    // The receipt comes last, after three cards, so a check that looked only at the first content
    // would let this selection pass.
    selection = {card({{"fullName", "A"}}), card({{"fullName", "B"}}), card({{"fullName", "C"}}), receipt(0)};
    EXPECT_EQ(run([&] { Ctl::openUrlSelectPanel(exportType::csv, window.get()); }), 5);
    // Codes 4 and 5 are decided before the exporter is started, so its delegate hears nothing.
    EXPECT_EQ(delegate.begun, 0);
    selection = {fixture(3)};
    // A card whose businessCardInfo key is missing altogether, unlike card({}), which would store
    // an empty map.
    selection[0] = [] {
        QVariantMap r = fixture(3);
        r.remove("businessCardInfo");
        return r;
    }();
    EXPECT_EQ(run([&] { Ctl::openUrlSelectPanel(exportType::csv, window.get()); }), 1);
    EXPECT_TRUE(QDir(folder).isEmpty());
    QStringList keys;
    for (const auto& a : alerts->alerts())
        keys << a.key;
    // The alerts follow the order of the runs above: codes 4, 5 and 1, which are entries 4, 5 and
    // 1 of cardKeys.
    EXPECT_EQ(keys, (QStringList{CardExportText::kGetFileFailed, CardExportText::kFileTypeError,
                                 CardExportText::kParam}));
    EXPECT_EQ(alerts->alerts().first().buttons, QStringList{CardExportText::kButtonOK});

    // A cancelled panel ends silently.
    chosen.reset();
    selection = {card({{"fullName", "A"}})};
    // Called directly and not through run(), which would wait for a code that a cancelled panel
    // doesn't report.
    Ctl::openUrlSelectPanel(exportType::csv, window.get());
    Ctl::openVCardSelectPanel(exportType::vcard, window.get());
    Ctl::outputReceiptContent(window.get());
    contentarea::settle();
    // Still the three alerts from the refusals above, after pending work has had its chance to
    // run.
    EXPECT_EQ(alerts->alerts().size(), 3);
}

TEST_F(CardReceiptExport, SuffixesFollowTheChosenName) {
    // The suffix is removed only from the end and only in the same case: ".CSV" stays, and so does
    // the dot in the folder name "d.x".
    EXPECT_EQ(Ctl::removeSuffixes("/d/a.csv", ".csv"), "/d/a");
    EXPECT_EQ(Ctl::removeSuffixes("/d/a.CSV", ".csv"), "/d/a.CSV");
    EXPECT_EQ(Ctl::removeSuffixes("/d.x/a", ".csv"), "/d.x/a");
    selection = {card({{"fullName", "Ann Lee"}, {"company", "Acme Widgets"}})};
    // An exact suffix isn't doubled, and anything else gets the suffix added: "c.txt" exported as
    // CSV becomes "c.txt.csv", and "d.CSV" becomes "d.CSV.csv" because the comparison heeds case.
    const struct {
        exportType type;
        const char* chosen;
        const char* written;
    } cases[] = {
        {exportType::csv, "a.csv", "a.csv"},     {exportType::csv, "b", "b.csv"},
        {exportType::csv, "c.txt", "c.txt.csv"}, {exportType::csv, "d.CSV", "d.CSV.csv"},
        {exportType::text, "e.txt", "e.txt"},    {exportType::text, "f", "f.txt"},
        {exportType::xml, "g", "g.xml"},
    };
    for (const auto& c : cases) {
        chosen = folder + "/" + c.chosen;
        EXPECT_EQ(run([&] { Ctl::openUrlSelectPanel(c.type, window.get()); }), 0) << c.chosen;
        EXPECT_TRUE(QFile::exists(folder + "/" + c.written)) << c.written;
    }
    // The panel is given the suffix without its dot, and the text type asks for "txt". The first
    // five entries belong to the cases a.csv to e.txt.
    EXPECT_EQ(suffixes.mid(0, 5), (QStringList{"csv", "csv", "csv", "csv", "txt"}));
    EXPECT_EQ(alerts->alerts().last().key, CardExportText::kNoError);
    // One begin and one finish for each of the seven cases above.
    EXPECT_EQ(delegate.begun, 7);
    EXPECT_EQ(delegate.finished, 7);

    // Receipts: the same for ".csv".
    selection = {receipt(0)};
    for (const char* name : {"r.csv", "s"}) {
        chosen = folder + "/" + name;
        EXPECT_EQ(run([&] { Ctl::outputReceiptContent(window.get()); }), 0) << name;
    }
    EXPECT_TRUE(QFile::exists(folder + "/r.csv"));
    EXPECT_TRUE(QFile::exists(folder + "/s.csv"));
    EXPECT_FALSE(QFile::exists(folder + "/r.csv.csv"));
    EXPECT_EQ(alerts->alerts().last().key, ReceiptExportText::kNoError);
}

TEST_F(CardReceiptExport, FilesReadBackWithRealReaders) {
    // 2024-12-30 lies in ISO week 1 of 2025, so a format using the week-based year would print
    // 2025. At 23:30, a shift of the time zone by an hour forward would also change the day.
    const QDateTime date(QDate(2024, 12, 30), QTime(23, 30));
    // Each card brings a hard case: a comma, a line break and quotes in the first, spaces and a
    // tab around a value in the second, a repeated name in the third and an empty name in the
    // fourth.
    selection = {card({{"fullName", "Ann Lee"},
                       {"company", "Acme, Widgets"},
                       {"memo", "first line\nsecond \"quoted\" line"},
                       {"cardDate", date}}),
                 card({{"fullName", "Bo Chen"}, {"jobTitle", "  Buyer\t"}}), card({{"fullName", "Ann Lee"}}),
                 card({{"fullName", ""}, {"company", "NoName Ltd"}})};
    chosen = folder + "/cards.csv";
    ASSERT_EQ(run([&] { Ctl::openUrlSelectPanel(exportType::csv, window.get()); }), 0);
    const auto rows = readWithPython(folder + "/cards.csv", "csv");
    // One header row and four cards. A line break left unquoted in the memo would add a row.
    ASSERT_EQ(rows.size(), 5);
    ASSERT_EQ(rows[0].size(), 16);
    EXPECT_EQ(rows[0].first(), "IDS_FULL_NAME");
    for (const QStringList& row : rows)
        EXPECT_EQ(row.size(), 16);
    EXPECT_EQ(rows[1][0], "Ann Lee");
    EXPECT_EQ(rows[1][2], "Acme, Widgets");
    // The line break in the memo becomes a space, while the quotes survive the quoting and come
    // back as single characters.
    EXPECT_EQ(rows[1][14], "first line second \"quoted\" line");
    EXPECT_EQ(rows[1][15], "2024-12-30");
    // The CSV file keeps the blanks around a value. The tab-separated file below strips them, as
    // its trailing tab would otherwise read as another cell.
    EXPECT_EQ(rows[2][5], "  Buyer\t");

    chosen = folder + "/cards.txt";
    ASSERT_EQ(run([&] { Ctl::openUrlSelectPanel(exportType::text, window.get()); }), 0);
    const auto tabRows = readWithPython(folder + "/cards.txt", "tab");
    ASSERT_EQ(tabRows.size(), 5);
    EXPECT_EQ(tabRows[1][2], "Acme, Widgets");
    EXPECT_EQ(tabRows[2][5], "Buyer");

    // One vCard 3.0 file per card, named after it; a name taken gets a counter.
    const QString cards = folder + "/vcards";
    // A folder of its own, because the whole listing is compared below and the CSV and text files
    // already lie in the outer one.
    QDir().mkpath(cards);
    chosen = cards;
    ASSERT_EQ(run([&] { Ctl::openVCardSelectPanel(exportType::vcard, window.get()); }), 0);
    const QString defaultName = QString::fromLatin1(CardExportText::kExportName);
    // The second Ann Lee becomes "Ann Lee001", and the card without a name takes the default. The
    // list is sorted afterwards because the place of the default name depends on its text.
    QStringList expectedFiles{"Ann Lee.vcf", "Ann Lee001.vcf", "Bo Chen.vcf", defaultName + ".vcf"};
    expectedFiles.sort();
    EXPECT_EQ(QDir(cards).entryList(QDir::Files, QDir::Name), expectedFiles);
    const struct {
        QString file, fn;
    } vcards[] = {{"Ann Lee.vcf", "Ann Lee"}, {"Bo Chen.vcf", "Bo Chen"}, {defaultName + ".vcf", ""}};
    for (const auto& v : vcards) {
        QFile f(cards + "/" + v.file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray data = f.readAll();
        // Checked first, since the split below drops the last two bytes on the assumption that
        // they are the line end.
        ASSERT_TRUE(data.endsWith("\r\n")) << v.file.toStdString();
        // Splitting at "\n" leaves "\r" on each line except the last, whose line end was cut off;
        // the loop therefore stops one short.
        const QList<QByteArray> lines = data.chopped(2).split('\n');
        for (const QByteArray& l : lines.mid(0, lines.size() - 1))
            EXPECT_TRUE(l.endsWith('\r')) << l.toStdString();
        EXPECT_EQ(lines.first().trimmed(), "BEGIN:VCARD");
        EXPECT_EQ(lines[1].trimmed(), "VERSION:3.0");
        EXPECT_EQ(lines.last().trimmed(), "END:VCARD");
        // Matches a whole line, so the card without a name must still carry an empty "FN:" line.
        EXPECT_TRUE(lines.contains(("FN:" + v.fn + "\r").toUtf8())) << v.file.toStdString();
    }
    QFile ann(cards + "/Ann Lee.vcf");
    ASSERT_TRUE(ann.open(QIODevice::ReadOnly));
    const QByteArray annCard = ann.readAll();
    // vCard text escapes the comma with a backslash. The memo's line break is kept as a written
    // \n, where the CSV file turned it into a space.
    EXPECT_TRUE(annCard.contains("ORG:Acme\\, Widgets;\r\n"));
    EXPECT_TRUE(annCard.contains("NOTE:first line\\nsecond \"quoted\" line\r\n"));
    EXPECT_TRUE(annCard.contains("REV:2024-12-30\r\n"));

    // One well-formed ContactXML document with one item per card.
    chosen = folder + "/cards.xml";
    ASSERT_EQ(run([&] { Ctl::openUrlSelectPanel(exportType::xml, window.get()); }), 0);
    // Only parses the file; the check is the exit code tested inside the helper.
    xmllint({"--noout", folder + "/cards.xml"});
    // local-name() matches elements whatever their namespace, so no prefix has to be registered
    // with xmllint.
    EXPECT_EQ(xmllint({"--xpath", "count(//*[local-name()='ContactXMLItem'])", folder + "/cards.xml"}), "4");
    // The parentheses make [1] pick the first element of the whole document, not the first one
    // under each parent.
    EXPECT_EQ(
        xmllint({"--xpath", "string((//*[local-name()='OrganizationName'])[1])", folder + "/cards.xml"}),
        "Acme, Widgets");
    EXPECT_EQ(xmllint({"--xpath", "string((//*[local-name()='ContactXMLItem'])[1]/@lastModifiedDate)",
                       folder + "/cards.xml"}),
              "2024-12-30");

    // The receipt CSV of fixture receipts.
    selection = {receipt(0), receipt(1)};
    chosen = folder + "/receipts";
    ASSERT_EQ(run([&] { Ctl::outputReceiptContent(window.get()); }), 0);
    const auto receiptRows = readWithPython(folder + "/receipts.csv", "csv");
    // A header row and two receipts, read from receipts.csv although the chosen name had no
    // suffix.
    EXPECT_EQ(receiptRows.size(), 3);
    // A destination that cannot be written.
    chosen = folder + "/none/receipts";
    EXPECT_NE(run([&] { Ctl::outputReceiptContent(window.get()); }), 0);
    chosen = folder + "/none/cards.csv";
    selection = {card({{"fullName", "A"}})};
    // The folder "none" was not created, so the file can't be opened for writing; code 2 is the
    // save failure in the card list.
    EXPECT_EQ(run([&] { Ctl::openUrlSelectPanel(exportType::csv, window.get()); }), 2);
}

TEST_F(CardReceiptExport, EnablingRules) {
    // validateBeforeOutputReceipt doesn't just answer: it also rewrites the text of the receipt
    // item, which it reaches through this menu bar.
    menuBar = std::make_unique<QMenuBar>();
    QMenu* file = menuBar->addMenu("File");
    file->menuAction()->setData(2);
    QMenu* output = file->addMenu("Output");
    output->menuAction()->setData(6);
    QAction* receiptItem = output->addAction("Receipts");
    receiptItem->setData(1);

    // The stored 1 marks an invoice and 0 a plain receipt; the third record has no such key at
    // all.
    const QVariantMap invoice = receipt(1), plain = receipt(0), unknown = receipt(std::nullopt),
                      cardOnly = card({{"fullName", "A"}});
    condor = true;
    // With condor on, an invoice and a plain receipt can't go out together. A receipt of unknown
    // kind doesn't count as a clash, but a card among receipts does.
    EXPECT_FALSE(Ctl::validateBeforeOutput({invoice, plain}));
    EXPECT_TRUE(Ctl::validateBeforeOutput({invoice, invoice}));
    EXPECT_TRUE(Ctl::validateBeforeOutput({invoice, unknown}));
    EXPECT_FALSE(Ctl::validateBeforeOutput({invoice, cardOnly}));
    EXPECT_TRUE(Ctl::validateBeforeOutput({cardOnly}));
    EXPECT_FALSE(Ctl::validateBeforeOutput({fixture(1)}));

    EXPECT_TRUE(Ctl::validateBeforeOutputReceipt({invoice, invoice}));
    EXPECT_EQ(receiptItem->text(), ReceiptExportText::kMenuInvoice);
    // The receipt check accepts the mix that validateBeforeOutput refused, and the item keeps the
    // invoice text.
    EXPECT_TRUE(Ctl::validateBeforeOutputReceipt({invoice, plain}));
    EXPECT_EQ(receiptItem->text(), ReceiptExportText::kMenuInvoice);
    EXPECT_TRUE(Ctl::validateBeforeOutputReceipt({plain}));
    // The text follows the selection in both directions, so it returns from invoice to receipt
    // here.
    EXPECT_EQ(receiptItem->text(), ReceiptExportText::kMenuReceipt);
    EXPECT_FALSE(Ctl::validateBeforeOutputReceipt({cardOnly}));
    // With condor off the kinds are no longer told apart: the mix is accepted, and even a lone
    // invoice gets the receipt text.
    condor = false;
    EXPECT_TRUE(Ctl::validateBeforeOutput({invoice, plain}));
    EXPECT_TRUE(Ctl::validateBeforeOutputReceipt({invoice}));
    EXPECT_EQ(receiptItem->text(), ReceiptExportText::kMenuReceipt);
}

} // namespace
