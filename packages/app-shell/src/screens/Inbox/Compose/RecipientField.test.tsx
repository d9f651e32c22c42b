// @vitest-environment jsdom
import { act, useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { resolveTheme } from "@corvanta/ui/theme";
import { reactRootPerTest } from "@corvanta/ui/testing/reactRoot";

import { composeStyles } from "./composeStyles";
import { registerRecipientSuggestions } from "./recipientAutocomplete";
import { RecipientField } from "./RecipientField";

const dom = reactRootPerTest();
const field = () => dom.container.querySelector("input") as HTMLInputElement;
const options = () =>
  [...dom.container.querySelectorAll('[role="option"]')].map((o) => o.getAttribute("aria-label"));

function Harness() {
  const [value, setValue] = useState("ada@x.test, ");
  return (
    <RecipientField
      styles={composeStyles(resolveTheme({ mode: "light" }))}
      label="Recipients"
      value={value}
      onChange={setValue}
    />
  );
}

function type(text: string) {
  act(() => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set?.call(field(), text);
    field().setSelectionRange(text.length, text.length);
    field().dispatchEvent(new Event("input", { bubbles: true }));
  });
}
const press = (key: string) =>
  act(() => {
    field().dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true }));
  });

afterEach(() => registerRecipientSuggestions(null));

describe("RecipientField", () => {
  it("offers contacts for the token being typed; arrows move, Enter picks and keeps typing in the field", async () => {
    registerRecipientSuggestions((query) =>
      Promise.resolve(
        [
          { name: "Grace Hopper", email: "grace@x.test" },
          { name: "", email: "grant@x.test" },
        ].filter((entry) => entry.email.startsWith(query)),
      ),
    );
    act(() => dom.root.render(<Harness />));
    act(() => field().focus());
    type("ada@x.test, gra");
    await vi.waitFor(() => expect(options()).toEqual(["Grace Hopper, grace@x.test", "grant@x.test"]));
    press("ArrowDown");
    press("ArrowDown");
    press("ArrowUp");
    press("Enter");
    expect(field().value).toBe('ada@x.test, "Grace Hopper" <grace@x.test>, ');
    expect(document.activeElement).toBe(field());
    expect(options()).toEqual([]);
  });

  it("looks up once the typing pauses, not for every key", async () => {
    const asked: string[] = [];
    registerRecipientSuggestions((query) => {
      asked.push(query);
      return Promise.resolve([{ name: "Grace Hopper", email: "grace@x.test" }]);
    });
    act(() => dom.root.render(<Harness />));
    act(() => field().focus());
    for (const typed of ["g", "gr", "gra"]) type(`ada@x.test, ${typed}`);
    await vi.waitFor(() => expect(options()).toEqual(["Grace Hopper, grace@x.test"]));
    expect(asked).toEqual(["gra"]);
  });

  it("shows nothing and submits nothing on Enter without suggestions; Escape dismisses a list", async () => {
    registerRecipientSuggestions((query) =>
      Promise.resolve(query === "zz" ? [] : [{ name: "Z", email: "z@x.test" }]),
    );
    act(() => dom.root.render(<Harness />));
    act(() => field().focus());
    type("ada@x.test, zz");
    // While the lookup waits for the typing to pause, only "Searching…" shows; an empty answer shows nothing.
    expect(dom.container.querySelector('[role="listbox"]')?.textContent).toBe("Searching…");
    await vi.waitFor(() => expect(dom.container.querySelector('[role="listbox"]')).toBeNull());
    press("Enter");
    expect(field().value).toBe("ada@x.test, zz");
    type("ada@x.test, z");
    await vi.waitFor(() => expect(options()).toEqual(["Z, z@x.test"]));
    press("Escape");
    expect(dom.container.querySelector('[role="listbox"]')).toBeNull();
  });
});
