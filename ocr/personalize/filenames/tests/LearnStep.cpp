// A learning step as the proposer makes one: a rule is rewritten, a new one stored, the change
// committed. Arguments: folder id, path of the rule to rewrite, OCR result file of the new rule.
#include "PersonalizeTestSupport.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    using namespace PersonalizeTest;
    FileUtil& util = FileUtil::getInstance();
    const QString folder = QString::fromUtf8(argv[1]);
    if (!util.updateRule(MakeRule("Kept", "k0", 2), QString::fromUtf8(argv[2])).ok()) {
        util.rollback();
        return 3;
    }
    if (!util.saveRule(MakeRule("Fresh", "k1", 1), folder, QString::fromUtf8(argv[3])).ok()) {
        util.rollback();
        return 4;
    }
    util.commit();
    return 0;
}
