// Assembling the quick menu's application lists from the group configuration, the home settings,
// the partner-service list and the stored settings, and merging them.
#include "QVSyncClientSetting.h"
#include "sendto/qmsettings/NewQQMPlist.h"
#include "sendto/qmsettings/QQMQVInfo.h"

#include "QVCustomInstallChk/QVCustomInstallChk.h"
#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/launch/Launch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// The argument brings its own leading dot, as in suite(".WordBridge"); nothing is put between it
// and the prefix.
QString suite(const char* rest) {
    return QString(qv::kSuitePrefix) + rest;
}

QString bundleOf(const QVariantMap& entry) {
    return getStringFromDict(entry, "Application Bundle");
}

// Comparison ignores case, so an identifier spelled with other capitals in the settings still
// finds its application. The merging steps below rely on this for everything except custom
// applications, which are matched by command number.
bool sameBundle(const QVariantMap& entry, const QString& id) {
    return bundleOf(entry).compare(id, Qt::CaseInsensitive) == 0;
}

// A missing key or a value of another type reads as an empty list, so callers can loop over the
// result without checking the type. A QStringList is another type here and also gives an empty
// list.
QVariantList listOf(const QVariant& value) {
    return value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList();
}

// The home application: as the launch registry names it, else beside the running program (the
// suite's programs are installed in one folder).
QString homeAppLocation() {
    // Three sources in order: the registry's executable, a program file next to the running one,
    // then a fixed path. The last is returned without a look at the disk, so the result is not
    // proof that the application exists.
    if (const auto program = qv::launch::Registry::shared().program(qv::kHomeAppBundleId))
        return program->executable;
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/QuvindraDazuMain");
    if (!QCoreApplication::applicationDirPath().isEmpty() && QFileInfo(beside).isFile()) return beside;
    return "/Applications/QuvindraDazuMain.app";
}

// Moves the first entry with the identifier from `from` to the end of `to`.
void moveFirst(QVariantList& from, QVariantList& to, const QString& id) {
    // Stops at the first match, because takeAt shifts the later elements. A second entry with the
    // same identifier stays in `from`, and without a match both lists are left as they were.
    for (qsizetype i = 0; i < from.size(); ++i)
        if (sameBundle(from.at(i).toMap(), id)) {
            to << from.takeAt(i);
            return;
        }
}

// Reuses moveFirst with a list that is thrown away, so at most one entry goes.
void removeFirst(QVariantList& list, const QString& id) {
    QVariantList sink;
    moveFirst(list, sink, id);
}

// Position matters: mergeAppListFor reads 0, 1 and 2 as the Word, Excel and PowerPoint bridges,
// and loadR10u10File compares its count with 4, the length of this list. Change all three
// together.
const QStringList& fineReaderIds() {
    static const QStringList ids{
        "com.abbyy.FineReader for Quvindra.WordBridge", "com.abbyy.FineReader for Quvindra.ExcelBridge",
        "com.abbyy.FineReader for Quvindra.PowerPointBridge", "com.abbyy.FineReader for Quvindra"};
    return ids;
}

// The entry is taken by value, so the caller's map stays unchanged and the result has to be stored
// back into its list.
QVariantMap withRecord(QVariantMap entry, const QVariant& record) {
    entry.insert("APP_INFO", record);
    return entry;
}

} // namespace

// A new entry of a group.
int addR10U10ToQMSetting(QVariantList& list, const QVariantMap& source, bool custom, bool launched,
                         int group) {
    // A custom application is identified by its command number and any other by its bundle
    // identifier. Only the matching key is stored, and the merging steps look up the same one.
    QVariantMap entry;
    if (custom) {
        entry.insert("Application Type", 2);
        entry.insert("Application Command", source.value("Application Command"));
    } else {
        // An entry without a record, or whose record is not an extension's, gets type 3, the type
        // completeQVInfo also gives to partner services.
        const auto record = appInfoOf(source);
        entry.insert("Application Type", record && record->IsExtApp ? 1 : 3);
        entry.insert("Application Bundle", bundleOf(source));
    }
    entry.insert("Favorite", 0);
    // `launched` decides two things: the starting launch count (3 instead of 0) and, below, that
    // the entry goes to the end whatever f_isAddFront says.
    entry.insert("Launch Times", launched ? 3 : 0);
    entry.insert("Show app", 1);
    entry.insert("GroupIndex", group);
    entry.insert("APP_INFO", source.value("APP_INFO"));
    // Prepending reverses a run of calls: adding A, B, C one after the other puts C, B, A at the
    // front. mergeAppListFor allows for this with its swap.
    if (launched || !f_isAddFront)
        list << entry;
    else
        list.prepend(entry);
    return kQMOk;
}

// A configured group: its listed applications, in the stored order, new ones added.
void mergeAppListFor(QVariantList& group, const QStringList& ids, QVariantList& extensions, bool fresh,
                     bool silent, bool settingsFound, int number) {
    // The listed applications leave `extensions` here, in the order of `ids`. A later group
    // therefore cannot claim them again, even when this one returns early without adding the new
    // ones.
    QVariantList picked;
    for (const QString& id : ids)
        moveFirst(extensions, picked, id);
    // Walks backwards so that removeAt does not shift entries still to be visited. Each match is
    // taken out of `picked`, so what remains is new. With group [A, B, A] and picked [A, C], the
    // last A gets the record, B and the first A are removed, and C is left to add.
    for (qsizetype i = group.size() - 1; i >= 0; --i) {
        QVariantMap entry = group.at(i).toMap();
        qsizetype match = -1;
        for (qsizetype j = 0; j < picked.size() && match < 0; ++j)
            if (sameBundle(picked.at(j).toMap(), bundleOf(entry))) match = j;
        if (match < 0) {
            group.removeAt(i);
            continue;
        }
        group[i] = withRecord(entry, picked.takeAt(match).toMap().value("APP_INFO"));
    }
    // A silent run over existing settings only refreshes records and drops what is gone; new
    // applications are not added to the group.
    if (silent && settingsFound) return;
    // New entries are about to be prepended, which turns their order round. With Word, Excel,
    // PowerPoint in `picked`, swapping the outer two gives PowerPoint, Excel, Word, and prepending
    // these shows Word, Excel, PowerPoint again. A fresh list is appended to, so it needs no swap.
    if (!fresh && f_isAddFront) {
        // Gives the index of the first picked entry that carries either the suite's identifier or
        // the FineReader one, or -1. The swap needs all three to be present.
        auto find = [&](const QStringList& alternatives) -> qsizetype {
            for (qsizetype j = 0; j < picked.size(); ++j)
                for (const QString& id : alternatives)
                    if (sameBundle(picked.at(j).toMap(), id)) return j;
            return -1;
        };
        const qsizetype word = find({suite(".WordBridge"), fineReaderIds().at(0)});
        const qsizetype excel = find({suite(".ExcelBridge"), fineReaderIds().at(1)});
        const qsizetype powerPoint = find({suite(".PowerPointBridge"), fineReaderIds().at(2)});
        if (word >= 0 && excel >= 0 && powerPoint >= 0) picked.swapItemsAt(word, powerPoint);
    }
    // `fresh` is passed as `launched`, so entries of a first or restored list are appended in
    // configured order and start with a launch count of 3.
    for (const QVariant& p : picked)
        addR10U10ToQMSetting(group, p.toMap(), false, fresh, number);
}

// The collecting group: custom applications and the earlier manager's applications.
void mergeAppList(QVariantList& group, QVariantList& customs, QVariantList& candidates, bool fresh,
                  bool silent, bool settingsFound, int number) {
    for (qsizetype i = group.size() - 1; i >= 0; --i) {
        QVariantMap entry = group.at(i).toMap();
        // Type 2 is looked up among the custom applications, anything else among the candidates.
        // An entry without a type counts as 1.
        QVariantList& pool = getIntValueFromDict(entry, "Application Type", 1) == 2 ? customs : candidates;
        qsizetype match = -1;
        for (qsizetype j = 0; j < pool.size() && match < 0; ++j) {
            const QVariantMap c = pool.at(j).toMap();
            // The two defaults differ on purpose of the comparison: -1 and -2 keep two entries
            // that both lack a command number from matching each other.
            if (&pool == &customs ? getIntValueFromDict(c, "Application Command", -1) ==
                                        getIntValueFromDict(entry, "Application Command", -2)
                                  : sameBundle(c, bundleOf(entry)))
                match = j;
        }
        if (match < 0) {
            group.removeAt(i);
            continue;
        }
        // Taking the match out of its pool means that whatever is left afterwards has no stored
        // entry yet.
        group[i] = withRecord(entry, pool.takeAt(match).toMap().value("APP_INFO"));
    }
    // As in mergeAppListFor, a silent run over existing settings adds no new candidates. Custom
    // applications below are added in every case.
    if (!(silent && settingsFound))
        for (const QVariant& c : candidates)
            addR10U10ToQMSetting(group, c.toMap(), false, fresh, number);
    // In a silent run new custom applications count as launched, so they go to the end with a
    // launch count of 3 instead of to the front.
    for (const QVariant& c : customs)
        addR10U10ToQMSetting(group, c.toMap(), true, fresh || silent, number);
    // `customs` is the caller's list, so after the first collecting group there are no custom
    // applications left for another one.
    candidates.clear();
    customs.clear();
}

// Recommendations and favourites take the new records; entries without one go.
void mergeAppListForRecommend(QVariantList& list, const QVariantList& customs,
                              const QVariantList& extensions) {
    // The source lists are only read here, unlike in the group merges, which empty them.
    // initAppData therefore has to call this before it merges the groups; afterwards the records
    // would no longer be found and the entries would be dropped.
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        const QVariantMap entry = list.at(i).toMap();
        QVariant record;
        if (getIntValueFromDict(entry, "Application Type", 1) == 2) {
            // No break here, so with a repeated command number the last custom application
            // supplies the record; for extensions the first match does.
            for (const QVariant& c : customs)
                if (getIntValueFromDict(c.toMap(), "Application Command", -1) ==
                    getIntValueFromDict(entry, "Application Command", -2))
                    record = c.toMap().value("APP_INFO");
        } else {
            for (const QVariant& e : extensions)
                if (sameBundle(e.toMap(), bundleOf(entry))) {
                    record = e.toMap().value("APP_INFO");
                    break;
                }
        }
        // An invalid record means that the application is no longer among the available ones, or
        // that its source carries no record. In both cases the entry is removed.
        if (!record.isValid())
            list.removeAt(i);
        else
            list[i] = withRecord(entry, record);
    }
}

// The key of an entry in the earlier quick menu's order: a custom application's command number,
// else its bundle identifier in lower case (identifiers are compared ignoring case).
QString getBundle(const QVariantMap& entry) {
    // A missing type counts as 1. A custom application without a command number gets the key "-1".
    const int type = getIntValueFromDict(entry, "Application Type", 1);
    return type == 2 ? QString::number(getIntValueFromDict(entry, "Application Command", -1))
                     : bundleOf(entry).toLower();
}

// The earlier quick menu's favourites and order.
void mergeQMAppSetting() {
    QVariantMap old;
    // Without a readable earlier file nothing changes: favourites, order and f_isAddFront keep
    // their values.
    if (loadPlist(getOldQMSettingFileName(), &old) != kQMOk) return;
    // A missing "Add Order" counts as on. initAppData calls this after the groups are merged, so
    // the value affects what it hands back and later runs, not the entries it has just placed.
    f_isAddFront = getIntValueFromDict(old, "Add Order", 1) != 0;
    const QVariantList customize = listOf(old.value("Customize"));
    // Type, command number and identifier must all agree. Keys missing on both sides read as the
    // same default, so two bundle entries without a command number can still match.
    auto same = [](const QVariantMap& a, const QVariantMap& b) {
        return getIntValueFromDict(a, "Application Type", 1) ==
                   getIntValueFromDict(b, "Application Type", 1) &&
               getIntValueFromDict(a, "Application Command", -1) ==
                   getIntValueFromDict(b, "Application Command", -1) &&
               bundleOf(a).compare(bundleOf(b), Qt::CaseInsensitive) == 0;
    };
    // Only favourites are carried over. An old entry with "Favorite" 0 is passed over and does not
    // clear a mark that is already set.
    auto applyFavourites = [&](QVariantList& list) {
        for (QVariant& item : list) {
            QVariantMap entry = item.toMap();
            for (const QVariant& c : customize) {
                const QVariantMap oldEntry = c.toMap();
                if (!getIntValueFromDict(oldEntry, "Favorite", 0) || !same(entry, oldEntry)) continue;
                entry.insert("Favorite", oldEntry.value("Favorite"));
            }
            item = entry;
        }
    };
    // QVariantMap and QVariantList are values, so the changed list has to be put back into the
    // group and the group back into the global list; otherwise the marks would be lost with the
    // local copies.
    for (QVariant& g : g_arrGroupList) {
        QVariantMap group = g.toMap();
        QVariantList apps = listOf(group.value("AppList"));
        applyFavourites(apps);
        group.insert("AppList", apps);
        g = group;
    }
    for (auto it = g_dicRecommendApp.begin(); it != g_dicRecommendApp.end(); ++it) {
        QVariantList list = listOf(it.value());
        applyFavourites(list);
        it.value() = list;
    }
    // Has to follow the marking above, because it collects the favourites from the group entries
    // that carry the mark by now.
    for (const QVariant& g : g_arrGroupList)
        for (const QVariant& e : listOf(g.toMap().value("AppList")))
            if (getIntValueFromDict(e.toMap(), "Favorite", 0)) g_arrFavoriteList << e;
    // Maps each key to its position in the earlier order. A key that occurs twice keeps the later
    // position, since insert replaces the value.
    QHash<QString, int> order;
    for (int i = 0; i < customize.size(); ++i)
        order.insert(getBundle(customize.at(i).toMap()), i);
    std::stable_sort(g_arrFavoriteList.begin(), g_arrFavoriteList.end(),
                     [&](const QVariant& a, const QVariant& b) {
                         const QString ka = getBundle(a.toMap()), kb = getBundle(b.toMap());
                         return order.contains(ka) && order.contains(kb) && order.value(ka) < order.value(kb);
                     });
    // Entries the earlier menu did not know go first in their present order, followed by the known
    // ones in the earlier order. With B at 0 and A at 1, a group [A, X, B] becomes [X, B, A].
    for (QVariant& g : g_arrGroupList) {
        QVariantMap group = g.toMap();
        QVariantList unknown, known;
        for (const QVariant& e : listOf(group.value("AppList")))
            (order.contains(getBundle(e.toMap())) ? known : unknown) << e;
        std::stable_sort(known.begin(), known.end(), [&](const QVariant& a, const QVariant& b) {
            return order.value(getBundle(a.toMap())) < order.value(getBundle(b.toMap()));
        });
        group.insert("AppList", unknown + known);
        g = group;
    }
}

QString qmGroupSettingFileName() {
    return QString::fromStdString(qv::paths::resourceDir("ActionPicker")) + "/NewQMGroupSetting.plist";
}

int getQMGroupSettingInfo(QVariantList* groups, int* version) {
    if (!groups || !version) return kQMNoArgument;
    QVariantMap config;
    const int code = loadPlist(qmGroupSettingFileName(), &config);
    // A missing configuration is not an error: both outputs stay untouched and the result is
    // success, so the caller has to test for an empty group list, as initAppData does. Other load
    // failures become kQMCannotMake.
    if (code == kQMNoFile) return kQMOk;
    if (code != kQMOk) return kQMCannotMake;
    *groups = listOf(config.value("Groups"));
    *version = getIntValueFromDict(config, "GroupVersion", 1);
    return kQMOk;
}

int loadR10u10File(QVariantList* extensions, QVariantList* customs) {
    if (!extensions || !customs) return kQMNoArgument;
    QVariantMap settings;
    if (loadPlist(getPrefsPath() + u'/' + qv::kSuitePrefix + ".QuvindraDazuSetting.plist", &settings) !=
        kQMOk)
        return kQMNoFile;
    const QVariantMap common = settings.value("Common").toMap();
    // Both keys must be present, though their lists may be empty. "Application List" is optional.
    if (common.isEmpty() || !common.contains("Extension App List") ||
        !common.contains("CloudService App List"))
        return kQMNoValue;
    const QVariantList custom = listOf(common.value("Application List"));
    // `customs` is written only when there is something to write, so the caller should pass an
    // empty list. `extensions` is replaced whenever the call succeeds.
    if (!custom.isEmpty()) *customs = custom;
    // The result is built in display order: the home application, the entries of `front`, the
    // save-to-document target, the two hand-off targets, then everything else in stored order.
    QVariantList result{QVariantMap{{"Application Bundle", qv::kHomeAppBundleId},
                                    {"Application Type", 0},
                                    {"Application Location", homeAppLocation()}}};
    QVariantList rest = listOf(common.value("Extension App List"));
    int fineReader = 0;
    for (const QVariant& e : rest)
        if (fineReaderIds().contains(bundleOf(e.toMap()), Qt::CaseInsensitive)) ++fineReader;
    // FineReader's four entries and the suite's own converters exclude each other. With all 4
    // listed the suite's converters go; with 3 or fewer the set is incomplete, so the FineReader
    // entries go and the suite's stay.
    if (fineReader == 4)
        for (const char* id : {".WordBridge", ".ExcelBridge", ".PowerPointBridge", ".SearchablePDFBridge"})
            removeFirst(rest, suite(id));
    else
        for (const QString& id : fineReaderIds())
            removeFirst(rest, id);
    rest += listOf(common.value("CloudService App List"));
    QStringList front{suite(".Quvindra.DirSaveLauncher"),
                      suite(".Quvindra.ZODAvu"),
                      suite(".Quvindra.VEZUvo"),
                      "com.getdropbox.dropbox",
                      "com.evernote.Evernote",
                      "com.google.GoogleDrive",
                      "iCloud Drive",
                      "com.microsoft.OneDrive",
                      "com.microsoft.OneDrive-mac"};
    front += fineReaderIds();
    front += QStringList{suite(".WordBridge"), suite(".ExcelBridge"), suite(".PowerPointBridge"),
                         suite(".SearchablePDFBridge")};
    // The order of `front` decides the order in the result, not the order in the settings.
    // Identifiers that are not listed are skipped.
    for (const QString& id : front)
        moveFirst(rest, result, id);
    // This target has no program of its own, hence the empty location; checkExtensionAppExist
    // accepts it by identifier before it looks at any location.
    result << QVariantMap{{"Application Bundle", suite(".QM.Save2Document")},
                          {"Application Type", 0},
                          {"Application Location", QString()}};
    moveFirst(rest, result, suite(".HandOffTeams"));
    moveFirst(rest, result, suite(".HandOffSlack"));
    *extensions = result + rest;
    return kQMOk;
}

int loadR10u10(QVariantList* extensions, QVariantList* customs) {
    return loadR10u10File(extensions, customs);
}

namespace {

// The send-to applications after which a photo application is listed: it goes after the last of
// these that the list holds, or first.
QStringList photoNeighbours() {
    // Only membership counts; the order of these identifiers has no effect on where the photo
    // application goes.
    QStringList ids;
    for (const char* id :
         {".Quvindra.DirSavePlugin", ".Quvindra.DirSaveLauncher", ".Quvindra.MailSendLauncher",
          ".Quvindra.ZODAvu", ".Quvindra.PrintSendLauncher", ".Quvindra.VEZUvo",
          ".Quvindra.SearchablePDFConverter", ".Nomiro", ".Quvindra.MobileSendApp", ".Quvindra.ScanToDropbox",
          ".Quvindra.ScantoEvernote2", ".Quvindra.ScantoEvernote1", ".Quvindra.ScantoGDoc",
          ".Quvindra.SalesforceBridge", ".Quvindra.ScanToSugarSync"})
        ids << suite(id);
    return ids + fineReaderIds();
}

int insertPhotoApp(QVariantList* extensions, const QString& id, const QString& location,
                   const QStringList& neighbours) {
    if (!extensions) return kQMNoArgument;
    if (location.isEmpty()) return kQMNoFile; // not installed
    qsizetype at = -1;
    // Runs through the whole list so that the last neighbour wins: with neighbours at 2 and 5 the
    // application goes in at 6. Without any, `at` stays -1 and it goes in at 0.
    for (qsizetype i = 0; i < extensions->size(); ++i) {
        const QVariantMap entry = extensions->at(i).toMap();
        // Listed once, however often the lists are read.
        if (sameBundle(entry, id)) return kQMOk;
        if (neighbours.contains(bundleOf(entry))) at = i;
    }
    extensions->insert(at + 1, QVariantMap{{"Application Bundle", id}, {"Application Location", location}});
    return kQMOk;
}

} // namespace

bool checkIphotoVersion() {
    // The older photo library application is offered from version 5 on; this desktop's entries
    // carry no application version, so it is never taken as installed here.
    return false;
}

int addiPhotoToExtApp(QVariantList* extensions) {
    if (!extensions) return kQMNoArgument;
    // With checkIphotoVersion returning false the location is empty, so for a valid list the
    // result is kQMNoFile and the list is unchanged.
    const QString location = checkIphotoVersion() ? getAppPathByBundleID("com.apple.iPhoto") : QString();
    return insertPhotoApp(extensions, "com.apple.iPhoto", location, photoNeighbours());
}

int addPhotosToExtApp(QVariantList* extensions) {
    if (!extensions) return kQMNoArgument;
    // The older photo application counts as a neighbour too, so Photos is placed after it when
    // both are listed. For that, addiPhotoToExtApp has to run first, as in loadR10u10Memory.
    return insertPhotoApp(extensions, "com.apple.Photos", getAppPathByBundleID("com.apple.Photos"),
                          photoNeighbours() << "com.apple.iPhoto");
}

int loadR10u10Memory(QVariantList* extensions, QVariantList* customs) {
    if (!extensions || !customs) return kQMNoArgument;
    QVariant common;
    if (const int code = getR10u10Array("Common", &common); code != kQMOk) return code;
    const QVariantMap settings = common.typeId() == QMetaType::QVariantMap ? common.toMap() : QVariantMap();
    *customs = listOf(settings.value("Application List"));
    *extensions = listOf(settings.value("Extension App List"));
    // The results are ignored because a photo application that is not installed is no failure of
    // the load.
    addiPhotoToExtApp(extensions);
    addPhotosToExtApp(extensions);
    QVariant brightness;
    // The lists are already filled at this point, so a caller that gets kQMHasBrightnessSetting
    // still has them.
    if (const int code = getR10u10Array("BW Brightness Setting", &brightness); code != kQMOk) return code;
    return brightness.isValid() ? kQMHasBrightnessSetting : kQMOk;
}

int getQVCloudAppList(QVariantList* services) {
    QVariantMap file;
    if (!services ||
        loadPlist(getPrefsPath() + u'/' + qv::kSuitePrefix + ".QvhISVServiceInfo.plist", &file) != kQMOk)
        return kQMCannotMake;
    // The output is written only after the type check, so a failed call leaves the caller's list
    // alone.
    if (file.value("Service").typeId() != QMetaType::QVariantList) return kQMCannotMake;
    *services = file.value("Service").toList();
    return kQMOk;
}

bool checkExtensionAppExist(QVariantMap& entry, bool bundleLookup) {
    const QString id = bundleOf(entry);
    if (id == suite(".QM.Save2Document")) return true;
    const int command = getIntValueFromDict(entry, "Application Command", 0);
    const QString location = getStringFromDict(entry, "Application Location");
    // For 407, 408, 410, 411 and 412 isAppExist alone decides and the stored location is not
    // consulted. 409 goes through the location tests like the others.
    if (command >= 407 && command <= 412 && command != 409)
        return isAppExist(command, nullptr, nullptr, nullptr);
    if (!location.isEmpty() && isFileExist(location)) return true;
    QString found;
    // Reached when the stored location is empty or gone. Commands 300 to 303 and 306 are searched
    // by their own means even without `bundleLookup`; the rest only with it.
    if (command >= 300 && command <= 303)
        found = getCloudAppPath(getCloudServiceKind(command));
    else if (command == 306)
        found = getSyncFolderForICloud();
    else if (bundleLookup)
        found = getAppPathByBundleID(id);
    if (found.isEmpty()) return false;
    // The new location goes into the caller's entry, which must then be stored back into its list,
    // as checkR10u10Available does.
    entry.insert("Application Location", found);
    return true;
}

void convertBundleID(QVariantList& extensions) {
    // Identifiers of earlier releases.
    const std::pair<const char*, const char*> renamed[] = {
        {".Quvindra.DirSavePlugin", ".Quvindra.DirSaveLauncher"},
        {".Quvindra.MailSendLauncher", ".Quvindra.ZODAvu"},
        {".Quvindra.PrintSendLauncher", ".Quvindra.VEZUvo"}};
    for (QVariant& e : extensions) {
        QVariantMap entry = e.toMap();
        if (!entry.contains("Application Bundle")) break;
        // None of the new identifiers is also an old one in the table, so an entry is renamed at
        // most once.
        for (const auto& [from, to] : renamed)
            if (bundleOf(entry) == suite(from)) entry.insert("Application Bundle", suite(to));
        e = entry;
    }
}

void fillterExtApp(const QVariantList& services, QVariantList& extensions) {
    // A partner service takes the place of the local client of the same service.
    const std::pair<const char*, int> replaced[] = {
        {"Dropbox", 300}, {"GoogleDrive", 302}, {"OneDrive", 303}, {"Evernote", 301}};
    for (qsizetype s = services.size() - 1; s >= 0; --s) {
        const QString name = getStringFromDict(services.at(s).toMap(), "name");
        for (const auto& [service, command] : replaced) {
            if (name != service) continue;
            // Removes one entry per service, the last with that command number. An entry without a
            // number reads as 0 and is not touched.
            for (qsizetype i = extensions.size() - 1; i >= 0; --i)
                if (getIntValueFromDict(extensions.at(i).toMap(), "Application Command", 0) == command) {
                    extensions.removeAt(i);
                    break;
                }
        }
    }
}

void checkR10u10Available(QVariantList& customs, QVariantList& extensions, bool bundleLookup) {
    for (qsizetype i = customs.size() - 1; i >= 0; --i)
        if (!isFileExist(getStringFromDict(customs.at(i).toMap(), "Application Location")))
            customs.removeAt(i);
    for (qsizetype i = extensions.size() - 1; i >= 0; --i) {
        QVariantMap entry = extensions.at(i).toMap();
        if (!checkExtensionAppExist(entry, bundleLookup))
            extensions.removeAt(i);
        else
            extensions[i] = entry;
    }
}

void completeQVInfo(QVariantList& customs, QVariantList& extensions, QVariantList& services) {
    for (QVariant& c : customs) {
        auto record = QQMQVInfo::initWithCustApp(c.toMap());
        // Must follow the initialisation: setbCover combines the flag with the record's
        // bSupportOffice, and an application that supports Office gets no cover.
        record->setbCover(g_bOffice);
        c = withRecord(c.toMap(), QVariant::fromValue(record));
    }
    for (qsizetype i = extensions.size() - 1; i >= 0; --i) {
        int error = 0;
        auto record = QQMQVInfo::initWithExtApp(extensions.at(i).toMap(), &error);
        // The error is tested first, so the record is used only when it was built. Applications
        // whose ActionPickerClassic is not 1 are left out of the menu here.
        if (error != 0 || !record->isSupportQM()) {
            extensions.removeAt(i);
            continue;
        }
        record->setbCover(g_bOffice);
        extensions[i] = withRecord(extensions.at(i).toMap(), QVariant::fromValue(record));
    }
    for (qsizetype i = services.size() - 1; i >= 0; --i) {
        QVariantMap service = services.at(i).toMap();
        auto record = QQMQVInfo::initWithQVCloudApp(service);
        record->setbCover(g_bOffice);
        service.insert("Application Type", 3);
        // The service's name serves as its identifier from here on, so sameBundle and the
        // configured "AppList" names find it like an application.
        service.insert("Application Bundle", getStringFromDict(service, "name"));
        services[i] = withRecord(service, QVariant::fromValue(record));
    }
}

bool isValidServiceList() {
    return isFileExist(getPrefsPath() + u'/' + qv::kSuitePrefix + ".QvhISVServiceInfo.plist");
}

int initAppData(unsigned char* addOrder, bool restore, int mode) {
    QVariantList groups;
    int version = 1;
    const int configCode = getQMGroupSettingInfo(&groups, &version);
    if (configCode != kQMOk) {
        QVLOG_ERROR("NewQMGroupSetting.plist load failed");
        return configCode;
    }
    // Also the path of a missing configuration file. It returns success before any global is
    // changed, so the lists of an earlier call stay in place.
    if (groups.isEmpty()) {
        QVLOG_ERROR("NewQMGroupSetting.plist is invalid");
        return kQMOk;
    }
    g_arrQMConfig = groups;
    g_iInitMode = mode;
    g_arrGroupListForOrignalValue.clear();
    g_arrFavoriteListForOrignalValue.clear();
    // The four ways to call: `addOrder` with `restore` starts afresh; `addOrder` alone imports and
    // merges; `restore` alone is the silent update; neither is a normal merge. Only the last two
    // save.
    const bool silent = !addOrder && restore;

    QVariantList extensions, customs, services;
    const int homeCode = loadR10u10(&extensions, &customs);
    if (homeCode != kQMOk) return homeCode;
    if (isValidServiceList()) {
        if (getQVCloudAppList(&services) != kQMOk) QVLOG_ERROR("load service.plist failed.");
        g_arrISVAppList = services;
    }
    // Without a service file this takes the services remembered from an earlier call, or none. A
    // file that exists but cannot be read has cleared them above.
    services = g_arrISVAppList;

    // Each partner service joins a configured group unless one after the first lists it.
    for (const QVariant& s : services) {
        const QVariantMap service = s.toMap();
        const QString name = getStringFromDict(service, "name");
        bool listed = false;
        // Starts at 1, so a mention in the first group does not count as listed.
        for (qsizetype i = 1; i < g_arrQMConfig.size(); ++i)
            if (listOf(g_arrQMConfig.at(i).toMap().value("AppList")).contains(name)) listed = true;
        if (listed) continue;
        static const int positions[] = {3, 3, 5, 6, 7};
        const int group = getIntValueFromDict(service, "group", 0);
        // Groups 0 to 4 go through the table, others are used as the index itself: 2 gives index
        // 5, the sixth group, and 5 gives 5 as well. An index outside the configuration leaves the
        // service unplaced.
        const int at = group >= 0 && group <= 4 ? positions[group] : group;
        if (at < 0 || at >= g_arrQMConfig.size()) continue;
        QVariantMap config = g_arrQMConfig.at(at).toMap();
        config.insert("AppList", listOf(config.value("AppList")) << name);
        g_arrQMConfig[at] = config;
    }

    // Asked before the restore or import runs, so the later decisions rest on whether the user had
    // settings when the call began.
    const bool settingsFound = isFileExist(getQMSettingFileName());
    int code;
    if (addOrder && restore) {
        code = restoreQMApps(true, false);
        if (code != kQMOk) QVLOG_ERROR("restore qmsetting.plist failed.");
    } else {
        int importMode = 0;
        code = importQMSetting(&importMode);
        if (code != kQMOk) QVLOG_ERROR("load QMSetting.plist failed.");
    }
    if (code != kQMOk) return code;
    g_iGroupVersion = version;
    // The lists are rebuilt here; the full copies are taken again at the end.
    g_arrGroupListForOrignalValue.clear();
    g_arrFavoriteListForOrignalValue.clear();

    // Order matters: identifiers are renamed first, local clients replaced by a service are
    // dropped, then missing applications, and records are built last, for what remains and with
    // the locations just found.
    convertBundleID(extensions);
    fillterExtApp(services, extensions);
    checkR10u10Available(customs, extensions, silent);
    completeQVInfo(customs, extensions, services);
    // Services join only now, so they skip the tests for an installed program and for quick-menu
    // support, but take part in the merges below.
    extensions += services;

    const bool fresh = !settingsFound || (addOrder && restore);
    for (auto it = g_dicRecommendApp.begin(); it != g_dicRecommendApp.end(); ++it) {
        QVariantList list = listOf(it.value());
        mergeAppListForRecommend(list, customs, extensions);
        it.value() = list;
    }
    mergeAppListForRecommend(g_arrFavoriteList, customs, extensions);

    // Configured and stored groups are paired by position. Earlier groups take their applications
    // out of `extensions` first, so an application listed in two groups lands in the first of
    // them.
    for (qsizetype n = 0; n < g_arrQMConfig.size(); ++n) {
        QVariantMap group = n < g_arrGroupList.size()
                                ? g_arrGroupList.at(n).toMap()
                                : QVariantMap{{"groupIndex", int(n + 1)}, {"AppList", QVariantList()}};
        QVariantList apps = listOf(group.value("AppList"));
        QStringList ids;
        for (const QVariant& id : listOf(g_arrQMConfig.at(n).toMap().value("AppList")))
            ids << id.toString();
        // A group without configured identifiers is the collecting one: it takes the custom
        // applications and those remaining extensions whose record has b3rdParty set.
        if (!ids.isEmpty()) {
            mergeAppListFor(apps, ids, extensions, fresh, silent, settingsFound, int(n + 1));
        } else {
            QVariantList candidates;
            // The backward walk allows takeAt, and leaves the candidates in reverse order: from A,
            // B, C come C, B, A. When they are prepended as new entries, they stand as A, B, C
            // again.
            for (qsizetype i = extensions.size() - 1; i >= 0; --i) {
                const auto record = appInfoOf(extensions.at(i).toMap());
                if (record && record->b3rdParty) candidates << extensions.takeAt(i);
            }
            mergeAppList(apps, customs, candidates, fresh, silent, settingsFound, int(n + 1));
        }
        group.insert("AppList", apps);
        if (n < g_arrGroupList.size())
            g_arrGroupList[n] = group;
        else
            g_arrGroupList << group;
    }
    // Only a user without a settings file gets the earlier menu's data. This comes after the group
    // merge because it marks and reorders the entries that the merge has just made.
    if (!settingsFound) {
        mergeQMAppSetting();
        mergeQMSetting();
    }
    // With `addOrder` nothing is written to the file; the caller gets the order flag and the lists
    // in memory. A restore sets the flag to 1, whatever the earlier file said.
    if (addOrder) {
        if (restore) f_isAddFront = 1;
        *addOrder = f_isAddFront;
        code = kQMOk;
    } else {
        // Saving comes before the display filter below, while the global lists are still complete.
        code = saveQMSettingFile();
    }
    // The full lists are kept; what is shown is filtered for this scan and merged back at save.
    if (code == kQMOk && !g_arrGroupList.isEmpty()) {
        // The copy must be taken before createAppListForShowGroup changes the list in place. If
        // the save failed, neither the copy nor the filtering happens.
        g_arrGroupListForOrignalValue = g_arrGroupList;
        createAppListForShowGroup(g_iInitMode, g_arrGroupList);
    }
    if (code == kQMOk && !g_arrFavoriteList.isEmpty()) {
        g_arrFavoriteListForOrignalValue = g_arrFavoriteList;
        g_arrFavoriteList = createAppListForShow(g_iInitMode, g_arrFavoriteList);
    }
    return code;
}
