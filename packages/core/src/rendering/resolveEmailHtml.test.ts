import { describe, expect, it, vi } from "vitest";

import { bytesToBase64, bytesToBase64Async } from "../utils/base64";
import type { Attachment } from "../models/attachment";
import { clearInlineDataUrlCache } from "./inlineDataUrlCache";
import { TRANSPARENT_GIF_DATA_URL as GIF } from "./placeholders";
import { type BodyResolutionDeps, resolveEmailHtml, ResolutionAborted } from "./resolveEmailHtml";

const GIF_BYTES = Uint8Array.from([..."GIF89a"].map((c) => c.charCodeAt(0)));
const logo: Attachment = {
  id: "p2",
  filename: "",
  contentType: "image/png",
  size: 3,
  inline: true,
  contentId: "<logo>",
};

function deps(over: Partial<BodyResolutionDeps> = {}) {
  const downloadBlob = vi.fn(async () => Uint8Array.from([1, 2, 3]));
  return {
    downloadBlob,
    remoteImageStore: {
      remoteImages: {
        getMany: vi.fn(
          async (_a: string, urls: readonly string[]) =>
            new Map(urls.filter((url) => url.includes("cached")).map((url) => [url, { blobRef: "ref-1" }])),
        ),
        touch: vi.fn(async () => undefined),
      },
      blobs: { fileUri: vi.fn(async () => "file:///cache/ref-1"), read: vi.fn(async () => GIF_BYTES) },
    },
    ...over,
  };
}

const BODY = `<html><body><img src="cid:logo"><img src="https://t.example/cached.gif"><img src="https://t.example/live.gif" onerror="x()"><script>x</script></body></html>`;

describe("resolveEmailHtml", () => {
  it("while blocked: inline parts and cached copies as data: URLs, everything else held back", async () => {
    clearInlineDataUrlCache();
    const d = deps();
    const html = await resolveEmailHtml(
      { html: BODY, attachments: [logo], accountId: "a1", remoteContentAllowed: false },
      d,
    );
    expect(html).toBe(
      `<img src="data:image/png;base64,AQID"><img src="data:image/gif;base64,${bytesToBase64(GIF_BYTES)}">` +
        `<img data-original-src="https://t.example/live.gif" src="${GIF}">`,
    );
    expect(d.remoteImageStore.blobs.fileUri).not.toHaveBeenCalled();
    expect(d.downloadBlob).toHaveBeenCalledWith("p2", "image/png", "blob");
  });

  it("once allowed: live URLs stay, a file copy may be used, the proxy signs what is not cached", async () => {
    const signUrls = vi.fn(async (urls: readonly string[]) =>
      Object.fromEntries(urls.map((u) => [u, `https://proxy/?u=${u}`])),
    );
    const html = await resolveEmailHtml(
      { html: BODY, attachments: [logo], accountId: "a1", remoteContentAllowed: true },
      deps({ imageProxy: { signUrls } }),
    );
    expect(signUrls).toHaveBeenCalledWith(["https://t.example/live.gif"]);
    expect(html).toContain('<img src="file:///cache/ref-1">');
    expect(html).toContain('<img src="https://proxy/?u=https://t.example/live.gif">');
  });

  it("lets allowed images load directly when the proxy answers null or throws", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    for (const signUrls of [
      vi.fn(async () => null),
      vi.fn(async () => Promise.reject(new Error("offline"))),
    ]) {
      const html = await resolveEmailHtml(
        {
          html: '<img src="https://t.example/live.gif">',
          attachments: [],
          accountId: "a1",
          remoteContentAllowed: true,
        },
        deps({ imageProxy: { signUrls } }),
      );
      expect(html).toBe('<img src="https://t.example/live.gif">');
    }
    expect(warn).toHaveBeenCalledWith("[diag-img-proxy] signUrls threw:", "offline");
    warn.mockRestore();
  });

  it("without an adapter holds every remote image back and fetches nothing", async () => {
    const html = await resolveEmailHtml(
      { html: BODY, attachments: [logo], accountId: "a1", remoteContentAllowed: true },
      { downloadBlob: undefined },
    );
    expect(html).toContain(`data-original-src="https://t.example/cached.gif"`);
    expect(html).not.toMatch(/script|onerror/);
  });

  it("stops at an abort", async () => {
    const controller = new AbortController();
    const d = deps();
    d.remoteImageStore.remoteImages.getMany = vi.fn(async () => {
      controller.abort();
      return new Map();
    });
    await expect(
      resolveEmailHtml(
        { html: BODY, attachments: [], accountId: "a1", remoteContentAllowed: false },
        d,
        controller.signal,
      ),
    ).rejects.toBeInstanceOf(ResolutionAborted);
  });
});

describe("bytesToBase64Async", () => {
  it("gives the same text as the synchronous encoder across its yield points", async () => {
    const bytes = Uint8Array.from({ length: 600_001 }, (_, i) => (i * 7) % 256);
    expect(await bytesToBase64Async(bytes)).toBe(Buffer.from(bytes).toString("base64"));
  });
});
