#pragma once

// Re-recognition of one region of a business card or a receipt: the request, its language
// mappings, the result with its store values, and the controller that asks the image framework.

#include "dazu/common/Modules/OCR/QVHOcrError.h"

#include "QVDBManager/AttributeKey.h"
#include "QVDBManager/ItemKeys.h"

#include <QDateTime>
#include <QLocale>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <variant>

namespace qv::dazu {

// The image framework's rectangle record, in pixels.
struct RECT {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const RECT&) const = default;
};

// One region to recognise again.
struct QVHOcrPageInfo {
    qv::db::DocType docType = qv::db::DocType::document;
    // The page image file.
    QString path;
    // 0 for an image file, the 1-based page number of a PDF file.
    qint64 pageNo = 0;
    // The store attribute the region is for.
    qv::db::QVItemAttributeKey whichItem{qv::db::QVEntityName::content, QString()};
    // The region in the image's pixels.
    QRectF recognizeRect;
    // The content's OCR language: a PDF OCR language value for a card, a receipt OCR language value
    // for a receipt; none when unknown.
    std::optional<qint64> ocrLanguage;

    bool operator==(const QVHOcrPageInfo&) const = default;

    // The card recogniser's language of a PDF OCR language value (none reads as automatic).
    static int32_t toLanguageForCard(std::optional<qint64> iLanguage);
    // The receipt recogniser's language and region of a receipt OCR language value (none reads as
    // automatic).
    static std::pair<int32_t, int32_t> toLanguageAndRegionForReceipt(std::optional<qint64> iLanguage);
    // The OCR language code of a user-interface language identifier; hyphens and underscores are
    // read alike, and a Chinese tag with a region but no script gets the region's script.
    static int32_t toOcrLanguage(const std::optional<QString>& from);
    // The first preferred user-interface language; none when there is none.
    static std::optional<QString> currentSystemLanguage();
};

// The texts one re-recognition found, with the request they answer.
struct QVHOcrResult : QVHOcrPageInfo {
    // OCR item type to recognised text; only non-blank texts.
    QMap<int32_t, QString> values;

    QVHOcrResult() = default;
    QVHOcrResult(const QVHOcrPageInfo& info, QMap<int32_t, QString> texts)
        : QVHOcrPageInfo(info), values(std::move(texts)) {}

    bool operator==(const QVHOcrResult&) const = default;

    // The store values to edit, keyed by attribute name; empty when nothing is to be edited (a
    // receipt's always carry "IsUsingOptionNameKey").
    QVariantMap saveValues() const;

    // `string` when it is at most `maxLen` UTF-16 units long, else its first `maxLen` units (one
    // fewer when the cut would split a surrogate pair); empty when it is not valid Unicode.
    static QString trim(const QString& string, qsizetype maxLen);
    // Midnight in the system's time zone of the given year, month and day texts; none when a text is
    // absent or they do not form a date.
    static std::optional<QDateTime> toDateValue(const std::optional<QString>& year,
                                                const std::optional<QString>& month,
                                                const std::optional<QString>& day);
    // The number at the start of `value` (leading white space skipped; grouping and decimal
    // separators of `locale`); none when the value is absent or empty, or does not start with a
    // well-formed number. A positive `maxLen` cuts the text first.
    static std::optional<double> toDoubleValue(const std::optional<QString>& value,
                                               std::optional<qsizetype> maxLen = std::nullopt,
                                               const QLocale& locale = QLocale());
    // The locale whose separators a receipt of the given receipt OCR language writes numbers with;
    // the user's own locale for automatic or unknown values.
    static QLocale localeForReceipt(std::optional<qint64> ocrLanguage);

private:
    QVariantMap cardSaveValues() const;
    QVariantMap receiptSaveValues() const;
};

// The OCR item type of a store attribute of a business card or a receipt; none for an attribute
// without one.
std::optional<int32_t> toOcrCardItemType(const qv::db::QVItemAttributeKey& key);
std::optional<int32_t> toOcrReceiptItemType(const qv::db::QVItemAttributeKey& key);

class QVHOcrController {
public:
    using Outcome = std::variant<QVHOcrResult, QVHOcrError>;

    // Initialises the image framework once per process; false when it failed (a later call tries
    // again).
    static bool qvSvcImgFrameworkInit();
    // Releases the framework (stitching included) when this process initialised it; on quit.
    static void qvSvcImgFrameworkReset();
    // The framework's rectangle of a region; raises `param` when the region is not finite or an
    // edge does not fit a signed 32-bit integer.
    static RECT toOcrArea(const QRectF& from);
    // Recognises the region again and returns its texts; raises a QVHOcrError. Synchronous.
    static QVHOcrResult _reRecognizeDetails(const QVHOcrPageInfo& info);

    // Runs the initialisation and the re-recognition on the controller's worker, one request after
    // the other, and hands the result or the error to `done` on the main thread, where `context`
    // lives; nothing is handed over once `context` is gone. A failed initialisation gives
    // `areaRecogInitError`, an error of another kind `unknown` with its text.
    static void reRecognizeDetails(const QVHOcrPageInfo& info, QObject* context,
                                   std::function<void(const Outcome&)> done);

    // Where the image framework is loaded from: the suite's library folder.
    static QString frameworkLibraryPath();
    // Forgets a successful initialisation, so that tests can watch it again.
    static void resetInitForTest();
};

} // namespace qv::dazu

Q_DECLARE_METATYPE(qv::dazu::QVHOcrPageInfo)
