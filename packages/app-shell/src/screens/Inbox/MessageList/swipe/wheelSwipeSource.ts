export const WHEEL_IDLE_END_MS = 120;
export const WHEEL_LOCK_PX = 6;
export const WHEEL_DELTA_LINE_PX = 16;
export const WHEEL_DELTA_PAGE_PX = 800;

const DOM_DELTA_LINE = 1;
const DOM_DELTA_PAGE = 2;

export type SwipePhase = "begin" | "update" | "end" | "cancel";

export interface ScrollWheelEvent {
  phase: SwipePhase;
  translationX: number;
  x?: number;
  y?: number;
  rowId?: string;
  source?: "touch" | "pointer";
}

export interface WheelSample {
  deltaX: number;
  deltaY: number;
  clientX: number;
  clientY: number;
  deltaMode?: number;
}

export interface WheelSwipeSource {
  /** Feeds one wheel event; true when the gesture owns it (the caller cancels its default action). */
  handle(sample: WheelSample, nowMs: number): boolean;
  tick(nowMs: number): void;
  cancel(): void;
}

const toPixels = (delta: number, mode: number | undefined) =>
  mode === DOM_DELTA_LINE
    ? delta * WHEEL_DELTA_LINE_PX
    : mode === DOM_DELTA_PAGE
      ? delta * WHEEL_DELTA_PAGE_PX
      : delta;

/**
 * Turns horizontal wheel and trackpad scrolling over a row into a begin,
 * update, end stream. Pure: time comes in with each call.
 */
export function createWheelSwipeSource(deps: {
  emit(event: ScrollWheelEvent): void;
  hitTestRow(x: number, y: number): string | null;
}): WheelSwipeSource {
  let sumX = 0;
  let sumY = 0;
  let lastPreClaimAt = -Infinity;
  let live: { rowId: string; offset: number; lastAt: number } | null = null;

  const resetSums = () => {
    sumX = 0;
    sumY = 0;
  };

  return {
    handle(sample, nowMs) {
      const dx = toPixels(sample.deltaX, sample.deltaMode);
      const dy = toPixels(sample.deltaY, sample.deltaMode);
      if (live) {
        live.offset += dx;
        live.lastAt = nowMs;
        deps.emit({ phase: "update", translationX: live.offset, rowId: live.rowId, source: "pointer" });
        return true;
      }
      if (nowMs - lastPreClaimAt >= WHEEL_IDLE_END_MS) resetSums();
      lastPreClaimAt = nowMs;
      sumX += dx;
      sumY += dy;
      if (Math.abs(sumX) <= Math.abs(sumY) || Math.abs(sumX) < WHEEL_LOCK_PX) return false;
      const rowId = deps.hitTestRow(sample.clientX, sample.clientY);
      if (rowId === null) {
        resetSums();
        return false;
      }
      live = { rowId, offset: sumX, lastAt: nowMs };
      resetSums();
      deps.emit({
        phase: "begin",
        translationX: live.offset,
        x: sample.clientX,
        y: sample.clientY,
        rowId,
        source: "pointer",
      });
      return true;
    },
    tick(nowMs) {
      if (live) {
        if (nowMs - live.lastAt < WHEEL_IDLE_END_MS) return;
        deps.emit({ phase: "end", translationX: live.offset, rowId: live.rowId, source: "pointer" });
        live = null;
        resetSums();
        return;
      }
      if (nowMs - lastPreClaimAt >= WHEEL_IDLE_END_MS) resetSums();
    },
    cancel() {
      if (!live) return;
      deps.emit({ phase: "cancel", translationX: live.offset, rowId: live.rowId, source: "pointer" });
      live = null;
      resetSums();
    },
  };
}
