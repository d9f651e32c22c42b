import { describe, expect, it } from "vitest";

import { deriveThreadId } from "../../mail/threadId";
import { toUtf8BinaryString } from "../../mail/utf8Binary";
import { headerToEmail, makeEmailId, parseInternalDate, type ImapHeaderItem } from "./headerToEmail";

const item = (headers: Record<string, string>, extra: Partial<ImapHeaderItem> = {}): ImapHeaderItem => ({
  uid: 42,
  flags: [],
  size: 1234,
  headers,
  ...extra,
});

describe("headerToEmail", () => {
  it("maps ids, flags in any case, references and the derived thread", () => {
    const email = headerToEmail(
      item(
        { "message-id": "<c@x>", "in-reply-to": "<b@x>", references: " <a@x>\t<b@x> ", subject: "Re: Plan" },
        { flags: new Set(["\\SEEN", "\\flagged", "$replylater", "$Pinned", "\\Draft"]) },
      ),
      "Work/Projects",
      "acct-1",
    );
    expect(email).toMatchObject({
      id: makeEmailId("Work/Projects", 42),
      accountId: "acct-1",
      mailboxIds: ["Work/Projects"],
      messageId: "<c@x>",
      inReplyTo: "<b@x>",
      references: ["<a@x>", "<b@x>"],
      isRead: true,
      isStarred: true,
      isDraft: true,
      replyLater: true,
      pinned: true,
      size: 1234,
      attachments: [],
      attachmentCount: null,
    });
    expect(email.id).toBe("Work/Projects\u000042");
    expect(email.threadId).toBe(
      deriveThreadId({
        messageId: "<c@x>",
        inReplyTo: "<b@x>",
        references: ["<a@x>", "<b@x>"],
        subject: "Re: Plan",
        serverThreadId: null,
      }),
    );
  });

  it("gives a draft its own id as the draft reference, so saving it again replaces that copy", () => {
    const draft = headerToEmail(item({}, { flags: new Set(["\\Draft"]) }), "Drafts", "acct-1");
    expect(draft.providerDraftRef).toBe(makeEmailId("Drafts", 42));
    expect(headerToEmail(item({}), "INBOX", "acct-1").providerDraftRef).toBeNull();
  });

  it("reads address lists as RFC 5322 lists: quoted commas, groups, encoded names", () => {
    const email = headerToEmail(
      item({
        from: '"Doe, Jane" <jane@example.org>',
        to: 'team: a@example.org, "B, Bee" <b@example.org>;, c@example.org',
        cc: "=?utf-8?q?J=C3=B6rg?= <j@example.org>",
        bcc: "undisclosed-recipients:;",
        "reply-to": "MAILER-DAEMON",
      }),
      "INBOX",
      "acct",
    );
    expect(email.from).toEqual({ email: "jane@example.org", name: "Doe, Jane" });
    expect(email.to).toEqual([
      { email: "a@example.org" },
      { email: "b@example.org", name: "B, Bee" },
      { email: "c@example.org" },
    ]);
    expect(email.cc).toEqual([{ email: "j@example.org", name: "Jörg" }]);
    expect(email.bcc).toEqual([]);
    expect(email.replyTo).toEqual([{ email: "MAILER-DAEMON" }]);
  });

  // Header values arrive as one character per byte, as the socket gives them.
  const raw = toUtf8BinaryString;
  it.each([
    ["raw UTF-8 in the subject", { subject: raw("Grüße aus Köln") }, { subject: "Grüße aus Köln" }],
    [
      "raw UTF-8 in a sender's name",
      { from: raw("Jürgen Müller <j@example.org>") },
      { from: { email: "j@example.org", name: "Jürgen Müller" } },
    ],
    [
      "raw UTF-8 in a recipient's quoted name and address",
      { to: raw('"株式会社, 田中" <tanaka@例え.jp>') },
      { to: [{ email: "tanaka@例え.jp", name: "株式会社, 田中" }] },
    ],
    ["Latin-1 bytes that are not UTF-8, kept", { subject: "caf\u00e9" }, { subject: "caf\u00e9" }],
    [
      "the null sender with a name",
      { from: "Mail Delivery System <>" },
      { from: { email: "", name: "Mail Delivery System" } },
    ],
    [
      "the null sender with a quoted, encoded name",
      { from: '"=?utf-8?q?Z=C3=BCrich_Notices?=" < >' },
      { from: { email: "", name: "Zürich Notices" } },
    ],
    ["the bare null sender", { from: "<>" }, { from: { email: "" } }],
  ])("reads %s", (_case, headers, expected) => {
    expect(headerToEmail(item(headers), "INBOX", "a")).toMatchObject(expected);
  });

  it("keeps the header map readable, raw UTF-8 decoded", () => {
    expect(headerToEmail(item({ subject: raw("Grüße") }), "INBOX", "a").headers.subject).toBe("Grüße");
  });

  it("gives an empty sender when there is no From", () => {
    expect(headerToEmail(item({}), "INBOX", "a").from).toEqual({ email: "" });
  });

  it("decodes encoded subjects and keeps a subject of an unknown character set readable", () => {
    expect(headerToEmail(item({ subject: "=?iso-8859-1?q?caf=E9?= time" }), "INBOX", "a").subject).toBe(
      "café time",
    );
    expect(() => headerToEmail(item({ subject: "=?x-klingon?q?Qapla?=" }), "INBOX", "a")).not.toThrow();
  });

  it("takes INTERNALDATE for arrival and the Date header for sending, each falling back to the other", () => {
    const internal = " 5-Mar-2024 08:00:00 +0100";
    const noDate = headerToEmail(item({}, { internalDate: internal }), "INBOX", "a");
    expect(noDate.receivedAt.toISOString()).toBe("2024-03-05T07:00:00.000Z");
    expect(noDate.sentAt.toISOString()).toBe("2024-03-05T07:00:00.000Z");
    const both = headerToEmail(
      item({ date: "Mon, 4 Mar 2024 23:30:00 -0500" }, { internalDate: internal }),
      "INBOX",
      "a",
    );
    expect(both.sentAt.toISOString()).toBe("2024-03-05T04:30:00.000Z");
    expect(both.receivedAt.toISOString()).toBe("2024-03-05T07:00:00.000Z");
    const headerOnly = headerToEmail(item({ date: "Mon, 4 Mar 2024 23:30:00 -0500" }), "INBOX", "a");
    expect(headerOnly.receivedAt.toISOString()).toBe("2024-03-05T04:30:00.000Z");
  });

  it.each([
    "5-Mar-2024 08:00:00",
    "05-Mrz-2024 08:00:00 +0100",
    "2024-03-05T08:00:00Z",
    "5-Mar-24 08:00:00 +0100",
  ])("counts the malformed INTERNALDATE %j as absent", (text) => {
    expect(parseInternalDate(text)).toBeNull();
  });
});
