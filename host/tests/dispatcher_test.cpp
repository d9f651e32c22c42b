/*
 * Tests the command dispatcher from argument text to answer: how JSON arguments become typed
 * parameters, how errors are worded, and on which thread and in what order each mode runs its
 * commands. The parameterized cases send single calls through callCommand to a table of echoing
 * commands. The tests on channels and ordering call the table directly with their own runtime, and
 * collect each answer in a promise. Where one call must still be running while others are judged,
 * a gate holds it, so the result does not hang on sleep times.
 */
#include "shell/dispatcher.h"

#include "support/recording_app.h"

#include <gtest/gtest.h>

#include <future>
#include <numeric>
#include <set>
#include <thread>

namespace corvanta::shell {
namespace {

using testing::callCommand;
using testing::RecordingApp;

// Holds the calls that wait on it until opened; opens on every way out too.
// Declared after the runtime, so it opens before the runtime waits for its tasks.
class HeldGate {
 public:
  ~HeldGate() { open(); }
  void wait() const { opened_.wait(); }
  void open() {
    // The exchange makes a second open do nothing. Setting a promise twice throws, and the
    // destructor calls open again after a test has already opened the gate; an exception leaving a
    // destructor would end the process.
    if (!std::exchange(done_, true)) promise_.set_value();
  }

 private:
  std::promise<void> promise_;
  // A shared_future, so that more than one call can wait on the same gate. It is made from
  // promise_ and must stay declared after it.
  std::shared_future<void> opened_ = promise_.get_future().share();
  bool done_ = false;
};

// A table whose commands echo what they read, one per argument kind.
CommandTable probeTable() {
  CommandTable table;
  table.add("text", Mode::Sync, params<std::string, std::string>("path", "sql"),
            [](CommandContext&, std::string path, std::string sql) {
              return Answer::success({path, sql});
            });
  table.add("optional", Mode::Sync, params<std::optional<std::string>>("encryptionKey"),
            [](CommandContext&, std::optional<std::string> key) {
              return Answer::success(key ? Json(*key) : Json("<none>"));
            });
  table.add("port", Mode::Sync, params<std::uint16_t, bool>("port", "useTls"),
            [](CommandContext&, std::uint16_t port, bool tls) {
              return Answer::success({port, tls});
            });
  table.add("float", Mode::Sync, params<double>("fireAtEpochMs"),
            [](CommandContext&, double at) { return Answer::success(at); });
  // Answers just the count, which is enough to show that the array was read as bytes.
  table.add("bytes", Mode::Sync, params<Bytes>("bytes"),
            [](CommandContext&, Bytes bytes) { return Answer::success(bytes.size()); });
  table.add("list", Mode::Sync, params<JsonList>("params"),
            [](CommandContext&, JsonList list) { return Answer::success(list); });
  table.add("map", Mode::Sync, params<TextMap>("extraHeaders"),
            [](CommandContext&, TextMap map) { return Answer::success(map); });
  // Answers the id of the thread the body ran on. std::thread::id is turned into text through
  // operator<<, and the caller formats its own id the same way to compare the two.
  table.add("threads", Mode::Async, params<std::string>("path"),
            [](CommandContext&, const std::string&) {
              std::ostringstream id;
              id << std::this_thread::get_id();
              return Answer::success(id.str());
            });
  table.add("sync_thread", Mode::Sync, params<>(), [](CommandContext&) {
    std::ostringstream id;
    id << std::this_thread::get_id();
    return Answer::success(id.str());
  });
  // The return type is spelled out because a body that just throws would otherwise be deduced to
  // return void.
  table.add("throws", Mode::Sync, params<>(),
            [](CommandContext&) -> Answer { throw std::runtime_error("disk on fire"); });
  table.add("window", Mode::Sync, params<>(),
            [](CommandContext& context) { return Answer::success(context.window); });
  return table;
}

// One call and its outcome. The expected value is compared as parsed JSON, so spacing does not
// matter, while an error must match character for character.
struct Case {
  const char* command;
  const char* args;
  // Exactly one of these is set.
  const char* okJson;
  const char* error;
};

class DispatchCase : public ::testing::TestWithParam<Case> {};

TEST_P(DispatchCase, AnswersAsTheTableSays) {
  const Case& c = GetParam();
  RecordingApp app;
  Answer answer = callCommand(probeTable(), app, c.command, c.args);
  // A null okJson marks a case that must fail, so a new case has to leave exactly one of the two
  // fields null.
  if (c.okJson) {
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(answer.value(), Json::parse(c.okJson));
  } else {
    ASSERT_FALSE(answer.ok()) << answer.value();
    EXPECT_EQ(answer.error(), c.error);
  }
}

// The wording tells two kinds of failure apart. A value of the wrong kind, such as "993" for a
// port, is an "invalid type"; a number of the right kind but out of range, such as 70000 where u16
// ends at 65535, is an "invalid value". Command names are case-sensitive, so "Text" is not found.
// Empty text and a bare null count as no arguments, which "optional" accepts, whereas an array is
// refused because arguments go by name.
INSTANTIATE_TEST_SUITE_P(
    Arguments, DispatchCase,
    ::testing::Values(
        Case{"text", R"({"path":"a.db","sql":"select 1"})", R"(["a.db","select 1"])", nullptr},
        Case{"text", R"({"sql":"x"})", nullptr,
             "invalid args `path` for command `text`: command text missing required key path"},
        // The first argument that fails is the one reported.
        Case{"text", "{}", nullptr,
             "invalid args `path` for command `text`: command text missing required key path"},
        Case{"text", R"({"path":5,"sql":"x"})", nullptr,
             "invalid args `path` for command `text`: invalid type: integer `5`, expected a "
             "string"},
        Case{"text", R"({"path":"a","sql":null})", nullptr,
             "invalid args `sql` for command `text`: invalid type: null, expected a string"},
        Case{"optional", "{}", R"("<none>")", nullptr},
        Case{"optional", R"({"encryptionKey":null})", R"("<none>")", nullptr},
        Case{"optional", R"({"encryptionKey":"k"})", R"("k")", nullptr},
        Case{"optional", R"({"encryptionKey":5})", nullptr,
             "invalid args `encryptionKey` for command `optional`: invalid type: integer `5`, "
             "expected a string"},
        Case{"port", R"({"port":993,"useTls":true})", "[993,true]", nullptr},
        Case{"port", R"({"port":70000,"useTls":true})", nullptr,
             "invalid args `port` for command `port`: invalid value: integer `70000`, expected "
             "u16"},
        Case{"port", R"({"port":-1,"useTls":true})", nullptr,
             "invalid args `port` for command `port`: invalid value: integer `-1`, expected u16"},
        Case{"port", R"({"port":"993","useTls":true})", nullptr,
             "invalid args `port` for command `port`: invalid type: string \"993\", expected "
             "u16"},
        Case{"port", R"({"port":993,"useTls":"yes"})", nullptr,
             "invalid args `useTls` for command `port`: invalid type: string \"yes\", expected a "
             "boolean"},
        Case{"float", R"({"fireAtEpochMs":1700000000000})", "1700000000000.0", nullptr},
        Case{"float", R"({"fireAtEpochMs":1.5})", "1.5", nullptr},
        Case{"bytes", R"({"bytes":[0,1,255]})", "3", nullptr},
        Case{"bytes", R"({"bytes":[0,256]})", nullptr,
             "invalid args `bytes` for command `bytes`: invalid value: integer `256`, expected u8"},
        Case{"bytes", R"({"bytes":"AAE="})", nullptr,
             "invalid args `bytes` for command `bytes`: invalid type: string \"AAE=\", expected "
             "a sequence"},
        Case{"list", R"({"params":[1,"a",null,{"b":2}]})", R"([1,"a",null,{"b":2}])", nullptr},
        // Integers beyond 64 bits keep their digits as far as the reader can.
        Case{"list", R"({"params":[18446744073709551615]})", "[18446744073709551615]", nullptr},
        Case{"map", R"({"extraHeaders":{"a":"1"}})", R"({"a":"1"})", nullptr},
        Case{"map", R"({"extraHeaders":{"a":1}})", nullptr,
             "invalid args `extraHeaders` for command `map`: invalid type: integer `1`, "
             "expected a string"},
        Case{"nope", "{}", nullptr, "Command nope not found"},
        Case{"Text", R"({"path":"a","sql":"b"})", nullptr, "Command Text not found"},
        Case{"text", "[1]", nullptr,
             "invalid args for command `text`: expected an object of named arguments, got "
             "sequence"},
        Case{"text", "{\"path\":", nullptr,
             "invalid args for command `text`: the arguments are not valid JSON"},
        Case{"optional", "null", R"("<none>")", nullptr},
        Case{"optional", "", R"("<none>")", nullptr},
        Case{"throws", "{}", nullptr, "throws: disk on fire"},
        Case{"window", "{}", R"("main")", nullptr}));

TEST(Dispatcher, SynchronousCommandsRunOnTheCallingThreadAndAsynchronousOnesDoNot) {
  RecordingApp app;
  std::ostringstream self;
  self << std::this_thread::get_id();
  const CommandTable table = probeTable();
  // A synchronous body runs inside the call itself, so its thread id must equal the one taken
  // above; the asynchronous body must report a different one.
  EXPECT_EQ(callCommand(table, app, "sync_thread", "{}").value(), self.str());
  EXPECT_NE(callCommand(table, app, "threads", R"({"path":"p"})").value(), self.str());
}

TEST(Dispatcher, AsynchronousCommandsReportArgumentErrorsTheSameWay) {
  RecordingApp app;
  // The body never runs, since its path is missing. The text must be the same as a synchronous
  // command gives.
  Answer answer = callCommand(probeTable(), app, "threads", "{}");
  EXPECT_EQ(answer.error(),
            "invalid args `path` for command `threads`: command threads missing required key "
            "path");
}

// Keeps each message with its channel id in the order sent. The mutex is needed because an
// asynchronous body sends from another thread than the one that reads the list.
class RecordingSink : public ChannelSink {
 public:
  void sendChannelMessage(std::int64_t id, const Json& message) override {
    std::lock_guard lock(mutex);
    sent.emplace_back(id, message);
  }
  std::mutex mutex;
  std::vector<std::pair<std::int64_t, Json>> sent;
};

TEST(Dispatcher, ChannelArgumentsStreamToTheCallersSink) {
  CommandTable table;
  table.add("stream", Mode::Async, params<std::string, Channel>("id", "onEvent"),
            [](CommandContext&, const std::string& id, const Channel& channel) {
              for (int i = 0; i < 3; ++i) channel.send({{"id", id}, {"n", i}});
              return Answer::success();
            });
  RecordingApp app;
  AsyncRuntime runtime;
  // Shared between the test and the invocation, so the sink is still there to inspect after the
  // call is over.
  auto sink = std::make_shared<RecordingSink>();
  std::promise<Answer> done;
  // The object with "__channel" is how a caller names a channel. The id 42 in it must come back
  // with each message, which shows that the argument was tied to this invocation's sink.
  table.call(app, runtime,
             Invocation{"stream", nullptr, "main", sink,
                        [&](const Answer& answer) { done.set_value(answer); }},
             R"({"id":"c1","onEvent":{"__channel":42}})");
  // Waiting for the answer comes first: the body sends its three messages before it returns, so by
  // now they are in the sink.
  ASSERT_TRUE(done.get_future().get().ok());
  std::lock_guard lock(sink->mutex);
  ASSERT_EQ(sink->sent.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(sink->sent[i].first, 42);
    EXPECT_EQ(sink->sent[i].second["n"], i);
  }

  // A bare number is not taken for a channel, even though it is the same id that worked inside the
  // object.
  Answer bad = testing::callCommand(table, app, "stream", R"({"id":"c1","onEvent":42})");
  EXPECT_EQ(bad.error(),
            "invalid args `onEvent` for command `stream`: invalid type: integer `42`, expected "
            "a channel");
}

TEST(Dispatcher, ManyConcurrentAsynchronousCallsAllAnswer) {
  CommandTable table;
  table.add("slow", Mode::Async, params<std::uint32_t>("n"), [](CommandContext&, std::uint32_t n) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return Answer::success(n);
  });
  RecordingApp app;
  AsyncRuntime runtime;
  // With 64 calls of 20 ms each, many overlap, which would bring out answers that get lost or
  // mixed up. Each call has its own promise, and its index is captured by value because the loop
  // moves on before the answer comes.
  constexpr int kCalls = 64;
  std::vector<std::promise<Answer>> answers(kCalls);
  for (int i = 0; i < kCalls; ++i)
    table.call(app, runtime,
               Invocation{"slow", nullptr, "main", nullptr,
                          [&answers, i](const Answer& answer) { answers[i].set_value(answer); }},
               "{\"n\":" + std::to_string(i) + "}");
  // Slot i must hold the number i, so an answer delivered to the wrong call fails here. A lost
  // answer would leave get waiting.
  for (int i = 0; i < kCalls; ++i) EXPECT_EQ(answers[i].get_future().get().value(), i);
}

TEST(Dispatcher, SerialCallsRunOffTheCallingThreadOneAtATimeInArrivalOrder) {
  CommandTable table;
  std::mutex mutex;
  std::vector<std::uint32_t> order;
  std::set<std::string> threads;
  // Counts the bodies that are between their two locked sections; mostAtOnce keeps the highest
  // count seen. Both are guarded by mutex.
  int running = 0;
  int mostAtOnce = 0;
  // The sleeps are 8, 6, 4 and 2 ms for n from 0 to 3, and none after that. The test n < 4 also
  // keeps the unsigned 8 - 2 * n from wrapping round for n above 4.
  table.add("serial", Mode::Serial, params<std::uint32_t>("n"),
            [&](CommandContext&, std::uint32_t n) {
              {
                // The lock covers just the bookkeeping and is released before the sleep. Held
                // across it, the lock itself would keep the bodies apart and hide an overlap the
                // test is looking for.
                std::lock_guard lock(mutex);
                mostAtOnce = std::max(mostAtOnce, ++running);
                std::ostringstream id;
                id << std::this_thread::get_id();
                threads.insert(id.str());
              }
              // Earlier calls sleep longer: a pool of workers would finish them last.
              std::this_thread::sleep_for(std::chrono::milliseconds(n < 4 ? 8 - 2 * n : 0));
              std::lock_guard lock(mutex);
              // Recorded after the sleep, so this is the order in which calls finish, not the one
              // in which they start.
              order.push_back(n);
              --running;
              return Answer::success(n);
            });
  RecordingApp app;
  AsyncRuntime runtime;
  constexpr std::uint32_t kCalls = 16;
  std::vector<std::promise<Answer>> answers(kCalls);
  for (std::uint32_t i = 0; i < kCalls; ++i)
    table.call(app, runtime,
               Invocation{"serial", nullptr, "main", nullptr,
                          [&answers, i](const Answer& answer) { answers[i].set_value(answer); }},
               "{\"n\":" + std::to_string(i) + "}");
  // Collecting the answers first makes sure the bodies have done their counting before the results
  // are compared.
  for (std::uint32_t i = 0; i < kCalls; ++i) EXPECT_EQ(answers[i].get_future().get().value(), i);
  std::ostringstream self;
  self << std::this_thread::get_id();
  std::vector<std::uint32_t> expected(kCalls);
  std::iota(expected.begin(), expected.end(), 0u);
  std::lock_guard lock(mutex);
  EXPECT_EQ(order, expected);
  EXPECT_EQ(mostAtOnce, 1);
  // Bodies must stay off the calling thread, but they need not share one worker: the number of
  // distinct threads is not checked.
  EXPECT_EQ(threads.count(self.str()), 0u);
}

// A long call on one path holds up the later calls on that path only: the
// call on another path is answered while the first still runs.
TEST(Dispatcher, SerialCallsWaitOnlyForEarlierCallsOnTheirOwnPath) {
  CommandTable table;
  std::mutex mutex;
  std::vector<std::string> ran;
  RecordingApp app;
  AsyncRuntime runtime;
  HeldGate gate;
  table.add("serial", Mode::Serial, params<std::string, bool>("path", "hold"),
            [&](CommandContext&, const std::string& path, bool hold) {
              // The held call waits before it takes the mutex; otherwise the call on path "b"
              // could not record itself and would be stuck too.
              if (hold) gate.wait();
              std::lock_guard lock(mutex);
              // The suffix tells the two calls on path "a" apart in the recorded order.
              ran.push_back(path + (hold ? " held" : ""));
              return Answer::success(path);
            });
  std::vector<std::promise<Answer>> answers(3);
  const char* calls[] = {R"({"path":"a","hold":true})", R"({"path":"a","hold":false})",
                         R"({"path":"b","hold":false})"};
  for (int i = 0; i < 3; ++i)
    table.call(app, runtime,
               Invocation{"serial", nullptr, "main", nullptr,
                          [&answers, i](const Answer& answer) { answers[i].set_value(answer); }},
               calls[i]);
  // The call on path "b" was made last, yet it must be answered while the first call on "a" is
  // still at the gate.
  auto other = answers[2].get_future();
  // Bounded only so that a regression fails instead of hanging the suite.
  ASSERT_EQ(other.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(other.get().value(), "b");
  auto held = answers[0].get_future();
  auto after = answers[1].get_future();
  // A wait of zero just looks: the second call on "a" must still be pending, as the first has not
  // been let go.
  EXPECT_EQ(after.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  gate.open();
  EXPECT_EQ(held.get().value(), "a");
  EXPECT_EQ(after.get().value(), "a");
  std::lock_guard lock(mutex);
  // "b" ran while the gate was shut, and the two calls on "a" followed in the order they were
  // made.
  EXPECT_EQ(ran, (std::vector<std::string>{"b", "a held", "a"}));
}

// A SerialAside call on a path does not wait for that path's Serial calls;
// a Serial call after it still waits for the one held before.
TEST(Dispatcher, SerialAsideCallsRunBesideTheirPathsSerialCalls) {
  CommandTable table;
  RecordingApp app;
  AsyncRuntime runtime;
  HeldGate gate;
  table.add("serial", Mode::Serial, params<std::string, bool>("path", "hold"),
            [&](CommandContext&, const std::string&, bool hold) {
              if (hold) gate.wait();
              return Answer::success(hold ? "held" : "serial");
            });
  // The body never touches the gate, so if its answer does not come, the call was queued behind
  // the held one.
  table.add("aside", Mode::SerialAside, params<std::string>("path"),
            [](CommandContext&, const std::string&) { return Answer::success("aside"); });
  std::vector<std::promise<Answer>> answers(3);
  // The order matters: the held call comes first so that both others find their path busy, and the
  // last call shows that the one aside did not free the path.
  const std::pair<const char*, const char*> calls[] = {{"serial", R"({"path":"a","hold":true})"},
                                                       {"aside", R"({"path":"a"})"},
                                                       {"serial", R"({"path":"a","hold":false})"}};
  for (int i = 0; i < 3; ++i)
    table.call(app, runtime,
               Invocation{calls[i].first, nullptr, "main", nullptr,
                          [&answers, i](const Answer& answer) { answers[i].set_value(answer); }},
               calls[i].second);
  auto aside = answers[1].get_future();
  // Must be answered with the gate still shut. The 30 seconds are just a bound for failure.
  ASSERT_EQ(aside.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(aside.get().value(), "aside");
  auto after = answers[2].get_future();
  // Still pending although the aside call made before it is done, so it is waiting for the held
  // Serial call.
  EXPECT_EQ(after.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  gate.open();
  EXPECT_EQ(answers[0].get_future().get().value(), "held");
  EXPECT_EQ(after.get().value(), "serial");
}

// Argument text is read where the command runs; what it reads and the errors
// it gives are the same as on the calling thread.
TEST(Dispatcher, SerialCommandsReadTheirArgumentsAsSynchronousOnesDo) {
  // Builds the same command under a given mode, so the mode is the one thing in which the two
  // tables differ.
  auto tableIn = [](Mode mode) {
    CommandTable table;
    table.add("probe", mode, params<std::string, JsonList>("sql", "params"),
              [](CommandContext&, std::string sql, JsonList list) {
                return Answer::success({sql, list});
              });
    return table;
  };
  const CommandTable sync = tableIn(Mode::Sync);
  const CommandTable serial = tableIn(Mode::Serial);
  RecordingApp app;
  // Covers complete arguments, a missing key, broken JSON, empty text, a wrong type and an array
  // instead of an object.
  for (const char* args : {R"({"sql":"s","params":[1,"x"]})", R"({"sql":"s"})", "{not json", "",
                           R"({"sql":5,"params":[]})", "[]"}) {
    // The synchronous answer serves as the expectation, so no error text is repeated here; the
    // cases further up pin the wording.
    const Answer expected = callCommand(sync, app, "probe", args);
    const Answer answer = callCommand(serial, app, "probe", args);
    ASSERT_EQ(answer.ok(), expected.ok()) << args;
    // Value or error is reduced to text, so one comparison serves both outcomes. The ASSERT above
    // has made sure that both answers are of the same kind.
    EXPECT_EQ(answer.ok() ? answer.value().dump() : answer.error(),
              expected.ok() ? expected.value().dump() : expected.error())
        << args;
  }
}

}  // namespace
}  // namespace corvanta::shell
