import { describe, expect, it } from "vitest";

import {
  attachmentSaveName,
  MAX_FILE_NAME_BYTES,
  pickAttachmentFilename,
  safeFileName,
} from "./attachmentFilename";

describe("pickAttachmentFilename", () => {
  it.each([
    [{ filename: "  report.pdf ", contentId: "<c@x>" }, "report.pdf"],
    [{ filename: "", contentId: "<cid@x>" }, "cid@x"],
    [{ filename: "   ", contentId: " <a> " }, "a"],
    [{ filename: "", contentId: null }, "attachment"],
    [{ filename: "", contentId: "<>" }, "attachment"],
  ])("%j is named %s", (attachment, name) => {
    expect(pickAttachmentFilename(attachment)).toBe(name);
  });
});

describe("a sender's file name never picks the folder it is saved in", () => {
  it.each([
    ["../../.config/autostart/x.desktop", "x.desktop"],
    ["../x", "x"],
    ["..\\x", "x"],
    ["C:\\Users\\me\\evil.exe", "evil.exe"],
    ["/etc/passwd", "passwd"],
    ["/etc/", "attachment"],
    ["..", "attachment"],
    [".", "attachment"],
    [".bashrc", "bashrc"],
    ["...profile", "profile"],
    ["re\u0000port\u001b.pdf", "report.pdf"],
    ["line\nbreak.txt", "linebreak.txt"],
    ["", "attachment"],
  ])("%j is proposed as %j", (name, safe) => {
    expect(safeFileName(name)).toBe(safe);
  });

  it("keeps a name of 300 bytes within the file-system limit, with its extension", () => {
    const name = `${"é".repeat(150)}.pdf`;
    const safe = safeFileName(name);
    expect(new TextEncoder().encode(safe).length).toBeLessThanOrEqual(MAX_FILE_NAME_BYTES);
    expect(safe.endsWith(".pdf")).toBe(true);
    expect(safe.startsWith("é")).toBe(true);
  });

  it("names a content-id attachment without brackets or slashes", () => {
    expect(attachmentSaveName({ filename: "", contentId: "<part/1@x>" })).toBe("1@x");
  });
});
