/*
 * Stores naming rules as JSON files, one folder per folder id, keeps a copy of each rule's OCR
 * result, and reads the analyzers' data files. New contents are written under a staging name and
 * renamed into place, while deletions are only noted. The lists of saved paths, paths to delete
 * and backups form one pending change shared by all callers of the single instance. A caller must
 * therefore hold operationLock from its first change until commit, which performs the deletions,
 * or rollback, which takes the saves back.
 */
#include "Personalize/FileUtil.h"

#include "LocaleKit/LocaleKit.h"
#include "QVLog/QVLog.h"
#include "RecognitionFeed/RecognitionFeed.h"
#include "qv/Paths.h"
#include "qv/fs/FaultHooks.h"
#include "qv/fs/Fs.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringDecoder>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

namespace Personalize {

namespace {

constexpr const char* kSource = "Personalize/Util";

std::string local(const QString& path) {
    return path.toStdString();
}

PersonalizeError fsFailure(const qv::fs::Error& error) {
    return PersonalizeError::fileSystem(error.code, QString::fromStdString(error.path),
                                        QString::fromStdString(error.message()));
}

// The position of a name is the numeric value of its MeanType, and both conversions rely on that.
// The names are also the stored form in rule files, so changing one makes existing files with it
// unreadable.
const QStringList& meanTypeNames() {
    static const QStringList names = {"Document", "Company",          "Date",     "Symbol", "Fix",
                                      "Sentence", "NonSpaceSentence", "Undefined"};
    return names;
}

// The text of a file that is valid UTF-8, or absent.
std::optional<QString> readUtf8(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    // Stateless decoding makes a sequence cut off at the end of the file count as an error instead
    // of being held back for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

// Accepts only whole numbers. For 2.5, toInteger falls back to 0, which differs from 2.5, so the
// result is absent; a real 0 passes the comparison.
std::optional<int64_t> integerOf(const QJsonValue& value) {
    if (!value.isDouble()) return std::nullopt;
    const double d = value.toDouble();
    const auto i = value.toInteger();
    if (static_cast<double>(i) != d) return std::nullopt;
    return i;
}

std::optional<Position> positionFrom(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    const auto top = integerOf(o.value("posTop"));
    const auto bottom = integerOf(o.value("posBottom"));
    const auto left = integerOf(o.value("posLeft"));
    const auto right = integerOf(o.value("posRight"));
    // A rectangle lacking a side is rejected whole, so no side silently becomes 0.
    if (!top || !bottom || !left || !right) return std::nullopt;
    return Position{*top, *bottom, *left, *right};
}

QJsonObject positionJson(const Position& p) {
    return QJsonObject{{"posTop", qint64(p.posTop)},
                       {"posBottom", qint64(p.posBottom)},
                       {"posLeft", qint64(p.posLeft)},
                       {"posRight", qint64(p.posRight)}};
}

// Decodes one rule object; absent when a required key is missing or of the wrong type.
std::optional<FileUtil::Rule> ruleFrom(const QByteArray& bytes) {
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    FileUtil::Rule rule;
    const QJsonValue format = o.value("format");
    const QJsonValue baseId = o.value("baseDocumentId");
    const QJsonValue components = o.value("components");
    const auto dpi = integerOf(o.value("dpi"));
    const auto used = integerOf(o.value("usedCount"));
    // The five keys encodeRule writes are all required, but the numbers are not checked for range.
    // Unknown keys are ignored.
    if (!format.isString() || !baseId.isString() || !components.isArray() || !dpi || !used)
        return std::nullopt;
    rule.format = format.toString();
    rule.baseDocumentId = baseId.toString();
    rule.dpi = *dpi;
    rule.usedCount = *used;
    for (const QJsonValue& item : components.toArray()) {
        if (!item.isObject()) return std::nullopt;
        const QJsonObject c = item.toObject();
        const QJsonValue value = c.value("value");
        const QJsonValue type = c.value("type");
        if (!value.isString() || !type.isString()) return std::nullopt;
        const auto mean = FileUtil::meanTypeFromName(type.toString());
        if (!mean) return std::nullopt;
        FileUtil::Component component;
        component.value = value.toString();
        component.type = *mean;
        const QJsonValue position = c.value("position");
        // A position that is left out or null is a valid component without a place; one that is
        // present but malformed rejects the rule. The ignores list below follows the same pattern.
        if (!position.isUndefined() && !position.isNull()) {
            component.position = positionFrom(position);
            if (!component.position) return std::nullopt;
        }
        const QJsonValue ignores = c.value("ignores");
        if (!ignores.isUndefined() && !ignores.isNull()) {
            if (!ignores.isArray()) return std::nullopt;
            QStringList list;
            for (const QJsonValue& text : ignores.toArray()) {
                if (!text.isString()) return std::nullopt;
                list.append(text.toString());
            }
            // An empty array becomes an empty list, which stays distinct from no list at all.
            component.ignores = list;
        }
        rule.components.append(component);
    }
    return rule;
}

// A new name in the staging folder beside the rule and OCR data roots (same volume, never listed as a
// rule); absent when the folder cannot be made.
std::optional<std::string> stagingName() {
    static std::atomic<uint64_t> counter{0};
    const std::string folder = qv::paths::suiteSupportDir() + "/Personalize/.staging";
    if (!qv::fs::exists(folder) && qv::fs::makeDirs(folder)) return std::nullopt;
    // The process id separates concurrent processes and the atomic counter separates calls within
    // one, so two writers do not share a staging file.
    return folder + "/" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".part";
}

// Writes `bytes` under a staging name and renames it to `path`, so the path holds either what it held
// before or all of the new contents.
qv::fs::Error writeReplacing(const QString& path, const QByteArray& bytes) {
    const std::string target = local(path);
    const auto staged = stagingName();
    if (!staged) return {EIO, target};
    const std::string& temporary = *staged;
    if (qv::fs::Error e = qv::fs::writeFile(temporary, std::string_view(bytes.constData(), bytes.size())))
        return e;
    // A nonzero answer is an error code that stands in for the rename: the staged file is removed
    // and the target stays untouched.
    if (int e = qv::fs::faults::beforeChange("rename")) {
        ::unlink(temporary.c_str());
        return {e, target};
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        // Saved before unlink, which may overwrite errno.
        const int err = errno;
        ::unlink(temporary.c_str());
        return {err, target};
    }
    return {};
}

// Moves `from` over `to`, replacing it, as one change.
qv::fs::Error renameReplacing(const QString& from, const QString& to) {
    if (int e = qv::fs::faults::beforeChange("rename")) return {e, local(to)};
    if (::rename(local(from).c_str(), local(to).c_str()) != 0) return {errno, local(to)};
    return {};
}

} // namespace

QString FileUtil::meanTypeName(MeanType type) {
    // A value beyond the list yields an empty string, since QList::value returns a default instead
    // of failing.
    return meanTypeNames().value(static_cast<int>(type));
}

std::optional<FileUtil::MeanType> FileUtil::meanTypeFromName(const QString& name) {
    const auto index = meanTypeNames().indexOf(name);
    if (index < 0) return std::nullopt;
    return static_cast<MeanType>(index);
}

// One instance must serve the whole process, because the pending change lives in its members.
FileUtil& FileUtil::getInstance() {
    static FileUtil instance;
    return instance;
}

// The clock decides the age limit in deleteUnusedRules and the pause runs between attempts in
// deleteFile. Both can be replaced, for example by a fixed time and a pause that returns at once.
FileUtil::FileUtil()
    : m_clock([] { return QDateTime::currentDateTime(); }),
      m_retryPause([] { std::this_thread::sleep_for(std::chrono::seconds(1)); }) {}

// The function must not be empty: calling an empty std::function throws.
void FileUtil::setClock(std::function<QDateTime()> clock) {
    m_clock = std::move(clock);
}

void FileUtil::setRetryPause(std::function<void()> pause) {
    m_retryPause = std::move(pause);
}

// Recursive, so that a thread already holding it can call another operation that takes it.
std::recursive_mutex& FileUtil::operationLock() {
    static std::recursive_mutex lock;
    return lock;
}

// Ends with a slash, so a folder id can be appended directly.
QString FileUtil::ruleRootPath() {
    return QString::fromStdString(qv::paths::suiteSupportDir()) + "/Personalize/RuleData/";
}

// The closing slash matters to commit, which recognises OCR copies by this prefix.
QString FileUtil::ocrDataRootPath() {
    return QString::fromStdString(qv::paths::suiteSupportDir()) + "/Personalize/OcrData/";
}

// The counterpart of ruleFrom. Optional parts are left out when absent, not written as null.
QByteArray FileUtil::encodeRule(const Rule& rule) {
    QJsonArray components;
    for (const Component& c : rule.components) {
        QJsonObject o{{"value", c.value}, {"type", meanTypeName(c.type)}};
        if (c.position) o.insert("position", positionJson(*c.position));
        if (c.ignores) o.insert("ignores", QJsonArray::fromStringList(*c.ignores));
        components.append(o);
    }
    // The casts pick QJsonValue's 64-bit integer constructor, as int64_t may be a different type
    // from qint64 and make the choice ambiguous.
    const QJsonObject o{{"format", rule.format},
                        {"dpi", qint64(rule.dpi)},
                        {"components", components},
                        {"usedCount", qint64(rule.usedCount)},
                        {"baseDocumentId", rule.baseDocumentId}};
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

// --- Paths and directories ---

Status FileUtil::createFolder(const QString& path) {
    if (qv::fs::exists(local(path))) return success();
    if (qv::fs::Error e = qv::fs::makeDirs(local(path))) return fsFailure(e);
    return success();
}

// Without `create` this only composes the path, and the folder need not exist.
Outcome<QString> FileUtil::getRuleFolderPath(const QString& folderId, bool create) {
    const QString path = ruleRootPath() + folderId;
    if (create) {
        if (Status s = createFolder(path); !s) return s.error();
    }
    return path;
}

QStringList FileUtil::getFileNames(const QString& folderId) const {
    const auto names = qv::fs::listDir(local(ruleRootPath() + folderId));
    QStringList out;
    // A folder that cannot be listed, for instance one not created yet, counts as empty.
    if (!names) return out;
    for (const std::string& name : *names)
        out.append(QString::fromStdString(name));
    return out;
}

// The id becomes the last component of a path, so it must be a single ordinary name: no separator,
// no NUL, neither dot entry, and not empty.
Status FileUtil::checkDocumentId(const QString& documentId) {
    if (documentId.isEmpty() || documentId == "." || documentId == ".." || documentId.contains('/') ||
        documentId.contains(QChar(0)))
        return PersonalizeError::fileAccess(documentId, "Invalid document id.");
    return success();
}

// Spreads the copies over subfolders named by the first two characters: id "abcdef" lies at
// "ab/abcdef" below the data root. The subfolder is created even when the path is wanted only for
// reading or deleting.
Outcome<QString> FileUtil::getOcrBinaryFilePath(const QString& documentId) {
    if (Status s = checkDocumentId(documentId); !s) return s.error();
    QString prefix = LocaleKit::StringOps::substringTo(documentId, 2);
    // A two-character id starting with a dot would name the data root or its parent.
    if (prefix == "." || prefix == "..") prefix = documentId;
    const QString directory = ocrDataRootPath() + prefix;
    if (Status s = createFolder(directory); !s) return s.error();
    return directory + "/" + documentId;
}

// --- Reading ---

Outcome<FileUtil::Rule> FileUtil::readRule(const QString& filePath) const {
    std::optional<Rule> rule;
    // Unreadable bytes, invalid UTF-8, bad JSON and a wrong key or type all end in the same
    // jsonInvalid error with the path.
    if (const auto text = readUtf8(filePath)) rule = ruleFrom(text->toUtf8());
    if (!rule) {
        qv::logError(kSource, "readRule(filePath:)", 0,
                     "Cannot read rule file. filePath: " + local(filePath));
        return PersonalizeError::jsonInvalid(filePath, "Cannot read rule file.");
    }
    return *rule;
}

Outcome<QList<FileUtil::RuleFile>> FileUtil::getRules(const QString& folderId) {
    QList<RuleFile> rules;
    for (const QString& name : getFileNames(folderId)) {
        // Other files in the folder, such as those without the rule extension in their name, are
        // passed over.
        if (!name.contains(ex_rule)) continue;
        const auto folder = getRuleFolderPath(folderId, true);
        if (!folder) return folder.error();
        const QString path = *folder + "/" + name;
        auto rule = readRule(path);
        // One unreadable rule fails the whole listing, so callers never work on part of a folder.
        if (!rule) return rule.error();
        rules.append({*rule, path});
    }
    return rules;
}

// --- Writing ---

// A format names a file of the rule directory: it must stay one name of at most 255 bytes there.
Status FileUtil::checkFormat(const Rule& rule, const QString& fileName) const {
    const QString& format = rule.format;
    // The limit counts UTF-8 bytes, not characters: a kana takes three, so 90 of them already
    // exceed 255.
    if (format.contains('/') || format.contains(QChar(0)) || format == "." || format == ".." ||
        fileName.toUtf8().size() > qsizetype(qv::fs::kMaxNameBytes)) {
        qv::logError(kSource, "saveRule(rule:filePath:)", 0,
                     "Cannot save json rule file. filePath = " + local(format));
        return PersonalizeError::jsonInvalid(format, "Cannot save json rule file.");
    }
    return success();
}

// Writes one rule file and notes its path for rollback. When the write fails nothing is noted, so
// rollback does not take the path for new contents.
Status FileUtil::saveRule(const Rule& rule, const QString& filePath) {
    if (qv::fs::Error e = writeReplacing(filePath, encodeRule(rule))) {
        qv::logError(kSource, "saveRule(rule:filePath:)", 0,
                     "Cannot save json rule file. filePath = " + local(filePath));
        return PersonalizeError::jsonInvalid(filePath, "Cannot save json rule file.");
    }
    m_savePaths.append(filePath);
    return success();
}

// Finds the lowest number whose stem starts no existing name. With "A_0" and "A_1" files present
// the result is "A_2"; a lone "A_10" file also blocks "A_1", which merely skips a number.
Outcome<QString> FileUtil::getNewFilePath(const Rule& rule, const QString& folderId) {
    // Checked with the shortest possible number before the folder is made, so an unusable format
    // creates no directory.
    if (Status s = checkFormat(rule, rule.format + "_0" + ex_rule); !s) return s.error();
    const auto folder = getRuleFolderPath(folderId, true);
    if (!folder) return folder.error();
    const QStringList names = getFileNames(folderId);
    for (int64_t n = 0;; ++n) {
        const QString candidate = rule.format + "_" + QString::number(n);
        const bool used = std::any_of(names.begin(), names.end(),
                                      [&](const QString& name) { return name.startsWith(candidate); });
        if (used) continue;
        // Checked again because the number may have more digits than the 0 tested above: "_10" is
        // a byte longer than "_9".
        if (Status s = checkFormat(rule, candidate + ex_rule); !s) return s.error();
        return *folder + "/" + candidate + ex_rule;
    }
}

// Returns the copy's path only when this call created it. Absent covers an original that does not
// exist, a copy already there and five failed attempts; none of these is an error, and none gives
// saveRule a path to undo.
Outcome<std::optional<QString>> FileUtil::copyFile(const QString& documentId, const QString& orgFilePath) {
    if (!qv::fs::exists(local(orgFilePath))) return std::optional<QString>();
    const auto destination = getOcrBinaryFilePath(documentId);
    if (!destination) return destination.error();
    const std::string to = local(*destination);
    // A copy never replaces the copy of the same document.
    if (qv::fs::exists(to)) return std::optional<QString>();
    for (int attempt = 0; attempt < 5; ++attempt) {
        const auto staged = stagingName();
        if (!staged) continue;
        const std::string& temporary = *staged;
        if (qv::fs::copyFile(local(orgFilePath), temporary)) continue;
        // The rename refuses to replace, which closes the gap between the existence check above
        // and this moment.
        if (!qv::fs::renameNoReplace(temporary, to)) return std::optional<QString>(*destination);
        qv::fs::removeFile(temporary);
        // The copy has appeared in the meantime, so further attempts are pointless.
        if (qv::fs::exists(to)) break;
    }
    return std::optional<QString>();
}

// Stores a new rule together with the OCR result it was learned from. If a later step fails, the
// rule file may already exist, and the caller has to roll back.
Outcome<QString> FileUtil::saveRule(const Rule& rule, const QString& folderId,
                                    const QString& ocrBinaryFilePath) {
    if (Status s = checkDocumentId(rule.baseDocumentId); !s) return s.error();
    const auto path = getNewFilePath(rule, folderId);
    if (!path) return path.error();
    if (Status s = saveRule(rule, *path); !s) return s.error();
    const auto copy = copyFile(rule.baseDocumentId, ocrBinaryFilePath);
    if (!copy) return copy.error();
    // Only a copy made by this call is noted, so rollback deletes that one and no older copy.
    if (copy->has_value()) m_savePaths.append(**copy);
    return *path;
}

Status FileUtil::updateRule(const Rule& rule, const QString& filePath) {
    // Rewritten twice in one change: the backup already holds the contents from before the change.
    const bool kept = std::any_of(m_backups.begin(), m_backups.end(),
                                  [&](const Backup& b) { return b.rulePath == filePath; });
    // A second backup would hold the contents of the first rewrite, and rollback could no longer
    // reach the state before the change.
    if (kept) return saveRule(rule, filePath);
    const QString backup = QString(filePath).replace(ex_rule, ex_back);
    const std::string backupPath = local(backup);
    // The old contents get a second name and the rule file keeps its own until the new contents
    // replace it in one rename.
    bool failed = false;
    // A leftover backup must go first, because a hard link cannot be made over an existing name.
    if (qv::fs::exists(backupPath)) failed = bool(qv::fs::removeTree(backupPath));
    // The link works as a backup because saveRule renames a new file over the rule's name instead
    // of writing into the old file.
    if (!failed) failed = bool(qv::fs::link(local(filePath), backupPath));
    if (failed) {
        qv::logError(kSource, "updateRule(rule:filePath:)", 0,
                     "Faild to rename json rule file. filePath = " + local(filePath));
        return PersonalizeError::jsonInvalid(filePath, "Faild to rename json rule file.");
    }
    // The backup is listed twice: here so that commit deletes it, and below so that rollback can
    // put it back.
    m_deletePaths.append(backup);
    // Recorded before the write, so that rollback also clears the backup when the write fails.
    m_backups.append({filePath, backup});
    return saveRule(rule, filePath);
}

// Writes the rule to the target folder under a new name and only marks the source file, which
// stays until commit. The OCR copy needs no move, since its path depends on the document id and
// not on the folder.
Outcome<QString> FileUtil::moveRule(const Rule& rule, const QString& fromFilePath,
                                    const QString& toFolderId) {
    const auto path = getNewFilePath(rule, toFolderId);
    if (!path) return path.error();
    if (Status s = saveRule(rule, *path); !s) return s.error();
    m_deletePaths.append(fromFilePath);
    return *path;
}

Status FileUtil::deleteRuleFolder(const QString& folderId) {
    const auto rules = getRules(folderId);
    if (!rules) return rules.error();
    // Collected apart from m_deletePaths, so a failure halfway adds no marks for this folder.
    QStringList marks;
    for (const RuleFile& entry : *rules) {
        const auto copy = getOcrBinaryFilePath(entry.rule.baseDocumentId);
        if (!copy) return copy.error();
        marks.append(*copy);
    }
    // A folder that never had rules leaves no directory behind.
    const QString folder = ruleRootPath() + folderId;
    if (qv::fs::exists(local(folder))) marks.append(folder);
    // Nothing is deleted yet. Copies that rules in other folders still use may be among the marks;
    // commit sorts them out.
    m_deletePaths.append(marks);
    return success();
}

// Marks rules that are both little used and unchanged for six months, together with their OCR
// copies, and returns how many. An error can leave earlier marks behind, so the caller must roll
// back.
Outcome<int64_t> FileUtil::deleteUnusedRules(const QString& folderId) {
    const auto rules = getRules(folderId);
    if (!rules) return rules.error();
    const int64_t count = rules->size();
    // A folder with fewer than 50 rules is never thinned out.
    if (count < 50) return int64_t(0);
    // Integer division makes the limit grow with the folder: 50 to 99 rules give 1, and 120 give
    // 2, so there a rule used 3 times stays while one used twice may go.
    const int64_t threshold = count / 50;
    const QDateTime cutoff = m_clock().addMonths(-6);
    // Milliseconds are scaled to nanoseconds to match the file time built below.
    const int64_t cutoffNs = cutoff.toMSecsSinceEpoch() * 1000000;
    int64_t marked = 0;
    for (const RuleFile& entry : *rules) {
        if (entry.rule.usedCount > threshold) continue;
        qv::fs::Error error;
        const auto st = qv::fs::statItem(local(entry.filePath), &error);
        if (!st) return fsFailure(error);
        // Each rewrite puts a new file in place, so this time is that of the rule's last merge and
        // not of its creation.
        const int64_t modifiedNs = int64_t(st->st_mtim.tv_sec) * 1000000000 + st->st_mtim.tv_nsec;
        if (modifiedNs > cutoffNs) continue;
        const auto copy = getOcrBinaryFilePath(entry.rule.baseDocumentId);
        m_deletePaths.append(entry.filePath);
        if (!copy) return copy.error();
        m_deletePaths.append(*copy);
        ++marked;
    }
    return marked;
}

// --- Ending a change ---

bool FileUtil::deleteFile(const QString& filePath) {
    // Removes a file or a whole folder, trying up to five times. It returns false both for a path
    // that does not exist and for one that resists every attempt, and with the default pause the
    // latter takes about five seconds.
    const std::string path = local(filePath);
    if (!qv::fs::exists(path)) return false;
    for (int attempt = 1; attempt <= 5; ++attempt) {
        if (!qv::fs::removeTree(path)) return true;
        if (attempt == 5)
            qv::logWarning(kSource, "deleteFile(filePath:)", 0, "Cannot delete file. filePath: {0}", path);
        m_retryPause();
    }
    return false;
}

// Reads the rule files of every folder directly, without getRules, so that one unreadable file
// does not stop the search; such a file contributes no id.
QStringList FileUtil::documentIdsInUse() const {
    QStringList ids;
    const auto folders = qv::fs::listDir(local(ruleRootPath()));
    if (!folders) return ids;
    for (const std::string& folder : *folders) {
        for (const QString& name : getFileNames(QString::fromStdString(folder))) {
            if (!name.contains(ex_rule)) continue;
            const QString path = ruleRootPath() + QString::fromStdString(folder) + "/" + name;
            if (const auto text = readUtf8(path))
                if (const auto rule = ruleFrom(text->toUtf8())) ids.append(rule->baseDocumentId);
        }
    }
    return ids;
}

// Makes the pending change final. Failed deletions are logged and not reported to the caller, and
// the lists are emptied in either case.
void FileUtil::commit() {
    // With the saves and backups forgotten, a later rollback can no longer touch this change.
    m_savePaths.clear();
    m_backups.clear();
    // Rule files and directories go first; an OCR copy goes after them, and only when no rule left
    // in any folder still names it (two rules learned from one document share one copy).
    const QString ocrRoot = ocrDataRootPath();
    QStringList copies;
    for (const QString& path : std::as_const(m_deletePaths)) {
        if (path.startsWith(ocrRoot)) {
            copies.append(path);
            continue;
        }
        if (!deleteFile(path))
            qv::logWarning(kSource, "commit()", 0, "Cannot delete file. filePath: {0}", local(path));
    }
    if (!copies.isEmpty()) {
        // Looked up after the rule files are gone, so the rules just deleted do not count as users
        // of a copy.
        const QStringList inUse = documentIdsInUse();
        for (const QString& path : std::as_const(copies)) {
            // The last path component is the document id, because getOcrBinaryFilePath uses the id
            // as the file name.
            if (inUse.contains(QString::fromStdString(qv::fs::lastComponent(local(path))))) continue;
            if (!deleteFile(path))
                qv::logWarning(kSource, "commit()", 0, "Cannot delete file. filePath: {0}", local(path));
        }
    }
    m_deletePaths.clear();
}

// Takes back the pending change: new files are deleted, rewritten rules get their old contents,
// and marked deletions are dropped, so moved or unused rules stay where they were.
void FileUtil::rollback() {
    QStringList done;
    for (const QString& path : std::as_const(m_savePaths)) {
        // A rule rewritten twice in one change is listed twice but must be handled once.
        if (done.contains(path)) continue;
        done.append(path);
        // A rewritten rule gets its old contents back and is never deleted; every other saved file goes.
        const auto backup = std::find_if(m_backups.begin(), m_backups.end(),
                                         [&](const Backup& b) { return b.rulePath == path; });
        if (backup != m_backups.end()) {
            // Renaming the backup restores the old contents in one step and uses up the backup
            // name.
            if (qv::fs::exists(local(backup->backupPath)) && renameReplacing(backup->backupPath, path))
                qv::logWarning(kSource, "rollback()", 0, "Cannot delete rollback file. filePath: {0}",
                               local(path));
            continue;
        }
        if (!deleteFile(path))
            qv::logWarning(kSource, "rollback()", 0, "Cannot delete rollback file. filePath: {0}",
                           local(path));
    }
    // A rewrite whose new contents were never written still has its old contents in place.
    for (const Backup& backup : std::as_const(m_backups)) {
        // Here both names still refer to the same file, and POSIX rename does nothing in that
        // case, so the extra name is removed instead.
        if (!done.contains(backup.rulePath) && qv::fs::exists(local(backup.backupPath)))
            qv::fs::removeFile(local(backup.backupPath));
    }
    m_savePaths.clear();
    // Cleared without deleting anything, which is what cancels the marks.
    m_deletePaths.clear();
    m_backups.clear();
}

// --- OCR text ---

Outcome<QList<FileUtil::OCRText>> FileUtil::getOCRText(const QString& filePath) const {
    // A path that does not exist is an error, while a file whose contents cannot be loaded gives
    // an empty list.
    if (!qv::fs::exists(local(filePath))) {
        qv::logInfo(kSource, "getOCRText(filePath:)", 0, "{0} filePath: {1}", "OCR binary file do not exist.",
                    local(filePath));
        return PersonalizeError::fileAccess(filePath, "OCR binary file do not exist.");
    }
    QList<OCRText> out;
    const auto lines = RecognitionFeed::loadOcrResultFileWrapper(filePath);
    if (!lines) return out;
    for (const OcrLine& line : *lines) {
        if (line.lineText.isEmpty()) continue;
        // The last value is the line's height: top 100 and bottom 140 give 40.
        out.append(
            {line.lineText, Position{line.top, line.bottom, line.left, line.right}, line.bottom - line.top});
    }
    return out;
}

// Reads the stored copy of a document, and fails if the id is unusable or no copy exists.
Outcome<QList<FileUtil::OCRText>> FileUtil::getOCRTextOfDocument(const QString& documentId) {
    const auto path = getOcrBinaryFilePath(documentId);
    if (!path) return path.error();
    return getOCRText(*path);
}

// --- Data files ---

std::optional<QString> FileUtil::getJsonFilePath(const QString& fileName) {
    // Splits at the first dot: "names.json" gives k = 5, "names" and "json". A name without a dot,
    // or starting with one, gives 0 and is turned down.
    const qsizetype k = LocaleKit::StringOps::indexOf(fileName, ".").value_or(0);
    if (k == 0) return std::nullopt;
    const QString name = LocaleKit::StringOps::substringTo(fileName, k);
    const QString extension = LocaleKit::StringOps::substringFrom(fileName, k + 1);
    const QString path =
        QString::fromStdString(qv::paths::resourceDir("Personalize")) + "/json/" + name + "." + extension;
    QFileInfo info(path);
    // A directory of that name does not count as a data file.
    if (!info.isFile()) return std::nullopt;
    return path;
}

namespace {

// Carries no path, which sets it apart from badDataFile, where the file was found but its contents
// were unusable.
PersonalizeError noDataFile(const char* function) {
    qv::logError(kSource, function, 0, "Cannot read json file. filePath is nil.");
    return PersonalizeError::jsonInvalid(std::nullopt, "Cannot read json file. filePath is nil.");
}

PersonalizeError badDataFile(const char* function, const QString& path) {
    qv::logError(kSource, function, 0, "Cannot read json file. filePath: " + local(path));
    return PersonalizeError::jsonInvalid(path, "Cannot read json file.");
}

// Absent for an unreadable file, invalid UTF-8, bad JSON or a top level that is not an array; an
// empty array is valid.
std::optional<QJsonArray> arrayIn(const QString& path) {
    const auto text = readUtf8(path);
    if (!text) return std::nullopt;
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isArray()) return std::nullopt;
    return doc.array();
}

} // namespace

// Keeps the patterns in file order. All four keys must be strings, and one bad entry fails the
// whole file, so an analyzer does not run with part of its date formats.
Outcome<QList<FileUtil::DatePattern>> FileUtil::readDateFormatFile(const QString& fileName) const {
    const char* function = "readDateFormatFile(fileName:)";
    const auto path = getJsonFilePath(fileName);
    if (!path) return noDataFile(function);
    const auto array = arrayIn(*path);
    if (!array) return badDataFile(function, *path);
    QList<DatePattern> patterns;
    for (const QJsonValue& item : *array) {
        const QJsonObject o = item.toObject();
        const QJsonValue name = o.value("Name"), regex = o.value("Regex"), recog = o.value("RecogFormat"),
                         output = o.value("OutputFormat");
        if (!item.isObject() || !name.isString() || !regex.isString() || !recog.isString() ||
            !output.isString())
            return badDataFile(function, *path);
        patterns.append({name.toString(), regex.toString(), recog.toString(), output.toString()});
    }
    return patterns;
}

// Keeps file order and duplicates. A single entry that is not a string fails the whole file.
Outcome<QStringList> FileUtil::readStrListDataFile(const QString& fileName) const {
    const char* function = "readStrListDataFile(fileName:)";
    const auto path = getJsonFilePath(fileName);
    if (!path) return noDataFile(function);
    const auto array = arrayIn(*path);
    if (!array) return badDataFile(function, *path);
    QStringList words;
    for (const QJsonValue& item : *array) {
        if (!item.isString()) return badDataFile(function, *path);
        words.append(item.toString());
    }
    return words;
}

} // namespace Personalize
