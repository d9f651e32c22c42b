import {
  setMetaOrCtrlKeyDown,
  setShiftKeyDown,
  type ArrowDirection,
} from "@corvanta/app-shell/services/nativeInput";

import { isEditableTarget } from "@corvanta/app-shell/lib/editableTarget";
import type { InputSubscribers } from "./inputSubscribers";

const ARROW_KEYS: Readonly<Record<string, ArrowDirection>> = {
  ArrowUp: "up",
  ArrowDown: "down",
  Home: "home",
  End: "end",
};

// Chords whose web-view default (new window, reload, find, ...) would act on
// the page while the user types; inside an editor they are only swallowed.
const DESTRUCTIVE_CHORD_LETTERS = new Set(["n", "r", "f", "m", "k"]);

function feedModifiers(event: KeyboardEvent): void {
  setShiftKeyDown(event.shiftKey);
  // Ctrl is the multi-select modifier here.
  setMetaOrCtrlKeyDown(event.ctrlKey);
}

const ACTIVATABLE =
  'button, a[href], summary, [role="button"], [role^="menuitem"], [role="tab"], [role="switch"]';

/** A control that Enter or Space activates by itself. */
function isActivatableControl(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest(ACTIVATABLE) !== null;
}

/** A single character lower-cased, else the key's name. */
function shortcutKey(key: string): string {
  return key.length === 1 ? key.toLowerCase() : key;
}

/**
 * Turns a key down into the input hooks' events. Inside an editor only
 * Escape and Ctrl+Enter are forwarded, so typing never fires a shortcut.
 */
export function forwardKeyDown(event: KeyboardEvent, subscribers: InputSubscribers): void {
  feedModifiers(event);
  const { key, ctrlKey, metaKey, altKey, shiftKey } = event;
  const cmd = ctrlKey || metaKey;

  if (key === "Escape" && !cmd && !altKey && !shiftKey) {
    subscribers.keyShortcut.callAll({ key: "escape", cmd: false, shift: false });
    return;
  }
  if (key === "Enter" && ctrlKey && !altKey && !metaKey) {
    subscribers.keyShortcut.callAll({ key: "enter", cmd: true, shift: shiftKey });
    event.preventDefault();
    return;
  }

  if (isEditableTarget(event.target)) {
    if (cmd && !altKey && DESTRUCTIVE_CHORD_LETTERS.has(key.toLowerCase())) event.preventDefault();
    return;
  }
  // Enter and Space press the focused button or link, as a keyboard user expects,
  // rather than a shortcut bound to the same key.
  if (
    (key === "Enter" || key === " ") &&
    !cmd &&
    !altKey &&
    !shiftKey &&
    isActivatableControl(event.target)
  ) {
    return;
  }

  if ((key === "Backspace" || key === "Delete") && !cmd && !altKey && !shiftKey) {
    subscribers.deleteKey.callAll();
    return;
  }
  const direction = ARROW_KEYS[key];
  if (direction && !cmd && !altKey) {
    subscribers.arrowKey.callAll(direction, shiftKey);
    return;
  }
  if (key === "?" && !cmd && !altKey) {
    subscribers.keyShortcut.callAll({ key: "?", cmd: false, shift: shiftKey });
    event.preventDefault();
    return;
  }

  // With a shortcut handler present, the web view's own Ctrl keys (reload,
  // new window, find) never act.
  if (cmd && subscribers.keyShortcut.size > 0) event.preventDefault();
  const answers = subscribers.keyShortcut.callAll({
    key: shortcutKey(key),
    cmd,
    shift: shiftKey,
    alt: altKey,
  });
  // A consumed key is not also typed into the field its handler focused.
  if (answers.some((answer) => answer === true)) event.preventDefault();
}

export function forwardKeyUp(event: KeyboardEvent): void {
  feedModifiers(event);
}
