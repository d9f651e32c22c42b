#!/usr/bin/env bash
# Runs the benchmarks under a virtual display and prints their results.
set -euo pipefail
build_dir="${1:-build}"
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu"
# Chromium's sandbox cannot run as root.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
echo "command round trip, page to host to page:"
timeout 300 xvfb-run -a "$build_dir/bench/bench_bridge" 2>/dev/null
echo "socket bridge throughput, loopback server to page reader (bridge harness):"
cmake --build "$build_dir" --target corvanta-harness >/dev/null
timeout 300 node bench/tcp/throughput.mjs "$build_dir/host/corvanta-harness"
echo "encrypted store, 20,000 envelope rows in transactions of 500, then indexed reads:"
cmake --build "$build_dir" --target bench_store_inprocess >/dev/null
"$build_dir/bench/bench_store_inprocess"
echo "commitEnvelopes of 10,000 envelopes with memberships, through the host and the same statements in-process:"
cmake --build "$build_dir" --target bench_statement_replay >/dev/null
CORVANTA_STATEMENT_REPLAY="$build_dir/bench/bench_statement_replay" \
CORVANTA_HARNESS="$build_dir/host/corvanta-harness" timeout 600 npx vitest run --config bench/database/vitest.config.ts --silent=false 2>&1 | grep -o '{"name".*}'
echo "IMAP UID FETCH of 20,000 messages from a loopback Dovecot, through the bridge and the page's parser, beside Python's imaplib:"
CORVANTA_HARNESS="$build_dir/host/corvanta-harness" timeout 600 npx vitest run --config bench/imap/vitest.config.ts --silent=false bench/imap/uidFetchBench.ts 2>&1 | grep -o '{"name".*}'
echo "IMAP INBOX sync of 20,000 messages from a loopback Dovecot through IMAPAdapter and the sync engine into the encrypted store, beside mbsync (FSync yes/no) and imaplib's header fetch:"
CORVANTA_HARNESS="$build_dir/host/corvanta-harness" timeout 900 npx vitest run --config bench/imap/vitest.config.ts --silent=false bench/imap/inboxSyncBench.ts 2>&1 | grep -o '{"name".*}'
echo "IMAP background body hydration of 20,000 messages from a loopback Dovecot through IMAPAdapter and the body hydrator into the encrypted store, beside imaplib's BODY.PEEK[]; window-fill page work; the host's longest stall:"
CORVANTA_HARNESS="$build_dir/host/corvanta-harness" timeout 900 npx vitest run --config bench/imap/vitest.config.ts --silent=false bench/imap/bodyHydrationBench.ts 2>&1 | grep -o '{"name".*}'
echo "IMAP response parser on 1, 10 and 40 MiB lines in 16 KiB chunks (a SEARCH answer; a body literal):"
timeout 300 npx vitest run --config bench/imap/vitest.config.ts --silent=false bench/imap/parserCostBench.ts 2>&1 | grep -o '{"name".*}'
echo "search index of 100,000 messages through the host: indexing rate, then ten queries beside Python's sqlite3 FTS5:"
CORVANTA_HARNESS="$build_dir/host/corvanta-harness" timeout 900 npx vitest run --config bench/search/vitest.config.ts --silent=false 2>&1 | grep -o '{"name".*}'
echo "sync engine, 20,000 corpus envelopes from the scriptable adapter into an encrypted store through the host: first page, a delta of the rest, deltas of 500 flag changes, beside commitEnvelopes of the same rows:"
CORVANTA_HARNESS="$build_dir/host/corvanta-harness" timeout 600 npx vitest run --config bench/sync/vitest.config.ts --silent=false 2>&1 | grep -o '{"name".*}'
echo "mail changes on a 20,000-message store through the host: runMarkRead and runMoveEmail to commit, a 1,000-message bulk mark, a janitor sweep over the 50,000 ceiling, blob puts of 1, 10 and 25 MB beside the insert in-process:"
CORVANTA_STATEMENT_REPLAY="$build_dir/bench/bench_statement_replay" \
CORVANTA_HARNESS="$build_dir/host/corvanta-harness" timeout 900 npx vitest run --config bench/mutations/vitest.config.ts --silent=false 2>&1 | grep -o '{"name".*}'
echo "message list first paint through the host at 10,000 and 100,000 indexed rows: a folder's first 200, the two-inbox unified merge, grouping 200 rows:"
CORVANTA_HARNESS="$build_dir/host/corvanta-harness" timeout 900 npx vitest run --config bench/inbox/vitest.config.ts --silent=false 2>&1 | grep -o '{"name".*}'
echo "message body in the real web engine, 200 KB and 2 MB newsletters: showing the message to the frame's first height report, beside the same HTML as a bare srcdoc:"
timeout 600 npx vitest run --config bench/render/vitest.config.ts --silent=false 2>&1 | grep -o '{"name".*}'
echo "the real application on a loopback Dovecot of 20,000 messages: start-up with a stored IMAP account to the first inbox page, by start-up marker; the form's \"Connect\" to the inbox beside the login's own time:"
CORVANTA_APP="$build_dir/host/corvanta" timeout 900 npx vitest run --config bench/startup/vitest.config.ts --silent=false 2>&1 | grep -o '{"name".*}'
