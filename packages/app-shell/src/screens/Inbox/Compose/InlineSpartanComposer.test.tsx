// @vitest-environment jsdom
import { act } from "react";
import { describe, expect, it, vi } from "vitest";

import { reactRootPerTest } from "@corvanta/ui/testing/reactRoot";

import { InlineSpartanComposer } from "./InlineSpartanComposer";

const dom = reactRootPerTest();
const field = () => dom.container.querySelector('[aria-label="Reply body"]') as HTMLTextAreaElement;
const send = () =>
  [...dom.container.querySelectorAll("button")].find((b) => b.textContent === "Send") as HTMLButtonElement;

function type(text: string) {
  act(() => {
    Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value")?.set?.call(field(), text);
    field().dispatchEvent(new Event("input", { bubbles: true }));
  });
}

describe("InlineSpartanComposer", () => {
  it("sends only a body with words in it, then clears the field; the link hands the body to the full composer", () => {
    const onSend = vi.fn();
    const onPromote = vi.fn();
    act(() => dom.root.render(<InlineSpartanComposer onSend={onSend} onPromoteToFullCompose={onPromote} />));
    expect(field().placeholder).toBe("Reply here…");
    type("  \n ");
    expect(send().disabled).toBe(true);
    type("Sounds good");
    act(() =>
      (dom.container.querySelector('[aria-label="Switch to full composer"]') as HTMLButtonElement).click(),
    );
    expect(onPromote).toHaveBeenCalledWith("Sounds good");
    act(() => send().click());
    expect(onSend).toHaveBeenCalledWith("Sounds good");
    expect(field().value).toBe("");
    expect(send().disabled).toBe(true);
  });
});
