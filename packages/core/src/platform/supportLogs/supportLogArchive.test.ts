import { strFromU8, unzipSync } from "fflate";
import { describe, expect, it } from "vitest";

import { registerPlatformCapabilityReport, type PlatformCapabilityReport } from "../capabilities";

import { archiveTimestamp, createSupportLogArchiveAttachment, platformToken } from "./supportLogArchive";

const NOW = new Date("2026-03-01T10:20:30.456Z");

const unzipText = (data: Uint8Array) =>
  Object.fromEntries(Object.entries(unzipSync(data)).map(([name, bytes]) => [name, strFromU8(bytes)]));

describe("the support log archive", () => {
  it("names itself after the platform and the time, and zips the given files", () => {
    const attachment = createSupportLogArchiveAttachment({
      platform: " Windows 11 ",
      now: NOW,
      files: [
        { name: "a.log", text: "grüße\n" },
        { name: "raw.bin", data: new Uint8Array([0, 255, 7]) },
      ],
    });
    expect(attachment).toMatchObject({
      id: "support-logs-windows-11-2026-03-01T10-20-30-456Z",
      filename: "corvanta-support-logs-windows-11-2026-03-01T10-20-30-456Z.zip",
      contentType: "application/zip",
      size: attachment.data.length,
      inline: false,
      contentId: null,
    });
    // No capability report is registered yet in this file.
    const entries = unzipSync(attachment.data);
    expect(Object.keys(entries)).toEqual(["a.log", "raw.bin"]);
    expect(strFromU8(entries["a.log"] ?? new Uint8Array())).toBe("grüße\n");
    expect([...(entries["raw.bin"] ?? [])]).toEqual([0, 255, 7]);
  });

  it.each(["", ".", "..", "../x", "logs/a.log", "logs\\a.log", "a..b"])(
    "refuses the entry name %j",
    (name) => {
      expect(() =>
        createSupportLogArchiveAttachment({ platform: "windows", files: [{ name, text: "" }] }),
      ).toThrow(`unsafe support log archive entry: ${name}`);
    },
  );

  it("refuses two entries of one name", () => {
    const files = [
      { name: "a.log", text: "1" },
      { name: "a.log", text: "2" },
    ];
    expect(() => createSupportLogArchiveAttachment({ platform: "windows", files })).toThrow(
      "duplicate support log archive entry: a.log",
    );
  });

  it("adds the registered capability report, unless an entry of that name was given", () => {
    const report = { platform: "windows", shell: "desktop", capabilities: {} } as PlatformCapabilityReport;
    registerPlatformCapabilityReport(report);
    const added = createSupportLogArchiveAttachment({ platform: "windows", now: NOW, files: [] });
    expect(unzipText(added.data)).toEqual({
      "platform-capabilities.json": `${JSON.stringify(report, null, 2)}\n`,
    });
    const given = createSupportLogArchiveAttachment({
      platform: "windows",
      files: [{ name: "platform-capabilities.json", text: "mine" }],
    });
    expect(unzipText(given.data)).toEqual({ "platform-capabilities.json": "mine" });
  });

  it.each([
    ["windows", "windows"],
    ["  MacOS  ", "macos"],
    ["linux/x86_64 (deb)", "linux-x86_64-deb-"],
    ["android-14", "android-14"],
    ["   ", "unknown"],
    ["ümlaut", "-mlaut"],
  ])("takes %j as the platform token %j", (platform, token) => {
    expect(platformToken(platform)).toBe(token);
  });

  it("stamps a time without colons or dots", () => {
    expect(archiveTimestamp(NOW)).toBe("2026-03-01T10-20-30-456Z");
  });
});
