import { afterAll, beforeAll, expect, it } from "vitest";

import {
  extractAttachments,
  headerToEmail,
  ImapClient,
  parseBodystructure,
} from "@corvanta/core/adapters/imap";

import { startHostAndDovecot, type HostAndDovecot } from "../../testing/hostAndDovecot";
import { createDesktopTcpTransport } from "./desktopTcpTransport";

let peers: HostAndDovecot;

beforeAll(async () => {
  peers = await startHostAndDovecot({ imaps: true });
}, 30_000);

afterAll(() => peers?.stop());

// Names as mail programs write them: RFC 2231 sections (Dovecot joins the
// continuations into one extended value) and an encoded word.
const message = [
  "From: =?utf-8?q?J=C3=BCrgen?= <>",
  "Subject: Grüße aus Zürich",
  "Date: Tue, 5 Mar 2024 08:00:00",
  "MIME-Version: 1.0",
  'Content-Type: multipart/mixed; boundary="b"',
  "",
  "--b",
  "Content-Type: text/plain; charset=utf-8",
  "",
  "See attached.",
  "--b",
  "Content-Type: application/pdf",
  "Content-Disposition: attachment;",
  " filename*0*=UTF-8''Gr%C3%BC%C3%9Fe%20aus%20;",
  " filename*1*=Z%C3%BCrich.pdf",
  "Content-Transfer-Encoding: base64",
  "",
  "JVBERi0xLjQK",
  "--b",
  "Content-Type: image/png; name*=UTF-8''%E6%97%A5%E6%9C%AC.png",
  "Content-Transfer-Encoding: base64",
  "",
  "iVBORw0KGgo=",
  "--b",
  'Content-Type: text/csv; name="=?iso-8859-1?Q?r=E9sum=E9.csv?="',
  "Content-Disposition: attachment",
  "",
  "a,b",
  "--b--",
  "",
].join("\n");

it("reads attachment names and raw UTF-8 headers of a message Dovecot describes", async () => {
  const user = "names";
  peers.dovecot.deliver(user, message);
  const client = new ImapClient(createDesktopTcpTransport());
  await client.connect("localhost", peers.dovecot.imapsPort as number, true, user, "pass");
  try {
    await client.select("INBOX");
    const tree = parseBodystructure(await client.fetchBodystructure(1));
    const attachments = extractAttachments(tree, (part) => part);
    expect(attachments.map((a) => [a.id, a.filename, a.contentType])).toEqual([
      ["2", "Grüße aus Zürich.pdf", "application/pdf"],
      ["3", "日本.png", "image/png"],
      ["4", "résumé.csv", "text/csv"],
    ]);

    const [row] = await client.fetchHeaders([1]);
    const email = headerToEmail(row as NonNullable<typeof row>, "INBOX", "acct");
    expect(email.subject).toBe("Grüße aus Zürich");
    expect(email.from).toEqual({ email: "", name: "Jürgen" });
    expect(email.sentAt.toISOString()).toBe("2024-03-05T08:00:00.000Z");
  } finally {
    await client.logout();
  }
});
