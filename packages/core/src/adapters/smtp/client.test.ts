import { afterEach, describe, expect, it, vi } from "vitest";

import { ScriptedSmtpServer } from "../../testing/scriptedSmtpServer";
import { SMTP_GREETING_DOMAIN, SmtpClient, SmtpError, type SmtpSendArgs } from "./client";

const EHLO_REPLY = "250-scripted\r\n250-AUTH PLAIN LOGIN\r\n250 8BITMIME\r\n";

/** A server that accepts everything, plus the rules given first (which take precedence). */
function acceptingServer(
  configure: (server: ScriptedSmtpServer) => void = () => undefined,
): ScriptedSmtpServer {
  const server = new ScriptedSmtpServer();
  configure(server);
  return server
    .on(/^EHLO /, EHLO_REPLY)
    .on(/^AUTH PLAIN /, "235 2.7.0 Authentication successful\r\n")
    .on(/^MAIL FROM:/, "250 2.1.0 Ok\r\n")
    .on(/^RCPT TO:/, "250 2.1.5 Ok\r\n")
    .on(/^RSET\r\n$/, "250 2.0.0 Ok\r\n")
    .on(/^DATA\r\n$/, "354 End data with <CR><LF>.<CR><LF>\r\n")
    .on(/\r\n\.\r\n$/, "250 2.0.0 Ok: queued\r\n");
}

async function signedIn(server: ScriptedSmtpServer): Promise<SmtpClient> {
  const client = new SmtpClient(server.transport);
  await client.connect("smtp.example.org", 465);
  await client.auth({ user: "ann", pass: "secret" });
  return client;
}

const message: SmtpSendArgs = {
  envelopeFrom: "ann@example.org",
  envelopeTo: ["bob@example.net"],
  raw: "Subject: hi\r\n\r\nhello",
};

/** The error a promise rejects with, for checking its text and code together. */
async function failureOf(promise: Promise<unknown>): Promise<SmtpError> {
  const outcome = await promise.then(
    () => undefined,
    (error: unknown) => error,
  );
  if (!(outcome instanceof SmtpError)) throw new Error(`expected an SmtpError, got ${String(outcome)}`);
  return outcome;
}

afterEach(() => {
  vi.useRealTimers();
});

describe("connecting", () => {
  it("greets with the fixed domain over TLS from the first byte by default", async () => {
    const server = acceptingServer();
    await new SmtpClient(server.transport).connect("smtp.example.org", 465);
    expect(server.connectedWith).toEqual({ host: "smtp.example.org", port: 465, secure: true });
    expect(server.commands()).toEqual([`EHLO ${SMTP_GREETING_DOMAIN}`]);
  });

  it.each([
    [
      "a refusing greeting",
      new ScriptedSmtpServer("554 5.3.2 no service\r\n"),
      "Unexpected greeting: 554 5.3.2 no service",
      554,
    ],
    [
      "a multi-line refusing greeting",
      new ScriptedSmtpServer("421-busy\r\n421 try later\r\n"),
      "Unexpected greeting: 421 busy try later",
      421,
    ],
    [
      "a refused EHLO",
      new ScriptedSmtpServer().on(/^EHLO/, "502 5.5.2 no\r\n"),
      "EHLO rejected: 502 5.5.2 no",
      502,
    ],
  ])("fails on %s and closes the connection", async (_what, server, text, code) => {
    const error = await failureOf(new SmtpClient(server.transport).connect("smtp.example.org", 465));
    expect([error.message, error.code]).toEqual([text, code]);
    expect(server.closedByClient).toBe(true);
  });

  it("refuses plain TCP to a server off this machine before connecting", async () => {
    const server = acceptingServer();
    await expect(new SmtpClient(server.transport).connect("smtp.example.org", 25, "plain")).rejects.toThrow(
      "Plain SMTP without TLS is allowed only to a server on this computer, not smtp.example.org.",
    );
    expect(server.connectedWith).toBeUndefined();
  });

  it.each(["127.0.0.1", "localhost", "::1"])("allows plain TCP to %s", async (host) => {
    const server = acceptingServer();
    await new SmtpClient(server.transport).connect(host, 2525, "plain");
    expect(server.connectedWith).toEqual({ host, port: 2525, secure: false });
  });
});

describe("STARTTLS", () => {
  const starttlsServer = (afterGoAhead = "", options?: ConstructorParameters<typeof ScriptedSmtpServer>[1]) =>
    new ScriptedSmtpServer(undefined, options)
      .on(/^EHLO/, "250-scripted\r\n250 STARTTLS\r\n", "250-scripted\r\n250 AUTH PLAIN\r\n")
      .on(/^STARTTLS/, `220 2.0.0 go ahead\r\n${afterGoAhead}`)
      .on(/^AUTH PLAIN /, "235 ok\r\n");

  it("upgrades with the host name and learns the capabilities anew", async () => {
    const server = starttlsServer();
    const client = new SmtpClient(server.transport);
    await client.connect("smtp.example.org", 587, "starttls");
    await client.auth({ user: "ann", pass: "secret" });
    expect(server.connectedWith?.secure).toBe(false);
    expect(server.upgrades).toEqual(["smtp.example.org"]);
    expect(server.commands().map((line) => line.split(" ")[0])).toEqual(["EHLO", "STARTTLS", "EHLO", "AUTH"]);
  });

  it.each([
    ["a reply", "250 2.0.0 fake\r\n"],
    ["a line that is no reply", "INJECTED\r\n"],
    ["the start of a reply", "250-fake\r\n"],
    ["part of a line", "235 au"],
  ])("gives up when %s follows the go-ahead in the same read", async (_what, stray) => {
    const server = starttlsServer(stray);
    await expect(
      new SmtpClient(server.transport).connect("smtp.example.org", 587, "starttls"),
    ).rejects.toThrow("STARTTLS: the server sent more data after its 220 reply, before the TLS handshake");
    expect(server.upgrades).toEqual([]);
    expect(server.commands()).toEqual([`EHLO ${SMTP_GREETING_DOMAIN}`, "STARTTLS"]);
    expect(server.closedByClient).toBe(true);
  });

  it("gives up when clear-text data arrives while the handshake runs", async () => {
    const server = starttlsServer("", { duringUpgrade: "250 2.0.0 fake\r\n" });
    await expect(
      new SmtpClient(server.transport).connect("smtp.example.org", 587, "starttls"),
    ).rejects.toThrow("STARTTLS: the server sent more data after its 220 reply");
    expect(server.commands()).toEqual([`EHLO ${SMTP_GREETING_DOMAIN}`, "STARTTLS"]);
  });

  it.each([
    [
      "a server without STARTTLS",
      new ScriptedSmtpServer().on(/^EHLO/, EHLO_REPLY),
      "Server does not advertise STARTTLS capability — refusing to send credentials over plain TCP. Try implicit TLS (port 465).",
    ],
    [
      "a transport that cannot upgrade",
      new ScriptedSmtpServer(undefined, { canUpgrade: false }).on(/^EHLO/, "250-x\r\n250 STARTTLS\r\n"),
      "STARTTLS requested but the transport does not support TLS upgrade",
    ],
    [
      "a refused STARTTLS",
      new ScriptedSmtpServer()
        .on(/^EHLO/, "250-x\r\n250 STARTTLS\r\n")
        .on(/^STARTTLS/, "454 4.7.0 TLS not available\r\n"),
      "STARTTLS rejected: 454 4.7.0 TLS not available",
    ],
  ])("sends nothing secret to %s", async (_what, server, text) => {
    await expect(
      new SmtpClient(server.transport).connect("smtp.example.org", 587, "starttls"),
    ).rejects.toThrow(text);
    expect(server.commands().some((line) => line.startsWith("AUTH"))).toBe(false);
    expect(server.upgrades).toEqual([]);
  });
});

describe("authenticating", () => {
  it("sends PLAIN as the base64 of the UTF-8 bytes", async () => {
    const server = acceptingServer();
    const client = new SmtpClient(server.transport);
    await client.connect("smtp.example.org", 465);
    await client.auth({ user: "jöhn", pass: "pässwörd🔑" });
    const sent = server.commands().at(-1)?.replace("AUTH PLAIN ", "") ?? "";
    expect(Buffer.from(sent, "base64")).toEqual(Buffer.from("\0jöhn\0pässwörd🔑", "utf8"));
  });

  it("uses the three-step LOGIN exchange when only LOGIN is offered", async () => {
    const server = new ScriptedSmtpServer()
      .on(/^EHLO/, "250-x\r\n250 AUTH login\r\n")
      .on(/^AUTH LOGIN\r\n$/, "334 VXNlcm5hbWU6\r\n")
      .on(/^[A-Za-z0-9+/=]+\r\n$/, "334 UGFzc3dvcmQ6\r\n", "235 2.7.0 ok\r\n");
    const client = new SmtpClient(server.transport);
    await client.connect("smtp.example.org", 465);
    await client.auth({ user: "ann", pass: "é" });
    expect(server.commands().slice(1)).toEqual(["AUTH LOGIN", btoa("ann"), btoa("\u00c3\u00a9")]);
  });

  it.each([
    [
      "a refused PLAIN",
      "PLAIN",
      [/^AUTH PLAIN/, "535 5.7.8 bad credentials\r\n"],
      "AUTH PLAIN failed: 535 5.7.8 bad credentials",
      535,
    ],
    [
      "no username prompt",
      "LOGIN",
      [/^AUTH LOGIN/, "504 no\r\n"],
      "AUTH LOGIN: server did not request username (504)",
      504,
    ],
    [
      "no password prompt",
      "LOGIN",
      [/^(AUTH LOGIN|[A-Za-z0-9+/=]+)\r\n$/, "334 VXNlcm5hbWU6\r\n", "501 bad\r\n"],
      "AUTH LOGIN: server did not request password (501)",
      501,
    ],
    [
      "a refused LOGIN",
      "LOGIN",
      [/^(AUTH LOGIN|[A-Za-z0-9+/=]+)\r\n$/, "334 a\r\n", "334 b\r\n", "535 5.7.8 no\r\n"],
      "AUTH LOGIN failed: 535 5.7.8 no",
      535,
    ],
  ] as const)("fails on %s", async (_what, mechanism, [match, ...replies], text, code) => {
    const server = new ScriptedSmtpServer()
      .on(/^EHLO/, `250-x\r\n250 AUTH ${mechanism}\r\n`)
      .on(match, ...replies);
    const client = new SmtpClient(server.transport);
    await client.connect("smtp.example.org", 465);
    const error = await failureOf(client.auth({ user: "ann", pass: "secret" }));
    expect([error.message, error.code]).toEqual([text, code]);
  });

  it("fails without PLAIN or LOGIN, and before connecting", async () => {
    const server = new ScriptedSmtpServer().on(/^EHLO/, "250-x\r\n250 AUTH CRAM-MD5 XOAUTH2\r\n");
    const client = new SmtpClient(server.transport);
    await expect(client.auth({ user: "a", pass: "b" })).rejects.toThrow("SMTP client is not connected");
    await client.connect("smtp.example.org", 465);
    await expect(client.auth({ user: "a", pass: "b" })).rejects.toThrow(
      "No supported AUTH mechanism advertised (need PLAIN or LOGIN)",
    );
  });
});

describe("sending", () => {
  it("walks the envelope and sends the message dot-stuffed as UTF-8", async () => {
    const server = acceptingServer((s) => s.on(/^RCPT TO:<carol/, "251 2.1.5 will forward\r\n"));
    const client = await signedIn(server);
    await client.send({
      envelopeFrom: "ann@example.org",
      envelopeTo: ["bob@example.net", "carol@example.com"],
      raw: "Subject: café\n\n.hidden\r\n.\r\nend",
    });
    expect(server.written.slice(2)).toEqual([
      "MAIL FROM:<ann@example.org> BODY=8BITMIME\r\n",
      "RCPT TO:<bob@example.net>\r\n",
      "RCPT TO:<carol@example.com>\r\n",
      "DATA\r\n",
      "Subject: caf\u00c3\u00a9\r\n\r\n..hidden\r\n..\r\nend\r\n.\r\n",
    ]);
  });

  it.each([
    [
      "the sender",
      /^MAIL FROM:/,
      "550 5.7.1 not allowed\r\n",
      "MAIL FROM rejected: 550 5.7.1 not allowed",
      550,
    ],
    [
      "the first refused recipient",
      /^RCPT TO:<bob/,
      "550 5.1.1 no such user\r\n",
      "RCPT TO bob@example.net rejected: 550 5.1.1 no such user",
      550,
    ],
    [
      "DATA",
      /^DATA/,
      "554 5.5.1 no valid recipients\r\n",
      "DATA rejected: 554 5.5.1 no valid recipients",
      554,
    ],
    ["the message", /\r\n\.\r\n$/, "552 5.3.4 too big\r\n", "Message rejected: 552 5.3.4 too big", 552],
  ])("fails when the server refuses %s", async (_what, match, reply, text, code) => {
    const server = acceptingServer((s) => s.on(match, reply));
    const client = await signedIn(server);
    const error = await failureOf(
      client.send({ ...message, envelopeTo: ["bob@example.net", "carol@example.com"] }),
    );
    expect([error.message, error.code]).toEqual([text, code]);
    // The first refusal ends the transaction.
    const refused = server.written.findIndex((data) => match.test(data));
    expect(server.written.length).toBe(refused + 1);
  });

  it.each([
    [
      "CR LF smuggling a recipient",
      { envelopeTo: ["bob@example.net>\r\nRCPT TO:<eve@example.com"] },
      "Illegal control character in envelopeTo",
    ],
    ["a bare LF", { envelopeTo: ["bob@example.net\nDATA"] }, "Illegal control character in envelopeTo"],
    ["a NUL", { envelopeFrom: "ann@example.org\0" }, "Illegal control character in envelopeFrom"],
    [
      "a closing angle bracket",
      { envelopeTo: ["bob@example.net> NOTIFY=NEVER"] },
      "Illegal angle bracket in envelopeTo",
    ],
    [
      "an address in brackets",
      { envelopeFrom: "<ann@example.org>" },
      "Illegal angle bracket in envelopeFrom",
    ],
    [
      "a non-ASCII address without SMTPUTF8",
      { envelopeTo: ["bob@example.net", "jörg@example.de"] },
      "Non-ASCII address in envelopeTo: the server does not advertise SMTPUTF8",
    ],
    ["no recipient", { envelopeTo: [] }, "At least one recipient is required"],
  ])("refuses %s before anything reaches the wire", async (_what, change, text) => {
    const server = acceptingServer();
    const client = await signedIn(server);
    const before = server.written.length;
    await expect(client.send({ ...message, ...change })).rejects.toThrow(text);
    expect(server.written.length).toBe(before);
  });

  it("sends a non-ASCII envelope as UTF-8 with SMTPUTF8 when the server takes it", async () => {
    const server = acceptingServer((s) => s.on(/^EHLO /, "250-x\r\n250-AUTH PLAIN\r\n250 SMTPUTF8\r\n"));
    const client = await signedIn(server);
    await client.send({ ...message, envelopeTo: ["jörg@example.de"] });
    expect(server.written.slice(2, 4)).toEqual([
      "MAIL FROM:<ann@example.org> SMTPUTF8\r\n",
      "RCPT TO:<j\u00c3\u00b6rg@example.de>\r\n",
    ]);
  });

  it("fails when not connected, and after quit", async () => {
    const server = acceptingServer();
    const client = new SmtpClient(server.transport);
    await expect(client.send(message)).rejects.toThrow("SMTP client is not connected");
    await client.quit();
    expect(server.written).toEqual([]);
    await client.connect("smtp.example.org", 465);
    await client.quit();
    expect(server.commands().at(-1)).toBe("QUIT");
    expect(server.closedByClient).toBe(true);
    await expect(client.send(message)).rejects.toThrow("SMTP client is not connected");
  });
});

describe("a server that stops answering", () => {
  it("fails the greeting after 60 s of silence and closes the connection", async () => {
    vi.useFakeTimers();
    const server = new ScriptedSmtpServer(null);
    const attempt = failureOf(new SmtpClient(server.transport).connect("smtp.example.org", 465));
    await vi.advanceTimersByTimeAsync(59_999);
    expect(server.closedByClient).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect((await attempt).message).toBe("greeting: no reply from the server within 60 s");
    expect(server.closedByClient).toBe(true);
  });

  it("gives the end of the data 5 minutes, then gives up the connection", async () => {
    vi.useFakeTimers();
    const server = acceptingServer((s) => s.on(/\r\n\.\r\n$/, null));
    const client = await signedIn(server);
    const sending = failureOf(client.send(message));
    await vi.advanceTimersByTimeAsync(299_999);
    expect(server.closedByClient).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect((await sending).message).toBe("message: no reply from the server within 300 s");
    expect(server.closedByClient).toBe(true);
    await expect(client.send(message)).rejects.toThrow("SMTP client is not connected");
  });

  it.each([
    [
      "hangs up",
      (server: ScriptedSmtpServer) => server.hangUp(),
      "MAIL FROM: connection closed by the server",
    ],
    [
      "reports a transport error",
      (server: ScriptedSmtpServer) => server.fail("read failed: reset"),
      "MAIL FROM: transport error: read failed: reset",
    ],
  ])("fails the waiting step at once when the connection %s", async (_what, end, text) => {
    const server = acceptingServer((s) => s.on(/^MAIL FROM:/, null));
    const client = await signedIn(server);
    const sending = client.send(message);
    await vi.waitFor(() => expect(server.commands().at(-1)).toMatch(/^MAIL FROM/));
    // Let the step start waiting for its reply.
    await new Promise((settled) => setTimeout(settled, 0));
    end(server);
    await expect(sending).rejects.toThrow(text);
  });

  it("fails every later step at once after the server hung up", async () => {
    const server = acceptingServer((s) => s.on(/^MAIL FROM:/, null));
    const client = await signedIn(server);
    server.hangUp();
    await expect(client.send(message)).rejects.toThrow("MAIL FROM: connection closed by the server");
  });
});

describe("a transaction after a refusal", () => {
  it.each([
    ["a refused sender", /^MAIL FROM:<ann/, "550 5.7.1 not you\r\n"],
    ["a refused recipient", /^RCPT TO:<nobody/, "550 5.1.1 no such user\r\n"],
  ])("starts with RSET after %s, and only then", async (_what, pattern, refusal) => {
    const server = acceptingServer((s) => s.on(pattern, refusal, "250 2.1.0 Ok\r\n"));
    const client = await signedIn(server);
    await expect(client.send({ ...message, envelopeTo: ["nobody@example.net"] })).rejects.toThrow(
      /rejected: 550/,
    );
    await client.send({ ...message, envelopeTo: ["nobody@example.net"] });
    await client.send(message);
    const verbs = server
      .commands()
      .slice(2)
      .map((line) => line.split(/[ :]/, 1)[0])
      .filter((word) => ["RSET", "MAIL", "RCPT", "DATA"].includes(word as string));
    const firstTry = pattern.source.includes("MAIL") ? ["MAIL"] : ["MAIL", "RCPT"];
    expect(verbs).toEqual([...firstTry, "RSET", "MAIL", "RCPT", "DATA", "MAIL", "RCPT", "DATA"]);
  });
});

describe("8-bit content and long lines", () => {
  const EHLO_WITH = (extensions: string) =>
    `250-scripted\r\n250-AUTH PLAIN\r\n${extensions}250 SIZE 1000000\r\n`;
  const longLine = "word ".repeat(240);
  const multipart =
    'Subject: parts\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary="b"\r\n\r\n' +
    "--b\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\ngrüße\r\n" +
    "--b\r\nContent-Type: text/plain\r\n\r\nplain ascii\r\n--b--\r\n";

  it.each([
    [
      "an ASCII message",
      "250-8BITMIME\r\n",
      "Subject: hi\r\n\r\nhello",
      "",
      "Subject: hi\r\n\r\nhello\r\n.\r\n",
    ],
    [
      "an 8-bit body to a server with 8BITMIME",
      "250-8BITMIME\r\n",
      "Subject: hi\r\n\r\ngrüße",
      " BODY=8BITMIME",
      "Subject: hi\r\n\r\ngr\u00c3\u00bc\u00c3\u009fe\r\n.\r\n",
    ],
    [
      "an 8-bit body to a server without 8BITMIME",
      "",
      "Subject: hi\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\ngrüße = ok",
      "",
      "Subject: hi\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n" +
        "gr=C3=BC=C3=9Fe =3D ok\r\n.\r\n",
    ],
    [
      "UTF-8 in a header to a server with SMTPUTF8",
      "250-8BITMIME\r\n250-SMTPUTF8\r\n",
      "Subject: café\r\n\r\nhello",
      " BODY=8BITMIME SMTPUTF8",
      "Subject: caf\u00c3\u00a9\r\n\r\nhello\r\n.\r\n",
    ],
    [
      "only the 8-bit part of a multipart message to a server without 8BITMIME",
      "",
      multipart,
      "",
      multipart
        .replace(
          "Transfer-Encoding: 8bit\r\n\r\ngrüße",
          "Transfer-Encoding: quoted-printable\r\n\r\ngr=C3=BC=C3=9Fe",
        )
        .concat(".\r\n"),
    ],
  ])("sends %s", async (_what, extensions, raw, parameters, data) => {
    const server = acceptingServer((s) => s.on(/^EHLO /, EHLO_WITH(extensions)));
    const client = await signedIn(server);
    await client.send({ ...message, raw });
    expect(server.written.slice(2)).toEqual([
      `MAIL FROM:<ann@example.org>${parameters}\r\n`,
      "RCPT TO:<bob@example.net>\r\n",
      "DATA\r\n",
      data,
    ]);
  });

  it("never sends a line over 998 octets: a long text line is sent quoted-printable", async () => {
    const server = acceptingServer();
    const client = await signedIn(server);
    await client.send({
      ...message,
      raw: `Subject: long\r\nContent-Type: text/plain\r\n\r\n${longLine}\r\nend`,
    });
    const data = server.written.at(-1) as string;
    expect(Math.max(...data.split("\r\n").map((line) => line.length))).toBeLessThanOrEqual(76);
    expect(data).toContain("Content-Transfer-Encoding: quoted-printable\r\n");
    const decoded = data
      .slice(data.indexOf("\r\n\r\n") + 4)
      .replace(/=\r\n/g, "")
      .replace(/=([0-9A-F]{2})/g, (_m, hex: string) => String.fromCharCode(parseInt(hex, 16)));
    expect(decoded).toBe(`${longLine}\r\nend\r\n.\r\n`);
  });
});
