// @vitest-environment jsdom
import { act } from "react";
import { describe, expect, it, vi } from "vitest";

import type { EmailRow } from "@corvanta/database/repositories/emailRow";
import { emailRow } from "@corvanta/database/testing/mailStoreFixtures";

import { useInboxStore } from "../../../stores/inboxStore";
import { EDIT_DRAFT_FAILED, FORWARD_FAILED } from "../../../lib/reply/openReply";
import { setUpReadingPane, until } from "../../../testing/readingPaneKit";

const { kit, renderPane, open, text, labels, button } = setUpReadingPane();

/** Opens the second toolbar row; a pane with no laid-out width keeps only the first group. */
function showMoreActions(): void {
  expect(labels()).not.toContain("Reply");
  act(() => button("Show more actions").click());
  expect(button("Hide extra actions").closest("div")?.parentElement?.textContent).toContain("Fewer actions");
}

describe("ReadingPane", () => {
  it("shows the empty state with nothing selected", () => {
    renderPane();
    for (const line of [
      "One inbox",
      "Choose a conversation",
      "The account, provider rules, and reply identity stay with the thread.",
      "Search locally",
      "Reply from the right account",
      "Triage without switching apps",
    ]) {
      expect(text()).toContain(line);
    }
  });

  it("shows the selected message with its subject, folder, sender and stored body", async () => {
    await open(
      emailRow("m1", {
        subject: "  ",
        from: { address: "grace@example.test", displayName: "Grace Hopper" },
        to: [{ address: "ada@example.org", displayName: null }],
      }),
    );
    await vi.waitFor(() => expect(text()).toContain("INBOX · Ada"));
    expect(kit.view.container.querySelector("h1")?.textContent).toBe("(no subject)");
    expect(text()).toContain("Grace Hopper<grace@example.test>");
    expect(text()).toContain("to ada@example.org");
    act(() =>
      useInboxStore.getState().setCachedEmailContent({
        accountId: "a1",
        emailId: "m1",
        body: { bodyText: "Glad to have you.", bodyHtml: "" },
        attachments: [],
      }),
    );
    await vi.waitFor(() => expect(text()).toContain("Glad to have you."));
  });

  it.each([
    [
      "an unread, unstarred message",
      {},
      "inbox",
      ["Archive", "Delete", "Mark as spam", "Star", "Mark as read", "Mark Reply Later", "Pin thread"],
    ],
    [
      "a read, starred, flagged message in spam",
      { isRead: true, isStarred: true, replyLater: true, pinned: true },
      "junk",
      [
        "Archive",
        "Delete",
        "Mark as not spam",
        "Unstar",
        "Mark as unread",
        "Clear Reply Later",
        "Unpin thread",
      ],
    ],
  ])("labels the toolbar for %s", async (_name, fields: Partial<EmailRow>, mailboxId, expected) => {
    await open(emailRow("m1", fields), mailboxId);
    showMoreActions();
    await vi.waitFor(() => expect(labels()).toEqual(expect.arrayContaining(expected)));
    for (const name of ["Reply", "Reply all", "Forward"]) expect(button(name).disabled).toBe(false);
  });

  it.each([
    ["Archive", "archiveEmail", ["m1", "a1"]],
    ["Delete", "trashEmail", ["m1", "a1"]],
    ["Mark as spam", "spamEmail", ["m1", "a1"]],
    ["Star", "toggleEmailStarred", ["m1", "a1"]],
    ["Mark as read", "markEmailRead", ["m1", true, "a1"]],
    ["Mark Reply Later", "flagReplyLater", [[{ accountId: "a1", threadId: "t-m1" }]]],
    ["Pin thread", "flagPinned", [[{ accountId: "a1", threadId: "t-m1" }]]],
  ] as const)("%s runs the store's %s on the shown message", async (name, action, args) => {
    const spy = vi.fn(() => Promise.resolve());
    useInboxStore.setState({ [action]: spy, autoMarkReadSeconds: 0 });
    await open(emailRow("m1"));
    if (!labels().includes(name)) showMoreActions();
    act(() => button(name).click());
    expect(spy).toHaveBeenCalledWith(...args);
  });

  it("acts on every selected thread in thread mode", async () => {
    const archiveThread = vi.fn(() => Promise.resolve());
    await open(emailRow("m1"));
    act(() =>
      useInboxStore.setState({
        archiveThread,
        threadingEnabled: true,
        selectedThreadId: "t-m1",
        selectedThreadAccountId: "a1",
        selectedThreadRefs: [
          { accountId: "a1", threadId: "t-m1" },
          { accountId: "a1", threadId: "t-other" },
        ],
      }),
    );
    act(() => button("Archive").click());
    expect(archiveThread.mock.calls).toEqual([
      ["t-m1", "a1"],
      ["t-other", "a1"],
    ]);
  });

  const footerButton = (name: string) => {
    const found = [...kit.view.container.querySelectorAll("button")].find((b) => b.textContent === name);
    if (!found) throw new Error(`no footer button "${name}"`);
    return found;
  };
  const bob = { address: "bob@example.test", displayName: "Bob" };

  it.each([
    [
      "the toolbar's Reply",
      () => {
        showMoreActions();
        act(() => button("Reply").click());
      },
      "Re: Plan",
      "Bob <bob@example.test>",
      "",
    ],
    [
      "the card's Reply all",
      () => act(() => footerButton("Reply all").click()),
      "Re: Plan",
      "Bob <bob@example.test>",
      "carol@example.test",
    ],
    ["the card's Forward", () => act(() => footerButton("Forward").click()), "Fwd: Plan", "", ""],
  ])("%s opens compose with the stored message quoted", async (_name, press, subject, to, cc) => {
    const row = emailRow("m1", {
      subject: "Plan",
      from: bob,
      to: [
        { address: "ada@example.org", displayName: null },
        { address: "carol@example.test", displayName: null },
      ],
      messageId: "<m1@example.test>",
    });
    await open(row);
    await kit.db.bodies.upsert("a1", "m1", "", '<p onclick="x()">See <b>you</b></p><script>x()</script>');
    press();
    await until(() => expect(useInboxStore.getState().compose).not.toBeNull());
    const draft = useInboxStore.getState().compose?.draft;
    expect(draft).toMatchObject({ subject, to, cc, fromAccountId: "a1", lockedToAccount: true });
    expect(draft?.bodyHtml).toContain('<blockquote type="cite"><p>See <b>you</b></p></blockquote>');
    expect(draft?.bodyHtml).not.toMatch(/onclick|script/);
    expect(draft?.bodyText).toContain("> See you");
  });

  it("reopens a draft from its Edit Draft button with both draft ids set", async () => {
    await open(emailRow("d1", { isDraft: true, providerDraftRef: "Drafts:9", to: [bob], subject: "Later" }));
    await kit.db.bodies.upsert("a1", "d1", "Half written", "");
    act(() => footerButton("Edit Draft").click());
    await until(() => expect(useInboxStore.getState().compose).not.toBeNull());
    expect(useInboxStore.getState().compose?.draft).toMatchObject({
      subject: "Later",
      to: "Bob <bob@example.test>",
      bodyHtml: "Half written",
      providerDraftId: "Drafts:9",
      protonDraftId: "Drafts:9",
    });
  });

  it.each([
    ["Forward", FORWARD_FAILED, false],
    ["Edit Draft", EDIT_DRAFT_FAILED, true],
  ])("shows the toast when %s cannot open its message", async (name, message, isDraft) => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    await open(emailRow("m1", { isDraft }));
    vi.spyOn(kit.db.emails, "get").mockResolvedValue(null);
    act(() => footerButton(name).click());
    await until(() => expect(useInboxStore.getState().toasts[0]).toMatchObject({ message, kind: "error" }));
    expect(useInboxStore.getState().compose).toBeNull();
  });
});
