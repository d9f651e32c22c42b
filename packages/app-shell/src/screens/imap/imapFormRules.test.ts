import { describe, expect, it } from "vitest";

import { TimeoutError } from "@corvanta/core/utils/withTimeout";

import { imapPresetForEmail } from "../shared/imapProviderPresets";
import {
  afterEmailBlur,
  afterImapHostBlur,
  connectFailureMessage,
  initialFormValues,
  PORT_143_WITH_TLS_MESSAGE,
  validateImapForm,
  withStartTls,
  withTls,
  type ImapFormValues,
} from "./imapFormRules";

const filled: ImapFormValues = {
  ...initialFormValues(),
  email: " ada@example.org ",
  password: "pw",
  imapHost: " imap.example.org ",
  smtpHost: "smtp.example.org",
};

describe("validateImapForm", () => {
  it.each<[string, Partial<ImapFormValues>, string]>([
    ["no IMAP host", { imapHost: "  " }, "All fields are required"],
    ["no SMTP host", { smtpHost: "" }, "All fields are required"],
    ["no address", { email: " " }, "All fields are required"],
    ["no password", { password: "" }, "All fields are required"],
    ["IMAP port text", { imapPort: "imap" }, "IMAP port must be a number between 1 and 65535"],
    ["IMAP port 0", { imapPort: "0" }, "IMAP port must be a number between 1 and 65535"],
    ["IMAP port 65536", { imapPort: "65536" }, "IMAP port must be a number between 1 and 65535"],
    ["SMTP port negative", { smtpPort: "-25" }, "SMTP port must be a number between 1 and 65535"],
  ])("%s: %s", (_name, patch, error) => {
    expect(validateImapForm({ ...filled, ...patch })).toEqual({ ok: false, error });
  });

  it("trims, defaults empty ports and signs in with the address unless a username is given", () => {
    expect(validateImapForm({ ...filled, imapPort: "", smtpPort: "" })).toEqual({
      ok: true,
      settings: {
        email: "ada@example.org",
        login: "ada@example.org",
        password: "pw",
        imapHost: "imap.example.org",
        imapPort: 993,
        useTls: true,
        smtpHost: "smtp.example.org",
        smtpPort: 465,
        smtpSecurity: "implicit",
      },
    });
    const named = validateImapForm({ ...filled, username: " ada.l " });
    expect(named.ok && [named.settings.login, named.settings.email]).toEqual(["ada.l", "ada@example.org"]);
  });

  it("keeps the password exactly as typed", () => {
    const result = validateImapForm({ ...filled, password: " secret " });
    expect(result.ok && result.settings.password).toBe(" secret ");
  });
});

describe("field automation", () => {
  const blank = initialFormValues();

  it("fills a regional Yahoo address's servers, ports and security", () => {
    const { values, preset } = afterEmailBlur({
      ...blank,
      email: "ada@yahoo.co.uk",
      smtpSecurity: "starttls",
    });
    expect(preset?.label).toBe("Yahoo");
    expect(values).toMatchObject({
      imapHost: "imap.mail.yahoo.com",
      smtpHost: "smtp.mail.yahoo.com",
      imapPort: "993",
      smtpPort: "465",
      smtpSecurity: "implicit",
    });
  });

  it("keeps a host the user typed before the address, and a port other than the default", () => {
    const { values } = afterEmailBlur({
      ...blank,
      email: "ada@gmx.de",
      imapHost: "mail.mine.test",
      smtpPort: "2525",
    });
    expect(values).toMatchObject({ imapHost: "mail.mine.test", smtpHost: "mail.gmx.com", smtpPort: "2525" });
  });

  it("changes nothing without a preset", () => {
    const before = { ...blank, email: "ada@example.org" };
    expect(afterEmailBlur(before)).toEqual({ values: before, preset: null });
  });

  it.each([
    ["imap.example.org", "smtp.example.org"],
    [" IMAP.Example.org ", "smtp.Example.org"],
    ["mail.example.org", ""],
  ])("guesses the SMTP host from %j as %j", (imapHost, smtpHost) => {
    expect(afterImapHostBlur({ ...blank, imapHost }).smtpHost).toBe(smtpHost);
  });

  it("never replaces an SMTP host already set", () => {
    expect(afterImapHostBlur({ ...blank, imapHost: "imap.a.test", smtpHost: "out.a.test" }).smtpHost).toBe(
      "out.a.test",
    );
  });

  it.each<[boolean, string, string]>([
    [false, "993", "143"],
    [true, "143", "993"],
    [false, "1993", "1993"],
    [true, "10143", "10143"],
  ])("TLS %s moves IMAP port %s to %s", (on, before, after) => {
    expect(withTls({ ...blank, imapPort: before }, on)).toMatchObject({ useTls: on, imapPort: after });
  });

  it.each<[boolean, string, string]>([
    [true, "465", "587"],
    [false, "587", "465"],
    [true, "2525", "2525"],
  ])("STARTTLS %s moves SMTP port %s to %s", (on, before, after) => {
    expect(withStartTls({ ...blank, smtpPort: before }, on)).toMatchObject({
      smtpSecurity: on ? "starttls" : "implicit",
      smtpPort: after,
    });
  });
});

describe("connectFailureMessage", () => {
  const tls143 = { imapHost: "mail.test", imapPort: 143, useTls: true };
  it.each<[string, unknown, typeof tls143, string | RegExp]>([
    [
      "a stall with TLS on port 143",
      new TimeoutError("IMAP connect", 30_000),
      tls143,
      PORT_143_WITH_TLS_MESSAGE,
    ],
    [
      "a handshake refused at once with TLS on port 143",
      new Error("TLS handshake to mail.test:143 failed: wrong version number"),
      tls143,
      PORT_143_WITH_TLS_MESSAGE,
    ],
    [
      "a refused certificate on port 143 keeps its own text",
      new Error("TLS handshake to mail.test:143 failed: certificate expired"),
      tls143,
      "TLS handshake to mail.test:143 failed: certificate expired",
    ],
    [
      "any other stall",
      new TimeoutError("IMAP connect", 30_000),
      { ...tls143, imapPort: 993 },
      /^Couldn't reach the mail server \(mail\.test:993\)\. The connection timed out/,
    ],
    [
      "the server's own refusal",
      new Error("IMAP AUTHENTICATE failed: NO [AUTHENTICATIONFAILED] Authentication failed."),
      tls143,
      "IMAP AUTHENTICATE failed: NO [AUTHENTICATIONFAILED] Authentication failed.",
    ],
  ])("%s", (_name, error, settings, shown) => {
    const text = connectFailureMessage(error, settings);
    if (typeof shown === "string") expect(text).toBe(shown);
    else expect(text).toMatch(shown);
  });
});

describe("imapPresetForEmail", () => {
  it.each<[string, string | null]>([
    ["a@yahoo.com", "Yahoo"],
    ["a@ymail.com", "Yahoo"],
    ["a@rocketmail.com", "Yahoo"],
    ["a@yahoo.fr", "Yahoo"],
    ["a@yahoo", "Yahoo"],
    ["a@AOL.com ", "AOL"],
    ["a@aim.com", "AOL"],
    ["a@googlemail.com", "Gmail"],
    ["a@gmx.net", "GMX"],
    ["a@zohomail.com", "Zoho Mail"],
    ["a@yahoofan.com", null],
    ["a@sub.yahoo.com", null],
    ["no-at-sign", null],
    ["a@", null],
    ["we@ird@gmail.com", "Gmail"],
  ])("%s → %s", (email, label) => {
    expect(imapPresetForEmail(email)?.label ?? null).toBe(label);
  });

  it("asks for an app password only where the provider demands one", () => {
    const notes = ["yahoo.com", "aol.com", "gmail.com", "gmx.com", "zoho.com"].map(
      (domain) => imapPresetForEmail(`a@${domain}`)?.appPassword?.note ?? null,
    );
    expect(notes[0]).toBe(
      'Yahoo requires an app password — your normal Yahoo password will NOT work for IMAP. Generate one under Yahoo Account Security → "Generate app password" and paste it here.',
    );
    expect(notes[1]).toMatch(/^AOL requires .*normal AOL password.*under AOL Account Security/);
    expect(notes[2]).toMatch(/^Gmail requires an app password for IMAP/);
    expect(notes.slice(3)).toEqual([null, null]);
  });
});
