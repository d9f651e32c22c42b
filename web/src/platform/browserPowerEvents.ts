import type { PowerEventKind, PowerEventPayloads, PowerEvents } from "@corvanta/core/platform/powerEvents";

type Handler = (payload: PowerEventPayloads[PowerEventKind]) => void;

/**
 * Power events from the browser: the network flag and the page's visibility.
 * Nothing here emits "terminate"; the page's unload events stand for it.
 */
export function browserPowerEvents(scope: Window = window): PowerEvents {
  const handlers = new Map<PowerEventKind, Set<Handler>>();
  let online = scope.navigator.onLine;
  let offlineSince = 0;

  function emit<K extends PowerEventKind>(kind: K, payload: PowerEventPayloads[K]): void {
    for (const handler of [...(handlers.get(kind) ?? [])]) handler(payload);
  }

  scope.addEventListener("offline", () => {
    if (!online) return;
    online = false;
    offlineSince = Date.now();
    emit("offline", {});
  });
  scope.addEventListener("online", () => {
    if (online) return;
    online = true;
    emit("online", {});
    emit("resume", { offlineMs: Date.now() - offlineSince });
  });
  scope.document.addEventListener("visibilitychange", () => {
    if (scope.document.visibilityState === "hidden") emit("suspend", {});
    else emit("resume", { offlineMs: 0 });
  });

  return {
    on(kind, handler) {
      let set = handlers.get(kind);
      if (!set) handlers.set(kind, (set = new Set()));
      const entry = handler as Handler;
      set.add(entry);
      return () => set.delete(entry);
    },
    isOnline: () => online,
    isCellular: () => false,
  };
}
