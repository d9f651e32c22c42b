/*
 * Feeds chunks of text to EventStreamParser and compares the frames it returns, written in a short
 * text form. The parser keeps unfinished lines and events between calls, so a case can cut its
 * body in the middle of a word or a character. The tests after the table set small limits and
 * check that passing one ends parsing for good and leaves a message in overflow().
 */
#include "sse/event_stream_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvanta::sse {
namespace {

// A frame as text: "type|data", or "ping" for a comment.
std::vector<std::string> parse(const std::vector<std::string>& chunks, StreamLimits limits = {}) {
  // One parser takes all chunks of a call, so what one chunk leaves unfinished is completed by the
  // next.
  EventStreamParser parser(limits);
  std::vector<std::string> frames;
  for (const std::string& chunk : chunks)
    for (const StreamFrame& frame : parser.feed(chunk))
      frames.push_back(frame.isComment ? "ping" : frame.type + "|" + frame.data);
  return frames;
}

struct Case {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  std::vector<std::string> chunks;
  std::vector<std::string> frames;
};

class ParserCases : public ::testing::TestWithParam<Case> {};

TEST_P(ParserCases, GivesTheFramesOfTheBody) {
  EXPECT_EQ(parse(GetParam().chunks), GetParam().frames);
}

// The text before the bar is the event type, empty when the body gave none. Two rules differ from
// a browser's EventSource: an event with a type but no data still gives a frame, and a lone
// carriage return stays in the data instead of ending the line.
INSTANTIATE_TEST_SUITE_P(
    EventStreamParser, ParserCases,
    ::testing::Values(
        Case{"TwoDataLinesJoinWithALineFeed", {"data: a\ndata: b\n\n"}, {"|a\nb"}},
        Case{"AnEventWithoutDataIsStillDispatched", {"event: state\n\n"}, {"state|"}},
        Case{"AnEmptyDataLineDispatchesEmptyData", {"data:\n\n"}, {"|"}},
        Case{"TwoEmptyLinesGiveNothing", {"\n\n"}, {}},
        Case{"ACommentIsAPingAndLeavesTheEventBeingBuilt",
             {"event: mail\n: keep-alive\ndata: x\n\n"},
             {"ping", "mail|x"}},
        Case{"NoSpaceAfterTheColonKeepsTheWholeValue", {"data:abc\n\n"}, {"|abc"}},
        Case{"OnlyOneLeadingSpaceIsDropped", {"data:  two\n\n"}, {"| two"}},
        Case{"TheBareFieldNameAppendsAnEmptyLine", {"data\ndata: x\n\n"}, {"|\nx"}},
        Case{"CarriageReturnLineFeedEndsALine", {"event: e\r\ndata: 1\r\n\r\n"}, {"e|1"}},
        Case{"ALoneCarriageReturnIsNotALineEnd", {"data: a\rb\n\n"}, {"|a\rb"}},
        Case{"OtherFieldsAreIgnored", {"id: 7\nretry: 10\nData: no\ndata: yes\n\n"}, {"|yes"}},
        Case{"TheLastEventTypeWins", {"event: a\nevent: b\ndata: d\n\n"}, {"b|d"}},
        Case{"ATypeDoesNotCarryOverToTheNextEvent", {"event: a\n\ndata: d\n\n"}, {"a|", "|d"}},
        Case{"LinesSplitAcrossChunksAreJoined", {"da", "ta: he", "llo\n", "\n"}, {"|hello"}},
        Case{"ACharacterSplitAcrossChunksStaysWhole",
             {"data: caf\xC3", "\xA9\n\n"},
             {"|caf\xC3\xA9"}},
        Case{"InvalidBytesBecomeTheReplacementCharacter",
             {"data: a\xFF"
              "b\n\n"},
             {"|a\xEF\xBF\xBD"
              "b"}},
        Case{"AnUnterminatedEventIsNotDispatched", {"data: half\n"}, {}},
        Case{"AnUnterminatedLastLineIsNotHandled", {"data: a\n\nevent: b"}, {"|a"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EventStreamParser, ALineBeyondTheBoundEndsTheStream) {
  EventStreamParser parser({/*maxLineBytes=*/16, /*maxEventBytes=*/1024});
  EXPECT_TRUE(parser.feed("data: short\n\n").size() == 1);
  // There is no line feed in these 17 bytes, so the bound of 16 has to be noticed while the line
  // is still incomplete. Otherwise an endless line could grow without limit.
  EXPECT_TRUE(parser.feed(std::string(17, 'x')).empty());
  ASSERT_TRUE(parser.overflow().has_value());
  EXPECT_EQ(*parser.overflow(), "event-stream line longer than 16 bytes");
  // Nothing more is read once the bound was passed.
  EXPECT_TRUE(parser.feed("\ndata: later\n\n").empty());
}

TEST(EventStreamParser, ALongLineInsideOneChunkEndsTheStreamToo) {
  EventStreamParser parser({16, 1024});
  // Here the line is complete, 6 + 20 = 26 bytes, and an empty line follows it. The event must
  // still not be dispatched.
  EXPECT_TRUE(parser.feed("data: " + std::string(20, 'y') + "\n\n").empty());
  EXPECT_TRUE(parser.overflow().has_value());
}

TEST(EventStreamParser, AnEventBeyondTheBoundEndsTheStream) {
  EventStreamParser parser({64, 40});
  std::vector<StreamFrame> frames;
  // A line has 16 bytes, below the line bound of 64, so the event bound alone can be passed. Ten
  // values of 10 bytes are 100 bytes against the 40 allowed. No empty line is sent, so no frame is
  // due on the way.
  for (int i = 0; i < 10; ++i) {
    auto more = parser.feed("data: 0123456789\n");
    frames.insert(frames.end(), more.begin(), more.end());
  }
  EXPECT_TRUE(frames.empty());
  ASSERT_TRUE(parser.overflow().has_value());
  EXPECT_EQ(*parser.overflow(), "event-stream event larger than 40 bytes");
}

}  // namespace
}  // namespace corvanta::sse
