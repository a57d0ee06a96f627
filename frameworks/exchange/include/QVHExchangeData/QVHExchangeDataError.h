#pragma once

// The one error record of the exchange-data framework: a kind with its payload plus the raising
// source file, function and line.

#include <QString>
#include <QVariant>

#include <exception>
#include <string>

#define QVH_EXPORT __attribute__((visibility("default")))

class QVH_EXPORT QVHExchangeDataError : public std::exception {
public:
    // Callers compare kinds; keep the order.
    enum class Kind {
        unknown,
        param,
        required,
        invalidValue,
        pathNotExists,
        pathInaccessible,
        getFileAttributes,
        fileContentChanged,
        appNotExists,
        launch,
        notSupportContents,
        notSupportPage,
        makeSendInfo,
        fileManager,
        save,
        diskNoFreeCapacity,
        loadContent,
    };

    QVHExchangeDataError(Kind kind, QVariant payload, QString file, QString function, int line);

    Kind kind() const { return kind_; }
    // Paths travel as strings; a file-system failure as a map with "code" (errno), "message" and
    // "path"; lists and records as their QVariant forms.
    const QVariant& payload() const { return payload_; }
    const QString& file() const { return file_; }
    const QString& function() const { return function_; }
    int line() const { return line_; }

    static QString kindName(Kind kind);
    QString description() const;
    const char* what() const noexcept override { return what_.c_str(); }

    // The payload of a failed system call.
    static QVariant systemError(int errnoValue, const QString& path);

private:
    Kind kind_;
    QVariant payload_;
    QString file_;
    QString function_;
    int line_;
    std::string what_;
};
