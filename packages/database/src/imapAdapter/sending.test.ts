import { afterEach, describe, expect, it, vi } from "vitest";

import type { DraftEmail } from "@corvanta/core/models/draft";
import type { Identity } from "@corvanta/core/models/identity";
import type { OpenTracking } from "@corvanta/core/platform/openTracking";
import type { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";
import type { DovecotPeer } from "@corvanta/desktop-shared/testing/loopbackPeers";
import type { SmtpServer, SmtpServerEvent } from "@corvanta/desktop-shared/testing/smtpServer";

import { openImapAccount, type ImapTestAccount } from "../testing/imapAccounts";
import { SMTP_PASSWORD, startMailPeersForFile } from "../testing/mailPeersForFile";
import {
  headerOf,
  parseAllWithPython,
  parseWithPython,
  partBytes,
  type ParsedMessage,
} from "../testing/parsedMessage";

const SPECIAL_FOLDERS =
  "namespace inbox {\n  inbox = yes\n" +
  "  mailbox Sent {\n    special_use = \\Sent\n    auto = create\n  }\n" +
  "  mailbox Drafts {\n    special_use = \\Drafts\n    auto = create\n  }\n}";

// Each case runs several real TLS sessions, IMAP and SMTP, and spawns doveadm and Python.
vi.setConfig({ testTimeout: 60_000 });

let host: HostHarness;
let dovecot: DovecotPeer;
let smtp: SmtpServer;
const opened: ImapTestAccount[] = [];

startMailPeersForFile(SPECIAL_FOLDERS, (peers) => {
  ({ host, dovecot, smtp } = peers);
});

afterEach(async () => {
  await Promise.all(opened.splice(0).map((account) => account.dispose()));
});

const identity = (accountId: string): Identity => ({
  id: `${accountId}:ann`,
  accountId,
  email: "ann@example.org",
  displayName: "Ann Example",
  isPrimary: true,
});

async function account(
  overrides: { openTracking?: OpenTracking | null; openTrackingEnabled?: boolean } = {},
) {
  const subject = await openImapAccount(host, dovecot, {
    smtp: {
      host: "localhost",
      port: smtp.ports.implicit,
      security: "implicit",
      user: "ann-login",
      pass: SMTP_PASSWORD,
    },
    openTracking: null,
    ...overrides,
  });
  subject.adapter.setIdentities([identity(subject.accountId)]);
  opened.push(subject);
  return subject;
}

function draftFor(accountId: string, more: Partial<DraftEmail> = {}): DraftEmail {
  return {
    accountId,
    to: [{ email: "a@example.net", name: "Alice" }],
    cc: [{ email: "b@example.net" }],
    bcc: [{ email: "c@example.net" }],
    subject: "Grüße",
    bodyText: "Hello",
    bodyHtml: "",
    attachments: [],
    ...more,
  };
}

type Received = Extract<SmtpServerEvent, { event: "message" }>;

/** The messages the SMTP server received from `from` on. */
function messagesSince(from: number): Received[] {
  return smtp.events.slice(from).filter((event): event is Received => event.event === "message");
}

/** The `count` messages received from `from` on, once the server's log has reported them all. */
async function received(from: number, count: number): Promise<Received[]> {
  await vi.waitFor(() => expect(messagesSince(from)).toHaveLength(count));
  return messagesSince(from);
}

/** Each message of a folder as doveadm reports it: its Message-ID and flags. */
function folder(subject: ImapTestAccount, mailbox: string): Array<{ messageId: string; flags: string }> {
  const out = subject.doveadm("fetch", "hdr.message-id flags", "mailbox", mailbox, "all");
  return out
    .split(/\f?\n(?=hdr\.message-id:)/)
    .filter((block) => block.trim() !== "")
    .map((block) => ({
      messageId: /hdr\.message-id: *(.*)/i.exec(block)?.[1]?.trim() ?? "",
      // \Recent is the server's session flag, not one a client stores.
      flags: (/flags: *(.*)/.exec(block)?.[1] ?? "")
        .split(/\s+/)
        .filter((flag) => flag !== "" && flag !== "\\Recent")
        .join(" "),
    }));
}

describe("sending from an IMAP account", () => {
  it("delivers to every To, Cc and Bcc, byte-correct, and files the same message in Sent as read", async () => {
    const subject = await account();
    const longLine = "x".repeat(1_000) + "é" + "y".repeat(999);
    const pdf = new Uint8Array(Array.from({ length: 5_000 }, (_, i) => (i * 31 + 7) % 256));
    const from = smtp.events.length;
    const sent = await subject.adapter.sendEmail(
      draftFor(subject.accountId, {
        bodyText: `Café au lait\n${longLine}`,
        bodyHtml: "<p>Café</p>",
        messageId: "<0123456789abcdef0123456789abcdef.m1@corvanta.app>",
        attachments: [
          {
            id: "",
            filename: "report.pdf",
            contentType: "application/pdf",
            size: pdf.length,
            inline: false,
            contentId: null,
            data: pdf,
          },
        ],
      }),
    );
    const [message] = await received(from, 1);
    expect(message).toMatchObject({
      mailFrom: "ann@example.org",
      rcptTos: ["a@example.net", "b@example.net", "c@example.net"],
    });
    const raw = Buffer.from(message?.data as string, "base64");
    expect(raw.toString("latin1")).toContain("\r\nSubject: =?UTF-8?B?R3LDvMOfZQ==?=\r\n");
    const parsed = parseWithPython(raw);
    expect(headerOf(parsed, "Bcc")).toBeUndefined();
    expect(raw.toString("latin1")).not.toContain("c@example.net");
    expect(headerOf(parsed, "Subject")).toBe("Grüße");
    expect(headerOf(parsed, "From")).toBe("Ann Example <ann@example.org>");
    expect(Number.isNaN(Date.parse(headerOf(parsed, "Date") ?? ""))).toBe(false);
    expect(headerOf(parsed, "Message-ID")).toBe("<0123456789abcdef0123456789abcdef.m1@corvanta.app>");

    const [text, html, attachment] = parsed.parts;
    expect(partBytes(text).includes(Buffer.from([0x43, 0x61, 0x66, 0xc3, 0xa9]))).toBe(true);
    expect(partBytes(text).toString("utf8").replace(/\r\n/g, "\n")).toBe(`Café au lait\n${longLine}`);
    expect(partBytes(html).toString("utf8")).toBe("<p>Café</p>");
    expect(attachment).toMatchObject({
      type: "application/pdf",
      filename: "report.pdf",
      disposition: "attachment",
    });
    expect(partBytes(attachment).equals(Buffer.from(pdf))).toBe(true);

    expect(folder(subject, "Sent")).toEqual([
      { messageId: "<0123456789abcdef0123456789abcdef.m1@corvanta.app>", flags: "\\Seen" },
    ]);
    const filed = subject.doveadm("fetch", "text", "mailbox", "Sent", "all").replace(/^text:\n/, "");
    expect(filed.replace(/\r?\n/g, "\n").trimEnd()).toBe(
      raw.toString("utf8").replace(/\r\n/g, "\n").trimEnd(),
    );
    expect(sent).toMatchObject({
      from: { email: "ann@example.org", name: "Ann Example" },
      isRead: true,
      isDraft: false,
      size: expect.any(Number),
      attachmentCount: 1,
    });
    expect(sent.id).toMatch(/^imap-sent-\d+$/);
  });

  it("finds the sent message by its Message-ID with or without brackets, only in Sent", async () => {
    const subject = await account();
    const id = "<find-me.1@corvanta.app>";
    await subject.adapter.saveDraft(draftFor(subject.accountId, { messageId: id }));
    subject.deliver(`Subject: draft twin\nMessage-ID: <only-draft@corvanta.app>\n\nx\n`, "Drafts");
    expect(await subject.adapter.findSentByMessageId("<only-draft@corvanta.app>")).toBe(false);
    expect(await subject.adapter.findSentByMessageId(id)).toBe(false);
    await subject.adapter.sendEmail(draftFor(subject.accountId, { messageId: id }));
    for (const form of [id, "find-me.1@corvanta.app", "  <find-me.1@corvanta.app>  "]) {
      expect(await subject.adapter.findSentByMessageId(form)).toBe(true);
    }
    expect(await subject.adapter.findSentByMessageId("")).toBe(false);
    expect(await subject.adapter.findSentByMessageId('" OR ALL "')).toBe(false);
  });

  it("keeps one copy of a draft saved again and again, flagged as a read draft", async () => {
    const subject = await account();
    const first = await subject.adapter.saveDraft(draftFor(subject.accountId, { subject: "v1" }));
    expect(first.providerDraftId?.split("\u0000")).toEqual(["Drafts", expect.stringMatching(/^\d+$/)]);
    const second = await subject.adapter.saveDraft({ ...first, subject: "v2" });
    expect(second.providerDraftId).not.toBe(first.providerDraftId);
    const subjects = subject.doveadm("fetch", "hdr.subject flags", "mailbox", "Drafts", "all");
    expect(subjects).toContain("v2");
    expect(subjects).not.toContain("v1");
    expect(subjects).toMatch(/flags: \\Seen \\Draft|flags: \\Draft \\Seen/);
  });

  it("answers without SMTP settings, and fails a refused recipient categorised", async () => {
    const noSmtp = await openImapAccount(host, dovecot, {});
    opened.push(noSmtp);
    await expect(noSmtp.adapter.sendEmail(draftFor(noSmtp.accountId))).rejects.toMatchObject({
      message:
        "IMAPAdapter.sendEmail: account has no SMTP configuration. Add SMTP server details to enable sending.",
    });
    const subject = await account();
    const error = await subject.adapter
      .sendEmail(draftFor(subject.accountId, { to: [{ email: "x@nowhere.example" }], cc: [], bcc: [] }))
      .catch((failure: unknown) => failure);
    expect(error).toMatchObject({ name: "AdapterError", provider: "imap" });
    expect(folder(subject, "Sent")).toEqual([]);
  });
});

describe("sending with open tracking", () => {
  const tracking: OpenTracking = {
    getTrackingClient: () => ({}),
    maybeInjectTrackingPixel: async ({ draft }) => ({ draft, pixelId: null }),
    maybeInjectPerRecipientArtifacts: async ({ recipients }) => ({
      parentPixelId: "p",
      bodyByRecipient: new Map(
        recipients.map((r) => [
          r.email.trim().toLowerCase(),
          { bodyHtml: `<p>for ${r.email}</p>`, bodyText: "t" },
        ]),
      ),
    }),
  };
  const repeated = (accountId: string, more: Partial<DraftEmail> = {}) =>
    draftFor(accountId, {
      to: [{ email: "a@example.net" }, { email: "d@nowhere.example" }],
      cc: [{ email: "b@example.net" }],
      bcc: [{ email: "A@example.net" }],
      bodyHtml: "<p>hi</p>",
      messageId: "<tracked.1@corvanta.app>",
      ...more,
    });

  it("sends each distinct recipient its own message with the shared Message-ID; one refusal does not fail the send", async () => {
    const subject = await account({ openTracking: tracking, openTrackingEnabled: true });
    const from = smtp.events.length;
    await subject.adapter.sendEmail(repeated(subject.accountId));
    const messages = await received(from, 2);
    expect(messages.map((message) => message.rcptTos)).toEqual([["a@example.net"], ["b@example.net"]]);
    const parsed = parseAllWithPython(messages.map((message) => Buffer.from(message.data, "base64")));
    messages.forEach((message, at) => {
      expect(message.mailFrom).toBe("ann@example.org");
      expect(headerOf(parsed[at] as ParsedMessage, "Message-ID")).toBe("<tracked.1@corvanta.app>");
      expect(partBytes(parsed[at]?.parts[1]).toString()).toBe(`<p>for ${message.rcptTos[0]}</p>`);
    });
    expect(folder(subject, "Sent")).toEqual([{ messageId: "<tracked.1@corvanta.app>", flags: "\\Seen" }]);
    expect(subject.doveadm("fetch", "text", "mailbox", "Sent", "all")).toContain("for a@example.net");
  });

  it("sends one message to every listed address when tracking is off for the draft", async () => {
    const subject = await account({ openTracking: tracking, openTrackingEnabled: true });
    const from = smtp.events.length;
    await subject.adapter.sendEmail(
      repeated(subject.accountId, { to: [{ email: "a@example.net" }], trackingOverride: false }),
    );
    expect((await received(from, 1)).map((message) => message.rcptTos)).toEqual([
      ["a@example.net", "b@example.net", "A@example.net"],
    ]);
  });
});
