#pragma once

// The page viewer's message boxes, each application-modal through the suite's alert presenter:
// an information box with up to three buttons, a confirmation with buttons chosen by code, the
// numbered error box and the question asked when a listed file changed on disk.

#include <QString>
#include <QVariantList>

namespace qv::pageviewer {

class QVPMMessage {
public:
    // 1 for the default button, 0 for the alternate, -1 for the other (no other button without a
    // title). A key without a text shows error 3 instead.
    static int ShowQVPMInfoMessage(const QString& key, int defaultButton, int alternateButton,
                                   const QString& otherButton, const QVariantList& arguments = {});
    // 1, 0 or -1 for the first, second or third button; a code above 4 leaves that button out. The
    // button titled like `defaultButton` is the one Return presses.
    static int showQVPMConfirmMessage(const QString& key, int defaultButton, int firstButton,
                                      int secondButton, int thirdButton, const QVariantList& arguments = {});
    // Error n's text with one OK button; the title defaults to the viewer's error title.
    static void ShowQVPMErrorMessage(const QString& title, int errorId, const QVariantList& arguments = {});
    // 1000 Yes, 1001 Cancel, 1002 No.
    static int ShowQVPMFileChangeMessage();
};

} // namespace qv::pageviewer
