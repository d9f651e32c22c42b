import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { EmailAdapter } from "@corvanta/core/adapters/emailAdapter";
import type { Attachment } from "@corvanta/core/models/attachment";
import type { BlobStore } from "@corvanta/core/sync/blobs/blobStore";

import { type AttachmentSources, forgetHotAttachmentBlobs, loadAttachmentContent } from "./attachmentBytes";

const PHOTO: Attachment = {
  id: "part-2",
  filename: "photo.png",
  contentType: "image/png",
  size: 4,
  inline: false,
  contentId: null,
};
const BYTES = new Uint8Array([0x89, 0x50, 0x4e, 0x47]);
const CONTEXT = { accountId: "a1", emailId: "m1" };

function sources() {
  const put = vi.fn(async () => ({ sha: "s".repeat(64), size: BYTES.length }));
  const setBlobRef = vi.fn(async () => undefined);
  const value = {
    blobs: { put } as unknown as BlobStore,
    db: { attachments: { listForEmail: async () => [], setBlobRef } },
    adapter: { downloadBlob: async () => BYTES } as unknown as EmailAdapter,
  } as unknown as AttachmentSources;
  return { value, put, setBlobRef };
}

describe("loadAttachmentContent", () => {
  beforeEach(() => {
    forgetHotAttachmentBlobs();
    vi.useFakeTimers();
  });
  afterEach(() => vi.useRealTimers());

  it("answers a download at once and stores it only once its preview has had time to show", async () => {
    const { value, put, setBlobRef } = sources();
    const content = await loadAttachmentContent(PHOTO, CONTEXT, value);
    expect(content).toEqual({ bytes: BYTES, fileUri: null });

    await vi.advanceTimersByTimeAsync(900);
    expect(put).not.toHaveBeenCalled();
    // Meanwhile a second ask is served the same bytes, with no second download.
    expect((await loadAttachmentContent(PHOTO, CONTEXT, value)).bytes).toBe(BYTES);

    await vi.advanceTimersByTimeAsync(3_000);
    expect(put).toHaveBeenCalledTimes(1);
    expect(setBlobRef).toHaveBeenCalledWith("a1", "m1", "part-2", "s".repeat(64));
  });
});
