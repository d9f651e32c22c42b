// Socket bridge throughput on loopback: a 50 MiB stream from a local server
// through the host's socket commands and channel into a page-side reader (the
// bridge harness, JSON lines), plain and TLS, next to socat / openssl s_client
// reading the same stream in the same run. Prints one JSON line per case.
//   node bench/tcp/throughput.mjs [path/to/corvanta-harness]
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createServer, Socket } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { randomBytes } from "node:crypto";

const SIZE = 50 * 1024 * 1024;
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

async function throughBridge(port, useTls) {
  const child = spawn(harness, [], {
    env: { ...process.env, LOCALAPPDATA: dir, CORVANTA_HARNESS_EXTRA_CA: path("ca.pem") },
    stdio: ["pipe", "pipe", "inherit"],
  });
  let bytes = 0;
  const started = process.hrtime.bigint();
  const finished = new Promise((done, fail) => {
    createInterface({ input: child.stdout }).on("line", (text) => {
      const line = JSON.parse(text);
      if (line.err) fail(new Error(line.err));
      const message = line.message;
      if (!message) return;
      if (message.event === "data") bytes += Buffer.from(message.data, "base64").length;
      if (message.event === "close") done();
    });
  });
  const args = { id: "bench", host: "localhost", port, useTls, onEvent: { __channel: 1 } };
  child.stdin.write(JSON.stringify({ id: 1, cmd: "tcp_connect", args }) + "\n");
  await finished;
  const seconds = Number(process.hrtime.bigint() - started) / 1e9;
  child.stdin.end();
  await new Promise((done) => child.once("exit", done));
  if (bytes !== SIZE) throw new Error(`bridge delivered ${bytes} of ${SIZE} bytes`);
  return seconds;
}

function serve(port, tls) {
  const listen = tls
    ? `OPENSSL-LISTEN:${port},bind=127.0.0.1,reuseaddr,fork,cert=${path("server.pem")},key=${path("server.key")},verify=0`
    : `TCP-LISTEN:${port},bind=127.0.0.1,reuseaddr,fork`;
  return spawn("socat", [listen, `SYSTEM:cat ${path("stream")}`], { stdio: "ignore" });
}

try {
  writeFileSync(path("stream"), randomBytes(SIZE));
  execFileSync(resolve("desktop-shared/src/testing/make-test-pki.sh"), [dir, "Bench CA"], { stdio: "pipe" });

  for (const tls of [false, true]) {
    const port = await freePort();
    const server = serve(port, tls);
    try {
      await untilListening(port);
      const raw = tls
        ? timed("sh", [
            "-c",
            `openssl s_client -connect 127.0.0.1:${port} -quiet -ign_eof </dev/null >/dev/null 2>&1`,
          ])
        : timed("socat", ["-u", `TCP:127.0.0.1:${port}`, "OPEN:/dev/null"]);
      const bridge = await throughBridge(port, tls);
      const mib = SIZE / (1024 * 1024);
      console.log(
        JSON.stringify({
          case: tls ? "tls" : "plain",
          mib,
          rawMiBps: +(mib / raw).toFixed(1),
          bridgeMiBps: +(mib / bridge).toFixed(1),
          ratio: +(raw / bridge).toFixed(2),
        }),
      );
    } finally {
      server.kill();
    }
  }
} finally {
  rmSync(dir, { recursive: true, force: true });
}
