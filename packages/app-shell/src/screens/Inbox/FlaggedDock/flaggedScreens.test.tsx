// @vitest-environment jsdom
import { act } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";

import type { DraftEmail } from "@corvanta/core/models/draft";
import type { OutboxService } from "@corvanta/core/sync/outbox/outboxService";
import { emailRow } from "@corvanta/database/testing/mailStoreFixtures";

import { registerOutboxService } from "../../../outbox/outboxRegistry";
import { connectedAccount, setUpScreenOverStore, untilShown } from "../../../testing/screenOverStore";
import { useInboxStore } from "../../../stores/inboxStore";
import { FocusAndReplyScreen } from "../FocusAndReply/FocusAndReplyScreen";
import { PinnedScreen } from "../Pinned/PinnedScreen";
import { FlaggedThreadsDockSlot } from "./FlaggedThreadsDockSlot";

const kit = setUpScreenOverStore();
const text = () => kit.view.container.textContent ?? "";
const click = (name: string) => {
  const target = kit.byName(name);
  if (!target) throw new Error(`no control named ${name}`);
  act(() => target.click());
};
const flagOf = async (accountId: string, id: string) =>
  (await kit.db.emails.get(accountId, id)) ?? { replyLater: null, pinned: null };

function type(field: HTMLTextAreaElement, value: string) {
  act(() => {
    Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value")?.set?.call(field, value);
    field.dispatchEvent(new Event("input", { bubbles: true }));
  });
}
const fieldOf = (cardName: string) =>
  kit.byName(cardName)?.querySelector<HTMLTextAreaElement>('[aria-label="Reply body"]') ?? null;
const sendOf = (cardName: string) =>
  [...(kit.byName(cardName)?.querySelectorAll("button") ?? [])].find((b) => b.textContent === "Send") ?? null;

describe("the flagged-threads dock", () => {
  it("shows both piles with three previews and the rest counted, and each preview opens its thread", async () => {
    await kit.db.emails.insertMany([
      ...[1, 2, 3, 4, 5].map((n) =>
        emailRow(`r${n}`, { receivedAt: n, replyLater: true, subject: n === 5 ? "" : `Later ${n}` }),
      ),
      emailRow("p1", {
        accountId: "a2",
        threadId: "shared",
        pinned: true,
        from: { address: "eve@x.org", displayName: "Eve" },
      }),
    ]);
    const onOpenFocusAndReply = vi.fn();
    const onOpenPinned = vi.fn();
    kit.render(
      <FlaggedThreadsDockSlot onOpenFocusAndReply={onOpenFocusAndReply} onOpenPinned={onOpenPinned} />,
    );
    // The two piles are two reads: wait for both.
    await untilShown(() => {
      expect(kit.byName("Reply Later")?.textContent).toContain("+2 more");
      expect(kit.byName("Pinned")?.textContent).toContain("Eve");
    });

    const replyLater = kit.byName("Reply Later");
    expect(replyLater?.querySelectorAll('[aria-label^="Open thread: "]')).toHaveLength(3);
    expect(kit.byName("Open thread: (no subject), from sender@example.org")).not.toBeNull();
    expect(kit.byName("Pinned")?.textContent).not.toContain("more");

    click("Open thread: Later 4, from sender@example.org");
    expect(useInboxStore.getState()).toMatchObject({
      selectedThreadId: "t-r4",
      selectedThreadAccountId: "a1",
    });
    click("Open thread: Subject p1, from Eve");
    expect(useInboxStore.getState()).toMatchObject({
      selectedThreadId: "shared",
      selectedThreadAccountId: "a2",
    });
    click("Go to Focus & Reply…");
    click("View Pinned…");
    expect(onOpenFocusAndReply).toHaveBeenCalledOnce();
    expect(onOpenPinned).toHaveBeenCalledOnce();

    await useInboxStore.getState().clearPinned([{ accountId: "a2", threadId: "shared" }]);
    await untilShown(() => expect(kit.byName("Pinned")).toBeNull());
    expect(kit.byName("Reply Later")).not.toBeNull();
  });

  it("counts every flagged thread past the list's first page of 500", async () => {
    await kit.db.emails.insertMany(
      Array.from({ length: 520 }, (_, n) => emailRow(`r${n}`, { receivedAt: n, replyLater: true })),
    );
    kit.render(<FlaggedThreadsDockSlot onOpenFocusAndReply={vi.fn()} onOpenPinned={vi.fn()} />);
    await untilShown(() => expect(kit.byName("Reply Later")?.textContent).toContain("+517 more"));
    await useInboxStore.getState().clearReplyLater([{ accountId: "a1", threadId: "t-r519" }]);
    await untilShown(() => expect(kit.byName("Reply Later")?.textContent).toContain("+516 more"));
  });
});

describe("the Pinned screen", () => {
  it("opens a pinned thread and closes; unpinning the last one shows the empty state", async () => {
    await kit.db.emails.insertMany([
      emailRow("p1", { pinned: true, subject: "Keep me", preview: "A preview line" }),
    ]);
    const onClose = vi.fn();
    kit.render(<PinnedScreen onClose={onClose} />);
    await untilShown(() => expect(kit.byName("Open thread: Keep me")).not.toBeNull());
    expect(text()).toContain("A preview line");

    click("Open thread: Keep me");
    expect(onClose).toHaveBeenCalledOnce();
    expect(useInboxStore.getState().selectedThreadId).toBe("t-p1");

    click("Unpin this thread");
    await untilShown(() => expect(text()).toContain("Nothing pinned yet."));
    expect((await flagOf("a1", "p1")).pinned).toBe(false);
    click("Close Pinned");
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});

describe("the Focus & Reply screen", () => {
  const enqueued: { accountId: string; draft: DraftEmail }[] = [];
  beforeEach(() => {
    enqueued.length = 0;
    registerOutboxService({
      enqueue: (accountId: string, draft: DraftEmail) => {
        enqueued.push({ accountId, draft });
        return Promise.resolve(enqueued.length);
      },
    } as unknown as OutboxService);
  });

  const budget = (accountId: string) =>
    emailRow(`m-${accountId}`, {
      accountId,
      threadId: "shared",
      replyLater: true,
      subject: "RE: Budget",
      preview: "Numbers attached",
      messageId: `<budget-${accountId}@x.org>`,
      from: { address: "ann@x.org", displayName: "Ann" },
      to: [{ address: `${accountId}@example.org`, displayName: null }],
    });

  it("sends a reply that hides only its own account's card, with Undo flagging the thread again", async () => {
    useInboxStore.setState({
      accounts: [connectedAccount("a1"), connectedAccount("a2")],
      account: connectedAccount("a1").account,
    });
    await kit.db.emails.insertMany([budget("a1"), budget("a2")]);
    for (const id of ["a1", "a2"]) await kit.db.bodies.upsert(id, `m-${id}`, "Full text of the budget", "");
    kit.render(<FocusAndReplyScreen onClose={vi.fn()} onPromoteToFullCompose={vi.fn()} />);
    await untilShown(() => expect(kit.view.container.querySelectorAll("article")).toHaveLength(2));
    const [first] = [...kit.view.container.querySelectorAll("article")];
    const field = first?.querySelector("textarea") as HTMLTextAreaElement;

    type(field, "a <b\nc");
    const send = [...(first?.querySelectorAll("button") ?? [])].find((b) => b.textContent === "Send");
    act(() => send?.click());
    await untilShown(() => expect(text()).toContain("RE: Budget → Ann"));
    expect(enqueued).toHaveLength(1);
    const sent = enqueued[0];
    expect(sent?.draft.bodyHtml.startsWith("<p>a &lt;b<br>c</p>")).toBe(true);
    expect(sent?.draft.bodyText).toMatch(
      /^a <b\nc\n\nOn .*Ann <ann@x\.org> wrote:\n> Full text of the budget\n?$/,
    );
    expect(sent?.draft.bodyHtml).toMatch(/<blockquote[^>]*>.*Full text of the budget/s);
    expect(sent?.draft.subject).toBe("RE: Budget");
    expect(sent?.draft.inReplyTo).toBe(`<budget-${sent?.accountId}@x.org>`);
    expect(kit.view.container.querySelectorAll("article")).toHaveLength(1);
    const other = sent?.accountId === "a1" ? "a2" : "a1";
    await untilShown(async () =>
      expect((await flagOf(sent?.accountId ?? "", `m-${sent?.accountId}`)).replyLater).toBe(false),
    );
    expect((await flagOf(other, `m-${other}`)).replyLater).toBe(true);

    click("Undo this reply");
    await untilShown(() => expect(kit.view.container.querySelectorAll("article")).toHaveLength(2));
    expect(text()).not.toContain("→ Ann");
    expect((await flagOf(sent?.accountId ?? "", `m-${sent?.accountId}`)).replyLater).toBe(true);
  });

  it("keeps the typed reply and shows why when compose does not queue it, and is caught up after the last", async () => {
    useInboxStore.setState({ accounts: [{ ...connectedAccount("a1"), adapter: null }] });
    await kit.db.emails.insertMany([budget("a1")]);
    const onClose = vi.fn();
    kit.render(<FocusAndReplyScreen onClose={onClose} onPromoteToFullCompose={vi.fn()} />);
    const card = "Reply to Ann: RE: Budget";
    await untilShown(() => expect(fieldOf(card)).not.toBeNull());

    type(fieldOf(card) as HTMLTextAreaElement, "Will do");
    act(() => sendOf(card)?.click());
    await untilShown(() => expect(kit.byName(card)?.querySelector('[role="alert"]')).not.toBeNull());
    expect(fieldOf(card)?.value).toBe("Will do");
    expect(enqueued).toHaveLength(0);
    expect(text()).not.toContain("→ Ann");

    act(() => useInboxStore.setState({ accounts: [connectedAccount("a1")], compose: null }));
    act(() => sendOf(card)?.click());
    await untilShown(() => expect(text()).toContain("All caught up."));
    click("Back to Inbox");
    expect(onClose).toHaveBeenCalledOnce();
  });
});
