// Mutated inputs: truncations and byte changes of a few valid files must give a value or an error,
// never a crash or a hang, and whatever is read must be written and read back alike.
#include "qv/plist/Plist.h"

#include <gtest/gtest.h>

using namespace qv::plist;

namespace {

std::vector<std::string> seeds() {
    Value settings;
    settings.set("LogLevel", 3);
    settings.set("Enabled", true);
    settings.set("Gamma", 2.2);
    settings.set("Name", "Sc\xC3\xA4nner");
    settings.set("Blob", Bytes{1, 2, 3, 0, 255});
    settings.set("When", Date{1709210096000000});
    settings.set("Before", Date{-1000000000LL * 1000000 + 250000}); // 1938, with a fraction
    settings.set("Plain", "ascii text");
    settings.set("Pages", Array{Value(-1), Value(Array{Value(Dict{})}), Value("x")});
    Value small;
    small.set("a", Array{Value(false), Value(int64_t{1} << 40)});
    // The list file of a hand-over of the older scan manager.
    Value handOver;
    handOver.set("RegisterFileList",
                 Array{Value("/tmp/hand/content1.plist"), Value("/tmp/hand/content2.plist")});
    handOver.set("FileNameType", 3);
    handOver.set("FileNameHead", "Scan");
    handOver.set("FileNameDigit", 3);
    std::vector<std::string> out;
    for (const Value& v : {settings, small, handOver}) {
        out.push_back(serialize(v, Format::Xml));
        out.push_back(serialize(v, Format::Binary));
    }
    return out;
}

void exercise(const std::string& bytes) {
    std::string error;
    const std::optional<Value> v = parse(bytes.data(), bytes.size(), &error);
    if (v) {
        // Whatever was accepted must be whole enough to write again.
        (void)serialize(*v, Format::Binary);
        (void)serialize(*v, Format::Xml);
    } else {
        EXPECT_FALSE(error.empty());
    }
}

TEST(PlistMutations, TruncationsNeverCrash) {
    for (const std::string& seed : seeds()) {
        ASSERT_FALSE(seed.empty());
        for (size_t n = 0; n < seed.size(); ++n)
            exercise(seed.substr(0, n));
    }
}

// A cut file is refused whole: no prefix of a binary file, and no prefix of an XML file that
// stops before its closing tag, gives a value.
TEST(PlistMutations, TruncationsAreRefused) {
    for (const std::string& seed : seeds()) {
        const bool xml = seed.rfind("bplist", 0) != 0;
        const size_t whole = xml ? seed.rfind("</plist>") + 8 : seed.size();
        for (size_t n = 0; n < whole; ++n) {
            std::string error;
            EXPECT_FALSE(parse(seed.data(), n, &error)) << (xml ? "xml" : "binary") << " cut at " << n;
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(PlistMutations, ByteChangesNeverCrash) {
    const unsigned char replacements[] = {0x00, 0xFF, 0x7F, 0x80, 0x3C, 0x0F};
    for (const std::string& seed : seeds()) {
        for (size_t i = 0; i < seed.size(); ++i) {
            for (unsigned char r : replacements) {
                std::string m = seed;
                m[i] = static_cast<char>(r);
                exercise(m);
            }
            std::string flipped = seed;
            flipped[i] = static_cast<char>(flipped[i] ^ 0x01);
            exercise(flipped);
        }
    }
}

// Truncations of every seed and single-byte changes of it.
std::vector<std::string> mutations() {
    const unsigned char replacements[] = {0x00, 0xFF, 0x7F, 0x80, 0x3C, 0x0F};
    std::vector<std::string> out;
    for (const std::string& seed : seeds()) {
        for (size_t n = 1; n < seed.size(); ++n)
            out.push_back(seed.substr(0, n));
        for (size_t i = 0; i < seed.size(); ++i) {
            for (unsigned char r : replacements) {
                out.push_back(seed);
                out.back()[i] = static_cast<char>(r);
            }
            out.push_back(seed);
            out.back()[i] = static_cast<char>(seed[i] ^ 0x01);
        }
    }
    return out;
}

// Read, write, read again, compare: every value the reader accepts can be written in both formats,
// and the file written reads back as the same value (compared as written bytes, so that a NaN read
// from a changed real compares equal to itself). A value the writer refused would make a settings
// domain unwritable once read.
TEST(PlistMutations, WhatIsReadIsWrittenAndReadBackAlike) {
    int accepted = 0;
    for (const std::string& m : mutations()) {
        const std::optional<Value> first = parse(m.data(), m.size());
        if (!first) continue;
        ++accepted;
        for (Format f : {Format::Binary, Format::Xml}) {
            const char* name = f == Format::Xml ? "xml" : "binary";
            std::string error;
            const std::string written = serialize(*first, f, &error);
            ASSERT_FALSE(written.empty()) << name << ": accepted but not writable: " << error;
            const std::optional<Value> second = parse(written.data(), written.size(), &error);
            ASSERT_TRUE(second) << name << ": written but not readable: " << error;
            EXPECT_EQ(serialize(*second, f), written) << name << " changed on the way back";
            if (f == Format::Binary && *first == *first) {
                EXPECT_EQ(*second, *first);
            }
        }
    }
    EXPECT_GT(accepted, 100) << "the corpus hardly reaches the value reader";
}

} // namespace
