import type { SwipeAction, SwipeConfig } from "../../../../stores/inbox/settingsTypes";

export const SHORT_RATIO = 0.22;
export const LONG_RATIO = 0.5;
export const POINTER_SHORT_MAX_PX = 72;
export const POINTER_LONG_MAX_PX = 190;

export type SwipeSource = "touch" | "pointer";

/** Commit distances: a finger drags across the row; a wheel or two fingers on glass travel less, so pointer input is capped. */
export function swipeCommitThresholds(
  rowWidth: number,
  source: SwipeSource,
): { shortPx: number; longPx: number } {
  const width = rowWidth === 0 ? 1 : rowWidth;
  const shortPx = SHORT_RATIO * width;
  const longPx = LONG_RATIO * width;
  if (source === "touch") return { shortPx, longPx };
  return { shortPx: Math.min(shortPx, POINTER_SHORT_MAX_PX), longPx: Math.min(longPx, POINTER_LONG_MAX_PX) };
}

export function resolveCommittedSwipeAction(
  config: SwipeConfig,
  direction: "left" | "right",
  reach: "short" | "long",
): SwipeAction {
  const short = direction === "right" ? config.rightShort : config.leftShort;
  if (reach === "short") return short;
  const long = direction === "right" ? config.rightLong : config.leftLong;
  return long === "none" ? short : long;
}

/** The action a released swipe of `offset` pixels commits; "none" below the short distance. */
export function swipeActionForOffset(
  config: SwipeConfig,
  offset: number,
  rowWidth: number,
  source: SwipeSource,
): SwipeAction {
  const { shortPx, longPx } = swipeCommitThresholds(rowWidth, source);
  const distance = Math.abs(offset);
  if (distance < shortPx) return "none";
  return resolveCommittedSwipeAction(
    config,
    offset >= 0 ? "right" : "left",
    distance >= longPx ? "long" : "short",
  );
}
