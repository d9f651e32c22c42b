// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { ThemeProvider, useTheme } from "./ThemeProvider";
import type { ThemeMode, ThemeVariant } from "./tokens";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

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

let root: Root;
let container: HTMLElement;

beforeEach(() => {
  container = document.createElement("div");
  container.id = "root";
  document.body.append(container);
  root = createRoot(container);
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

function render(mode: ThemeMode, variant: ThemeVariant) {
  act(() =>
    root.render(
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
    expect(container.textContent).toBe("#EEF4F7");
    expect(document.body.style.backgroundColor).toBe("rgb(238, 244, 247)");
    act(() => scheme.set(true));
    expect(container.textContent).toBe("#090806");
    expect(document.body.style.backgroundColor).toBe("rgb(9, 8, 6)");
    expect(container.style.backgroundColor).toBe("rgb(9, 8, 6)");
  });

  it("stops listening to the system when unmounted", () => {
    const scheme = fakeSystemScheme(false);
    render("dark", "clayPaper");
    expect(container.textContent).toBe("#F4EDE4");
    act(() => root.unmount());
    expect(scheme.listeners.size).toBe(0);
    root = createRoot(container);
  });

  it("gives porcelain air outside any provider", () => {
    act(() => root.render(<Probe />));
    expect(container.textContent).toBe("#EEF4F7");
  });
});
