// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";

import type { Attachment } from "@corvanta/core/models/attachment";
import type { Email } from "@corvanta/core/models/email";
import {
  cacheInlineDataUrl,
  clearInlineDataUrlCache,
  inlineDataUrlKey,
} from "@corvanta/core/rendering/inlineDataUrlCache";
import { TRANSPARENT_PNG_DATA_URL } from "@corvanta/core/rendering/placeholders";

import { buildEditDraftCompose, openDraftForEditing, type EditableDraft } from "./editDraft";
import { resolveCidImagesForReply } from "./resolveCidImagesForReply";

const part = (id: string, contentId: string): Attachment => ({
  id,
  filename: `${id}.png`,
  contentType: "image/png",
  size: 3,
  inline: true,
  contentId,
});

describe("resolveCidImagesForReply", () => {
  afterEach(() => clearInlineDataUrlCache());
  const message = {
    id: "m1",
    accountId: "acc",
    bodyHtml: '<img src="cid:a@x"><img src=\'cid:b@x\'><img src="cid:c@x"><img src="cid:gone">',
    attachments: [part("1", "<a@x>"), part("2", "<b@x>"), part("3", "<c@x>")],
  };

  it("takes each image from the session cache, then the blob store, then the adapter; the rest stay transparent", async () => {
    cacheInlineDataUrl(inlineDataUrlKey("acc", "m1", "1"), "data:image/png;base64,Y2FjaGU=");
    const downloadBlob = vi.fn(async () => new Uint8Array([1, 2, 3]));
    const readBlob = vi.fn(async (sha: string) => (sha === "sha-2" ? new Uint8Array([9]) : null));
    const resolved = await resolveCidImagesForReply(message, {
      adapter: { downloadBlob },
      selectedContent: { accountId: "acc", messageId: "m1", rows: [{ id: "2", blobRef: "sha-2" }] },
      readBlob,
    });
    expect(resolved.bodyHtml).toBe(
      "<img src=\"data:image/png;base64,Y2FjaGU=\"><img src='data:image/png;base64,CQ=='>" +
        `<img src="data:image/png;base64,AQID"><img src="${TRANSPARENT_PNG_DATA_URL}">`,
    );
    expect(downloadBlob).toHaveBeenCalledTimes(1);
    expect(downloadBlob).toHaveBeenCalledWith("3", "image/png", "3.png");
  });

  it("ignores the selected content of another message and fails over to the placeholder without an adapter", async () => {
    const readBlob = vi.fn(async () => new Uint8Array([9]));
    const resolved = await resolveCidImagesForReply(message, {
      selectedContent: { accountId: "acc", messageId: "other", rows: [{ id: "2", blobRef: "sha-2" }] },
      readBlob,
    });
    expect(readBlob).not.toHaveBeenCalled();
    expect(resolved.bodyHtml.match(/iVBORw0KGgo/g)).toHaveLength(4);
  });

  it("leaves a body without quoted inline images as it is", async () => {
    const plain = { ...message, bodyHtml: "<p>cid:a@x</p><img src=cid:a@x>" };
    expect(await resolveCidImagesForReply(plain, {})).toBe(plain);
  });
});

function draft(patch: Partial<EditableDraft> = {}): EditableDraft {
  return {
    accountId: "acc",
    to: [{ email: "bob@x.test", name: "Bob" }],
    cc: [],
    bcc: [{ email: "b@x.test" }],
    subject: "Plan",
    bodyHtml: "<p>Draft</p>",
    bodyText: "Draft",
    providerDraftRef: "Drafts:7",
    messageId: "<d@x>",
    inReplyTo: "<m1@x>",
    references: ["<m0@x>", "<m1@x>"],
    ...patch,
  };
}

describe("buildEditDraftCompose", () => {
  it("reopens the draft on its account so the next save replaces the saved copy", () => {
    expect(buildEditDraftCompose(draft())).toEqual({
      to: "Bob <bob@x.test>",
      cc: "",
      bcc: "b@x.test",
      subject: "Plan",
      bodyHtml: "<p>Draft</p>",
      bodyText: "Draft",
      fromAccountId: "acc",
      lockedToAccount: true,
      providerDraftId: "Drafts:7",
      protonDraftId: "Drafts:7",
      inReplyTo: "<m1@x>",
      references: ["<m0@x>", "<m1@x>"],
    });
  });

  it.each<[string, Partial<EditableDraft>, string, string]>([
    ["text only", { bodyHtml: "", bodyText: "a < b\nc" }, "a &lt; b<br>c", "a < b\nc"],
    ["HTML only", { bodyHtml: "<p>One</p><p>Two</p>", bodyText: "" }, "<p>One</p><p>Two</p>", "One\n\nTwo"],
    ["nothing", { bodyHtml: "", bodyText: "" }, "", ""],
    [
      "HTML with a handler and a remote image",
      { bodyHtml: '<p onclick="x()">Hi</p><img src="https://x.test/a.png">' },
      '<p>Hi</p><img src="data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7" data-original-src="https://x.test/a.png">',
      "Draft",
    ],
  ])("body from %s", (_name, patch, html, text) => {
    const result = buildEditDraftCompose(draft(patch));
    expect(result.bodyHtml).toBe(html);
    expect(result.bodyText).toBe(text);
  });

  it("has null draft ids and no thread headers when the draft had none", () => {
    const result = buildEditDraftCompose(draft({ providerDraftRef: null, inReplyTo: null, references: [] }));
    expect(result).toMatchObject({ providerDraftId: null, protonDraftId: null });
    expect(result).not.toHaveProperty("inReplyTo");
    expect(result).not.toHaveProperty("references");
  });
});

describe("openDraftForEditing", () => {
  const stored = { ...draft(), id: "d1", bodyHtml: "", bodyText: "" } as unknown as Email;

  it("hydrates, resolves inline images and opens compose without a signature", async () => {
    const openCompose = vi.fn();
    await openDraftForEditing(stored, {
      adapter: null,
      hydrate: async (message) => ({ ...message, bodyHtml: '<img src="cid:a">' }),
      resolveInlineImages: async (message) => ({
        ...message,
        bodyHtml: message.bodyHtml.replace("cid:a", "data:image/png;base64,AA=="),
      }),
      openCompose,
    });
    expect(openCompose).toHaveBeenCalledWith(
      expect.objectContaining({
        bodyHtml: '<img src="data:image/png;base64,AA==">',
        providerDraftId: "Drafts:7",
      }),
      { applySignature: false },
    );
  });

  it("throws when hydration fails, so the caller can report it", async () => {
    const openCompose = vi.fn();
    await expect(
      openDraftForEditing(stored, {
        adapter: null,
        hydrate: () => Promise.reject(new Error("store closed")),
        resolveInlineImages: async (message) => message,
        openCompose,
      }),
    ).rejects.toThrow("store closed");
    expect(openCompose).not.toHaveBeenCalled();
  });
});
