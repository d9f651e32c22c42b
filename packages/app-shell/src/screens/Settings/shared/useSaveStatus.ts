import { useCallback, useEffect, useMemo, useRef, useState } from "react";

import { createSaveController, SAVED_HOLD_MS, type SaveController, type SaveState } from "./saveController";

export interface SaveStatusHandle extends SaveState {
  save: SaveController["save"];
  fail: SaveController["fail"];
  reset: SaveController["reset"];
}

/** One save controller per mount, disposed on unmount (a remount gets a fresh one). */
export function useSaveStatus(holdMs: number = SAVED_HOLD_MS): SaveStatusHandle {
  const [state, setState] = useState<SaveState>({ status: "idle", error: null });
  const controller = useRef<SaveController | null>(null);
  useEffect(() => {
    const created = createSaveController(setState, holdMs);
    controller.current = created;
    return () => {
      created.dispose();
      if (controller.current === created) controller.current = null;
    };
  }, [holdMs]);
  const save = useCallback<SaveController["save"]>(
    (fn) => controller.current?.save(fn) ?? Promise.resolve(),
    [],
  );
  const fail = useCallback((message: string) => controller.current?.fail(message), []);
  const reset = useCallback(() => controller.current?.reset(), []);
  return useMemo(() => ({ ...state, save, fail, reset }), [state, save, fail, reset]);
}
