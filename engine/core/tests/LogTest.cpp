// Log lines carry text from outside (server ids, file bytes): what reaches the sinks and stderr
// is one readable line whatever that text holds.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"

namespace {

using engine::Log;
using engine::LogCapture;
using engine::SafeLogText;

// Each case pairs a raw text with the line expected from it. Valid readable UTF-8 stays as it is;
// control characters and broken bytes become escapes.
TEST(LogTest, ControlCharactersAndBrokenUtf8AreEscaped) {
    struct Case {
        std::string in, out;
    };
    // The length of 14 keeps the text after the embedded zero, where a plain literal would end. C0
    // AF and ED A0 80 are not valid UTF-8 and are escaped byte by byte, while C2 85 is a valid
    // control character and is shown as a code point.
    const Case cases[] = {
        {"pack Devevuz loaded", "pack Devevuz loaded"},
        {"id a\nerror: [Files] forged", "id a\\nerror: [Files] forged"},
        {"a\r\tb", "a\\r\\tb"},
        {std::string("nul\0bell\a del\x7f", 14), "nul\\x00bell\\x07 del\\x7F"},
        {"Boîte à rythmes 音", "Boîte à rythmes 音"},
        {"bytes \xff\xfe \xc3", "bytes \\xFF\\xFE \\xC3"},
        {"overlong \xc0\xaf surrogate \xed\xa0\x80", "overlong \\xC0\\xAF surrogate \\xED\\xA0\\x80"},
        {"c1 \xc2\x85 end", "c1 \\u{85} end"},
    };
    for (const Case& c : cases) EXPECT_EQ(SafeLogText(c.in), c.out) << c.in;
}

TEST(LogTest, LongLinesAreCutOnACharacterBoundary) {
    // One byte short of the limit, so the two bytes of é lie across it. The character is kept
    // whole, and only the 500 bytes after it count as cut.
    const std::string head(engine::kMaxLogLineBytes - 1, 'a');
    const std::string cut = SafeLogText(head + "é" + std::string(500, 'b'));
    EXPECT_EQ(cut, head + "é" + "\u2026 (500 bytes cut)");
    // A text of exactly the limit is left alone and gets no note.
    EXPECT_EQ(SafeLogText(std::string(engine::kMaxLogLineBytes, 'x')),
              std::string(engine::kMaxLogLineBytes, 'x'));
}

TEST(LogTest, SinksSeeTheSafeLine) {
    LogCapture log;
    Log::Warning("[Catalog] unknown pack id evil\nerror: [Launch] fake");
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "[Catalog] unknown pack id evil\\nerror: [Launch] fake");
}

// A line nobody hears is not put together; a sink hears every line, breadcrumbs included.
TEST(LogTest, ALineIsHeardWhenPrintedOrWhenASinkListens) {
    // With no sink listening, the print level alone decides.
    Log::SetPrintLevel(engine::LogSeverity::Error);
    EXPECT_FALSE(Log::Heard(engine::LogSeverity::Info));
    EXPECT_FALSE(Log::Heard(engine::LogSeverity::Breadcrumb));
    EXPECT_TRUE(Log::Heard(engine::LogSeverity::Error));
    {
        // Listens until the end of its scope, so even Debug is heard while the print level is
        // still Error.
        LogCapture log;
        for (auto severity : {engine::LogSeverity::Debug, engine::LogSeverity::Breadcrumb})
            EXPECT_TRUE(Log::Heard(severity));
        Log::Info("seen");
        EXPECT_TRUE(log.Contains("seen"));
    }
    EXPECT_FALSE(Log::Heard(engine::LogSeverity::Info));
    Log::SetPrintLevel(engine::LogSeverity::Info);
    EXPECT_TRUE(Log::Heard(engine::LogSeverity::Info));
}

}  // namespace
