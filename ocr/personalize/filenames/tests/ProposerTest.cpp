/*
 * Runs the proposer from end to end on a real rule store: documents are learned into named
 * folders, names are proposed for new ones, and folders are merged and removed. The documents come
 * from two page layouts, so a test can choose whether two pages look alike. Rules, OCR copies and
 * the journal of pending changes lie in one store shared by all tests, which is why each test uses
 * folder names of its own. After changes the journal must be empty, also after failures and with
 * eight threads at work.
 */
#include "PersonalizeTestSupport.h"

#include "Personalize/FileNameProposer.h"

#include <QDateTime>
#include <QDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Personalize;
using namespace PersonalizeTest;

namespace {

// A page: fixed lines of its layout plus the lines of one document.
struct Layout {
    std::vector<Line> fixed;
};

// A layout is recognised by three lines of equal text at matching places. This one has four and
// the other has three, with no text in common, so the changing date line is not needed to tell
// them apart.
const Layout kInvoice = {{{U"ACME Corporation", {100, 100, 1200, 160}},
                          {U"INVOICE", {100, 300, 700, 380}},
                          {U"Bank account 12-345", {100, 2900, 1500, 2940}},
                          {U"Thank you for your business", {100, 3000, 1500, 3040}}}};
const Layout kLetter = {{{U"Northwind Letters", {1500, 100, 2300, 160}},
                         {U"Dear customer", {100, 600, 900, 640}},
                         {U"Kind regards", {100, 2500, 700, 2540}}}};

// Gives each document its own id, and with it its own OCR file. The counter is not synchronised,
// so documents are made on the main thread.
int g_documents = 0;

// A document of a layout dated `date`, with its OCR file and the date extracted at `datePlace`.
DocumentInfo Document(const Layout& layout, const QString& title, QDate date,
                      Position datePlace = {500, 540, 1500, 2300}) {
    DocumentInfo doc;
    doc.id = "doc" + QString::number(++g_documents);
    doc.title = title;
    doc.dpi = 300;
    doc.language = 1;
    std::vector<Line> lines = layout.fixed;
    const std::string dateText = "Date " + date.toString("yyyy-MM-dd").toStdString();
    // The date text is plain ASCII, so widening it character by character is correct. The place is
    // reordered here from top, bottom, left, right to the rectangle's left, top, right, bottom.
    lines.push_back({std::u32string(dateText.begin(), dateText.end()),
                     {int32_t(datePlace.posLeft), int32_t(datePlace.posTop), int32_t(datePlace.posRight),
                      int32_t(datePlace.posBottom)}});
    const std::string path = qv::paths::cacheHome() + "/" + doc.id.toStdString() + ".ocr";
    EXPECT_TRUE(WriteOcrFile(path, lines));
    doc.ocrBinaryFilePath = QString::fromStdString(path);
    doc.extractedDates = {{date.year(), date.month(), date.day(), datePlace, 5}};
    return doc;
}

QList<FileUtil::RuleFile> Rules(const QString& folder) {
    auto rules = FileUtil::getInstance().getRules(folder);
    EXPECT_TRUE(rules.ok());
    // The check above does not stop the test, so a failed read goes on as an empty list instead of
    // opening an outcome that holds an error.
    return rules.ok() ? *rules : QList<FileUtil::RuleFile>();
}

void ExpectCleanJournal() {
    // A path left in either list would belong to a change that was started but not ended.
    EXPECT_TRUE(FileUtil::getInstance().savePaths().isEmpty());
    EXPECT_TRUE(FileUtil::getInstance().deletePaths().isEmpty());
}

TEST(Proposer, LearningStoresMergesAndSkipsIncompleteDocuments) {
    FileNameProposer proposer("learning");
    const DocumentInfo doc = Document(kInvoice, "INVOICE_2021-03-04", QDate(2021, 3, 4));
    // The result is the number of rules in the folder. Learning the same document again merges
    // into its rule, so the count stays 1 while the use count goes up to 2.
    EXPECT_EQ(*proposer.analyzeFileName(doc), 1);
    EXPECT_EQ(*proposer.analyzeFileName(doc), 1);
    const auto rules = Rules("learning");
    ASSERT_EQ(rules.size(), 1);
    EXPECT_EQ(rules[0].rule.usedCount, 2);
    EXPECT_EQ(rules[0].rule.format, "%Document%_%Date101%");
    EXPECT_TRUE(Exists(*FileUtil::getInstance().getOcrBinaryFilePath(doc.id)));

    // Three copies, each losing a different field. The static counter lives on from one pass to
    // the next and picks the title, the dpi or the OCR path. Such documents are no error: nothing
    // is learned, the old count comes back and no name is proposed.
    for (DocumentInfo incomplete : {doc, doc, doc}) {
        static int n = 0;
        if (n == 0) incomplete.title.clear();
        if (n == 1) incomplete.dpi = 0;
        if (n == 2) incomplete.ocrBinaryFilePath.clear();
        ++n;
        EXPECT_EQ(*proposer.analyzeFileName(incomplete), 1);
        EXPECT_TRUE(proposer.getProposedFileNames(incomplete)->isEmpty());
    }
    DocumentInfo unknown = Document(kLetter, "Letter_2021-03-04", QDate(2021, 3, 4));
    unknown.language = 12;
    EXPECT_EQ(proposer.analyzeFileName(unknown).error().kind, PersonalizeError::Kind::noLanguage);
    DocumentInfo unread = unknown;
    // The language is valid again, so what remains is the missing page. That is a success that
    // adds no rule, whereas the unknown language above was an error.
    unread.language = 1;
    unread.ocrBinaryFilePath = "/nonexistent.ocr";
    EXPECT_EQ(*proposer.analyzeFileName(unread), 1);
    EXPECT_EQ(Rules("learning").size(), 1);
    ExpectCleanJournal();
}

TEST(Proposer, TheLearnedCountLeavesOutRulesClearedAway) {
    FileUtil& store = FileUtil::getInstance();
    const QString ocr = QString::fromStdString(qv::paths::cacheHome()) + "/old.ocr";
    ASSERT_TRUE(WriteOcrFile(ocr.toStdString(), {{U"old", {0, 0, 10, 10}}}));
    const int64_t twoYearsAgo = QDateTime::currentDateTime().addYears(-2).toMSecsSinceEpoch();
    // These 49 rules and the one learned below make 50. The old ones are then cleared away, and
    // the call must report 1, the count after clearing.
    for (int i = 0; i < 49; ++i) {
        const auto path =
            store.saveRule(MakeRule("Old" + QString::number(i), "old" + QString::number(i)), "cleared", ocr);
        ASSERT_TRUE(path.ok());
        // The age is set after saving, because writing the file gives it the current time.
        ASSERT_TRUE(SetModified(*path, twoYearsAgo));
    }
    // The store is used directly here, so the test has to end the change itself; the proposer's
    // own calls do that on their own.
    store.commit();
    FileNameProposer proposer("cleared");
    EXPECT_EQ(*proposer.analyzeFileName(Document(kInvoice, "INVOICE_2021-03-04", QDate(2021, 3, 4))), 1);
    EXPECT_EQ(Rules("cleared").size(), 1);
    ExpectCleanJournal();
}

TEST(Proposer, SameLayoutRulesComeFirstAndEachNameOnce) {
    FileNameProposer proposer("ranking");
    ASSERT_TRUE(proposer.analyze(Document(kInvoice, "INVOICE_2021-03-04", QDate(2021, 3, 4))).ok());
    // Two rules of another layout that give one name; the first is used fifty times.
    ASSERT_TRUE(
        proposer.analyze(Document(kLetter, "Scan-2021-03-04", QDate(2021, 3, 4), {700, 740, 100, 800})).ok());
    ASSERT_TRUE(
        proposer.analyze(Document(kLetter, "Scan-2021-03-04", QDate(2021, 3, 4), {1700, 1740, 100, 800}))
            .ok());
    auto rules = Rules("ranking");
    // The two letters have the same format but their dates stand at 700 and 1700, too far apart to
    // match, so they stay separate rules.
    ASSERT_EQ(rules.size(), 3);
    for (const auto& entry : rules) {
        // The format is tested first, so the position is looked at just for the "Scan" rules,
        // whose third part is a placed date.
        if (!entry.rule.format.startsWith("Scan") || entry.rule.components[2].position->posTop != 700)
            continue;
        FileUtil::Rule used = entry.rule;
        // Fifty uses against one: if use alone decided the order, this rule would come first.
        used.usedCount = 50;
        ASSERT_TRUE(FileUtil::getInstance().updateRule(used, entry.filePath).ok());
        FileUtil::getInstance().commit();
    }
    DocumentInfo fresh = Document(kInvoice, "whatever", QDate(2022, 11, 30));
    const auto names = proposer.getProposedFileNames(fresh);
    ASSERT_TRUE(names.ok());
    // The new page has the invoice layout, so that rule leads despite its single use. Both letter
    // rules produce "Scan-2022-11-30", which is listed once.
    EXPECT_EQ(*names, (QStringList{"INVOICE_2022-11-30", "Scan-2022-11-30"}));

    // A leading "~" of the document's OCR path is the home folder.
    const QString home = QString::fromStdString(qv::paths::homeDir());
    // The next line cuts off the length of the home path, which makes sense just when the path
    // really begins with it.
    ASSERT_TRUE(fresh.ocrBinaryFilePath.startsWith(home));
    fresh.ocrBinaryFilePath = "~" + fresh.ocrBinaryFilePath.mid(home.size());
    EXPECT_EQ(*proposer.getProposedFileNames(fresh), *names);
    // A page that cannot be found gives an empty list and no error, in contrast to the missing
    // base page of a rule below.
    fresh.ocrBinaryFilePath = "/nonexistent.ocr";
    EXPECT_TRUE(proposer.getProposedFileNames(fresh)->isEmpty());

    // A rule whose base page is gone fails the whole call.
    QFile::remove(*FileUtil::getInstance().getOcrBinaryFilePath(rules[0].rule.baseDocumentId));
    EXPECT_EQ(proposer.getProposedFileNames(Document(kInvoice, "x", QDate(2022, 1, 1))).error().kind,
              PersonalizeError::Kind::fileAccess);
    EXPECT_TRUE(FileNameProposer("empty").getProposedFileNames(fresh)->isEmpty());
}

TEST(Proposer, MergingFoldersMovesOrMergesEveryRuleAndAFailureUndoesAllPairs) {
    FileNameProposer from("merge-from"), to("merge-to");
    ASSERT_TRUE(from.analyze(Document(kInvoice, "INVOICE_2021-03-04", QDate(2021, 3, 4))).ok());
    ASSERT_TRUE(
        from.analyze(Document(kLetter, "Scan-2021-03-04", QDate(2021, 3, 4), {700, 740, 100, 800})).ok());
    // The same layout as in the source folder but another date. The rules hold a date placeholder
    // and not the day, so the two can merge.
    ASSERT_TRUE(to.analyze(Document(kInvoice, "INVOICE_2021-05-06", QDate(2021, 5, 6))).ok());

    // The second pair's source cannot be read: nothing of the first pair changes.
    ASSERT_TRUE(FileUtil::createFolder(FileUtil::ruleRootPath() + "merge-bad").ok());
    // A lone brace is no complete JSON, so reading this folder fails.
    WriteText(FileUtil::ruleRootPath() + "merge-bad/Bad_0.rule", "{");
    // The good pair stands first on purpose: its work may already be done when the second fails,
    // and it has to be taken back. The message names both pairs, not just the failing one.
    const auto failed =
        FileNameProposer::mergeFolders({{"merge-from", "merge-to"}, {"merge-bad", "merge-other"}});
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().kind, PersonalizeError::Kind::fileAccess);
    EXPECT_EQ(failed.error().message,
              "Merge folders failed.  from merge-from to merge-to, from merge-bad to merge-other,");
    EXPECT_EQ(Rules("merge-from").size(), 2);
    EXPECT_EQ(Rules("merge-to").size(), 1);
    // A use count still at 1 shows that the merge into the existing rule was undone as well.
    EXPECT_EQ(Rules("merge-to")[0].rule.usedCount, 1);
    ExpectCleanJournal();

    ASSERT_TRUE(FileNameProposer::mergeFolders({{"merge-from", "merge-to"}}).ok());
    EXPECT_FALSE(Exists(FileUtil::ruleRootPath() + "merge-from"));
    const auto merged = Rules("merge-to");
    // Of the two source rules the invoice merges and the letter moves. That leaves two rules with
    // 2 + 1 = 3 uses in total, and the emptied source folder is gone.
    ASSERT_EQ(merged.size(), 2);
    int64_t total = 0;
    for (const auto& entry : merged) {
        total += entry.rule.usedCount;
        EXPECT_TRUE(Exists(*FileUtil::getInstance().getOcrBinaryFilePath(entry.rule.baseDocumentId)));
    }
    EXPECT_EQ(total, 3);
    ExpectCleanJournal();

    // The second folder was never made, and removing it still counts as success.
    ASSERT_TRUE(FileNameProposer::removeFolders({"merge-to", "merge-never"}).ok());
    EXPECT_FALSE(Exists(FileUtil::ruleRootPath() + "merge-to"));
    EXPECT_FALSE(Exists(FileUtil::ruleRootPath() + "merge-never"));
    // The unreadable rule file makes this removal fail too, and the message again lists all the
    // folders asked for.
    const auto bad = FileNameProposer::removeFolders({"merge-ok", "merge-bad"});
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().message, "Delete folders failed.  merge-ok, merge-bad,");
    ExpectCleanJournal();
}

// The five operations from eight threads at once: every call ends its own change, so the journal is
// empty afterwards and every folder reads with the OCR copies its rules name.
TEST(Proposer, EightThreadsAtOnceLeaveAnEmptyJournalAndAConsistentStore) {
    // All documents are made before the threads start, since making them uses the shared counter.
    // The threads then just read this list.
    std::vector<DocumentInfo> docs;
    for (int i = 0; i < 8; ++i) {
        docs.push_back(
            Document(kInvoice, "INVOICE_2021-03-0" + QString::number(i + 1), QDate(2021, 3, i + 1)));
        docs.push_back(Document(kLetter, "Scan-2021-04-0" + QString::number(i + 1), QDate(2021, 4, i + 1),
                                {700, 740, 100, 800}));
    }
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // The thread number is captured by value because the loop goes on changing it. The rest is
        // captured by reference, which holds because the threads are joined before those variables
        // go away.
        threads.emplace_back([&, t] {
            const QString own = "thread" + QString::number(t);
            FileNameProposer shared("threads-shared"), mine(own);
            for (int round = 0; round < 6; ++round) {
                // Neighbouring threads start two documents apart and so meet on the same ones:
                // thread 0 in round 2 and thread 1 in round 0 both take number 2. This forces
                // merges into the same shared rule.
                const DocumentInfo& doc = docs[(t * 2 + round) % docs.size()];
                if (!shared.analyzeFileName(doc).ok()) ++failures;
                if (!mine.analyze(doc).ok()) ++failures;
                if (!shared.getProposedFileNames(doc).ok()) ++failures;
                if (!mine.getProposedFileNames(doc).ok()) ++failures;
                // Merging takes the thread's own folder away, so the next round has to build it
                // again.
                if (!FileNameProposer::mergeFolders({{own, "threads-merged"}}).ok()) ++failures;
                // In round 4 the common target is removed while other threads may be merging into
                // it. A folder that is already gone must not count as a failure.
                if (round == 4 && !FileNameProposer::removeFolders({"threads-merged"}).ok()) ++failures;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Read after the joins, when no thread can add to it any more.
    EXPECT_EQ(failures.load(), 0);
    ExpectCleanJournal();
    for (const QString& folder :
         QDir(FileUtil::ruleRootPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // The prefix covers the threads' own folders and both common ones, and leaves out those of
        // other tests.
        if (!folder.startsWith("thread")) continue;
        SCOPED_TRACE(folder.toStdString());
        for (const auto& entry : Rules(folder))
            EXPECT_TRUE(Exists(*FileUtil::getInstance().getOcrBinaryFilePath(entry.rule.baseDocumentId)));
    }
    // This folder is not merged or removed by any thread, so it must still hold rules. Without
    // this check, a store that had lost everything would pass the loop above.
    EXPECT_FALSE(Rules("threads-shared").isEmpty());
}

} // namespace
