// The data steps of a card store upgrade, run on the controller of the copy: the oldest layout's
// cards brought to layout 5 in their own file, the cards rebuilt into the work file with the folder,
// membership and version records, and the work file given the newest layout's columns.

#include "convert/legacy/cards/NMCommon.h"
#include "convert/legacy/cards/NMDatabaseController.h"
#include "convert/legacy/cards/NMImage.h"
#include "convert/legacy/cards/NMMessage.h"

#include <QDir>
#include <QFileInfo>

namespace qv::convert::cards {

namespace {

const QString kCard = QStringLiteral("Card");

QString textOf(const QVariant& v) {
    return v.isValid() ? v.toString() : QString();
}

// A column the row does not have counts as blank too, since textOf turns an invalid value into an
// empty string.
bool isBlankValue(const QVariant& v) {
    return NMChecker::isBlank(textOf(v));
}

// A file named by the store inside its Images folder, or nothing for a name that is not a bare name
// of a regular file there ("..", absolute names and links read as missing).
QString imagePath(const QString& images, const QVariant& name) {
    const QString n = textOf(name);
    if (n.isEmpty() || n.contains('/') || n == QLatin1String(".") || n == QLatin1String("..")) return {};
    const QString path = QDir(images).filePath(n);
    const QFileInfo info(path);
    // QFileInfo::isFile follows a link to its target, so links need their own test to be turned
    // away.
    if (info.isSymLink() || !info.isFile()) return {};
    return path;
}

QVariantMap versionValues() {
    // Taken once so that the creation and update dates of one record are equal.
    const double now = NMStoreDateNow();
    QVariantMap v{{"database_name", getDatabaseSuffix()},
                  {"database_version", getDatabaseVersion()},
                  {"product_OS", NMDatabaseController::productOSText(NMgetSystemVersion())},
                  {"create_Date", now},
                  {"update_Date", now}};
    // The product version is optional; without one the key is left out rather than stored empty.
    if (const auto product = getProductVersion()) v.insert("product_VL", *product);
    return v;
}

} // namespace

// Copies only the columns the CardData model lists for a card and the source row really holds, so
// columns of the old layout that the target lacks never reach its insert. Keys already in `to`
// stay unless the source has a value for them.
int NMDatabaseController::replenishManagedObject(const NMObject* from, QVariantMap* to) {
    if (!from || !to) return NMMissingArgument;
    for (const QString& name : NMManagedContext::attributes(kCard, NMModel::CardData))
        if (from->values.contains(name)) to->insert(name, from->values.value(name));
    return 0;
}

// Brings the cards of the store's own file to layout 5, one by one, stopping at the first error or
// cancel. The context stays in _managedObjectV5Context afterwards because the changes are not
// saved here: saveOldDB has to be called for that. A store without cards succeeds without any
// progress report.
int NMDatabaseController::migrateDatabaseToV5() {
    _managedObjectV5Context =
        NMManagedContext::open(QDir(_strDBFullPath).filePath(_strSqliteDBName), NMModel::CardOnly);
    if (!_managedObjectV5Context) return NMContextFailed;
    auto cards = fetchAllCardDatas(_managedObjectV5Context.get());
    if (!cards) return NMNoCards;
    const qint64 n = cards->size();
    if (n == 0) return 0;
    const QString message =
        NMgetLocalString(QStringLiteral("IDS_MSG_MigrateDatabaseIsRunning")).value_or(QString());
    auto info = [&](qint64 finished) {
        return QVariantMap{{kNMProgressMessage, message},
                           {kNMProgressMaxCount, qulonglong(n)},
                           {kNMProgressFinishedCount, qulonglong(finished)}};
    };
    refreshProgress(info(0));
    for (qint64 i = 0; i < n; ++i) {
        if (confirmCancelOperation()) return NMStopped;
        const int code = migrateCardDataToV5(&(*cards)[i]);
        if (code != 0) return code;
        // This step fills the first three tenths of the bar. With 10 cards the last one reports 3
        // of 10, which is where migrateDatabaseToV51L10 takes over.
        refreshProgress(info(qint64((i + 1) * 0.3)));
    }
    return 0;
}

// Converts one card in memory and hands only the changed columns to the context. flag1 set to "1"
// marks a converted card, so a second run passes over it and does not move `connected` into flag2
// again.
int NMDatabaseController::migrateCardDataToV5(NMObject* card) {
    if (!card) return NMMissingArgument;
    QVariantMap& v = card->values;
    if (textOf(v.value("flag1")) == QLatin1String("1")) return 0;
    // Needed twice: to put the values back if the import fails, and to work out at the end which
    // columns changed.
    const QVariantMap before = v;
    const QString images = QDir(_strDBFullPath).filePath(QStringLiteral("Images"));
    QVariant back = v.value("back_Image_File");
    const QString facePath = imagePath(images, v.value("face_Image_File"));
    // All four conditions must hold to split: no back file named, a face file named, that file
    // present in Images, and exactly two image pages in it. Any other card keeps its files and
    // only gets its page columns filled in.
    if (isBlankValue(back) && !isBlankValue(v.value("face_Image_File")) && !facePath.isEmpty() &&
        isImagePdf(facePath, 2)) {
        // A two-sided card the earliest product kept as one two-page face file.
        const QString id = generateCardId();
        // The new id serves only to name the two page files; the card's own cardID column is not
        // touched.
        if (id.isEmpty()) return NMNoCardId;
        const int code = importCardImageFile(&v, id, facePath, _strDBFullPath, 0);
        if (code != 0) {
            v = before;
            return code;
        }
        // The two-page file goes only after both single pages are written and the card's values
        // name them.
        removeItemAtFilePath(facePath, false);
    } else {
        // An empty path gives NMPdfNoPath, so a card whose face file is absent ends in the last
        // branch with face_Image_Page 0.
        const int kind = CheckPDF(facePath.isEmpty() ? QString() : facePath);
        if (kind == NMPdfCardProduct) {
            v.insert("face_Image_Page", 1);
            v.insert("other_Image_Page", 0);
            // A face of this kind takes no separate back: the name is emptied, which also makes
            // back_Image_page 0 below.
            back = QString("");
        } else if (kind == NMPdfImage) {
            v.insert("face_Image_Page", 1);
            v.insert("other_Image_Page", 1);
        } else {
            v.insert("face_Image_Page", 0);
        }
        v.insert("back_Image_File", back);
        const QString backPath = imagePath(images, back);
        // Page 1 is recorded only if the back file exists and is itself an image PDF; otherwise 0
        // stands for no usable back page.
        v.insert("back_Image_page",
                 !isBlankValue(back) && !backPath.isEmpty() && CheckPDF(backPath) == NMPdfImage ? 1 : 0);
    }
    // The old `connected` value must move to flag2 before it is reset on the next line. A card
    // with connected 1 ends with flag2 "1" and connected 0; one without a value gets an empty
    // flag2.
    v.insert("flag2", v.value("connected").isValid() ? v.value("connected").toString() : QString(""));
    v.insert("connected", 0);
    v.insert("flag1", QStringLiteral("1"));
    // Compares with the values at entry. The contains test is needed because a missing key reads
    // as an invalid value, so a newly added key holding an invalid value would otherwise look
    // unchanged.
    QVariantMap changes;
    for (auto it = v.begin(); it != v.end(); ++it)
        if (before.value(it.key()) != it.value() || !before.contains(it.key()))
            changes.insert(it.key(), it.value());
    if (!_managedObjectV5Context || !_managedObjectV5Context->update(kCard, card->pk, changes))
        return NMSaveFailed;
    return 0;
}

// Writes out what migrateDatabaseToV5 changed, through the context that method left open. Without
// that context there is nothing to save and the call fails.
int NMDatabaseController::saveOldDB() {
    if (!_managedObjectV5Context) return NMMissingArgument;
    if (!_managedObjectV5Context->save()) {
        NMNSLog("Exception happended.[%s]", "the layout-5 cards could not be saved");
        return NMSaveFailed;
    }
    return 0;
}

// Rebuilds the cards of Nomiro_bk.sqldb in the work file. Folders come before cards because each
// membership record needs the inbox id that insertFolderData leaves in _strInboxFolderID.
int NMDatabaseController::migrateDatabaseToV51L10(const QString& message) {
    int code = 0;
    NMManagedContext* ctx = managedObjectContextForOldModel(&code);
    // Makes the insert methods below ask for the old-model context, as this method does; it must
    // be cleared on every way out, or later calls would pick the wrong one.
    _bUseOldModelFlg = true;
    if (!ctx) {
        _bUseOldModelFlg = false;
        return NMContextFailed;
    }
    const QString source = QDir(_strDBFullPath).filePath(QStringLiteral("Nomiro_bk.sqldb"));
    // Every return after this point goes through here. The source context is closed before its
    // file is deleted, and the backup copy goes on failure and cancel as well as on success.
    auto done = [&](int result) {
        _managedObjectV5Context.reset();
        _bUseOldModelFlg = false;
        removeItemAtFilePath(source, false);
        return result;
    };
    _managedObjectV5Context = NMManagedContext::open(source, NMModel::CardOnly);
    if (!_managedObjectV5Context) return done(NMContextFailed);
    const auto cards = fetchAllCardDatas(_managedObjectV5Context.get());
    if (!cards) return done(NMNoCards);
    if ((code = insertFolderData()) != 0) return done(code);
    if ((code = insertVersionData()) != 0) return done(code);
    const qint64 n = cards->size();
    if (n == 0) return done(0);
    auto info = [&](qint64 finished) {
        return QVariantMap{{kNMProgressMessage, message},
                           {kNMProgressMaxCount, qulonglong(n)},
                           {kNMProgressFinishedCount, qulonglong(finished)}};
    };
    // Starts where the layout-5 step ended: 3 of 10 for 10 cards.
    refreshProgress(info(qint64(n * 0.3)));
    for (qint64 i = 0; i < n; ++i) {
        if (confirmCancelOperation()) return done(NMStopped);
        const NMObject& card = (*cards)[i];
        QVariantMap copy;
        replenishManagedObject(&card, &copy);
        // The row gets a new key in the work file, and that key, not the old one, ties the
        // membership record to the card.
        const qint64 pk = ctx->insert(kCard, copy);
        if (pk < 0) {
            ctx->save();
            return done(NMSaveFailed);
        }
        if ((code = insertCardBelongData(card, pk)) != 0) {
            ctx->save();
            return done(code);
        }
        // Saved card by card, so a later failure or cancel leaves the earlier cards in the work
        // file.
        if (!ctx->save()) {
            NMNSLog("%s", "The work file could not be saved.");
            return done(NMSaveFailed);
        }
        // Six tenths of the bar on top of the first three: with 10 cards, card 5 reports 6 and
        // card 10 reports 9. The last tenth belongs to migrateDatabaseToV53.
        refreshProgress(info(qint64((i + 1) * 0.6 + n * 0.3)));
    }
    return done(0);
}

// Makes sure the root folder (type 1) and the inbox below it (type 2) exist, and keeps their ids
// in members for insertCardBelongData. Existing folders are reused, so calling it again adds none.
// It does not save; that is left to the caller's later saves.
int NMDatabaseController::insertFolderData() {
    if (confirmCancelOperation()) return NMStopped;
    int code = 0;
    NMManagedContext* ctx =
        _bUseOldModelFlg ? managedObjectContextForOldModel(&code) : managedObjectContext(&code);
    if (!ctx) return NMContextFailed;
    // A failed fetch, no match and a folder without an id all give an empty string, and each leads
    // to a new folder.
    auto folderOfType = [&](int type) -> QString {
        const auto found = ctx->fetch(QStringLiteral("Folder"), QStringLiteral("folder_Type"), type);
        if (!found || found->isEmpty()) return {};
        return textOf(found->first().values.value("folder_ID"));
    };
    _strAllFolderID = folderOfType(1);
    if (_strAllFolderID.isEmpty()) {
        _strAllFolderID = NMgetUUID();
        if (ctx->insert(QStringLiteral("Folder"), {{"folder_ID", _strAllFolderID},
                                                   {"folder_Level", 1},
                                                   {"folder_Type", 1},
                                                   {"folder_Name", QStringLiteral("All data")}}) < 0)
            return NMSaveFailed;
    }
    _strInboxFolderID = folderOfType(2);
    if (_strInboxFolderID.isEmpty()) {
        _strInboxFolderID = NMgetUUID();
        if (ctx->insert(QStringLiteral("Folder"), {{"folder_ID", _strInboxFolderID},
                                                   {"folder_Level", 2},
                                                   {"folder_Parent", _strAllFolderID},
                                                   {"folder_Type", 2},
                                                   {"folder_Name", QStringLiteral("Inbox")}}) < 0)
            return NMSaveFailed;
    }
    return 0;
}

// Puts one card into the inbox. `card` is the source row, while `cardPk` is the key of its copy in
// the work file; insertFolderData must have run first.
int NMDatabaseController::insertCardBelongData(const NMObject& card, qint64 cardPk) {
    if (confirmCancelOperation()) return NMStopped;
    int code = 0;
    NMManagedContext* ctx =
        _bUseOldModelFlg ? managedObjectContextForOldModel(&code) : managedObjectContext(&code);
    if (!ctx) return NMContextFailed;
    QVariantMap belong{{"folder_ID", _strInboxFolderID},
                       {"cardID", card.values.value("cardID")},
                       {"ToCardRelation", cardPk}};
    // Only cards with deletedFlag 1 also carry the folder names, written with the same words
    // insertFolderData uses.
    if (card.values.value("deletedFlag").toLongLong() == 1 && card.values.value("deletedFlag").isValid()) {
        belong.insert("folder1_Name", QStringLiteral("All data"));
        belong.insert("folder2_Name", QStringLiteral("Inbox"));
    }
    return ctx->insert(QStringLiteral("CardBelong"), belong) < 0 ? NMSaveFailed : 0;
}

// Adds the version record only when there is none; an existing one is left as it is, even if it
// names another version.
int NMDatabaseController::insertVersionData() {
    if (confirmCancelOperation()) return NMStopped;
    int code = 0;
    NMManagedContext* ctx =
        _bUseOldModelFlg ? managedObjectContextForOldModel(&code) : managedObjectContext(&code);
    if (!ctx) return NMContextFailed;
    const auto versions = ctx->fetchAll(QStringLiteral("Version"));
    if (versions && !versions->isEmpty()) return 0;
    if (ctx->insert(QStringLiteral("Version"), versionValues()) < 0 || !ctx->save()) return NMSaveFailed;
    return 0;
}

// Opens the file afresh and restamps its single Version row. No row or more than one is an error,
// since it would not be clear which one to change.
int NMDatabaseController::updateVersionData(const QString& file) {
    if (confirmCancelOperation()) return NMStopped;
    auto ctx = NMManagedContext::open(file, NMModel::Merged);
    if (!ctx) return NMContextFailed;
    const auto versions = ctx->fetchAll(QStringLiteral("Version"));
    if (!versions || versions->size() != 1) return NMNoFreeName;
    if (confirmCancelOperation()) return NMStopped;
    QVariantMap values = versionValues();
    // The name the store was given stays; only the other version columns are overwritten.
    values.remove("database_name");
    if (!ctx->update(QStringLiteral("Version"), versions->first().pk, values) || !ctx->save())
        return NMSaveFailed;
    return 0;
}

// Adds the newest columns with plain SQL and then stamps the version, so the new version is
// written only after all four statements have succeeded. The three columns must not be there yet,
// because SQL refuses to add a column twice.
int NMDatabaseController::migrateDatabaseToV53(const QString& message, const QString& file) {
    if (file.isEmpty() || !QFileInfo(file).isFile()) return NMMissingArgument;
    auto info = [&](qint64 finished) {
        return QVariantMap{{kNMProgressMessage, message},
                           {kNMProgressMaxCount, qulonglong(10)},
                           {kNMProgressFinishedCount, qulonglong(finished)}};
    };
    // Counts in tenths rather than cards, continuing from the 9 of 10 the card step ended on.
    refreshProgress(info(9));
    if (confirmCancelOperation()) return NMStopped;
    int code = 0;
    // Added columns start as NULL in existing rows, so the last statement gives two of them 0;
    // ZPREVIOUS_CREATOR stays NULL. Statements before a failed one are not undone here.
    for (const char* sql :
         {"alter table ZCARD add ZINPUT_TYPE INTEGER", "alter table ZCARD add ZPREVIOUS_CREATOR VARCHAR",
          "alter table ZCARD add ZFIXED_FLAG INTEGER", "update ZCARD set ZINPUT_TYPE = 0,ZFIXED_FLAG = 0"}) {
        executeUpdateWithDBPath(file, QString::fromLatin1(sql), &code);
        if (code != 0) return code;
    }
    if (confirmCancelOperation()) return NMStopped;
    code = updateVersionData(file);
    refreshProgress(info(10));
    return code;
}

} // namespace qv::convert::cards
