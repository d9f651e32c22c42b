import { describe, expect, it } from "vitest";

import { ScriptedSmtpServer } from "../../../testing/scriptedSmtpServer";
import { AdapterError } from "../../adapterError";
import { SmtpError } from "../../smtp";
import type { ImapSmtpOptions } from "../adapter";
import { submitOverSmtp } from "./submission";
import { mapSubmissionError } from "./submissionError";

const noTransport = () => {
  throw new Error("the SMTP settings bring their own transport");
};

function server(mailFromReply: string): ScriptedSmtpServer {
  return new ScriptedSmtpServer()
    .on(/^EHLO/, "250-smtp.example\r\n250 AUTH PLAIN\r\n")
    .on(/^AUTH PLAIN/, "235 ok\r\n")
    .on(/^MAIL FROM/, mailFromReply)
    .on(/^RCPT TO/, "250 ok\r\n")
    .on(/^DATA/, "354 go\r\n")
    .on(/\r\n\.\r\n$/, "250 queued\r\n");
}

function settings(scripted: ScriptedSmtpServer, host = "smtp.example.org"): ImapSmtpOptions {
  return {
    host,
    port: 465,
    security: "implicit",
    user: "login",
    pass: "pw",
    createTransport: () => scripted.transport as never,
  };
}

const submission = {
  envelopeFrom: "ann@example.org",
  envelopeTo: ["bob@example.net"],
  raw: "Subject: x\r\n\r\nbody",
};

describe("submitOverSmtp", () => {
  it("sends one message in one session and always says goodbye", async () => {
    const ok = server("250 ok\r\n");
    await submitOverSmtp(settings(ok), noTransport, submission);
    expect(ok.commands().filter((line) => /^(MAIL|RCPT|QUIT)/.test(line))).toEqual([
      "MAIL FROM:<ann@example.org>",
      "RCPT TO:<bob@example.net>",
      "QUIT",
    ]);

    const refused = server("554 5.7.1 Sender address not allowed for this user\r\n");
    const error = await submitOverSmtp(settings(refused), noTransport, submission).catch(
      (failure: unknown) => failure,
    );
    expect(error).toMatchObject({
      name: "AdapterError",
      category: "auth",
      message:
        'smtp.example.org rejected the sender "ann@example.org". The address may not be authorized to send from this account.',
    });
    expect(refused.commands()).toContain("QUIT");
  });

  it("refuses without settings or without a password, before any connection", async () => {
    await expect(submitOverSmtp(undefined, noTransport, submission)).rejects.toThrow("SMTP not configured");
    const scripted = server("250 ok\r\n");
    await expect(
      submitOverSmtp({ ...settings(scripted), pass: "" }, noTransport, submission),
    ).rejects.toMatchObject({
      category: "auth",
      message: "credentials missing on this device",
    });
    expect(scripted.connectedWith).toBeUndefined();
  });
});

describe("mapSubmissionError", () => {
  const reply = (code: number, text: string) => new SmtpError(`MAIL FROM rejected: ${code} ${text}`, code);

  it.each([
    [
      "a refused sender elsewhere",
      "mail.example.org",
      reply(554, "5.7.1 Sender not allowed"),
      /^mail\.example\.org rejected the sender "ann@example\.org"\./,
    ],
    ["not authorized", "mail.example.org", reply(554, "Not Authorized to relay"), /rejected the sender/],
    [
      "not permitted",
      "mail.example.org",
      reply(554, "sending as this user not permitted"),
      /rejected the sender/,
    ],
    [
      "a refused sender at iCloud",
      "smtp.mail.me.com",
      reply(554, "sender not allowed"),
      /^iCloud rejected the sender "ann@example\.org"\. Either the Hide My Email alias/,
    ],
    [
      "a revoked iCloud password (535)",
      "smtp.mail.me.com",
      reply(535, "5.7.8 Error"),
      /^iCloud rejected the app-specific password\./,
    ],
    [
      "an iCloud authentication failure",
      "smtp.mail.me.com",
      reply(530, "Authentication  required"),
      /^iCloud rejected the app-specific password\./,
    ],
  ])("makes %s an auth error", (_case, host, error, text) => {
    const mapped = mapSubmissionError(error, host, "ann@example.org");
    expect(mapped).toBeInstanceOf(AdapterError);
    expect(mapped).toMatchObject({ category: "auth", message: expect.stringMatching(text) });
  });

  it.each([
    ["554 without a sender refusal", "mail.example.org", reply(554, "message looks like spam")],
    ["535 outside iCloud", "mail.example.org", reply(535, "bad password")],
    ["not an SMTP error", "smtp.mail.me.com", new Error("sender not allowed")],
  ])("passes %s unchanged", (_case, host, error) => {
    expect(mapSubmissionError(error, host, "ann@example.org")).toBe(error);
  });
});
