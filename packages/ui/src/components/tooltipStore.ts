import { useSyncExternalStore } from "react";

import type { AnchorRect } from "./tooltipPlacement";

export interface TooltipState {
  id: string;
  text: string;
  anchor: AnchorRect;
}

// One tooltip for the whole window: a newer one replaces the older.
let current: TooltipState | null = null;
const listeners = new Set<() => void>();

function publish(next: TooltipState | null): void {
  current = next;
  for (const listener of [...listeners]) listener();
}

export function showTooltip(tooltip: TooltipState): void {
  publish(tooltip);
}

/** Hides the tooltip only when it is still the one with this id. */
export function hideTooltip(id: string): void {
  if (current?.id === id) publish(null);
}

export function currentTooltip(): TooltipState | null {
  return current;
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function useCurrentTooltip(): TooltipState | null {
  return useSyncExternalStore(subscribe, currentTooltip, () => null);
}
