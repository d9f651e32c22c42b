import { useEffect, useRef } from "react";

import { isEditableTarget } from "../lib/editableTarget";

/** A component-local shortcut outside the command registry. */
export interface Shortcut {
  /** "Shift+K", "Cmd+Shift+M", "/", "?". */
  keys: string;
  ariaKeyshortcuts: string;
  action: (event: KeyboardEvent) => void;
  when?: () => boolean;
  allowInInputs?: boolean;
  description: string;
}

const KEY_ALIASES: Readonly<Record<string, string>> = {
  " ": "space",
  Spacebar: "space",
  Escape: "escape",
  Esc: "escape",
  ArrowUp: "up",
  ArrowDown: "down",
  ArrowLeft: "left",
  ArrowRight: "right",
};

export function normalizeEventKey(key: string): string {
  return KEY_ALIASES[key] ?? key.toLowerCase();
}

interface KeySpec {
  key: string;
  cmd: boolean;
  ctrl: boolean;
  shift: boolean;
  alt: boolean;
}

function parseKeys(keys: string): KeySpec {
  const spec: KeySpec = { key: "", cmd: false, ctrl: false, shift: false, alt: false };
  // "+" alone, or as the last part, is the key itself.
  const parts = keys === "+" ? ["+"] : keys.split("+");
  for (const raw of parts) {
    const part = raw.trim().toLowerCase();
    if (part === "cmd" || part === "meta") spec.cmd = true;
    else if (part === "ctrl" || part === "control") spec.ctrl = true;
    else if (part === "shift") spec.shift = true;
    else if (part === "alt" || part === "option") spec.alt = true;
    else spec.key = normalizeEventKey(raw.trim().length === 1 ? raw.trim() : part);
  }
  return spec;
}

/** Cmd and Ctrl both mean the Ctrl key; a spec naming both needs Meta and Ctrl down. */
function matches(spec: KeySpec, event: KeyboardEvent): boolean {
  if (spec.key !== normalizeEventKey(event.key)) return false;
  if (spec.shift !== event.shiftKey || spec.alt !== event.altKey) return false;
  if (spec.cmd && spec.ctrl) return event.metaKey && event.ctrlKey;
  if (spec.cmd || spec.ctrl) return event.ctrlKey;
  return !event.ctrlKey && !event.metaKey;
}

/** The first shortcut in list order that the event matches and whose rules pass. */
export function findShortcut(
  list: readonly Shortcut[],
  predicate: (shortcut: Shortcut) => boolean,
): Shortcut | undefined {
  return list.find(predicate);
}

/** One document key-down listener per mounted caller, always reading the latest list. */
export function useKeyboardShortcuts(shortcuts: readonly Shortcut[]): void {
  const latest = useRef(shortcuts);
  useEffect(() => {
    latest.current = shortcuts;
  });
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const fromEditable = isEditableTarget(event.target);
      const shortcut = findShortcut(
        latest.current,
        (candidate) =>
          matches(parseKeys(candidate.keys), event) &&
          (!fromEditable || candidate.allowInInputs === true) &&
          (candidate.when?.() ?? true),
      );
      if (!shortcut) return;
      event.preventDefault();
      shortcut.action(event);
    };
    document.addEventListener("keydown", onKeyDown);
    return () => document.removeEventListener("keydown", onKeyDown);
  }, []);
}
