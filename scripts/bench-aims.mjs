// Reads benchmark output on standard input and passes it through; after each
// result line (one JSON object with a "name") it prints the aims that line
// bears on, each with its figure and "met" or "missed". Aims that compare
// two benchmarks (the driver's inserts against the in-process store) are
// judged once both figures have been seen.
import { createInterface } from "node:readline";

const seen = new Map();
const get = (object, path) => path.split(".").reduce((value, key) => value?.[key], object);

/** Each aim: which line it reads, how it reads its figure, and when it is met. */
const AIMS = [
  {
    line: "1 MiB result",
    aim: "1 MiB answer under 5 ms",
    figure: (r) => r.medianMs,
    met: (f) => f < 5,
    unit: "ms",
  },
  ...["1 MiB result", "1 MiB of rows", "16 MiB result", "1 MiB argument"].map((line) => ({
    line,
    aim: `${line}: at least 200 MB/s`,
    figure: (r) => r.megabytesPerSecond,
    met: (f) => f >= 200,
    unit: "MB/s",
  })),
  {
    line: "commitEnvelopes through the host",
    aim: "commitEnvelopes through the host at least 0.8 of in-process",
    figure: (r) => r.envelopesPerSecond / r.inProcessEnvelopesPerSecond,
    met: (f) => f >= 0.8,
  },
  {
    line: "page driver through the host",
    aim: "page driver inserts at least 0.25 of in-process",
    figure: (r) => {
      const inProcess = seen.get("in-process");
      return inProcess ? r.insertRowsPerSecond / inProcess.insertRowsPerSecond : undefined;
    },
    met: (f) => f >= 0.25,
  },
  ...["plain", "tls"].map((mode) => ({
    line: `socket bridge ${mode}`,
    aim: `socket bridge (${mode}) at least 0.8 of ${mode === "plain" ? "socat" : "openssl s_client"}`,
    figure: (r) => r.bridgeMiBps / r.rawMiBps,
    met: (f) => f >= 0.8,
  })),
  {
    line: /^search query: /,
    aim: "search facade overhead under 2 ms over its statement",
    figure: (r) => get(r, "facade.medianMs") - get(r, "statement.medianMs"),
    met: (f) => f < 2,
    unit: "ms",
  },
  {
    line: /^search query: /,
    aim: "search query p95 under 50 ms at 100,000 messages",
    figure: (r) => get(r, "facade.p95Ms"),
    met: (f) => f < 50,
    unit: "ms",
  },
  {
    line: /^search screen: /,
    aim: "search screen: first results painted under 100 ms (p95) at 100,000 messages",
    figure: (r) => get(r, "firstResultsPainted.p95Ms"),
    met: (f) => f < 100,
    unit: "ms",
  },
  {
    line: "janitor sweep to the message ceiling",
    aim: "no call waits over 33 ms while the janitor's sweep runs",
    figure: (r) =>
      Math.max(r.noOpRoundTrip.longestMs, r.inboxPageRead.longestMs, r.searchIndexRead.longestMs),
    met: (f) => f <= 33,
    unit: "ms",
  },
  ...[
    ["runMarkRead", "runMarkRead"],
    ["runMoveEmail", "runMoveEmail"],
    ["bulkMarkOf1000", "a 1,000-message bulk mark"],
  ].map(([field, what]) => ({
    line: "mail changes through the host",
    aim: `${what} commits under 16 ms (median)`,
    figure: (r) => get(r, `${field}.medianMs`),
    met: (f) => f < 16,
    unit: "ms",
  })),
  {
    line: "mail changes through the host",
    aim: "no host event-loop stall over 16 ms during the changes, the sweep and the blob puts",
    figure: (r) => r.longestEventLoopStallMs,
    met: (f) => f <= 16,
    unit: "ms",
  },
  {
    line: "search indexing",
    aim: "indexing at least 10,000 messages/s at 100,000",
    figure: (r) => r.messagesPerSecond,
    met: (f) => f >= 10_000,
    unit: "msg/s",
  },
  {
    line: /^IMAP INBOX sync/,
    aim: "INBOX sync at least 4,500 msg/s",
    figure: (r) => r.messagesPerSecond,
    met: (f) => f >= 4_500,
    unit: "msg/s",
  },
  {
    line: /^IMAP account added in the application/,
    aim: "in the application: the 20,000 envelopes stored at least 10,000 msg/s",
    figure: (r) => r.messagesPerSecond,
    met: (f) => f >= 10_000,
    unit: "msg/s",
  },
  ...[
    [/^IMAP INBOX sync/, "first inbox page under 1 s"],
    [
      /^IMAP account added in the application/,
      'in the application: "Connect" to the first inbox page under 1 s',
    ],
  ].map(([line, aim]) => ({ line, aim, figure: (r) => r.firstPageMs, met: (f) => f < 1_000, unit: "ms" })),
  {
    line: /^IMAP account added in the application/,
    aim: "in the application: no page frame over 50 ms while the sync runs",
    figure: (r) => r.longestFrameMs,
    met: (f) => f <= 50,
    unit: "ms",
  },
  {
    line: /^start-up to the first inbox page/,
    aim: "start-up to the first inbox page under 1 s (median)",
    figure: (r) => r.medianMs,
    met: (f) => f < 1_000,
    unit: "ms",
  },
  {
    line: /^start-up to the first inbox page/,
    aim: "no host stall over 16 ms during start-up (longest round trip on the host's event loop)",
    figure: (r) => r.longestHostLoopRoundTripMs,
    met: (f) => f <= 16,
    unit: "ms",
  },
  {
    line: /^IMAP "Connect" to the inbox/,
    aim: '"Connect" to the first inbox page under 1 s beyond the login\'s own time',
    figure: (r) => r.beyondLoginMs,
    met: (f) => f < 1_000,
    unit: "ms",
  },
  {
    line: /^background body hydration/,
    aim: "background body hydration at half of imaplib's rate or more",
    figure: (r) => r.toImaplibRatio,
    met: (f) => f >= 0.5,
  },
  {
    line: "sync engine through the host",
    aim: "engine share of commit on deltas of 500 flag changes under 0.10",
    figure: (r) => r.flagEngineShareOfCommit,
    met: (f) => f < 0.1,
  },
  {
    line: "secure send seal",
    aim: "sealing 10 MB of attachments under a second",
    figure: (r) => r.medianMs,
    met: (f) => f < 1000,
    unit: "ms",
  },
  {
    line: "secure send seal",
    aim: "no frame over 16 ms while sealing",
    figure: (r) => r.longestFrameGapMs,
    // One 60 Hz frame lasts 16.7 ms; the in-page frame counts use the same bound.
    met: (f) => f <= 16.7,
    unit: "ms",
  },
  ...["attachment preview 20-page PDF", "attachment preview 10 MB image"].map((line) => ({
    line,
    aim: `${line}: press to first paint under 300 ms`,
    figure: (r) => r.storedMedianMs,
    met: (f) => f < 300,
    unit: "ms",
  })),
  {
    line: "message body selection 200 KB",
    aim: "selecting a 200 KB newsletter to its first height report under 100 ms",
    figure: (r) => r.openToPaintMs,
    met: (f) => f < 100,
    unit: "ms",
  },
  ...["message body selection 200 KB", "message body selection 2 MB"].map((line) => ({
    line,
    aim: `${line}: at most twice the bare load`,
    figure: (r) => r.ratioToImageFree,
    met: (f) => f <= 2,
  })),
  {
    line: (r) => typeof r.aimMs === "number",
    aim: "median within the line's own aim",
    figure: (r) => r.medianMs,
    met: (f, r) => f <= r.aimMs,
    unit: "ms",
  },
  ...["dock updated after flag", "Focus & Reply first paint"].flatMap((line) => [
    { line, aim: `${line}: p95 under 100 ms`, figure: (r) => r.p95Ms, met: (f) => f < 100, unit: "ms" },
    { line, aim: `${line}: no frame over 16 ms`, figure: (r) => r.framesOver16ms, met: (f) => f === 0 },
  ]),
  {
    line: "message list in the application",
    aim: "folder open to first painted row under 100 ms (median)",
    figure: (r) => r.folderOpenToFirstPaintMedianMs,
    met: (f) => f < 100,
    unit: "ms",
  },
  {
    line: "compose editor",
    aim: "compose editor: open to ready under 200 ms",
    figure: (r) => r.openToReadyMs,
    met: (f) => f < 200,
    unit: "ms",
  },
  {
    line: "compose editor",
    aim: "compose editor: no keystroke over a 16 ms frame while typing over a 200 KB quote",
    figure: (r) => r.keystrokesOver16ms,
    met: (f) => f === 0,
  },
  ...[
    ["allInStoreMs", "all 20 accounts in the store"],
    ["defaultFirstPageMs", "the default account's first inbox page"],
  ].map(([field, what]) => ({
    line: "first sync of a 20-account vault",
    aim: `first sync to ${what} under 1 s`,
    figure: (r) => r[field],
    met: (f) => f < 1000,
    unit: "ms",
  })),
];

const matches = (test, result) =>
  typeof test === "function"
    ? test(result)
    : test instanceof RegExp
      ? test.test(result.name)
      : test === result.name;

function judge(result) {
  for (const { line, aim, figure, met, unit } of AIMS) {
    if (!matches(line, result)) continue;
    const value = figure(result);
    if (typeof value !== "number" || !Number.isFinite(value)) {
      console.log(`  aim: ${aim}: no figure (missed)`);
      continue;
    }
    const shown = Math.abs(value) >= 100 ? Math.round(value) : Number(value.toFixed(3));
    console.log(
      `  aim: ${aim}: ${shown}${unit ? ` ${unit}` : ""} (${met(value, result) ? "met" : "missed"})`,
    );
  }
}

for await (const text of createInterface({ input: process.stdin })) {
  console.log(text);
  const json = /\{.*\}/.exec(text)?.[0];
  if (!json) continue;
  let result;
  try {
    result = JSON.parse(json);
  } catch {
    continue;
  }
  // The socket bench names its lines by mode.
  if (result.case !== undefined && result.name === undefined) result.name = `socket bridge ${result.case}`;
  if (typeof result.name !== "string") continue;
  seen.set(result.name, result);
  judge(result);
}
