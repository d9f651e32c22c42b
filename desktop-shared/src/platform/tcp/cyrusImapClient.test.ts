import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { extractAttachments, ImapClient, parseBodystructure } from "@corvanta/core/adapters/imap";

import { makeCertificateTable, type CertificateTable } from "../../testing/certificateTable";
import { startCyrus, type CyrusPeer } from "../../testing/cyrusServer";
import { HostHarness } from "../../testing/hostHarness";
import { installHostTransport } from "../shell";
import { createDesktopTcpTransport } from "./desktopTcpTransport";

let host: HostHarness;
let table: CertificateTable;
/** Every extension Cyrus has. */
let full: CyrusPeer;
/** MOVE hidden: moves fall back to COPY and UID EXPUNGE. */
let noMove: CyrusPeer;
let users = 0;

beforeAll(async () => {
  table = makeCertificateTable();
  const { certPem, keyPem } = table.issue("cyrus", { commonName: "localhost", altNames: "DNS:localhost" });
  host = new HostHarness({ CORVANTA_HARNESS_EXTRA_CA: table.caPem });
  installHostTransport(host);
  [full, noMove] = await Promise.all([startCyrus(certPem, keyPem), startCyrus(certPem, keyPem, "MOVE")]);
}, 120_000);

afterAll(async () => {
  await Promise.all([full?.stop(), noMove?.stop()]);
  await host?.close();
  table?.remove();
});

/** A fresh user (so empty mailboxes), logged in over TLS from the first byte through the host. */
async function login(server: CyrusPeer = full): Promise<ImapClient> {
  users += 1;
  const client = new ImapClient(createDesktopTcpTransport());
  await client.connect("localhost", server.imapsPort, true, `user${users}`, "pass");
  return client;
}

const message = (subject: string) =>
  `From: a@example.org\r\nTo: b@example.org\r\nSubject: ${subject}\r\nMessage-ID: <${subject}@example.org>\r\n\r\nHello.\r\n`;

/** File names that need quoting, escapes, or a literal on the wire. */
const awkwardNames = ['report (final) "v2" 100%.pdf', "back\\slash {3} name.txt", "a;b=c, d.png"];

const withAttachments =
  'From: a@example.org\r\nSubject: files\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary="b"\r\n\r\n' +
  "--b\r\nContent-Type: text/plain\r\n\r\nSee attached.\r\n" +
  awkwardNames
    .map((name) => {
      const quoted = name.replace(/[\\"]/g, (c) => `\\${c}`);
      return (
        `--b\r\nContent-Type: application/octet-stream; name="${quoted}"\r\n` +
        `Content-Disposition: attachment; filename="${quoted}"\r\nContent-Transfer-Encoding: base64\r\n\r\nAAAA\r\n`
      );
    })
    .join("") +
  "--b--\r\n";

describe("against Cyrus IMAP", () => {
  it("logs in, lists the special-use mailboxes and selects INBOX", async () => {
    const client = await login();
    const entries = await client.list();
    expect(entries.map((entry) => entry.name).sort()).toEqual(["Drafts", "INBOX", "Sent", "Trash"]);
    // Flags compare without case; Cyrus writes "\\sent".
    const sentFlags = entries.find((entry) => entry.name === "Sent")?.flags ?? [];
    expect(sentFlags.map((flag) => flag.toLowerCase())).toContain("\\sent");
    await client.append("INBOX", message("one"));
    expect(await client.select("INBOX")).toMatchObject({ exists: 1 });
    await client.logout();
  });

  it("reads attachment names that need quotes, escapes and parentheses as whole names", async () => {
    const client = await login();
    await client.append("INBOX", withAttachments);
    const [uid] = await client.withMailbox("INBOX", (s) => s.uidSearchAll());
    const tree = parseBodystructure(await client.fetchBodystructure(uid as number));
    const names = extractAttachments(tree, (part) => part).map((attachment) => attachment.filename);
    expect(names).toEqual(awkwardNames);
    await client.logout();
  });

  it("returns only the UIDs asked for while another client appends", async () => {
    const [client, other] = [await login(), new ImapClient(createDesktopTcpTransport())];
    await other.connect("localhost", full.imapsPort, true, `user${users}`, "pass");
    for (const subject of ["a", "b"]) await client.append("INBOX", message(subject));
    await client.select("INBOX");
    const reading = client.fetchHeaders([1]);
    await other.append("INBOX", message("c"));
    await client.store([2], "+FLAGS", ["\\Flagged"]);
    expect((await reading).map((row) => [row.uid, row.headers.subject])).toEqual([[1, "a"]]);
    // The new message's EXISTS and the flag change come as unsolicited answers: neither becomes a row.
    expect((await client.fetchFlags([1])).map((row) => row.uid)).toEqual([1]);
    expect(await client.uidSearchAll()).toEqual([1, 2, 3]);
    await Promise.all([client.logout(), other.logout()]);
  });

  it.each([
    ["with MOVE", () => full],
    ["without MOVE, expunging only the moved UIDs", () => noMove],
  ])("moves %s", async (what, server) => {
    const client = await login(server());
    expect(client.hasCapability("MOVE")).toBe(what === "with MOVE");
    for (const subject of ["one", "two", "three"]) await client.append("INBOX", message(subject));
    await client.createMailbox("Archive");
    await client.withMailbox("INBOX", async (s) => {
      // Marked deleted elsewhere: a bare EXPUNGE would take it too.
      await s.store([3], "+FLAGS", ["\\Deleted"]);
      await s.move([1], "Archive");
    });
    expect(await client.withMailbox("INBOX", (s) => s.uidSearchAll())).toEqual([2, 3]);
    expect(await client.status("Archive")).toEqual({ messages: 1, unseen: 1 });
    await client.logout();
  });
});
