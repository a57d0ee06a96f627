// Two lookups of the profile windows, each against a peer doing the same work in the same run:
// - the OCR language menu over 30 installed packages, built afresh from the handler library at each
//   call, against the copy kept once per library load;
// - load() and toDict() of 100 profiles with 6 configurations each, against a property-list decode and
//   encode of the same profiles and against a plain deep copy of their dictionaries;
// - the equality of two forms with six document types, against QVariant == of their profiles'
//   dictionaries;
// - a code table's fromRaw() over the 100 cases of the profile windows' error codes, against a plain
//   switch over the same codes.
//
// Each comparison runs ours and the peer alternately (order swapped each repetition) and prints one
// line: name, our median, the peer's median (with the range), and the ratio ours / peer.
//
// profiles_bench [repetitions]   (default 7, at least 5)

#include "qv/bench/Interleaved.h"
#include "qv/plist/QtPlist.h"
#include "qv/profiles/DisplayObject.h"
#include "qv/profiles/OCRLanguages.h"
#include "qv/profiles/Profile.h"
#include "qv/profiles/Vocabulary.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

using namespace qv::profiles;

namespace {

void compare(const char* name, int reps, const std::function<void()>& ours, const std::function<void()>& peer,
             const char* oursName, const char* peerName) {
    qv::bench::compareInterleaved(name, reps, ours, peer, oursName, peerName, 3);
}

// The same codes as QVUIErrorCode's table, written as a switch.
std::optional<QVUIErrorCode> bySwitch(qint64 raw) {
    if ((raw >= 0 && raw <= 95) || raw == 99 || raw == 100) return QVUIErrorCode(raw);
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int reps = std::max(5, argc > 1 ? std::atoi(argv[1]) : 7);

    QTemporaryDir dir;
    QVariantList languages;
    for (int i = 1; i <= 30; ++i)
        languages << QVariantMap{{"ID", 1000 + i},
                                 {"Name", QString("Language %1").arg(i)},
                                 {"Icon", QString("/icons/%1.png").arg(i)},
                                 {"bMarkerOCR", i % 2},
                                 {"SDKLanguageID", i},
                                 {"LIBOCR_ID", i}};
    const QString packages = dir.path() + "/packages.plist";
    qv::plist::writePlist(packages, QVariantMap{{"Languages", languages}}, qv::plist::Format::Binary);
    ::setenv("QV_LIBRARY_DIR", QV_FAKE_OCR_DIR, 1);
    ::setenv("QV_FAKE_OCR_PACKAGES", packages.toLocal8Bit().constData(), 1);
    std::printf("30 language packages, 20 menus per run; 100,000 code lookups per run; 100 profiles; 1,000 "
                "form comparisons per run; %d repetitions\n",
                reps);

    compare(
        "OCR language menu", reps,
        [] {
            for (int i = 0; i < 20; ++i)
                benchmark::DoNotOptimize(createOCRLanguagesInfoByMarker(false));
        },
        [] {
            for (int i = 0; i < 20; ++i)
                benchmark::DoNotOptimize(cachedOCRLanguagesInfoByMarker(false));
        },
        "uncached", "cached");

    std::mt19937 rng(7);
    std::vector<qint64> raws(100000);
    for (qint64& r : raws)
        r = qint64(rng() % 110);
    compare(
        "error code from its raw value", reps,
        [&] {
            int found = 0;
            for (qint64 r : raws)
                found += fromRaw<QVUIErrorCode>(r).has_value();
            benchmark::DoNotOptimize(found);
        },
        [&] {
            int found = 0;
            for (qint64 r : raws)
                found += bySwitch(r).has_value();
            benchmark::DoNotOptimize(found);
        },
        "fromRaw", "switch");

    QVariantList profiles;
    for (int i = 0; i < 100; ++i) {
        QVProfile p;
        p.ProfileID = QString("P%1").arg(i);
        p.SettingName = QString("Profile %1").arg(i);
        p.Labels = {"a", "b"};
        p.ExtensionAppSettings = {{"app", QVariantMap{{"k", i}}}};
        for (int t = 0; t < 6; ++t) {
            QVConfig c;
            c.DocType = t;
            c.QCloudConfig.MailAddress = {"x@example.com"};
            p.Configs.append(c);
        }
        profiles << p.toDict();
    }
    bool ok = false;
    const QByteArray binary = qv::plist::toPlistData(profiles, qv::plist::Format::Binary, &ok);
    compare(
        "load + toDict of 100 profiles", reps,
        [&] {
            QVariantList out;
            for (const QVariant& d : profiles)
                out << QVProfile().load(d.toMap()).toDict();
            benchmark::DoNotOptimize(out);
        },
        [&] {
            benchmark::DoNotOptimize(
                qv::plist::toPlistData(qv::plist::fromPlistData(binary), qv::plist::Format::Binary));
        },
        "records", "plist decode+encode");
    compare(
        "load + toDict of 100 profiles", reps,
        [&] {
            QVariantList out;
            for (const QVariant& d : profiles)
                out << QVProfile().load(d.toMap()).toDict();
            benchmark::DoNotOptimize(out);
        },
        [&] {
            // A deep copy: every nested container detached and copied.
            std::function<QVariant(const QVariant&)> deep = [&](const QVariant& v) -> QVariant {
                if (v.typeId() == QMetaType::QVariantMap) {
                    QVariantMap m;
                    const QVariantMap src = v.toMap();
                    for (auto it = src.cbegin(); it != src.cend(); ++it)
                        m.insert(it.key(), deep(it.value()));
                    return m;
                }
                if (v.typeId() == QMetaType::QVariantList) {
                    QVariantList l;
                    for (const QVariant& e : v.toList())
                        l << deep(e);
                    return l;
                }
                return v;
            };
            benchmark::DoNotOptimize(deep(profiles));
        },
        "records", "QVariantMap deep copy");

    QVDisplayObject form;
    for (int t = 0; t < 6; ++t) {
        form.DocDetails.append(QSharedPointer<QVDisplayModeDetail>::create());
        form.DocDetails.last()->DocType->value = t;
    }
    const auto formCopy = form.copy();
    // Two separate copies of one profile dictionary, so that no comparison is settled by shared data.
    const QVariant dictA = profiles[0];
    const QVariant dictB =
        qv::plist::fromPlistData(qv::plist::toPlistData(profiles[0], qv::plist::Format::Binary));
    compare(
        "form equality, 6 document types", reps,
        [&] {
            int equal = 0;
            for (int i = 0; i < 1000; ++i)
                equal += form.isEqual(formCopy.get());
            benchmark::DoNotOptimize(equal);
        },
        [&] {
            int equal = 0;
            for (int i = 0; i < 1000; ++i)
                equal += dictA == dictB;
            benchmark::DoNotOptimize(equal);
        },
        "isEqual", "QVariant ==");
    return 0;
}
