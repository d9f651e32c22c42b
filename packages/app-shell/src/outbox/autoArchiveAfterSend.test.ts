import { describe, expect, it, vi } from "vitest";

import type { DraftEmail } from "@corvanta/core/models/draft";

import type { ToastInput } from "../stores/inbox/uiTypes";
import { autoArchiveAfterSend, type AutoArchiveDeps } from "./autoArchiveAfterSend";

const draft = (archiveSource?: DraftEmail["archiveSource"]): DraftEmail => ({
  accountId: "a1",
  to: [{ email: "x@example.org" }],
  cc: [],
  bcc: [],
  subject: "Re: hi",
  bodyText: "ok",
  bodyHtml: "",
  attachments: [],
  ...(archiveSource && { archiveSource }),
});

function deps(
  settings: { autoArchiveAfterReply: boolean; autoArchiveAfterForward: boolean },
  more: Partial<AutoArchiveDeps> = {},
) {
  const toasts: ToastInput[] = [];
  const made = {
    settings: () => settings,
    archive: vi.fn(async () => undefined),
    inboxOf: () => "INBOX",
    moveToMailbox: vi.fn(async () => undefined),
    isForeground: () => true,
    pushToast: (toast: ToastInput) => void toasts.push(toast),
    ...more,
  };
  return { deps: made, toasts };
}

describe("autoArchiveAfterSend", () => {
  it.each([
    [
      "a reply with the reply setting on",
      "reply",
      { autoArchiveAfterReply: true, autoArchiveAfterForward: false },
      true,
    ],
    [
      "a reply with only the forward setting on",
      "reply",
      { autoArchiveAfterReply: false, autoArchiveAfterForward: true },
      false,
    ],
    [
      "a forward with the forward setting on",
      "forward",
      { autoArchiveAfterReply: false, autoArchiveAfterForward: true },
      true,
    ],
    [
      "a forward with only the reply setting on",
      "forward",
      { autoArchiveAfterReply: true, autoArchiveAfterForward: false },
      false,
    ],
  ] as const)("archives the source for %s: %s", async (_case, kind, settings, archived) => {
    const { deps: made } = deps(settings);
    await autoArchiveAfterSend("a1", draft({ emailId: "INBOX\u00007", kind }), made);
    expect(made.archive).toHaveBeenCalledTimes(archived ? 1 : 0);
  });

  it("does nothing for a new message", async () => {
    const { deps: made, toasts } = deps({ autoArchiveAfterReply: true, autoArchiveAfterForward: true });
    await autoArchiveAfterSend("a1", draft(), made);
    expect(made.archive).not.toHaveBeenCalled();
    expect(toasts).toEqual([]);
  });

  it("offers an undo in the foreground that moves the message back to the inbox", async () => {
    const { deps: made, toasts } = deps({ autoArchiveAfterReply: true, autoArchiveAfterForward: false });
    await autoArchiveAfterSend("a1", draft({ emailId: "INBOX\u00007", kind: "reply" }), made);
    expect(toasts).toEqual([
      expect.objectContaining({ kind: "info", message: "Archived", durationMs: 4_000, dedupeKey: "archive" }),
    ]);
    expect(toasts[0]?.action?.label).toBe("Undo");
    toasts[0]?.action?.onPress();
    expect(made.moveToMailbox).toHaveBeenCalledWith("a1", "INBOX\u00007", "INBOX");
  });

  it("shows no toast in the background and stops after a failed archive", async () => {
    const background = deps(
      { autoArchiveAfterReply: true, autoArchiveAfterForward: false },
      { isForeground: () => false },
    );
    await autoArchiveAfterSend("a1", draft({ emailId: "m", kind: "reply" }), background.deps);
    expect(background.deps.archive).toHaveBeenCalled();
    expect(background.toasts).toEqual([]);

    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const failing = deps(
      { autoArchiveAfterReply: true, autoArchiveAfterForward: false },
      { archive: vi.fn(async () => Promise.reject(new Error("store closed"))) },
    );
    await autoArchiveAfterSend("a1", draft({ emailId: "m", kind: "reply" }), failing.deps);
    expect(failing.toasts).toEqual([]);
    expect(warn).toHaveBeenCalledWith("[autoArchiveAfterSend] archive failed:", expect.any(Error));
    warn.mockRestore();
  });
});
