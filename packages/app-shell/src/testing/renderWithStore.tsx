import { QueryClientProvider } from "@tanstack/react-query";
import { act } from "react";
import { createRoot } from "react-dom/client";

import type { Database } from "@corvanta/database/database";
import { startDatabaseQueryBridge } from "@corvanta/database/readCache/queryBridge";
import { createDatabaseQueryClient } from "@corvanta/database/readCache/queryClient";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

export interface RenderedHook<T> {
  /** The value of the latest render. */
  current(): T;
  renders(): number;
  /** The reads of its query cache still running. */
  fetching(): number;
  unmount(): void;
}

/** Mounts `useHook` in a real React root over the database's query cache and change events. */
export function renderHookOver<T>(db: Database, useHook: () => T): RenderedHook<T> {
  const client = createDatabaseQueryClient();
  const stopBridge = startDatabaseQueryBridge(db.events, client);
  const container = document.createElement("div");
  const root = createRoot(container);
  let value: T | undefined;
  let count = 0;
  function Probe() {
    value = useHook();
    count++;
    return null;
  }
  act(() =>
    root.render(
      <QueryClientProvider client={client}>
        <Probe />
      </QueryClientProvider>,
    ),
  );
  return {
    current: () => value as T,
    renders: () => count,
    fetching: () => client.isFetching(),
    unmount() {
      act(() => root.unmount());
      stopBridge();
      client.clear();
    },
  };
}

/** Hooks a test file mounts over its current database; `unmountAll` (in `afterEach`) releases them. */
export function hookMounter(currentDb: () => Database) {
  const mounted: RenderedHook<unknown>[] = [];
  return {
    render<T>(useHook: () => T): RenderedHook<T> {
      const hook = renderHookOver(currentDb(), useHook);
      mounted.push(hook);
      return hook;
    },
    unmountAll(): void {
      for (const hook of mounted.splice(0)) hook.unmount();
    },
  };
}

/** Lets React and the database work until `check` holds; fails after 10 s. */
export async function untilHolds(check: () => boolean | Promise<boolean>): Promise<void> {
  const deadline = Date.now() + 10_000;
  while (!(await check())) {
    if (Date.now() > deadline) throw new Error("condition never held");
    await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
  }
}
