import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach } from "vitest";

// React checks this flag before it trusts `act` to flush updates.
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

export interface TestRoot {
  /** The current test's root; render inside `act`. */
  readonly root: Root;
  /** The element the root renders into, attached to the document. */
  readonly container: HTMLElement;
}

/**
 * A fresh React root for each test of the calling file (or describe block),
 * in a container attached to the document; unmounted and removed after the
 * test. Call it where `beforeEach` may be called; read the fields inside tests.
 */
export function reactRootPerTest(): TestRoot {
  let root: Root | undefined;
  let container: HTMLElement | undefined;
  beforeEach(() => {
    container = document.createElement("div");
    document.body.append(container);
    root = createRoot(container);
  });
  afterEach(() => {
    const mounted = root;
    if (mounted) act(() => mounted.unmount());
    container?.remove();
    root = undefined;
    container = undefined;
  });
  const current = <T>(value: T | undefined): T => {
    if (value === undefined) throw new Error("reactRootPerTest: read the root inside a test");
    return value;
  };
  return {
    get root() {
      return current(root);
    },
    get container() {
      return current(container);
    },
  };
}
