import { quietSlot } from "@corvanta/core/platform/serviceRegistry";

export type AppState = "active" | "background" | "inactive";

/** Tells whether the application is in front; the page's visibility stands for it by default. */
export interface AppStateSource {
  subscribe(listener: (state: AppState) => void): () => void;
}

function documentAppState(): AppStateSource {
  return {
    subscribe(listener) {
      if (typeof document === "undefined") return () => undefined;
      const onChange = (): void => listener(document.visibilityState === "hidden" ? "background" : "active");
      document.addEventListener("visibilitychange", onChange);
      return () => document.removeEventListener("visibilitychange", onChange);
    },
  };
}

const slot = quietSlot<AppStateSource>("registerAppStateSource", documentAppState());

export const registerAppStateSource = slot.register;
export const getAppStateSource = slot.get;
