// The registration file's sheet entries of one PDF: each page's raw image and thumbnail filed under
// its own sheet and side, with its page number in the PDF.
#include "DBRegistPlist.h"

#include <gtest/gtest.h>

using namespace qvh;

namespace {

QvhPageInfo side(const QString& name) {
    QvhPageInfo s;
    s.rawImagePath = "/work/raw/" + name + ".jpg";
    s.cropImagePath = "/work/crop/" + name + ".pdf";
    s.previewImagePath = "/work/preview/" + name + ".jpg";
    return s;
}

// One sheet's entry as "sheet:front-page/back-page" (0: no such side), its raw images' names
// checked against the sides.
QString entryOf(const QVariantMap& e) {
    const auto page = [&](const char* suffix) {
        const QString raw = e.value(QStringLiteral("RawImgPath") + suffix).toString();
        if (raw.isEmpty()) return QStringLiteral("0");
        return QStringLiteral("%1=%2")
            .arg(e.value(QStringLiteral("PageNum") + suffix).toInt())
            .arg(raw.section('/', -1));
    };
    return QStringLiteral("%1:%2/%3").arg(e.value("RawSheetNum").toInt()).arg(page("Front"), page("Back"));
}

} // namespace

// Sheets added in order, the faces and backs that are not blank: a sheet whose front is blank keeps
// its back under its own number, never in the place of the sheet before's back.
TEST(DBRegistItem, EverySideIsFiledUnderItsOwnSheet) {
    struct Sheet {
        bool front, back;
    };
    const std::vector<Sheet> sheets{{true, true}, {true, false}, {false, true}, {true, true}, {false, true}};
    DBRegistItem item("0");
    int pages = 0;
    for (size_t i = 0; i < sheets.size(); ++i) {
        const int sheet = int(i) + 1;
        QvhImagePageObject page;
        page.pageInfoFace = side(QStringLiteral("%1-1").arg(sheet));
        page.pageInfoBack = side(QStringLiteral("%1-2").arg(sheet));
        if (sheets[i].front) item.addPDFSide(page, 0, 1, ++pages, sheet);
        if (sheets[i].back) item.addPDFSide(page, 0, 2, ++pages, sheet);
    }
    QStringList raws, thumbs;
    for (const QVariant& e : item.arrRawData)
        raws << entryOf(e.toMap());
    for (const QVariant& t : item.arrThumbnail) {
        const QVariantMap m = t.toMap();
        thumbs << QStringLiteral("%1/%2").arg(m.value("ThumbnailImgPathFront").toString().section('/', -1),
                                              m.value("ThumbnailImgPathBack").toString().section('/', -1));
    }
    EXPECT_EQ(raws.join(' ').toStdString(),
              "1:1=1-1.jpg/2=1-2.jpg 2:3=2-1.jpg/0 3:0/4=3-2.jpg 4:5=4-1.jpg/6=4-2.jpg 5:0/7=5-2.jpg");
    EXPECT_EQ(thumbs.join(' ').toStdString(), "1-1.jpg/1-2.jpg 2-1.jpg/ /3-2.jpg 4-1.jpg/4-2.jpg /5-2.jpg");
}
