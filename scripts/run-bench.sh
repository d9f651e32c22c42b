#!/usr/bin/env bash
# Runs the benchmarks under a virtual display and prints their results, each
# aim beside its figure with "met" or "missed" (scripts/bench-aims.mjs). The
# whole output of every benchmark, errors included, stays in
# <build>/bench-output/; a benchmark that fails shows the end of its output
# and the others still run. Temporary folders live in one folder of the run,
# removed at the end.
set -uo pipefail
build_dir="${1:-build}"
out_dir="$build_dir/bench-output"
rm -rf "$out_dir"
mkdir -p "$out_dir"
run_tmp="$(mktemp -d "${TMPDIR:-/tmp}/corvanta-bench.XXXXXX")"
# The application's runtime folder, which Qt would otherwise make in the temporary folder.
runtime_dir="$(mktemp -d "${TMPDIR:-/tmp}/corvanta-bench-runtime.XXXXXX")"
trap 'rm -rf "$run_tmp" "$runtime_dir"' EXIT
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$runtime_dir}"
# Servers that drop root (Dovecot's mail processes) must reach their folders in it.
chmod 755 "$run_tmp"
export TMPDIR="$run_tmp"
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu"
# Chromium's sandbox cannot run as root.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
export CORVANTA_HARNESS="$build_dir/host/corvanta-harness"
export CORVANTA_STATEMENT_REPLAY="$build_dir/bench/bench_statement_replay"
failures=0

# bench <log name> <title> <command...>: runs one benchmark, keeps its output,
# prints its result lines.
bench() {
  local log="$out_dir/$1.log" title="$2"
  shift 2
  echo "$title"
  "$@" >"$log" 2>&1
  local code=$?
  grep -o '{".*}' "$log"
  if [ "$code" -ne 0 ]; then
    failures=$((failures + 1))
    echo "  FAILED (exit $code); the end of its output ($log):"
    tail -n 20 "$log" | sed 's/^/    /'
  fi
}

{
  cmake --build "$build_dir" --target corvanta-harness bench_bridge bench_store_inprocess \
    bench_statement_replay >"$out_dir/build.log" 2>&1 || echo "building the benchmarks failed: $out_dir/build.log"
  bench bridge "command round trip, page to host to page:" \
    timeout 300 xvfb-run -a "$build_dir/bench/bench_bridge"
  bench tcp "socket bridge throughput, loopback server to page reader (bridge harness):" \
    timeout 300 node bench/tcp/throughput.mjs "$CORVANTA_HARNESS"
  bench store "encrypted store, 20,000 envelope rows in transactions of 500, then indexed reads:" \
    "$build_dir/bench/bench_store_inprocess"
  bench database "commitEnvelopes of 10,000 envelopes with memberships, through the host and the same statements in-process:" \
    timeout 600 npx vitest run --silent=false --config bench/database/vitest.config.ts
  bench imap-uid-fetch "IMAP UID FETCH of 20,000 messages from a loopback Dovecot, through the bridge and the page's parser, beside Python's imaplib:" \
    timeout 600 npx vitest run --silent=false --config bench/imap/vitest.config.ts bench/imap/uidFetchBench.ts
  bench imap-inbox-sync "IMAP INBOX sync of 20,000 messages from a loopback Dovecot through IMAPAdapter and the sync engine into the encrypted store, beside mbsync (FSync yes/no) and imaplib's header fetch:" \
    timeout 900 npx vitest run --silent=false --config bench/imap/vitest.config.ts bench/imap/inboxSyncBench.ts
  bench imap-parser "IMAP response parser on 1, 10 and 40 MiB lines in 16 KiB chunks (a SEARCH answer; a body literal):" \
    timeout 300 npx vitest run --silent=false --config bench/imap/vitest.config.ts bench/imap/parserCostBench.ts
  bench search "search index of 100,000 messages through the host: indexing rate, then ten queries beside Python's sqlite3 FTS5:" \
    timeout 900 npx vitest run --silent=false --config bench/search/vitest.config.ts
  bench sync "sync engine, 20,000 corpus envelopes from the scriptable adapter into an encrypted store through the host: first page, a delta of the rest, deltas of 500 flag changes, beside commitEnvelopes of the same rows:" \
    timeout 600 npx vitest run --silent=false --config bench/sync/vitest.config.ts
  bench mutations "mail changes on a 20,000-message store through the host: runMarkRead and runMoveEmail to commit, a 1,000-message bulk mark, a janitor sweep over the 50,000 ceiling, blob puts of 1, 10 and 25 MB beside the insert in-process:" \
    timeout 900 npx vitest run --silent=false --config bench/mutations/vitest.config.ts
  bench janitor "the janitor's sweep of one 100,000-message account to its 50,000 ceiling through the host, the search and thread indexes listening: the longest wait of a no-op round trip, an inbox page and a search-file read run beside it:" \
    timeout 900 npx vitest run --silent=false --config bench/janitor/vitest.config.ts
  bench account-removal "removing a 20,000-message account through the host: the store dropping it, the whole local clean-up, the host's longest stall:" \
    timeout 600 npx vitest run --silent=false --config bench/removal/vitest.config.ts
  bench inbox "message list first paint through the host at 10,000 and 100,000 indexed rows: a folder's first 200, the two-inbox unified merge, grouping 200 rows:" \
    timeout 900 npx vitest run --silent=false --config bench/inbox/vitest.config.ts
  bench imap-body-hydration "IMAP background body hydration of 20,000 messages from a loopback Dovecot through IMAPAdapter and the body hydrator into the encrypted store, beside imaplib's BODY.PEEK[]; window-fill page work; the host's longest stall:" \
    timeout 900 npx vitest run --silent=false --config bench/imap/vitest.config.ts bench/imap/bodyHydrationBench.ts
  bench list "message list at 10,000 and 100,000 stored envelopes: a page of 200 read through the host at the top, after 5,000 rows and at the end; the list build per page-in up to 5,000 rows, remembering its threads beside a rebuild; in the application, launch to the first row, then scrolling 5,000 rows at 60 Hz (frames over 25 ms, long tasks, rows in the DOM):" \
    timeout 900 npx vitest run --silent=false --config bench/list/vitest.config.ts
  bench render "message body in the real web engine, 200 KB and 2 MB newsletters: showing the message to the frame's first height report, beside the same HTML as a bare srcdoc; then selecting each in the application's list (stored from a loopback Dovecot) to that report:" \
    timeout 900 npx vitest run --silent=false --config bench/render/vitest.config.ts bench/render/bodyPaint.perf.ts bench/render/bodySelection.perf.ts
  bench attachment-paint "attachment preview in the application, from a loopback Dovecot: pressing a 20-page PDF and a 10 MB image to the first paint of each, fetched from the server and then from the store:" \
    timeout 600 npx vitest run --silent=false --config bench/attachments/vitest.config.ts
  bench compose-editor "compose editor in the real web engine: opening a draft in the editor loaded ahead to its ready (empty, and with a 200 KB quote; cold, from a new frame, for comparison), and each keystroke's own work (handlers and the frame that shows it) while typing above that quote:" \
    timeout 600 npx vitest run --silent=false --config bench/render/vitest.config.ts bench/render/composeEditor.perf.ts
  bench secure-send "Secure Send in the real web engine: sealing a message with 10 MB of attachments on the application's worker and on the window's thread, and the longest gap between animation frames meanwhile:" \
    timeout 600 npx vitest run --silent=false --config bench/secureSend/vitest.config.ts
  bench search-screen "the search screen in the application over 100,000 stored messages: debounce firing to the first result row painted for six kinds of query, beside the query's own time in the page:" \
    timeout 1500 npx vitest run --silent=false --config bench/searchScreen/vitest.config.ts
  bench startup "the real application on a loopback Dovecot of 20,000 messages: start-up with a stored IMAP account to the first inbox page, by start-up marker; the form's \"Connect\" to the inbox beside the login's own time:" \
    env CORVANTA_APP="$build_dir/host/corvanta" timeout 900 npx vitest run --silent=false --config bench/startup/vitest.config.ts \
    bench/startup/startup.perf.ts bench/startup/connect.perf.ts
  bench window-sync "the real application adding an IMAP account on a loopback Dovecot of 20,000 messages: \"Connect\" to the first inbox page and to all 20,000 envelopes in the encrypted store, the page's longest frame meanwhile, beside mbsync's pull of the same mailbox into a Maildir:" \
    env CORVANTA_APP="$build_dir/host/corvanta" timeout 900 npx vitest run --silent=false --config bench/startup/vitest.config.ts \
    bench/startup/windowSync.perf.ts
  bench flagged "Reply Later dock and Focus & Reply in the application at 100,000 stored messages and 500 Reply Later threads over two accounts: \"l\" to the dock's count painted, opening Focus & Reply to its first card painted:" \
    env CORVANTA_APP="$build_dir/host/corvanta" timeout 900 npx vitest run --silent=false --config bench/flagged/vitest.config.ts
  bench vault-first-sync "a new device signing in to a vault of 20 IMAP accounts on a loopback Dovecot, through the host: the first sync to all 20 in the store and to the default account's first inbox page:" \
    timeout 600 npx vitest run --silent=false --config bench/vault/vitest.config.ts
  bench thread "a 50-message conversation with stored bodies in the application: selecting it to the last open card's body painted, and a j/k focus move to the focused card drawn:" \
    env CORVANTA_APP="$build_dir/host/corvanta" timeout 600 npx vitest run --silent=false --config bench/thread/vitest.config.ts
  left="$(find "$run_tmp" -mindepth 1 -maxdepth 1 | head -n 5)"
  if [ -n "$left" ]; then echo "temporary folders the benchmarks left behind (removed now):"; echo "$left"; fi
  if [ "$failures" -gt 0 ]; then
    echo "$failures benchmark(s) failed; their output is in $out_dir"
    touch "$out_dir/FAILED"
  fi
} | node scripts/bench-aims.mjs
[ ! -e "$out_dir/FAILED" ]
