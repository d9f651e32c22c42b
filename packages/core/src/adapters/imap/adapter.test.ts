import { describe, expect, it, vi } from "vitest";

import { FakeImapServer } from "../../testing/fakeImapServer";
import { AdapterError } from "../adapterError";
import { IMAPAdapter, type IMAPAdapterOptions } from "./adapter";
import type { LocalEmailRow } from "./localEmails";

const CAPABILITIES = "IMAP4rev1 SASL-IR AUTH=PLAIN IDLE MOVE UIDPLUS";

function newestRow(id: string): LocalEmailRow {
  return {
    id,
    threadId: "t1",
    references: [],
    from: { address: "a@example.org", displayName: null },
    to: [],
    cc: [],
    bcc: [],
    replyTo: [],
    subject: "s",
    preview: "",
    receivedAt: 1,
    sentAt: 1,
    size: 1,
    isRead: false,
    isStarred: false,
    isDraft: false,
    replyLater: false,
    pinned: false,
    headers: {},
  };
}

/** A scripted server that greets, logs in and selects. */
function greeting(server: FakeImapServer): FakeImapServer {
  server.greeting = `* OK [CAPABILITY ${CAPABILITIES}] ready\r\n`;
  server.on(/^CAPABILITY/, (tag) => `* CAPABILITY ${CAPABILITIES}\r\n${tag} OK done\r\n`);
  server.on(
    /^SELECT/,
    (tag) => `* 1 EXISTS\r\n* OK [UIDVALIDITY 3] ok\r\n${tag} OK [READ-WRITE] selected\r\n`,
  );
  return server;
}

/** An adapter over a scripted server: for answers a real server will not give on demand. */
function scripted(
  server: FakeImapServer,
  options: Partial<IMAPAdapterOptions> = {},
  threadRows: LocalEmailRow[] = [newestRow("INBOX\u00007")],
): IMAPAdapter {
  greeting(server);
  return new IMAPAdapter({
    host: "localhost",
    port: 143,
    secure: false,
    user: "me",
    pass: "pw",
    accountId: "a1",
    accountName: "Work account",
    createTransport: () => server,
    syncStateRepo: { get: async () => null, put: async () => undefined },
    emailRepo: {
      listSyncKeysByMailbox: async () => ({ keys: [], next: null }),
      listSyncKeysInMailbox: async () => [],
      getMany: async () => new Map(),
      listByThread: async () => threadRows,
    },
    ...options,
  });
}

describe("IMAPAdapter over a scripted server", () => {
  it.each<[string, RegExp, (adapter: IMAPAdapter) => Promise<unknown>]>([
    ["a flag change", /^UID STORE/, (adapter) => adapter.markAsRead(["INBOX\u00001"])],
    ["a move", /^UID MOVE/, (adapter) => adapter.moveToMailbox(["INBOX\u00001"], "Archive")],
    ["an expunge", /^UID (STORE|EXPUNGE)/, (adapter) => adapter.permanentlyDelete(["INBOX\u00001"])],
  ])("fails %s answered NO, categorised", async (_name, command, operation) => {
    const server = new FakeImapServer();
    server.on(command, (tag) => `${tag} NO [CANNOT] not today\r\n`);
    const error = await operation(scripted(server)).catch((failure: unknown) => failure);
    expect(error).toBeInstanceOf(AdapterError);
    expect(error).toMatchObject({ category: "permanent", provider: "imap" });
  });

  it("refuses to store a thread keyword where PERMANENTFLAGS lacks \\*", async () => {
    const server = new FakeImapServer();
    const adapter = scripted(server);
    server.on(
      /^SELECT/,
      (tag) =>
        `* OK [PERMANENTFLAGS (\\Seen \\Flagged)] limited\r\n* OK [UIDVALIDITY 3] ok\r\n${tag} OK selected\r\n`,
    );
    await expect(adapter.setThreadFlag("t1", "replyLater", true)).rejects.toMatchObject({
      category: "permanent",
      message:
        'setThreadFlagImap: mailbox "INBOX" does not advertise \\* in PERMANENTFLAGS; custom keyword "$ReplyLater" ' +
        "cannot be persisted reliably on this server.",
    });
    expect(server.commands.some((command) => command.startsWith("UID STORE"))).toBe(false);
  });

  it("fails a thread flag on an id that is no IMAP id", async () => {
    const adapter = scripted(new FakeImapServer(), {}, [newestRow("not-an-id")]);
    await expect(adapter.setThreadFlag("t1", "pinned", true)).rejects.toMatchObject({
      category: "permanent",
      message: 'setThreadFlagImap: emailId "not-an-id" is not a valid IMAP id (expected "mailbox\\0uid")',
    });
  });

  it("never sends the password in the clear to a remote server without STARTTLS", async () => {
    const server = new FakeImapServer();
    const adapter = scripted(server, { host: "imap.example.org" });
    await expect(adapter.getMailboxes()).rejects.toThrow("offers no STARTTLS");
    expect(server.wire).not.toContain("pw");
    expect(server.closed).toBe(true);
  });

  it("requires both repositories", () => {
    const server = new FakeImapServer();
    const base = { syncStateRepo: undefined } as unknown as Partial<IMAPAdapterOptions>;
    expect(() => scripted(server, base)).toThrow("IMAPAdapter: syncStateRepo is required");
    const noEmails = { emailRepo: undefined } as unknown as Partial<IMAPAdapterOptions>;
    expect(() => scripted(server, noEmails)).toThrow("IMAPAdapter: emailRepo is required");
  });

  it.each<[string, Partial<IMAPAdapterOptions>, string]>([
    ["the sender name", { senderName: "Jane Doe" }, "Jane Doe"],
    ["empty without one, never the account's name", {}, ""],
  ])("gives the fallback identity %s", async (_name, options, displayName) => {
    const [identity] = await scripted(new FakeImapServer(), options).getIdentities();
    expect(identity).toEqual({
      id: "a1:primary",
      accountId: "a1",
      email: "me",
      displayName,
      isPrimary: true,
    });
  });
});

/** A FETCH answer for one message with its headers, structure and source, as a server writes it. */
function fullAnswer(uid: number, subject: string): string {
  const header = `Subject: ${subject}\r\nFrom: a@example.org\r\n\r\n`;
  const source = `${header}Body of ${subject}.\r\n`;
  return (
    `* ${uid} FETCH (UID ${uid} FLAGS (\\Seen) RFC822.SIZE ${source.length} INTERNALDATE "01-Jan-2026 10:00:00 +0000" ` +
    `BODYSTRUCTURE ("text" "plain" ("charset" "utf-8") NIL NIL "7bit" 12 1 NIL NIL NIL NIL) ` +
    `BODY[HEADER.FIELDS (FROM SUBJECT)] {${header.length}}\r\n${header} BODY[] {${source.length}}\r\n${source})\r\n`
  );
}

const SUBJECTS: Record<number, string> = { 5: "five", 6: "six", 7: "seven" };
const ids = (uids: number[]) => uids.map((uid) => `INBOX\u0000${uid}`);

describe("IMAPAdapter bodies asked for together", () => {
  it("fetches them in one command, each caller getting its own message", async () => {
    const server = new FakeImapServer();
    server.on(/^UID FETCH [\d,:]+ \(UID FLAGS .*BODY\.PEEK\[\]\)$/, (tag, command) => {
      expect(command).toMatch(/^UID FETCH 5:7 /);
      const uids = Object.keys(SUBJECTS).map(Number);
      return `${uids.map((uid) => fullAnswer(uid, SUBJECTS[uid] ?? "")).join("")}${tag} OK done\r\n`;
    });
    const adapter = scripted(server);
    const emails = await Promise.all(ids([7, 5, 6]).map((id) => adapter.getEmail(id)));
    expect(emails.map((email) => [email.id, email.subject, email.bodyText.trim()])).toEqual([
      ["INBOX\u00007", "seven", "Body of seven."],
      ["INBOX\u00005", "five", "Body of five."],
      ["INBOX\u00006", "six", "Body of six."],
    ]);
    const fetches = server.commands.filter((command) => command.startsWith("UID FETCH"));
    expect(fetches).toHaveLength(1);
    expect(fetches[0]).toMatch(
      /^UID FETCH 5:7 \(UID FLAGS RFC822\.SIZE INTERNALDATE BODY\.PEEK\[HEADER\.FIELDS/,
    );
    expect(fetches[0]).toContain(" BODYSTRUCTURE BODY.PEEK[])");
  });

  it("fails only the message the server no longer holds", async () => {
    const server = new FakeImapServer();
    server.on(/^UID FETCH/, (tag) => `${fullAnswer(5, "five")}${tag} OK done\r\n`);
    const adapter = scripted(server);
    const [five, six] = await Promise.allSettled(ids([5, 6]).map((id) => adapter.getEmail(id)));
    expect(five).toMatchObject({ status: "fulfilled", value: { subject: "five" } });
    expect(six).toMatchObject({ status: "rejected", reason: { category: "gone" } });
  });

  it("asks for each message alone when the shared command fails, so a refusal fails only its own", async () => {
    const server = new FakeImapServer();
    server.on(/^UID FETCH \d+[,:]\d+/, (tag) => `${tag} NO [SERVERBUG] cannot fetch these together\r\n`);
    server.on(/^UID FETCH 6 \(BODY\.PEEK\[\]\)/, (tag) => `${tag} NO [UNAVAILABLE] part missing\r\n`);
    server.on(/^UID FETCH 5 \(BODY\.PEEK\[\]\)/, (tag) => {
      const source = "Subject: five\r\n\r\nBody of five.\r\n";
      return `* 5 FETCH (UID 5 BODY[] {${source.length}}\r\n${source})\r\n${tag} OK done\r\n`;
    });
    const adapter = scripted(server);
    const [five, six] = await Promise.allSettled(ids([5, 6]).map((id) => adapter.getEmail(id)));
    expect(five?.status === "fulfilled" ? five.value.bodyText.trim() : five).toBe("Body of five.");
    expect(six).toMatchObject({ status: "rejected", reason: { provider: "imap" } });
    expect(server.commands.filter((command) => /^UID FETCH \d+ \(BODY\.PEEK\[\]\)/.test(command))).toEqual([
      "UID FETCH 5 (BODY.PEEK[])",
      "UID FETCH 6 (BODY.PEEK[])",
    ]);
  });

  it("keeps mailboxes apart: one command per mailbox", async () => {
    const server = new FakeImapServer();
    server.on(/^UID FETCH/, (tag, command) => {
      const uid = Number(/^UID FETCH (\d+)/.exec(command)?.[1]);
      return `${fullAnswer(uid, `uid ${uid}`)}${tag} OK done\r\n`;
    });
    const adapter = scripted(server);
    const emails = await Promise.all(["INBOX\u00005", "Archive\u00005"].map((id) => adapter.getEmail(id)));
    expect(emails.map((email) => email.id)).toEqual(["INBOX\u00005", "Archive\u00005"]);
    const order = server.commands.filter((c) => /^(SELECT|UID FETCH)/.test(c)).map((c) => c.split(" (")[0]);
    expect(order).toEqual(["SELECT INBOX", "UID FETCH 5", "SELECT Archive", "UID FETCH 5"]);
  });
});

/** What Dovecot answers for a UID expunged by another client that this session has not yet been told of. */
function ghostAnswer(uid: number, section: string): string {
  return (
    `* ${uid} FETCH (UID ${uid} FLAGS (\\Recent) RFC822.SIZE 148 INTERNALDATE "01-Jan-1970 00:00:00 +0000" ` +
    `BODYSTRUCTURE NIL ${section} NIL)\r\n* ${uid} EXPUNGE\r\n`
  );
}

describe("IMAPAdapter listing pages", () => {
  const dated = (uid: number, internalDate: string) =>
    fullAnswer(uid, `uid ${uid}`)
      .replace('INTERNALDATE "01-Jan-2026 10:00:00 +0000"', `INTERNALDATE "${internalDate}"`)
      .replace(/ BODY\[\] \{\d+\}\r\n[^]*\)\r\n$/, ")\r\n");

  it.each([
    ["no bound", undefined, "UID SEARCH ALL", [7, 6, 5]],
    ["a bound at the epoch", 0, "UID SEARCH ALL", [7, 5]],
    ["a bound after it", Date.UTC(2025, 2, 5, 12), "UID SEARCH SINCE 5-Mar-2025", [7, 6, 5]],
  ])(
    "with %s searches as the server answers fastest and lists what the bound keeps",
    async (_case, after, search, uids) => {
      const server = new FakeImapServer();
      server.on(/^UID SEARCH/, (tag) => `* SEARCH 5 6 7\r\n${tag} OK done\r\n`);
      server.on(/^UID FETCH 5:7 /, (tag) =>
        [
          dated(5, "01-Jan-2026 10:00:00 +0000"),
          dated(6, "31-Dec-1969 23:00:00 +0000"),
          dated(7, "02-Jan-2026 10:00:00 +0000"),
        ]
          .join("")
          .concat(`${tag} OK done\r\n`),
      );
      const page = await scripted(server).listMessagesPage("INBOX", {
        limit: 3,
        ...(after === undefined ? {} : { receivedAfter: after }),
      });
      expect(server.commands.filter((command) => command.startsWith("UID SEARCH"))).toEqual([search]);
      expect(page.stubs.map((stub) => stub.id)).toEqual(ids(uids));
    },
  );
});

describe("IMAPAdapter searches of a server with ESEARCH", () => {
  it("asks for ranges and reads its own answer", async () => {
    const server = new FakeImapServer();
    server.on(/^CAPABILITY/, (tag) => `* CAPABILITY ${CAPABILITIES} ESEARCH\r\n${tag} OK done\r\n`);
    server.on(
      /^UID SEARCH/,
      (tag) =>
        `* ESEARCH (TAG "other") UID ALL 1:3\r\n* ESEARCH (TAG "${tag}") UID ALL 7,5:6\r\n${tag} OK done\r\n`,
    );
    server.on(
      /^UID FETCH 6:7 /,
      (tag) => `${fullAnswer(7, "seven")}${fullAnswer(6, "six")}${tag} OK done\r\n`,
    );
    const adapter = scripted(server);
    server.greeting = `* OK [CAPABILITY ${CAPABILITIES} ESEARCH] ready\r\n`;
    const page = await adapter.listMessagesPage("INBOX", { limit: 2 });
    expect(server.commands.filter((command) => command.startsWith("UID SEARCH"))).toEqual([
      "UID SEARCH RETURN (ALL) ALL",
    ]);
    expect(page.stubs.map((stub) => stub.subject)).toEqual(["seven", "six"]);
    expect(page.nextPageToken).toBe("6");
  });
});

describe("IMAPAdapter messages expunged behind its back", () => {
  it("lists no message for headers the server answers with NIL", async () => {
    const server = new FakeImapServer();
    server.on(/^UID SEARCH/, (tag) => `* SEARCH 5 6\r\n${tag} OK done\r\n`);
    server.on(/^UID FETCH 5:6 /, (tag) => {
      const live = fullAnswer(6, "six").replace(/ BODY\[\] \{\d+\}\r\n[^]*\)\r\n$/, ")\r\n");
      return `${ghostAnswer(5, "BODY[HEADER.FIELDS (FROM SUBJECT)]")}${live}${tag} OK [EXPUNGEISSUED] gone\r\n`;
    });
    const page = await scripted(server).listMessagesPage("INBOX", { limit: 2 });
    expect(page.stubs.map((stub) => [stub.id, stub.subject])).toEqual([["INBOX\u00006", "six"]]);
  });

  it("fails a body the server answers with NIL as gone", async () => {
    const server = new FakeImapServer();
    server.on(/^UID FETCH 5 /, (tag) => {
      const answer = ghostAnswer(5, "BODY[HEADER.FIELDS (FROM SUBJECT)] NIL BODY[]");
      return `${answer}${tag} OK [EXPUNGEISSUED] gone\r\n`;
    });
    await expect(scripted(server).getEmailBody("INBOX\u00005")).rejects.toMatchObject({ category: "gone" });
  });
});

describe("IMAPAdapter bodies named as coming next", () => {
  const uidsOf = (set: string) =>
    set.split(",").flatMap((range) => {
      const [from = 0, to = from] = range.split(":").map(Number);
      return Array.from({ length: to - from + 1 }, (_, index) => from + index);
    });

  /** Answers every full-message FETCH with each UID it names; "UID FETCH <set>" of each, in order. */
  function answering(server: FakeImapServer): () => string[] {
    server.on(/^UID FETCH [\d,:]+ \(UID FLAGS .*BODY\.PEEK\[\]\)$/, (tag, command) => {
      const uids = uidsOf(/^UID FETCH ([\d,:]+) /.exec(command)?.[1] ?? "");
      return `${uids.map((uid) => fullAnswer(uid, `uid ${uid}`)).join("")}${tag} OK done\r\n`;
    });
    return () =>
      server.commands
        .filter((command) => command.includes(" BODYSTRUCTURE BODY.PEEK[])"))
        .map((command) => command.split(" (")[0] as string);
  }

  const [five, six, seven] = ids([5, 6, 7]) as [string, string, string];

  it("fetches them along, and answers each once from what it fetched", async () => {
    const server = new FakeImapServer();
    const fullFetches = answering(server);
    const adapter = scripted(server);
    const first = await adapter.getEmail(five, { upcoming: [six, seven, "not an id"] });
    expect(fullFetches()).toEqual(["UID FETCH 5:7"]);
    const later = await Promise.all([seven, six].map((id) => adapter.getEmail(id)));
    expect([first, ...later].map((email) => [email.id, email.subject, email.bodyText.trim()])).toEqual([
      [five, "uid 5", "Body of uid 5."],
      [seven, "uid 7", "Body of uid 7."],
      [six, "uid 6", "Body of uid 6."],
    ]);
    expect(fullFetches()).toEqual(["UID FETCH 5:7"]);
    await adapter.getEmail(six);
    expect(fullFetches()).toEqual(["UID FETCH 5:7", "UID FETCH 6"]);
  });

  it("keeps what is asked for ahead of what is only named, and names each message once", async () => {
    const server = new FakeImapServer();
    const fullFetches = answering(server);
    const adapter = scripted(server);
    const upcoming = ids(Array.from({ length: 60 }, (_, index) => 10 + index));
    await Promise.all([
      adapter.getEmail(five, { upcoming }),
      adapter.getEmail(six, { upcoming }),
      adapter.getEmail(seven, { upcoming }),
    ]);
    // The three asked for and the first 47 named; then the other 13.
    expect(fullFetches()).toEqual(["UID FETCH 5:7,10:56", "UID FETCH 57:69"]);
    await Promise.all(upcoming.map((id) => adapter.getEmail(id)));
    expect(fullFetches()).toHaveLength(2);
  });

  it("sends one named and then asked for before its command went out", async () => {
    const server = new FakeImapServer();
    const fullFetches = answering(server);
    const adapter = scripted(server);
    const emails = await Promise.all([
      adapter.getEmail(five, { upcoming: [six] }),
      adapter.getEmail(six),
      adapter.getEmail(seven),
    ]);
    expect(emails.map((email) => email.subject)).toEqual(["uid 5", "uid 6", "uid 7"]);
    expect(fullFetches()).toEqual(["UID FETCH 5:7"]);
  });

  it("fetches afresh what nobody asked for within 10 s", async () => {
    const server = new FakeImapServer();
    const fullFetches = answering(server);
    const adapter = scripted(server);
    await adapter.getEmail(five, { upcoming: [six] });
    const later = Date.now() + 10_001;
    const clock = vi.spyOn(Date, "now").mockImplementation(() => later);
    try {
      expect((await adapter.getEmail(six)).subject).toBe("uid 6");
    } finally {
      clock.mockRestore();
    }
    expect(fullFetches()).toEqual(["UID FETCH 5:6", "UID FETCH 6"]);
  });

  it("after a refused shared command fetches the named ones again when asked, the asked one alone", async () => {
    const server = new FakeImapServer();
    const fullFetches = answering(server);
    server.on(/^UID FETCH 5:6 /, (tag) => `${tag} NO [SERVERBUG] not these together\r\n`);
    server.on(/^UID FETCH 5 \(BODY\.PEEK\[\]\)/, (tag) => {
      const source = "Subject: five\r\n\r\nBody of five.\r\n";
      return `* 5 FETCH (UID 5 BODY[] {${source.length}}\r\n${source})\r\n${tag} OK done\r\n`;
    });
    const adapter = scripted(server);
    expect((await adapter.getEmail(five, { upcoming: [six] })).bodyText.trim()).toBe("Body of five.");
    expect((await adapter.getEmail(six)).subject).toBe("uid 6");
    expect(fullFetches()).toEqual(["UID FETCH 5:6", "UID FETCH 6"]);
  });

  it("writes the next fetch before the first is answered and matches each reply to its own tag", async () => {
    const server = greeting(new FakeImapServer());
    const fullFetches = answering(server);
    const named = ids(Array.from({ length: 60 }, (_, index) => 10 + index));
    // The first command is held until the second is written; the second is refused first.
    let held = "";
    server.on(/^UID FETCH 5,10:58 /, (tag) => {
      held = `${[5, ...uidsOf("10:58")].map((uid) => fullAnswer(uid, `uid ${uid}`)).join("")}${tag} OK done\r\n`;
      return undefined;
    });
    server.on(/^UID FETCH 59:69 /, (tag) => {
      // Rows of the first arrive while both wait: each command keeps its own.
      server.send(`${fullAnswer(20, "uid 20")}${tag} NO [UNAVAILABLE] not now\r\n`);
      server.send(held);
      return undefined;
    });
    const adapter = scripted(server);
    expect((await adapter.getEmail(five, { upcoming: named })).subject).toBe("uid 5");
    expect(server.wire).toMatch(/(A\d+) UID FETCH 5,10:58 [^\r]*\r\n(A\d+) UID FETCH 59:69 /);
    const [twenty, sixty] = await Promise.all(
      [named[10], named[50]].map((id) => adapter.getEmail(id as string)),
    );
    expect([twenty?.subject, sixty?.subject]).toEqual(["uid 20", "uid 60"]);
    // What the refused command named is fetched when asked for; what the answered one brought is not.
    expect(fullFetches()).toEqual(["UID FETCH 5,10:58", "UID FETCH 59:69", "UID FETCH 60"]);
  });

  it("when the connection drops mid-pipeline fails the asked one and fetches the named ones on a new connection", async () => {
    const first = greeting(new FakeImapServer());
    first.on(/^UID FETCH 59:69 /, () => {
      first.send(`* 5 FETCH (UID 5 BODY[] {400}\r\nSubject: half`);
      first.hangUp();
      return undefined;
    });
    first.on(/^UID FETCH 5,10:58 /, () => undefined);
    const second = greeting(new FakeImapServer());
    const secondFetches = answering(second);
    const servers = [first, second];
    const adapter = scripted(first, { createTransport: () => servers.shift() ?? new FakeImapServer() });
    const named = ids(Array.from({ length: 60 }, (_, index) => 10 + index));
    await expect(adapter.getEmail(five, { upcoming: named })).rejects.toMatchObject({ provider: "imap" });
    expect(
      first.commands.filter((command) => command.startsWith("UID FETCH")).map((c) => c.split(" (")[0]),
    ).toEqual(["UID FETCH 5,10:58", "UID FETCH 59:69"]);
    const later = await Promise.all([named[0], named[59]].map((id) => adapter.getEmail(id as string)));
    expect(later.map((email) => email.subject)).toEqual(["uid 10", "uid 69"]);
    expect(secondFetches()).toEqual(["UID FETCH 10,69"]);
  });
});
