/*
 * Titles the text-recognition radios and descriptions that the caller passes in, by the profile's
 * AI setting. A single pass sets direction, description texts and visibility, then titles and
 * icons; nothing is kept between calls, so it has to run again whenever the object, the detail or
 * the kind changes.
 */
#include "OcrMethodTitles.h"

#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/PopupFillers.h"
#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/TextFormatters.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "dazu/common/QVErrorDefine.h"

#include <QLabel>
#include <QRadioButton>

namespace qv::profiles {

namespace {
QString text(const char* key) {
    return localizedString(key);
}
QString switchAI(const char* name) {
    return qv::dazu::formatWithArguments(text("IDS_Title_SwitchAI"), {QString::fromUtf8(name)});
}
// A missing control model counts as 0, so it matches neither the AI-on test nor the document type
// test below.
qint64 val(const ControlPtr& c) {
    return c ? c->value : 0;
}
} // namespace

void applyOcrMethodTitles(const OcrMethodControls& c, const QVDisplayObject& object,
                          const QVDisplayModeDetail& m, qint64 kind) {
    if (!NSProfileMethods::shared().isShowAIControl()) return;
    const bool rtl = isArabicY();
    for (auto* r : {c.customOrAI, c.oneClick, c.custom})
        r->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    const QString switchTitle = QVProfileCommon::getSwitchTitle(object);
    const bool photo = val(m.DocType) == 4;
    QString icon;
    if (val(object.UseAISettings) == 1) {
        c.aiDesc->setHidden(photo);
        c.oneClickDesc->setText(text("IDS_TITLE_ONECLICKTEXTOCR_DESC"));
        c.aiDesc->setText(text("IDS_TITLE_AITEXTOCR_DESC"));
        icon = QStringLiteral("icn_qvc_smartblue");
    } else {
        // With kind 4 the visibility of the AI description is left untouched here, but only while
        // AI is off; the branch above sets it for every kind.
        if (kind != 4) c.aiDesc->setHidden(photo);
        c.custom->setEnabled(m.PDFSearchable && m.PDFSearchable->isEnable && val(m.PDFSearchable) == 1);
        const QString aiOff = text("IDS_TITLE_ONECLICKTEXTOCR_DESC_AIOFF");
        c.oneClickDesc->setText(text("IDS_TITLE_ONECLICKTEXTOCR_DESC") + '\n' + aiOff);
        c.aiDesc->setText(text("IDS_TITLE_AITEXTOCR_DESC") + '\n' + aiOff);
        icon = QStringLiteral("icn_qvc_gray");
    }
    const QImage image = namedImage(icon);
    if (!image.isNull()) {
        // Scaled to the same 16 by 12 that setIconSize asks for below, so the icon is not scaled
        // again when drawn.
        const QIcon mark(QPixmap::fromImage(image.scaled(16, 12)));
        c.customOrAI->setText(switchAI("Ruruvuza VO") + "  ");
        c.customOrAI->setIcon(mark);
        c.oneClick->setText(text("IDS_TITLE_ONECLICKTEXTOCR") + "  ");
        c.oneClick->setIcon(mark);
        c.custom->setText(switchTitle);
        c.custom->setIcon(QIcon());
    }
    for (auto* r : {c.customOrAI, c.oneClick})
        r->setIconSize(QSize(16, 12));
}

} // namespace qv::profiles
