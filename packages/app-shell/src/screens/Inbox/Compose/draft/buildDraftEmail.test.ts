import { afterEach, describe, expect, it, vi } from "vitest";

import { bytesToBase64 } from "@corvanta/core/utils/base64";

import { buildDraftEmail, buildDraftEmailFromComposeDraft } from "./buildDraftEmail";
import { composeDraftHasContent, emptyComposeDraft, type ComposeDraftAttachment } from "./composeDraft";
import { registerComposeFileReader } from "./readUriAsBytes";

const base = {
  accountId: "a",
  to: "x@example.org",
  cc: "",
  bcc: "",
  subject: "S",
  bodyText: "t",
  bodyHtml: "<p>t</p>",
};
const bytes = new Uint8Array([1, 2, 3]);
const attachment = (source: Partial<ComposeDraftAttachment>): ComposeDraftAttachment => ({
  id: "att-1",
  name: "r.pdf",
  size: 3,
  contentType: "application/pdf",
  ...source,
});

afterEach(() => {
  registerComposeFileReader(null);
  vi.restoreAllMocks();
});

describe("buildDraftEmail", () => {
  it("parses recipient text as an address list", async () => {
    const draft = await buildDraftEmail({ ...base, to: '"Doe, J" <j@x.test>, , k@x.test', attachments: [] });
    expect(draft.to).toEqual([{ email: "j@x.test", name: "Doe, J" }, { email: "k@x.test" }]);
  });

  it("reads each attachment source", async () => {
    const paths: string[] = [];
    registerComposeFileReader((path) => {
      paths.push(path);
      return Promise.resolve(bytesToBase64(bytes));
    });
    const downloadBlob = vi.fn().mockResolvedValue(bytes);
    const draft = await buildDraftEmail({
      ...base,
      adapter: { downloadBlob },
      attachments: [
        attachment({ id: "own", data: bytes, inline: true, contentId: "sig" }),
        attachment({ id: "file", uri: "file:///tmp/My%20Report.pdf" }),
        attachment({ id: "blob", providerBlobId: "B1" }),
      ],
    });
    expect(paths).toEqual(["/tmp/My Report.pdf"]);
    expect(downloadBlob).toHaveBeenCalledWith("B1", "application/pdf", "r.pdf");
    expect(
      draft.attachments.map((a) => [a.id, a.filename, a.inline, a.contentId, [...(a.data ?? [])]]),
    ).toEqual([
      ["own", "r.pdf", true, "sig", [1, 2, 3]],
      ["file", "r.pdf", false, null, [1, 2, 3]],
      ["blob", "r.pdf", false, null, [1, 2, 3]],
    ]);
  });

  it.each([
    [
      "a forwarded file without an adapter",
      attachment({ providerBlobId: "B1" }),
      'Attachment "r.pdf" has neither a local URI nor a provider blob id',
    ],
    ["a file that cannot be read", attachment({ uri: "/gone.pdf" }), "ENOENT"],
  ])("rejects %s", async (_name, item, message) => {
    registerComposeFileReader(() => Promise.reject(new Error("ENOENT")));
    await expect(buildDraftEmail({ ...base, attachments: [item] })).rejects.toThrow(message);
  });

  it("marks an empty secure-send password as intended, logging whether one is set and never its length", async () => {
    const info = vi.spyOn(console, "info").mockImplementation(() => undefined);
    const empty = await buildDraftEmail({ ...base, attachments: [], secureSend: { password: "" } });
    expect(empty.secureSendIntended).toBe(true);
    expect(empty.secureSend).toBeUndefined();
    const set = await buildDraftEmail({
      ...base,
      attachments: [],
      secureSend: { password: "s3cret-pass", hint: "h" },
    });
    expect(set.secureSend).toEqual({ password: "s3cret-pass", hint: "h" });
    const lines = info.mock.calls.map((call) => String(call[0]));
    expect(lines[1]).toBe("[secure-send] buildDraftEmail intent=on built=true passwordSet=true hasHint=true");
    expect(lines.join("\n")).not.toMatch(/s3cret|pwLen|11/);
  });

  it("sets tracking from the override, else the account default, and Proton expiry only when chosen", async () => {
    const fromDefault = await buildDraftEmail({
      ...base,
      attachments: [],
      accountDefaultTrackingEnabled: false,
    });
    expect(fromDefault.trackingOverride).toBe(false);
    const draft = await buildDraftEmailFromComposeDraft({
      accountId: "a",
      draft: {
        ...emptyComposeDraft(),
        to: "x@example.org",
        trackingOverride: true,
        expirationPreset: "none",
      },
    });
    expect(draft).toMatchObject({ trackingOverride: true });
    expect(draft).not.toHaveProperty("protonOptions");
  });
});

describe("composeDraftHasContent", () => {
  it.each([
    [{}, false],
    [{ subject: "  " }, false],
    [{ bcc: "x@example.org" }, true],
    [{ bodyHtml: "<p>x</p>" }, true],
    [{ attachments: [attachment({ data: bytes })] }, true],
  ])("%j gives %s", (fields, expected) => {
    expect(composeDraftHasContent({ ...emptyComposeDraft(), ...fields })).toBe(expected);
  });
});
