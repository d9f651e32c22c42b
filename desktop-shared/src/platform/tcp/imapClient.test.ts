import { execFileSync } from "node:child_process";

import { afterAll, beforeAll, describe, expect, it } from "vitest";

import {
  extractAttachments,
  headerToEmail,
  ImapClient,
  makeEmailId,
  parseBodystructure,
} from "@corvanta/core/adapters/imap";
import { toUtf8BinaryString } from "@corvanta/core/mail/utf8Binary";

import { HostHarness } from "../../testing/hostHarness";
import { makeTestPki, startDovecot, type DovecotPeer, type TestPki } from "../../testing/loopbackPeers";
import { installHostTransport } from "../shell";
import { createDesktopTcpTransport } from "./desktopTcpTransport";

let host: HostHarness;
let pki: TestPki;
/** Every extension Dovecot has, TLS from the first byte. */
let full: DovecotPeer;
/** No MOVE and no SASL-IR, plain text: moves fall back to COPY and login to LOGIN. */
let bare: DovecotPeer;
let users = 0;

beforeAll(async () => {
  pki = makeTestPki();
  host = new HostHarness({ CORVANTA_HARNESS_EXTRA_CA: pki.caPem });
  installHostTransport(host);
  [full, bare] = await Promise.all([
    startDovecot(pki, { imaps: true }),
    startDovecot(pki, { plaintext: true, capability: "IMAP4rev1 IDLE UIDPLUS ENABLE CONDSTORE AUTH=PLAIN" }),
  ]);
}, 90_000);

afterAll(async () => {
  await Promise.all([full?.stop(), bare?.stop()]);
  await host?.close();
  pki?.remove();
});

/** A fresh user (and so empty mailboxes) logged in through the host's socket bridge. */
async function login(
  server: "full" | "bare",
  password = "pass",
): Promise<{ client: ImapClient; user: string }> {
  users += 1;
  const user = `user${users}`;
  const client = new ImapClient(createDesktopTcpTransport());
  if (server === "full") await client.connect("localhost", full.imapsPort as number, true, user, password);
  else await client.connect("localhost", bare.port, false, user, password);
  return { client, user };
}

const message = (subject: string, body = "Hello.\n") =>
  `From: "Doe, Jane" <jane@example.org>\nTo: team: a@example.org, b@example.org;\nSubject: ${subject}\n` +
  `Date: Tue, 5 Mar 2024 08:00:00 +0100\nMessage-ID: <${subject.replace(/\W/g, "")}@example.org>\n\n${body}`;

const withAttachment =
  'From: a@example.org\nSubject: report\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary="b"\n\n' +
  "--b\nContent-Type: text/plain\n\nSee attached.\n" +
  '--b\nContent-Type: application/pdf; name="q1.pdf"\nContent-Disposition: attachment; filename="q1.pdf"\n' +
  "Content-Transfer-Encoding: base64\n\nJVBERi0xLjQK\n--b--\n";

describe("reading", () => {
  it("logs in with AUTHENTICATE over TLS, maps headers, and fetches bodies and parts without marking them seen", async () => {
    const { client, user } = await login("full");
    full.deliver(user, message("=?utf-8?q?Gr=C3=BC=C3=9Fe?= from Jane"));
    full.deliver(user, withAttachment);
    expect(client.hasCapability("MOVE")).toBe(true);
    await client.select("INBOX");
    const uids = await client.uidSearchAll();
    expect(uids).toEqual([1, 2]);

    const [row] = await client.fetchHeaders([1]);
    expect(row).toBeDefined();
    const email = headerToEmail(row as NonNullable<typeof row>, "INBOX", "acct");
    expect(email).toMatchObject({
      id: makeEmailId("INBOX", 1),
      subject: "Grüße from Jane",
      from: { email: "jane@example.org", name: "Doe, Jane" },
      to: [{ email: "a@example.org" }, { email: "b@example.org" }],
      isRead: false,
    });
    expect(email.sentAt.toISOString()).toBe("2024-03-05T07:00:00.000Z");

    expect(await client.fetchBody(1)).toContain("\r\n\r\nHello.\r\n");
    const tree = parseBodystructure(await client.fetchBodystructure(2));
    const [attachment] = extractAttachments(tree, (part) => `INBOX\u00002\u0000${part}`);
    expect(attachment).toMatchObject({ filename: "q1.pdf", contentType: "application/pdf" });
    expect(new TextDecoder().decode(await client.fetchPart(2, "2")).trim()).toBe("JVBERi0xLjQK");

    const flags = await client.fetchFlags(uids);
    expect(flags.map((f) => f.flags.includes("\\Seen"))).toEqual([false, false]);
    await client.logout();
  });
});

describe("changing", () => {
  it("stores flags and keywords, and another client sees them", async () => {
    const { client, user } = await login("full");
    full.deliver(user, message("flags"));
    await client.withMailbox("INBOX", (s) => s.store([1], "+FLAGS", ["\\Flagged", "$Pinned"]));
    const [flags] = await client.fetchFlags([1]);
    expect(flags?.flags).toEqual(expect.arrayContaining(["\\Flagged", "$Pinned"]));
    await client.logout();
  });

  it("keeps each operation's SELECT with its own STORE when two operations overlap", async () => {
    const { client, user } = await login("full");
    await client.createMailbox("Other");
    full.deliver(user, message("in inbox"));
    full.deliver(user, message("in other"), "Other");
    await Promise.all([
      client.withMailbox("INBOX", (s) => s.store([1], "+FLAGS", ["\\Flagged"])),
      client.withMailbox("Other", (s) => s.store([1], "+FLAGS", ["\\Answered"])),
    ]);
    const inbox = await client.withMailbox("INBOX", (s) => s.fetchFlags([1]));
    const other = await client.withMailbox("Other", (s) => s.fetchFlags([1]));
    expect(inbox[0]?.flags).toContain("\\Flagged");
    expect(inbox[0]?.flags).not.toContain("\\Answered");
    expect(other[0]?.flags).toContain("\\Answered");
    expect(other[0]?.flags).not.toContain("\\Flagged");
    await client.logout();
  });

  it.each([
    ["with MOVE", "full" as const],
    ["without MOVE, expunging only the moved UIDs", "bare" as const],
  ])("moves %s", async (_what, server) => {
    const { client, user } = await login(server);
    expect(client.hasCapability("MOVE")).toBe(server === "full");
    const peer = server === "full" ? full : bare;
    for (const subject of ["one", "two", "three"]) peer.deliver(user, message(subject));
    await client.createMailbox("Archive");
    await client.withMailbox("INBOX", async (s) => {
      // A message the user marked deleted elsewhere: a bare EXPUNGE would take it too.
      await s.store([3], "+FLAGS", ["\\Deleted"]);
      await s.move([1], "Archive");
    });
    expect(await client.withMailbox("INBOX", (s) => s.uidSearchAll())).toEqual([2, 3]);
    expect(await client.status("Archive")).toEqual({ messages: 1, unseen: 1 });
    await client.logout();
  });

  it("rejects a copy to a missing mailbox and deletes nothing", async () => {
    const { client, user } = await login("bare");
    bare.deliver(user, message("stays"));
    const refused = client.withMailbox("INBOX", (s) => s.move([1], "Nowhere"));
    await expect(refused).rejects.toMatchObject({
      message: expect.stringMatching(/^IMAP COPY failed: NO \[TRYCREATE\]/),
    });
    const [flags] = await client.withMailbox("INBOX", (s) => s.fetchFlags([1]));
    expect(flags?.flags).not.toContain("\\Deleted");
    await client.logout();
  });

  it("appends to a mailbox with a non-ASCII name, which lists, selects and reads back as UTF-8", async () => {
    const { client, user } = await login("full");
    const mailbox = "Entwürfe & Größe 😀";
    await client.createMailbox(mailbox);
    await client.append(mailbox, message("Grüße", "Zürich café 😀\n").replace(/\n/g, "\r\n"), ["\\Draft"]);
    expect((await client.list()).map((entry) => entry.name)).toContain(mailbox);
    // Another client sees the same name.
    const listed = execFileSync("doveadm", ["-c", full.config, "mailbox", "list", "-u", user]).toString();
    expect(listed.split("\n")).toContain(mailbox);
    const body = await client.withMailbox(mailbox, (s) => s.fetchBody(1));
    expect(body).toContain(toUtf8BinaryString("Zürich café 😀"));
    await client.logout();
  });
});

describe("changes since a mod-sequence", () => {
  const doveadm = (...args: string[]) => execFileSync("doveadm", ["-c", full.config, ...args]);

  it("sees another client's flag change and expunge through CONDSTORE and QRESYNC", async () => {
    const { client, user } = await login("full");
    for (const subject of ["a", "b", "c"]) full.deliver(user, message(subject));
    const first = await client.selectMailbox("INBOX", { condstore: true });
    expect(first.highestModSeq).not.toBeNull();
    const since = first.highestModSeq as bigint;

    doveadm("flags", "add", "-u", user, "\\Flagged", "mailbox", "INBOX", "uid", "1");
    doveadm("expunge", "-u", user, "mailbox", "INBOX", "uid", "2");
    const resumed = await client.selectMailbox("INBOX", {
      qresync: { uidValidity: first.uidValidity, modSeq: since, knownUids: [1, 2, 3] },
    });
    expect(resumed.vanished).toEqual([2]);
    const { changed, vanished } = await client.fetchChangedSince(since);
    expect(changed.map((row) => [row.uid, row.flags.includes("\\Flagged")])).toEqual([[1, true]]);
    expect(changed[0]?.modSeq).toBeGreaterThan(since);
    expect(vanished).toEqual([2]);
    await client.logout();
  });
});

describe("IDLE", () => {
  it("is woken by a message another client delivers", async () => {
    const { client, user } = await login("full");
    await client.select("INBOX");
    const idle = await client.startIdle();
    const woken = new Promise((done) => idle.onEvent(done));
    full.deliver(user, message("wake up"));
    expect(await woken).toEqual({ kind: "exists", count: 1 });
    await idle.stop();
    expect(await client.uidSearchAll()).toEqual([1]);
    await client.logout();
  });
});

// Last: Dovecot slows every later login from this address after a failed one.
describe("a refused login", () => {
  it("reports a refused non-ASCII password as a refusal, not as a malformed command", async () => {
    await expect(login("bare", "pässwörd")).rejects.toThrow("IMAP LOGIN failed: NO [AUTHENTICATIONFAILED]");
  });
});
