#pragma once

// The file layer of the personalisation framework: the rule store (one JSON file per learned rule in
// a directory per destination folder, a copy of each rule's base OCR result beside them, every change
// staged in a journal that one commit keeps or one roll-back undoes), and the readers of OCR text
// lines and of the framework's JSON data files.
//
// Rule files are written under a temporary name and renamed into place, and a rewritten rule keeps
// its old contents under a second name until the change ends, so a process killed at any step leaves
// every rule file with its old or its new contents.

#include "Personalize/PersonalizeRecords.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <optional>

namespace Personalize {

class FileUtil {
public:
    struct Component {
        enum class MeanType { Document, Company, Date, Symbol, Fix, Sentence, NonSpaceSentence, Undefined };

        QString value;
        MeanType type = MeanType::Undefined;
        std::optional<Position> position;
        std::optional<QStringList> ignores;

        bool operator==(const Component&) const = default;
    };
    using MeanType = Component::MeanType;

    struct Rule {
        QString format;
        int64_t dpi = 0;
        QList<Component> components;
        int64_t usedCount = 1;
        QString baseDocumentId;

        bool operator==(const Rule&) const = default;
    };

    struct RuleFile {
        Rule rule;
        QString filePath;
    };

    // One text line of a page and its rectangle in pixels of the recognised page image.
    struct OCRText {
        QString text;
        Position position;
        int64_t height = 0;
    };

    // One row of a date-format file.
    struct DatePattern {
        QString Name;
        QString Regex;
        QString RecogFormat;
        QString OutputFormat;
    };

    static inline const QString ex_rule = QStringLiteral(".rule");
    static inline const QString ex_back = QStringLiteral(".back");

    // The stored name of a meaning type, and the type of a stored name (absent for any other text).
    static QString meanTypeName(MeanType type);
    static std::optional<MeanType> meanTypeFromName(const QString& name);

    static FileUtil& getInstance();
    FileUtil();

    // --- Rule store ---
    Outcome<QList<RuleFile>> getRules(const QString& folderId);
    Outcome<QString> saveRule(const Rule& rule, const QString& folderId, const QString& ocrBinaryFilePath);
    Status updateRule(const Rule& rule, const QString& filePath);
    Outcome<QString> moveRule(const Rule& rule, const QString& fromFilePath, const QString& toFolderId);
    Status deleteRuleFolder(const QString& folderId);
    void commit();
    void rollback();
    Outcome<int64_t> deleteUnusedRules(const QString& folderId);

    // Internal steps, public for the framework's other parts and its tests.
    Status saveRule(const Rule& rule, const QString& filePath);
    Outcome<QString> getRuleFolderPath(const QString& folderId, bool create);
    QStringList getFileNames(const QString& folderId) const;
    Outcome<QString> getNewFilePath(const Rule& rule, const QString& folderId);
    Outcome<Rule> readRule(const QString& filePath) const;
    static Status createFolder(const QString& path);
    bool deleteFile(const QString& filePath);
    Outcome<QString> getOcrBinaryFilePath(const QString& documentId);
    Outcome<std::optional<QString>> copyFile(const QString& documentId, const QString& orgFilePath);

    static QString ruleRootPath();
    static QString ocrDataRootPath();
    static QByteArray encodeRule(const Rule& rule);

    // The journal as it stands (for checks).
    QStringList savePaths() const { return m_savePaths; }
    QStringList deletePaths() const { return m_deletePaths; }

    // The clock of the clean-up's six-month cut-off; the system clock unless a test sets another.
    void setClock(std::function<QDateTime()> clock);
    // The pause between two attempts to delete an item (one second).
    void setRetryPause(std::function<void()> pause);

    // --- OCR text and data files ---
    Outcome<QList<OCRText>> getOCRText(const QString& filePath) const;
    Outcome<QList<OCRText>> getOCRTextOfDocument(const QString& documentId);
    Outcome<QList<DatePattern>> readDateFormatFile(const QString& fileName) const;
    Outcome<QStringList> readDocumentKeyFile(const QString& fileName) const {
        return readStrListDataFile(fileName);
    }
    Outcome<QStringList> readSymbolKeyFile(const QString& fileName) const {
        return readStrListDataFile(fileName);
    }
    Outcome<QStringList> readCompanyKeyFile(const QString& fileName) const {
        return readStrListDataFile(fileName);
    }
    Outcome<QStringList> readStrListDataFile(const QString& fileName) const;
    static std::optional<QString> getJsonFilePath(const QString& fileName);

    // One lock for the operations of the framework that change rule data: they share the journal,
    // so each holds it from its first change to its commit or roll-back.
    static std::recursive_mutex& operationLock();

private:
    // A rewritten rule and the second name under which its old contents wait for the end of the change.
    struct Backup {
        QString rulePath;
        QString backupPath;
    };

    Status checkFormat(const Rule& rule, const QString& fileName) const;
    static Status checkDocumentId(const QString& documentId);
    QStringList documentIdsInUse() const;

    QStringList m_savePaths;
    QStringList m_deletePaths;
    QList<Backup> m_backups;
    std::function<QDateTime()> m_clock;
    std::function<void()> m_retryPause;
};

} // namespace Personalize
