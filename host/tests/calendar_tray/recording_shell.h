#pragma once

#include "shell/shell.h"

#include "support/brotli_fixture.h"

#include <QTemporaryDir>

#include <string>
#include <vector>

namespace corvanta::testing {

// A shell that records the names of the events it emits to every window.
class RecordingShell : public shell::Shell {
 public:
  using Shell::Shell;
  void emitAll(const std::string& event, const shell::Json& payload) override {
    emitted.push_back(event);
    Shell::emitAll(event, payload);
  }
  std::vector<std::string> emitted;
};

// A real shell with the application's two pages and nothing opened yet.
class ShellFixture {
 protected:
  QTemporaryDir storage_;
  shell::AssetTable assets_{{{"/index.html", brotliEncode("<title>main</title>")},
                             {"/menubar.html", brotliEncode("<title>calendar</title>")}}};
  shell::CommandTable commands_;
  shell::ManagedState state_;
  RecordingShell shell_{
      shell::ShellConfig{"corvanta-test", storage_.path(), {}, {"main", "calendar"}}, assets_,
      commands_, state_, nullptr};
};

}  // namespace corvanta::testing
