// Socket bridge throughput on loopback: a 50 MiB stream from a local server
// through the host's socket commands and channel into a page-side reader (the
// bridge harness, JSON lines), plain and TLS, next to socat / openssl s_client
// reading the same stream from the same server in the same run, each the
// median of RUNS, taken in turns. The TLS case checks that both clients
// agreed the same protocol version and cipher with the server. Prints one
// JSON line per case.
//   node bench/tcp/throughput.mjs [path/to/corvanta-harness]
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createServer, Socket } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { randomBytes } from "node:crypto";

const SIZE = 50 * 1024 * 1024;
const RUNS = 3;
const harness = resolve(process.argv[2] ?? "build/host/corvanta-harness");
const dir = mkdtempSync(join(tmpdir(), "corvanta-bench-"));
const path = (name) => join(dir, name);

async function freePort() {
  const server = createServer();
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  const { port } = server.address();
  await new Promise((done) => server.close(done));
  return port;
}

async function untilListening(port) {
  for (let i = 0; i < 200; i++) {
    const ok = await new Promise((done) => {
      const probe = new Socket();
      probe.once("connect", () => (probe.destroy(), done(true)));
      probe.once("error", () => done(false));
      probe.connect(port, "127.0.0.1");
    });
    if (ok) return;
    await new Promise((done) => setTimeout(done, 25));
  }
  throw new Error(`nothing listens on ${port}`);
}

function timed(command, args) {
  const started = process.hrtime.bigint();
  execFileSync(command, args, { stdio: ["ignore", "ignore", "ignore"] });
  return Number(process.hrtime.bigint() - started) / 1e9;
}

// Calls `handle` with each line of `stream`'s text, cut out of the chunks it
// came in and decoded once (readline joins and splits strings instead).
function eachLine(stream, handle) {
  let pieces = []; // of a line not yet ended
  stream.on("data", (chunk) => {
    let from = 0;
    for (let end = chunk.indexOf(10); end !== -1; end = chunk.indexOf(10, from)) {
      const piece = chunk.subarray(from, end);
      handle((pieces.length ? Buffer.concat([...pieces, piece]) : piece).toString("utf8"));
      pieces = [];
      from = end + 1;
    }
    if (from < chunk.length) pieces.push(chunk.subarray(from));
  });
}

async function throughBridge(port, useTls) {
  const child = spawn(harness, [], {
    env: { ...process.env, LOCALAPPDATA: dir, CORVANTA_HARNESS_EXTRA_CA: path("ca.pem") },
    stdio: ["pipe", "pipe", "inherit"],
  });
  const answers = new Map();
  let bytes = 0;
  const finished = new Promise((done, fail) => {
    eachLine(child.stdout, (text) => {
      const line = JSON.parse(text);
      if (line.err) fail(new Error(line.err));
      if (line.id !== undefined) answers.get(line.id)?.();
      const message = line.message;
      if (!message) return;
      if (message.event === "data") bytes += Buffer.from(message.data, "base64").length;
      if (message.event === "close") done();
    });
  });
  const request = (id, cmd, args) => {
    const answered = new Promise((done) => answers.set(id, done));
    child.stdin.write(JSON.stringify({ id, cmd, args }) + "\n");
    return answered;
  };
  // The clock starts once the harness answers: in the application the host
  // is running already, and loading its libraries is no part of a
  // connection. The raw clients' own start (a few milliseconds) stays in.
  await request(1, "tcp_close", { id: "not-yet-open" });
  const started = process.hrtime.bigint();
  request(2, "tcp_connect", { id: "bench", host: "localhost", port, useTls, onEvent: { __channel: 1 } });
  await finished;
  const seconds = Number(process.hrtime.bigint() - started) / 1e9;
  child.stdin.end();
  await new Promise((done) => child.once("exit", done));
  if (bytes !== SIZE) throw new Error(`bridge delivered ${bytes} of ${SIZE} bytes`);
  return seconds;
}

// The server, and what it logs of each TLS session it agrees.
function serve(port, tls) {
  const listen = tls
    ? `OPENSSL-LISTEN:${port},bind=127.0.0.1,reuseaddr,fork,cert=${path("server.pem")},key=${path("server.key")},verify=0`
    : `TCP-LISTEN:${port},bind=127.0.0.1,reuseaddr,fork`;
  const server = spawn("socat", ["-d", "-d", listen, `SYSTEM:cat ${path("stream")}`], {
    stdio: ["ignore", "ignore", "pipe"],
  });
  let log = "";
  server.stderr.on("data", (chunk) => (log += chunk));
  const sessions = () =>
    [...log.matchAll(/SSL proto version used: (\S+)[^]*?SSL connection using (\S+)/g)].map(
      ([, version, cipher]) => `${version} ${cipher}`,
    );
  // The protocol version and cipher of the `count`th session, e.g. "TLSv1.3 TLS_AES_256_GCM_SHA384",
  // once the server's log has reached it.
  const session = async (count) => {
    for (let wait = 0; sessions().length < count && wait < 100; wait++)
      await new Promise((done) => setTimeout(done, 20));
    return sessions()[count - 1] ?? "unknown";
  };
  return { stop: () => server.kill(), session };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

try {
  writeFileSync(path("stream"), randomBytes(SIZE));
  execFileSync(resolve("desktop-shared/src/testing/make-test-pki.sh"), [dir, "Bench CA"], { stdio: "pipe" });

  for (const tls of [false, true]) {
    const port = await freePort();
    const server = serve(port, tls);
    try {
      await untilListening(port);
      const raw = [];
      const bridge = [];
      const sessions = [];
      for (let run = 0; run < RUNS; run++) {
        raw.push(
          tls
            ? timed("sh", [
                "-c",
                `openssl s_client -connect 127.0.0.1:${port} -quiet -ign_eof </dev/null >/dev/null 2>&1`,
              ])
            : timed("socat", ["-u", `TCP:127.0.0.1:${port}`, "OPEN:/dev/null"]),
        );
        if (tls) sessions.push(`s_client: ${await server.session(2 * run + 1)}`);
        bridge.push(await throughBridge(port, tls));
        if (tls) sessions.push(`bridge: ${await server.session(2 * run + 2)}`);
      }
      const agreed = new Set(sessions.map((session) => session.split(": ")[1]));
      if (agreed.size > 1) throw new Error(`the clients agreed different sessions: ${sessions.join("; ")}`);
      const mib = SIZE / (1024 * 1024);
      console.log(
        JSON.stringify({
          case: tls ? "tls" : "plain",
          mib,
          runs: RUNS,
          rawMiBps: +(mib / median(raw)).toFixed(1),
          bridgeMiBps: +(mib / median(bridge)).toFixed(1),
          ratio: +(median(raw) / median(bridge)).toFixed(2),
          ...(tls ? { session: [...agreed][0] } : {}),
        }),
      );
    } finally {
      server.stop();
    }
  }
} finally {
  rmSync(dir, { recursive: true, force: true });
}
