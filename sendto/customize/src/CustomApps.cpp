// The custom applications of the home settings and the formatter of their text fields.
#include "CustomApps.h"

#include "sendto/qmsettings/NewQQMPlist.h"

#include "QVLog/QVLog.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"

#include <QApplication>
#include <QFileInfo>
#include <QSet>

namespace qv::customize {

namespace {

constexpr char kAppList[] = "Application List";
constexpr char kCommon[] = "Common";

// Made at first use and not deleted, so the settings stay usable while the program's other static
// objects are destroyed.
qv::Defaults& homeSettings() {
    static qv::Defaults* domain = new qv::Defaults(QString(qv::kSuitePrefix) + ".QuvindraDazuSetting");
    return *domain;
}

QVariantList storedList() {
    return homeSettings().mapValue(kCommon).value(kAppList).toList();
}

// The line and paragraph separators are not in Unicode's control category but would still break a
// one-line field, so they are named one by one.
bool isControl(QChar c) {
    return c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

} // namespace

int loadCustomR10u10(QVariantList& list) {
    list = storedList();
    return 0;
}

// Brings a list into the stored form, in place. An entry without a numeric command or without a
// location is dropped, a blank name is replaced, and only these five keys survive. Dropping shifts
// the rows: of three entries with the second lacking a location, the third becomes the second.
int setPlistWithOldplist(QVariantList& list) {
    QVariantList out;
    for (int i = 0; i < list.size(); ++i) {
        const QVariantMap entry = list.at(i).toMap();
        if (!qv::plist::variantIsNumber(entry.value("Application Command"))) {
            QVLOG_WARN("setPlistWithOldplsit the command of Applist Item:%d is nil", i);
            continue;
        }
        QString name = entry.value("Application Name").toString().trimmed();
        if (name.isEmpty()) {
            QVLOG_WARN("setPlistWithOldplsit the Name of Applist Item:%d is nil", i);
            name = "NewApplicationName";
        }
        const QString location = entry.value("Application Location").toString().trimmed();
        if (location.isEmpty()) {
            QVLOG_WARN("setPlistWithOldplsit the AppLocation of Applist Item:%d is nil", i);
            continue;
        }
        out << QVariantMap{{"Application Command", entry.value("Application Command").toInt()},
                           {"Application Name", name},
                           {"Application Location", location},
                           {"Application Description", entry.value("Application Description").toString()},
                           {"Support Format", getIntValueFromDict(entry, "Support Format", 0)}};
    }
    list = out;
    return 0;
}

int initAppListData(QVariantList& list) {
    loadCustomR10u10(list);
    return setPlistWithOldplist(list);
}

int writeCustomR10u10(const QVariantList& list) {
    // The whole "Common" map is read and written back, so that its other keys are kept.
    QVariantMap common = homeSettings().mapValue(kCommon);
    common.insert(kAppList, list);
    if (homeSettings().setValue(kCommon, common)) return 0;
    QVLOG_ERROR("writeCustomR10u10 writeValueToR10U10Plist failed");
    return -4;
}

// The list is cleaned before it is written, and the caller's list is changed with it, so both hold
// the same entries afterwards.
int saveAppListWndConfig(QVariantList& list) {
    if (const int err = setPlistWithOldplist(list); err != 0) {
        QVLOG_ERROR("saveAppListWndConfig :setPlistWithOldplist is faild ,err is %d", err);
        return -1;
    }
    if (const int err = writeCustomR10u10(list); err != 0) {
        QVLOG_ERROR("saveAppListWndConfig :writeCustomR10u10 is faild ,err is %d", err);
        return err;
    }
    return 0;
}

int setAppListArray(int number, const QString& name, const QString& location, const QString& description,
                    int supportFormat, QVariantList& list) {
    // The stored list is read only for its command numbers: an entry deleted from the working list
    // but not yet saved still holds its number.
    QVariantList stored;
    if (const int err = initAppListData(stored); err != 0) {
        QVLOG_ERROR("initAppListData(arrayR10U10Info) alloc failed,err is %d", err);
        return -1;
    }
    if (number < 1 || number > kMaxCustomApps) {
        QVLOG_ERROR("setAppListArray Out of app list array range");
        return kOutOfRange;
    }
    QVariantMap entry{{"Application Name", name},
                      {"Application Location", location},
                      {"Application Description", description},
                      {"Support Format", supportFormat}};
    // Any number past the end appends directly after the last entry: with three entries, 4 and 9
    // both make the fourth.
    if (list.size() < number) {
        QSet<int> used;
        for (const QVariantList* l : {&list, &stored})
            for (const QVariant& e : *l)
                used.insert(e.toMap().value("Application Command").toInt());
        int command = list.isEmpty() ? 99 : list.last().toMap().value("Application Command").toInt();
        for (int tries = 0; tries < 200; ++tries) {
            // Numbers run from 100 to 199 and then start at 100 again. An empty list starts from
            // 99 and gets 100; after a last entry 105, with 106 in use, the new one gets 107. The
            // 200 tries pass every number of the range.
            command = command < 99 || command > 198 ? 100 : command + 1;
            if (!used.contains(command)) break;
        }
        entry.insert("Application Command", command);
        list << entry;
    } else {
        // An edited entry keeps its command number, so whatever refers to it by that number still
        // finds it.
        entry.insert("Application Command", list.at(number - 1).toMap().value("Application Command"));
        list[number - 1] = entry;
    }
    return 0;
}

int DeleteAppListItem(int index, QVariantList& list) {
    if (index < 0 || index >= list.size()) return -4;
    list.removeAt(index);
    return 0;
}

// Needs an absolute path to an existing file. A desktop entry passes by its ending, without an
// execute bit.
bool isValidAppLocation(const QString& location) {
    const QFileInfo info(location);
    if (location.isEmpty() || !info.isAbsolute() || !info.isFile()) return false;
    // Any execute bit (a check of access rights would pass every file for root).
    return location.endsWith(".desktop") ||
           (info.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther)) != 0;
}

// Repairs the text in place and accepts it, so a field is never left in a refused state. With a
// maximum of 62, a paste that makes 70 characters is cut to 62 and beeps once.
CustomTextFormatter::State CustomTextFormatter::validate(QString& input, int& pos) const {
    QString cleaned;
    for (QChar c : input)
        if (!isControl(c)) cleaned += c;
    bool changed = cleaned.size() != input.size();
    if (cleaned.size() > m_maximum) {
        cleaned.truncate(m_maximum);
        changed = true;
    }
    if (!changed) return Acceptable;
    ++m_beeps;
    QApplication::beep();
    input = cleaned;
    // The text may have become shorter than the cursor's position.
    pos = qMin(pos, int(cleaned.size()));
    return Acceptable;
}

// Runs the same repair; the position is only there because validate() needs one.
void CustomTextFormatter::fixup(QString& input) const {
    int pos = 0;
    validate(input, pos);
}

} // namespace qv::customize
