import { describe, expect, it } from "vitest";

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

/** An adapter over a scripted server: for answers a real server will not give on demand. */
function scripted(
  server: FakeImapServer,
  options: Partial<IMAPAdapterOptions> = {},
  threadRows: LocalEmailRow[] = [newestRow("INBOX\u00007")],
): IMAPAdapter {
  server.greeting = `* OK [CAPABILITY ${CAPABILITIES}] ready\r\n`;
  server.on(/^CAPABILITY/, (tag) => `* CAPABILITY ${CAPABILITIES}\r\n${tag} OK done\r\n`);
  server.on(
    /^SELECT/,
    (tag) => `* 1 EXISTS\r\n* OK [UIDVALIDITY 3] ok\r\n${tag} OK [READ-WRITE] selected\r\n`,
  );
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
    emailRepo: { listByMailbox: async () => [], listByThread: async () => threadRows },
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
