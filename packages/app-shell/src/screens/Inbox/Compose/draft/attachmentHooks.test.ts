import { afterEach, describe, expect, it, vi } from "vitest";

import {
  contentTypeForName,
  fileUriToPath,
  pickComposeAttachments,
  pickedFileOf,
  registerComposeAttachmentHooks,
  statDroppedFiles,
  type ComposeAttachmentHooks,
} from "./attachmentHooks";

afterEach(() => registerComposeAttachmentHooks(null));

const hooksWith = (overrides: Partial<ComposeAttachmentHooks>): ComposeAttachmentHooks => ({
  pickComposeAttachments: () => Promise.resolve([]),
  useNativeFileDrop: () => undefined,
  readFileBase64: () => Promise.resolve(null),
  statDroppedFile: (path) => Promise.resolve(pickedFileOf(path, 1)),
  ...overrides,
});

describe("compose attachments from files", () => {
  it.each([
    ["Report.PDF", "application/pdf"],
    ["photo.jpeg", "image/jpeg"],
    ["notes.txt", "text/plain"],
    ["mail.eml", "message/rfc822"],
    ["archive.tar.gz", "application/octet-stream"],
    ["README", "application/octet-stream"],
    [".pdf", "application/octet-stream"],
  ])("gives %s the type %s", (name, type) => {
    expect(contentTypeForName(name)).toBe(type);
  });

  it.each([
    ["/home/ada/My report #2?.pdf", "My report #2?.pdf"],
    ["/tmp/100% done é.txt", "100% done é.txt"],
    ["C:\\Users\\ada\\Q1.xlsx", "Q1.xlsx"],
  ])("keeps %s through its file URI", (path, name) => {
    const file = pickedFileOf(path, 5);
    expect(file.name).toBe(name);
    expect(file.uri).toMatch(/^file:\/\/[^ #?]*$/);
    expect(fileUriToPath(file.uri)).toBe(path.replace(/\\/g, "/"));
  });

  it("adds nothing when nothing is registered or the picker fails", async () => {
    expect(await pickComposeAttachments()).toEqual([]);
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    registerComposeAttachmentHooks(
      hooksWith({ pickComposeAttachments: () => Promise.reject(new Error("boom")) }),
    );
    expect(await pickComposeAttachments()).toEqual([]);
    expect(warn).toHaveBeenCalledWith("[compose] file picker error:", expect.any(Error));
    warn.mockRestore();
  });

  it("leaves out dropped paths whose metadata cannot be read", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    registerComposeAttachmentHooks(
      hooksWith({
        statDroppedFile: (path) =>
          path.includes("gone")
            ? Promise.reject(new Error("not granted"))
            : Promise.resolve(pickedFileOf(path, 3)),
      }),
    );
    const files = await statDroppedFiles(["/tmp/a.png", "/tmp/gone.pdf"]);
    expect(files.map((file) => [file.name, file.contentType, file.size])).toEqual([
      ["a.png", "image/png", 3],
    ]);
    expect(warn).toHaveBeenCalledWith(
      "[compose] failed to stat dropped file:",
      "/tmp/gone.pdf",
      expect.any(Error),
    );
    warn.mockRestore();
  });
});
