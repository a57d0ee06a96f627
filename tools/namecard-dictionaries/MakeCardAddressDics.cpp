// Generator of the business cards' address dictionaries beside the OCR wrapper: the index
// eadmag.plist; per country of the card judgement a state dictionary of its ISO 3166-2 subdivisions
// (their codes as aliases, no cities); the country names of ISO 3166-1 with their translations into
// the cards' languages; and the postal-code patterns of the table below. UTF-8 text, LF lines; the
// same sources give the same bytes.
//
//   qvcardaddrdics <iso_3166-1.json> <iso_3166-2.json> <locale folder> <folder>
#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSaveFile>
#include <QtCore/QStringList>

#include "MoCatalogue.h"

#include <cstdio>

namespace {

struct Country {
    const char* key;   // the index's key and the section name of the shared dictionaries
    const char* alpha; // ISO 3166 alpha-2 code
    const char* patterns[6];
};
// "#" a letter, "$" a digit; "-*" lets the part after a hyphen go.
constexpr Country kCountries[] = {
    {"USA", "US", {"$$$$$", "$$$$$-$$$$"}},
    {"Canada", "CA", {"#$# $#$", "#$#$#$"}},
    {"Rossia", "RU", {"$$$$$$"}},
    {"France", "FR", {"$$$$$"}},
    {"Spain", "ES", {"$$$$$"}},
    {"Italy", "IT", {"$$$$$"}},
    {"UK", "GB", {"#$ $##", "#$$ $##", "##$ $##", "##$$ $##", "#$# $##", "##$# $##"}},
    {"Germany", "DE", {"$$$$$"}},
    {"Brazil", "BR", {"$$$$$-$$$", "$$$$$$$$"}},
    {"Portugal", "PT", {"$$$$-$$$", "$$$$-*"}},
    {"Ukraina", "UA", {"$$$$$"}},
};
// The languages whose country names are listed beside the English ones.
constexpr const char* kLanguages[] = {"fr", "de", "it", "es", "pt", "pt_BR", "ru", "uk"};
constexpr int kSections = 200;

QString hex(int code) {
    return QString::asprintf("%02X", code);
}

QJsonArray read(const char* path, const char* key) {
    QFile f(QString::fromLocal8Bit(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(f.readAll()).object().value(key).toArray();
}

bool write(const QString& path, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr,
                     "usage: qvcardaddrdics <iso_3166-1.json> <iso_3166-2.json> <locale folder> <folder>\n");
        return 2;
    }
    const QJsonArray countries = read(argv[1], "3166-1"), subdivisions = read(argv[2], "3166-2");
    if (countries.isEmpty() || subdivisions.isEmpty()) {
        std::fprintf(stderr, "qvcardaddrdics: cannot read the ISO 3166 tables\n");
        return 1;
    }
    const QString locales = QString::fromLocal8Bit(argv[3]), folder = QString::fromLocal8Bit(argv[4]);
    QList<QMap<QString, QString>> translations;
    for (const char* language : kLanguages)
        translations.append(catalogue(locales + "/" + language + "/LC_MESSAGES/iso_3166-1.mo"));
    QDir().mkpath(folder);
    QString index = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n<dict>\n";
    QString names, postCodes;
    bool ok = true;
    int section = 0;
    for (const Country& c : kCountries) {
        ++section;
        const QString key = QString::fromLatin1(c.key), file = key + ".txt";
        index += "\t<key>" + key + "</key>\n\t<string>" + file + "</string>\n";
        // States: the country's subdivisions in code order, as many as a dictionary holds.
        QList<QPair<QString, QString>> states;
        for (const QJsonValue& v : subdivisions) {
            const QJsonObject o = v.toObject();
            const QString code = o.value("code").toString();
            if (code.startsWith(QString::fromLatin1(c.alpha) + "-"))
                states.append({code, o.value("name").toString()});
        }
        std::sort(states.begin(), states.end());
        QString stateText;
        for (int i = 0; i < states.size() && i < kSections; ++i) {
            const QString alias = states[i].first.mid(3);
            stateText += "S" + hex(i + 1) + ":" + states[i].second.left(59) +
                         (alias.size() <= 15 ? "(" + alias + ")" : QString()) + "\n";
        }
        ok = write(folder + "/" + file, stateText) && ok;
        // Country names: English and their translations, each once.
        QStringList list;
        for (const QJsonValue& v : countries) {
            const QJsonObject o = v.toObject();
            if (o.value("alpha_2").toString() != QString::fromLatin1(c.alpha)) continue;
            for (const char* field : {"name", "official_name", "common_name"}) {
                const QString english = o.value(field).toString();
                if (english.isEmpty()) continue;
                list.append(english);
                for (const auto& t : translations)
                    if (const QString translated = t.value(english); !translated.isEmpty())
                        list.append(translated);
            }
        }
        list.append(key);
        list.removeDuplicates();
        names += "S" + hex(section) + ":" + key + "\n";
        for (const QString& name : list)
            names += hex(section) + ":" + name.left(99) + "\n";
        postCodes += "S" + hex(section) + ":" + key + "\n";
        for (const char* pattern : c.patterns)
            if (pattern != nullptr) postCodes += hex(section) + ":" + QString::fromLatin1(pattern) + "\n";
    }
    index += "\t<key>Country</key>\n\t<string>Country.txt</string>\n"
             "\t<key>PostCode</key>\n\t<string>PostCode.txt</string>\n</dict>\n</plist>\n";
    ok = write(folder + "/Country.txt", names) && ok;
    ok = write(folder + "/PostCode.txt", postCodes) && ok;
    ok = write(folder + "/eadmag.plist", index) && ok;
    if (!ok) {
        std::fprintf(stderr, "qvcardaddrdics: cannot write the dictionaries below %s\n", argv[4]);
        return 1;
    }
    return 0;
}
