import { randomBytes } from "node:crypto";

import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { ImapClient } from "@corvanta/core/adapters/imap";
import type { ImapTransport, LiteralAssembly } from "@corvanta/core/platform/nativeTcpTransport";

import { startHostAndDovecot, type HostAndDovecot } from "../../testing/hostAndDovecot";
import { receivedBase64Chunk } from "./binaryBase64";
import { createDesktopTcpTransport } from "./desktopTcpTransport";
import { serveLiteralDecoding, type DecodingRequest } from "./literalDecoding";
import {
  createWorkerLiteralAssembler,
  WORKER_LITERAL_OCTETS,
  type DecodingWorker,
} from "./workerLiteralAssembly";

/**
 * The decoding worker's own code behind a thread's boundary as a browser
 * draws it: every message is a structured clone (transferred buffers
 * detached on the sending side) delivered in a later task.
 */
function inProcessWorker() {
  const toWorker: Array<(event: { data: DecodingRequest }) => void> = [];
  const toWindow: Record<
    "message" | "error",
    Array<(event: { data?: unknown; message?: string }) => void>
  > = {
    message: [],
    error: [],
  };
  const requests: DecodingRequest["kind"][] = [];
  let terminated = false;
  serveLiteralDecoding({
    postMessage: (message, transfer) => {
      const copy = structuredClone(message, { transfer });
      setTimeout(() => toWindow.message.forEach((listener) => listener({ data: copy })));
    },
    addEventListener: (_type, listener) => toWorker.push(listener),
  });
  const worker: DecodingWorker = {
    postMessage(message, transfer) {
      if (terminated) return;
      requests.push(message.kind);
      const copy = structuredClone(message, { transfer });
      setTimeout(() => toWorker.forEach((listener) => listener({ data: copy })));
    },
    addEventListener: (type: "message" | "error", listener: (event: never) => void) =>
      toWindow[type].push(listener as (event: { data?: unknown; message?: string }) => void),
    terminate: () => void (terminated = true),
  };
  return {
    worker,
    requests,
    crash: (message: string) => toWindow.error.forEach((listener) => listener({ message })),
  };
}

describe("a large literal from a real server", () => {
  let peers: HostAndDovecot;

  beforeAll(async () => {
    peers = await startHostAndDovecot({ plaintext: true });
  }, 90_000);

  afterAll(() => peers?.stop());

  const attachment = (bytes: Buffer) =>
    'From: a@example.org\nSubject: files\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary="b"\n\n' +
    "--b\nContent-Type: text/plain\n\nSee attached.\n" +
    '--b\nContent-Type: application/octet-stream; name="data.bin"\nContent-Transfer-Encoding: base64\n\n' +
    `${bytes.toString("base64").replace(/.{76}/g, "$&\n")}\n--b--\n`;

  it.each([
    ["decoded on the worker", 1_048_577, true],
    ["written in place below the worker's size", WORKER_LITERAL_OCTETS - 1, false],
  ])("arrives whole and exact: %s", async (_what, size, onWorker) => {
    const user = `user-${size}`;
    const bytes = randomBytes(size);
    peers.dovecot.deliver(user, attachment(bytes));
    const thread = inProcessWorker();
    const assembler = createWorkerLiteralAssembler(() => thread.worker);
    const transport: ImapTransport = {
      ...createDesktopTcpTransport(),
      assembleLiteral: (octets) => assembler.assemble(octets),
    };
    const client = new ImapClient(transport);
    await client.connect("localhost", peers.dovecot.port, false, user, "pass");
    await client.select("INBOX");
    const fetched = await client.fetchDecodedPart(1, "2");
    await client.logout();
    expect(fetched && Buffer.from(fetched).equals(bytes)).toBe(true);
    if (!onWorker) {
      expect(thread.requests).toEqual([]);
      return;
    }
    // The host's chunks of at most 16 KiB: all but those at the literal's two ends go over whole.
    const whole = thread.requests.filter((kind) => kind === "base64").length;
    expect(whole).toBeGreaterThanOrEqual(Math.floor(size / 16_384) - 2);
    expect([thread.requests[0], thread.requests.at(-1)]).toEqual(["begin", "end"]);
  });
});

describe("the worker's assembly", () => {
  const SIZE = WORKER_LITERAL_OCTETS;
  const base64Chunk = (bytes: Uint8Array) => receivedBase64Chunk(Buffer.from(bytes).toString("base64"));

  /** A literal of SIZE octets given as `pieces`, in order. */
  function assembled(pieces: Array<(assembly: LiteralAssembly) => void>) {
    const thread = inProcessWorker();
    const assembler = createWorkerLiteralAssembler(() => thread.worker);
    const assembly = assembler.assemble(SIZE) as LiteralAssembly;
    for (const piece of pieces) piece(assembly);
    return { thread, assembler, assembly };
  }

  it("puts chunks and text in their order", async () => {
    const bytes = randomBytes(SIZE);
    const { assembly } = assembled([
      (a) => a.appendBinary(bytes.subarray(0, 10).toString("latin1"), 0, 10),
      (a) => a.appendChunk(base64Chunk(bytes.subarray(10, SIZE - 7))),
      (a) => a.appendBinary(`xx${bytes.subarray(SIZE - 7).toString("latin1")}`, 2, 9),
    ]);
    expect(Buffer.from(await assembly.finish()).equals(bytes)).toBe(true);
  });

  it.each([
    ["a chunk that is not base64", [receivedBase64Chunk("!!!!")], "could not be decoded: the host sent data"],
    [
      "more octets than the server announced",
      [base64Chunk(new Uint8Array(SIZE)), base64Chunk(new Uint8Array(3))],
      `more than the ${SIZE} octets announced came`,
    ],
    [
      "fewer octets than announced",
      [base64Chunk(new Uint8Array(SIZE - 3))],
      `${SIZE - 3} of ${SIZE} octets came`,
    ],
  ])("fails the literal on %s", async (_what, chunks, message) => {
    const { assembly } = assembled(chunks.map((chunk) => (a) => a.appendChunk(chunk)));
    await expect(assembly.finish()).rejects.toThrow(message);
  });

  it("fails what the worker held when it fails, and writes later literals in place", async () => {
    const { thread, assembler, assembly } = assembled([(a) => a.appendChunk(base64Chunk(new Uint8Array(9)))]);
    const finished = assembly.finish();
    thread.crash("out of memory");
    await expect(finished).rejects.toThrow("the literal decoding worker failed: out of memory");
    await expect(assembly.finish()).rejects.toThrow("out of memory");
    expect(assembler.assemble(SIZE)).toBeNull();
  });

  it("writes in place when no worker starts", () => {
    const assembler = createWorkerLiteralAssembler(() => {
      throw new Error("workers are not allowed");
    });
    expect(assembler.assemble(SIZE)).toBeNull();
  });

  it("forgets a dropped literal", async () => {
    const { thread, assembly } = assembled([
      (a) => a.appendChunk(base64Chunk(new Uint8Array(9))),
      (a) => a.abandon(),
    ]);
    let answered = false;
    void assembly.finish().then(
      () => (answered = true),
      () => (answered = true),
    );
    await new Promise((settle) => setTimeout(settle, 20));
    expect(thread.requests).toEqual(["begin", "base64", "drop", "end"]);
    expect(answered).toBe(false);
  });
});
