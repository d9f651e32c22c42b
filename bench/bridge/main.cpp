// Measures the command round trip as the page sees it: the built page's own
// bridge facade calls the host through the web engine and awaits the answer.
// Prints one JSON line per case with the median and 99th percentile in ms,
// and the rate in MB/s for the large ones (scripts/bench-aims.mjs judges them).
#include "lib/commands.h"
#include "shell/asset_scheme.h"
#include "shell/shell.h"

#include <brotli/encode.h>
#include <QApplication>
#include <QDirIterator>
#include <QTemporaryDir>

#include <cstdio>
#include <iostream>

namespace {

using corvanta::shell::Answer;
using corvanta::shell::CommandContext;
using corvanta::shell::Json;
using corvanta::shell::JsonList;
using corvanta::shell::Mode;
using corvanta::shell::params;

// Compresses in one call: the buffer is allocated at brotli's worst-case size plus 16 bytes of
// slack, then cut to what the encoder wrote.
QByteArray compress(const QByteArray& plain) {
  QByteArray out(static_cast<qsizetype>(BrotliEncoderMaxCompressedSize(plain.size()) + 16), '\0');
  // Passed by pointer, this is the buffer's capacity going in and the compressed length coming
  // out, so the resize has to follow the call.
  size_t size = static_cast<size_t>(out.size());
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                        static_cast<size_t>(plain.size()),
                        reinterpret_cast<const uint8_t*>(plain.constData()), &size,
                        reinterpret_cast<uint8_t*>(out.data()));
  out.resize(static_cast<qsizetype>(size));
  return out;
}

// The bench page, next to the real assets so it loads the real facade.
QByteArray benchPage(const std::string& bridgeModule) {
  // The script is two raw strings joined around the module path. Each case makes up to 50
  // unmeasured calls first, then sorts its samples and picks by index: of 2000 samples the median
  // is index 1000 and the 99th percentile index 1980, while of 10 samples the latter is index 9,
  // the slowest. Rates use decimal megabytes, so 1 MiB in a 2 ms median gives 524. The row count
  // comes from the JSON length of a one-row answer less its two brackets.
  return QByteArray::fromStdString(R"(<!doctype html><html><body><script type="module">
const bridge = await import(")" + bridgeModule +
                                   R"(");
bridge.installHostTransport(bridge.qwebchannelTransport());
async function measure(name, calls, command, args, bytes) {
  for (let i = 0; i < Math.min(50, calls); i++) await bridge.invoke(command, args);
  const samples = [];
  for (let i = 0; i < calls; i++) {
    const start = performance.now();
    await bridge.invoke(command, args);
    samples.push(performance.now() - start);
  }
  samples.sort((a, b) => a - b);
  const at = (q) => samples[Math.min(samples.length - 1, Math.floor(q * samples.length))];
  const result = { name, calls, medianMs: at(0.5), p99Ms: at(0.99) };
  if (bytes) result.megabytesPerSecond = Math.round(bytes / 1e6 / (result.medianMs / 1000));
  return result;
}
const MIB = 1048576;
// Rows as a query answers them: 4,096 objects of about 256 characters each.
const rowText = JSON.stringify(await bridge.invoke("bench_rows", { rows: 1 })).length - 2;
const results = [
  await measure("no-op command", 2000, "cancel_notification", { emailId: "bench" }),
  await measure("1 MiB result", 100, "bench_payload", { bytes: MIB }, MIB),
  await measure("1 MiB of rows", 100, "bench_rows", { rows: Math.round(MIB / rowText) }, MIB),
  await measure("16 MiB result", 10, "bench_payload", { bytes: 16 * MIB }, 16 * MIB),
  await measure("1 MiB argument", 100, "bench_argument", { text: "x".repeat(MIB) }, MIB),
];
await bridge.invoke("bench_report", { results });
</script></body></html>)");
}

}  // namespace

int main(int argc, char** argv) {
  // These two steps come before the application object because Qt WebEngine expects custom schemes
  // to be registered, and Qt this attribute to be set, before it is constructed.
  corvanta::shell::registerAppScheme();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(argc, argv);
  // Lives until main returns, so the profile directory exists for the whole run and is deleted
  // afterwards.
  QTemporaryDir storage;

  corvanta::shell::AssetTable product =
      corvanta::shell::AssetTable::fromResources(QStringLiteral(":/page"));
  // Collects the built page's entries under their own keys, so the bench page can import the real
  // module by its usual path.
  std::map<std::string, QByteArray> entries;
  std::string bridgeModule;
  for (const char* key : {"/index.html"}) entries.emplace(key, *product.find(key));
  const QString root = QStringLiteral(":/page");
  QDirIterator files(root + QStringLiteral("/assets"), QDir::Files);
  while (files.hasNext()) {
    // Cutting off the root leaves the table's key: ":/page/assets/a.js" becomes "/assets/a.js".
    const std::string key = files.next().mid(root.size()).toStdString();
    entries.emplace(key, *product.find(key));
    // The module is found by prefix and suffix, since the middle of its file name is not fixed
    // here. If several files match, the last one visited is used.
    if (key.rfind("/assets/host-bridge-", 0) == 0 && key.size() > 3 &&
        key.compare(key.size() - 3, 3, ".js") == 0)
      bridgeModule = key;
  }
  // Checked before the page is composed, because the page's import needs this path.
  if (bridgeModule.empty()) {
    std::fputs("bench_bridge: the built page has no host-bridge module\n", stderr);
    return 1;
  }
  // The key matches the window's url below. The page is compressed here, whereas the product's
  // entries are copied just as the table holds them.
  entries.emplace("/bench.html", compress(benchPage(bridgeModule)));
  static const corvanta::shell::AssetTable assets(std::move(entries));

  // Starting from the product's own table means the no-op case calls the real
  // "cancel_notification" command; the bench commands are added beside it.
  corvanta::shell::CommandTable table = corvanta::commandTable();
  table.add("bench_payload", Mode::Sync, params<std::uint32_t>("bytes"),
            [](CommandContext&, std::uint32_t bytes) {
              // Plain "x" characters need no JSON escaping, so the string's encoded length stays
              // equal to the requested size plus quotes.
              return Answer::success(std::string(bytes, 'x'));
            });
  table.add("bench_rows", Mode::Sync, params<std::uint32_t>("rows"),
            [](CommandContext&, std::uint32_t rows) {
              Json answer = Json::array();
              // Later rows are slightly longer than the row the page measured: row 4000 has three
              // more digits than row 0 in both id and subject, six characters in all. The total
              // therefore ends a little above 1 MiB.
              for (std::uint32_t i = 0; i < rows; ++i)
                answer.push_back({{"id", "m-" + std::to_string(i)},
                                  {"received_at", 1'700'000'000'000 + i},
                                  {"subject", "Subject of message " + std::to_string(i)},
                                  {"from_address", "sender@example.org"},
                                  {"is_read", i % 2},
                                  {"snippet", std::string(150, 's')}});
              return Answer::success(std::move(answer));
            });
  table.add("bench_argument", Mode::Sync, params<std::string>("text"),
            [](CommandContext&, const std::string& text) {
              // Answers only the length, so the large text crosses the bridge in one direction.
              return Answer::success(static_cast<std::uint64_t>(text.size()));
            });
  // Ends the run: the page calls it last, and the output is flushed before the exit is requested.
  table.add("bench_report", Mode::Sync, params<JsonList>("results"),
            [](CommandContext& context, const JsonList& results) {
              for (const Json& line : results) std::cout << line.dump() << '\n';
              std::cout << std::flush;
              context.app.requestExit(0);
              return Answer::success();
            });

  corvanta::shell::ShellConfig config;
  config.profileName = "corvanta-bench";
  config.storagePath = storage.path();
  corvanta::shell::WindowSpec window;
  window.label = "main";
  window.url = "bench.html";
  window.title = "bridge bench";
  window.visible = true;
  config.windows = {window};
  // Must repeat the label of the window above, which is how the bench window is named here.
  config.bridgedWindows = {"main"};

  corvanta::shell::ShellBuilder builder;
  builder.commands(std::move(table));
  return builder.run(std::move(config), assets);
}
