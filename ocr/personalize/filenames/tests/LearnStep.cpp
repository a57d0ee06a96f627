// A learning process as the registration engine runs one: two renamed documents learned in a row, the
// first merging into a rule the folder has, the second giving a new rule with its OCR copy.
// Arguments: folder id, OCR result file of the first document, of the second.
#include "PersonalizeTestSupport.h"

#include "Personalize/FileNameProposer.h"

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    using namespace PersonalizeTest;
    Personalize::FileNameProposer proposer(QString::fromUtf8(argv[1]));
    for (int which = 0; which < 2; ++which) {
        if (!proposer.analyzeFileName(LearnStepDocument(which, QString::fromUtf8(argv[2 + which]))).ok())
            return 3 + which;
    }
    return 0;
}
