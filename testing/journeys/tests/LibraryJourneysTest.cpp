// The journeys over a library in use: the library fixture's contents, served by the real engine and
// worked in the home window.
#include "Journey.h"

namespace qv::journeys {
namespace {

class LibraryJourney : public Journey {
protected:
    // Folders below the library's, made with it.
    QStringList folders_{QStringLiteral("Projects"), QStringLiteral("Archive")};
    // Whether the library's PDFs are this suite's own, which alone it recognises again.
    bool pdfsOfThisSuite_ = false;
    // Shows the library's folders below its own in the sidebar, as a click on its disclosure does.
    void expandLibrary() {
        selectSidebarRow(libraryName());
        key("Right");
        ASSERT_TRUE(waitFor([&] { return sidebar().contains(folders_.front()); }))
            << sidebar().join(u'|').toStdString() << screen("expand");
    }
    void SetUp() override {
        Journey::SetUp();
        if (IsSkipped()) return;
        ASSERT_NO_FATAL_FAILURE(installDefaultPdfApplication());
        ASSERT_NO_FATAL_FAILURE(makeLibrary(folders_, pdfsOfThisSuite_));
        startEngine();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(startHome());
        ASSERT_TRUE(waitFor([&] { return titles().contains(QStringLiteral("Lease renewal")); }))
            << titles().join(u'|').toStdString() << " / " << sidebar().join(u'|').toStdString()
            << screen("opened");
    }
    // The private home's default application for PDF: a script that writes the path it was given
    // and whether it could lock the file then, to `opened_`.
    void installDefaultPdfApplication() {
        opened_ = folder_ + QStringLiteral("/opened.txt");
        const QString script = folder_ + QStringLiteral("/open-recorder.sh");
        QFile s(script);
        ASSERT_TRUE(s.open(QIODevice::WriteOnly));
        s.write("#!/bin/sh\n"
                "if flock -n -x \"$1\" true; then lock='not locked'; else lock=locked; fi\n"
                "printf '%s\\n%s\\n' \"$1\" \"$lock\" > \"" +
                QFile::encodeName(opened_) +
                ".part\"\n"
                "mv \"" +
                QFile::encodeName(opened_) + ".part\" \"" + QFile::encodeName(opened_) + "\"\n");
        s.close();
        ASSERT_NO_FATAL_FAILURE(makeDefaultPdfProgram(script));
    }
    QString opened_;
    const qv::testing::LibraryContent& made(const QString& title) const {
        for (const auto& c : library_)
            if (c.title == title) return c;
        static const qv::testing::LibraryContent none{};
        return none;
    }
    // Selects the content row showing `title` and waits until the window has taken it (the content
    // list holds the focus).
    void select(const QString& title) {
        clickRow(contentView(), title);
        EXPECT_TRUE(waitFor([&] { return focus().value("name").toString() == contentView(); }))
            << QJsonDocument(focus()).toJson().toStdString() << screen("select");
    }
    // The library's own folder's name, as the sidebar shows it.
    QString libraryName() {
        return query("SELECT name FROM Folder WHERE isTopLevel = 1 AND isInTrash = 0 LIMIT 1;");
    }
    // The name of the folder the store files the content with this title in.
    QString folderOf(const QString& title) {
        return query(
            "SELECT f.name FROM Content c JOIN Folder f ON c.contentFolder = f.Z_PK WHERE c.title = " +
            quoted(title) + ";");
    }
    // The store, the disk and the window agree on the content with this title: one row, one file
    // of its stored name in the folder of its folder's name below the library, the row shown.
    void expectAgreement(const QString& title, bool listed = true) {
        SCOPED_TRACE(title.toStdString());
        ASSERT_EQ(query("SELECT count(*) FROM Content WHERE title = " + quoted(title) + ";"), "1");
        const QString file = storedFile(title);
        ASSERT_FALSE(file.isEmpty()) << "no single file named as the row says";
        EXPECT_TRUE(file.startsWith(libraryFolder_ + u'/')) << file.toStdString();
        EXPECT_EQ(QFileInfo(file).dir().dirName(), folderOf(title)) << file.toStdString();
        if (listed) {
            EXPECT_TRUE(waitFor([&] { return titles().contains(title); }))
                << titles().join(u'|').toStdString();
        }
    }
    // Renames the content with this title in place: a click on the title of its selected row, the
    // name typed over it, Return.
    void renameInPlace(const QString& from, const QString& to) {
        // The list may still be placing its rows after the last change: the title is clicked again
        // where it shows now until its editor opens.
        const auto editing = [&] { return focus().value("class").toString() == "QLineEdit"; };
        for (int attempt = 0; attempt < 3 && !editing(); ++attempt) {
            select(from);
            clickRow(contentView(), from, QStringLiteral("title"));
            waitFor(editing, 5000);
        }
        ASSERT_TRUE(editing()) << "no title editor" << screen("rename");
        key("ctrl+a");
        type(to);
        key("Return");
    }
    // Drags the selected content's row onto the sidebar's row of `folder` with the pointer held
    // down, in steps, as a hand does.
    void dragOnto(const QString& title, const QString& folder) {
        select(title);
        const QJsonObject from = row(contentView(), title);
        const QJsonObject to = row(QStringLiteral("slidebarView"), folder);
        ASSERT_FALSE(from.isEmpty() || to.isEmpty()) << screen("drag");
        const QPoint start = middle(from.value("rect"));
        const QPoint end = middle(to.value("rect"));
        pointAt(start);
        x({"mousedown", "1"});
        constexpr int kSteps = 12;
        for (int i = 1; i <= kSteps; ++i) {
            pointAt(start + (end - start) * i / kSteps);
            QThread::msleep(30);
        }
        // The folder under the pointer takes the drop once the drag has looked at it.
        pointAt(end + QPoint(1, 0));
        QThread::msleep(100);
        x({"mouseup", "1"});
    }
    // The content rows apart from the one with this title, and every file apart from its own.
    QString otherRows(const QString& title) {
        return query("SELECT Z_PK, title, contentFolder, isInTrash, fileName FROM Content WHERE title != " +
                     quoted(title) + " ORDER BY Z_PK;");
    }
    QString inTrash(const QString& title) {
        return query("SELECT isInTrash FROM Content WHERE title = " + quoted(title) + ";");
    }
};

// The user moves a document to the trash, puts it back, moves it there again and empties the trash:
// its rows leave the store and its files the disk, and no other content's row or file changed.
TEST_F(LibraryJourney, TrashRestoreTrashAgainAndEmptyTheTrash) {
    const QString title = QStringLiteral("Lease renewal");
    const auto& c = made(title);
    ASSERT_FALSE(c.fullPath.isEmpty());
    ASSERT_TRUE(QFile::exists(c.fullPath));
    // What the trash held before goes with the emptying (the fixture leaves the file of its content
    // in the trash in the library's folder, where the engine does not look for it); everything else
    // stays as it is.
    QStringList going{c.fullPath, c.thumbnail};
    for (const auto& t : library_)
        if (t.inTrash) going << t.fullPath << t.thumbnail;
    const auto others = checksums(going);
    const QString keptRows =
        "SELECT Z_PK, title, contentFolder, isFavorite, fileName FROM Content WHERE isInTrash = 0 "
        "AND title != " +
        quoted(title) + " ORDER BY Z_PK;";
    const QString rowsBefore = query(keptRows);
    const QString name = query("SELECT fileName FROM Content WHERE title = " + quoted(title) + ";");
    ASSERT_FALSE(name.isEmpty());

    select(title);
    trigger("delete:");
    ASSERT_TRUE(waitFor([&] { return inTrash(title) == "1"; })) << "not in the trash" << screen("delete");
    EXPECT_TRUE(waitFor([&] { return !titles().contains(title); })) << titles().join(u'|').toStdString();

    selectSidebarRow(QStringLiteral("Trash"));
    ASSERT_TRUE(waitFor([&] { return titles().contains(title); }))
        << titles().join(u'|').toStdString() << screen("trash");
    select(title);
    trigger("backTrashFiles:");
    ASSERT_TRUE(waitFor([&] { return inTrash(title) == "0"; })) << "not put back" << screen("putback");
    EXPECT_TRUE(waitFor([&] { return !titles().contains(title); })) << titles().join(u'|').toStdString();
    const QString restored = storedFile(title);
    EXPECT_TRUE(restored.startsWith(libraryFolder_ + u'/')) << restored.toStdString();

    selectSidebarRow(libraryName());
    ASSERT_TRUE(waitFor([&] { return titles().contains(title); }))
        << titles().join(u'|').toStdString() << screen("back");
    select(title);
    trigger("delete:");
    ASSERT_TRUE(waitFor([&] { return inTrash(title) == "1"; }))
        << "not in the trash again" << screen("again");

    trigger("removeAllFromTrash_MainMenu:");
    ASSERT_TRUE(waitFor([&] { return query("SELECT count(*) FROM Content WHERE isInTrash = 1;") == "0"; }))
        << "the trash was not emptied" << screen("empty");
    EXPECT_EQ(query("SELECT count(*) FROM Content WHERE title = " + quoted(title) + ";"), "0");
    EXPECT_TRUE(waitFor([&] { return filesNamed(name).isEmpty(); }))
        << filesNamed(name).join(u'|').toStdString();
    EXPECT_EQ(query(keptRows), rowsBefore);
    EXPECT_EQ(checksums(going), others);
    EXPECT_EQ(query("PRAGMA integrity_check;"), "ok");
}

// The user renames a document in place and marks it a favourite: after each step the
// store's rows, the file on disk (its name and folder) and the window agree. Names with quotes, a
// slash, a colon, more than the field takes and a name another content has are stored as typed, cut
// at the field's length, or refused with the message given; no file leaves the library's folder.
TEST_F(LibraryJourney, RenameAndFavouriteAgreeInStoreDiskAndWindow) {
    QString title = QStringLiteral("Lease renewal");
    const QString renamed = QStringLiteral("Lease renewal 2027");
    ASSERT_NO_FATAL_FAILURE(renameInPlace(title, renamed));
    ASSERT_TRUE(waitFor([&] {
        return query("SELECT count(*) FROM Content WHERE title = " + quoted(renamed) + ";") == "1";
    })) << "the new title was not stored"
        << screen("renamed");
    title = renamed;
    expectAgreement(title);

    // Awkward names. The field takes 64 characters at most; the file's name is made from the title.
    const QString long255 = QString(127, QChar(0xE9)) + u'a'; // 255 bytes in UTF-8
    const struct {
        QString typed, stored, refused;
    } names[] = {
        {QStringLiteral("Tenant's \"final\" copy"), QStringLiteral("Tenant's \"final\" copy"), {}},
        {QStringLiteral("2026/2027 lease"), {}, QStringLiteral("The file name is not valid.")},
        {QStringLiteral("Lease: signed"), {}, QStringLiteral("The file name is not valid.")},
        {long255, long255.left(64), {}},
        {renamed, renamed, {}},
    };
    // What the alerts said before the name was tried.
    qsizetype said = alerts().size();
    for (const auto& n : names) {
        SCOPED_TRACE(n.typed.toStdString());
        ASSERT_NO_FATAL_FAILURE(renameInPlace(title, n.typed));
        if (!n.refused.isEmpty()) {
            EXPECT_TRUE(waitFor([&] { return alerts().mid(said).contains(n.refused); }))
                << "not refused" << screen("refused");
            said = alerts().size();
            EXPECT_EQ(query("SELECT count(*) FROM Content WHERE title = " + quoted(title) + ";"), "1");
            EXPECT_EQ(query("SELECT count(*) FROM Content WHERE title = " + quoted(n.typed) + ";"), "0");
            // The title shown is the stored one again, its editor closed.
            key("Escape");
            EXPECT_TRUE(waitFor([&] { return focus().value("class").toString() != "QLineEdit"; }))
                << screen("escape");
            EXPECT_TRUE(waitFor([&] { return titles().contains(title); }))
                << titles().join(u'|').toStdString();
            continue;
        }
        ASSERT_TRUE(waitFor([&] {
            return query("SELECT count(*) FROM Content WHERE title = " + quoted(n.stored) + ";") != "0";
        })) << "not stored"
            << screen("awkward");
        const QString fileName =
            query("SELECT fileName FROM Content WHERE title = " + quoted(n.stored) + ";");
        EXPECT_FALSE(fileName.contains(u'/')) << fileName.toStdString();
        EXPECT_LE(fileName.toUtf8().size(), 255);
        const QStringList files = filesNamed(fileName);
        ASSERT_EQ(files.size(), 1) << fileName.toStdString() << ": " << files.join(u'|').toStdString();
        EXPECT_TRUE(files.front().startsWith(libraryFolder_ + u'/')) << files.front().toStdString();
        title = n.stored;
        expectAgreement(title);
    }

    // The star of its row.
    clickRow(contentView(), title, QStringLiteral("favourite"));
    EXPECT_TRUE(waitFor([&] {
        return query("SELECT isFavorite FROM Content WHERE title = " + quoted(title) + ";") == "1";
    })) << "not a favourite"
        << screen("favourite");
    EXPECT_TRUE(waitFor([&] {
        for (const auto& item : items())
            if (item.toObject().value("text").toString() == title)
                return item.toObject().value("favourite").toBool();
        return false;
    }));
    expectAgreement(title);

    // Last, the name another content has: each of the two keeps a file of its own.
    const QString taken = QStringLiteral("Minutes of the spring meeting");
    ASSERT_NO_FATAL_FAILURE(renameInPlace(title, taken));
    EXPECT_TRUE(waitFor([&] {
        return query("SELECT count(*) FROM Content WHERE title = " + quoted(taken) + ";") == "2";
    })) << "not stored"
        << screen("taken");
    const QStringList fileNames =
        query("SELECT fileName FROM Content WHERE title = " + quoted(taken) + ";").split(u'\n');
    ASSERT_EQ(fileNames.size(), 2);
    EXPECT_NE(fileNames[0], fileNames[1]);
    for (const QString& fileName : fileNames)
        EXPECT_EQ(filesNamed(fileName).size(), 1) << fileName.toStdString();
    EXPECT_TRUE(alerts().mid(said).isEmpty()) << alerts().toStdString();
}

// The user changes a document's type to receipt from the Edit menu, fills a field of the receipt's
// pane and changes it back: the store's kind, the sidebar's document types and the content's file
// follow each change, and the field's text is stored; the pane filled again keeps the keys (its table
// holds the focus the stored field had).
TEST_F(LibraryJourney, ChangeTheTypeToReceiptAndBack) {
    const QString title = QStringLiteral("Lease renewal");
    const QString kind =
        "SELECT group_concat(docType) FROM Content WHERE isInTrash = 0 AND title = " + quoted(title) + ";";
    ASSERT_EQ(query(kind), "1");
    select(title);
    trigger("TypeChange:", 2);
    ASSERT_TRUE(waitFor([&] { return query(kind) == "4"; }))
        << query(kind).toStdString() << screen("toreceipt");
    // The list goes on to show what the type change leaves in sight; the Receipts row below shows it.
    expectAgreement(title, false);
    // The sidebar's document types, opened below their row once the sidebar has taken the click (the
    // type change may still be placing its rows: the row is clicked again where it shows now).
    const auto inSidebar = [&] { return focus().value("name").toString() == "slidebarView"; };
    for (int attempt = 0; attempt < 3 && !inSidebar(); ++attempt) {
        selectSidebarRow(QStringLiteral("Document Types"));
        waitFor(inSidebar, 5000);
    }
    ASSERT_TRUE(inSidebar()) << "the sidebar did not take the click" << screen("sidebar");
    key("Right");
    ASSERT_TRUE(waitFor([&] { return sidebar().contains(QStringLiteral("Receipts")); }))
        << sidebar().join(u'|').toStdString() << screen("types");
    selectSidebarRow(QStringLiteral("Receipts"));
    // The list has gone over to the receipts once it shows just as many rows as the store has.
    const qsizetype receipts =
        query("SELECT count(*) FROM Content WHERE isInTrash = 0 AND docType = 4;").toInt();
    EXPECT_TRUE(waitFor([&] {
        const QStringList shown = titles();
        return shown.contains(title) && shown.size() == receipts;
    })) << titles().join(u'|').toStdString()
        << screen("receipts");

    // A text field of the receipt's pane.
    select(title);
    ASSERT_TRUE(waitFor([&] {
        return !widgets(QStringLiteral("class:QLineEdit"), QStringLiteral("MetaInfo_ReceiptVC")).isEmpty();
    })) << "the receipt's pane shows no field"
        << screen("pane");
    const QString shop = QStringLiteral("Corner Shop Journeys");
    click(QStringLiteral("class:QLineEdit"), QStringLiteral("MetaInfo_ReceiptVC"));
    key("ctrl+a");
    type(shop);
    key("Return");
    // The vendor is one of the store's vendors, which the receipt names.
    EXPECT_TRUE(waitFor([&] {
        return query("SELECT v.* FROM Content c JOIN Vendor v ON c.vendor = v.Z_PK WHERE c.title = " +
                     quoted(title) + ";")
            .contains(shop);
    })) << "the receipt's field was not stored"
        << screen("field");
    EXPECT_TRUE(waitFor([&] {
        return focus().value("class").toString() == "qv::dazu::QVHMetaInfoTableView";
    })) << "the focus left the pane"
        << screen("fieldfocus");

    select(title);
    trigger("TypeChange:", 0);
    ASSERT_TRUE(waitFor([&] { return query(kind) == "1"; })) << query(kind).toStdString() << screen("back");
    // A document again, it leaves the receipts the list shows.
    expectAgreement(title, false);
    EXPECT_TRUE(waitFor([&] { return !titles().contains(title); })) << titles().join(u'|').toStdString();
    EXPECT_EQ(query("PRAGMA integrity_check;"), "ok");
    // Each change was confirmed first, and nothing else was said.
    for (const QString& alert : linesOf(folder_ + QStringLiteral("/alerts.txt")))
        EXPECT_TRUE(alert.endsWith(QLatin1String("Change the document type of the selected files?")))
            << alert.toStdString();
}

// The user copies a document, pastes it into another folder and drags the pasted copy on into a
// third: after each step there are two contents, each with a file of its own in its folder, and each
// file passes qpdf's check.
TEST_F(LibraryJourney, CopyPasteAndDragTheCopyGiveContentsWithSoundFiles) {
    const QString title = QStringLiteral("Lease renewal");
    ASSERT_NO_FATAL_FAILURE(expandLibrary());
    const QString others = otherRows(title);
    // The two contents of this title lie in `folders` (by name, in order), with a sound file each.
    const auto expectTwoSoundCopies = [&](const QString& folders) {
        SCOPED_TRACE(folders.toStdString());
        const QString where =
            "SELECT group_concat(f.name, '|') FROM (SELECT f.name FROM Content c JOIN Folder f ON "
            "c.contentFolder = f.Z_PK WHERE c.isInTrash = 0 AND c.title = " +
            quoted(title) + " ORDER BY f.name) f;";
        EXPECT_TRUE(waitFor([&] { return query(where) == folders; })) << query(where).toStdString();
        const QStringList names =
            query("SELECT fileName FROM Content WHERE isInTrash = 0 AND title = " + quoted(title) + ";")
                .split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(names.size(), 2);
        QStringList files;
        EXPECT_TRUE(waitFor([&] {
            files.clear();
            for (const QString& name : names)
                files << filesNamed(name);
            files.removeDuplicates();
            return files.size() == names.size();
        })) << files.join(u'|').toStdString();
        for (const QString& file : files) {
            EXPECT_TRUE(file.startsWith(libraryFolder_ + u'/')) << file.toStdString();
            EXPECT_EQ(QFileInfo(file).dir().dirName(),
                      query("SELECT f.name FROM Content c JOIN Folder f ON c.contentFolder = f.Z_PK "
                            "WHERE c.isInTrash = 0 AND c.fileName = " +
                            quoted(QFileInfo(file).fileName()) + ";"))
                << file.toStdString();
            const ToolRun check = run("qpdf", {"--check", file});
            EXPECT_TRUE(check.ok) << file.toStdString() << ": " << check.out.toStdString();
        }
    };

    select(title);
    trigger("copy:");
    selectSidebarRow(QStringLiteral("Archive"));
    EXPECT_TRUE(waitFor([&] { return focus().value("name").toString() == "slidebarView"; }));
    triggerOnceEnabled("paste:");
    const QString count =
        "SELECT count(*) FROM Content WHERE isInTrash = 0 AND title = " + quoted(title) + ";";
    ASSERT_TRUE(waitFor([&] { return query(count) == "2"; })) << "no copy was stored" << screen("paste");
    EXPECT_TRUE(waitFor([&] { return titles().contains(title); })) << titles().join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(expectTwoSoundCopies("Archive|" + libraryName()));

    // The copy the Archive lists now, dragged onto Projects: it moves there.
    ASSERT_NO_FATAL_FAILURE(dragOnto(title, QStringLiteral("Projects")));
    ASSERT_TRUE(waitFor([&] {
        return query("SELECT count(*) FROM Content c JOIN Folder f ON c.contentFolder = f.Z_PK WHERE "
                     "c.isInTrash = 0 AND f.name = 'Projects' AND c.title = " +
                     quoted(title) + ";") == "1";
    })) << "the copy was not moved"
        << screen("dragcopy");
    EXPECT_TRUE(waitFor([&] { return !titles().contains(title); })) << titles().join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(expectTwoSoundCopies(libraryName() + "|Projects"));
    EXPECT_EQ(query(count), "2");
    EXPECT_EQ(otherRows(title), others);
    EXPECT_TRUE(alerts().isEmpty()) << alerts().toStdString();
}

// The user makes a folder below the library's from the sidebar (the Folder menu's New Folder), names
// it in the editor that opens on its row and drags a document onto it: the store, the disk and the
// sidebar have the folder under its name, and the document's row, its file and the window agree.
TEST_F(LibraryJourney, ANewFolderMadeFromTheSidebarTakesTheDocument) {
    const QString title = QStringLiteral("Lease renewal");
    ASSERT_NO_FATAL_FAILURE(expandLibrary());
    const QString others = otherRows(title);
    trigger("newFolderShowAction:");
    const QString made = QStringLiteral("Default Folder");
    const auto stored = [&](const QString& name) {
        return query("SELECT count(*) FROM Folder WHERE isInTrash = 0 AND name = " + quoted(name) + ";");
    };
    ASSERT_TRUE(waitFor([&] { return stored(made) == "1"; })) << "no folder was made" << screen("newfolder");
    ASSERT_TRUE(waitFor([&] {
        return focus().value("class").toString() == "qv::dazu::QVHFolderListTextField";
    })) << "the new folder's name is not being edited"
        << screen("newfolderedit");
    const QString name = QStringLiteral("Tax papers");
    key("ctrl+a");
    type(name);
    key("Return");
    ASSERT_TRUE(waitFor([&] { return stored(name) == "1" && stored(made) == "0"; }))
        << "the new name was not stored" << screen("foldername");
    EXPECT_TRUE(waitFor([&] { return QFileInfo(libraryFolder_ + u'/' + name).isDir(); }));
    EXPECT_FALSE(QFileInfo::exists(libraryFolder_ + u'/' + made));
    ASSERT_TRUE(waitFor([&] { return sidebar().contains(name); }))
        << sidebar().join(u'|').toStdString() << screen("foldershown");
    // The window's title names the selected folder by its new name.
    const auto mainTitle = [&] {
        for (const auto& value : mapped("windows"))
            if (value.toObject().value("name").toString() == "QVHMainWnd")
                return value.toObject().value("title").toString();
        return QString();
    };
    EXPECT_TRUE(waitFor([&] { return mainTitle().contains(u'[' + name + u']'); }))
        << mainTitle().toStdString() << screen("windowtitle");

    // The new folder shows, empty; the library's own folder lists the document to drag.
    selectSidebarRow(libraryName());
    ASSERT_TRUE(waitFor([&] { return titles().contains(title); }))
        << titles().join(u'|').toStdString() << screen("backtolibrary");
    ASSERT_NO_FATAL_FAILURE(dragOnto(title, name));
    ASSERT_TRUE(waitFor([&] { return folderOf(title) == name; }))
        << "not moved: " << folderOf(title).toStdString() << screen("dragnew");
    expectAgreement(title, false);
    selectSidebarRow(name);
    EXPECT_TRUE(waitFor([&] { return titles() == QStringList{title}; }))
        << titles().join(u'|').toStdString() << screen("newfolderlist");
    EXPECT_EQ(otherRows(title), others);
    EXPECT_EQ(query("PRAGMA integrity_check;"), "ok");
    EXPECT_TRUE(alerts().isEmpty()) << alerts().toStdString();
}

// The user adds a tag to a document from the tag pane (its add token, a name typed in the popover,
// Return, its blanks trimmed), gives the same tag to another document by picking it from the
// popover's list, then deletes it from the first with its token's delete mark: after each step the
// store's tags of the contents, their files and the tokens shown agree.
TEST_F(LibraryJourney, TagsAddedAndDeletedInThePaneAreStored) {
    const QString title = QStringLiteral("Lease renewal");
    const auto storedTags = [&](const QString& of) {
        return query("SELECT l.name FROM Label l JOIN Z_Content_labels j ON j.Z_DST = l.Z_PK JOIN Content c "
                     "ON c.Z_PK = j.Z_SRC WHERE c.title = " +
                     quoted(of) + " ORDER BY l.name;")
            .split(u'\n', Qt::SkipEmptyParts);
    };
    const auto tokens = [&] {
        QStringList shown;
        for (const auto& value : rowsOf(QStringLiteral("tokenField"), "rows"))
            if (!value.toObject().value("add").toBool()) shown << value.toObject().value("text").toString();
        shown.sort();
        return shown;
    };
    const auto token = [&](bool add, const QString& name = {}) {
        QJsonObject found;
        // The tag pane is at the end of the panel's details: the wheel over them brings it into
        // sight, as a user scrolls down to it.
        const QJsonObject details = find(QStringLiteral("QVHMetaInfoVC"));
        if (details.value("shown").toBool()) pointAt(middle(details.value("rect")) + QPoint(0, 100));
        // The token is taken once it stays in place: the pane may still be growing and the panel
        // scrolling after a reload.
        QJsonObject seen;
        waitFor([&] {
            if (rowsOf(QStringLiteral("tokenField"), "rows").isEmpty()) x({"click", "5"});
            QJsonObject now;
            for (const auto& value : rowsOf(QStringLiteral("tokenField"), "rows")) {
                const QJsonObject r = value.toObject();
                if (r.value("add").toBool() == add && (add || r.value("text").toString() == name) &&
                    r.value("enabled").toBool())
                    now = r;
            }
            const bool settled = !now.isEmpty() && now == seen;
            seen = now;
            if (settled) found = now;
            return settled;
        });
        return found;
    };
    // The add token clicked until the popover shows: a click that lands while the pane is laid out
    // again (a new selection's details arriving late on a busy machine) opens nothing, and is given
    // again.
    const auto openPopover = [&] {
        return waitFor([&] {
            if (find("labelTextField").value("shown").toBool()) return true;
            const QJsonObject add = token(true);
            if (add.isEmpty()) return false;
            clickAt(middle(add.value("rect")));
            return waitFor([&] { return find("labelTextField").value("shown").toBool(); }, 5000);
        });
    };
    const QString others = otherRows(title);
    const auto before = checksums();
    ASSERT_TRUE(storedTags(title).isEmpty()) << storedTags(title).join(u'|').toStdString();
    select(title);

    // A new tag, typed.
    const QString typed = QStringLiteral("Household");
    ASSERT_TRUE(openPopover()) << "the add-tag popover did not open" << screen("popover");
    ASSERT_TRUE(waitFor([&] { return focus().value("name").toString() == "labelTextField"; }))
        << "the add-tag popover's field has no focus" << screen("popover");
    type(QStringLiteral("  ") + typed + QStringLiteral(" "));
    key("Return");
    ASSERT_TRUE(waitFor([&] { return storedTags(title) == QStringList{typed}; }))
        << storedTags(title).join(u'|').toStdString() << screen("tagstored");
    EXPECT_TRUE(waitFor([&] { return tokens() == QStringList{typed}; }))
        << tokens().join(u'|').toStdString() << screen("tagshown");
    // Quotes, a slash and a colon are kept as typed; a name longer than 32 characters is cut there.
    const QString awkward = QStringLiteral("Tenant's \"2026/27\": keys, deposit & more");
    ASSERT_TRUE(waitFor([&] { return focus().value("name").toString() == "labelTextField"; }))
        << screen("popoverkept");
    type(awkward);
    key("Return");
    ASSERT_TRUE(waitFor([&] { return storedTags(title).size() == 2; }))
        << storedTags(title).join(u'|').toStdString() << screen("awkwardtag");
    EXPECT_TRUE(storedTags(title).contains(awkward.left(32))) << storedTags(title).join(u'|').toStdString();
    EXPECT_TRUE(waitFor([&] { return tokens().size() == 2; })) << tokens().join(u'|').toStdString();
    key("Escape");
    ASSERT_TRUE(waitFor([&] { return !find("labelTextField").value("shown").toBool(); })) << screen("closed");

    // The same tag given to another content, picked from the popover's list of the store's tags.
    const QString other = QStringLiteral("Minutes of the spring meeting");
    select(other);
    ASSERT_TRUE(waitFor([&] { return tokens().isEmpty(); })) << tokens().join(u'|').toStdString();
    ASSERT_TRUE(openPopover()) << screen("popover2");
    const QJsonObject listed = row(QStringLiteral("addLevelTableView"), typed);
    ASSERT_FALSE(listed.isEmpty()) << "the popover does not list the tag" << screen("popover2");
    clickAt(middle(listed.value("rect")));
    ASSERT_TRUE(waitFor([&] { return storedTags(other) == QStringList{typed}; }))
        << storedTags(other).join(u'|').toStdString() << screen("picked");
    EXPECT_TRUE(waitFor([&] { return tokens() == QStringList{typed}; })) << tokens().join(u'|').toStdString();
    key("Escape");
    ASSERT_TRUE(waitFor([&] { return !find("labelTextField").value("shown").toBool(); }))
        << screen("closed2");
    select(title);

    // The first tag deleted with the mark at its token's end: the mark is aimed at where the token
    // shows once it stays in place, and clicked again while the tag is still stored (a click that
    // lands while the pane is laid out again for the new selection deletes nothing).
    const auto deleted = [&] { return storedTags(title) == QStringList{awkward.left(32)}; };
    ASSERT_TRUE(waitFor([&] {
        if (deleted()) return true;
        const QJsonObject typedToken = token(false, typed);
        if (typedToken.isEmpty()) return false;
        const QRect mark = rectOf(typedToken.value("rect"));
        clickAt(QPoint(mark.right() - 10, mark.center().y()));
        return waitFor(deleted, 5000);
    })) << storedTags(title).join(u'|').toStdString()
        << tokens().join(u'|').toStdString() << screen("deleted");
    EXPECT_EQ(storedTags(other), QStringList{typed});
    EXPECT_TRUE(waitFor([&] { return !tokens().contains(typed); })) << tokens().join(u'|').toStdString();

    // Tags change no file and no other content.
    expectAgreement(title);
    EXPECT_EQ(otherRows(title), others);
    EXPECT_EQ(checksums(), before);
    EXPECT_TRUE(alerts().isEmpty()) << alerts().toStdString();
}

// The user drags a document from the list onto another folder in the sidebar: it is filed there, one
// row and one file, and its file is the same as before.
TEST_F(LibraryJourney, DragOntoAFolderMovesTheDocument) {
    const QString title = QStringLiteral("Lease renewal");
    ASSERT_NO_FATAL_FAILURE(expandLibrary());
    const QString before = storedFile(title);
    ASSERT_FALSE(before.isEmpty());
    const QByteArray sum = checksums().at(before);
    const QString others = otherRows(title);
    ASSERT_NO_FATAL_FAILURE(dragOnto(title, QStringLiteral("Archive")));
    ASSERT_TRUE(waitFor([&] { return folderOf(title) == QLatin1String("Archive"); }))
        << "not moved: " << folderOf(title).toStdString() << screen("drag");
    ASSERT_TRUE(waitFor([&] { return !storedFile(title).isEmpty() && storedFile(title) != before; }));
    expectAgreement(title, false);
    EXPECT_FALSE(QFile::exists(before));
    EXPECT_EQ(checksums().at(storedFile(title)), sum);
    EXPECT_EQ(otherRows(title), others);
    EXPECT_TRUE(alerts().isEmpty()) << alerts().toStdString();
}

// The registration engine is killed while a drag moves a document and started again: the document
// is in exactly one of the two folders, its row and its file agree, the store is sound and nothing
// else changed.
TEST_F(LibraryJourney, TheEngineKilledDuringAMoveLosesNothing) {
    const QString title = QStringLiteral("Lease renewal");
    ASSERT_NO_FATAL_FAILURE(expandLibrary());
    const QString before = storedFile(title);
    ASSERT_FALSE(before.isEmpty());
    const QByteArray sum = checksums().at(before);
    const QString others = otherRows(title);
    const auto otherFiles = checksums({before});
    ASSERT_NO_FATAL_FAILURE(dragOnto(title, QStringLiteral("Archive")));
    engine_->killNow();
    startEngine();
    ASSERT_TRUE(engine_ && engine_->serving());
    // What the engine does at its start is over once it answers a request of the home window; the
    // store is then read as it stays.
    EXPECT_EQ(query("PRAGMA integrity_check;"), "ok");
    const QString where = folderOf(title);
    EXPECT_TRUE(where == QLatin1String("Archive") || where == libraryName()) << where.toStdString();
    expectAgreement(title, false);
    EXPECT_EQ(checksums().at(storedFile(title)), sum);
    EXPECT_EQ(otherRows(title), others);
    auto now = checksums({storedFile(title)});
    for (auto& [file, digest] : otherFiles)
        EXPECT_EQ(now[file], digest) << file.toStdString();
}

// The library's PDFs as this suite's scans write them.
class RecognitionJourney : public LibraryJourney {
protected:
    void SetUp() override {
        pdfsOfThisSuite_ = true;
        LibraryJourney::SetUp();
    }
};

// The user has a document recognised again with another language at once after choosing it (the
// Edit menu's item, the next language of the dialog's list, the box that puts the text into the
// PDF, the dialog's default button): the store takes the new language and the recognition runs to
// its end, the file stays where it is and sound.
TEST_F(RecognitionJourney, ARecognitionWithAnotherLanguageIsStoredAndThePdfStaysSound) {
    const QString title = QStringLiteral("Lease renewal");
    const QString stored = storedFile(title);
    ASSERT_FALSE(stored.isEmpty());
    const QString language = "SELECT ocrLanguage FROM Content WHERE title = " + quoted(title) + ";";
    const QString status = "SELECT processStatus FROM Content WHERE title = " + quoted(title) + ";";
    const QString before = query(language);
    const QString others = otherRows(title);
    const QString textBefore = run("pdftotext", {stored, "-"}).out;
    select(title);
    trigger("reRecognition:");
    // The dialog opens with its list of languages taking the keys: the next language is chosen.
    ASSERT_TRUE(waitFor([&] { return focus().value("class").toString() == "QComboBox"; }))
        << "the dialog shows no languages" << screen("rerecognise");
    key("Down");
    // Below it, the box that asks for the text to be put into the PDF.
    key("Tab");
    ASSERT_TRUE(waitFor([&] { return focus().value("class").toString() == "QCheckBox"; }))
        << "no searchable-PDF box" << screen("searchable");
    // The box is ticked unless the user untied it last time; it is to be ticked now.
    bool ticked = false;
    for (const QJsonObject& box : widgets(QStringLiteral("class:QCheckBox")))
        ticked = ticked || box.value("checked").toBool();
    if (!ticked) key("space");
    key("Return");
    ASSERT_TRUE(waitFor([&] { return query(language) != before; }))
        << "the language was not stored" << screen("language");
    // Recognised again: only the recognition's end mark is left of its status.
    EXPECT_TRUE(waitFor([&] { return query(status) == "2147483648"; }, kScanMs))
        << query(status).toStdString() << screen("recognised");
    EXPECT_TRUE(run("qpdf", {"--check", stored}).ok);
    // The recognised text is the PDF's text layer now.
    const ToolRun text = run("pdftotext", {stored, "-"});
    EXPECT_TRUE(text.ok);
    EXPECT_NE(text.out.simplified(), textBefore.simplified()) << text.out.toStdString();
    EXPECT_FALSE(text.out.simplified().isEmpty());
    EXPECT_EQ(storedFile(title), stored);
    EXPECT_EQ(otherRows(title), others);
    EXPECT_EQ(query("PRAGMA integrity_check;"), "ok");
    EXPECT_TRUE(alerts().isEmpty()) << alerts().toStdString();
}

// The user opens a document with the File menu's Open: the desktop's default application for PDF
// (a recorder standing in for it, named in the private home's MIME settings) is handed the stored
// file itself, neither a copy nor locked.
TEST_F(LibraryJourney, OpenHandsTheStoredFileToTheDefaultApplication) {
    const QString title = QStringLiteral("Lease renewal");
    const QString stored = storedFile(title);
    ASSERT_FALSE(stored.isEmpty());
    const QByteArray before = checksums().at(stored);
    select(title);
    trigger("openFiles:");
    ASSERT_TRUE(waitFor([&] { return QFile::exists(opened_); }))
        << "the default application was not started" << screen("open");
    const QStringList said = linesOf(opened_);
    ASSERT_EQ(said.size(), 2) << said.join(u'\n').toStdString();
    EXPECT_EQ(said[0], stored);
    EXPECT_EQ(said[1], QStringLiteral("not locked"));
    EXPECT_EQ(filesNamed(QFileInfo(stored).fileName()), QStringList{stored}) << "a copy was made";
    EXPECT_EQ(checksums().at(stored), before);
    EXPECT_TRUE(alerts().isEmpty()) << alerts().toStdString();
}

} // namespace
} // namespace qv::journeys
