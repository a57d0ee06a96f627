// formgen: writes a generated form's layout and truth as text files.
//   formgen <seed> <description file> <output prefix>
// writes <prefix>.layout, <prefix>.truth, <prefix>.v1 and <prefix>.v2 (the two templates).
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "formgen/FormGen.h"

// Parses the seed and the description, generates one form in memory and writes four texts from
// that same object, so the files always describe the same form. Wrong arguments end with status 2,
// and a failure to read, parse, generate or write ends with 1.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: formgen <seed> <description file> <output prefix>\n";
        return 2;
    }
    char* end = nullptr;
    const unsigned long seed = std::strtoul(argv[1], &end, 10);
    // strtoul leaves end at the first character it cannot use, so "12x" stops at the x and is
    // refused.
    if (!end || *end) {
        std::cerr << "formgen: the seed is not a number: " << argv[1] << '\n';
        return 2;
    }
    std::ifstream in(argv[2]);
    if (!in) {
        std::cerr << "formgen: cannot read " << argv[2] << '\n';
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        auto form = qv::formgen::generate(uint32_t(seed), qv::formgen::parseDescription(text.str()));
        const std::string prefix = argv[3];
        // All four texts are built before the first file is opened, so an exception while building
        // one leaves no output behind.
        for (const auto& [suffix, body] : {std::pair{".layout", form->layoutText()},
                                           {".truth", form->truthText()},
                                           {".v1", form->v1Text()},
                                           {".v2", form->v2Text()}}) {
            std::ofstream out(prefix + suffix, std::ios::binary);
            out << body;
            // A failed open shows up here too, because writing to an unopened stream leaves it
            // failed. Files written in earlier rounds stay.
            if (!out) {
                std::cerr << "formgen: cannot write " << prefix << suffix << '\n';
                return 1;
            }
        }
    } catch (const std::exception& e) {
        std::cerr << "formgen: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
