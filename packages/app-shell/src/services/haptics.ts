export type HapticIntent = "selection" | "light" | "medium" | "heavy" | "success" | "warning" | "error";

export type HapticsProvider = (intent: HapticIntent) => void;

let provider: HapticsProvider | null = null;

export function registerHaptics(next: HapticsProvider | null): void {
  provider = next;
}

/** A tactile cue where the platform has one; nothing on the desktop. */
export function haptics(intent: HapticIntent): void {
  provider?.(intent);
}
