#include "shell/bridge.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <thread>
#include <tuple>
#include <vector>

namespace corvanta::shell {
namespace {

struct Dispatched {
  std::string command;
  std::string args;
};

TEST(Bridge, ARefusedCallIsAnsweredWithTheRefusalAndNeverDispatched) {
  std::vector<Dispatched> dispatched;
  Bridge bridge(
      [](const std::string& command) -> std::optional<std::string> {
        return "command " + command + " refused";
      },
      [&](const std::string& command, const std::string& args, auto, auto) {
        dispatched.push_back({command, args});
      });
  QSignalSpy answers(&bridge, &Bridge::answered);
  bridge.invoke(7, "keychain_get", R"({"account":"x"})");
  ASSERT_EQ(answers.size(), 1);
  EXPECT_EQ(answers[0][0].toInt(), 7);
  EXPECT_FALSE(answers[0][1].toBool());
  EXPECT_EQ(answers[0][2].toString(), "command keychain_get refused");
  EXPECT_TRUE(dispatched.empty());
}

TEST(Bridge, AnswersFromWorkerThreadsArriveOnTheEventLoopThread) {
  std::thread worker;
  Bridge bridge(
      [](const std::string&) { return std::optional<std::string>(); },
      [&](const std::string&, const std::string& args, auto,
          std::function<void(const Answer&)> respond) {
        worker = std::thread([respond, args] { respond(Answer::success(Json::parse(args)["n"])); });
      });
  std::vector<Qt::HANDLE> threads;
  std::vector<QString> payloads;
  QObject::connect(&bridge, &Bridge::answered, [&](int, bool, const QString& payload) {
    threads.push_back(QThread::currentThreadId());
    payloads.push_back(payload);
  });
  bridge.invoke(1, "slow", R"({"n":12345678901234567})");
  worker.join();
  QCoreApplication::processEvents();
  ASSERT_EQ(payloads.size(), 1u);
  // Integers past 2^53 keep every digit on their way to the page.
  EXPECT_EQ(payloads[0], "12345678901234567");
  EXPECT_EQ(threads[0], QThread::currentThreadId());
}

TEST(Bridge, ChannelMessagesFollowTheAnswerInOrder) {
  std::vector<std::string> order;
  Bridge bridge([](const std::string&) { return std::optional<std::string>(); },
                [](const std::string&, const std::string&, std::shared_ptr<ChannelSink> channels,
                   std::function<void(const Answer&)> respond) {
                  Channel channel(3, channels);
                  channel.send({{"n", 1}});
                  channel.send({{"n", 2}});
                  respond(Answer::success());
                });
  QObject::connect(&bridge, &Bridge::answered,
                   [&](int, bool, const QString&) { order.push_back("answer"); });
  QObject::connect(&bridge, &Bridge::channelMessage, [&](double id, const QString& message) {
    order.push_back(std::to_string(static_cast<int>(id)) + ":" + message.toStdString());
  });
  bridge.invoke(1, "tcp_connect", "{}");
  QCoreApplication::processEvents();
  EXPECT_EQ(order, (std::vector<std::string>{"answer", R"(3:{"n":1})", R"(3:{"n":2})"}));
}

// Texts sent together on one channel, and the signals the page receives.
struct ChannelTextsCase {
  const char* name;
  std::vector<std::string> texts;
  std::vector<std::string> received;
};

class BridgeChannelTexts : public ::testing::TestWithParam<ChannelTextsCase> {};

TEST_P(BridgeChannelTexts, GoAsOneSignalAfterTheAnswerAndKeepTheirOrder) {
  Bridge bridge([](const std::string&) { return std::optional<std::string>(); },
                [](const std::string&, const std::string&, std::shared_ptr<ChannelSink> channels,
                   std::function<void(const Answer&)> respond) {
                  ChannelTexts batch;
                  for (const std::string& text : GetParam().texts) {
                    batch.text() += text;
                    batch.endMessage();
                  }
                  Channel(5, channels).sendTexts(batch);
                  respond(Answer::success());
                });
  std::vector<std::string> order;
  QObject::connect(&bridge, &Bridge::answered,
                   [&](int, bool, const QString&) { order.push_back("answer"); });
  QObject::connect(&bridge, &Bridge::channelMessage, [&](double id, const QString& text) {
    order.push_back(std::to_string(static_cast<int>(id)) + " one " + text.toStdString());
  });
  QObject::connect(&bridge, &Bridge::channelMessages, [&](double id, const QString& text) {
    order.push_back(std::to_string(static_cast<int>(id)) + " many " + text.toStdString());
  });
  bridge.invoke(1, "tcp_connect", "{}");
  QCoreApplication::processEvents();
  std::vector<std::string> expected{"answer"};
  for (const std::string& signal : GetParam().received) expected.push_back("5 " + signal);
  EXPECT_EQ(order, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Batches, BridgeChannelTexts,
    ::testing::Values(ChannelTextsCase{"None", {}, {}},
                      ChannelTextsCase{"One", {R"({"n":1})"}, {R"(one {"n":1})"}},
                      ChannelTextsCase{"Several",
                                       {R"({"n":1})", R"({"n":2})", R"({"t":"],[\""})"},
                                       {R"(many [{"n":1},{"n":2},{"t":"],[\""}])"}},
                      ChannelTextsCase{
                          "NotAscii",
                          {"{\"t\":\"\xC3\xA9\"}", "{\"t\":\"\xF0\x9F\x98\x80\"}"},
                          {"many [{\"t\":\"\xC3\xA9\"},{\"t\":\"\xF0\x9F\x98\x80\"}]"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A success value, and whether it should reach the page as a structure.
struct LargeAnswerCase {
  const char* name;
  Json value;
  bool structured;
};

class BridgeLargeAnswer : public ::testing::TestWithParam<LargeAnswerCase> {};

TEST_P(BridgeLargeAnswer, GoesAsAStructureOnlyWhenLongStringsMakeItUp) {
  const Json value = GetParam().value;
  Bridge bridge(
      [](const std::string&) { return std::optional<std::string>(); },
      [&](const std::string&, const std::string&, auto,
          std::function<void(const Answer&)> respond) { respond(Answer::success(value)); });
  QSignalSpy texts(&bridge, &Bridge::answered);
  QSignalSpy structures(&bridge, &Bridge::answeredValue);
  bridge.invoke(4, "db_query", "{}");
  QCoreApplication::processEvents();
  ASSERT_EQ(texts.size() + structures.size(), 1);
  ASSERT_EQ(structures.size(), GetParam().structured ? 1 : 0);
  // Either way the page reads the same JSON.
  const QByteArray received =
      GetParam().structured
          ? QJsonDocument(QJsonArray{structures[0][1].toJsonValue()}).toJson(QJsonDocument::Compact)
          : ("[" + texts[0][2].toString() + "]").toUtf8();
  EXPECT_EQ(structures.empty() ? texts[0][0].toInt() : structures[0][0].toInt(), 4);
  EXPECT_EQ(Json::parse(received.toStdString())[0], value);
}

Json rows(int count) {
  Json list = Json::array();
  for (int i = 0; i < count; ++i) list.push_back({{"id", i}, {"subject", "s"}, {"is_read", false}});
  return list;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, BridgeLargeAnswer,
    ::testing::Values(
        LargeAnswerCase{"SmallText", "short", false},
        LargeAnswerCase{"TextJustBelowTheSize", std::string(64 * 1024 - 3, 'x'), false},
        LargeAnswerCase{"LongText", std::string(2 * 1024 * 1024, 'x') + "\xC3\xA9\"\n", true},
        LargeAnswerCase{"RowWithALongBody",
                        Json::array({{{"id", 9007199254740993LL},
                                      {"body", std::string(200 * 1024, 'b')},
                                      {"flag", true},
                                      {"none", nullptr},
                                      {"ratio", 0.5}}}),
                        false},
        LargeAnswerCase{"ManySmallRows", rows(20000), false},
        LargeAnswerCase{"BlobAsNumbers", Json(std::vector<int>(300 * 1024, 255)), false}),
    [](const auto& info) { return std::string(info.param.name); });

// Calls given as (id, parts before the call, the call's own text); what the
// dispatcher receives for each, in order.
struct PartsCase {
  const char* name;
  std::vector<std::tuple<int, std::vector<QString>, QString>> calls;
  std::vector<std::string> dispatched;
};

class BridgeArgumentParts : public ::testing::TestWithParam<PartsCase> {};

TEST_P(BridgeArgumentParts, JoinEachCallsPartsInOrderAndOnlyOnce) {
  std::vector<std::string> dispatched;
  Bridge bridge(
      [](const std::string&) { return std::optional<std::string>(); },
      [&](const std::string&, const std::string& args, auto, auto) { dispatched.push_back(args); });
  for (const auto& [id, parts, last] : GetParam().calls) {
    for (const QString& part : parts) bridge.invokePart(id, part);
    bridge.invoke(id, "db_exec", last);
  }
  EXPECT_EQ(dispatched, GetParam().dispatched);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, BridgeArgumentParts,
    ::testing::Values(
        PartsCase{"NoParts", {{1, {}, R"({"a":1})"}}, {R"({"a":1})"}},
        PartsCase{
            "ThreeParts", {{2, {R"({"t":")", "\u00e9x"}, R"("})"}}, {"{\"t\":\"\xC3\xA9x\"}"}},
        // A pair split between parts comes together again as one character.
        PartsCase{"SplitSurrogatePair",
                  {{3, {QString("[\"") + QChar(0xD83D)}, QString(QChar(0xDE00)) + "\"]"}},
                  {"[\"\xF0\x9F\x98\x80\"]"}},
        PartsCase{"PartsOfTwoCallsInterleaved",
                  {{4, {"[1,"}, "2]"}, {5, {"[3,"}, "4]"}},
                  {"[1,2]", "[3,4]"}},
        // An id's parts go with its call: the next call of that id starts afresh.
        PartsCase{"AnIdUsedAgain", {{6, {"[1,"}, "2]"}, {6, {}, "[9]"}}, {"[1,2]", "[9]"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Bridge, ARefusedCallDropsItsPartsAndAReloadDropsPartsLeftWithoutACall) {
  bool refuse = true;
  std::vector<std::string> dispatched;
  Bridge bridge(
      [&](const std::string& command) -> std::optional<std::string> {
        if (refuse) return "command " + command + " refused";
        return std::nullopt;
      },
      [&](const std::string&, const std::string& args, auto, auto) { dispatched.push_back(args); });
  bridge.invokePart(1, "[\"secret");
  bridge.invoke(1, "keychain_get", "\"]");
  refuse = false;
  bridge.invokePart(2, "[\"left by the page before");
  bridge.forgetParts();
  bridge.invoke(1, "db_exec", "[1]");
  bridge.invoke(2, "db_exec", "[2]");
  EXPECT_EQ(dispatched, (std::vector<std::string>{"[1]", "[2]"}));
}

TEST(Bridge, AnAnswerForABridgeThatIsGoneIsDropped) {
  std::function<void(const Answer&)> late;
  {
    Bridge bridge([](const std::string&) { return std::optional<std::string>(); },
                  [&](const std::string&, const std::string&, auto,
                      std::function<void(const Answer&)> respond) { late = respond; });
    bridge.invoke(1, "slow", "{}");
  }
  std::thread([&] { late(Answer::success()); }).join();
  QCoreApplication::processEvents();  // must not touch the destroyed bridge
  SUCCEED();
}

}  // namespace
}  // namespace corvanta::shell
