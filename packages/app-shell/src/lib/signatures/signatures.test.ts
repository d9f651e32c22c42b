import { describe, expect, it } from "vitest";

import type { StoredIdentity } from "@corvanta/core/models/storedAccount";

import { outgoingBodyHtml, restoreHeldBackImages } from "../reply/outgoingBody";
import { applySignatureToHtml, signatureInsertionPoint } from "./applySignatureToHtml";
import { sanitizeOutgoingSignatureHtml } from "./outgoingSignatureHtml";
import {
  resolveAccountSignature,
  resolveSignatureForCompose,
  type SignatureAccount,
} from "./resolveSignature";
import {
  hasManagedSignatureBlock,
  managedSignatureBlock,
  removeManagedSignatureBlocks,
  stripSignatureEntityMarker,
} from "./signatureBlock";
import { removeSignatureInlineAttachments, signatureAssetsToComposeAttachments } from "./signatureAssets";
import type { SignatureDefinition } from "./signatureModel";
import { signatureHtmlToText } from "./signatureText";

const work: SignatureDefinition = { id: "sig-work", name: "Work", html: "<p>Ada, Work</p>" };
const home: SignatureDefinition = { id: "sig-home", name: "Home", html: "<p>Ada at home</p>" };

const identity = (id: string, patch: Partial<StoredIdentity> = {}): StoredIdentity => ({
  id,
  accountId: "acc",
  email: `${id}@x.test`,
  displayName: id,
  isPrimary: false,
  ...patch,
});

describe("resolveSignatureForCompose", () => {
  const config = (defaults?: object) => ({ signatures: [work, home], ...(defaults ? { defaults } : {}) });
  it.each<[string, object | undefined, string | null, "newMessage" | "replyForward", string | null]>([
    ["no choice anywhere gives the first", undefined, null, "newMessage", "sig-work"],
    [
      "the account-wide choice for the context",
      { replyForward: "sig-home" },
      null,
      "replyForward",
      "sig-home",
    ],
    [
      "the identity's own choice wins",
      { newMessage: "sig-work", identities: { i2: { newMessage: "sig-home" } } },
      "i2",
      "newMessage",
      "sig-home",
    ],
    [
      "an identity without a choice for the context inherits",
      { newMessage: "sig-home", identities: { i2: { replyForward: "none" } } },
      "i2",
      "newMessage",
      "sig-home",
    ],
    ['"none" gives none', { newMessage: "none" }, null, "newMessage", null],
    [
      "a stored null reads as none",
      { identities: { i2: { replyForward: null } } },
      "i2",
      "replyForward",
      null,
    ],
    ["an id that does not exist gives none", { newMessage: "sig-gone" }, null, "newMessage", null],
  ])("%s", (_name, defaults, identityId, context, expected) => {
    expect(resolveSignatureForCompose({ config: config(defaults), identityId, context })?.id ?? null).toBe(
      expected,
    );
  });

  it("gives none without a config or signatures", () => {
    expect(
      resolveSignatureForCompose({ config: undefined, identityId: null, context: "newMessage" }),
    ).toBeNull();
    expect(
      resolveSignatureForCompose({ config: { signatures: [] }, identityId: null, context: "newMessage" }),
    ).toBeNull();
  });
});

describe("resolveAccountSignature", () => {
  const account = (patch: Partial<SignatureAccount> = {}): SignatureAccount => ({
    id: "acc",
    identities: [identity("i1", { isPrimary: true, signature: "Primary text" }), identity("i2")],
    ...patch,
  });
  const resolve = (
    acc: SignatureAccount,
    identityId: string | null,
    context: "newMessage" | "replyForward",
  ) =>
    resolveAccountSignature({
      accounts: [acc],
      fallbackAccount: null,
      accountId: "acc",
      identityId,
      context,
    });

  it("falls back to the legacy text, escaped, with the separator line", () => {
    const legacy = resolve(
      account({ identities: [identity("i2", { signature: " Ada <CEO>\nCorvanta " })] }),
      "i2",
      "newMessage",
    );
    expect(legacy).toEqual({
      id: "legacy-acc-i2",
      name: "Legacy signature",
      html: "<p>--&nbsp;</p><p>Ada &lt;CEO&gt;<br>Corvanta</p>",
      text: "-- \nAda <CEO>\nCorvanta",
    });
  });

  it.each<[string, Partial<SignatureAccount>, string | null, string | null]>([
    [
      "the chosen identity's text first",
      {
        identities: [
          identity("i1", { isPrimary: true, signature: "P" }),
          identity("i2", { signature: "Two" }),
        ],
      },
      "i2",
      "Two",
    ],
    ["else the primary identity's", {}, "i2", "Primary text"],
    [
      "else the first identity that has one",
      { identities: [identity("i1"), identity("i3", { signature: "Three" })] },
      null,
      "Three",
    ],
    ["else the account's own", { identities: [], signature: "Account text" }, null, "Account text"],
    ["nothing anywhere gives none", { identities: [] }, null, null],
  ])("legacy text: %s", (_name, patch, identityId, text) => {
    const found = resolve(account(patch), identityId, "newMessage");
    expect(found?.text?.replace("-- \n", "") ?? null).toBe(text);
  });

  it('an identity\'s "none" for replies stops even the legacy text for replies, not for new messages', () => {
    const acc = account({
      signatureConfig: { signatures: [], defaults: { identities: { i1: { replyForward: "none" } } } },
    });
    expect(resolve(acc, "i1", "replyForward")).toBeNull();
    expect(resolve(acc, "i1", "newMessage")?.id).toBe("legacy-acc-i1");
  });

  it("uses the fallback account when the draft's account is unknown, and none without either", () => {
    const fallback = account({ id: "other", signatureConfig: { signatures: [home] } });
    const args = { accounts: [], accountId: "acc", identityId: null, context: "newMessage" as const };
    expect(resolveAccountSignature({ ...args, fallbackAccount: fallback })?.id).toBe("sig-home");
    expect(resolveAccountSignature({ ...args, fallbackAccount: null })).toBeNull();
  });
});

const apply = (bodyHtml: string, signature: SignatureDefinition | null, userRemovedSignature = false) =>
  applySignatureToHtml({
    bodyHtml,
    signature,
    context: "newMessage",
    previousSignatureId: null,
    userRemovedSignature,
  });

describe("applySignatureToHtml", () => {
  const block = (s: SignatureDefinition) => managedSignatureBlock(s.id, s.html);

  it("gives a new message a typing line above the signature", () => {
    expect(apply("", work)).toEqual({
      html: `<p><br></p>${block(work)}`,
      text: "Ada, Work",
      signatureId: "sig-work",
    });
  });

  it.each([
    [
      "the spacer",
      '<p><br></p><p class="corvanta-quote-spacer"><br></p><p class="corvanta-attribution">On 1/2/2026, Bob wrote:</p><blockquote type="cite">q</blockquote>',
      "<p><br></p>",
    ],
    [
      "the attribution, before a later blockquote",
      '<p>typed</p><p class="corvanta-attribution">On x wrote:</p><blockquote>q</blockquote>',
      "<p>typed</p>",
    ],
    [
      "a blockquote before the attribution",
      '<p>typed</p><blockquote>q</blockquote><p class="corvanta-attribution">x</p>',
      "<p>typed</p>",
    ],
    [
      "another client's paragraph from On to wrote:",
      "<p>typed</p><p>On Monday, <b>Bob</b> wrote: </p><div>q</div>",
      "<p>typed</p>",
    ],
    [
      "no attribution more than 500 characters long",
      `<p>typed</p><p>On ${"x".repeat(501)} wrote:</p>`,
      `<p>typed</p><p>On ${"x".repeat(501)} wrote:</p>`,
    ],
    ["nothing: the end of the body", "<p>typed</p>", "<p>typed</p>"],
  ])("inserts at %s", (_name, body, before) => {
    expect(signatureInsertionPoint(body)).toBe(before.length);
    const { html } = apply(body, work);
    expect(html).toBe(before + block(work) + body.slice(before.length));
  });

  it("replaces a signature with nested divs whole, keeping the typed text around it", () => {
    const nested: SignatureDefinition = {
      id: "sig-n",
      name: "N",
      html: "<div><div>Old <b>one</b></div><div>tail</div></div>",
    };
    const first = apply("<p>Hello</p>", nested).html;
    const switched = apply(first, home);
    expect(switched.html).toBe(`<p>Hello</p>${block(home)}`);
    expect(switched.html).not.toMatch(/Old|tail|sig-n/);
    expect(switched.text).toBe("Hello\n\nAda at home");
  });

  it("removes every managed block, by attribute or class, and leaves an unbalanced one in place", () => {
    const two = `<p>a</p> ${block(work)} <p>b</p><div data-corvanta-signature="x"><div>y</div></div>`;
    expect(removeManagedSignatureBlocks(two)).toBe("<p>a</p><p>b</p>");
    const byClass = '<p>a</p><div class="x _EType_CorvantaSignature">s</div>';
    expect(removeManagedSignatureBlocks(byClass)).toBe("<p>a</p>");
    const open = `<p>a</p><div data-corvanta-signature="x"><div>never closed</div>`;
    expect(removeManagedSignatureBlocks(open)).toBe(open);
  });

  it("adds nothing once the user removed the signature, or for a blank one", () => {
    expect(apply("<p>typed</p>", work, true)).toEqual({
      html: "<p>typed</p>",
      text: "typed",
      signatureId: null,
    });
    expect(apply("<p>typed</p>", { id: "s", name: "", html: "<script>x</script> " }).signatureId).toBeNull();
  });

  it("takes the plain text from the signature's text field, converting markup written there", () => {
    const tagged = { ...work, text: "Ada<br>Work &amp; Co" };
    expect(apply("", tagged).text).toBe("Ada\nWork & Co");
    expect(apply("", { ...work, text: "Plain -- Ada" }).text).toBe("Plain -- Ada");
  });
});

describe("the removal latch and outgoing bodies", () => {
  it.each([
    [managedSignatureBlock("sig-a", "x"), "sig-a", true],
    ['<div data-corvanta-signature="sig-a">x</div>', "sig-a", true],
    ['<div class="_Entity _EId_sig-a">x</div>', "sig-a", true],
    ['<div class="_Entity _EId_sig-ab">x</div>', "sig-a", false],
    ['<div class="_Entity _EId_sig-a-2">x</div>', "sig-a", false],
    ["<div>x</div>", "sig-a", false],
  ])("hasManagedSignatureBlock(%s, %s) is %s", (html, id, expected) => {
    expect(hasManagedSignatureBlock(html, id)).toBe(expected);
  });

  it("strips the entity markers and delimiters, keeping the signature's content and own classes", () => {
    const html =
      '<p>Hi</p><span class="_EntityDelimiterBefore">\u200b</span>' +
      '<div class="sig _Entity _EType_CorvantaSignature _EId_sig-a _EReadonly_0" data-corvanta-signature="sig-a" style="color: red">' +
      "<p>Ada</p></div>" +
      managedSignatureBlock("sig-b", "<b>B</b>");
    expect(stripSignatureEntityMarker(html)).toBe(
      '<p>Hi</p><div class="sig" style="color: red"><p>Ada</p></div><div><b>B</b></div>',
    );
  });

  it("puts back the web sources of held-back images and never anything else", () => {
    const held =
      '<img src="data:image/gif;base64,R0lGOD" data-original-src="https://x.test/a.png?a=1&amp;b=2" alt="a">' +
      '<img data-original-src="javascript:alert(1)" src="data:image/gif;base64,R0lGOD">' +
      '<img data-original-src="https://x.test/b.png">';
    expect(restoreHeldBackImages(held)).toBe(
      '<img src="https://x.test/a.png?a=1&amp;b=2" alt="a">' +
        '<img src="data:image/gif;base64,R0lGOD">' +
        '<img src="https://x.test/b.png">',
    );
    expect(outgoingBodyHtml(`${managedSignatureBlock("s", "x")}${held}`)).not.toMatch(
      /_Entity|data-corvanta-signature|data-original-src/,
    );
  });
});

describe("sanitizeOutgoingSignatureHtml", () => {
  it.each([
    ['<img src="javascript:alert(1)" alt="x">', '<img alt="x">'],
    ['<img src="jav&#x09;ascript:alert(1)">', "<img>"],
    ['<img src="data:image/svg+xml;base64,PHN2Zz4=">', "<img>"],
    [
      '<img src="data:image/png;base64,iVBORw0=" width="120" height="abc">',
      '<img src="data:image/png;base64,iVBORw0=" width="120">',
    ],
    ['<img src="cid:logo@x">', '<img src="cid:logo@x">'],
    [
      '<a href="tel:+4930123" target="_blank" rel="opener">Call</a>',
      '<a href="tel:+4930123" target="_blank" rel="noopener noreferrer">Call</a>',
    ],
    ['<a href=" javascript:x()" onclick="x()">x</a>', "<a>x</a>"],
    ['<a href="mailto:a@x.test">m</a>', '<a href="mailto:a@x.test">m</a>'],
    [
      '<p style="color: red; background: url(https://t.test/p.gif); font-size: 12px">s</p>',
      '<p style="color: red; font-size: 12px">s</p>',
    ],
    ['<span style="width: expression(alert(1))">x</span>', "<span>x</span>"],
    ["<script>alert(1)</script><style>p{}</style><svg><g/></svg>Hi<iframe src=x></iframe>", "Hi"],
    ['<custom-tag class="k">text</custom-tag><form><input></form><br></br><hr/>', "text<br><hr>"],
    [
      '<td colspan="2" bgcolor="#fff" title="t" data-x="y">c</td>',
      '<td colspan="2" bgcolor="#fff" title="t">c</td>',
    ],
    ['<p title="a&quot;b<c">t</p>', '<p title="a&quot;b&lt;c">t</p>'],
  ])("%s", (input, expected) => {
    expect(sanitizeOutgoingSignatureHtml(input)).toBe(expected);
  });
});

describe("signatureHtmlToText", () => {
  it.each([
    ["<p>Ada</p><p>Work</p>", "Ada\nWork"],
    ["Line one<br>Line two<br/>", "Line one\nLine two"],
    ["<ul><li>one</li><li>two</li></ul>tail", "- one\n- two\n\ntail"],
    ["&lt;b&gt; &amp; &quot;q&quot; &#39;s&#39; &#65;&#x42; a&nbsp;b", "<b> & \"q\" 's' AB a b"],
    ["a \r\n  b\r\rc", "a\nb\n\nc"],
    ["<div>a</div><div></div><div></div><div></div>b", "a\n\nb"],
  ])("%j", (html, text) => {
    expect(signatureHtmlToText(html)).toBe(text);
  });
});

describe("signature images", () => {
  it("become inline attachments with their bytes, and only they are removed again", () => {
    const signature: SignatureDefinition = {
      ...work,
      assets: [
        {
          id: "a1",
          contentId: "<logo@sig>",
          filename: "logo.png",
          contentType: "image/png",
          dataBase64: "AQID",
        },
      ],
    };
    const attachments = signatureAssetsToComposeAttachments(signature);
    expect(attachments).toEqual([
      {
        id: "signature-inline-sig-work-a1",
        name: "logo.png",
        size: 3,
        contentType: "image/png",
        inline: true,
        contentId: "logo@sig",
        data: new Uint8Array([1, 2, 3]),
      },
    ]);
    const picked = {
      id: "att-1",
      name: "a.pdf",
      size: 1,
      contentType: "application/pdf",
      uri: "file:///a.pdf",
    };
    expect(removeSignatureInlineAttachments([picked, ...attachments])).toEqual([picked]);
  });
});
