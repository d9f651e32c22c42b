import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { SmtpClient } from "@corvanta/core/adapters/smtp";

import { makeCertificateTable, type CertificateTable } from "../../testing/certificateTable";
import { startExim, type EximPeer } from "../../testing/eximServer";
import { HostHarness } from "../../testing/hostHarness";
import { installHostTransport } from "../shell";
import { createDesktopTcpTransport } from "./desktopTcpTransport";

const PASSWORD = "pässwörd-🔑";

let host: HostHarness;
let table: CertificateTable;
let exim: EximPeer;

beforeAll(async () => {
  table = makeCertificateTable();
  const { certPem, keyPem } = table.issue("exim", { commonName: "localhost", altNames: "DNS:localhost" });
  host = new HostHarness({ CORVANTA_HARNESS_EXTRA_CA: table.caPem });
  installHostTransport(host);
  exim = await startExim(certPem, keyPem, PASSWORD);
}, 60_000);

afterAll(async () => {
  await exim?.stop();
  await host?.close();
  table?.remove();
});

async function signedIn(): Promise<SmtpClient> {
  const client = new SmtpClient(createDesktopTcpTransport());
  await client.connect("localhost", exim.port, "starttls");
  await client.auth({ user: "ann", pass: PASSWORD });
  return client;
}

/** Exim's "<=" line for the message with this Message-ID, once it has logged it. */
async function received(messageId: string): Promise<string> {
  for (let attempt = 0; attempt < 100; attempt++) {
    const line = exim
      .mainlog()
      .split("\n")
      .find((entry) => entry.includes(" <= ") && entry.includes(`id=${messageId}`));
    if (line) return line;
    await new Promise((done) => setTimeout(done, 50));
  }
  throw new Error(`exim did not log ${messageId}:\n${exim.mainlog()}`);
}

const raw = (id: string, subject: string, body: string) =>
  `From: ann@example.org\r\nTo: bob@example.org\r\nSubject: ${subject}\r\nMessage-ID: <${id}>\r\n` +
  `MIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n${body}\r\n`;

describe("submission to exim through the socket bridge", () => {
  it("sends after a refused recipient on the same connection", async () => {
    const client = await signedIn();
    await expect(
      client.send({
        envelopeFrom: "ann@example.org",
        envelopeTo: ["x@nowhere.example"],
        raw: raw("a@t", "a", "a"),
      }),
    ).rejects.toThrow(/^RCPT TO x@nowhere\.example rejected: 550 no such user here/);
    await client.send({
      envelopeFrom: "ann@example.org",
      envelopeTo: ["bob@example.org"],
      raw: raw("b@t", "b", "b"),
    });
    expect(await received("b@t")).toMatch(/<= ann@example\.org .* for bob@example\.org/);
    await client.quit();
  });

  it.each([
    // P=utf8esmtpsa is exim's mark of an SMTPUTF8 transaction; M8S=8 that of BODY=8BITMIME.
    [
      "an 8-bit body, as 8BITMIME",
      raw("c@t", "plain subject", "Grüße aus Zürich"),
      / P=esmtpsa .* M8S=8 /,
      "bob@example.org",
    ],
    [
      "a UTF-8 header, as SMTPUTF8",
      raw("d@t", "Grüße", "Grüße"),
      / P=utf8esmtpsa .* M8S=8 /,
      "bob@example.org",
    ],
    [
      "a UTF-8 address, as SMTPUTF8",
      raw("e@t", "plain", "plain"),
      / P=utf8esmtpsa .* M8S=0 /,
      "zoë@example.org",
    ],
  ])("sends %s, as exim logs it", async (_what, message, logged, to) => {
    const client = await signedIn();
    await client.send({ envelopeFrom: "ann@example.org", envelopeTo: [to], raw: message });
    expect(await received(/<([^>]+)>/.exec(message)?.[1] as string)).toMatch(logged);
    await client.quit();
  });
});
