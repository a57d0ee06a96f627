// Mutated inputs: truncations and byte changes of a few valid files must give a value or an error,
// never a crash or a hang.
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
    settings.set("Pages", Array{Value(-1), Value(Array{Value(Dict{})}), Value("x")});
    Value small;
    small.set("a", Array{Value(false), Value(int64_t{1} << 40)});
    std::vector<std::string> out;
    for (const Value& v : {settings, small}) {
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

} // namespace
