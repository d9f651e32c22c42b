import { afterEach, describe, expect, it } from "vitest";

import type { Attachment } from "@corvanta/core/models/attachment";
import { installHostTransport } from "@corvanta/desktop-shared/platform/shell";

import { desktopSaveToDownloads } from "./desktopSaveToDownloads";

const attachment = (filename: string): Attachment => ({
  id: "p1",
  filename,
  contentType: "application/pdf",
  size: 3,
  inline: false,
  contentId: null,
});

/** A host that answers the save dialog with `chosen` and records every command. */
function hostChoosing(chosen: string | null) {
  const calls: [string, Record<string, unknown>][] = [];
  installHostTransport({
    invoke: async (command, argsJson) => {
      const args = JSON.parse(argsJson) as Record<string, unknown>;
      calls.push([command, args]);
      if (command === "plugin:dialog|save") return JSON.stringify(chosen ?? args.defaultPath);
      return "null";
    },
    onEvent: () => undefined,
    onChannelMessage: () => undefined,
  });
  return calls;
}

afterEach(() => hostChoosing(null));

describe("saving an attachment through the system dialog", () => {
  it("proposes a hostile name inside Downloads, and writes only where Enter accepted it", async () => {
    const calls = hostChoosing(null);
    const path = await desktopSaveToDownloads(
      attachment("../../.config/autostart/x.desktop"),
      new Uint8Array([1]),
    );
    expect(path).toBe("~/Downloads/x.desktop");
    expect(calls).toEqual([
      ["plugin:dialog|save", { defaultPath: "~/Downloads/x.desktop" }],
      ["plugin:fs|write_file", { path: "~/Downloads/x.desktop", data: [1] }],
    ]);
  });

  it("copies a stored file to the chosen path", async () => {
    const calls = hostChoosing("/home/me/Documents/r.pdf");
    expect(await desktopSaveToDownloads(attachment("r.pdf"), { filePath: "/data/blobs/ab" })).toBe(
      "/home/me/Documents/r.pdf",
    );
    expect(calls[1]).toEqual([
      "plugin:fs|copy_file",
      { fromPath: "/data/blobs/ab", toPath: "/home/me/Documents/r.pdf" },
    ]);
  });

  it('rejects with "Save cancelled" and writes nothing when the dialog is cancelled', async () => {
    const calls: string[] = [];
    installHostTransport({
      invoke: async (command) => (calls.push(command), "null"),
      onEvent: () => undefined,
      onChannelMessage: () => undefined,
    });
    await expect(desktopSaveToDownloads(attachment("r.pdf"), new Uint8Array([1]))).rejects.toThrow(
      "Save cancelled",
    );
    expect(calls).toEqual(["plugin:dialog|save"]);
  });
});
