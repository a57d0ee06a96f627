#pragma once
// The libraries of the earlier organizer, card and receipt products as the data converter finds
// them on disk, made from generated pages for tests: an organizer tree with a PDF, a three-page JPEG
// collection, its thumbnails and information lists, book documents with their page records and
// archived scan parameters; card images with the cards' JSON; receipt images with the receipts'
// JSON. Nothing here is of this suite's store: the tests send what was made to the converter's
// receiver and read the result.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

namespace qv::testing {

// One book document of the organizer: the document file and its page records.
struct EarlierBook {
    QString document;     // the PDF the organizer shows
    QString recordFolder; // <folder>/.organizerraw/<file name>
    QStringList records;  // the bookInfo_*.plist files, in page order
    int cropMode = 0;
    int pages = 0;
};

// One card of the card product: its JSON as the converter sends it and its images.
struct EarlierCard {
    QString json;
    QString face; // the face image file, empty when the card has none
    QString back; // the back image file, empty when the card has none or it is missing
};

// One receipt of the receipt product: its JSON and the JSON of each image record.
struct EarlierReceipt {
    QString json;
    QStringList imageJson;
    QStringList images; // the image files below the body folder, in page order
};

class EarlierLibrary {
public:
    // Makes the libraries below `root` (an empty folder); nullptr with a message when anything
    // cannot be made.
    static std::unique_ptr<EarlierLibrary> make(const QString& root, QString* error = nullptr);

    QString root;

    // The organizer's library: root/Organizer.
    QString organizer;
    QStringList folders;  // every folder of the tree below `organizer`, parents first
    QString pdf;          // Organizer/Docs/Plan A.pdf, one page, with thumbnail and information list
    QString collection;   // Organizer/Docs/Pages.qvjpgs, pages 1.jpg to 3.jpg
    QString pngInJpeg;    // Organizer/Docs/Mixed.qvjpgs: 1.jpg, then PNG data named 2.jpg, then 3.jpg
    QDateTime pdfUpdated; // the date the organizer recorded for `pdf`
    // Book documents of each crop-mode family: book correction split left to right (mode 3, two
    // pages of one sheet), right to left (mode 4) and a cut sheet (mode 5).
    std::vector<EarlierBook> books;

    // The card product's library: root/Cards (its Images and Files folders).
    QString cards;
    EarlierCard faceOnly, faceAndBack, missingBack;

    // The receipt product's library: root/Receipts (its qvrimg/body folder).
    QString receipts;
    EarlierReceipt threeJpegs, jpegAndT;

    // The archived scan parameters of one scan as the organizer stored them under
    // "Scanned Settings": the record's fields with the values given, every other field zero.
    static QByteArray scannedSettings(const QVariantMap& fields);
};

} // namespace qv::testing
