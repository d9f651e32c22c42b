import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { createServer, Socket, type Server } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";

/** A server process or socket on 127.0.0.1 that the test started and must stop. */
export interface Peer {
  port: number;
  stop(): Promise<void>;
}

/** A port that is free right now on 127.0.0.1. */
export async function freePort(): Promise<number> {
  const server = createServer();
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  const address = server.address();
  await new Promise((done) => server.close(done));
  if (address === null || typeof address === "string") throw new Error("no port");
  return address.port;
}

function stopProcess(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((done) => {
    child.once("exit", () => done());
    child.kill("SIGTERM");
  });
}

async function untilListening(port: number, child: ChildProcess, name: string): Promise<void> {
  for (let attempt = 0; attempt < 100; attempt++) {
    if (child.exitCode !== null) throw new Error(`${name} exited with ${child.exitCode}`);
    const ok = await new Promise<boolean>((done) => {
      const probe = new Socket();
      probe.once("connect", () => {
        probe.destroy();
        done(true);
      });
      probe.once("error", () => done(false));
      probe.connect(port, "127.0.0.1");
    });
    if (ok) return;
    await new Promise((done) => setTimeout(done, 50));
  }
  throw new Error(`${name} did not listen on ${port}`);
}

/** socat echoing every byte back, one connection after another. */
export async function startSocatEcho(): Promise<Peer> {
  const port = await freePort();
  const child = spawn("socat", [`TCP-LISTEN:${port},bind=127.0.0.1,reuseaddr,fork`, "PIPE"], {
    stdio: "ignore",
  });
  await untilListening(port, child, "socat");
  return { port, stop: () => stopProcess(child) };
}

/** A test certificate authority and a server certificate for "localhost" signed by it. */
export interface TestPki {
  dir: string;
  caPem: string;
  certPem: string;
  keyPem: string;
  remove(): void;
}

export function makeTestPki(commonName = "Corvanta Test CA"): TestPki {
  const dir = mkdtempSync(join(tmpdir(), "corvanta-pki-"));
  const path = (name: string): string => join(dir, name);
  execFileSync(resolve(import.meta.dirname, "make-test-pki.sh"), [dir, commonName], { stdio: "pipe" });
  return {
    dir,
    caPem: path("ca.pem"),
    certPem: path("server.pem"),
    keyPem: path("server.key"),
    remove: () => rmSync(dir, { recursive: true, force: true }),
  };
}

/** openssl s_server with `pki`'s certificate, sending back each line reversed. */
export async function startOpensslReverser(pki: TestPki): Promise<Peer> {
  const port = await freePort();
  const child = spawn(
    "openssl",
    ["s_server", "-accept", `127.0.0.1:${port}`, "-cert", pki.certPem, "-key", pki.keyPem, "-rev", "-quiet"],
    { stdio: "ignore" },
  );
  await untilListening(port, child, "openssl s_server");
  return { port, stop: () => stopProcess(child) };
}

export interface DovecotOptions {
  /** The capabilities announced (imap_capability), to hide extensions. */
  capability?: string;
  /** Allow logins without TLS. */
  plaintext?: boolean;
  /** Also listen with TLS from the first byte (`imapsPort`). */
  imaps?: boolean;
  /** Appended to the server's configuration. */
  configExtra?: string;
}

export interface DovecotPeer extends Peer {
  /** The TLS-from-the-first-byte port, with `imaps`. */
  imapsPort?: number;
  /** The server's configuration file, for `doveadm -c`. */
  config: string;
  /** Delivers `message` into a user's mailbox as another client would (doveadm save). */
  deliver(user: string, message: string, mailbox?: string): void;
}

/** Dovecot IMAP with STARTTLS on `pki`'s certificate, through tests/servers; any user, password "pass". */
export async function startDovecot(pki: TestPki, options: DovecotOptions = {}): Promise<DovecotPeer> {
  const script = resolve(import.meta.dirname, "../../../tests/servers/dovecot-imap.sh");
  const args = [pki.certPem, pki.keyPem];
  if (options.capability !== undefined) args.push("--capability", options.capability);
  if (options.plaintext) args.push("--plaintext");
  if (options.imaps) args.push("--imaps");
  if (options.configExtra !== undefined) args.push("--config-extra", options.configExtra);
  const child = spawn(script, args, { stdio: ["pipe", "pipe", "inherit"] });
  const printed = new Map<string, string>();
  await new Promise<void>((done, fail) => {
    child.once("exit", (code) => fail(new Error(`dovecot script exited with ${code}`)));
    createInterface({ input: child.stdout }).on("line", (line) => {
      const match = /^(\w+)=(.*)$/.exec(line);
      if (!match) return;
      printed.set(match[1] as string, match[2] as string);
      if (match[1] === "port") done();
    });
  });
  const config = printed.get("config") as string;
  const imapsPort = printed.get("imaps_port");
  return {
    port: Number(printed.get("port")),
    config,
    ...(imapsPort !== undefined && { imapsPort: Number(imapsPort) }),
    deliver: (user, message, mailbox = "INBOX") => {
      execFileSync("doveadm", ["-c", config, "save", "-u", user, "-m", mailbox], { input: message });
    },
    stop: () =>
      new Promise<void>((done) => {
        if (child.exitCode !== null) return done();
        child.once("exit", () => done());
        child.stdin.end();
      }),
  };
}

/** Accepts TCP connections and never sends a byte, so a TLS handshake never finishes. */
export async function startSilentServer(): Promise<Peer> {
  const sockets = new Set<Socket>();
  const server: Server = createServer((socket) => {
    sockets.add(socket);
    socket.on("close", () => sockets.delete(socket));
  });
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  const address = server.address();
  if (address === null || typeof address === "string") throw new Error("no port");
  return {
    port: address.port,
    stop: () =>
      new Promise<void>((done) => {
        for (const socket of sockets) socket.destroy();
        server.close(() => done());
      }),
  };
}

/**
 * A listening port whose accept queue is full (a listener that never accepts,
 * backlog 0, one connection already waiting): the kernel drops further SYNs, so
 * a connect to it never completes.
 */
export async function startFullBacklog(): Promise<Peer> {
  const holder = spawn(
    "python3",
    [
      "-c",
      [
        "import socket, sys",
        "s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(0)",
        "port = s.getsockname()[1]",
        "c = socket.create_connection(('127.0.0.1', port))",
        "print(port, flush=True)",
        "sys.stdin.read()",
      ].join("\n"),
    ],
    { stdio: ["pipe", "pipe", "inherit"] },
  );
  const port = await new Promise<number>((done, fail) => {
    holder.once("exit", (code) => fail(new Error(`backlog holder exited with ${code}`)));
    createInterface({ input: holder.stdout }).once("line", (line) => done(Number(line)));
  });
  return { port, stop: () => stopProcess(holder) };
}
