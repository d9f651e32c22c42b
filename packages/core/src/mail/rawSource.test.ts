import { describe, expect, it } from "vitest";

import type { Email } from "../models/email";
import { buildRawSourceFromEmail } from "./rawSource";

const sentAt = new Date("2024-03-05T08:09:10Z");

function email(change: Partial<Email>): Email {
  return {
    id: "1",
    accountId: "a",
    mailboxIds: [],
    threadId: "t",
    messageId: "<m@example.com>",
    inReplyTo: null,
    references: [],
    from: { email: "ann@example.com", name: "Ann" },
    to: [{ email: "bob@example.com" }],
    cc: [],
    bcc: [],
    replyTo: [],
    subject: "Hi",
    preview: "",
    bodyText: "text body",
    bodyHtml: "",
    receivedAt: sentAt,
    sentAt,
    size: 0,
    isRead: false,
    isStarred: false,
    isDraft: false,
    providerDraftRef: null,
    replyLater: false,
    pinned: false,
    snoozedUntil: null,
    scheduledSendAt: null,
    attachments: [],
    attachmentCount: null,
    notability: null,
    bodyTextStripped: null,
    headers: {},
    ...change,
  };
}

describe("buildRawSourceFromEmail", () => {
  it("writes the envelope when no headers are stored", () => {
    expect(buildRawSourceFromEmail(email({}))).toBe(
      'From: "Ann" <ann@example.com>\r\nTo: bob@example.com\r\nSubject: Hi\r\n' +
        "Date: Tue, 05 Mar 2024 08:09:10 GMT\r\nMessage-Id: <m@example.com>\r\n\r\ntext body",
    );
  });

  it("writes Cc and Bcc lists joined, and the HTML body when there is one", () => {
    const raw = buildRawSourceFromEmail(
      email({
        cc: [{ email: "c@example.com", name: "C" }, { email: "d@example.com" }],
        bcc: [{ email: "e@example.com" }],
        messageId: "",
        bodyHtml: "<p>html</p>",
      }),
    );
    expect(raw).toContain('\r\nCc: "C" <c@example.com>, d@example.com\r\nBcc: e@example.com\r\n');
    expect(raw).not.toContain("Message-Id");
    expect(raw.endsWith("\r\n\r\n<p>html</p>")).toBe(true);
  });

  it("prefers the stored headers", () => {
    const raw = buildRawSourceFromEmail(email({ headers: { subject: "Stored", "x-a": "1" } }));
    expect(raw).toBe("subject: Stored\r\nx-a: 1\r\n\r\ntext body");
  });

  it.each<[string, Partial<Email>, string]>([
    ["a Message-ID carrying a header", { messageId: "<m@x>\r\nBcc: victim@example.com" }, "Bcc: victim"],
    [
      "a name carrying a header",
      { from: { email: "a@x", name: "A\r\nBcc: victim@example.com" } },
      "\nBcc: victim",
    ],
    [
      "a stored value carrying a header",
      { headers: { subject: "x\r\nBcc: victim@example.com" } },
      "\nBcc: victim",
    ],
    [
      "a stored name that is no field name",
      { headers: { "bad name\r\nbcc": "victim@example.com", subject: "x" } },
      "victim",
    ],
  ])("never lets %s start a header of its own", (_case, change, forbidden) => {
    const raw = buildRawSourceFromEmail(email(change));
    const [head = ""] = raw.split("\r\n\r\n");
    expect(head).not.toContain(forbidden);
  });

  it("quotes a name with a quote in it", () => {
    const raw = buildRawSourceFromEmail(email({ from: { email: "a@x", name: 'Ann "the" Admin' } }));
    expect(raw).toContain('From: "Ann \\"the\\" Admin" <a@x>\r\n');
  });
});
