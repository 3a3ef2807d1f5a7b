/*
 * Checks how pack and catalogue documents turn into the objects the app uses, and which documents
 * are turned away. PackData and Events make small valid documents that each test alters. There are
 * two stages: Parse reads text and refuses wrong types and numbers out of range by returning
 * nothing, while SamplePackManager::Build takes a parsed document and throws when its content
 * breaks a pack's rules. The tests keep the stages apart, so a case meant for Build must first get
 * through Parse. Titles and difficulty names need the language file, which the fixture loads
 * before each test and resets after it.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/testing/EngineTest.h"
#include "foundation/base/testing/FakeDeviceManager.h"
#include "pad/content/CatalogFormats.h"
#include "pad/content/SamplePackManager.h"
#include "shell/i18n/LocalizationManager.h"

namespace {

using namespace StompwellScripts;
using namespace StompwellScripts::Content::Data;
using nlohmann::json;

// Pack data with n samples (deck A first), each named s<i>, and the given lessons.
json PackData(int n, json lessons, const std::string& id = "Pack") {
    // Position equals index, so with n = 24 the samples s0 to s11 are deck A and s12 to s23 deck
    // B. Groups follow i % 3: s0, s3 and s6 are Drums, s1 and s2 Bass. Each lasts 1.5.
    json samples = json::array();
    for (int i = 0; i < n; ++i)
        samples.push_back({{"Group", i % 3 == 0 ? "Drums" : "Bass"},
                           {"FileName", "s" + std::to_string(i)},
                           {"Duration", 1.5},
                           {"Position", i},
                           {"InterruptGroup", false}});
    return {{"SamplePackId", id}, {"Lessons", lessons}, {"Samples", samples}};
}

// Makes one lesson from pairs of time and note names. The events keep the order given, and an
// empty list of notes is passed on as it is.
json Events(std::vector<std::pair<float, std::vector<std::string>>> events) {
    json out = json::array();
    for (auto& [t, notes] : events) out.push_back({{"NotesId", notes}, {"Time", t}});
    return {{"Events", out}};
}

class PackDataTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        i18n::LocalizationManager::LoadLanguageFile(i18n::LocalizationManager::Language::English, false);
    }
    void TearDown() override { i18n::LocalizationManager::Reset(); }
    // The document goes through text and the real parser, so the tests see the same reading of
    // numbers and keys as the app does.
    SamplePackManager::SamplePackData Build(const json& doc) {
        auto parsed = Raw::SamplePackDataRaw::Parse(doc.dump());
        EXPECT_TRUE(parsed);
        return SamplePackManager::Build(*parsed, "Pack");
    }
};

TEST_F(PackDataTest, LessonsGetDeckSwitchesAtTheMidpointAndTheirDurations) {
    // s0 (deck A, drums), s13 (deck B), s14 (deck B), s4 (deck A).
    auto data = Build(
        PackData(24, {Events({{1.0f, {"s0"}}, {3.0f, {"s13", "s0"}}, {4.0f, {"s14"}}, {4.5f, {"s0", "s13"}}}),
                      Events({{0.5f, {"s13"}}, {1.0f, {"s14"}}}), Events({{2.0f, {"s4"}}})}));
    ASSERT_EQ(data.Lessons.size(), 3u);
    const auto& first = *data.Lessons[0];
    // Flattened to time and whether it is a deck step, so that one comparison covers the order,
    // the times and the kinds.
    std::vector<std::pair<float, bool>> steps;
    for (const auto& s : first.LessonSteps) steps.emplace_back(s->GetTime(), Lessons::IsDeckStep(*s));
    // Traced: s0 at 1.0 is on deck A, and the event at 3.0 lists s13 of deck B first, so a switch
    // comes at (1.0 + 3.0) / 2 = 2.0. s14 at 4.0 is on deck B as well and needs none. The event at
    // 4.5 lists s0 first, so the switch back comes at (4.0 + 4.5) / 2 = 4.25.
    EXPECT_EQ(steps,
              (std::vector<std::pair<float, bool>>{
                  {1.0f, false}, {2.0f, true}, {3.0f, false}, {4.0f, false}, {4.25f, true}, {4.5f, false}}));
    EXPECT_EQ(dynamic_cast<const Lessons::LessonStepDeck&>(*first.LessonSteps[1]).GetDeck(),
              Deck::Deck::DeckB);
    EXPECT_FLOAT_EQ(first.Duration, 6.0f) << "the largest end: 4.5 + 1.5";
    std::vector<std::string> active;
    for (auto* s : first.ActiveSamples) active.push_back(s->FileName());
    EXPECT_EQ(active, (std::vector<std::string>{"s0", "s13", "s14"})) << "first use order, once each";
    // The id is the pack's id followed by the lesson's number, counted from 1: index 0 gives
    // "Pack1".
    EXPECT_EQ(first.Id, "Pack1");
    EXPECT_EQ(first.ActiveSamples[0], data.Samples[0].get()) << "steps refer to the pack's own samples";

    const auto& second = *data.Lessons[1];
    EXPECT_EQ(second.LessonSteps.size(), 2u) << "no switch before the first event, even on deck B";
    // Only the number is looked for, as the rest of the title is up to the language file. Index 2
    // must show as 3.
    EXPECT_NE(data.Lessons[2]->Title.find('3'), std::string::npos) << data.Lessons[2]->Title;
    EXPECT_EQ(data.Samples[13]->FullPath(), folders.data() + "/sample_packs/Pack/Samples/s13.opus");
}

// Each case copies the good document and breaks one thing in it. The parse has to succeed, so that
// the exception is known to come from the rule in Build and not from the reader.
TEST_F(PackDataTest, UnusableDataIsRefused) {
    json good = PackData(12, {Events({{1.0f, {"s0"}}})});
    struct Case {
        const char* name;
        std::function<void(json&)> damage;
    };
    const Case cases[] = {
        {"duplicate file name", [](json& d) { d["Samples"][1]["FileName"] = "s0"; }},
        {"a built-in sound id", [](json& d) { d["Samples"][1]["FileName"] = "WrongPad"; }},
        {"a path in a name", [](json& d) { d["Samples"][1]["FileName"] = "a/b"; }},
        {"unknown group", [](json& d) { d["Samples"][1]["Group"] = "drums"; }},
        {"13 samples",
         [](json& d) {
             // The copied sample gets a new name and the free position 12, so the count of 13 is
             // the only rule it can break.
             d["Samples"].push_back(d["Samples"][0]);
             d["Samples"][12]["FileName"] = "x";
             d["Samples"][12]["Position"] = 12;
         }},
        {"repeated position", [](json& d) { d["Samples"][1]["Position"] = 0; }},
        {"unknown note", [](json& d) { d["Lessons"][0]["Events"][0]["NotesId"][0] = "nope"; }},
        {"empty lesson", [](json& d) { d["Lessons"][0]["Events"] = json::array(); }},
        {"event without notes", [](json& d) { d["Lessons"][0]["Events"][0]["NotesId"] = json::array(); }},
    };
    for (const auto& c : cases) {
        json doc = good;
        c.damage(doc);
        auto parsed = Raw::SamplePackDataRaw::Parse(doc.dump());
        ASSERT_TRUE(parsed) << c.name;
        EXPECT_THROW(SamplePackManager::Build(*parsed, "Pack"), std::exception) << c.name;
    }
    json deckBFirst = PackData(24, {Events({{1.0f, {"s0"}}})});
    // The list now opens with s23 at position 23 and ends with s0 at position 0. Names and
    // positions are still distinct and 24 in number, which leaves the deck order as the one fault.
    std::swap(deckBFirst["Samples"][0], deckBFirst["Samples"][23]);
    EXPECT_THROW(SamplePackManager::Build(*Raw::SamplePackDataRaw::Parse(deckBFirst.dump()), "Pack"),
                 std::exception);
    // These two fail in Parse already: one has a number where the samples should be a list, the
    // other is not JSON.
    EXPECT_FALSE(Raw::SamplePackDataRaw::Parse("{\"Samples\": 3}"));
    EXPECT_FALSE(Raw::SamplePackDataRaw::Parse("not json"));
    // The unaltered document must build, or the cases above might be throwing for a reason they
    // all share.
    EXPECT_NO_THROW(Build(good));
}

// A number cut or made infinite to fit its member would read as another value, and a stored
// catalogue would read back different.
TEST_F(PackDataTest, NumbersTheirMembersCannotHoldRefuseTheDocument) {
    // Ends after a comma inside the pack object; each case adds its own keys and closes the
    // brackets.
    const std::string pack = R"({"SamplePacks":[{"Id":"P",)";
    // Each refused number is one that a plain conversion would change. 1e39 and -3.5e38 lie beyond
    // a float's limit of about 3.4028e38. In 32 bits 4294967297 would wrap to 1, -4294967296 to 0
    // and 18446744073709551615 to -1. The last case sits at both int limits and just inside the
    // float one, so it must be accepted.
    const std::pair<std::string, bool> catalogues[] = {
        {pack + R"("PreviewDuration":1e39}]})", false},
        {pack + R"("PreviewDuration":-3.5e38}]})", false},
        {pack + R"("LessonCount":4294967297}]})", false},
        {pack + R"("Difficulty":-4294967296}]})", false},
        {pack + R"("Difficulty":18446744073709551615}]})", false},
        {pack + R"("PreviewDuration":3.4e38,"LessonCount":2147483647,"Difficulty":-2147483648}]})", true},
    };
    for (const auto& [text, accepted] : catalogues) {
        std::string error;
        EXPECT_EQ(Raw::CatalogConfigRaw::Parse(text, &error).has_value(), accepted) << text;
        if (!accepted) EXPECT_NE(error.find("is out of range"), std::string::npos) << error;
    }
    json position = PackData(12, {Events({{1.0f, {"s0"}}})});
    // Sample 0 already has position 0, so a wrapped value would give a valid pack and the bad
    // number would pass unseen.
    position["Samples"][0]["Position"] = 4294967296;  // once read as position 0
    json time = PackData(12, {Events({{1.0f, {"s0"}}})});
    time["Lessons"][0]["Events"][0]["Time"] = 1e39;
    for (const json& doc : {position, time})
        EXPECT_FALSE(Raw::SamplePackDataRaw::Parse(doc.dump())) << doc.dump();
}

TEST_F(PackDataTest, CatalogueReadsTheSameWithOrWithoutUnusedKeys) {
    // Left without its closing brace, so each document below can either close the pack at once or
    // add more keys first.
    const std::string base = R"({"Id":"P","Title":"T","Artist":"A","Difficulty":1,"Free":true,"LessonCount":2,
        "DataId":"d","PreviewId":"p","PreviewDuration":9.5,"AudioOpusId":"o",
        "ImagesRaw":{"BannerPhoneId":"bp","BannerTabletId":"bt","Small1x":"s1","Small2x":"s2","Small3x":"s3",
                     "Medium1x":"m1","Medium2x":"m2","Medium3x":"m3","Large1x":"l1","Large2x":"l2","Large3x":"l3"})";
    auto plain =
        Raw::CatalogConfigRaw::Parse(R"({"Version":"v","SamplePacks":[)" + base + R"(}],"Categories":[]})");
    auto extra = Raw::CatalogConfigRaw::Parse(
        R"({"Version":"v","SamplePacks":[)" + base +
        R"(,"Embedded":true,"AudioMp3Id":"m","Unknown":[1]}],"Categories":[{"Id":"catalog_category_new","OrderedPackIds":["P"]}]})");
    ASSERT_TRUE(plain && extra);
    auto a = plain->SamplePacks[0].ToSamplePack();
    auto b = extra->SamplePacks[0].ToSamplePack();
    EXPECT_EQ(a->SamplesId, "o");
    EXPECT_EQ(b->SamplesId, "o");
    EXPECT_EQ(a->Images.get(), plain->SamplePacks[0].ImagesRaw.get()) << "the images record is shared";
    EXPECT_EQ(b->Difficulty, SamplePackDifficulty::Medium);
    auto category = extra->Categories[0].ToCategory();
    EXPECT_EQ(category.OrderedPackIds.get(), extra->Categories[0].OrderedPackIds.get());

    // Stored and read back the same.
    auto again = Raw::CatalogConfigRaw::Parse(extra->ToJson());
    ASSERT_TRUE(again);
    // Output is compared with output, not with the source text, so spacing, key order and unused
    // keys in the source play no part.
    EXPECT_EQ(again->ToJson(), extra->ToJson());

    Orvix::Kit::BaseKit::Devices::testing::FakeDeviceManager device;
    struct CoverCase {
        Orvix::Kit::BaseKit::ScreenQuality quality;
        const char* small;
        const char* large;
    };
    // The quality picks the scale: Good takes 3x, Average 2x and Poor 1x. The loop ends on Poor,
    // and the CoverIdFor check further down counts on that when it expects "l1".
    for (auto c : {CoverCase{Orvix::Kit::BaseKit::ScreenQuality::Good, "s3", "l3"},
                   CoverCase{Orvix::Kit::BaseKit::ScreenQuality::Average, "s2", "l2"},
                   CoverCase{Orvix::Kit::BaseKit::ScreenQuality::Poor, "s1", "l1"}}) {
        device.quality = c.quality;
        EXPECT_EQ(a->GetCoverId(CoverSize::Small, device), c.small);
        EXPECT_EQ(a->GetCoverId(CoverSize::Large, device), c.large);
    }
    // A size outside the known ones throws, where returning some cover's id would hide the
    // mistake.
    EXPECT_THROW(a->GetCoverId(static_cast<CoverSize>(5), device), engine::ArgumentOutOfRangeException);
    // A screen takes the device's pick, or the 2x cover (the 1x one when there is no 2x) with no device.
    EXPECT_EQ(a->CoverIdFor(CoverSize::Large, &device), "l1");
    EXPECT_EQ(a->CoverIdFor(CoverSize::Medium, nullptr), "m2");
    // A copy of the record, because the pack shares its images with the parsed catalogue and
    // clearing a field in place would change both.
    auto images = std::make_shared<SamplePackImages>(*a->Images);
    images->Small2x.clear();
    SamplePack only1x(*a);
    only1x.Images = images;
    EXPECT_EQ(only1x.CoverIdFor(CoverSize::Small, nullptr), "s1");
    // A pack without an images record gives an empty id, even when there is a device to choose
    // for.
    only1x.Images = nullptr;
    EXPECT_EQ(only1x.CoverIdFor(CoverSize::Small, &device), "");
    EXPECT_EQ(a->GetBannerId(device), "bp");
    // The banner depends on the screen's ratio and not its quality: 4:3 takes the tablet picture,
    // while the ratio the fake starts with took the phone one.
    device.ratio = Orvix::Kit::BaseKit::ScreenRatio::ratio_4_3;
    EXPECT_EQ(a->GetBannerId(device), "bt");
    EXPECT_EQ(a->GetTranslatedDifficulty(), "MEDIUM");
}

// Some faults are contained in their pack. Of three packs the one with a path as its id is dropped
// and two remain; difficulty 7 is logged and read as 0. Null categories do not spoil the document.
TEST_F(PackDataTest, BadPacksAreDroppedAndBadDifficultiesCountAsEasy) {
    auto c = Raw::CatalogConfigRaw::Parse(
        R"({"SamplePacks":[{"Id":"../evil"},{"Id":"Good","Difficulty":7},{"Id":"Fine"}],"Categories":null})");
    ASSERT_TRUE(c);
    ASSERT_EQ(c->SamplePacks.size(), 2u);
    EXPECT_EQ(c->SamplePacks[0].Id, "Good");
    EXPECT_EQ(c->SamplePacks[0].Difficulty, 0);
    EXPECT_TRUE(log.ContainsError("unsafe id"));
    EXPECT_TRUE(log.ContainsError("unknown difficulty 7"));
    std::string error;
    // An id of the wrong type is another matter: the whole catalogue is refused, and the error
    // names the key.
    EXPECT_FALSE(Raw::CatalogConfigRaw::Parse(R"({"SamplePacks":[{"Id":3}]})", &error));
    EXPECT_NE(error.find("Id"), std::string::npos);
}

}  // namespace
