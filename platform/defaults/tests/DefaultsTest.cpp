#include "qv/defaults/Defaults.h"
#include "qv/defaults/StoredPassword.h"
#include "qv/keychain/SuiteSecret.h"

#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"

#include <QDateTime>
#include <QFile>
#include <QPoint>
#include <gtest/gtest.h>

#include <QSize>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using qv::Defaults;

namespace {

std::string slurp(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void spit(const QString& path, const std::string& bytes) {
    qv::paths::ensureDir(qv::paths::preferencesDir());
    std::ofstream out(path.toStdString(), std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<std::string> prefsFilesStartingWith(const std::string& prefix) {
    std::vector<std::string> out;
    if (DIR* d = opendir(qv::paths::preferencesDir().c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name).rfind(prefix, 0) == 0) out.push_back(e->d_name);
        closedir(d);
    }
    return out;
}

// Runs `body` in a child process; it exits with 0 when body returns true. _exit skips the test
// program's exit handlers (which remove the temporary home).
pid_t spawn(const std::function<bool()>& body) {
    const pid_t pid = fork();
    if (pid == 0) _exit(body() ? 0 : 1);
    return pid;
}

bool waitOk(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(Defaults, MissingKeysReadAsAbsentOrAsTheirRegisteredDefault) {
    Defaults d("jp.co.quelt.test.registration");
    EXPECT_FALSE(d.value("Missing").isValid());
    EXPECT_FALSE(d.contains("Missing"));
    EXPECT_EQ(d.integerValue("Missing", 7), 7);

    d.registerDefaults({{"Resolution", 300}, {"Duplex", true}, {"Name", "Scan"}});
    EXPECT_EQ(d.value("Resolution"), QVariant(300));
    EXPECT_TRUE(d.contains("Duplex"));
    EXPECT_FALSE(d.isStored("Duplex"));

    ASSERT_TRUE(d.setValue("Resolution", 600)) << d.lastError().toStdString();
    EXPECT_EQ(d.integerValue("Resolution"), 600);
    EXPECT_TRUE(d.isStored("Resolution"));
    ASSERT_TRUE(d.remove("Resolution"));
    EXPECT_EQ(d.integerValue("Resolution"), 300) << "the registered default shows again";

    // Another object of the same name shares the registration domain; it is never written.
    Defaults other("jp.co.quelt.test.registration");
    EXPECT_EQ(other.stringValue("Name"), "Scan");
    d.setValue("Stored", 1);
    const QVariantMap onDisk = qv::plist::readPlist(d.filePath()).toMap();
    EXPECT_EQ(onDisk.keys(), QStringList{"Stored"});
    EXPECT_EQ(d.dictionaryRepresentation(),
              (QVariantMap{{"Resolution", 300}, {"Duplex", true}, {"Name", "Scan"}, {"Stored", qint64(1)}}));
}

TEST(Defaults, TypedReadsBridgeNumbers) {
    Defaults d("jp.co.quelt.test.typed");
    d.setValue("flag", true);
    d.setValue("zero", 0);
    d.setValue("real", 2.75);
    d.setValue("text", "hello");
    d.setValue("map", QVariantMap{{"a", 1}});
    d.setValue("list", QStringList{"x", "y"});
    d.setValue("when", QDateTime::fromSecsSinceEpoch(1709210096, Qt::UTC));

    EXPECT_EQ(d.integerValue("flag"), 1);
    EXPECT_FALSE(d.boolValue("zero", true));
    EXPECT_EQ(d.integerValue("real"), 2);
    EXPECT_EQ(d.doubleValue("flag"), 1.0);
    EXPECT_EQ(d.stringValue("zero"), "0");
    EXPECT_EQ(d.stringValue("text"), "hello");
    EXPECT_EQ(d.integerValue("text", -1), -1);
    EXPECT_EQ(d.stringValue("map", "none"), "none");
    EXPECT_EQ(d.mapValue("map"), (QVariantMap{{"a", qint64(1)}}));
    EXPECT_EQ(d.listValue("list"), (QVariantList{"x", "y"}));
    EXPECT_TRUE(d.listValue("text").isEmpty());
    EXPECT_EQ(d.value("when").toDateTime(), QDateTime::fromSecsSinceEpoch(1709210096, Qt::UTC));

    EXPECT_FALSE(d.setValue("bad", QVariant::fromValue(QPoint(1, 2))));
    EXPECT_FALSE(d.lastError().isEmpty());
    EXPECT_FALSE(d.contains("bad"));
    ASSERT_TRUE(d.setValue("text", QVariant()));
    EXPECT_FALSE(d.contains("text")) << "an invalid value removes the key";
}

TEST(Defaults, InstancesOfOneSuiteShareValuesAndSignals) {
    Defaults a("jp.co.quelt.test.signals");
    Defaults b("jp.co.quelt.test.signals");
    Defaults elsewhere("jp.co.quelt.test.signals.other");
    QStringList seenA, seenB, seenElsewhere;
    QObject::connect(&a, &Defaults::valueChanged, [&](const QString& k) { seenA << k; });
    QObject::connect(&b, &Defaults::valueChanged, [&](const QString& k) { seenB << k; });
    QObject::connect(&elsewhere, &Defaults::valueChanged, [&](const QString& k) { seenElsewhere << k; });

    ASSERT_TRUE(a.setValue("Key", "v"));
    EXPECT_EQ(b.value("Key"), QVariant("v"));
    ASSERT_TRUE(b.remove("Key"));
    EXPECT_FALSE(a.contains("Key"));
    EXPECT_EQ(seenA, (QStringList{"Key", "Key"}));
    EXPECT_EQ(seenB, seenA);
    EXPECT_TRUE(seenElsewhere.isEmpty());

    // A slot may write to the same suite while the change is being announced.
    QObject::connect(&b, &Defaults::valueChanged, [&](const QString& k) {
        if (k == "Source") b.setValue("Mirror", b.value("Source"));
    });
    ASSERT_TRUE(a.setValue("Source", 5));
    EXPECT_EQ(a.integerValue("Mirror"), 5);
}

TEST(Defaults, ConcurrentWritersOfDifferentKeysKeepAllTheirKeys) {
    const QString suite = "jp.co.quelt.test.concurrent";
    constexpr int kWrites = 150;
    auto writer = [&](const char* prefix) {
        return spawn([=] {
            Defaults d(suite);
            for (int i = 0; i < kWrites; ++i)
                if (!d.setValue(QStringLiteral("%1%2").arg(prefix).arg(i), i)) return false;
            return true;
        });
    };
    const pid_t first = writer("a");
    const pid_t second = writer("b");
    ASSERT_TRUE(waitOk(first));
    ASSERT_TRUE(waitOk(second));

    Defaults d(suite);
    const QVariantMap all = d.dictionaryRepresentation();
    EXPECT_EQ(all.size(), 2 * kWrites);
    for (int i = 0; i < kWrites; ++i) {
        EXPECT_EQ(d.integerValue(QStringLiteral("a%1").arg(i), -1), i);
        EXPECT_EQ(d.integerValue(QStringLiteral("b%1").arg(i), -1), i);
    }
    EXPECT_EQ(prefsFilesStartingWith("." + suite.toStdString()).size(), 0u) << "temporary files left behind";
    EXPECT_EQ(prefsFilesStartingWith(suite.toStdString() + ".plist.").size(), 0u)
        << "a lock among the settings";
    EXPECT_TRUE(QFile::exists(QString::fromStdString(qv::paths::runtimeDir()) + "/" + suite + ".plist.lock"));
}

TEST(Defaults, ConcurrentThreadsOfOneProcessKeepAllTheirKeys) {
    const QString suite = "jp.co.quelt.test.threads";
    constexpr int kWrites = 100;
    std::atomic<int> failures{0};
    auto writer = [&](QString prefix) {
        Defaults d(suite);
        for (int i = 0; i < kWrites; ++i) {
            if (!d.setValue(prefix + QString::number(i), i)) ++failures;
            (void)d.value(prefix + QString::number(i / 2));
        }
    };
    std::thread first(writer, QStringLiteral("a"));
    std::thread second(writer, QStringLiteral("b"));
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(Defaults(suite).dictionaryRepresentation().size(), 2 * kWrites);
    EXPECT_EQ(qv::plist::readPlist(Defaults(suite).filePath()).toMap().size(), 2 * kWrites);
}

TEST(Defaults, AReaderNeverSeesPartOfAFile) {
    const QString suite = "jp.co.quelt.test.atomic";
    Defaults d(suite);
    ASSERT_TRUE(d.setValue("n", 0));
    ASSERT_TRUE(d.setValue("payload", QString()));
    const pid_t child = spawn([=] {
        Defaults w(suite);
        for (int i = 1; i <= 80; ++i) {
            // Lengths jump around so a torn file would not even parse.
            if (!w.setValue("payload", QString((i * 997) % 20000, QLatin1Char('x'))) || !w.setValue("n", i))
                return false;
        }
        return true;
    });
    int reads = 0, bad = 0;
    for (;;) {
        const bool done = waitpid(child, nullptr, WNOHANG) == child;
        std::string error;
        const std::optional<qv::plist::Value> v = qv::plist::readFile(d.filePath().toStdString(), &error);
        if (!v || !v->find("n") || !v->find("payload")) ++bad;
        // Through the cache, both keys of one version of the file: the payload is the one written
        // with n or the next one (written before the next n).
        const QVariantMap snapshot = d.dictionaryRepresentation();
        const qint64 n = snapshot.value("n", -1).toLongLong();
        const qsizetype len = snapshot.value("payload").toString().size();
        if (n < 0 || (len != (n * 997) % 20000 && len != ((n + 1) * 997) % 20000)) ++bad;
        ++reads;
        if (done) break;
    }
    EXPECT_EQ(bad, 0) << "out of " << reads << " reads";
    EXPECT_EQ(d.integerValue("n"), 80);
    EXPECT_EQ(d.stringValue("payload").size(), (80 * 997) % 20000);
}

TEST(Defaults, AnotherProcessesWriteIsSeenAtTheNextRead) {
    const QString suite = "jp.co.quelt.test.visibility";
    Defaults d(suite);
    ASSERT_TRUE(d.setValue("k", 1));
    EXPECT_EQ(d.integerValue("k"), 1);

    const std::vector<std::function<bool(Defaults&)>> steps = {
        [](Defaults& w) { return w.setValue("k", 2); }, // same file size as before
        [](Defaults& w) { return w.setValue("added", "yes"); },
        [](Defaults& w) { return w.remove("k"); },
    };
    ASSERT_TRUE(waitOk(spawn([&] {
        Defaults w(suite);
        return steps[0](w);
    })));
    EXPECT_EQ(d.integerValue("k"), 2);
    ASSERT_TRUE(waitOk(spawn([&] {
        Defaults w(suite);
        return steps[1](w);
    })));
    EXPECT_EQ(d.stringValue("added"), "yes");
    ASSERT_TRUE(waitOk(spawn([&] {
        Defaults w(suite);
        return steps[2](w);
    })));
    EXPECT_FALSE(d.contains("k"));

    // The file removed from outside: everything reads as absent.
    QFile::remove(d.filePath());
    EXPECT_TRUE(d.dictionaryRepresentation().isEmpty());
}

TEST(Defaults, AConditionalRemovalKeepsWhatAnotherProcessStoredMeanwhile) {
    // A name table's stale entry: read here, then taken over by another process before it goes.
    const QString suite = "jp.co.quelt.test.conditional";
    Defaults d(suite);
    ASSERT_TRUE(d.setValues({{"taken", qint64(4101)}, {"stale", qint64(4102)}}));
    const QVariant seen = d.value("taken");
    ASSERT_TRUE(waitOk(spawn([&] {
        Defaults w(suite);
        return w.setValue("taken", qint64(4103)); // same size as before
    })));
    struct Case {
        const char* key;
        QVariant expected;
        QVariant after;
    };
    const Case cases[] = {
        {"taken", seen, qint64(4103)},       // changed meanwhile: the new value stays
        {"stale", qint64(4102), QVariant()}, // still the expected value: removed
        {"absent", qint64(1), QVariant()},   // nothing there: nothing to do
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(d.removeIfEqual(c.key, c.expected)) << c.key << ": " << d.lastError().toStdString();
        EXPECT_EQ(d.value(c.key), c.after) << c.key;
    }
    // What the file holds, read by a fresh process.
    ASSERT_TRUE(waitOk(spawn([&] {
        Defaults r(suite);
        return r.integerValue("taken") == 4103 && !r.contains("stale");
    })));
}

// A binary domain file (written by another tool) whose UTF-16 string holds a NUL, which no write
// could carry again.
std::string binaryWithNul() {
    qv::plist::Value v;
    v.set("a", "\xC3\x84z");
    std::string bytes = qv::plist::serialize(v, qv::plist::Format::Binary);
    const size_t z = bytes.find(std::string("\0z", 2));
    if (z != std::string::npos) bytes[z + 1] = '\0';
    return bytes;
}

TEST(Defaults, ACorruptFileReadsAsEmptyAndIsKept) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"jp.co.quelt.test.corrupt.garbage", "<plist version=\"1.0\"><dict><key>a</key><integer>1"},
        {"jp.co.quelt.test.corrupt.notdict",
         qv::plist::serialize(qv::plist::Value(qv::plist::Array{}), qv::plist::Format::Xml)},
        {"jp.co.quelt.test.corrupt.nul", binaryWithNul()},
        {"jp.co.quelt.test.corrupt.surrogate",
         "<plist version=\"1.0\"><dict><key>a</key><string>&#xD800;</string></dict></plist>"},
    };
    for (const auto& [suite, bytes] : cases) {
        Defaults d(suite);
        d.registerDefaults({{"r", 5}});
        const std::string asidePrefix = std::string(suite) + ".plist.corrupt-";
        const size_t asideBefore = prefsFilesStartingWith(asidePrefix).size();
        spit(d.filePath(), bytes);
        EXPECT_FALSE(d.contains("a"));
        EXPECT_EQ(d.dictionaryRepresentation(), (QVariantMap{{"r", 5}}));
        EXPECT_TRUE(d.remove("a")) << d.lastError().toStdString();
        EXPECT_EQ(slurp(d.filePath()), bytes) << "reading or a no-op removal changed the file";

        ASSERT_TRUE(d.setValue("fresh", 1)) << d.lastError().toStdString();
        EXPECT_EQ(qv::plist::readPlist(d.filePath()).toMap(), (QVariantMap{{"fresh", qint64(1)}}));
        auto aside = prefsFilesStartingWith(asidePrefix);
        ASSERT_EQ(aside.size(), asideBefore + 1);
        std::sort(aside.begin(), aside.end()); // named by time, so the newest sorts last
        EXPECT_EQ(
            slurp(QString::fromStdString(qv::paths::joinPath(qv::paths::preferencesDir(), aside.back()))),
            bytes);
    }
}

TEST(Defaults, TheWritersCacheHoldsWhatTheFileHolds) {
    Defaults d("jp.co.quelt.test.dates");
    for (const QDateTime& when : {QDateTime::fromMSecsSinceEpoch(1709210096999, Qt::UTC),
                                  QDateTime::fromMSecsSinceEpoch(-1000000000250, Qt::UTC)}) {
        ASSERT_TRUE(d.setValue("when", when)) << d.lastError().toStdString();
        const QVariant onDisk = qv::plist::readPlist(d.filePath()).toMap().value("when");
        EXPECT_EQ(d.value("when"), onDisk);
        EXPECT_EQ(onDisk.toDateTime().toMSecsSinceEpoch(), when.toMSecsSinceEpoch()) << "to the millisecond";
    }
}

TEST(Defaults, SeveralValuesAreWrittenInOneChangeOfTheFile) {
    Defaults d("jp.co.quelt.test.batch");
    ASSERT_TRUE(d.setValue("gone", 1));
    QStringList heard;
    QObject::connect(&d, &Defaults::valueChanged, [&](const QString& k) { heard << k; });
    struct stat before {};
    ::stat(d.filePath().toLocal8Bit().constData(), &before);
    ASSERT_TRUE(d.setValues({{"mode", 3}, {"enabled", false}, {"gone", QVariant()}}))
        << d.lastError().toStdString();
    struct stat after {};
    ::stat(d.filePath().toLocal8Bit().constData(), &after);
    EXPECT_NE(before.st_ino, after.st_ino) << "a new file renamed into place";
    const QVariantMap onDisk = qv::plist::readPlist(d.filePath()).toMap();
    EXPECT_EQ(onDisk, (QVariantMap{{"mode", 3}, {"enabled", false}}));
    heard.sort();
    EXPECT_EQ(heard, (QStringList{"enabled", "gone", "mode"}));
    // One value that cannot be stored changes nothing.
    EXPECT_FALSE(d.setValues({{"mode", 4}, {"bad", QVariant::fromValue(QSize(1, 1))}}));
    EXPECT_EQ(d.integerValue("mode"), 3);
    EXPECT_FALSE(d.isStored("bad"));
}

TEST(Defaults, NamesThatCannotBeFilesAreRefused) {
    for (const QString& name : {QString(), QString("../escape"), QString(".hidden"), QString("a/b")}) {
        Defaults d(name);
        EXPECT_FALSE(d.isValid());
        EXPECT_FALSE(d.setValue("k", 1));
        EXPECT_FALSE(d.lastError().isEmpty());
        d.registerDefaults({{"k", 2}});
        EXPECT_EQ(d.integerValue("k"), 2);
    }
}

TEST(Defaults, StandardIsTheApplicationDomain) {
    Defaults::setApplicationDomain("jp.co.quelt.TestProgram");
    Defaults* s = Defaults::standard();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s, Defaults::standard());
    EXPECT_EQ(s->filePath(),
              QString::fromStdString(qv::paths::preferencesDir()) + "/jp.co.quelt.TestProgram.plist");
    ASSERT_TRUE(s->setValue("x", 1));
    EXPECT_TRUE(QFile::exists(s->filePath()));
    EXPECT_EQ(QFile(s->filePath()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

// A suite named like its file keeps one extension. A file left under the doubled extension by an
// earlier version is taken over when the suite is first opened, unless the file of the new name
// exists already (that one is kept, and the former file is left alone).
TEST(Defaults, ASuiteNamedLikeItsFileHasOneExtensionAndTakesOverTheDoubledOne) {
    const QString prefs = QString::fromStdString(qv::paths::preferencesDir());
    const QString suite = "jp.co.quelt.test.Tutorial.plist";
    const auto file = [](const char* key, int value) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>" +
               std::string(key) + "</key><integer>" + std::to_string(value) + "</integer></dict></plist>\n";
    };
    spit(prefs + "/" + suite + ".plist", file("currentStep", 4));
    {
        Defaults d(suite);
        EXPECT_EQ(d.filePath(), prefs + "/" + suite);
        EXPECT_EQ(d.integerValue("currentStep"), 4);
        EXPECT_FALSE(QFile::exists(prefs + "/" + suite + ".plist"));
        ASSERT_TRUE(d.setValue("tutorialShown", true));
    }
    EXPECT_EQ(qv::plist::readPlist(prefs + "/" + suite).toMap(),
              (QVariantMap{{"currentStep", 4}, {"tutorialShown", true}}));

    const QString both = "jp.co.quelt.test.Both.plist";
    spit(prefs + "/" + both, file("kept", 1));
    spit(prefs + "/" + both + ".plist", file("former", 2));
    Defaults d(both);
    EXPECT_EQ(d.dictionaryRepresentation(), (QVariantMap{{"kept", 1}}));
    EXPECT_EQ(qv::plist::readPlist(prefs + "/" + both + ".plist").toMap(), (QVariantMap{{"former", 2}}));
}

} // namespace

TEST(Defaults, ADomainOfAnotherToolWithFarDatesAndWideIntegersIsKept) {
    // A "distant future" date, a date before 1901, a hexadecimal and an unsigned 64-bit integer:
    // the domain is read whole and a write keeps them; nothing is moved aside.
    const char* suite = "jp.co.quelt.test.othertool";
    Defaults d(suite);
    spit(d.filePath(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                       "<key>future</key><date>4001-01-01T00:00:00Z</date>"
                       "<key>past</key><date>1869-07-01T00:00:00Z</date>"
                       "<key>hex</key><integer>0x73709551615</integer>"
                       "<key>wide</key><integer>18446744073709551615</integer>"
                       "</dict></plist>\n");
    const QDateTime future(QDate(4001, 1, 1), QTime(0, 0), Qt::UTC),
        past(QDate(1869, 7, 1), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(d.value("future").toDateTime(), future);
    EXPECT_EQ(d.value("past").toDateTime(), past);
    EXPECT_EQ(d.value("hex"), QVariant(qint64(7932961166869)));
    EXPECT_EQ(d.value("wide"), QVariant(~qulonglong(0)));
    ASSERT_TRUE(d.setValue("fresh", 1)) << d.lastError().toStdString();
    const QVariantMap onDisk = qv::plist::readPlist(d.filePath()).toMap();
    EXPECT_EQ(onDisk.value("future").toDateTime(), future);
    EXPECT_EQ(onDisk.value("past").toDateTime(), past);
    EXPECT_EQ(onDisk.value("hex"), QVariant(qint64(7932961166869)));
    EXPECT_EQ(onDisk.value("wide"), QVariant(~qulonglong(0)));
    EXPECT_TRUE(prefsFilesStartingWith(std::string(suite) + ".plist.corrupt-").empty());
}

TEST(StoredPassword, BothStoredFormsOpenAndAnythingElseOpensToNothing) {
    auto store = std::make_shared<qv::keychain::InMemoryStore>();
    qv::keychain::setDefaultStore(store);
    const QString key = QStringLiteral("0123456789abcdef0123456789abcdef");
    // "pass" enciphered with AES-256-ECB under that key, in the older hexadecimal form.
    const QString legacy = QStringLiteral("65e7f2272e390040f161670683b9fb44");
    EXPECT_EQ(qv::openStoredPassword(legacy, key), QStringLiteral("pass"));
    const std::string sealed = *qv::keychain::sealSuiteSecret("pass word");
    EXPECT_EQ(qv::openStoredPassword(QString::fromStdString(sealed), key), QStringLiteral("pass word"));
    EXPECT_FALSE(qv::openStoredPassword(QString::fromStdString(*qv::keychain::sealSuiteSecret("")), key));
    EXPECT_FALSE(qv::openStoredPassword(QStringLiteral("v2:AAAA"), key));
    EXPECT_FALSE(qv::openStoredPassword(QStringLiteral("zz"), key));
    qv::keychain::setDefaultStore(nullptr);
}
