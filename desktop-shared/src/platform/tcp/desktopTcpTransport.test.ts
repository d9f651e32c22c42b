import { createHash, randomBytes } from "node:crypto";
import { createServer } from "node:net";

import { afterAll, beforeAll, describe, expect, it } from "vitest";

import type { ImapTransport, ReceivedChunk } from "@corvanta/core/platform/nativeTcpTransport";
import { toUtf8BinaryString } from "@corvanta/core/mail/utf8Binary";

import { HostHarness } from "../../testing/hostHarness";
import {
  freePort,
  makeTestPki,
  startDovecot,
  startFullBacklog,
  startOpensslReverser,
  startSilentServer,
  startSocatEcho,
  type Peer,
  type TestPki,
} from "../../testing/loopbackPeers";
import { Channel, installHostTransport, invoke } from "../shell";
import { createDesktopTcpTransport } from "./desktopTcpTransport";
import type { TcpEvent } from "./tcpEvent";

/** A transport with everything it receives recorded. */
class Recorder {
  readonly transport: ImapTransport = createDesktopTcpTransport();
  received = "";
  chunks: number[] = [];
  errors: string[] = [];
  closes = 0;
  private waiters: Array<() => void> = [];

  constructor() {
    this.transport.onData((chunk) => {
      this.received += chunk;
      this.chunks.push(chunk.length);
      this.wake();
    });
    this.transport.onError((message) => {
      this.errors.push(message);
      this.wake();
    });
    this.transport.onClose(() => {
      this.closes += 1;
      this.wake();
    });
  }

  /** Resolves once `ready` holds, checked after every delivery. */
  until(ready: () => boolean, what: string, ms = 10_000): Promise<void> {
    if (ready()) return Promise.resolve();
    return new Promise((done, fail) => {
      const timer = setTimeout(
        () =>
          fail(
            new Error(
              `timed out waiting for ${what}; got ${JSON.stringify(this.received.slice(-300))} ${JSON.stringify(this.errors)}`,
            ),
          ),
        ms,
      );
      const check = (): void => {
        if (ready()) {
          clearTimeout(timer);
          done();
        } else this.waiters.push(check);
      };
      this.waiters.push(check);
    });
  }

  untilText(text: string): Promise<void> {
    return this.until(() => this.received.includes(text), JSON.stringify(text));
  }

  private wake(): void {
    const waiting = this.waiters;
    this.waiters = [];
    for (const check of waiting) check();
  }
}

let host: HostHarness;
let pki: TestPki;
let echo: Peer;

beforeAll(async () => {
  pki = makeTestPki();
  host = new HostHarness({ CORVANTA_HARNESS_EXTRA_CA: pki.caPem });
  installHostTransport(host);
  echo = await startSocatEcho();
});

afterAll(async () => {
  await echo.stop();
  await host.close();
  pki.remove();
});

describe("plain connections", () => {
  it("round-trips bytes through an echo server, each character as one byte", async () => {
    const peer = new Recorder();
    await peer.transport.connect("127.0.0.1", echo.port, false);
    await peer.transport.write("é|");
    await peer.transport.write(toUtf8BinaryString("é") + "\r\n");
    await peer.untilText("\r\n");
    expect(peer.received).toBe("\u00e9|\u00c3\u00a9\r\n");
    peer.transport.close();
    await peer.until(() => peer.closes === 1, "close");
  });

  it("keeps transports made in the same millisecond apart", async () => {
    const peers = [new Recorder(), new Recorder()];
    await Promise.all(peers.map((peer) => peer.transport.connect("127.0.0.1", echo.port, false)));
    await Promise.all(peers.map((peer, index) => peer.transport.write(`only ${index}\n`)));
    await Promise.all(peers.map((peer, index) => peer.untilText(`only ${index}\n`)));
    expect(peers.map((peer) => peer.received)).toEqual(["only 0\n", "only 1\n"]);
    for (const peer of peers) peer.transport.close();
  });

  it("refuses a character above U+00FF instead of sending its low byte", async () => {
    const peer = new Recorder();
    await peer.transport.connect("127.0.0.1", echo.port, false);
    // U+010A would become LF if truncated.
    await expect(peer.transport.write("A\u010aB")).rejects.toThrow(/U\+010A at offset 1/);
    await peer.transport.write("end\n");
    await peer.untilText("end\n");
    expect(peer.received).toBe("end\n");
    peer.transport.close();
  });

  it("streams several MiB back in order, in messages of at most 16 KiB", async () => {
    const peer = new Recorder();
    await peer.transport.connect("127.0.0.1", echo.port, false);
    const sent = randomBytes(6 * 1024 * 1024);
    for (let offset = 0; offset < sent.length; offset += 64 * 1024) {
      await peer.transport.write(sent.subarray(offset, offset + 64 * 1024).toString("latin1"));
    }
    await peer.until(() => peer.received.length >= sent.length, "the whole stream", 60_000);
    const digest = (bytes: Buffer): string => createHash("sha256").update(bytes).digest("hex");
    expect(digest(Buffer.from(peer.received, "latin1"))).toBe(digest(sent));
    expect(Math.max(...peer.chunks)).toBeLessThanOrEqual(16384);
    peer.transport.close();
  }, 90_000);

  it("hands chunks that read as the same bytes as text and decoded in place, and then calls no onData", async () => {
    const transport = createDesktopTcpTransport();
    const chunks: ReceivedChunk[] = [];
    let asText = 0;
    transport.onData(() => (asText += 1));
    transport.onChunk?.((chunk) => chunks.push(chunk));
    await transport.connect("127.0.0.1", echo.port, false);
    const sent = randomBytes(300_001);
    await transport.write(sent.toString("latin1"));
    const length = () => chunks.reduce((sum, chunk) => sum + chunk.length, 0);
    await expect.poll(length, { timeout: 20_000 }).toBe(sent.length);
    const decoded = new Uint8Array(sent.length);
    let offset = 0;
    for (const chunk of chunks) {
      expect(chunk.decodeInto(decoded, offset)).toBe(true);
      expect(chunk.text().length).toBe(chunk.length);
      offset += chunk.length;
    }
    expect(Buffer.from(decoded).equals(sent)).toBe(true);
    expect(Buffer.from(chunks.map((chunk) => chunk.text()).join(""), "latin1").equals(sent)).toBe(true);
    expect(asText).toBe(0);
    transport.close();
  }, 30_000);

  it("replaces a connection whose id is reused: the first channel closes, writes reach the second", async () => {
    const first: TcpEvent[] = [];
    const second: TcpEvent[] = [];
    const firstChannel = new Channel<TcpEvent>((event) => first.push(event));
    const secondChannel = new Channel<TcpEvent>((event) => second.push(event));
    const args = { id: "reused", host: "127.0.0.1", port: echo.port, useTls: false };
    await invoke("tcp_connect", { ...args, onEvent: firstChannel });
    await invoke("tcp_connect", { ...args, onEvent: secondChannel });
    await invoke("tcp_write", { id: "reused", data: btoa("to the second\n") });
    await expect
      .poll(() => second.map((event) => (event.event === "data" ? atob(event.data) : "")).join(""))
      .toBe("to the second\n");
    expect(first).toEqual([{ event: "close", id: "reused" }]);
    await invoke("tcp_close", { id: "reused" });
    await expect.poll(() => second.at(-1)).toEqual({ event: "close", id: "reused" });
    firstChannel.close();
    secondChannel.close();
  });
});

describe("a connection the server ended", () => {
  it("reports the data, then close; later calls answer closed, and unknown after tcp_close", async () => {
    const server = createServer((socket) => socket.end("bye\r\n"));
    await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
    const port = (server.address() as { port: number }).port;
    try {
      const peer = new Recorder();
      await peer.transport.connect("127.0.0.1", port, false);
      await peer.until(() => peer.closes === 1, "close");
      expect(peer.received).toBe("bye\r\n");
      expect(peer.errors).toEqual([]);
      const id = await idOf(peer);
      await expect(peer.transport.write("x")).rejects.toThrow(`tcp_write: connection ${id} closed`);
      await expect(peer.transport.startTls()).rejects.toThrow(`tcp_start_tls: connection ${id} closed`);
      await invoke("tcp_close", { id });
      await expect(peer.transport.write("x")).rejects.toThrow(`tcp_write: unknown connection id ${id}`);
      await expect(peer.transport.startTls()).rejects.toThrow(`tcp_start_tls: unknown connection id ${id}`);
    } finally {
      server.close();
    }
  });
});

/** The id a transport uses, read from the host's refusal of a write on it. */
async function idOf(peer: Recorder): Promise<string> {
  const error = await peer.transport.write("?").then(
    () => undefined,
    (reason: Error) => reason.message,
  );
  const match = /connection (?:id )?(imap-\d+-\d+)/.exec(error ?? "");
  if (!match?.[1]) throw new Error(`no id in ${error}`);
  return match[1];
}

describe("error texts", () => {
  it.each([
    [
      "tcp_write",
      { id: "nope", data: "@@@@" },
      "tcp_write: base64 decode failed: Invalid symbol 64, offset 0.",
    ],
    ["tcp_write", { id: "nope", data: "QQ" }, "tcp_write: base64 decode failed: Invalid input length."],
    [
      "tcp_write",
      { id: "nope", data: "QR==" },
      "tcp_write: base64 decode failed: Invalid last symbol 82, offset 1.",
    ],
    ["tcp_write", { id: "nope", data: "QQ==" }, "tcp_write: unknown connection id nope"],
    ["tcp_start_tls", { id: "nope", host: "localhost" }, "tcp_start_tls: unknown connection id nope"],
  ])("%s %j answers %j", async (command, args, text) => {
    await expect(invoke(command, args)).rejects.toBe(text);
  });

  it("answers null for tcp_close of an unknown id", async () => {
    await expect(invoke("tcp_close", { id: "never-opened" })).resolves.toBeNull();
  });

  it("names the endpoint when a connection is refused", async () => {
    const port = await freePort();
    await expect(createDesktopTcpTransport().connect("127.0.0.1", port, false)).rejects.toThrow(
      `tcp_connect(127.0.0.1:${port}) failed: Connection refused`,
    );
  });

  it("refuses an upgrade to a malformed server name and keeps the plain connection", async () => {
    const peer = new Recorder();
    await peer.transport.connect("127.0.0.1", echo.port, false);
    await expect(peer.transport.startTls("bad name!")).rejects.toThrow(
      "invalid SNI bad name!: invalid dns name",
    );
    await peer.transport.write("still plain\n");
    await peer.untilText("still plain\n");
    peer.transport.close();
  });

  it("rejects startTls without a host before any call when connect never ran", async () => {
    await expect(createDesktopTcpTransport().startTls()).rejects.toThrow(
      "startTls requires a host (none captured from connect)",
    );
  });
});

describe("TLS", () => {
  let reverser: Peer;
  beforeAll(async () => {
    reverser = await startOpensslReverser(pki);
  });
  afterAll(() => reverser.stop());

  it("talks to a server whose certificate chains to a trusted authority", async () => {
    const peer = new Recorder();
    await peer.transport.connect("localhost", reverser.port, true);
    await peer.transport.write("olleh\n");
    await peer.untilText("hello");
    await expect(peer.transport.startTls()).rejects.toThrow("starttls: already TLS");
    await peer.transport.write("nrut rehtona\n");
    await peer.untilText("another turn");
    peer.transport.close();
  });

  it.each([
    ["a host name the certificate does not carry", "127.0.0.1", () => pki, /host name mismatch/],
    ["an authority the host does not trust", "localhost", () => untrusted, /self.signed|issuer/i],
  ])("refuses %s", async (_what, hostName, issuer, cause) => {
    const server = await startOpensslReverser(issuer());
    try {
      const attempt = createDesktopTcpTransport().connect(hostName, server.port, true);
      await expect(attempt).rejects.toThrow(`TLS handshake to ${hostName}:${server.port} failed: `);
      await expect(attempt).rejects.toThrow(cause);
    } finally {
      await server.stop();
    }
  });

  let untrusted: TestPki;
  beforeAll(() => {
    untrusted = makeTestPki("Untrusted Test CA");
  });
  afterAll(() => untrusted.remove());
});

describe("STARTTLS against Dovecot", () => {
  let dovecot: Peer;
  beforeAll(async () => {
    dovecot = await startDovecot(pki);
  }, 30_000);
  afterAll(() => dovecot.stop());

  it("upgrades in place to the host given at connect and carries on over TLS", async () => {
    const imap = new Recorder();
    await imap.transport.connect("localhost", dovecot.port, false);
    await imap.untilText("* OK");
    await imap.transport.write("a CAPABILITY\r\n");
    await imap.untilText("a OK");
    expect(imap.received).toContain(" STARTTLS");
    await imap.transport.write("b STARTTLS\r\n");
    await imap.untilText("b OK");
    await imap.transport.startTls();
    imap.received = "";
    await imap.transport.write("c CAPABILITY\r\n");
    await imap.untilText("c OK");
    // An encrypted session no longer offers the upgrade.
    expect(imap.received).not.toContain("STARTTLS");
    await imap.transport.write("d LOGOUT\r\n");
    await imap.untilText("d OK");
    await imap.until(() => imap.closes === 1, "close after LOGOUT");
  });
});

describe("time limits", () => {
  it("gives up on a connect, a handshake and an upgrade after 20 s each", async () => {
    const backlog = await startFullBacklog();
    const silent = await startSilentServer();
    try {
      const started = Date.now();
      const upgrading = new Recorder();
      await upgrading.transport.connect("localhost", silent.port, false);
      const outcomes = await Promise.all([
        createDesktopTcpTransport()
          .connect("127.0.0.1", backlog.port, false)
          .catch((e: Error) => e.message),
        createDesktopTcpTransport()
          .connect("localhost", silent.port, true)
          .catch((e: Error) => e.message),
        upgrading.transport.startTls().catch((e: Error) => e.message),
      ]);
      expect(outcomes).toEqual([
        `tcp_connect(127.0.0.1:${backlog.port}) timed out`,
        `TLS handshake to localhost:${silent.port} timed out`,
        "TLS upgrade timed out",
      ]);
      expect(Date.now() - started).toBeGreaterThanOrEqual(19_500);
      await upgrading.until(() => upgrading.closes === 1, "close after the failed upgrade");
      expect(upgrading.errors).toEqual(["TLS upgrade timed out"]);
    } finally {
      await Promise.all([backlog.stop(), silent.stop()]);
    }
  }, 40_000);
});
