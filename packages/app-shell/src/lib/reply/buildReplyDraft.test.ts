// @vitest-environment jsdom
import { describe, expect, it } from "vitest";

import type { Address } from "@corvanta/core/models/address";
import type { Attachment } from "@corvanta/core/models/attachment";

import {
  buildReplyDraft,
  forwardedAttachments,
  replyRecipients,
  replyReferences,
  replySubject,
  resolveReceivingIdentityId,
  type ReplyMode,
  type ReplySource,
} from "./buildReplyDraft";
import { numericDate } from "./quoteOriginal";

const ME = "me@x.test";
const a = (email: string, name?: string): Address => (name ? { email, name } : { email });

function message(patch: Partial<ReplySource> = {}): ReplySource {
  return {
    id: "m1",
    accountId: "acc",
    messageId: "<m1@x.test>",
    references: [],
    from: a("bob@x.test", "Bob"),
    to: [a(ME)],
    cc: [],
    bcc: [],
    replyTo: [],
    subject: "Plan",
    sentAt: new Date(2026, 2, 4, 10, 30),
    receivedAt: new Date(2026, 2, 4, 10, 31),
    bodyHtml: "",
    bodyText: "Hello",
    preview: "Hello",
    attachments: [],
    ...patch,
  };
}

describe("replySubject", () => {
  it.each<[string, ReplyMode, string]>([
    ["Plan", "reply", "Re: Plan"],
    ["  Plan  ", "replyAll", "Re: Plan"],
    ["RE: Plan", "reply", "RE: Plan"],
    ["re:Plan", "reply", "re:Plan"],
    ["RE: Plan", "forward", "Fwd: RE: Plan"],
    ["Fwd: RE: Plan", "forward", "Fwd: RE: Plan"],
    ["FWD: x", "forward", "FWD: x"],
    ["Fwd: Plan", "reply", "Re: Fwd: Plan"],
    ["", "reply", "Re:"],
    ["   ", "forward", "Fwd:"],
  ])("%j as %s gives %j", (subject, mode, expected) => {
    expect(replySubject(subject, mode)).toBe(expected);
  });
});

describe("replyRecipients", () => {
  const emails = (list: Address[]) => list.map((entry) => entry.email);
  it.each<[string, Partial<ReplySource>, "reply" | "replyAll", string, string[], string[]]>([
    [
      "reply to another's message goes to the sender only",
      { to: [a(ME), a("carol@x.test")], cc: [a("dan@x.test")] },
      "reply",
      ME,
      ["bob@x.test"],
      [],
    ],
    [
      "reply all copies everyone else, without self, sender or repeats",
      {
        to: [a("ME@X.TEST"), a("carol@x.test"), a("Bob@x.test")],
        cc: [a("carol@x.test"), a("dan@x.test"), a(ME)],
      },
      "replyAll",
      ME,
      ["bob@x.test"],
      ["carol@x.test", "dan@x.test"],
    ],
    [
      "a follow-up to one's own message to two people with self in Cc",
      { from: a(ME), to: [a("carol@x.test"), a("dan@x.test")], cc: [a(ME), a("erin@x.test")] },
      "replyAll",
      ME,
      ["carol@x.test", "dan@x.test"],
      ["erin@x.test"],
    ],
    [
      "a message from self to only self falls back to the original To",
      { from: a("Me@X.test"), to: [a(ME)] },
      "replyAll",
      ME,
      [ME],
      [],
    ],
    [
      "a follow-up drops repeats in To and Cc entries already in To",
      { from: a(ME), to: [a("carol@x.test"), a("Carol@x.test")], cc: [a("carol@x.test")] },
      "replyAll",
      ME,
      ["carol@x.test"],
      [],
    ],
    [
      "an empty own address matches nobody",
      { to: [a("carol@x.test")], cc: [a("")] },
      "replyAll",
      "",
      ["bob@x.test"],
      ["carol@x.test"],
    ],
    [
      "a Reply-To the sender names is where the answer goes",
      { replyTo: [a("list@x.test")], to: [a(ME), a("carol@x.test")] },
      "replyAll",
      ME,
      ["list@x.test"],
      ["carol@x.test"],
    ],
  ])("%s", (_name, patch, mode, own, to, cc) => {
    const result = replyRecipients(message(patch), mode, own);
    expect(emails(result.to)).toEqual(to);
    expect(emails(result.cc)).toEqual(cc);
  });
});

describe("replyReferences", () => {
  it.each<[string[], string, string[]]>([
    [[], "<m1@x.test>", ["<m1@x.test>"]],
    [["<a@x>", "<b@x>"], "<m1@x.test>", ["<a@x>", "<b@x>", "<m1@x.test>"]],
    [["<a@x>", "<m1@x.test>"], "<m1@x.test>", ["<a@x>", "<m1@x.test>"]],
    [["<a@x>"], "", ["<a@x>"]],
  ])("%j then %j", (references, messageId, expected) => {
    expect(replyReferences({ references, messageId })).toEqual(expected);
  });
});

describe("forwarded attachments", () => {
  const file = (id: string, patch: Partial<Attachment> = {}): Attachment => ({
    id,
    filename: `${id}.pdf`,
    contentType: "application/pdf",
    size: 10,
    inline: false,
    contentId: null,
    ...patch,
  });

  it("keeps every non-inline attachment, to be fetched by its provider id, and none of the inline ones", () => {
    const attachments = [
      file("2"),
      file("3", { inline: true, contentId: "<logo>" }),
      file("4", { filename: "" }),
    ];
    expect(forwardedAttachments({ attachments })).toEqual([
      { id: "fwd-2", name: "2.pdf", size: 10, contentType: "application/pdf", providerBlobId: "2" },
      { id: "fwd-4", name: "attachment", size: 10, contentType: "application/pdf", providerBlobId: "4" },
    ]);
  });

  it("a forward carries them with no recipients; a reply carries none", () => {
    const source = message({ attachments: [file("2")], cc: [a("carol@x.test")] });
    const forward = buildReplyDraft(source, "forward", ME);
    expect(forward).toMatchObject({ to: "", cc: "", subject: "Fwd: Plan", replyAction: "forward" });
    expect(forward.attachments).toHaveLength(1);
    expect(forward.archiveSource).toEqual({ emailId: "m1", kind: "forward" });
    expect(buildReplyDraft(source, "replyAll", ME).attachments).toBeUndefined();
  });
});

describe("resolveReceivingIdentityId", () => {
  const identities = [
    { id: "acc:primary", email: "me@x.test" },
    { id: "work", email: "Work@X.test" },
    { id: "me", email: "me@x.test" },
  ];
  it.each<[string, Partial<ReplySource>, string | null]>([
    ["the placeholder is skipped for the real identity with its address", { to: [a(ME)] }, "me"],
    ["addresses compare without case, Cc counts", { to: [a("x@y")], cc: [a("work@x.test")] }, "work"],
    ["Bcc counts", { to: [], bcc: [a("WORK@x.test")] }, "work"],
    ["nobody of the account received it", { to: [a("other@x.test")] }, null],
  ])("%s", (_name, patch, expected) => {
    expect(resolveReceivingIdentityId(message(patch), identities, "acc")).toBe(expected);
  });
});

describe("buildReplyDraft", () => {
  it("threads the reply under the message and locks it to the message's account", () => {
    const draft = buildReplyDraft(message({ references: ["<r0@x>"] }), "reply", ME);
    expect(draft).toMatchObject({
      fromAccountId: "acc",
      lockedToAccount: true,
      to: "Bob <bob@x.test>",
      cc: "",
      subject: "Re: Plan",
      inReplyTo: "<m1@x.test>",
      references: ["<r0@x>", "<m1@x.test>"],
      replyAction: "reply",
      archiveSource: { emailId: "m1", kind: "reply" },
    });
  });

  it("sets no In-Reply-To for a message without a Message-ID", () => {
    expect(buildReplyDraft(message({ messageId: "" }), "reply", ME).inReplyTo).toBeUndefined();
  });
});

describe("the quote", () => {
  const date = numericDate(new Date(2026, 2, 4));
  const attribution = `On ${date}, Bob &lt;bob@x.test&gt; wrote:`;
  const quote = (patch: Partial<ReplySource>, remoteContentAllowed = false) =>
    buildReplyDraft(message(patch), "reply", ME, { remoteContentAllowed });

  it("opens with the typing line, the spacer and the attribution, then cites the body", () => {
    const { bodyHtml } = quote({ bodyHtml: "<p>Hi <b>there</b></p>" });
    expect(bodyHtml).toBe(
      '<p><br></p><p class="corvanta-quote-spacer"><br></p>' +
        `<p class="corvanta-attribution">${attribution}</p>` +
        '<blockquote type="cite"><p>Hi <b>there</b></p></blockquote>',
    );
  });

  it("dates the attribution by the received time when the sent time is not a date", () => {
    const { bodyText } = quote({ sentAt: new Date(Number.NaN), receivedAt: new Date(2025, 0, 2) });
    expect(bodyText).toContain(`On ${numericDate(new Date(2025, 0, 2))}, Bob <bob@x.test> wrote:`);
  });

  it("quotes CR-only text line by line, in both bodies", () => {
    const { bodyHtml, bodyText } = quote({ bodyText: "one\rtwo & <three>\r\nfour" });
    expect(bodyText).toBe(`\n\nOn ${date}, Bob <bob@x.test> wrote:\n> one\n> two & <three>\n> four\n`);
    expect(bodyHtml).toContain('<blockquote type="cite">one<br>two &amp; &lt;three&gt;<br>four</blockquote>');
  });

  it("cites only the body of a full document, without its head, style or conditional comments", () => {
    const html =
      '<?xml version="1.0"?><!DOCTYPE html><html><head><style>p{color:red}</style><title>T</title></head>' +
      '<body class="x"><!--[if mso]><p>mso</p><![endif]--><p contenteditable="true">Body</p>' +
      '<link rel="stylesheet" href="https://x.test/a.css"><meta charset="utf-8"></body></html>';
    const { bodyHtml, bodyText } = quote({ bodyHtml: html, bodyText: "" });
    expect(bodyHtml).toContain('<blockquote type="cite"><p>Body</p></blockquote>');
    for (const gone of [
      "color:red",
      "<title",
      "mso",
      "contenteditable",
      "<link",
      "<meta",
      "<body",
      "<html",
    ]) {
      expect(bodyHtml).not.toContain(gone);
    }
    expect(bodyText).toContain("> Body");
    expect(bodyText).not.toContain("color:red");
  });

  it.each([
    ['<img src="cid:logo@x" alt="Logo &amp; Co">', "[image: Logo &amp; Co]"],
    ["<img alt='' src='cid:logo@x'>", "[image]"],
    ['<img src="cid:a"><img src="cid:b" alt="<b>">', "[image]</span><span"],
  ])("leaves an unresolved inline image %s as its label", (html, label) => {
    const { bodyHtml } = quote({ bodyHtml: html });
    expect(bodyHtml).toContain(label);
    expect(bodyHtml).not.toContain("cid:");
    expect(bodyHtml).toContain("font-style:italic");
  });

  it("lets no script, handler, javascript: link, form or frame of the original through", () => {
    const html =
      '<p onclick="steal()">Hi</p><script>steal()</script><img src="x" onerror="steal()">' +
      '<a href="javascript:steal()">link</a><form action="https://x.test"><input name="p"></form>' +
      '<iframe src="https://x.test/frame"></iframe><svg><script>steal()</script></svg>';
    const { bodyHtml } = quote({ bodyHtml: html });
    expect(bodyHtml).not.toMatch(/steal|onerror|onclick|javascript:|<form|<input|<iframe|<script/i);
    expect(bodyHtml).toContain("Hi");
  });

  it("holds remote images back while the message's remote content is blocked", () => {
    const html =
      '<img src="https://track.x.test/p.gif" srcset="https://x.test/a.png 2x">' +
      '<div style="background-image: url(https://x.test/bg.png)">bg</div>';
    const { bodyHtml } = quote({ bodyHtml: html });
    expect(bodyHtml).toContain('data-original-src="https://track.x.test/p.gif"');
    expect(bodyHtml).not.toMatch(/\ssrc="https:|srcset|url\(/);
  });

  it("keeps remote images when the message's remote content is allowed", () => {
    const { bodyHtml } = quote({ bodyHtml: '<img src="https://x.test/a.png">' }, true);
    expect(bodyHtml).toContain('src="https://x.test/a.png"');
    expect(bodyHtml).not.toContain("data-original-src");
  });

  it("quotes the HTML as text when there is no text body, and the preview when there is nothing else", () => {
    const fromHtml = quote({
      bodyText: "",
      bodyHtml: "<p>One&nbsp;&amp;</p><p>Two<br>Three</p><p></p><p></p>",
    });
    expect((fromHtml.bodyText ?? "").endsWith("> One &\n> \n> Two\n> Three\n")).toBe(true);
    const fromPreview = quote({ bodyText: "", bodyHtml: "", preview: "Just a preview" });
    expect(fromPreview.bodyText).toContain("> Just a preview");
    expect(fromPreview.bodyHtml).toContain('<blockquote type="cite">Just a preview</blockquote>');
    const empty = quote({ bodyText: "", bodyHtml: "", preview: "" });
    expect((empty.bodyHtml ?? "").endsWith('<blockquote type="cite"></blockquote>')).toBe(true);
  });
});
