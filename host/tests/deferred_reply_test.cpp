/*
 * Tests the life of a deferred call, whose body may return nothing and answer later through a copy
 * of its reply. The fixture registers one command per way a body can end, and records answers in
 * arrival order. Tests settle a call by calling the copy in kept_ or by clearing it, then count
 * the answers. They look right after call returns, without waiting, so these bodies have to run on
 * the calling thread.
 */
#include "shell/dispatcher.h"

#include "support/recording_app.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvanta::shell {
namespace {

// Deferred commands answer after their body returned, through the reply the
// body kept; these pin down that every call still settles exactly once.
class DeferredReply : public ::testing::Test {
 protected:
  DeferredReply() {
    // Leaves the call open: the reply and the value go to the fixture, and the test decides when,
    // or whether, to answer.
    table_.add("later", Mode::Deferred, params<std::string>("value"),
               [this](CommandContext& context, std::string value) -> std::optional<Answer> {
                 kept_.push_back(context.reply);
                 value_ = std::move(value);
                 return std::nullopt;
               });
    table_.add("refuse_now", Mode::Deferred, params<>(),
               [](CommandContext&) -> std::optional<Answer> { return Answer::failure("no"); });
    table_.add("forgets", Mode::Deferred, params<>(),
               [](CommandContext&) -> std::optional<Answer> { return std::nullopt; });
    // Two parties could answer here, the dispatcher because of the exception and the test through
    // the kept copy.
    table_.add("throws_after_keeping", Mode::Deferred, params<>(),
               [this](CommandContext& context) -> std::optional<Answer> {
                 kept_.push_back(context.reply);
                 throw std::runtime_error("broken");
               });
    table_.add("sync_without_answer", Mode::Sync, params<>(),
               [](CommandContext&) -> std::optional<Answer> { return std::nullopt; });
  }

  void call(const std::string& command, const std::string& args = "{}") {
    // The callback appends rather than overwrites, so a call that settled twice would show as an
    // extra entry in answers_.
    Invocation invocation{command, nullptr, "main", nullptr,
                          [this](const Answer& answer) { answers_.push_back(answer); }};
    table_.call(app_, runtime_, std::move(invocation), args);
  }

  CommandTable table_;
  testing::RecordingApp app_;
  AsyncRuntime runtime_;
  // A copy held here keeps its call open; clearing the vector drops the copy and settles a call
  // still unanswered as a failure.
  std::vector<Reply> kept_;
  std::string value_;
  std::vector<Answer> answers_;
};

TEST_F(DeferredReply, AnswersWhenTheKeptReplyIsCalledAndOnlyThen) {
  call("later", R"({"value":"chosen"})");
  EXPECT_TRUE(answers_.empty());
  ASSERT_EQ(kept_.size(), 1u);
  kept_[0](Answer::success(value_));
  kept_[0](Answer::success("again"));  // a second answer is dropped
  kept_.clear();                       // and letting go after answering adds none
  ASSERT_EQ(answers_.size(), 1u);
  EXPECT_EQ(answers_[0].value(), "chosen");
}

TEST_F(DeferredReply, ArgumentErrorsAndRefusalsAnswerAtOnce) {
  call("later", "{}");
  call("refuse_now");
  ASSERT_EQ(answers_.size(), 2u);
  EXPECT_EQ(answers_[0].error(),
            "invalid args `value` for command `later`: command later missing required key value");
  EXPECT_EQ(answers_[1].error(), "no");
  // The missing argument was found before the body of "later" ran, so no reply was kept.
  EXPECT_TRUE(kept_.empty());
}

TEST_F(DeferredReply, AReplyDroppedUnansweredStillSettlesTheCall) {
  call("forgets");
  call("later", R"({"value":"x"})");
  // Just "forgets" has settled, since no copy of its reply outlived the body. The reply of "later"
  // is still held in kept_.
  ASSERT_EQ(answers_.size(), 1u);
  EXPECT_EQ(answers_[0].error(), "forgets: the command ended without an answer");
  kept_.clear();  // the dialog went away without the user choosing
  ASSERT_EQ(answers_.size(), 2u);
  EXPECT_EQ(answers_[1].error(), "later: the command ended without an answer");
}

TEST_F(DeferredReply, ABodyThatThrowsAfterKeepingTheReplyAnswersOnce) {
  call("throws_after_keeping");
  // The exception has already settled the call, so this late success must be dropped.
  kept_[0](Answer::success("late"));
  ASSERT_EQ(answers_.size(), 1u);
  EXPECT_EQ(answers_[0].error(), "throws_after_keeping: broken");
}

// Without Mode::Deferred there is no later answer to wait for, so an empty result fails at once,
// with its own wording.
TEST_F(DeferredReply, ASyncBodyWithoutAnAnswerIsAFailure) {
  call("sync_without_answer");
  ASSERT_EQ(answers_.size(), 1u);
  EXPECT_EQ(answers_[0].error(), "sync_without_answer: the command gave no answer");
}

}  // namespace
}  // namespace corvanta::shell
