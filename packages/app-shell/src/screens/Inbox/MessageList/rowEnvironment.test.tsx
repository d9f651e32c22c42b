// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { reactRootPerTest } from "@corvanta/ui/testing/reactRoot";

import { inboxStoreInitialState, useInboxStore } from "../../../stores/inboxStore";
import { email, threadGroup } from "./listFixtures";
import { MessageRow } from "./MessageRow";
import { RowEnvironment } from "./rowEnvironment";
import { DesktopSwipeableRow, type DesktopSwipeableRowProps } from "./swipe/DesktopSwipeableRow";
import { swipeRowNativeId } from "./swipe/swipeRowId";
import { ThreadRow } from "./ThreadRow";

const view = reactRootPerTest();
const NOW = new Date(2026, 2, 18, 16, 0);
const AT = new Date(2026, 2, 18, 15, 0);
// The same IMAP id in two accounts of the unified inbox.
const SHARED_ID = "INBOX\u00007";
const inA = email(SHARED_ID, AT, { accountId: "a", subject: "From a" });
const inB = email(SHARED_ID, AT, { accountId: "b", subject: "From b" });
const members = [
  email("m1", AT, { accountId: "b", threadId: "T" }),
  email(SHARED_ID, AT, { accountId: "b", threadId: "T", subject: "Thread of b" }),
];
const thread = threadGroup(members);

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(NOW);
  useInboxStore.setState(inboxStoreInitialState, true);
});
afterEach(() => vi.useRealTimers());

const noop = () => undefined;

function renderRows() {
  act(() =>
    view.root.render(
      <RowEnvironment>
        <MessageRow email={inA} selected={false} onPress={noop} />
        <MessageRow email={inB} selected={false} onPress={noop} />
        <ThreadRow group={thread} accountId="b" selected={false} onPress={noop} onToggleExpand={noop} />
      </RowEnvironment>,
    ),
  );
}

const rowNamed = (subject: string) =>
  [...document.querySelectorAll<HTMLElement>('[role="option"]')].find((row) =>
    row.getAttribute("aria-label")?.includes(`subject ${subject},`),
  );

describe("rows reading the list's state", () => {
  it.each<[string, string | null, string[] | null, string[]]>([
    ["nothing", null, null, []],
    ["account a's message", "a", [SHARED_ID], ["From a"]],
    ["account b's message, also a member of b's thread", "b", [SHARED_ID], ["From b", "Thread of b"]],
    ["another member of b's thread", "b", ["m1"], ["Thread of b"]],
    ["the thread's member id in another account", "a", ["m1"], []],
  ])("dragging %s marks only its own rows", (_, accountId, ids, dragged) => {
    renderRows();
    act(() => useInboxStore.setState({ draggingEmailSourceAccountId: accountId, draggingEmailIds: ids }));
    for (const subject of ["From a", "From b", "Thread of b"])
      expect([subject, rowNamed(subject)?.hasAttribute("data-dragging")]).toEqual([
        subject,
        dragged.includes(subject),
      ]);
  });

  it("mounted rows follow a change of the clock setting", () => {
    renderRows();
    act(() => useInboxStore.setState({ timeFormat: "24h" }));
    expect(rowNamed("From a")?.textContent).toContain("15:00");
    expect(rowNamed("Thread of b")?.getAttribute("aria-label")).toContain("15:00");
    act(() => useInboxStore.setState({ timeFormat: "12h" }));
    expect(rowNamed("From a")?.textContent).toMatch(/3:00\s?PM/);
    expect(rowNamed("Thread of b")?.getAttribute("aria-label")).toMatch(/3:00\s?PM/);
  });

  it("a row outside a list's environment is a fault, not a silently stale row", () => {
    vi.spyOn(console, "error").mockImplementation(noop);
    // React reports the render's error to the window as well; it is expected here.
    const quiet = (event: ErrorEvent) => event.preventDefault();
    window.addEventListener("error", quiet);
    try {
      expect(() =>
        act(() => view.root.render(<MessageRow email={inA} selected={false} onPress={noop} />)),
      ).toThrow(/RowEnvironment/);
    } finally {
      window.removeEventListener("error", quiet);
    }
  });
});

describe("a swiped row", () => {
  const target = { kind: "email", emailId: SHARED_ID, accountId: "a" } as const;
  const rowId = swipeRowNativeId(target);
  const at = (swipe: Partial<DesktopSwipeableRowProps>) =>
    act(() =>
      view.root.render(
        <RowEnvironment>
          <DesktopSwipeableRow
            target={target}
            active={false}
            swipeX={0}
            side="left"
            action="none"
            springing={false}
            {...swipe}
          >
            <MessageRow email={inA} selected={false} onPress={noop} />
          </DesktopSwipeableRow>
        </RowEnvironment>,
      ),
    );

  it("slides the same row element, still hovered, over the panel of its action, and back", () => {
    at({});
    const row = rowNamed("From a") as HTMLElement;
    act(() => row.dispatchEvent(new MouseEvent("pointerover", { bubbles: true })));
    expect(row.querySelector('[aria-label="Archive message"]')).not.toBeNull();
    // At rest the row's one wrapper carries its id and nothing else.
    const holder = document.getElementById(rowId) as HTMLElement;
    expect(holder.firstElementChild).toBe(row);
    expect(holder.style.length).toBe(0);

    at({ active: true, swipeX: -90, action: "archive" });
    expect(rowNamed("From a")).toBe(row);
    expect(row.querySelector('[aria-label="Archive message"]')).not.toBeNull();
    expect(document.getElementById(rowId)?.style.transform).toBe("translateX(-90px)");
    const panel = document.querySelector<HTMLElement>('[data-swipe-action="archive"]');
    expect(panel?.textContent).toBe("Archive");
    expect(panel?.style.justifyContent).toBe("flex-end");

    at({ active: true, swipeX: 0, action: "archive", springing: true });
    expect(document.getElementById(rowId)?.style.transition).toMatch(/^transform 220ms/);
    at({});
    expect(rowNamed("From a")).toBe(row);
    expect(document.querySelector("[data-swipe-action]")).toBeNull();
    expect(document.getElementById(rowId)?.style.length).toBe(0);
  });
});
