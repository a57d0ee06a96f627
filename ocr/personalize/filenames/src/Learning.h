#pragma once

// Rule learning and name generation of the proposer: a rule derived from a renamed document, the
// comparison and merging of rules, the position comparison at the base resolution, and the names a
// rule gives for a new document.

#include "Personalize/FileUtil.h"
#include "Personalize/PersonalizeRecords.h"

#include <QList>
#include <QString>

#include <optional>

namespace Personalize::Learning {

using Rule = FileUtil::Rule;
using Component = FileUtil::Component;
using OCRText = FileUtil::OCRText;

// --- Learning ---
Outcome<std::optional<Rule>> createRule(const DocumentInfo& document);
void margeComponent(QList<Component>& components);
bool isMatch(const Rule& rule1, const Rule& rule2);
bool isMatch(const std::optional<Position>& position1, int64_t dpi1, const std::optional<Position>& position2,
             int64_t dpi2);
double getRate(int64_t dpi);
Rule getMergeRule(const Rule& to, const Rule& from);

// --- Names ---
bool isSameFormat(const QList<OCRText>& ocrTexts1, int64_t dpi1, const QList<OCRText>& ocrTexts2,
                  int64_t dpi2);
Outcome<std::optional<QString>> getRecommendFileName(const Rule& rule, const DocumentInfo& document,
                                                     const QList<OCRText>& ocrTexts);
Outcome<std::optional<QString>> getRecommendFileName(const Rule& rule, const DocumentInfo& document);
Outcome<std::optional<QString>> getDate(const Component& component, int64_t ruleDpi,
                                        const DocumentInfo& document);
Outcome<std::optional<QString>> getRecommendValueWithoutDate(const Component& component, int64_t ruleDpi,
                                                             const DocumentInfo& document,
                                                             const QString& creatingFileName);
QString replaceUnusedCharacters(const QString& word);

} // namespace Personalize::Learning
