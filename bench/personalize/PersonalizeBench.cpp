// Milliseconds of the file-name proposer for one new document over a folder of 50 learned rules,
// against loading the same 51 OCR result files (the document's and the 50 base pages) with the
// result reader alone; and of the Japanese analysis of 200 titles against a bare MeCab parse of the
// same titles with the same dictionaries. 15 repetitions, interleaved, medians.
//
//   personalize_bench
#include "Personalize/FileNameProposer.h"
#include "Personalize/FileUtil.h"
#include "Personalize/LocaleManager.h"

#include "OcrResultStore/OcrResultStore.h"
#include "RecognitionFeed/RecognitionFeed.h"
#include "qv/bench/Interleaved.h"
#include "qv/bench/PrivateHome.h"
#include "qv/tokenizer/Tokenizer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <mecab.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Personalize::DocumentInfo;

// Writes a page of `lines` (text, left, top, right, bottom) with the result-file library.
bool writePage(const std::string& path, const std::vector<std::pair<std::u32string, _OcrRect>>& lines) {
    // The records hold raw pointers into these buffers. When the outer vector grows it moves its
    // inner vectors, and a moved vector keeps its heap block, so pointers taken in earlier rounds
    // stay valid.
    std::vector<std::vector<wchar_t>> texts;
    std::vector<_OcrLineResults> records(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        texts.emplace_back(lines[i].first.begin(), lines[i].first.end());
        // The terminator goes in before data() is taken, as push_back may reallocate the buffer.
        texts.back().push_back(0);
        records[i] = {};
        records[i].rect = lines[i].second;
        records[i].text = texts.back().data();
    }
    // The block and the page only point at data owned by this function, so the save has to finish
    // before it returns.
    _OcrBlockResults block{};
    block.lineCount = int32_t(records.size());
    block.arrayLineResults = records.data();
    _OcrPageResults page{};
    page.resolution = 300;
    page.blockCount = 1;
    page.arrayBlockResults = &block;
    return SaveOCRResultFile(&page, path.c_str()) == 0;
}

std::u32string u32(const QString& s) {
    return s.toStdU32String();
}

// Writes a result file of 43 lines and describes the same page in the returned record. k goes into
// the id, and so into the file name: a repeated k in one folder would overwrite the earlier page.
DocumentInfo document(const QString& folder, int k, const QString& title) {
    DocumentInfo doc;
    doc.id = QString("bench%1").arg(k);
    doc.title = title;
    doc.dpi = 300;
    doc.language = 1;
    std::vector<std::pair<std::u32string, _OcrRect>> lines;
    lines.push_back({u32(QString("Vendor %1 Ltd").arg(k)), {100, 100, 900, 150}});
    lines.push_back({U"Invoice", {100, 300, 600, 380}});
    // Rows are 40 high and start 60 apart: i = 0 spans 500 to 540 and i = 39 spans 2840 to 2880,
    // so none overlap each other or the title, which ends at 380.
    for (int i = 0; i < 40; ++i)
        lines.push_back({u32(QString("Item %1 of order %2 quantity %3").arg(i).arg(k).arg(i * 3)),
                         {100, 500 + 60 * i, 1800, 540 + 60 * i}});
    lines.push_back({u32("Date: 2021-03-04"), {1500, 200, 2200, 240}});
    const std::string path = (folder + "/" + doc.id + ".ocr").toStdString();
    writePage(path, lines);
    doc.ocrBinaryFilePath = QString::fromStdString(path);
    // The box order here is top, bottom, left, right, unlike the lines above: the date line {1500,
    // 200, 2200, 240} becomes {200, 240, 1500, 2200}. The title's box is reordered the same way.
    doc.extractedDates = {{2021, 3, 4, {200, 240, 1500, 2200}, 5}};
    doc.extractedTitles = {{"Invoice", {300, 380, 100, 600}, 9}};
    return doc;
}

} // namespace

int main() {
    // The process id keeps the folders of simultaneous runs apart.
    const QString root =
        QDir::tempPath() + "/personalize-bench-" + QString::number(QCoreApplication::applicationPid());
    qv::bench::setPrivateHome(root);
    const QString pages = root + "/pages";
    QDir().mkpath(pages);

    // 50 rules: each example's title holds a fixed word of its own (not on its page), so no two rules merge.
    Personalize::FileNameProposer proposer("bench-folder");
    for (int k = 0; k < 50; ++k)
        proposer.analyze(document(pages, k, QString("lot%1_Invoice_2021-03-04").arg(k)));
    const auto rules = Personalize::FileUtil::getInstance().getRules("bench-folder");
    // A count below 50 would mean that some examples did not end as rules of their own, and -1
    // that the lookup failed.
    std::printf("rules in the folder: %lld\n", rules.ok() ? (long long)rules->size() : -1LL);
    // 99 lies outside the learned 0 to 49, so this page replaces none of the base pages.
    const DocumentInfo fresh = document(pages, 99, "Scan");
    QStringList files = {fresh.ocrBinaryFilePath};
    for (const auto& r : *rules)
        files << *Personalize::FileUtil::getInstance().getOcrBinaryFilePath(r.rule.baseDocumentId);

    // Both sides of each comparison add their result sizes here, and the sum is printed at the
    // end, so the compiler cannot drop the timed work as unused.
    size_t sink = 0;
    qv::bench::compareInterleaved(
        "proposal over 50 rules", 15, [&] { sink += proposer.getProposedFileNames(fresh)->size(); },
        [&] {
            for (const QString& f : files)
                sink += RecognitionFeed::loadOcrResultFileWrapper(f)->size();
        },
        "proposer", "51 OCR files read");

    // Japanese titles, analysed and bare-parsed with the same dictionaries.
    auto analyzer = Personalize::LocaleManager::getInstance(8);
    if (!analyzer) {
        std::printf("no Japanese analyzer\n");
        return 1;
    }
    const QStringList vendors = {"山田商事", "鈴木工業", "田中製作所", "佐藤物産", "高橋電機"};
    const QStringList kinds = {"御請求書", "御見積書", "納品書", "領収書", "契約書"};
    std::vector<QString> titles;
    // For i = 7 this gives vendor 2, kind 1 and the date 2, 8, 8: 株式会社田中製作所_御見積書_令和2年8月8日. The
    // cycles of 25 name pairs, 12 months and 28 days first coincide after 2100 titles, so all 200
    // differ.
    for (int i = 0; i < 200; ++i)
        titles.push_back(QString("株式会社%1_%2_令和%3年%4月%5日")
                             .arg(vendors[i % 5], kinds[(i / 5) % 5])
                             .arg(1 + i % 6)
                             .arg(1 + i % 12)
                             .arg(1 + i % 28));
    // The empty resource file keeps the machine's own MeCab settings out of the parse.
    std::string dic = "-d " + qv::tokenizer::TokenizerManager::systemDictionaryDir() + " -r /dev/null";
    // MeCab cannot create a tagger when a dictionary it is given is absent, so the user dictionary
    // is named only if it exists.
    if (QFile::exists(QString::fromStdString(qv::tokenizer::TokenizerManager::userDictionaryPath())))
        dic += " -u " + qv::tokenizer::TokenizerManager::userDictionaryPath();
    std::unique_ptr<MeCab::Tagger> tagger(MeCab::createTagger(dic.c_str()));
    std::vector<std::string> utf8;
    // Converted ahead of the clock, so that the bare parse is not charged for the change to UTF-8.
    for (const QString& t : titles)
        utf8.push_back(t.toStdString());
    qv::bench::compareInterleaved(
        "Japanese analysis of 200 titles", 15,
        [&] {
            for (const QString& t : titles)
                sink += (*analyzer)->getMeanTokens(t)->size();
        },
        [&] {
            // parse returns a buffer that the tagger owns and reuses at the next call; the string
            // takes its own copy.
            for (const std::string& t : utf8)
                sink += std::string(tagger->parse(t.c_str())).size();
        },
        "analyzer", "bare MeCab parse");
    std::printf("(checksum %zu)\n", sink);
    QDir(root).removeRecursively();
    return 0;
}
