import type { ToastInput, ToastState } from "./uiTypes";

export const DEFAULT_TOAST_DURATION_MS = 4_000;

function randomBase36(length: number): string {
  let text = "";
  while (text.length < length) text += Math.random().toString(36).slice(2);
  return text.slice(0, length);
}

export function newToastId(nowMs: number = Date.now()): string {
  return `toast-${nowMs}-${randomBase36(6)}`;
}

/**
 * The toast list after pushing `input` over `shown`: one toast at a time; a
 * repeat of the shown toast's dedupe key counts up instead of starting over.
 * Null when nothing changes.
 */
export function nextToasts(
  shown: ToastState | undefined,
  input: ToastInput,
  id: string,
): ToastState[] | null {
  if (!input.message?.trim()) return null;
  let message = input.message;
  let count = 1;
  if (input.dedupeKey !== undefined && shown?.dedupeKey === input.dedupeKey) {
    count = (shown.count ?? 1) + 1;
    message = input.pluralize ? input.pluralize(count) : input.message;
    if (!message.trim()) return null;
  }
  const toast: ToastState = {
    id,
    message,
    kind: input.kind ?? "info",
    durationMs: input.durationMs ?? DEFAULT_TOAST_DURATION_MS,
    count,
    ...(input.action ? { action: input.action } : {}),
    ...(input.dedupeKey !== undefined ? { dedupeKey: input.dedupeKey } : {}),
  };
  return [toast];
}
