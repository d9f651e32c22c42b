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
    unmount() {
      act(() => root.unmount());
      stopBridge();
      client.clear();
    },
  };
}
