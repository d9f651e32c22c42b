import { type SyncClock, systemClock } from "@corvanta/core/sync/clock";

import { ActivityBus, registerActivityBus } from "./activityBus";
import { type AppStateSource, getAppStateSource } from "./appState";

export const HYDRATION_CONCURRENCY = 3;
export const HYDRATION_PAUSED = 0;
export const HYDRATION_RESUME_MS = 500;

/**
 * The inputs that count as the user being busy; watched, never consumed. Key
 * presses count too: a user triaging from the keyboard is working, and the
 * clean-up's batches and their re-reads would otherwise queue in front of
 * each press's writes. So does the wheel: a user scrolling a long list with
 * it clicks nothing for many seconds, and background fetching, clean-up and
 * the re-reads they bring would share each frame of the scroll.
 */
const INPUT_EVENTS = ["pointerdown", "touchstart", "keydown", "wheel"] as const;

export interface ActivityBusOptions {
  clock?: SyncClock;
  appState?: AppStateSource;
  /** Where pointer and touch starts are watched; the page's document by default. */
  inputTarget?: EventTarget | null;
}

export interface StartedActivityBus {
  bus: ActivityBus;
  stop(): void;
}

/**
 * Starts the activity bus and turns it into a body-fetch concurrency: 0 from
 * the tick of an input until 500 ms of quiet, 0 in the background, else 3.
 */
export function startActivityBus(
  onConcurrencyChange: (concurrency: number) => void,
  options: ActivityBusOptions = {},
): StartedActivityBus {
  const clock = options.clock ?? systemClock;
  const bus = new ActivityBus(undefined, clock);
  let concurrency = HYDRATION_CONCURRENCY;
  let resumeTimer: unknown = null;

  const set = (next: number): void => {
    concurrency = next;
    onConcurrencyChange(next);
  };
  const cancelResume = (): void => {
    if (resumeTimer !== null) clock.clearTimeout(resumeTimer);
    resumeTimer = null;
  };

  const unsubscribeInput = bus.subscribe(() => {
    if (concurrency !== HYDRATION_PAUSED) set(HYDRATION_PAUSED);
    cancelResume();
    resumeTimer = clock.setTimeout(() => {
      resumeTimer = null;
      set(HYDRATION_CONCURRENCY);
    }, HYDRATION_RESUME_MS);
  });

  const unsubscribeAppState = (options.appState ?? getAppStateSource()).subscribe((state) => {
    if (state === "active") {
      // Fetching resumes only after the next input and its quiet period.
      bus.setBackground(false);
      return;
    }
    bus.setBackground(true);
    cancelResume();
    set(HYDRATION_PAUSED);
  });

  const target = options.inputTarget === undefined ? (globalThis.document ?? null) : options.inputTarget;
  const onInput = (): void => bus.notify();
  for (const name of INPUT_EVENTS) target?.addEventListener(name, onInput, { capture: true, passive: true });

  registerActivityBus(bus);
  return {
    bus,
    stop() {
      for (const name of INPUT_EVENTS) target?.removeEventListener(name, onInput, { capture: true });
      unsubscribeInput();
      unsubscribeAppState();
      cancelResume();
      bus.dispose();
    },
  };
}
