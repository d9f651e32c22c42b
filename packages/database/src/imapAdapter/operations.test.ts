import { randomBytes } from "node:crypto";

import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";

import { IdleLoop, makeBlobId } from "@corvanta/core/adapters/imap";
import type { ImapTransport } from "@corvanta/core/platform/nativeTcpTransport";
import { parseMimeBody } from "@corvanta/core/mail/mimeBody";
import { nullPowerEvents } from "@corvanta/core/platform/powerEvents";
import { BodyHydrator } from "@corvanta/core/sync/hydration/bodyHydrator";
import { SyncEngine } from "@corvanta/core/sync/syncEngine";

import { installHostTransport } from "@corvanta/desktop-shared/platform/shell";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";
import {
  applyChanges,
  message,
  openImapAccount,
  storedIds,
  type ImapTestAccount,
} from "../testing/imapAccounts";
import {
  makeTestPki,
  startDovecot,
  type DovecotPeer,
  type TestPki,
} from "@corvanta/desktop-shared/testing/loopbackPeers";
import { createDesktopTcpTransport } from "@corvanta/desktop-shared/platform/tcp";

let host: HostHarness;
let pki: TestPki;
/** Every extension, TLS from the first byte, a special-use junk folder. */
let dovecot: DovecotPeer;
/** Plain port only, passwords allowed only after STARTTLS. */
let starttlsOnly: DovecotPeer;
/** A server without BINARY: parts come transfer-encoded, to be decoded here. */
let withoutBinary: DovecotPeer;
const opened: ImapTestAccount[] = [];

beforeAll(async () => {
  pki = makeTestPki();
  host = new HostHarness({ CORVANTA_HARNESS_EXTRA_CA: pki.caPem });
  installHostTransport(host);
  [dovecot, starttlsOnly, withoutBinary] = await Promise.all([
    startDovecot(pki, {
      imaps: true,
      configExtra: "namespace inbox {\n  inbox = yes\n  mailbox Spam {\n    special_use = \\Junk\n  }\n}",
    }),
    startDovecot(pki),
    startDovecot(pki, { imaps: true, capability: "IMAP4rev1 IDLE UIDPLUS ENABLE CONDSTORE MOVE AUTH=PLAIN" }),
  ]);
}, 90_000);

afterEach(async () => {
  await Promise.all(opened.splice(0).map((account) => account.dispose()));
});

afterAll(async () => {
  await Promise.all([dovecot?.stop(), starttlsOnly?.stop(), withoutBinary?.stop()]);
  await host?.close();
  pki?.remove();
});

async function account(server = dovecot, overrides = {}): Promise<ImapTestAccount> {
  const opening = await openImapAccount(host, server, overrides);
  opened.push(opening);
  return opening;
}

/** The INBOX as the store holds it after one delta, as the sync engine would leave it. */
async function syncInbox(subject: ImapTestAccount): Promise<void> {
  await applyChanges(
    subject.db,
    subject.accountId,
    await subject.adapter.getChanges({ cursor: null, lastSyncedAt: null }),
  );
}

function flagsOf(subject: ImapTestAccount, uid: number, mailbox = "INBOX"): string {
  return subject.doveadm("fetch", "flags", "mailbox", mailbox, "uid", String(uid));
}

describe("connection", () => {
  it("fails every operation without a password before opening any socket", async () => {
    const subject = await account(dovecot, { pass: "" });
    const operations = [
      () => subject.adapter.getMailboxes(),
      () => subject.adapter.listMessages("INBOX"),
      () => subject.adapter.markAsRead(["INBOX\u00001"]),
      () => subject.adapter.getChanges({ cursor: null, lastSyncedAt: null }),
      () => subject.adapter.createIdleClient(),
    ];
    for (const operation of operations) {
      const error = await operation().catch((failure: unknown) => failure);
      expect(error).toMatchObject({ category: "auth", message: "credentials missing on this device" });
    }
    expect(subject.transcript.connections).toBe(0);
  });

  it("drops a connection whose login failed and logs in afresh on the next call", async () => {
    let attempts = 0;
    const subject = await account(dovecot, {
      createTransport: (): ImapTransport => {
        attempts += 1;
        const transport = createDesktopTcpTransport();
        // The first attempt reaches a port where nothing listens.
        if (attempts === 1) return { ...transport, connect: (h, _port, s) => transport.connect(h, 1, s) };
        return transport;
      },
    });
    const first = await subject.adapter.getMailboxes().catch((failure: unknown) => failure);
    expect(first).toMatchObject({ category: "transient", provider: "imap" });
    expect(subject.adapter.isConnected()).toBe(false);
    const mailboxes = await subject.adapter.getMailboxes();
    expect(mailboxes.map((mailbox) => mailbox.id)).toContain("INBOX");
    expect(attempts).toBe(2);
    expect(subject.adapter.isConnected()).toBe(true);
  });

  it("reuses one connection for many operations", async () => {
    const subject = await account();
    subject.deliver(message("one"));
    await subject.adapter.getMailboxes();
    await subject.adapter.listMessages("INBOX");
    await subject.adapter.markAsRead(["INBOX\u00001"]);
    expect(subject.transcript.connections).toBe(1);
  });

  it("reports a wrong password as an authentication failure", async () => {
    const subject = await account(dovecot, { pass: "wrong" });
    await expect(subject.adapter.getMailboxes()).rejects.toMatchObject({
      category: "auth",
      provider: "imap",
    });
  });

  it("upgrades a plain connection with STARTTLS before sending the password", async () => {
    const subject = await account(starttlsOnly);
    subject.deliver(message("over starttls"));
    const [stub] = await subject.adapter.listMessages("INBOX");
    expect(stub?.subject).toBe("over starttls");
    const commands = subject.transcript.lines.map((line) => line.replace(/^A\d+ /, "").split(" ")[0]);
    const tlsAt = commands.indexOf("STARTTLS");
    const loginAt = commands.findIndex((word) => word === "LOGIN" || word === "AUTHENTICATE");
    expect(tlsAt).toBeGreaterThanOrEqual(0);
    expect(loginAt).toBeGreaterThan(tlsAt);
  });
});

describe("mailboxes", () => {
  it("gives roles by special-use attribute, then by name, with parents and counts", async () => {
    const subject = await account();
    // This server's hierarchy delimiter is ".".
    for (const name of ["Sent Messages", "Deleted Messages", "Work", "Work.Reports", "Spam"]) {
      subject.doveadm("mailbox create", name);
    }
    subject.deliver(message("unread"));
    subject.deliver(message("read"));
    subject.doveadm("flags add", "\\Seen", "mailbox", "INBOX", "uid", "2");
    const byId = new Map((await subject.adapter.getMailboxes()).map((mailbox) => [mailbox.id, mailbox]));
    expect(byId.get("INBOX")).toMatchObject({ role: "inbox", unreadCount: 1, totalCount: 2, parentId: null });
    expect(byId.get("Sent Messages")?.role).toBe("sent");
    expect(byId.get("Deleted Messages")?.role).toBe("trash");
    expect(byId.get("Spam")?.role).toBe("spam");
    expect(byId.get("Work")?.role).toBeNull();
    expect(byId.get("Work.Reports")).toMatchObject({ name: "Reports", parentId: "Work", role: null });
  });

  it("creates, renames and deletes a folder under its parent with the server's delimiter", async () => {
    const subject = await account();
    subject.doveadm("mailbox create", "Projects");
    const id = await subject.adapter.createMailbox("Alpha", "Projects");
    expect(id).toBe("Projects.Alpha");
    await subject.adapter.renameMailbox(id, "Beta");
    let ids = (await subject.adapter.getMailboxes()).map((mailbox) => mailbox.id);
    expect(ids).toContain("Projects.Beta");
    expect(ids).not.toContain("Projects.Alpha");
    await subject.adapter.deleteMailbox("Projects.Beta");
    ids = (await subject.adapter.getMailboxes()).map((mailbox) => mailbox.id);
    expect(ids).not.toContain("Projects.Beta");
  });

  it("moves a folder under another and back to the top level, keeping its name", async () => {
    const subject = await account();
    subject.doveadm("mailbox create", "Projects");
    subject.doveadm("mailbox create", "Clients");
    const ids = async () => (await subject.adapter.getMailboxes()).map((mailbox) => mailbox.id);
    await subject.adapter.moveMailbox?.("Projects", "Clients");
    expect(await ids()).toContain("Clients.Projects");
    expect(await ids()).not.toContain("Projects");
    await subject.adapter.moveMailbox?.("Clients.Projects", null);
    expect(await ids()).toContain("Projects");
    expect(await ids()).not.toContain("Clients.Projects");
  });
});

describe("listing", () => {
  it("pages UIDs [3, 5, 8, 9] two at a time, newest first", async () => {
    const subject = await account();
    for (let n = 1; n <= 9; n++) subject.deliver(message(`m${n}`));
    subject.doveadm("expunge", "mailbox", "INBOX", "uid", "1,2,4,6,7");
    const first = await subject.adapter.listMessagesPage("INBOX", { limit: 2 });
    expect(first.stubs.map((stub) => stub.id)).toEqual(["INBOX\u00009", "INBOX\u00008"]);
    expect(first.nextPageToken).toBe("8");
    const second = await subject.adapter.listMessagesPage("INBOX", { limit: 2, pageToken: "8" });
    expect(second.stubs.map((stub) => stub.subject)).toEqual(["m5", "m3"]);
    expect(second.nextPageToken).toBeNull();
  });

  it("searches once for a listing's pages, and lists what was expunged meanwhile no more", async () => {
    const subject = await account();
    for (let n = 1; n <= 5; n++) subject.deliver(message(`m${n}`));
    const searches = () => subject.transcript.lines.filter((line) => /^A\d+ UID SEARCH /.test(line)).length;
    const first = await subject.adapter.listMessagesPage("INBOX", { limit: 2 });
    expect(first.stubs.map((stub) => stub.subject)).toEqual(["m5", "m4"]);
    subject.doveadm("expunge", "mailbox", "INBOX", "uid", "3");
    const second = await subject.adapter.listMessagesPage("INBOX", { limit: 2, pageToken: "4" });
    expect([second.stubs.map((stub) => stub.subject), second.nextPageToken]).toEqual([["m2"], "2"]);
    const third = await subject.adapter.listMessagesPage("INBOX", { limit: 2, pageToken: "2" });
    expect([third.stubs.map((stub) => stub.subject), third.nextPageToken]).toEqual([["m1"], null]);
    expect(searches()).toBe(1);
    // A new listing asks the server again.
    const again = await subject.adapter.listMessagesPage("INBOX", { limit: 4 });
    expect(again.stubs.map((stub) => stub.subject)).toEqual(["m5", "m4", "m2", "m1"]);
    expect(searches()).toBe(2);
  });

  it("lists the newest messages first, by arrival day with SINCE", async () => {
    const subject = await account();
    for (const name of ["a", "b", "c"]) subject.deliver(message(name));
    expect((await subject.adapter.listMessages("INBOX", { limit: 2 })).map((stub) => stub.subject)).toEqual([
      "c",
      "b",
    ]);
    const future = new Date(Date.now() + 3 * 86_400_000);
    expect(await subject.adapter.listMessages("INBOX", { sinceDate: future })).toEqual([]);
  });

  it("fetches the newest page by position, without a UID list of the whole folder, around gaps", async () => {
    const subject = await account();
    for (let n = 1; n <= 6; n++) subject.deliver(message(`m${n}`));
    subject.doveadm("expunge", "mailbox", "INBOX", "uid", "5");
    await subject.adapter.listMessages("INBOX", { limit: 1 });
    // Another client's change between two listings: the second sees it.
    subject.doveadm("expunge", "mailbox", "INBOX", "uid", "6");
    subject.deliver(message("m7"));
    const commands = subject.transcript.from();
    const stubs = await subject.adapter.listMessages("INBOX", { limit: 3 });
    expect(stubs.map((stub) => stub.id)).toEqual(["INBOX\u00007", "INBOX\u00004", "INBOX\u00003"]);
    expect(commands().filter((line) => /SEARCH/.test(line))).toEqual([]);
    expect(commands().some((line) => /^FETCH 3:5 /.test(line))).toBe(true);
  });
});

const ATTACHMENT_BYTES = Uint8Array.from([0, 1, 2, 250, 255, 61, 13, 10, 65, 66]);

const utf8 = (text: string): Uint8Array => new TextEncoder().encode(text);

/** One attachment's content in each transfer encoding, and the bytes it stands for. */
const ENCODED: ReadonlyArray<[string, string, Uint8Array]> = [
  [
    "base64",
    Buffer.from(ATTACHMENT_BYTES)
      .toString("base64")
      .replace(/(.{4})/g, "$1\n")
      .trim(),
    ATTACHMENT_BYTES,
  ],
  ["quoted-printable", "caf=C3=A9 =3D=\nsoft break", utf8("café =soft break")],
  ["7bit", "plain ascii", utf8("plain ascii")],
  ["8bit", "na\u00efve", utf8("na\u00efve")],
  ["binary", "raw \u00e9", utf8("raw \u00e9")],
];

/** A message with a text and a file attached. */
const WITH_FILE =
  'From: a@example.org\nSubject: with file\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary="b"\n\n' +
  "--b\nContent-Type: text/plain\n\nSee attached.\n" +
  '--b\nContent-Type: text/plain; name="n.txt"\nContent-Disposition: attachment; filename="n.txt"\n\nnote\n--b--\n';

describe("full messages", () => {
  it("fetches bodies without marking the message seen", async () => {
    const subject = await account();
    subject.deliver(message("body", "Content-Type: text/plain; charset=utf-8\n"));
    const email = await subject.adapter.getEmail("INBOX\u00001");
    expect(email).toMatchObject({ subject: "body", isRead: false, from: { email: "jane@example.org" } });
    expect(email.bodyText).toContain("Hello.");
    expect(flagsOf(subject, 1)).not.toContain("\\Seen");
  });

  it("fetches bodies asked for together in one command, each with its own headers, text and attachments", async () => {
    const subject = await account();
    subject.deliver(message("plain one", "Content-Type: text/plain; charset=utf-8\n"));
    subject.deliver(WITH_FILE);
    subject.deliver(message("plain three", "Content-Type: text/plain; charset=utf-8\n"));
    const emails = await Promise.all(
      ["INBOX\u00003", "INBOX\u000042", "INBOX\u00001", "INBOX\u00002"].map((id) =>
        subject.adapter.getEmail(id).then(
          (email) => [email.subject, email.bodyText.trim(), email.attachments.map((a) => a.filename)],
          (error: { category?: string }) => error.category,
        ),
      ),
    );
    expect(emails).toEqual([
      ["plain three", "Hello.", []],
      "gone",
      ["plain one", "Hello.", []],
      ["with file", "See attached.", ["n.txt"]],
    ]);
    const fetches = subject.transcript.lines.filter((line) => /^A\d+ UID FETCH/.test(line));
    expect(fetches).toHaveLength(1);
    expect(fetches[0]).toMatch(/^A\d+ UID FETCH 1:3,42 /);
    for (const uid of [1, 2, 3]) expect(flagsOf(subject, uid)).not.toContain("\\Seen");
  });

  it("gives a message's bodies alone as the whole message holds them, in the same command", async () => {
    const subject = await account();
    subject.deliver(message("plain one", "Content-Type: text/plain; charset=utf-8\n"));
    subject.deliver(WITH_FILE);
    const [whole, body, missing] = await Promise.all([
      subject.adapter.getEmail("INBOX\u00002"),
      subject.adapter.getEmailBody("INBOX\u00002"),
      subject.adapter.getEmailBody("INBOX\u000042").catch((error: { category?: string }) => error.category),
    ]);
    const { id, bodyText, bodyHtml, attachments } = whole;
    expect(body).toEqual({ id, bodyText, bodyHtml, attachments });
    expect([bodyText.trim(), attachments.map((attachment) => attachment.filename)]).toEqual([
      "See attached.",
      ["n.txt"],
    ]);
    expect(missing).toBe("gone");
    expect(subject.transcript.lines.filter((line) => /^A\d+ UID FETCH/.test(line))).toHaveLength(1);
  });

  it("stores the bodies of shared fetches as the MIME parser reads each message the server sends", async () => {
    const subject = await account();
    const plain = (name: string, headers: string, body: string) =>
      message(name, headers).replace("Hello.", body);
    const raws = [
      plain(
        "utf8",
        "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: 8bit\n",
        "Grüße € — naïve",
      ),
      plain(
        "latin1",
        "Content-Type: text/plain; charset=iso-8859-1\nContent-Transfer-Encoding: quoted-printable\n",
        "caf=E9",
      ),
      plain("look-alikes", "", '* 9 FETCH (UID 9 BODY[] {5}\n(x)) "quoted \\ text"\nA1 OK done'),
      plain(
        "folded",
        "Cc: a@example.org,\n  b@example.org\nContent-Type: text/plain\n",
        "Body after a folded field.",
      ),
      'From: a@example.org\nTo: b@example.org\nSubject: two\nMIME-Version: 1.0\nContent-Type: multipart/alternative; boundary="a"\n\n' +
        "--a\nContent-Type: text/plain; charset=utf-8\n\nplain ünïcode\n" +
        "--a\nContent-Type: text/html; charset=utf-8\n\n<p>html ünïcode</p>\n--a--\n",
    ];
    for (const raw of raws) subject.deliver(raw);
    await syncInbox(subject);
    const ids = await storedIds(subject.db, subject.accountId, "INBOX");
    expect(ids).toHaveLength(raws.length);
    const hydrator = new BodyHydrator({ db: subject.db, resolve: () => subject.adapter, concurrency: 3 });
    for (const id of ids) hydrator.enqueue(subject.accountId, id, 0);
    await hydrator.drain();
    hydrator.stop();
    const stored = await Promise.all(ids.map((id) => subject.db.bodies.get(subject.accountId, id)));
    // The server sends every line with CRLF, and the bytes as they came.
    const sent = raws.map((raw) => new TextEncoder().encode(raw.replace(/\n/g, "\r\n")));
    const expected = await Promise.all(sent.map((bytes) => parseMimeBody(bytes)));
    expect(stored).toEqual(
      expected.map(({ text, html }) => ({ bodyText: text ?? "", bodyHtml: html ?? "" })),
    );
  });

  it("answers a shared fetch's callers together, so three workers asking again share the next command", async () => {
    const subject = await account();
    const bodies = ["short", "a longer one\n".repeat(2_000), "medium\n".repeat(100)];
    for (const [index, body] of bodies.entries()) {
      subject.deliver(
        message(`m${index + 1}`, "Content-Type: text/plain; charset=utf-8\n").replace("Hello.", body),
      );
    }
    for (const index of [4, 5, 6]) subject.deliver(message(`m${index}`));
    // Three workers, each asking for its next message as soon as it holds the last.
    const subjects = await Promise.all(
      [1, 2, 3].map(async (uid) => {
        const first = await subject.adapter.getEmail(`INBOX\u0000${uid}`);
        const next = await subject.adapter.getEmail(`INBOX\u0000${uid + 3}`);
        return [first.subject, next.subject];
      }),
    );
    expect(subjects).toEqual([
      ["m1", "m4"],
      ["m2", "m5"],
      ["m3", "m6"],
    ]);
    const fetches = subject.transcript.lines.filter((line) => /^A\d+ UID FETCH/.test(line));
    expect(fetches.map((line) => line.split(" ")[3])).toEqual(["1:3", "4:6"]);
  });

  it("fails a message that is not there as gone, and an aborted signal at once", async () => {
    const subject = await account();
    await expect(subject.adapter.getEmail("INBOX\u000042")).rejects.toMatchObject({ category: "gone" });
    const controller = new AbortController();
    controller.abort();
    await expect(subject.adapter.getEmail("INBOX\u00001", { signal: controller.signal })).rejects.toThrow(
      "Aborted",
    );
  });

  it.each(ENCODED)("downloads a %s attachment byte for byte", async (encoding, body, expected) => {
    const subject = await account();
    subject.deliver(
      'From: a@example.org\nSubject: file\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary="b"\n\n' +
        "--b\nContent-Type: text/plain\n\nSee attached.\n" +
        `--b\nContent-Type: application/octet-stream; name="f.bin"\nContent-Disposition: attachment; filename="f.bin"\n` +
        `Content-Transfer-Encoding: ${encoding}\n\n${body}\n--b--\n`,
    );
    const email = await subject.adapter.getEmail("INBOX\u00001");
    expect(email.attachments.map((attachment) => attachment.id)).toEqual([makeBlobId("INBOX", 1, "2")]);
    const bytes = await subject.adapter.downloadBlob(email.attachments[0]?.id as string);
    expect([...bytes]).toEqual([...expected]);
    // The server undoes the encoding; the part is fetched once.
    const partFetches = subject.transcript.lines.filter((line) =>
      /UID FETCH 1 \((BINARY|BODY)\.PEEK\[2\]/.test(line),
    );
    expect(partFetches.map((line) => line.split(" ")[4])).toEqual(["(BINARY.PEEK[2])"]);
  });

  it.each(ENCODED)(
    "downloads a %s attachment byte for byte from a server without BINARY",
    async (encoding, body, expected) => {
      const subject = await account(withoutBinary);
      subject.deliver(
        'From: a@example.org\nSubject: file\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary="b"\n\n' +
          "--b\nContent-Type: text/plain\n\nSee attached.\n" +
          `--b\nContent-Type: application/octet-stream; name="f.bin"\nContent-Transfer-Encoding: ${encoding}\n\n${body}\n--b--\n`,
      );
      const bytes = await subject.adapter.downloadBlob(makeBlobId("INBOX", 1, "2"));
      expect([...bytes]).toEqual([...expected]);
      const partFetches = subject.transcript.lines.filter((line) => /UID FETCH 1 \(.*PEEK\[2\]/.test(line));
      expect(partFetches.map((line) => line.split(" ")[4])).toEqual(["(BODY.PEEK[2])"]);
    },
  );

  it.each([
    ["a server with BINARY", () => dovecot],
    ["a server without it", () => withoutBinary],
  ])(
    "downloads an attachment of megabytes byte for byte from %s, read into bytes as it streams in",
    async (_, server) => {
      const subject = await account(server());
      const bytes = randomBytes(3 * 1024 * 1024 + 7);
      subject.deliver(
        'From: a@example.org\nSubject: big\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary="b"\n\n' +
          "--b\nContent-Type: text/plain\n\nSee attached.\n" +
          '--b\nContent-Type: application/octet-stream; name="big.bin"\nContent-Transfer-Encoding: base64\n\n' +
          `${bytes.toString("base64").replace(/.{76}/g, "$&\n")}\n--b--\n`,
      );
      const downloaded = await subject.adapter.downloadBlob(makeBlobId("INBOX", 1, "2"));
      expect(downloaded.length).toBe(bytes.length);
      expect(Buffer.from(downloaded).equals(bytes)).toBe(true);
    },
  );

  it("downloads a part whose encoding the server does not know as it is stored", async () => {
    const subject = await account();
    subject.deliver(
      'From: a@example.org\nSubject: file\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary="b"\n\n' +
        "--b\nContent-Type: text/plain\n\nSee attached.\n" +
        '--b\nContent-Type: application/octet-stream; name="f.bin"\nContent-Transfer-Encoding: x-private\n\n' +
        "kept as sent\n--b--\n",
    );
    const bytes = await subject.adapter.downloadBlob(makeBlobId("INBOX", 1, "2"));
    expect(new TextDecoder().decode(bytes)).toBe("kept as sent");
    const partFetches = subject.transcript.lines.filter((line) => /UID FETCH 1 \(.*PEEK\[2\]/.test(line));
    expect(partFetches.map((line) => line.split(" ")[4])).toEqual(["(BINARY.PEEK[2])", "(BODY.PEEK[2])"]);
  });

  it("fails the download of a part whose message is gone as gone, not as an empty file", async () => {
    const subject = await account();
    subject.deliver(message("here"));
    await expect(subject.adapter.downloadBlob(makeBlobId("INBOX", 42, "2"))).rejects.toMatchObject({
      category: "gone",
    });
  });

  it("fails the download of a part expunged behind the client as gone", async () => {
    const subject = await account();
    subject.deliver(WITH_FILE);
    await subject.adapter.listMessagesPage("INBOX", { limit: 1 });
    subject.doveadm("expunge", "mailbox", "INBOX", "uid", "1");
    await expect(subject.adapter.downloadBlob(makeBlobId("INBOX", 1, "2"))).rejects.toMatchObject({
      category: "gone",
    });
  });

  it("refuses a blob id without its three parts", async () => {
    const subject = await account();
    await expect(subject.adapter.downloadBlob("INBOX\u00001")).rejects.toThrow(
      'IMAPAdapter.downloadBlob: blob id "INBOX\u00001" must be encoded as "mailbox\\0uid\\0part"',
    );
  });
});

describe("changing", () => {
  it("stores read and starred per mailbox, for two folders at once", async () => {
    const subject = await account();
    subject.doveadm("mailbox create", "Other");
    subject.deliver(message("in inbox"));
    subject.deliver(message("in other"), "Other");
    await Promise.all([
      subject.adapter.markAsRead(["INBOX\u00001"]),
      subject.adapter.setStarred(["Other\u00001"], true),
    ]);
    expect(flagsOf(subject, 1)).toContain("\\Seen");
    expect(flagsOf(subject, 1)).not.toContain("\\Flagged");
    expect(flagsOf(subject, 1, "Other")).toContain("\\Flagged");
    expect(flagsOf(subject, 1, "Other")).not.toContain("\\Seen");
    await subject.adapter.markAsUnread(["INBOX\u00001"]);
    expect(flagsOf(subject, 1)).not.toContain("\\Seen");
  });

  it("keeps a message whose move to a missing folder the server refused, and says so", async () => {
    const subject = await account();
    subject.deliver(message("stays"));
    const error = await subject.adapter
      .moveToMailbox(["INBOX\u00001"], "Nowhere")
      .catch((failure: unknown) => failure);
    expect(error).toMatchObject({ category: "permanent", provider: "imap" });
    expect((await subject.adapter.listMessages("INBOX")).map((stub) => stub.subject)).toEqual(["stays"]);
  });

  it("archives and trashes into the folders with those roles", async () => {
    const subject = await account();
    subject.doveadm("mailbox create", "Archive");
    subject.doveadm("mailbox create", "Trash");
    subject.deliver(message("keep"));
    subject.deliver(message("drop"));
    await subject.adapter.archive(["INBOX\u00001"]);
    await subject.adapter.trash(["INBOX\u00002"]);
    expect((await subject.adapter.listMessages("Archive")).map((stub) => stub.subject)).toEqual(["keep"]);
    expect((await subject.adapter.listMessages("Trash")).map((stub) => stub.subject)).toEqual(["drop"]);
    expect(await subject.adapter.listMessages("INBOX")).toEqual([]);
  });

  it("fails archiving without an archive folder, permanently", async () => {
    const subject = await account();
    subject.deliver(message("nowhere to go"));
    await expect(subject.adapter.archive(["INBOX\u00001"])).rejects.toMatchObject({
      category: "permanent",
      message: "No archive mailbox found",
    });
  });

  it("deletes one message for good and leaves the others", async () => {
    const subject = await account();
    subject.deliver(message("gone"));
    subject.deliver(message("kept"));
    await subject.adapter.permanentlyDelete(["INBOX\u00001"]);
    expect((await subject.adapter.listMessages("INBOX")).map((stub) => stub.subject)).toEqual(["kept"]);
  });

  it("pins a thread with the $Pinned keyword on its newest message, as another client reads it", async () => {
    const subject = await account();
    subject.deliver(message("pin me"));
    await syncInbox(subject);
    const [row] = await subject.db.emails.listByMailbox(subject.accountId, "INBOX", { limit: 10 });
    await subject.adapter.setThreadFlag(row?.threadId as string, "pinned", true);
    expect(flagsOf(subject, 1)).toContain("$Pinned");
    await subject.adapter.setThreadFlag(row?.threadId as string, "pinned", false);
    expect(flagsOf(subject, 1)).not.toContain("$Pinned");
  });

  it("finds starred messages across folders, newest first", async () => {
    const subject = await account();
    subject.doveadm("mailbox create", "Other");
    subject.deliver(message("star inbox"));
    subject.deliver(message("plain"));
    subject.deliver(message("star other"), "Other");
    subject.doveadm("flags add", "\\Flagged", "mailbox", "INBOX", "uid", "1");
    subject.doveadm("flags add", "\\Flagged", "mailbox", "Other", "uid", "1");
    const starred = await subject.adapter.findStarred();
    expect(starred.map((email) => email.subject).sort()).toEqual(["star inbox", "star other"]);
  });
});

async function until(ready: () => Promise<boolean> | boolean, what: string, ms = 10_000): Promise<void> {
  const deadline = Date.now() + ms;
  while (!(await ready())) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((done) => setTimeout(done, 50));
  }
}

describe("IDLE", () => {
  it("stores a message another client delivers, through one debounced change and the sync engine's pull", async () => {
    const subject = await openImapAccount(host, dovecot);
    opened.push(subject);
    const engine = new SyncEngine({
      db: subject.db,
      resolver: (accountId) => (accountId === subject.accountId ? subject.adapter : null),
      bodyHydrator: { enqueue: () => undefined, prioritize: () => undefined },
      onNewEmails: () => undefined,
      powerEvents: nullPowerEvents,
    });
    subject.deliver(message("before"));
    await engine.bootstrapFirstPage(subject.accountId);
    await engine.pullChanges(subject.accountId);
    expect(await storedIds(subject.db, subject.accountId, "INBOX")).toEqual(["INBOX\u00001"]);
    let changes = 0;
    const loop = new IdleLoop({
      accountId: subject.accountId,
      mailbox: "INBOX",
      connect: () => subject.adapter.createIdleClient("INBOX"),
      onChange: async () => {
        changes += 1;
        await engine.pullChanges(subject.accountId);
      },
    });
    try {
      loop.start();
      await until(() => subject.transcript.lines.some((line) => / IDLE$/.test(line)), "IDLE to start");
      subject.deliver(message("woken"));
      await until(
        async () => (await storedIds(subject.db, subject.accountId, "INBOX")).includes("INBOX\u00002"),
        "the delivered message to be stored",
      );
      expect((await subject.db.emails.get(subject.accountId, "INBOX\u00002"))?.subject).toBe("woken");
      // Nothing more arrives: the burst of EXISTS and RECENT made one pull.
      await new Promise((done) => setTimeout(done, 1_000));
      expect(changes).toBe(1);
      expect(engine.getStatus(subject.accountId)).toMatchObject({ state: "idle", lastError: null });
      // The IDLE connection is its own: the adapter's fetch connection stayed one.
      expect(subject.transcript.connections).toBe(2);
    } finally {
      loop.stop();
      engine.stop();
    }
  });
});
