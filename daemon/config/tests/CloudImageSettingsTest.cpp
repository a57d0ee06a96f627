/*
 * Checks the translation between a local scan profile and the settings map exchanged with the
 * cloud service. Single values are converted by correctDifference, which is tested alone with a
 * table of pairs. The round trip then builds the outgoing map from a profile, edits a few answers
 * as the service might, and merges them back with the same profile as the base. Icon choice by
 * service name and by number is covered at the end.
 */
#include "ConfigTestSupport.h"

using namespace qv::config;
using namespace qv::config::testing;

namespace {

class CloudSettings : public StoreTest {};

TEST(CloudConversions, BothDirections) {
    // `toCloud` picks the direction. Conversion 24 sends 4 as 1 and reads 1 back as 4, but the
    // directions need not mirror each other: conversion 77 sends 1008 as 9 and answers 0 for the
    // same number the other way.
    struct Case {
        int conversion;
        qint64 value;
        bool toCloud;
        int expected;
    } cases[] = {
        {24, 4, true, 1},     {24, 1, false, 4},  {24, 0, false, 5},    {29, 5, true, 0},
        {29, 3, true, 3},     {29, 0, false, 5},  {26, 4, true, 2},     {26, 2, false, 4},
        {27, 2, true, 0},     {27, 0, false, 2},  {53, 1, true, 0},     {53, 2, true, 1},
        {53, 7, false, 2},    {60, 3, true, 5},   {61, 1008, true, 11}, {77, 1008, true, 9},
        {61, 8, false, 1015}, {61, 17, false, 0}, {77, 1008, false, 0}, {99, 1, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVMonitorConfigController::correctDifference(c.conversion, c.value, c.toCloud), c.expected)
            << c.conversion << " " << c.value << " " << c.toCloud;
}

TEST_F(CloudSettings, ProfileToCloudAndBack) {
    QVMonitorConfigController* s = store();
    // The service name equals the profile's "ExternalService" and is marked authorized, which is
    // what makes "external_service_authenticated" true further down.
    s->cloudServices = [] {
        return QVariantList{
            QVariantMap{{"name", "Dropbox"}, {"external_service_type", 2}, {"authorized", 1}}};
    };
    const QVariantMap card{
        {"DocType", 2},
        {"QTbl", 4},
        {"Resolutions", 5},
        {"TypFNUseItem", QVariantMap{{"BusinessCard", QVariantMap{{"Company", 1}, {"Name", 2}}}}}};
    // The one value 1008 feeds two outgoing fields, "ocr_lang" as 11 and "ocr_country" as 9.
    const QVariantMap receipt{{"DocType", 3}, {"PaperLagOcr", 1008}};
    const QVariantMap profile{{"ProfileID", "CP"},
                              {"DocType", 2},
                              {"Continue Scan", 3},
                              {"QCloudConfig", QVariantMap{{"ExternalService", "Dropbox"},
                                                           {"FolderID", ""},
                                                           {"FolderPath", "/Scans"},
                                                           {"TransferFileType", 1}}},
                              {"Configs", QVariantList{card, receipt, QVariantMap{{"DocType", 7}}}}};
    const QVariantMap sent = s->createCloudImgSettings(profile);
    // A "Continue Scan" of 3 has no outgoing form, so the key is left out; an answer of "manual"
    // comes back as 2.
    EXPECT_FALSE(sent.contains("feed"));
    const QVariantMap c = sent.value("card").toMap();
    EXPECT_EQ(c.value("quality").toInt(), 1);
    EXPECT_EQ(c.value("resolution").toInt(), 0);
    // One digit per chosen item in the order of its position: Company at 1 gives 3 and Name at 2
    // gives 5.
    EXPECT_EQ(c.value("filename_extract_rule"), "35");
    EXPECT_EQ(c.value("external_service"), "Dropbox");
    EXPECT_EQ(c.value("folder_id"), "");
    EXPECT_EQ(c.value("folder_path"), "/Scans");
    EXPECT_EQ(c.value("transfer_file_type").toInt(), 0);
    EXPECT_TRUE(c.value("external_service_authenticated").toBool());
    // The destination went into the card section, whose DocType 2 equals the profile's own; the
    // receipt section names no service.
    const QVariantMap r = sent.value("receipt").toMap();
    EXPECT_EQ(r.value("ocr_lang").toInt(), 11);
    EXPECT_EQ(r.value("ocr_country").toInt(), 9);
    EXPECT_EQ(r.value("external_service"), "none");
    EXPECT_EQ(r.value("filename_extract_rule"), "");
    EXPECT_EQ(sent.size(), 7); // no section for type 7

    // Starting from the sent map means that values left unedited, such as the resolution, must
    // survive the round trip.
    QVariantMap answer = sent;
    QVariantMap cardAnswer = c;
    cardAnswer.insert("quality", 0);
    // The "x" stands for no item but still uses up a place: 5 is Name at position 1 and 3 is
    // Company at position 3, so the format reads "Name_Company".
    cardAnswer.insert("filename_extract_rule", "5x3");
    answer.insert("card", cardAnswer);
    answer.insert("feed", "manual");
    const QVariantMap back = s->convertImageProcessingSettingResponse(answer, profile);
    EXPECT_EQ(back.value("Continue Scan").toInt(), 2);
    const QVariantList configs = back.value("Configs").toList();
    // Three configurations went in; the one with DocType 7 has no section in the answer and is not
    // carried over.
    ASSERT_EQ(configs.size(), 2);
    const QVariantMap backCard = configs.at(0).toMap();
    EXPECT_EQ(backCard.value("QTbl").toInt(), 5);
    EXPECT_EQ(backCard.value("Resolutions").toInt(), 5);
    EXPECT_EQ(backCard.value("TypFNCustomFormat"), "Name_Company");
    EXPECT_EQ(backCard.value("TypFNUseItem").toMap().value("BusinessCard").toMap().value("Company").toInt(),
              3);
    // The two receipt-language tables are not inverses: 11 comes back as 1010.
    EXPECT_EQ(configs.at(1).toMap().value("PaperLagOcr").toInt(), 1010);
    EXPECT_EQ(back.value("QCloudConfig").toMap().value("TransferFileType").toInt(), 0);

    EXPECT_EQ(QVMonitorConfigController::getCPProfileIcon("Dropbox"), "069");
    EXPECT_EQ(QVMonitorConfigController::getCPProfileIcon("Somewhere"), "021");
    EXPECT_EQ(QVMonitorConfigController::getLPProfileIcon(410), "035");
    EXPECT_EQ(QVMonitorConfigController::getLPProfileIcon(1), "001");
}

} // namespace
