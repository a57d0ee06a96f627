#pragma once

// The records that cross the outward interface of the file-name personalisation framework: the
// description of a document with its extracted titles and dates, page rectangles, and the one
// failure type of the framework with the outcome type that carries it.

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

#define PERSONALIZE_EXPORT __attribute__((visibility("default")))

namespace Personalize {

// A rectangle in pixels of the scanned page, at the resolution stored beside it.
struct Position {
    int64_t posTop = 0;
    int64_t posBottom = 0;
    int64_t posLeft = 0;
    int64_t posRight = 0;

    bool operator==(const Position&) const = default;
};

struct ExtractWord {
    QString word;
    Position position;
    int64_t score = 0;
};

struct ExtractDate {
    int64_t year = 0;
    int64_t month = 0;
    int64_t day = 0;
    Position position;
    int64_t score = 0;
};

// The input of learning and of proposals.
struct DocumentInfo {
    QString id;
    QString title;
    int64_t dpi = 0;
    int64_t language = 0;
    QString ocrBinaryFilePath;
    QList<ExtractWord> extractedTitles;
    QList<ExtractDate> extractedDates;
    std::optional<ExtractDate> scanDate;
};

// The failure type of the whole framework.
struct PersonalizeError {
    enum class Kind {
        jsonInvalid, // a rule or data file that cannot be read, written or moved aside
        noLanguage,  // an unknown OCR language code
        MeCab,       // the morphological analysis of a Japanese title failed
        fileAccess,  // a missing OCR result file; a folder operation that cannot proceed
        fileSystem,  // a failure of the file system passed on unchanged (errno in `code`)
    };

    Kind kind = Kind::jsonInvalid;
    std::optional<QString> param; // a file path, where one is concerned
    QString message;
    int64_t lang = 0; // noLanguage, MeCab
    int code = 0;     // fileSystem: the errno

    static PersonalizeError jsonInvalid(std::optional<QString> param, const QString& message) {
        return {Kind::jsonInvalid, std::move(param), message, 0, 0};
    }
    static PersonalizeError noLanguage(int64_t lang) { return {Kind::noLanguage, std::nullopt, {}, lang, 0}; }
    static PersonalizeError mecab(int64_t lang, const QString& message) {
        return {Kind::MeCab, std::nullopt, message, lang, 0};
    }
    static PersonalizeError fileAccess(std::optional<QString> param, const QString& message) {
        return {Kind::fileAccess, std::move(param), message, 0, 0};
    }
    static PersonalizeError fileSystem(int code, const QString& path, const QString& message) {
        return {Kind::fileSystem, path, message, 0, code};
    }
};

// Either a value or the failure that ended the operation.
template <class T> class Outcome {
public:
    Outcome(T value) : m_state(std::move(value)) {}
    Outcome(PersonalizeError error) : m_state(std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(m_state); }
    const T& value() const { return std::get<0>(m_state); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const PersonalizeError& error() const { return std::get<1>(m_state); }

private:
    std::variant<T, PersonalizeError> m_state;
};

// An operation that answers nothing but may fail.
struct Done {};
using Status = Outcome<Done>;
inline Status success() {
    return Done{};
}

// Constants of the proposer: corners this many pixels apart (at the base resolution) are one place,
// and every position is scaled to the base resolution before it is compared.
inline constexpr int64_t positionDiff = 30;
inline constexpr int64_t baseDpi = 300;

} // namespace Personalize
