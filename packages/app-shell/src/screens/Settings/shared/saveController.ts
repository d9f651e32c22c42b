export type SaveStatus = "idle" | "saving" | "saved";

export interface SaveState {
  status: SaveStatus;
  /** The message of the last failed save, or null. */
  error: string | null;
}

/** How long "Saved" stays up after a save went through. */
export const SAVED_HOLD_MS = 2_000;

export interface SaveController {
  getState(): SaveState;
  save(fn: () => Promise<unknown> | unknown): Promise<void>;
  fail(message: string): void;
  reset(): void;
  dispose(): void;
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

/**
 * The save button's state machine. A save that fails never shows "Saved"; a
 * save started during the hold owns the state from then on, so the earlier
 * hold cannot flip it back; after dispose nothing is emitted, late saves included.
 */
export function createSaveController(
  onChange: (state: SaveState) => void,
  holdMs: number = SAVED_HOLD_MS,
): SaveController {
  let state: SaveState = { status: "idle", error: null };
  let hold: ReturnType<typeof setTimeout> | null = null;
  let generation = 0;
  let disposed = false;

  const emit = (next: SaveState) => {
    if (disposed) return;
    state = next;
    onChange(next);
  };
  const cancelHold = () => {
    if (hold !== null) clearTimeout(hold);
    hold = null;
  };

  return {
    getState: () => state,
    async save(fn) {
      if (disposed) return;
      cancelHold();
      const mine = ++generation;
      emit({ status: "saving", error: null });
      try {
        await fn();
      } catch (error) {
        if (mine === generation) emit({ status: "idle", error: messageOf(error) });
        return;
      }
      if (mine !== generation || disposed) return;
      emit({ status: "saved", error: null });
      hold = setTimeout(() => {
        hold = null;
        if (mine === generation) emit({ status: "idle", error: null });
      }, holdMs);
    },
    fail(message) {
      cancelHold();
      generation += 1;
      emit({ status: "idle", error: message });
    },
    reset() {
      cancelHold();
      generation += 1;
      emit({ status: "idle", error: null });
    },
    dispose() {
      cancelHold();
      disposed = true;
    },
  };
}
