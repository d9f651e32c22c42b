#include "plugins/dialog/dialog_plugin.h"
#include "lib/commands.h"
#include "shell/shell.h"

#include "support/recording_app.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <optional>

namespace corvanta {
namespace {

namespace fs = std::filesystem;
using shell::Answer;
using shell::Json;
using testing::writeFile;

// QFileDialog::accept is a protected slot; the user's "Open" or "Save" is
// that slot, reached as the button reaches it.
void acceptDialog(QDialog* dialog) {
  QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
}

// The dialog plugin's commands as the shell serves them, beside the rest of
// the host's commands, driven as a user would: the dialog is found among the
// top-level windows and accepted or dismissed.
class DialogPluginTest : public ::testing::Test {
 protected:
  DialogPluginTest() {
    env_.set("HOME", home_.path().c_str());
    env_.set("LOCALAPPDATA", home_.path().c_str());
    fs::create_directories(downloads());
    CommandDeps deps;
    deps.dialogs = [this](shell::CommandTable& table) { plugin_.addCommands(table); };
    builder_.commands(commandTable(deps));
    builder_.commandTable().add("ping", shell::Mode::Sync, shell::params<>(),
                                [](shell::CommandContext&) { return Answer::success("pong"); });
  }

  ~DialogPluginTest() override {
    // No dialog outlives its test.
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (qobject_cast<QDialog*>(widget)) delete widget;
  }

  fs::path home() const { return fs::canonical(home_.path()); }
  fs::path downloads() const { return home() / "Downloads"; }

  // Calls a command; its answer lands in the returned slot when it comes.
  std::shared_ptr<std::optional<Answer>> call(const std::string& command, const Json& args) {
    auto answer = std::make_shared<std::optional<Answer>>();
    shell::Invocation invocation{command, nullptr, "main", nullptr,
                                 [answer](const Answer& a) { *answer = a; }};
    builder_.commandTable().call(app_, runtime_, std::move(invocation), args.dump());
    return answer;
  }

  Answer callAndWait(const std::string& command, const Json& args) {
    auto answer = call(command, args);
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer->has_value(); }, 5000)) << command;
    return answer->value_or(Answer::failure("no answer"));
  }

  template <typename Dialog>
  Dialog* shownDialog(int timeoutMs = 5000) {
    Dialog* found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
          for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<Dialog*>(widget); dialog && dialog->isVisible())
              found = dialog;
          return found != nullptr;
        },
        timeoutMs);
    return found;
  }

  Answer settled(const std::shared_ptr<std::optional<Answer>>& answer) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer->has_value(); }, 5000));
    return answer->value_or(Answer::failure("no answer"));
  }

  std::string writeRefusal(const fs::path& path) {
    return "write_text_file: path \"" + path.string() +
           "\" is outside the write scope (the secrets file, or a path chosen in a save dialog)";
  }

  testing::ScopedEnv env_;
  testing::TempDir home_;
  shell::ShellBuilder builder_;
  DialogPlugin plugin_;
  testing::RecordingApp app_;
  shell::AsyncRuntime runtime_;
};

TEST_F(DialogPluginTest, ASaveGrantsExactlyTheChosenPathForWriting) {
  auto answer = call("plugin:dialog|save",
                     {{"title", "Save attachment"}, {"defaultPath", "~/Downloads/invoice.pdf"}});
  auto* dialog = shownDialog<QFileDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "Save attachment");
  // The proposal: the home folder's Downloads and the attachment's name.
  EXPECT_EQ(fs::path(dialog->directory().absolutePath().toStdString()), downloads());
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);

  // The event loop is not held by the dialog: other calls are answered.
  EXPECT_EQ(callAndWait("ping", Json::object()).value(), "pong");
  EXPECT_FALSE(answer->has_value());

  const fs::path chosen = downloads() / "renamed.pdf";
  dialog->selectFile(QString::fromStdString(chosen.string()));
  acceptDialog(dialog);
  EXPECT_EQ(settled(answer).value(), chosen.string());

  EXPECT_TRUE(
      callAndWait("plugin:fs|write_text_file", {{"path", chosen.string()}, {"data", "%PDF"}}).ok());
  EXPECT_EQ(testing::readFile(chosen), "%PDF");
  const fs::path proposed = downloads() / "invoice.pdf";
  EXPECT_EQ(callAndWait("plugin:fs|write_text_file", {{"path", proposed.string()}, {"data", "x"}})
                .error(),
            writeRefusal(proposed));
}

// A sender's file name arrives inside the proposal: it must not climb out of
// Downloads nor name a hidden file there, and Enter writes only in Downloads.
TEST_F(DialogPluginTest, AHostileProposalStaysInDownloads) {
  fs::create_directories(home() / ".config" / "autostart");
  auto answer = call("plugin:dialog|save",
                     {{"defaultPath", "~/Downloads/../../.config/autostart/x.desktop"}});
  auto* dialog = shownDialog<QFileDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(fs::path(dialog->directory().absolutePath().toStdString()), downloads());
  acceptDialog(dialog);
  const Answer chosen = settled(answer);
  ASSERT_TRUE(chosen.ok());
  EXPECT_EQ(fs::path(chosen.value().get<std::string>()), downloads() / "x.desktop");
  EXPECT_TRUE(callAndWait("plugin:fs|write_text_file",
                          {{"path", chosen.value().get<std::string>()}, {"data", "x"}})
                  .ok());
  EXPECT_FALSE(fs::exists(home() / ".config" / "autostart" / "x.desktop"));
}

TEST_F(DialogPluginTest, ACancelledSaveAnswersNullAndGrantsNothing) {
  const fs::path proposed = downloads() / "cancelled.pdf";
  auto answer = call("plugin:dialog|save", {{"defaultPath", proposed.string()}});
  auto* dialog = shownDialog<QFileDialog>();
  ASSERT_NE(dialog, nullptr);
  dialog->reject();
  EXPECT_EQ(settled(answer).value(), nullptr);
  EXPECT_EQ(callAndWait("plugin:fs|write_text_file", {{"path", proposed.string()}, {"data", "x"}})
                .error(),
            writeRefusal(proposed));
  EXPECT_FALSE(fs::exists(proposed));
}

TEST_F(DialogPluginTest, PickedFilesAreReadableByBothReadPathsAndTheirNeighboursAreNot) {
  writeFile(downloads() / "a.txt", "A");
  writeFile(downloads() / "b.txt", "B");
  writeFile(downloads() / "c.txt", "C");
  auto answer = call("plugin:dialog|open",
                     {{"multiple", true},
                      {"defaultPath", downloads().string()},
                      {"filters", {{{"name", "Text"}, {"extensions", {"txt", "md"}}}}}});
  auto* dialog = shownDialog<QFileDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
  EXPECT_EQ(dialog->nameFilters(), QStringList{"Text (*.txt *.md)"});
  dialog->findChild<QLineEdit*>("fileNameEdit")->setText("\"a.txt\" \"b.txt\"");
  acceptDialog(dialog);

  const Json chosen = settled(answer).value();
  ASSERT_EQ(chosen.size(), 2u) << chosen;
  std::set<std::string> paths(chosen.begin(), chosen.end());
  EXPECT_EQ(paths, (std::set<std::string>{(downloads() / "a.txt").string(),
                                          (downloads() / "b.txt").string()}));
  EXPECT_EQ(
      callAndWait("plugin:fs|read_text_file", {{"path", (downloads() / "a.txt").string()}}).value(),
      "A");
  EXPECT_EQ(callAndWait("read_file_unscoped", {{"path", (downloads() / "b.txt").string()}}).value(),
            Json::array({'B'}));
  EXPECT_FALSE(
      callAndWait("plugin:fs|read_text_file", {{"path", (downloads() / "c.txt").string()}}).ok());
  EXPECT_FALSE(
      callAndWait("read_file_unscoped", {{"path", (downloads() / "c.txt").string()}}).ok());
}

TEST_F(DialogPluginTest, ASinglePickAnswersOnePathAndAFolderPickAFolder) {
  writeFile(downloads() / "one.eml", "x");
  auto single = call("plugin:dialog|open", {{"defaultPath", downloads().string()}});
  auto* dialog = shownDialog<QFileDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
  dialog->selectFile(QString::fromStdString((downloads() / "one.eml").string()));
  acceptDialog(dialog);
  EXPECT_EQ(settled(single).value(), (downloads() / "one.eml").string());

  auto folder = call("plugin:dialog|open", {{"directory", true}, {"defaultPath", home().string()}});
  dialog = shownDialog<QFileDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
  dialog->selectFile(QString::fromStdString(downloads().string()));
  acceptDialog(dialog);
  EXPECT_EQ(settled(folder).value(), downloads().string());
  EXPECT_TRUE(callAndWait("plugin:fs|read_dir", {{"path", downloads().string()}}).ok());
}

TEST_F(DialogPluginTest, MalformedFiltersAreRefusedWithoutADialog) {
  for (const Json& filters : {Json::array({"txt"}), Json::array({{{"name", "T"}}}),
                              Json::array({{{"name", "T"}, {"extensions", {1}}}})}) {
    Answer answer = callAndWait("plugin:dialog|save", {{"filters", filters}});
    EXPECT_EQ(answer.error().rfind("invalid args `filters` for command `plugin:dialog|save`: ", 0),
              0u)
        << answer.error();
  }
  EXPECT_EQ(shownDialog<QFileDialog>(200), nullptr);
}

TEST_F(DialogPluginTest, AMessageAnswersTheButtonChosenOrTheCancellingOne) {
  struct Row {
    const char* buttons;
    const char* click;  // a button text, or nullptr to dismiss with Escape
    const char* expected;
  };
  for (const Row& row :
       {Row{"OkCancel", "Discard", "Ok"}, Row{"OkCancel", nullptr, "Cancel"},
        Row{"YesNo", "No", "No"}, Row{"YesNo", nullptr, "No"}, Row{"Ok", nullptr, "Ok"}}) {
    auto answer = call("plugin:dialog|message", {{"message", "Discard the draft?"},
                                                 {"title", "Corvanta"},
                                                 {"kind", "warning"},
                                                 {"buttons", row.buttons},
                                                 {"okLabel", "Discard"}});
    auto* box = shownDialog<QMessageBox>();
    ASSERT_NE(box, nullptr) << row.buttons;
    EXPECT_EQ(box->text(), "Discard the draft?");
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    QAbstractButton* target = nullptr;
    for (QAbstractButton* button : box->buttons())
      if (row.click && button->text().remove(QLatin1Char('&')) == row.click) target = button;
    if (row.click) {
      ASSERT_NE(target, nullptr) << row.click;
      target->click();
    } else {
      QTest::keyClick(box, Qt::Key_Escape);
    }
    EXPECT_EQ(settled(answer).value(), row.expected) << row.buttons;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !box->isVisible(); }, 1000));
  }
}

TEST_F(DialogPluginTest, AMessageOfUnknownKindOrButtonsIsRefused) {
  EXPECT_EQ(callAndWait("plugin:dialog|message", {{"message", "m"}, {"kind", "fatal"}}).error(),
            "invalid args `kind` for command `plugin:dialog|message`: expected one of info, "
            "warning, error");
  EXPECT_EQ(callAndWait("plugin:dialog|message", {{"message", "m"}, {"buttons", "Maybe"}}).error(),
            "invalid args `buttons` for command `plugin:dialog|message`: expected one of Ok, "
            "OkCancel, YesNo, YesNoCancel");
}

TEST_F(DialogPluginTest, ADialogTornDownUnansweredStillSettlesTheCall) {
  auto answer = call("plugin:dialog|open", Json::object());
  auto* dialog = shownDialog<QFileDialog>();
  ASSERT_NE(dialog, nullptr);
  delete dialog;
  EXPECT_EQ(settled(answer).error(), "plugin:dialog|open: the command ended without an answer");
}

}  // namespace
}  // namespace corvanta
