/*
 * Learns naming rules from titled documents and turns the rules stored for a folder into name
 * proposals for another document. Learning builds, compares and merges the rules; the single
 * FileUtil instance stores them and keeps lists of files saved and files to delete. An operation
 * that changes rules must end in commit, which carries out the deletions, or rollback, which
 * restores the files. Each operation holds FileUtil's operation lock throughout, and that lock is
 * recursive because analyzeFileName calls analyze and mergeFolders calls removeFolders.
 */
#include "Personalize/FileNameProposer.h"

#include "Learning.h"
#include "Personalize/FileUtil.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"

#include <algorithm>
#include <mutex>

namespace Personalize {

namespace {

constexpr const char* kSource = "Personalize/FileNameProposer";

std::string local(const QString& text) {
    return text.toStdString();
}

// Serves the warning that analyze logs when required input is absent; an absent scan date is
// printed as nil.
QString describeDocument(const DocumentInfo& d) {
    QStringList titles, dates;
    for (const ExtractWord& w : d.extractedTitles)
        titles << QString("%1 (score %2)").arg(w.word).arg(w.score);
    for (const ExtractDate& x : d.extractedDates)
        dates << QString("%1-%2-%3 (score %4)").arg(x.year).arg(x.month).arg(x.day).arg(x.score);
    return QString("DocumentInfo(id: %1, title: \"%2\", dpi: %3, language: %4, ocrBinaryFilePath: %5, "
                   "extractedTitles: [%6], extractedDates: [%7], scanDate: %8)")
        .arg(d.id, d.title)
        .arg(d.dpi)
        .arg(d.language)
        .arg(d.ocrBinaryFilePath, titles.join(", "), dates.join(", "),
             d.scanDate
                 ? QString("%1-%2-%3").arg(d.scanDate->year).arg(d.scanDate->month).arg(d.scanDate->day)
                 : QString("nil"));
}

// Replaces a leading tilde by the home directory: "~/a" keeps "/a" after mid(1), and "~" alone
// gives the directory itself. A form such as "~name/a" is returned unchanged.
QString expandTilde(const QString& path) {
    if (path == "~" || path.startsWith("~/"))
        return QString::fromStdString(qv::paths::homeDir()) + path.mid(1);
    return path;
}

} // namespace

// Gives each kind only the fields its factory fills in; an absent path appears as nil.
QString FileNameProposer::describe(const PersonalizeError& error) {
    switch (error.kind) {
    case PersonalizeError::Kind::jsonInvalid:
        return "jsonInvalid(param: " + error.param.value_or("nil") + ", message: " + error.message + ")";
    case PersonalizeError::Kind::noLanguage:
        return "noLanguage(lang: " + QString::number(error.lang) + ")";
    case PersonalizeError::Kind::MeCab:
        return "MeCab(lang: " + QString::number(error.lang) + ", message: " + error.message + ")";
    case PersonalizeError::Kind::fileAccess:
        return "fileAccess(param: " + error.param.value_or("nil") + ", message: " + error.message + ")";
    case PersonalizeError::Kind::fileSystem:
        return "fileSystem(errno: " + QString::number(error.code) + ", " + error.message + ")";
    }
    // Reached only for a kind value outside the enumerators above.
    return error.message;
}

// Returns the folder's rule count after learning and clean-up. With 120 rules after learning and 3
// marked as unused, the result is 117. A failed clean-up does not undo the learning, because
// analyze has already committed it.
Outcome<int64_t> FileNameProposer::analyzeFileName(const DocumentInfo& document) {
    std::lock_guard<std::recursive_mutex> guard(FileUtil::operationLock());
    const auto learned = analyze(document);
    if (!learned) return learned;
    FileUtil& store = FileUtil::getInstance();
    const auto cleared = store.deleteUnusedRules(m_folderId);
    if (!cleared) {
        qv::logWarning(kSource, "analyzeFileName(document:)", 0, "Delete unused rule failed.");
        // At this point the store holds only deletion marks from the failed clean-up, so rolling
        // back drops them and deletes nothing.
        store.rollback();
        return *learned;
    }
    if (*cleared > 0) {
        // The clean-up has only marked files; they leave the disk here.
        store.commit();
        return *learned - *cleared;
    }
    return *learned;
}

// Merges the document's rule into the first stored rule that matches it, or saves it as a new one.
// The result is the number of rules in the folder, which grows by one only in the second case.
Outcome<int64_t> FileNameProposer::analyze(const DocumentInfo& docInfo) {
    std::lock_guard<std::recursive_mutex> guard(FileUtil::operationLock());
    const char* function = "analyze(docInfo:)";
    qv::logInfo(kSource, function, 0,
                local("Start analyze. folderId: " + m_folderId + ", documentId: " + docInfo.id +
                      ", filePath: " + docInfo.ocrBinaryFilePath + ", language: " +
                      QString::number(docInfo.language) + ", dpi: " + QString::number(docInfo.dpi)));
    FileUtil& store = FileUtil::getInstance();
    // Read before the input is checked, so that a document nothing can be learned from still gets
    // the current count as its answer.
    const auto rules = store.getRules(m_folderId);
    if (!rules) return rules.error();
    int64_t n = rules->size();
    if (docInfo.title.isEmpty() || docInfo.dpi <= 0 || docInfo.ocrBinaryFilePath.isEmpty()) {
        qv::logWarning(kSource, function, 0,
                       local("Analyze failed because there are nothing required parameters. documentId: " +
                             describeDocument(docInfo)));
        return n;
    }
    const auto created = Learning::createRule(docInfo);
    if (!created) return created.error();
    // An absent rule inside a successful outcome means nothing was learned; it is not a failure,
    // and the store has no change to end.
    if (!*created) {
        qv::logInfo(kSource, function, 0, "Finish analyze. Rule count = " + std::to_string(n));
        return n;
    }
    const FileUtil::Rule& rule = **created;
    // Saving has several steps, so a rule file may already be on disk when a later step fails. The
    // rollback removes it or restores the old contents before the error is passed on.
    auto fail = [&](const PersonalizeError& error) -> Outcome<int64_t> {
        qv::logWarning(kSource, function, 0, "Analyze failed. documentId: {0}", local(docInfo.id));
        store.rollback();
        return error;
    };
    for (const FileUtil::RuleFile& stored : *rules) {
        if (!Learning::isMatch(rule, stored.rule)) continue;
        // The stored rule keeps its path, and its old contents stay recoverable until the commit.
        // Leaving after the first match means one document changes at most one rule.
        if (Status s = store.updateRule(Learning::getMergeRule(stored.rule, rule), stored.filePath); !s)
            return fail(s.error());
        store.commit();
        qv::logInfo(kSource, function, 0, "Finish analyze. Rule count = " + std::to_string(n));
        return n;
    }
    if (const auto saved = store.saveRule(rule, m_folderId, docInfo.ocrBinaryFilePath); !saved)
        return fail(saved.error());
    n += 1;
    store.commit();
    qv::logInfo(kSource, function, 0, "Finish analyze. Rule count = " + std::to_string(n));
    return n;
}

// Ranks names from rules with the page's layout before all others, and within each group by use
// count. Same-layout rules used 2 and 7 times and another used 90 times give the order 7, 2, 90.
// This operation records no saves or deletions, so it needs no commit.
Outcome<QStringList> FileNameProposer::getProposedFileNames(const DocumentInfo& docInfo) {
    std::lock_guard<std::recursive_mutex> guard(FileUtil::operationLock());
    const char* function = "getProposedFileNames(docInfo:)";
    qv::logInfo(kSource, function, 0,
                local("Start recommend file name. folderId = " + m_folderId + ", documentId = " + docInfo.id +
                      ", language = " + QString::number(docInfo.language) +
                      ", dpi = " + QString::number(docInfo.dpi)));
    if (docInfo.title.isEmpty() || docInfo.dpi < 1) return QStringList();
    FileUtil& store = FileUtil::getInstance();
    const auto rules = store.getRules(m_folderId);
    if (!rules) return rules.error();
    struct Ranked {
        QString name;
        int64_t usedCount;
    };
    QList<Ranked> sameLayout, otherLayout;
    if (!rules->isEmpty()) {
        // The page is loaded once for all rules, and not at all when the folder has none.
        const auto page = store.getOCRText(expandTilde(docInfo.ocrBinaryFilePath));
        // A page that cannot be loaded ends in an empty proposal list, whereas a failure to load a
        // rule's base document below is returned as an error.
        if (!page) return QStringList();
        for (const FileUtil::RuleFile& entry : *rules) {
            const auto base = store.getOCRTextOfDocument(entry.rule.baseDocumentId);
            if (!base) return base.error();
            // Both resolutions are passed because the page and the rule's base document may have
            // been scanned at different ones. Only a rule with the same layout also gets the page
            // lines for building its name.
            if (Learning::isSameFormat(*page, docInfo.dpi, *base, entry.rule.dpi)) {
                const auto name = Learning::getRecommendFileName(entry.rule, docInfo, *page);
                if (!name) return name.error();
                if (*name && !(*name)->isEmpty()) sameLayout.append({**name, entry.rule.usedCount});
            } else {
                const auto name = Learning::getRecommendFileName(entry.rule, docInfo);
                if (!name) return name.error();
                if (*name && !(*name)->isEmpty()) otherLayout.append({**name, entry.rule.usedCount});
            }
        }
    }
    auto byUse = [](const Ranked& a, const Ranked& b) { return a.usedCount > b.usedCount; };
    // A stable sort keeps rules with equal use counts in the order getRules returned them.
    std::stable_sort(sameLayout.begin(), sameLayout.end(), byUse);
    std::stable_sort(otherLayout.begin(), otherLayout.end(), byUse);
    QStringList names;
    for (const QList<Ranked>* list : {&sameLayout, &otherLayout})
        for (const Ranked& r : *list)
            if (!names.contains(r.name)) names.append(r.name);
    qv::logInfo(kSource, function, 0,
                "Finish recommend file name. Recommend fileNames count = " + std::to_string(names.size()));
    return names;
}

// Merges or moves every rule of each source folder into its target, then removes the source
// folders. The rule changes of all pairs are committed together, so a failure in one pair also
// undoes the pairs before it. Folder removal is a second change, and its failure does not undo the
// merge.
Status FileNameProposer::mergeFolders(const QList<FolderPair>& folderIds) {
    std::lock_guard<std::recursive_mutex> guard(FileUtil::operationLock());
    FileUtil& store = FileUtil::getInstance();
    QString t;
    QStringList toRemove;
    auto fail = [&]() -> Status {
        store.rollback();
        return PersonalizeError::fileAccess(t, "Merge folders failed. " + t);
    };
    for (const FolderPair& pair : folderIds) {
        // The text grows with each pair, so a failure message lists the pairs done so far and ends
        // with the one that failed.
        t += QString(" from %1 to %2,").arg(pair.fromFolderId, pair.to);
        const auto sources = store.getRules(pair.fromFolderId);
        if (!sources) return fail();
        const auto targets = store.getRules(pair.to);
        if (!targets) return fail();
        // The targets are read anew for each pair, so a pair sees what earlier pairs wrote to the
        // same folder.
        QList<FileUtil::RuleFile> working = *targets;
        for (const FileUtil::RuleFile& source : *sources) {
            const auto target =
                std::find_if(working.begin(), working.end(), [&](const FileUtil::RuleFile& r) {
                    return Learning::isMatch(source.rule, r.rule);
                });
            if (target != working.end()) {
                if (!store.updateRule(Learning::getMergeRule(target->rule, source.rule), target->filePath))
                    return fail();
                // A target that has taken in one source rule leaves the working list, so a second
                // matching source rule of this pair looks for another target or is moved as its
                // own file.
                working.erase(target);
            } else if (!store.moveRule(source.rule, source.filePath, pair.to)) {
                return fail();
            }
        }
        toRemove.append(pair.fromFolderId);
    }
    // This must come before removeFolders: that call commits or rolls back the same store, and its
    // rollback would otherwise undo the merged rules.
    store.commit();
    return removeFolders(toRemove);
}

// Marks all folders first and deletes only in the final commit, so a folder whose rules cannot be
// read leaves every folder in place. An empty list succeeds.
Status FileNameProposer::removeFolders(const QStringList& folderIds) {
    std::lock_guard<std::recursive_mutex> guard(FileUtil::operationLock());
    FileUtil& store = FileUtil::getInstance();
    QString t;
    for (const QString& folderId : folderIds) {
        t += QString(" %1,").arg(folderId);
        if (!store.deleteRuleFolder(folderId)) {
            store.rollback();
            return PersonalizeError::fileAccess(t, "Delete folders failed. " + t);
        }
    }
    store.commit();
    return success();
}

} // namespace Personalize
