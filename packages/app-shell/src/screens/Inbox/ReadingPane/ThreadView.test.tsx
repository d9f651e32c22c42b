// @vitest-environment jsdom
import { act } from "react";
import { describe, expect, it, onTestFinished, vi } from "vitest";

import { registerPlatformFetch } from "@corvanta/core/platform/platformFetch";
import type { EmailRow } from "@corvanta/database/repositories/emailRow";
import { emailRow, mailboxRow } from "@corvanta/database/testing/mailStoreFixtures";

import { registerSenderContacts } from "../../../services/senderContacts";
import { startTimePrefsSync } from "../../../settings/timePrefsSync";
import { dispatch } from "../../../shortcuts/dispatcher";
import { adapterMap } from "../../../startup/adapterRegistry";
import { useInboxStore } from "../../../stores/inboxStore";
import { setUpReadingPane, until } from "../../../testing/readingPaneKit";

const { kit, renderPane, store, open, text, button } = setUpReadingPane();

const person = (name: string) => ({ address: `${name.toLowerCase()}@example.test`, displayName: name });

/** Seven messages of one thread, a minute apart, read except the newest. */
function sevenMessages(): EmailRow[] {
  const people = ["Ann", "Bob", "Cy"];
  return Array.from({ length: 7 }, (_, i) =>
    emailRow(`m${i + 1}`, {
      threadId: "t1",
      subject: "Trip",
      preview: `Note ${i + 1}`,
      from: person(people[i % 3] ?? "Ann"),
      to: [person("Ada")],
      receivedAt: (i + 1) * 60_000,
      sentAt: (i + 1) * 60_000,
      isRead: i < 6,
      bodyHydrated: false,
    }),
  );
}

async function openThread(rows: EmailRow[], openOn: string, folderOf?: (row: EmailRow) => string) {
  await store(rows, folderOf);
  useInboxStore.setState({ threadingEnabled: true, autoMarkReadSeconds: 0 });
  renderPane();
  act(() => {
    useInboxStore.getState().selectThread("a1", "t1");
    useInboxStore.getState().setSelectedEmailId(openOn);
  });
  await until(() => expect(cards().length).toBeGreaterThan(0));
}

const cards = () => [...kit.view.container.querySelectorAll<HTMLElement>("[data-thread-card]")];
const cardShape = () =>
  cards().map((card) => `${card.tagName === "BUTTON" ? "c" : "E"}:${card.dataset.threadCard ?? ""}`);
const byText = (wanted: string) =>
  [...document.querySelectorAll<HTMLButtonElement>("button")].find((b) => b.textContent === wanted);

describe("ThreadView", () => {
  it("folds a long run of read messages and opens the newest", async () => {
    await openThread(sevenMessages(), "m7");
    await until(() => expect(cardShape()).toEqual(["c:m1", "c:m2", "E:m7"]));
    expect(text()).toContain("7 messages · 1 unread · 4 participants");
    expect(byText("Show 4 more messages")).toBeDefined();
    expect(cards()[0]?.getAttribute("aria-label")).toMatch(/^Ann, .+, Note 1$/);

    act(() => byText("Show 4 more messages")?.click());
    expect(cardShape()).toEqual(["c:m1", "c:m2", "c:m3", "c:m4", "c:m5", "c:m6", "E:m7"]);

    // Activating a card opens it and makes it the selected message; pressing its header folds it again.
    act(() => cards()[2]?.click());
    expect(useInboxStore.getState().selectedEmailId).toBe("m3");
    await until(() => expect(cardShape()[2]).toBe("E:m3"));
    act(() => cards()[2]?.querySelector("header")?.click());
    await until(() => expect(cardShape()[2]).toBe("c:m3"));
    expect(useInboxStore.getState().selectedEmailId).toBe("m7");
  });

  it("never folds the newest message", async () => {
    await openThread(sevenMessages(), "m7");
    await until(() => expect(cardShape()).toContain("E:m7"));
    act(() => cards().at(-1)?.querySelector("header")?.click());
    expect(cardShape()).toContain("E:m7");
  });

  it("leaves trashed copies out, unless the thread lives only in trash", async () => {
    const rows = sevenMessages().slice(0, 3);
    await openThread(rows, "m3", (row) => (row.id === "m2" ? "trash" : "inbox"));
    await until(() => expect(cardShape()).toEqual(["c:m1", "E:m3"]));
  });

  it("shows a thread that is only in trash", async () => {
    await openThread(sevenMessages().slice(0, 2), "m2", () => "trash");
    await until(() => expect(cardShape()).toEqual(["c:m1", "E:m2"]));
  });

  it("marks every open unread message read when the countdown ends", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      const markEmailRead = vi.fn(() => Promise.resolve());
      const rows = sevenMessages()
        .slice(0, 3)
        .map((row) => ({ ...row, isRead: row.id === "m1" }));
      await openThread(rows, "m3");
      await until(() => expect(cardShape()).toEqual(["c:m1", "E:m2", "E:m3"]));
      act(() => useInboxStore.setState({ markEmailRead, autoMarkReadSeconds: 1 }));
      act(() => vi.advanceTimersByTime(999));
      expect(markEmailRead).not.toHaveBeenCalled();
      act(() => vi.advanceTimersByTime(1));
      expect(markEmailRead.mock.calls.sort()).toEqual([
        ["m2", true, "a1"],
        ["m3", true, "a1"],
      ]);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("organize wells", () => {
  const openWell = async (label: string) => {
    if (!document.querySelector(`button[aria-label="${label}"]`))
      act(() => button("Show more actions").click());
    act(() => button(label).click());
  };

  it("snoozes the shown message until a preset's time, with past presets disabled", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true, now: new Date(2026, 11, 16, 18, 30) });
    try {
      const snoozeEmails = vi.fn(() => Promise.resolve());
      useInboxStore.setState({ snoozeEmails, timeFormat: "24h" });
      const stopSync = startTimePrefsSync();
      onTestFinished(stopSync);
      await open(emailRow("m1"));
      await openWell("Snooze");
      const rows = [...document.querySelectorAll<HTMLButtonElement>('[role="menu"] [role="menuitem"]')];
      expect(rows.map((row) => [row.getAttribute("aria-label"), row.disabled])).toEqual([
        ["Later today", true],
        ["Tonight  ·  19:00", false],
        ["Tomorrow morning  ·  Thu 08:00", false],
        ["This weekend  ·  Sat 08:00", false],
        ["Next week  ·  Mon 08:00", false],
      ]);
      act(() => rows[1]?.click());
      expect(snoozeEmails).toHaveBeenCalledWith(["m1"], new Date(2026, 11, 16, 19, 0), "a1");
      expect(document.querySelector('[role="menu"]')).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });

  it.each([
    [
      "a message in every folder",
      ["inbox", "junk", "trash", "work", "work-plans"],
      [],
      "No other folders on this account.",
    ],
    ["a message in the parent folder", ["work"], ["INBOX", "!Work", "Plans"], null],
  ])("offers move targets for %s", async (_case, holding, expected, emptyText) => {
    await kit.db.mailboxes.upsert(mailboxRow("work", { name: "Work" }));
    await kit.db.mailboxes.upsert(mailboxRow("work-plans", { name: "Plans", parentId: "work" }));
    await store([emailRow("m1")]);
    await kit.db.emailMailboxes.setMemberships("a1", "m1", holding);
    renderPane();
    act(() => useInboxStore.getState().setSelectedEmailId("m1"));
    await until(() => expect(kit.view.container.querySelector("h1")).not.toBeNull());
    await openWell("Move");
    const dialog = () => document.querySelector('[role="dialog"][aria-label="Move to folder"]');
    expect(document.activeElement?.getAttribute("placeholder")).toBe("Move to folder…");
    await until(() => {
      const rows = [...(dialog()?.querySelectorAll<HTMLButtonElement>('[role="listitem"] button') ?? [])];
      expect(rows.map((row) => `${row.disabled ? "!" : ""}${row.textContent}`)).toEqual(expected);
    });
    if (emptyText) expect(dialog()?.textContent).toContain(emptyText);
  });

  it("moves the shown message to the chosen folder", async () => {
    const moveEmailToMailbox = vi.fn(() => Promise.resolve());
    useInboxStore.setState({ moveEmailToMailbox });
    await kit.db.mailboxes.upsert(mailboxRow("work", { name: "Work" }));
    await open(emailRow("m1"));
    await openWell("Move");
    await until(() => expect(button("Work")).toBeDefined());
    act(() => button("Work").click());
    expect(moveEmailToMailbox).toHaveBeenCalledWith("m1", "work", "a1");
  });

  it("shows the raw source as text and closes on Escape, giving focus back", async () => {
    const raw = "From: a@example.test\r\n\r\n<b>bold</b><script>alert(1)</script>";
    adapterMap().set("a1", { getRawSource: () => Promise.resolve(raw) } as never);
    try {
      await open(emailRow("m1"));
      if (!document.querySelector('button[aria-label="Source"]'))
        act(() => button("Show more actions").click());
      button("Source").focus();
      await openWell("Source");
      await until(() => expect(document.querySelector("pre")?.textContent).toBe(raw));
      expect(document.querySelector("pre b, pre script")).toBeNull();
      act(() => void dispatch({ key: "escape" }));
      await until(() => expect(document.querySelector("pre")).toBeNull());
      expect(document.activeElement).toBe(button("Source"));
    } finally {
      adapterMap().delete("a1");
    }
  });

  it("says when the provider has no raw source", async () => {
    await open(emailRow("m1"));
    await openWell("Source");
    expect(document.body.textContent).toContain("Source view is not available for this provider.");
  });

  it.each([
    [200, "Unsubscribe request sent.", "info", false],
    [500, "Couldn’t auto-unsubscribe; opening the sender’s page.", "error", true],
  ])("unsubscribes in one click (answer %i)", async (status, message, kind, opensPage) => {
    const pushToast = vi.fn(() => "toast");
    const post = vi.fn(() => Promise.resolve(new Response(null, { status })));
    const windowOpen = vi.spyOn(window, "open").mockImplementation(() => null);
    registerPlatformFetch(post as unknown as typeof fetch);
    useInboxStore.setState({ pushToast });
    await open(
      emailRow("m1", {
        headers: {
          "list-unsubscribe": "<https://lists.example.test/u/1>",
          "list-unsubscribe-post": "List-Unsubscribe=One-Click",
        },
      }),
    );
    await openWell("Unsubscribe from this list");
    await until(() => expect(pushToast).toHaveBeenCalledWith({ message, kind }));
    expect(post).toHaveBeenCalledWith(
      "https://lists.example.test/u/1",
      expect.objectContaining({ method: "POST" }),
    );
    expect(windowOpen.mock.calls.length > 0).toBe(opensPage);
  });

  it("lists the overflow menu with hints from the key bindings and no Mac glyphs", async () => {
    await open(emailRow("m1"));
    await openWell("More actions");
    const menu = document.querySelector('[role="menu"][aria-label="More actions"]');
    const names = [...(menu?.querySelectorAll("[role=menuitem]") ?? [])].map((row) =>
      row.getAttribute("aria-label"),
    );
    expect(names).toEqual(["Reply", "Reply to all", "Forward", "Show raw message", "Delete"]);
    expect(menu?.textContent).not.toMatch(/[⌘⌥⇧]/);
    expect(document.activeElement?.getAttribute("role")).toBe("menuitem");
  });
});

describe("save sender", () => {
  const hoverAvatar = () => {
    const avatar = document.querySelector('button[aria-label^="Sender menu for"]')?.parentElement;
    act(() => avatar?.dispatchEvent(new MouseEvent("mouseover", { bubbles: true })));
  };
  const withContacts = (contacts: boolean) =>
    useInboxStore.setState((state) => ({
      accounts: state.accounts.map((entry) => ({
        ...entry,
        capabilities: { ...entry.capabilities, contacts },
      })),
    }));

  it("stays hidden when no account stores contacts", async () => {
    registerSenderContacts({ exists: () => Promise.resolve(false), save: () => Promise.resolve("saved") });
    onTestFinished(() => registerSenderContacts(null));
    await open(emailRow("m1", { from: person("Grace") }));
    hoverAvatar();
    expect(document.querySelector('button[aria-label="Save sender as contact"]')).toBeNull();
  });

  it("saves an unknown sender to the receiving account and shows the check mark", async () => {
    const save = vi.fn(() => Promise.resolve("saved" as const));
    registerSenderContacts({ exists: () => Promise.resolve(false), save });
    onTestFinished(() => registerSenderContacts(null));
    withContacts(true);
    await open(emailRow("m1", { from: person("Grace") }));
    hoverAvatar();
    act(() => button("Save sender as contact").click());
    await until(() => expect(button("Saved to contacts")).toBeDefined());
    expect(save).toHaveBeenCalledWith(
      expect.objectContaining({ accountId: "a1", capabilityWritable: true }),
      {
        email: "grace@example.test",
        displayName: "Grace",
      },
    );
  });

  it("offers a retry with the error after a failed save", async () => {
    registerSenderContacts({
      exists: () => Promise.reject(new Error("lookup failed")),
      save: () => Promise.reject(new Error("Server said no")),
    });
    onTestFinished(() => registerSenderContacts(null));
    withContacts(true);
    await open(emailRow("m1", { from: person("Grace") }));
    hoverAvatar();
    act(() => button("Save sender as contact").click());
    await until(() => expect(button("Retry saving contact: Server said no")).toBeDefined());
  });
});
