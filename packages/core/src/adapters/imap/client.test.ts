import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { LiteralAssembly } from "../../platform/nativeTcpTransport";
import { FakeImapServer } from "../../testing/fakeImapServer";
import type { AdapterError } from "../adapterError";
import { ImapClient, IMAP_COMMAND_TIMEOUT_MS } from "./client";
import { ImapCommandError } from "./commandError";
import { IDLE_DONE_TIMEOUT_MS } from "./idle";

/** A server whose CAPABILITY after login lists `capabilities`. */
function serverWith(capabilities: string): FakeImapServer {
  return new FakeImapServer().on(
    /^CAPABILITY$/,
    (tag) => `* CAPABILITY ${capabilities}\r\n${tag} OK done\r\n`,
  );
}

async function connect(server: FakeImapServer, user = "me", pass = "pw"): Promise<ImapClient> {
  const client = new ImapClient(server);
  await client.connect("localhost", 143, false, user, pass);
  return client;
}

/** Lets the fake's asynchronous replies through. */
const settle = () => vi.advanceTimersByTimeAsync(0);

describe("login", () => {
  it.each([
    ["SASL-IR and AUTH=PLAIN", "IMAP4rev1 SASL-IR AUTH=PLAIN", "me", "pw", ["AUTHENTICATE PLAIN AG1lAHB3"]],
    [
      "LOGIN with quoted credentials",
      "IMAP4rev1 AUTH=PLAIN",
      "me@x.org",
      'p"w d',
      ['LOGIN "me@x.org" "p\\"w d"'],
    ],
    [
      "LOGIN with a non-ASCII password as a literal",
      "IMAP4rev1",
      "me",
      "pässwörd",
      ["LOGIN me p\u00c3\u00a4ssw\u00c3\u00b6rd"],
    ],
    [
      "LOGIN with a line break in the user name as a literal",
      "IMAP4rev1",
      "a\r\nA9 DELETE INBOX",
      "pw",
      ["LOGIN a\r\nA9 DELETE INBOX pw"],
    ],
  ])("%s", async (_what, greetingCapabilities, user, pass, expected) => {
    const server = new FakeImapServer();
    server.greeting = `* OK [CAPABILITY ${greetingCapabilities}] hi\r\n`;
    await connect(server, user, pass);
    expect(server.commands.filter((c) => !c.startsWith("CAPABILITY"))).toEqual(expected);
    // Nothing outside printable ASCII ever stood on a command line of its own.
    for (const line of server.wire.split("\r\n")) {
      if (/^A\d+ /.test(line)) expect(line).toMatch(/^[\x20-\x7e]*$/);
    }
  });

  it("asks for capabilities when the greeting has none, and again after login", async () => {
    const server = serverWith("IMAP4rev1 MOVE");
    server.greeting = "* OK hi\r\n";
    const client = await connect(server);
    expect(server.commands).toEqual(["CAPABILITY", "LOGIN me pw", "CAPABILITY"]);
    expect(client.hasCapability("move")).toBe(true);
  });

  it.each([
    [
      "AUTHENTICATE",
      "* OK [CAPABILITY IMAP4rev1 SASL-IR AUTH=PLAIN] hi\r\n",
      /^AUTHENTICATE/,
      "IMAP AUTHENTICATE failed: NO [AUTHENTICATIONFAILED] Authentication failed.",
    ],
    [
      "LOGIN",
      "* OK [CAPABILITY IMAP4rev1] hi\r\n",
      /^LOGIN/,
      "IMAP LOGIN failed: NO [AUTHENTICATIONFAILED] Authentication failed.",
    ],
  ])("reports a refused %s with the server's words", async (_what, greeting, pattern, message) => {
    const server = new FakeImapServer().on(
      pattern,
      (tag) => `${tag} NO [AUTHENTICATIONFAILED] Authentication failed.\r\n`,
    );
    server.greeting = greeting;
    await expect(connect(server)).rejects.toThrow(message);
  });

  it("fails connect at once when the server hangs up before greeting", async () => {
    const server = new FakeImapServer();
    server.greeting = null;
    const client = new ImapClient(server);
    const attempt = client.connect("localhost", 143, false, "me", "pw");
    server.hangUp();
    await expect(attempt).rejects.toThrow("IMAP connection closed");
  });

  it("refuses a NUL in the credentials before sending them", async () => {
    const server = new FakeImapServer();
    await expect(connect(server, "me", "p\u0000w")).rejects.toThrow("contains a NUL character");
    expect(server.commands).toEqual([]);
  });
});

describe("timing", () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it("fails connect after 10 s without a greeting", async () => {
    const server = new FakeImapServer();
    server.greeting = null;
    const client = new ImapClient(server);
    const attempt = expect(client.connect("localhost", 143, false, "me", "pw")).rejects.toThrow(
      "IMAP greeting timeout",
    );
    await vi.advanceTimersByTimeAsync(9_999);
    await vi.advanceTimersByTimeAsync(1);
    await attempt;
  });

  it("fails a command 60 s after the last byte of a stalled literal, and everything queued behind it", async () => {
    const server = new FakeImapServer().on(
      /^UID FETCH 7/,
      () => "* 1 FETCH (UID 7 BODY[] {100}\r\nonly thirty bytes of the body.",
    );
    const client = await connectSettled(server);
    const reasons: string[] = [];
    client.onConnectionClose((reason) => reasons.push(reason));
    const body = client.fetchBody(7).catch((e: Error) => e.message);
    const behind = client.noop().catch((e: Error) => e.message);
    await vi.advanceTimersByTimeAsync(IMAP_COMMAND_TIMEOUT_MS - 1);
    expect(client.connected).toBe(true);
    await vi.advanceTimersByTimeAsync(1);
    const text =
      "IMAP command timed out after 60000ms of silence: in-flight (A3) [bytes=61, literalRemaining=70]";
    expect(await body).toBe(text);
    expect(await behind).toBe(text);
    expect(client.connected).toBe(false);
    expect(server.closed).toBe(true);
    expect(reasons).toEqual(["command timeout: in-flight"]);
  });

  it("keeps a slow download alive while bytes keep arriving", async () => {
    let fetchTag = "";
    const server = new FakeImapServer().on(/^UID FETCH 7/, (tag) => {
      fetchTag = tag;
      return "* 1 FETCH (UID 7 BODY[] {3}\r\n";
    });
    const client = await connectSettled(server);
    const body = client.fetchBody(7);
    for (const byte of ["a", "b", "c"]) {
      await vi.advanceTimersByTimeAsync(IMAP_COMMAND_TIMEOUT_MS - 1_000);
      server.send(byte);
    }
    server.send(`)\r\n${fetchTag} OK done\r\n`);
    await settle();
    await expect(body).resolves.toBe("abc");
  });

  it("fails a command 60 s after a chunk that came midway, not a whole timeout later", async () => {
    const server = new FakeImapServer().on(/^UID FETCH 7/, () => "* 1 FETCH (UID 7 BODY[] {3}\r\n");
    const client = await connectSettled(server);
    const body = client.fetchBody(7).catch((e: Error) => e.message);
    await vi.advanceTimersByTimeAsync(30_000);
    server.send("a");
    await vi.advanceTimersByTimeAsync(IMAP_COMMAND_TIMEOUT_MS - 1);
    expect(client.connected).toBe(true);
    await vi.advanceTimersByTimeAsync(1);
    expect(await body).toMatch(/^IMAP command timed out after 60000ms of silence: in-flight/);
    expect(client.connected).toBe(false);
  });

  it("drops the connection when the server never asks for an APPEND literal", async () => {
    const server = new FakeImapServer();
    server.continuation = () => undefined;
    const client = await connectSettled(server);
    const appended = client.append("INBOX", "hello").catch((e: Error) => e.message);
    const behind = client.noop().catch((e: Error) => e.message);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(await appended).toBe("APPEND continuation timeout");
    expect(await behind).toBe("APPEND continuation timeout");
    // The literal is never sent, so it cannot be read as commands.
    expect(server.wire).not.toContain("hello");
    expect(client.connected).toBe(false);
  });

  it("counts the connection as dropped when DONE gets no reply", async () => {
    const server = new FakeImapServer().on(/^IDLE$/, () => "+ idling\r\n").on(/^DONE$/, () => undefined);
    const client = await connectSettled(server);
    const reasons: string[] = [];
    client.onConnectionClose((reason) => reasons.push(reason));
    const idle = await client.startIdle();
    const stopped = idle.stop().catch((e: Error) => e.message);
    await vi.advanceTimersByTimeAsync(IDLE_DONE_TIMEOUT_MS);
    expect(await stopped).toBe(`IMAP IDLE: no reply to DONE within ${IDLE_DONE_TIMEOUT_MS}ms`);
    expect(client.connected).toBe(false);
    expect(reasons).toEqual(["idle done timeout"]);
  });

  async function connectSettled(server: FakeImapServer): Promise<ImapClient> {
    const client = new ImapClient(server);
    const connecting = client.connect("localhost", 143, false, "me", "pw");
    await settle();
    await connecting;
    return client;
  }
});

describe("the command queue", () => {
  it("writes operations started together one after another, each after its predecessor's reply", async () => {
    const server = new FakeImapServer();
    const client = await connect(server);
    const before = server.writes.length;
    await Promise.all([client.noop(), client.noop(), client.noop()]);
    expect(server.writes.slice(before)).toEqual(["A3 NOOP\r\n", "A4 NOOP\r\n", "A5 NOOP\r\n"]);
  });

  it("writes full-message fetches behind each other unanswered, and any other command only when they are answered", async () => {
    const server = new FakeImapServer();
    const held: string[] = [];
    server.on(/^(UID FETCH|NOOP)/, (tag) => void held.push(tag));
    const client = await connect(server);
    const before = server.writes.length;
    const lines = () => server.writes.slice(before).map((line) => line.split(" (")[0]?.trim());
    const answer = async (tag: string, uid?: number) => {
      const row = uid === undefined ? "" : `* ${uid} FETCH (UID ${uid} BODY[] {3}\r\nab${uid})\r\n`;
      server.send(`${row}${tag} OK done\r\n`);
      await new Promise((resolve) => setTimeout(resolve, 0));
    };
    const done = client.exclusive((session) =>
      Promise.all([
        session.fetchFullMessages([1]),
        session.fetchFullMessages([2]),
        session.noop(),
        session.fetchFullMessages([3]),
      ]),
    );
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(lines()).toEqual(["A3 UID FETCH 1", "A4 UID FETCH 2"]);
    await answer("A4", 2);
    expect(lines()).toHaveLength(2);
    await answer("A3", 1);
    expect(lines()).toEqual(["A3 UID FETCH 1", "A4 UID FETCH 2", "A5 NOOP"]);
    await answer("A5");
    expect(lines()).toEqual(["A3 UID FETCH 1", "A4 UID FETCH 2", "A5 NOOP", "A6 UID FETCH 3"]);
    await answer("A6", 3);
    const [one, two, , three] = await done;
    expect([one, two, three].map((found) => [...found.entries()].map(([uid, m]) => [uid, m.source]))).toEqual(
      [[[1, "ab1"]], [[2, "ab2"]], [[3, "ab3"]]],
    );
  });

  it("drops replies with other tags and untagged data while nothing waits", async () => {
    const server = new FakeImapServer().on(
      /^NOOP$/,
      (tag) => `* 3 EXISTS\r\nZ9 OK stray\r\n${tag} OK done\r\n`,
    );
    const client = await connect(server);
    await expect(client.noop()).resolves.toBeUndefined();
  });

  it.each([
    ["asks to log in first", "Please login first", false, "transient"],
    ["does not know the command", "Unknown command", true, "permanent"],
  ])("on a BAD that %s, rejects and keeps connected = %s", async (_what, text, stays, category) => {
    const server = new FakeImapServer().on(/^NOOP$/, (tag) => `${tag} BAD ${text}\r\n`);
    const client = await connect(server);
    const error = await client.noop().catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ImapCommandError);
    expect((error as AdapterError).message).toBe(`IMAP BAD: ${text}`);
    expect((error as AdapterError).category).toBe(category);
    expect(client.connected).toBe(stays);
  });

  it("refuses a command line with a character outside printable ASCII before writing it", async () => {
    const server = new FakeImapServer();
    const client = await connect(server);
    const before = server.writes.length;
    await expect(client.search("SUBJECT café")).rejects.toThrow("non-ASCII or control characters");
    await expect(client.search("ALL\r\nA9 DELETE INBOX")).rejects.toThrow("non-ASCII or control characters");
    expect(server.writes.length).toBe(before);
  });

  it("fails what waits when a write is refused and reports why the connection ended", async () => {
    const server = new FakeImapServer();
    const client = await connect(server);
    const reasons: string[] = [];
    client.onConnectionClose((reason) => reasons.push(reason));
    server.failWrites = new Error("tcp_write: connection imap-1 closed");
    await expect(client.noop()).rejects.toThrow("tcp_write: connection imap-1 closed");
    expect(client.connected).toBe(false);
    expect(reasons).toEqual(["write failed: tcp_write: connection imap-1 closed"]);
  });

  it("fails a waiting APPEND with the close of the connection", async () => {
    const server = new FakeImapServer();
    server.continuation = () => undefined;
    const client = await connect(server);
    const appended = client.append("INBOX", "x");
    server.hangUp();
    await expect(appended).rejects.toThrow("IMAP connection closed");
  });
});

describe("command texts", () => {
  const headerItems =
    "(UID FLAGS RFC822.SIZE INTERNALDATE BODY.PEEK[HEADER.FIELDS (FROM TO CC BCC SUBJECT DATE MESSAGE-ID " +
    "IN-REPLY-TO REFERENCES CONTENT-TYPE LIST-UNSUBSCRIBE LIST-UNSUBSCRIBE-POST)])";
  it.each([
    [
      "list with SPECIAL-USE",
      "IMAP4rev1 SPECIAL-USE",
      (c: ImapClient) => c.list(),
      'LIST "" "*" RETURN (SPECIAL-USE)',
    ],
    ["list without", "IMAP4rev1", (c: ImapClient) => c.list(), 'LIST "" "*"'],
    [
      "status",
      "IMAP4rev1",
      (c: ImapClient) => c.status("Sent Items"),
      'STATUS "Sent Items" (MESSAGES UNSEEN)',
    ],
    ["search", "IMAP4rev1", (c: ImapClient) => c.search("SINCE 5-Mar-2024"), "UID SEARCH SINCE 5-Mar-2024"],
    ["flags", "IMAP4rev1", (c: ImapClient) => c.fetchFlags([3, 1, 2]), "UID FETCH 1:3 (UID FLAGS)"],
    ["headers", "IMAP4rev1", (c: ImapClient) => c.fetchHeaders([8]), `UID FETCH 8 ${headerItems}`],
    [
      "a part, never marking seen",
      "IMAP4rev1",
      // The fake server sends no FETCH data: the message is gone, after the command was written.
      (c: ImapClient) => c.fetchPart(4, "1.2)").catch(() => undefined),
      "UID FETCH 4 (BODY.PEEK[1.2])",
    ],
    ["the structure", "IMAP4rev1", (c: ImapClient) => c.fetchBodystructure(4), "UID FETCH 4 (BODYSTRUCTURE)"],
    [
      "a move",
      "IMAP4rev1 MOVE",
      (c: ImapClient) => c.move([2], "Archiv/2024 Q1"),
      'UID MOVE 2 "Archiv/2024 Q1"',
    ],
    ["a rename", "IMAP4rev1", (c: ImapClient) => c.renameMailbox("Old", "Neu ü"), 'RENAME Old "Neu &APw-"'],
  ])("writes %s", async (_what, capabilities, act, command) => {
    const server = serverWith(capabilities);
    const client = await connect(server);
    await act(client);
    expect(server.commands.at(-1)).toBe(command);
  });

  it("sends nothing for an empty UID list", async () => {
    const server = serverWith("IMAP4rev1 MOVE UIDPLUS");
    const client = await connect(server);
    const before = server.commands.length;
    await client.fetchFlags([]);
    await client.fetchHeaders([]);
    await client.store([], "+FLAGS", ["\\Seen"]);
    await client.move([], "Trash");
    await client.expunge([]);
    expect(server.commands.length).toBe(before);
  });

  it("refuses a part number without digits", async () => {
    const client = await connect(new FakeImapServer());
    await expect(client.fetchPart(1, "TEXT")).rejects.toThrow('fetchPart: invalid part number "TEXT"');
  });
});

describe("changing commands", () => {
  it.each([
    [
      "store",
      (c: ImapClient) => c.store([1], "+FLAGS", ["\\Seen"]),
      /^UID STORE/,
      "[CANNOT] read-only",
      "IMAP STORE failed: NO [CANNOT] read-only",
      "permanent",
    ],
    [
      "expunge",
      (c: ImapClient) => c.expunge([1]),
      /^UID EXPUNGE/,
      "[INUSE] busy",
      "IMAP EXPUNGE failed: NO [INUSE] busy",
      "transient",
    ],
    [
      "create",
      (c: ImapClient) => c.createMailbox("A"),
      /^CREATE/,
      "[OVERQUOTA] full",
      "IMAP CREATE failed: NO [OVERQUOTA] full",
      "quota",
    ],
    [
      "rename",
      (c: ImapClient) => c.renameMailbox("A", "B"),
      /^RENAME/,
      "[ALREADYEXISTS] B",
      "IMAP RENAME failed: NO [ALREADYEXISTS] B",
      "permanent",
    ],
    [
      "delete",
      (c: ImapClient) => c.deleteMailbox("A"),
      /^DELETE/,
      "[NONEXISTENT] A",
      "IMAP DELETE failed: NO [NONEXISTENT] A",
      "gone",
    ],
    [
      "append",
      (c: ImapClient) => c.append("A", "x"),
      /^APPEND/,
      "[TRYCREATE] no A",
      "APPEND failed: NO [TRYCREATE] no A",
      "permanent",
    ],
  ])("%s rejects a NO with a categorised error", async (_what, act, pattern, text, message, category) => {
    const server = serverWith("IMAP4rev1 UIDPLUS").on(pattern, (tag) => `${tag} NO ${text}\r\n`);
    const client = await connect(server);
    const error = (await act(client).catch((e: unknown) => e)) as ImapCommandError;
    expect(error).toBeInstanceOf(ImapCommandError);
    expect([error.message, error.category, error.provider]).toEqual([message, category, "imap"]);
  });

  it("never deletes after a COPY that was not OK", async () => {
    const server = serverWith("IMAP4rev1 UIDPLUS").on(
      /^UID COPY/,
      (tag) => `${tag} NO [TRYCREATE] no such mailbox\r\n`,
    );
    const client = await connect(server);
    await expect(client.move([4, 5], "Archive")).rejects.toThrow("IMAP COPY failed: NO [TRYCREATE]");
    expect(server.commands.filter((c) => c.startsWith("UID"))).toEqual(["UID COPY 4:5 Archive"]);
  });

  it("moves with COPY, \\Deleted and UID EXPUNGE of exactly the moved UIDs without MOVE", async () => {
    const server = serverWith("IMAP4rev1 UIDPLUS");
    const client = await connect(server);
    await client.move([9, 4, 5], "Saved Mail");
    expect(server.commands.filter((c) => c.startsWith("UID"))).toEqual([
      'UID COPY 4:5,9 "Saved Mail"',
      "UID STORE 4:5,9 +FLAGS (\\Deleted)",
      "UID EXPUNGE 4:5,9",
    ]);
  });

  it("refuses a move without MOVE and UIDPLUS before writing anything", async () => {
    const server = serverWith("IMAP4rev1");
    const client = await connect(server);
    const before = server.writes.length;
    await expect(client.move([1], "Trash")).rejects.toThrow(
      "IMAP server does not support MOVE or UIDPLUS; refusing unsafe bare EXPUNGE",
    );
    await expect(client.expunge([1])).rejects.toThrow(
      "IMAP server does not support UIDPLUS; refusing unsafe bare EXPUNGE",
    );
    expect(server.writes.length).toBe(before);
  });

  it("announces the UTF-8 octet count of an APPEND and sends those octets", async () => {
    const server = new FakeImapServer();
    const client = await connect(server);
    await client.append("Entwürfe", "😀", ["\\Draft"]);
    expect(server.wire).toContain('APPEND "Entw&APw-rfe" (\\Draft) {4}\r\n\u00f0\u009f\u0098\u0080\r\n');
  });
});

describe("selecting", () => {
  const selectReply = (tag: string) =>
    "* 3 EXISTS\r\n* OK [UIDVALIDITY 77] ok\r\n* OK [UIDNEXT 10] ok\r\n* OK [HIGHESTMODSEQ 123456789012345678] ok\r\n" +
    "* OK [PERMANENTFLAGS (\\Seen \\*)] ok\r\n" +
    `${tag} OK [READ-WRITE] done\r\n`;

  it("reads the SELECT responses", async () => {
    const server = new FakeImapServer().on(/^SELECT/, selectReply);
    const client = await connect(server);
    expect(await client.selectMailbox("INBOX")).toEqual({
      exists: 3,
      unseen: 0,
      uidValidity: 77,
      uidNext: 10,
      highestModSeq: 123456789012345678n,
      vanished: [],
      permanentFlags: ["\\Seen", "\\*"],
    });
    expect(client.selectedMailbox).toBe("INBOX");
  });

  it("keeps each operation's SELECT and its commands together on the shared connection", async () => {
    const server = new FakeImapServer();
    const client = await connect(server);
    const before = server.commands.length;
    await Promise.all([
      client.withMailbox("A", (s) => s.store([1], "+FLAGS", ["\\Seen"])),
      client.withMailbox("B", (s) => s.store([2], "+FLAGS", ["\\Seen"])),
      client.withMailbox("A", (s) => s.fetchBody(3)),
    ]);
    expect(server.commands.slice(before)).toEqual([
      "SELECT A",
      "UID STORE 1 +FLAGS (\\Seen)",
      "SELECT B",
      "UID STORE 2 +FLAGS (\\Seen)",
      "SELECT A",
      "UID FETCH 3 (BODY.PEEK[])",
    ]);
  });

  it("acts in no mailbox after a SELECT the server refused", async () => {
    const server = new FakeImapServer().on(
      /^SELECT Gone/,
      (tag) => `${tag} NO [NONEXISTENT] no such mailbox\r\n`,
    );
    const client = await connect(server);
    await client.select("INBOX");
    const act = vi.fn();
    await expect(client.withMailbox("Gone", act)).rejects.toMatchObject({ category: "gone" });
    expect(act).not.toHaveBeenCalled();
    expect(client.selectedMailbox).toBeNull();
  });

  it("falls back to CONDSTORE when ENABLE QRESYNC is not confirmed, and then asks for no VANISHED", async () => {
    const server = serverWith("IMAP4rev1 CONDSTORE QRESYNC").on(/^SELECT/, selectReply);
    const client = await connect(server);
    const before = server.commands.length;
    await client.selectMailbox("INBOX", { qresync: { uidValidity: 77, modSeq: 5n, knownUids: [1, 2] } });
    await client.fetchChangedSince(5n);
    await client.selectMailbox("INBOX", { qresync: { uidValidity: 77, modSeq: 5n } });
    expect(server.commands.slice(before)).toEqual([
      "ENABLE QRESYNC",
      "SELECT INBOX (CONDSTORE)",
      "UID FETCH 1:* (UID FLAGS MODSEQ) (CHANGEDSINCE 5)",
      "SELECT INBOX (CONDSTORE)",
    ]);
  });

  it("uses QRESYNC once confirmed and reads VANISHED and MODSEQ rows", async () => {
    const server = serverWith("IMAP4rev1 CONDSTORE QRESYNC")
      .on(/^ENABLE/, (tag) => `* ENABLED QRESYNC\r\n${tag} OK\r\n`)
      .on(/^SELECT/, (tag) => `* VANISHED (EARLIER) 1:2\r\n${selectReply(tag)}`)
      .on(
        /^UID FETCH 1:\*/,
        (tag) =>
          `* VANISHED 8\r\n* 2 FETCH (UID 9 MODSEQ (77) FLAGS (\\Seen))\r\n* 3 FETCH (FLAGS ())\r\n${tag} OK\r\n`,
      );
    const client = await connect(server);
    const before = server.commands.length;
    const selected = await client.selectMailbox("INBOX", {
      qresync: { uidValidity: 77, modSeq: 5n, knownUids: [1, 2, 3] },
    });
    expect(selected.vanished).toEqual([1, 2]);
    expect(await client.fetchChangedSince(5n)).toEqual({
      changed: [{ uid: 9, flags: ["\\Seen"], modSeq: 77n }],
      vanished: [8],
    });
    expect(server.commands.slice(before + 1)).toEqual([
      "SELECT INBOX (QRESYNC (77 5 1,2,3))",
      "UID FETCH 1:* (UID FLAGS MODSEQ) (CHANGEDSINCE 5 VANISHED)",
    ]);
  });
});

describe("IDLE", () => {
  const idleServer = () => {
    let idleTag = "";
    return serverWith("IMAP4rev1 IDLE")
      .on(/^IDLE$/, (tag) => {
        idleTag = tag;
        return "+ idling\r\n";
      })
      .on(/^DONE$/, () => `${idleTag} OK Idle completed\r\n`);
  };
  const withoutIdle = (server: FakeImapServer) => {
    server.greeting = "* OK [CAPABILITY IMAP4rev1 SASL-IR AUTH=PLAIN] ready\r\n";
    return server;
  };

  it("passes server pushes to subscribers, shields them from each other, and ends with DONE", async () => {
    const server = idleServer();
    const client = await connect(server);
    const idle = await client.startIdle();
    expect(idle.isIdling()).toBe(true);
    await expect(client.noop()).rejects.toThrow("IMAP: client is idling; call handle.stop() first");
    const events: unknown[] = [];
    idle.onEvent(() => {
      throw new Error("a faulty subscriber");
    });
    idle.onEvent((event) => events.push(event));
    server.send("* 4 EXISTS\r\n* 2 EXPUNGE\r\n* 3 FETCH (FLAGS (\\Seen))\r\n* 1 RECENT\r\n");
    await expect.poll(() => events.length).toBe(3);
    await idle.stop();
    expect(events).toEqual([
      { kind: "exists", count: 4 },
      { kind: "expunge", seq: 2 },
      { kind: "fetch", seq: 3, fields: { FLAGS: "(\\Seen)" } },
    ]);
    await expect(idle.stop()).rejects.toThrow("IMAP IDLE: not idling");
    await expect(client.noop()).resolves.toBeUndefined();
  });

  it.each([
    ["without the capability", withoutIdle(serverWith("IMAP4rev1")), "IMAP BAD: IDLE not advertised"],
    [
      "with a strange continuation",
      serverWith("IMAP4rev1 IDLE").on(/^IDLE$/, () => "+ what now\r\n"),
      "IMAP IDLE: unexpected continuation: what now",
    ],
    [
      "when the server refuses",
      serverWith("IMAP4rev1 IDLE").on(/^IDLE$/, (tag) => `${tag} NO not now\r\n`),
      "IMAP IDLE failed to start: NO not now",
    ],
  ])("fails to start %s", async (_what, server, message) => {
    const client = await connect(server);
    await expect(client.startIdle()).rejects.toThrow(message);
    await expect(client.noop()).resolves.toBeUndefined();
  });

  it("will not start while a command is in flight", async () => {
    const client = await connect(idleServer());
    const noop = client.noop();
    await expect(client.startIdle()).rejects.toThrow("IMAP: command in flight; cannot start IDLE");
    await noop;
  });

  it("aborts on a transport error: the stop fails and the handle refuses further stops", async () => {
    const server = idleServer().on(/^DONE$/, () => undefined);
    const client = await connect(server);
    const idle = await client.startIdle();
    const stopped = idle.stop();
    server.fail("read failed: reset");
    await expect(stopped).rejects.toThrow("IMAP transport error: read failed: reset");
    await expect(idle.stop()).rejects.toThrow("IMAP IDLE: already aborted");
  });
});

describe("a literal the transport assembles", () => {
  /** A server with BINARY whose transport assembles every literal, recording what its assembly is given. */
  function assemblingServer() {
    const given: string[] = [];
    let taken = "";
    const server = serverWith("IMAP4rev1 BINARY");
    server.assembleLiteral = (size: number): LiteralAssembly => {
      given.push(`begin ${size}`);
      return {
        appendChunk: (chunk) => void (taken += chunk.text()),
        appendBinary: (text, from, to) => void (taken += text.slice(from, to)),
        finish: () => {
          given.push("finish");
          return Promise.resolve(Uint8Array.from(taken, (c) => c.charCodeAt(0)));
        },
        abandon: () => void given.push("abandon"),
      };
    };
    return { server, given };
  }

  it("answers the part with the assembled octets", async () => {
    const { server, given } = assemblingServer();
    server.on(
      /^UID FETCH 4 \(BINARY\.PEEK\[2\]\)$/,
      (tag) => `* 1 FETCH (UID 4 BINARY[2] {5}\r\nab\r\nc)\r\n${tag} OK done\r\n`,
    );
    const client = await connect(server);
    expect([...((await client.fetchDecodedPart(4, "2")) ?? [])]).toEqual([97, 98, 13, 10, 99]);
    expect(given).toEqual(["begin 5", "finish"]);
  });

  it("abandons a literal the connection breaks off, and fails the fetch", async () => {
    const { server, given } = assemblingServer();
    server.on(/^UID FETCH 4 /, () => {
      setTimeout(() => server.hangUp());
      return "* 1 FETCH (UID 4 BINARY[2] {900}\r\nonly the start";
    });
    const client = await connect(server);
    await expect(client.fetchDecodedPart(4, "2")).rejects.toThrow("IMAP connection closed");
    expect(given).toEqual(["begin 900", "abandon"]);
  });
});
