// @vitest-environment jsdom
import { act } from "react";
import { beforeEach, describe, expect, it } from "vitest";

import { reactRootPerTest } from "../testing/reactRoot";

import { ThemeProvider, useTheme } from "./ThemeProvider";
import type { ThemeMode, ThemeVariant } from "./tokens";

/** A system colour scheme the test can flip, as the operating system does. */
function fakeSystemScheme(dark: boolean) {
  const listeners = new Set<() => void>();
  const query = {
    get matches() {
      return dark;
    },
    addEventListener: (_: string, listener: () => void) => listeners.add(listener),
    removeEventListener: (_: string, listener: () => void) => listeners.delete(listener),
  };
  window.matchMedia = () => query as unknown as MediaQueryList;
  return {
    set(next: boolean) {
      dark = next;
      for (const listener of listeners) listener();
    },
    listeners,
  };
}

function Probe() {
  return <span>{useTheme().colors.bg}</span>;
}

const dom = reactRootPerTest();

beforeEach(() => {
  dom.container.id = "root";
});

function render(mode: ThemeMode, variant: ThemeVariant) {
  act(() =>
    dom.root.render(
      <ThemeProvider mode={mode} variant={variant}>
        <Probe />
      </ThemeProvider>,
    ),
  );
}

describe("ThemeProvider", () => {
  it("follows the system scheme live in system mode and paints the page", () => {
    const scheme = fakeSystemScheme(false);
    render("system", "default");
    expect(dom.container.textContent).toBe("#EEF4F7");
    expect(document.body.style.backgroundColor).toBe("rgb(238, 244, 247)");
    act(() => scheme.set(true));
    expect(dom.container.textContent).toBe("#090806");
    expect(document.body.style.backgroundColor).toBe("rgb(9, 8, 6)");
    expect(dom.container.style.backgroundColor).toBe("rgb(9, 8, 6)");
  });

  it("stops listening to the system when unmounted", () => {
    const scheme = fakeSystemScheme(false);
    render("dark", "clayPaper");
    expect(dom.container.textContent).toBe("#F4EDE4");
    act(() => dom.root.unmount());
    expect(scheme.listeners.size).toBe(0);
  });

  it("gives porcelain air outside any provider", () => {
    act(() => dom.root.render(<Probe />));
    expect(dom.container.textContent).toBe("#EEF4F7");
  });
});
