/*
 * Checks how FileUtil keeps rule files and their OCR copies on disk, with real files under the
 * rule and OCR data roots. A change goes to disk at once or is marked for deletion, and stays
 * pending in savePaths() and deletePaths() until commit() makes it final or rollback() undoes it.
 * The tests therefore commit their set-up first, so that a later roll-back touches only the step
 * being tested. Each test uses folder names of its own because all of them share one rule root.
 * The last test repeats a learning step in child processes that are killed part-way and inspects
 * what they leave behind.
 */
#include "PersonalizeTestSupport.h"

#include "Personalize/FileNameProposer.h"
#include "Personalize/FileUtil.h"

#include "Learning.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace PersonalizeTest;
using Personalize::PersonalizeError;
using Kind = PersonalizeError::Kind;

namespace {

// The id is appended without a separator, so this relies on the rule root path ending in one.
QString FolderPath(const QString& folderId) {
    return FileUtil::ruleRootPath() + folderId;
}

// Sorted by name as text, so A_10.rule comes before A_2.rule. A missing folder also gives an empty
// list, so an empty result does not prove that the folder exists.
QStringList Names(const QString& folderId) {
    return QDir(FolderPath(folderId)).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

// A fixture OCR result file for a document.
QString OcrFile(const QString& name) {
    const QString path = QString::fromStdString(qv::paths::cacheHome()) + "/" + name + ".ocr";
    // EXPECT rather than ASSERT, because a fatal gtest assertion can only be used in a function
    // returning void. The page holds a single word, which the move test counts later.
    EXPECT_TRUE(WriteOcrFile(path.toStdString(), {{U"Invoice", {100, 10, 400, 40}}}));
    return path;
}

TEST(RuleStore, AFolderWithoutRulesListsNothingAndCreatesNothing) {
    FileUtil util;
    const auto rules = util.getRules("never");
    ASSERT_TRUE(rules.ok());
    EXPECT_TRUE(rules->isEmpty());
    EXPECT_FALSE(Exists(FolderPath("never")));
}

// The number in a file name is chosen by prefix: a candidate such as A_1 is refused when any
// existing name starts with it, not only when A_1.rule exists.
TEST(RuleStore, NewFileNamesPassOverEveryNameThatBeginsWithACandidate) {
    FileUtil util;
    ASSERT_TRUE(FileUtil::createFolder(FolderPath("counters")).ok());
    WriteText(FolderPath("counters") + "/A_0.rule", FileUtil::encodeRule(MakeRule("A", "d0")));
    WriteText(FolderPath("counters") + "/A_10.rule", FileUtil::encodeRule(MakeRule("A", "d10")));
    // A_0 is taken and A_1 is a prefix of A_10.rule, so the first free candidate is A_2. The OCR
    // source path does not exist, and the save must succeed all the same.
    const auto path = util.saveRule(MakeRule("A", "d2"), "counters", "/nonexistent");
    ASSERT_TRUE(path.ok());
    EXPECT_EQ(*path, FolderPath("counters") + "/A_2.rule");

    // Two of one format in one change: the first is on disk when the second name is chosen.
    const auto first = util.saveRule(MakeRule("B", "b0"), "counters", "/nonexistent");
    const auto second = util.saveRule(MakeRule("B", "b1"), "counters", "/nonexistent");
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_TRUE(first->endsWith("/B_0.rule"));
    EXPECT_TRUE(second->endsWith("/B_1.rule"));
    util.commit();
    EXPECT_EQ(Names("counters"), (QStringList{"A_0.rule", "A_10.rule", "A_2.rule", "B_0.rule", "B_1.rule"}));
}

TEST(RuleStore, RulesReadBackEqualAndAbsentFieldsAreNotWritten) {
    FileUtil util;
    FileUtil::Rule rule = MakeRule("Plain", "p1", 3);
    // Characters outside ASCII show that the text survives encoding to the file and decoding from
    // it.
    rule.components[1].value = "Nur für Rechnungen – 請求書";
    const auto path = util.saveRule(rule, "roundtrip", "/nonexistent");
    ASSERT_TRUE(path.ok());
    util.commit();
    const auto rules = util.getRules("roundtrip");
    ASSERT_TRUE(rules.ok());
    ASSERT_EQ(rules->size(), 1);
    EXPECT_EQ(rules->at(0).rule, rule);
    EXPECT_EQ(rules->at(0).filePath, *path);

    // A component without position and ignores (and one with them null) reads as absent, and
    // writing the rule back leaves both keys out.
    WriteText(*path, R"({"format": "Plain", "dpi": 200, "usedCount": 1, "baseDocumentId": "p1", "extra": 1,
                        "components": [{"value": "%Date1%", "type": "Date"},
                                       {"value": "-", "type": "Symbol", "position": null, "ignores": null}]})");
    // The unknown key "extra" must not make the read fail.
    const auto read = util.readRule(*path);
    ASSERT_TRUE(read.ok());
    EXPECT_FALSE(read->components[0].position.has_value());
    EXPECT_FALSE(read->components[0].ignores.has_value());
    EXPECT_FALSE(read->components[1].position.has_value());
    ASSERT_TRUE(util.updateRule(*read, *path).ok());
    util.commit();
    const QString text = ReadText(*path);
    EXPECT_FALSE(text.contains("position"));
    EXPECT_FALSE(text.contains("ignores"));
    // An absent field must be left out altogether, not written as a null value.
    EXPECT_FALSE(text.contains("null"));
}

TEST(RuleStore, AnUnreadableRuleFailsTheWholeFolderNamingTheFile) {
    struct Case {
        const char* what;
        QByteArray json;
    };
    // Only the last entry is an ordinary string literal instead of a raw one, so that \xff becomes
    // a single byte, one that never occurs in valid UTF-8.
    const Case cases[] = {
        {"no usedCount", R"({"format": "X", "dpi": 300, "baseDocumentId": "x", "components": []})"},
        {"unknown type",
         R"({"format": "X", "dpi": 300, "usedCount": 1, "baseDocumentId": "x",
             "components": [{"value": "a", "type": "Colour"}]})"},
        {"position missing a key",
         R"({"format": "X", "dpi": 300, "usedCount": 1, "baseDocumentId": "x",
             "components": [{"value": "a", "type": "Fix", "position": {"posTop": 1, "posBottom": 2, "posLeft": 3}}]})"},
        {"dpi as text",
         R"({"format": "X", "dpi": "300", "usedCount": 1, "baseDocumentId": "x", "components": []})"},
        {"half a file", R"({"format": "X", "dpi": 300, "usedCo)"},
        {"not UTF-8", "{\"format\": \"\xff\", \"dpi\": 300, \"usedCount\": 1, \"baseDocumentId\": \"x\", "
                      "\"components\": []}"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileUtil util;
        const QString folder = "bad" + QString::number(n++);
        // A readable rule sits beside the bad one, so the failure below shows that one bad file
        // fails the whole listing and is not skipped with the good rule returned.
        ASSERT_TRUE(util.saveRule(MakeRule("Good", "g"), folder, "/nonexistent").ok());
        util.commit();
        const QString bad = FolderPath(folder) + "/X_0.rule";
        WriteText(bad, c.json);
        const auto rules = util.getRules(folder);
        ASSERT_FALSE(rules.ok());
        EXPECT_EQ(rules.error().kind, Kind::jsonInvalid);
        EXPECT_EQ(rules.error().param, bad);
        EXPECT_EQ(rules.error().message, "Cannot read rule file.");
        // Removing such a folder fails the same way and marks nothing.
        EXPECT_FALSE(util.deleteRuleFolder(folder).ok());
        EXPECT_TRUE(util.deletePaths().isEmpty());
    }
}

TEST(RuleStore, FormatsAndDocumentIdsThatWouldLeaveTheirFolderFailBeforeAnythingIsWritten) {
    FileUtil util;
    // The suffix "_0.rule" has 7 characters, so this is 255 - 7 + 1 = 249 characters long and the
    // complete file name comes to 256, one more than a common file system allows for a name.
    const QString longest = QString(255 - QString("_0.rule").size() + 1, 'x');
    for (const QString& format :
         {QString("a/b"), QString("nul") + QChar(0), QString("."), QString(".."), longest}) {
        SCOPED_TRACE(format.toStdString());
        // The OCR source is a real file here, so the refusal can only come from the format, and a
        // copy made too early would have something to copy.
        const auto path = util.saveRule(MakeRule(format, "doc"), "names", OcrFile("names"));
        ASSERT_FALSE(path.ok());
        EXPECT_EQ(path.error().kind, Kind::jsonInvalid);
        EXPECT_EQ(path.error().message, "Cannot save json rule file.");
    }
    // The document id names the OCR copy, so it has to be a plain file name as well. A bad id is
    // reported as fileAccess, whereas a bad format is reported as jsonInvalid. An empty id is
    // refused too.
    for (const QString& id : {QString("a/b"), QString("."), QString(".."), QString()}) {
        SCOPED_TRACE(id.toStdString());
        const auto path = util.saveRule(MakeRule("Ok", id), "names", OcrFile("names"));
        ASSERT_FALSE(path.ok());
        EXPECT_EQ(path.error().kind, Kind::fileAccess);
    }
    // Nothing may be pending after the refusals, or a later commit or roll-back would act on files
    // that were never made.
    EXPECT_TRUE(util.savePaths().isEmpty());
    EXPECT_TRUE(Names("names").isEmpty());
    EXPECT_FALSE(Exists(FileUtil::ocrDataRootPath() + "a/b"));
}

TEST(RuleStore, UpdateThenCommitKeepsTheNewContentsAndNoBackup) {
    FileUtil util;
    const auto path = util.saveRule(MakeRule("U", "u1", 1), "update", "/nonexistent");
    ASSERT_TRUE(path.ok());
    util.commit();
    ASSERT_TRUE(util.updateRule(MakeRule("U", "u1", 2), *path).ok());
    // The old contents wait in U_0.back until the change is settled. The path is copied first
    // because replace() changes the string in place.
    EXPECT_TRUE(Exists(QString(*path).replace(".rule", ".back")));
    util.commit();
    // Names() lists files of every extension, so a backup left behind would show up here.
    EXPECT_EQ(Names("update"), QStringList{"U_0.rule"});
    EXPECT_EQ(util.readRule(*path)->usedCount, 2);
    EXPECT_TRUE(util.savePaths().isEmpty());
    EXPECT_TRUE(util.deletePaths().isEmpty());
}

TEST(RuleStore, RollBackRestoresRewrittenAndMovedRules) {
    FileUtil util;
    const QString ocr = OcrFile("rollback");
    const auto path = util.saveRule(MakeRule("R", "r1", 1), "rollback", ocr);
    ASSERT_TRUE(path.ok());
    // Makes the first save final. Without this the roll-back below would remove the rule itself
    // instead of restoring it.
    util.commit();
    const QByteArray before = ReadText(*path).toUtf8();

    ASSERT_TRUE(util.updateRule(MakeRule("R", "r1", 7), *path).ok());
    // The second rewrite must not replace the backup with the contents of the first: the roll-back
    // has to return to the count of 1, not 7.
    ASSERT_TRUE(util.updateRule(MakeRule("R", "r1", 9), *path).ok()); // twice in one change
    util.rollback();
    EXPECT_EQ(ReadText(*path).toUtf8(), before);
    // The backup must be gone after a roll-back as well.
    EXPECT_EQ(Names("rollback"), QStringList{"R_0.rule"});

    const auto moved = util.moveRule(MakeRule("R", "r1", 1), *path, "elsewhere");
    ASSERT_TRUE(moved.ok());
    EXPECT_TRUE(Exists(*moved));
    // Undoing a move takes away the file in the new folder and brings the old one back with the
    // same bytes.
    util.rollback();
    EXPECT_FALSE(Exists(*moved));
    EXPECT_EQ(ReadText(*path).toUtf8(), before);
    // The OCR copy was committed with the first save, so undoing later changes must leave it
    // alone.
    EXPECT_TRUE(Exists(*util.getOcrBinaryFilePath("r1")));

    // A new rule and its new OCR copy both go at a roll-back.
    const auto added = util.saveRule(MakeRule("S", "s1"), "rollback", ocr);
    ASSERT_TRUE(added.ok());
    const QString copy = *util.getOcrBinaryFilePath("s1");
    EXPECT_TRUE(Exists(copy));
    util.rollback();
    EXPECT_FALSE(Exists(*added));
    EXPECT_FALSE(Exists(copy));
}

TEST(RuleStore, MoveThenCommitLeavesTheRuleOnlyInItsNewFolder) {
    FileUtil util;
    const auto path = util.saveRule(MakeRule("M", "m1"), "movefrom", OcrFile("m1"));
    ASSERT_TRUE(path.ok());
    util.commit();
    const auto moved = util.moveRule(MakeRule("M", "m1"), *path, "moveto");
    ASSERT_TRUE(moved.ok());
    util.commit();
    EXPECT_TRUE(Names("movefrom").isEmpty());
    EXPECT_EQ(Names("moveto"), QStringList{"M_0.rule"});
    // The OCR copy is found by document id and not by rule folder, so it still reads after the
    // move, with the one word of the fixture.
    const auto text = util.getOCRTextOfDocument("m1");
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(text->size(), 1);
}

TEST(RuleStore, AnExistingOcrCopyIsKeptAndNotJournalled) {
    FileUtil util;
    const auto first = util.saveRule(MakeRule("C", "shared"), "copies", OcrFile("one"));
    ASSERT_TRUE(first.ok());
    util.commit();
    const QString copy = *util.getOcrBinaryFilePath("shared");
    const QByteArray original = ReadText(copy).toLatin1();
    const auto second = util.saveRule(MakeRule("C", "shared"), "copies", OcrFile("two"));
    ASSERT_TRUE(second.ok());
    // Only the new rule is pending. Were the copy listed too, the roll-back would delete a file
    // that the first, committed rule still names.
    EXPECT_EQ(util.savePaths(), QStringList{*second});
    util.rollback();
    EXPECT_TRUE(Exists(copy));
    EXPECT_EQ(ReadText(copy).toLatin1(), original);
}

TEST(RuleStore, RemovingFoldersDeletesRulesAndOnlyTheCopiesNoOtherRuleNames) {
    FileUtil util;
    ASSERT_TRUE(util.saveRule(MakeRule("F", "both"), "keep", OcrFile("both")).ok());
    // The same document id as in "keep", so two rules in different folders share one OCR copy.
    ASSERT_TRUE(util.saveRule(MakeRule("F", "both"), "drop", OcrFile("both")).ok());
    ASSERT_TRUE(util.saveRule(MakeRule("G", "alone"), "drop", OcrFile("alone")).ok());
    util.commit();
    // This only marks the paths; the files go at the commit.
    ASSERT_TRUE(util.deleteRuleFolder("drop").ok());
    util.commit();
    EXPECT_FALSE(Exists(FolderPath("drop")));
    EXPECT_FALSE(Exists(*util.getOcrBinaryFilePath("alone")));
    // The other folder's rule still names this copy, so its proposals keep working.
    EXPECT_TRUE(Exists(*util.getOcrBinaryFilePath("both")));

    // A folder never learned: nothing is left behind.
    ASSERT_TRUE(util.deleteRuleFolder("unlearned").ok());
    util.commit();
    EXPECT_FALSE(Exists(FolderPath("unlearned")));

    // A marked path that is gone meanwhile is passed over and the rest still goes.
    ASSERT_TRUE(util.deleteRuleFolder("keep").ok());
    QDir(FolderPath("keep")).removeRecursively();
    util.commit();
    EXPECT_FALSE(Exists(*util.getOcrBinaryFilePath("both")));
    EXPECT_TRUE(util.deletePaths().isEmpty());
}

// Clean-up of rarely used old rules, against a fixed clock and file times set by the test.
TEST(RuleStore, CleanUpMarksRarelyUsedRulesOlderThanSixMonths) {
    // A fixed time makes the cut-off exact to the millisecond, whenever the test runs.
    const QDateTime now(QDate(2026, 9, 15), QTime(12, 0));
    const QDateTime cutoff = now.addMonths(-6);
    const int64_t sevenMonths = now.addMonths(-7).toMSecsSinceEpoch();
    const int64_t fiveMonths = now.addMonths(-5).toMSecsSinceEpoch();
    struct Special {
        int64_t usedCount;
        int64_t modified;
    };
    struct Case {
        const char* what;
        int total;
        QList<Special> special; // the first rules; the rest are used 5 times and are new
        int64_t expected;
        QList<int> marked;
    };
    // At 50 rules a rule used once qualifies and one used twice does not; at 100 a count of 2
    // qualifies and 3 does not; at 49 nothing is removed. Age must hold too, so the five-month-old
    // rule used once stays. A file time exactly at the cut-off counts as old, and one millisecond
    // later does not.
    const Case cases[] = {
        {"49 rules", 49, {{1, sevenMonths}, {1, sevenMonths}}, 0, {}},
        {"50 rules", 50, {{1, sevenMonths}, {2, sevenMonths}, {1, fiveMonths}}, 1, {0}},
        {"100 rules", 100, {{2, sevenMonths}, {3, sevenMonths}, {1, fiveMonths}}, 1, {0}},
        {"at the cut-off",
         50,
         {{1, cutoff.toMSecsSinceEpoch()}, {1, cutoff.toMSecsSinceEpoch() + 1}},
         1,
         {0}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileUtil util;
        util.setClock([now] { return now; });
        const QString folder = "clean" + QString::number(n++);
        const QString ocr = OcrFile(folder);
        QStringList paths;
        for (int i = 0; i < c.total; ++i) {
            // Fills the folder up to the wanted total with rules that fail both conditions, being
            // new and used 5 times.
            const Special s = i < c.special.size() ? c.special[i] : Special{5, now.toMSecsSinceEpoch()};
            const auto path = util.saveRule(
                MakeRule("R" + QString::number(i), folder + "-" + QString::number(i), s.usedCount), folder,
                ocr);
            ASSERT_TRUE(path.ok());
            // Must follow the save, since writing the file sets its modification time to the
            // present.
            ASSERT_TRUE(SetModified(*path, s.modified));
            paths.append(*path);
        }
        util.commit();
        const auto count = util.deleteUnusedRules(folder);
        ASSERT_TRUE(count.ok());
        EXPECT_EQ(*count, c.expected);
        // Each marked rule is followed by its OCR copy. Every rule has a document id of its own,
        // so no other rule keeps a copy alive.
        QStringList expected;
        for (int i : c.marked)
            expected << paths[i] << *util.getOcrBinaryFilePath(folder + "-" + QString::number(i));
        EXPECT_EQ(util.deletePaths(), expected);
        util.commit();
        for (int i : c.marked)
            EXPECT_FALSE(Exists(paths[i]));
        EXPECT_EQ(Names(folder).size(), c.total - c.marked.size());
    }
}

// A learning process in a child that is killed before each of its disk changes in turn: afterwards
// every rule file holds its old or its new contents and the folder reads.
TEST(RuleStore, AKillAtEveryDiskStepLeavesEveryRuleOldOrNew) {
    const QString folder = "killed";
    const std::string cache = qv::paths::cacheHome();
    const QString pageA = QString::fromStdString(cache + "/killed-a.ocr");
    const QString pageB = QString::fromStdString(cache + "/killed-b.ocr");
    ASSERT_TRUE(WriteLearnStepPage(0, pageA.toStdString()));
    ASSERT_TRUE(WriteLearnStepPage(1, pageB.toStdString()));
    // Learns the first page in this process, which gives the one rule that the children will later
    // update.
    ASSERT_TRUE(Personalize::FileNameProposer(folder).analyzeFileName(LearnStepDocument(0, pageA)).ok());
    FileUtil& util = FileUtil::getInstance();
    const auto learned = util.getRules(folder);
    ASSERT_TRUE(learned.ok());
    ASSERT_EQ(learned->size(), 1);
    const QString kept = learned->at(0).filePath;
    const QByteArray oldKept = ReadText(kept).toUtf8();
    // Works out in advance what a complete step must write: the existing rule merged with page A
    // learned again, and a new rule for page B. The rounds below compare file bytes with these.
    const auto again = Personalize::Learning::createRule(LearnStepDocument(0, pageA));
    const auto fresh = Personalize::Learning::createRule(LearnStepDocument(1, pageB));
    ASSERT_TRUE(again.ok() && again->has_value() && fresh.ok() && fresh->has_value());
    const QByteArray newKept =
        FileUtil::encodeRule(Personalize::Learning::getMergeRule(learned->at(0).rule, **again));
    const QByteArray newRule = FileUtil::encodeRule(**fresh);
    const QString keptName = QFileInfo(kept).fileName();

    bool finished = false;
    int kills = 0;
    // Each round kills the child one disk change later than the last, until it gets through
    // unharmed. The upper bound keeps a step that never finishes from looping for ever.
    for (int at = 1; at < 60 && !finished; ++at) {
        SCOPED_TRACE(at);
        QProcess child;
        // Starts from this process's own environment, so the child keeps its settings and gains
        // only the fault variable.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QV_FS_FAULT", "kill@" + QString::number(at));
        child.setProcessEnvironment(env);
        child.start(PERSONALIZE_LEARN_STEP, {folder, pageA, pageB});
        ASSERT_TRUE(child.waitForFinished(60000));
        // A killed child reports a crash exit. A normal exit means the kill number lies beyond the
        // last disk change, so the whole sequence has been covered.
        finished = child.exitStatus() == QProcess::NormalExit;
        if (finished) {
            EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
        } else {
            ++kills;
        }

        const auto rules = util.getRules(folder);
        ASSERT_TRUE(rules.ok()) << rules.error().param.value_or("").toStdString();
        for (const QString& name : Names(folder)) {
            // A killed child may leave other files, such as a backup, and only the rule files are
            // judged here.
            if (!name.endsWith(".rule")) continue;
            const QByteArray bytes = ReadText(FolderPath(folder) + "/" + name).toUtf8();
            if (name == keptName)
                EXPECT_TRUE(bytes == oldKept || bytes == newKept) << name.toStdString();
            else
                EXPECT_EQ(bytes, newRule) << name.toStdString();
        }
        // The loop above passes over a missing file in silence, so the old rule's presence needs
        // its own check.
        EXPECT_TRUE(Exists(kept));
        // The round that ran to its end keeps its files for the checks after the loop.
        if (!finished) {
            // Start the next round from the old state.
            for (const QString& name : Names(folder))
                if (name != keptName) QFile::remove(FolderPath(folder) + "/" + name);
            WriteText(kept, oldKept);
            // An existing copy is kept and not made again, so leaving it would drop a disk change
            // from the next round and shift the kill numbers.
            QFile::remove(*util.getOcrBinaryFilePath("killed-b"));
        }
    }
    EXPECT_TRUE(finished);
    EXPECT_GE(kills, 5); // the step makes its changes through the counted calls
    // The merged rule and the new one, with no backup or other file left over.
    EXPECT_EQ(Names(folder).size(), 2);
    EXPECT_EQ(ReadText(kept).toUtf8(), newKept);
    EXPECT_TRUE(Exists(*util.getOcrBinaryFilePath("killed-b")));
}

} // namespace
