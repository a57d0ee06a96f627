#pragma once

// A small reader of INI files: "[section]" lines and "key = value" lines, read until the end of the
// file or the first empty line. Used for the prototype mode's result file, whose "RetVal" section
// names the result code each scanner command pretends to return.

#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>

class INISection {
public:
    explicit INISection(const QString& name = QString()) : sname(name) {}
    void insert(const QString& key, const QString& value) { assignments.insert(key, value); }
    std::optional<QString> retrieve(const QString& key) const;

    QHash<QString, QString> assignments;
    QString sname;
};

class INIParser {
public:
    enum Result : int32_t { kRead = 0, kNoEquals = 1, kCannotOpen = 2, kNoBracket = 3, kNoSection = 4 };

    int32_t parse(const char* path);
    int32_t parseLine(const QByteArray& line);
    int32_t parseSection(const QByteArray& line);
    int32_t parseAssignment(const QByteArray& line);

    bool exists(const QString& key, const QString& section) const { return get(key, section).has_value(); }
    const INISection* getSection(const QString& name) const;
    std::optional<QString> get(const QString& key, const QString& section) const;
    bool getBool(const QString& key, const QString& section) const;
    int32_t getInt(const QString& key, const QString& section) const;

    QHash<QString, INISection> sections;

private:
    QString m_current;
    bool m_hasCurrent = false;
};

// The prototype mode's result code for a command: "RetVal" of QueltQvWifiToolQCApi.ini in the
// process's current folder; 0 when the file cannot be read or has no such key.
int64_t demoGetResultCodeWithKey(const QString& key);
