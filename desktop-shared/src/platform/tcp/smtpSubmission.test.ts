import { createServer } from "node:net";

import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { SmtpClient, SmtpError, type SmtpSendArgs } from "@corvanta/core/adapters/smtp";

import { HostHarness } from "../../testing/hostHarness";
import { makeTestPki, type TestPki } from "../../testing/loopbackPeers";
import { startSmtpServer, type SmtpServer } from "../../testing/smtpServer";
import { installHostTransport } from "../shell";
import { createDesktopTcpTransport } from "./desktopTcpTransport";

// Not ASCII, so a client that sent anything but its UTF-8 bytes would fail to log in.
const PASSWORD = "pässwörd-🔑";

let host: HostHarness;
let pki: TestPki;
let server: SmtpServer;

beforeAll(async () => {
  pki = makeTestPki();
  host = new HostHarness({ CORVANTA_HARNESS_EXTRA_CA: pki.caPem });
  installHostTransport(host);
  server = await startSmtpServer(pki, PASSWORD);
});

afterAll(async () => {
  await server?.stop();
  await host?.close();
  pki?.remove();
});

const message: SmtpSendArgs = {
  envelopeFrom: "ann@example.org",
  envelopeTo: ["bob@example.net"],
  raw: "Subject: test\r\n\r\nhello\r\n",
};

async function signedIn(port: number, security: "implicit" | "starttls" | "plain"): Promise<SmtpClient> {
  const client = new SmtpClient(createDesktopTcpTransport());
  await client.connect(security === "plain" ? "127.0.0.1" : "localhost", port, security);
  await client.auth({ user: "ann", pass: PASSWORD });
  return client;
}

/** Sends `args` and returns the server's record of the message. */
async function delivered(client: SmtpClient, args: SmtpSendArgs) {
  const from = server.events.length;
  await client.send(args);
  return server.next("message", from);
}

describe("submission through the socket bridge", () => {
  it("sends over implicit TLS with AUTH PLAIN, byte for byte, several messages on one connection", async () => {
    const from = server.events.length;
    const client = await signedIn(server.ports.implicit, "implicit");
    expect(await server.next("auth", from)).toMatchObject({ user: "ann", mechanism: "PLAIN" });

    const first = await delivered(client, {
      envelopeFrom: "ann@example.org",
      envelopeTo: ["bob@example.net", "carol@example.com"],
      raw: "Subject: café\n\n.hidden\r\n.\rend of a bare CR\r\n",
    });
    expect(first).toMatchObject({
      mailFrom: "ann@example.org",
      rcptTos: ["bob@example.net", "carol@example.com"],
    });
    expect(Buffer.from(first.data, "base64").toString("utf8")).toBe(
      "Subject: café\r\n\r\n.hidden\r\n.\r\nend of a bare CR\r\n",
    );

    const second = await delivered(client, message);
    expect(Buffer.from(second.data, "base64").toString("utf8")).toBe("Subject: test\r\n\r\nhello\r\n");
    await client.quit();
  });

  it("upgrades with STARTTLS and uses LOGIN where only LOGIN is offered after TLS", async () => {
    const loginOnly = await startSmtpServer(pki, PASSWORD, ["LOGIN"]);
    try {
      const client = new SmtpClient(createDesktopTcpTransport());
      await client.connect("localhost", loginOnly.ports.starttls, "starttls");
      await client.auth({ user: "ann", pass: PASSWORD });
      await client.send(message);
      const received = await loginOnly.next("message");
      expect(loginOnly.commandsOf(received.peer)).toEqual([
        "EHLO corvanta.app",
        "STARTTLS",
        "EHLO corvanta.app",
        "AUTH LOGIN",
        "MAIL FROM:<ann@example.org>",
        "RCPT TO:<bob@example.net>",
        "DATA",
      ]);
      expect(await loginOnly.next("auth")).toMatchObject({ user: "ann", mechanism: "LOGIN" });
      await client.quit();
    } finally {
      await loginOnly.stop();
    }
  });

  it("refuses STARTTLS security on a server that does not offer it", async () => {
    await expect(
      new SmtpClient(createDesktopTcpTransport()).connect("127.0.0.1", server.ports.plain, "starttls"),
    ).rejects.toThrow(
      "Server does not advertise STARTTLS capability — refusing to send credentials over plain TCP. Try implicit TLS (port 465).",
    );
  });

  it("reports a wrong password with the server's reply", async () => {
    const client = new SmtpClient(createDesktopTcpTransport());
    await client.connect("localhost", server.ports.implicit, "implicit");
    const error = await client.auth({ user: "ann", pass: "wrong" }).catch((reason: SmtpError) => reason);
    expect(error).toBeInstanceOf(SmtpError);
    expect([error?.message, error?.code]).toEqual([
      "AUTH PLAIN failed: 535 5.7.8 Authentication credentials invalid",
      535,
    ]);
    await client.quit();
  });

  it.each([
    [
      "sender",
      { envelopeFrom: "ann@refused.example" },
      "MAIL FROM rejected: 550 5.7.1 Sender address not allowed",
    ],
    [
      "recipient",
      { envelopeTo: ["zed@nowhere.example"] },
      "RCPT TO zed@nowhere.example rejected: 550 5.1.1 No such user here",
    ],
  ])("fails with the server's reply to a refused %s", async (_what, change, text) => {
    const client = await signedIn(server.ports.implicit, "implicit");
    const error = await client.send({ ...message, ...change }).catch((reason: SmtpError) => reason);
    expect([error?.message, error?.code]).toEqual([text, 550]);
    await client.quit();
  });

  it("keeps an injected command off the wire; the same connection then sends cleanly", async () => {
    const client = await signedIn(server.ports.implicit, "implicit");
    await expect(
      client.send({ ...message, envelopeTo: ["bob@example.net>\r\nRCPT TO:<eve@example.com"] }),
    ).rejects.toThrow("Illegal control character in envelopeTo");
    const received = await delivered(client, message);
    expect(received.rcptTos).toEqual(["bob@example.net"]);
    expect(server.commandsOf(received.peer).filter((line) => /^(MAIL|RCPT)/.test(line))).toEqual([
      "MAIL FROM:<ann@example.org>",
      "RCPT TO:<bob@example.net>",
    ]);
    await client.quit();
  });

  it("sends a non-ASCII recipient only where the server offers SMTPUTF8", async () => {
    const utf8 = await signedIn(server.ports.implicit, "implicit");
    const received = await delivered(utf8, { ...message, envelopeTo: ["jörg@example.de"] });
    expect(received).toMatchObject({ rcptTos: ["jörg@example.de"], mailOptions: ["SMTPUTF8"] });
    await utf8.quit();

    const ascii = await signedIn(server.ports.plain, "plain");
    await expect(ascii.send({ ...message, envelopeTo: ["jörg@example.de"] })).rejects.toThrow(
      "Non-ASCII address in envelopeTo: the server does not advertise SMTPUTF8",
    );
    await ascii.quit();
  });

  it("gives up when a server puts a forged reply behind its STARTTLS go-ahead", async () => {
    // What a man in the middle does: the "250" would otherwise be read as the answer to the next command.
    const forger = createServer((socket) => {
      socket.write("220 forger ESMTP\r\n");
      socket.on("data", (chunk) => {
        const line = chunk.toString("latin1");
        if (line.startsWith("EHLO")) socket.write("250-forger\r\n250 STARTTLS\r\n");
        if (line.startsWith("STARTTLS")) socket.write("220 go ahead\r\n250-forger\r\n250 AUTH PLAIN\r\n");
      });
    });
    await new Promise<void>((done) => forger.listen(0, "127.0.0.1", done));
    try {
      const port = (forger.address() as { port: number }).port;
      await expect(
        new SmtpClient(createDesktopTcpTransport()).connect("localhost", port, "starttls"),
      ).rejects.toThrow("STARTTLS: the server sent more data after its 220 reply, before the TLS handshake");
    } finally {
      forger.close();
    }
  });
});
