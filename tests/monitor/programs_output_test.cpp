// What `vesmo --programs` prints: the JSON object exactly, text escapes, and the rows as text.
#include "monitor/programs_output.h"

#include <gtest/gtest.h>

#include "monitor/command_line.h"

namespace monitor {
namespace {

// Byte counts over 2.0 seconds, followed by the totals that the rest is taken from. Received:
// 252500 - 250000 - 1000 = 1500 bytes; sent: 6000 - 5000 - 0 = 1000 bytes. The second row has no
// process ids, to show how an empty list is written.
programs::ProgramTable Table() {
    return programs::MakeProgramTable(
        {{{"firefox", "firefox", "alice"}, {1234}, 250000, 5000, 12},
         {{"ユーザー root", "", "root"}, {}, 1000, 0, 1}},
        2.0, {252500, 6000});
}

// Rates are bits per second: 250000 bytes * 8 / 2.0 s = 1e+06, and the rest's 1500 bytes give
// 6000.0. Key order, number form and the closing newline all count, as the whole text is compared.
TEST(ProgramsOutput, JsonAsScriptsReadIt) {
    EXPECT_EQ(ProgramsJson(Table()),
              "{\"seconds\":2.0,\"programs\":["
              "{\"name\":\"firefox\",\"user\":\"alice\",\"pids\":[1234],\"received_bps\":1e+06,"
              "\"sent_bps\":20000.0,\"connections\":12},"
              "{\"name\":\"ユーザー root\",\"user\":\"root\",\"pids\":[],\"received_bps\":4000.0,"
              "\"sent_bps\":0.0,\"connections\":1}],"
              "\"rest\":{\"received_bps\":6000.0,\"sent_bps\":4000.0}}\n");
}

TEST(ProgramsOutput, JsonStringsAndNumbers) {
    EXPECT_EQ(JsonString("a\"b\\c\nd\x01"), "\"a\\\"b\\\\c\\u000ad\\u0001\"");
    EXPECT_EQ(JsonString("日本語"), "\"日本語\"");
    EXPECT_EQ(JsonNumber(2.0), "2.0");
    EXPECT_EQ(JsonNumber(2.0013), "2.0013");
    EXPECT_EQ(JsonNumber(0.0), "0.0");
    // JSON has no infinity, so a division by zero must still give a number a parser accepts.
    EXPECT_EQ(JsonNumber(1.0 / 0.0), "0.0");
}

TEST(ProgramsOutput, TextWithTheWindowsNumberTexts) {
    const std::string text = ProgramsText(Table());
    EXPECT_NE(text.find("1.00 Mbps   20.0 kbps       12  alice     firefox (1234)\n"),
              std::string::npos)
        << text;
    // The 18 spaces fill the connections and user columns, which the rest has no values for, so
    // its name starts under the program names.
    EXPECT_NE(text.find("6.00 kbps   4.00 kbps   " + std::string(18, ' ') + "その他（UDP・QUIC・短い接続など）\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("UDP と QUIC"), std::string::npos);
}

// One command line and what parsing it must give. The seconds and json of a row count only when
// its command is kPrograms; in the other rows they are fillers.
struct ProgramsArgs {
    std::vector<std::string> argv;
    EarlyCommand command;
    double seconds;
    bool json;
};

TEST(ProgramsArguments, SecondsAndJsonAfterTheOption) {
    const ProgramsArgs cases[] = {
        {{"vesmo", "--programs"}, EarlyCommand::kPrograms, 2.0, false},
        {{"vesmo", "--programs", "--json"}, EarlyCommand::kPrograms, 2.0, true},
        {{"vesmo", "--programs", "--seconds", "5", "--json"}, EarlyCommand::kPrograms, 5.0, true},
        {{"vesmo", "--programs", "--json", "--seconds", "0.5"}, EarlyCommand::kPrograms, 0.5, true},
        {{"vesmo", "--from-launcher", "--programs"}, EarlyCommand::kPrograms, 2.0, false},
        {{"vesmo", "--programs", "--seconds"}, EarlyCommand::kBadArguments, 2.0, false},
        {{"vesmo", "--programs", "--seconds", "0"}, EarlyCommand::kBadArguments, 2.0, false},
        {{"vesmo", "--programs", "--seconds", "2x"}, EarlyCommand::kBadArguments, 2.0, false},
        {{"vesmo", "--programs", "--seconds", "nan"}, EarlyCommand::kBadArguments, 2.0, false},
        {{"vesmo", "--programs", "00-A0-C9-12-34-56"}, EarlyCommand::kBadArguments, 2.0, false},
        // Not first: an option the window does not take.
        {{"vesmo", "x", "--programs"}, EarlyCommand::kUnknownOption, 2.0, false},
    };
    for (const ProgramsArgs& c : cases) {
        const LaunchOptions options = ParseLaunchOptions(c.argv);
        EXPECT_EQ(options.command, c.command) << testing::PrintToString(c.argv);
        if (c.command == EarlyCommand::kPrograms) {
            EXPECT_DOUBLE_EQ(options.programs.seconds, c.seconds) << testing::PrintToString(c.argv);
            EXPECT_EQ(options.programs.json, c.json) << testing::PrintToString(c.argv);
        }
        // A refused command line must also carry a text that says why; its wording is left open.
        if (c.command == EarlyCommand::kBadArguments) {
            EXPECT_FALSE(options.error.empty());
        }
    }
}

}  // namespace
}  // namespace monitor
