// @vitest-environment jsdom
import { act, useState } from "react";
import { afterEach, describe, expect, it } from "vitest";

import { reactRootPerTest } from "@corvanta/ui/testing/reactRoot";

import { dispatch, resetShortcutsForTests } from "../shortcuts/dispatcher";
import { ReportProblemLink, ReportProblemOverlay } from "./ReportProblem";

afterEach(() => {
  resetShortcutsForTests();
});

// Registered after the clean-up above, so the root is unmounted before it runs.
const dom = reactRootPerTest();

function SignInFooter() {
  const [open, setOpen] = useState(false);
  return (
    <>
      <ReportProblemLink onPress={() => setOpen(true)} />
      <ReportProblemOverlay visible={open} onClose={() => setOpen(false)}>
        <p>form</p>
      </ReportProblemOverlay>
    </>
  );
}

const named = (name: string) => document.querySelector(`[aria-label="${name}"]`) as HTMLElement | null;
const dialog = () => document.querySelector('[role="dialog"][aria-label="Report a problem"]');

describe("problem report", () => {
  it.each([
    ["the close button", () => named("Close")?.click()],
    ["Escape", () => void dispatch({ key: "escape" })],
    ["the scrim", () => (dialog()?.previousElementSibling as HTMLElement | null)?.click()],
  ])("the link opens the overlay and %s closes it", (_name, close) => {
    act(() => dom.root.render(<SignInFooter />));
    const link = named("Trouble connecting? Report a problem");
    expect(link?.textContent).toBe("Trouble connecting? Report a problem");
    act(() => link?.click());
    expect(dialog()?.textContent).toContain("form");
    act(close);
    expect(dialog()).toBeNull();
  });
});
