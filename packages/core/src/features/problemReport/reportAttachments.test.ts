import { describe, expect, it } from "vitest";

import type { ReportAttachmentDraft } from "./problemReportTypes";
import { pickReportAttachments, type PickedFile, type ReportFilePicker } from "./reportAttachments";

const MiB = 1024 * 1024;

/** base64 text that decodes to exactly `bytes` bytes, without building the bytes. */
const base64Of = (bytes: number) =>
  "A".repeat(Math.ceil(bytes / 3) * 4 - (bytes % 3 === 0 ? 0 : 3 - (bytes % 3))) +
  "=".repeat(bytes % 3 === 0 ? 0 : 3 - (bytes % 3));

const picked = (name: string): PickedFile => ({
  uri: `file:///tmp/${name}`,
  name,
  size: 0,
  contentType: "text/plain",
});

const draft = (filename: string, size = 1): ReportAttachmentDraft => ({
  filename,
  contentType: "text/plain",
  size,
  base64: base64Of(size),
});

/** A picker that offers `names`; contents maps a name to its size, or null for an unreadable file. */
function picker(names: string[] | Error, contents: Record<string, number | null> = {}): ReportFilePicker {
  return {
    pickComposeAttachments: async () => {
      if (names instanceof Error) throw names;
      return names.map(picked);
    },
    readPickedFileBase64: async ({ name }) => {
      const size = Object.hasOwn(contents, name) ? contents[name] : 3;
      return size === null || size === undefined ? null : base64Of(size);
    },
  };
}

describe("picking report attachments", () => {
  const existing = [draft("a.txt"), draft("b.txt")];

  it("appends the picked files with their decoded sizes", async () => {
    const result = await pickReportAttachments(existing, picker(["c.png", "d.pdf"], { "c.png": 10 }));
    expect(result.error).toBeNull();
    expect(result.files.map(({ filename, size }) => [filename, size])).toEqual([
      ["a.txt", 1],
      ["b.txt", 1],
      ["c.png", 10],
      ["d.pdf", 3],
    ]);
    expect(result.files[2]).toMatchObject({ contentType: "text/plain", base64: base64Of(10) });
  });

  it.each([
    ["a cancel", picker([])],
    ["a failing picker", picker(new Error("dialog gone"))],
    ["only names already attached", picker(["a.txt", "b.txt"])],
    ["only unreadable files", picker(["c.txt"], { "c.txt": null })],
  ])("keeps the list as it was after %s", async (_label, from) => {
    expect(await pickReportAttachments(existing, from)).toEqual({ files: existing, error: null });
  });

  it("skips names already attached or picked twice, and unreadable files", async () => {
    const result = await pickReportAttachments(
      existing,
      picker(["a.txt", "c.txt", "c.txt", "bad.bin", "d.txt"], { "bad.bin": null }),
    );
    expect(result.files.map(({ filename }) => filename)).toEqual(["a.txt", "b.txt", "c.txt", "d.txt"]);
  });

  it.each([
    [
      "a sixth file",
      ["1", "2", "3", "4", "5"].map((n) => draft(n)),
      picker(["6"]),
      "You can attach up to 5 files.",
    ],
    [
      "a file over 10 MiB",
      [],
      picker(["big", "small"], { big: 10 * MiB + 1 }),
      "Each file must be under 10 MB.",
    ],
    [
      "a total over 25 MiB",
      [draft("x", 10 * MiB), draft("y", 10 * MiB)],
      picker(["z"], { z: 5 * MiB + 1 }),
      "Attachments must total under 25 MB.",
    ],
  ])("refuses the whole batch for %s and keeps the earlier files", async (_label, before, from, error) => {
    expect(await pickReportAttachments(before, from)).toEqual({ files: before, error });
  });

  it.each([
    ["exactly 10 MiB", [], { f: 10 * MiB }],
    ["a total of exactly 25 MiB", [draft("x", 10 * MiB), draft("y", 10 * MiB)], { f: 5 * MiB }],
  ])("accepts %s", async (_label, before, contents) => {
    expect((await pickReportAttachments(before, picker(["f"], contents))).error).toBeNull();
  });
});
