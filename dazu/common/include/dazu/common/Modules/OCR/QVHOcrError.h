#pragma once

// The error the home application's own OCR calls throw: what went wrong, with the value that
// explains it, and where it was raised. As a platform error it is domain "QuvindraDazuMain.QVHOcrError",
// code 1, with no user information, whatever the kind: only the fields tell two errors apart.

#include <QString>
#include <QVariant>

#include <exception>
#include <optional>
#include <variant>

namespace qv::dazu {

class QVHOcrError : public std::exception {
public:
    struct ErrorKind {
        // Any other error, wrapped; always carries a value.
        struct unknown {
            QVariant value;
            bool operator==(const unknown&) const = default;
        };
        // The page information that could not be used; may carry nothing.
        struct param {
            std::optional<QVariant> value;
            bool operator==(const param&) const = default;
        };
        struct pathNotExist {
            QString path;
            bool operator==(const pathNotExist&) const = default;
        };
        // The region analysis's result code; may carry none, which differs from 0.
        struct ocrError {
            std::optional<qint64> code;
            bool operator==(const ocrError&) const = default;
        };
        struct areaRecogInitError {
            bool operator==(const areaRecogInitError&) const = default;
        };
        struct noOcrResult {
            bool operator==(const noOcrResult&) const = default;
        };
        using Value = std::variant<unknown, param, pathNotExist, ocrError, areaRecogInitError, noOcrResult>;
    };
    using Kind = ErrorKind::Value;

    static constexpr char kDomain[] = "QuvindraDazuMain.QVHOcrError";
    static constexpr int kCode = 1;

    QVHOcrError(Kind kind, QString file, QString function, int line)
        : kind_(std::move(kind)), file_(std::move(file)), function_(std::move(function)), line_(line) {}

    const Kind& kind() const { return kind_; }
    const QString& file() const { return file_; }
    const QString& function() const { return function_; }
    int line() const { return line_; }

    // The platform error form.
    QString domain() const { return QLatin1String(kDomain); }
    int code() const { return kCode; }
    QVariantMap userInfo() const { return {}; }

    const char* what() const noexcept override { return kDomain; }

    bool operator==(const QVHOcrError& o) const {
        return kind_ == o.kind_ && file_ == o.file_ && function_ == o.function_ && line_ == o.line_;
    }

private:
    Kind kind_;
    QString file_;
    QString function_;
    int line_;
};

} // namespace qv::dazu

// Raises a QVHOcrError of `kind` at the place of the call.
#define QVH_OCR_ERROR(kind)                                                                                  \
    ::qv::dazu::QVHOcrError((kind), QStringLiteral(__FILE__), QLatin1String(__func__), __LINE__)
