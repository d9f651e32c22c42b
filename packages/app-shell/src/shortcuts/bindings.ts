import type { Binding, ShortcutOverrides } from "./bindingTypes";
import { COMMANDS, type Command } from "./commands";

const MODIFIERS = ["cmd", "shift", "alt", "ctrl"] as const;

/** Keys that are only ever part of a chord, never one. */
export const MODIFIER_ONLY_KEYS: ReadonlySet<string> = new Set([
  "control",
  "shift",
  "alt",
  "meta",
  "os",
  "altgraph",
  "capslock",
  "fn",
  "hyper",
  "super",
]);

/** The text form: the set modifiers in the order cmd, shift, alt, ctrl, then the key, joined by "+". */
export function serializeBinding(binding: Binding): string {
  return [...MODIFIERS.filter((mod) => binding[mod]), binding.key].join("+");
}

export function bindingsMatch(a: Binding, b: Binding): boolean {
  return a.key === b.key && MODIFIERS.every((mod) => Boolean(a[mod]) === Boolean(b[mod]));
}

const MODIFIER_WORDS: Readonly<Record<string, (typeof MODIFIERS)[number]>> = {
  cmd: "cmd",
  meta: "cmd",
  command: "cmd",
  shift: "shift",
  alt: "alt",
  option: "alt",
  opt: "alt",
  ctrl: "ctrl",
  control: "ctrl",
};

/** A binding from its text form ("cmd+shift+r"); a structured binding is returned as it is. */
export function parseBinding(input: Binding | string): Binding {
  if (typeof input !== "string") return input;
  const binding: { -readonly [K in keyof Binding]: Binding[K] } = { key: "" };
  for (const part of input.toLowerCase().split("+")) {
    const word = part.trim();
    const modifier = MODIFIER_WORDS[word];
    if (modifier) binding[modifier] = true;
    else if (word) binding.key = word;
  }
  if (!binding.key) throw new Error(`shortcuts: parseBinding("${input}") has no key`);
  return binding;
}

const KEY_NAMES: Readonly<Record<string, string>> = {
  enter: "Enter",
  backspace: "Backspace",
  tab: "Tab",
  escape: "Esc",
  space: "Space",
  up: "Up",
  down: "Down",
  left: "Left",
  right: "Right",
};

/** The printed chord: Ctrl+Shift+R. */
export function formatBinding(binding: Binding, isApplePlatform: boolean): string {
  const parts: string[] = [];
  if (isApplePlatform) {
    if (binding.ctrl) parts.push("Ctrl");
    if (binding.cmd) parts.push("Cmd");
  } else if (binding.cmd || binding.ctrl) {
    parts.push("Ctrl");
  }
  if (binding.alt) parts.push("Alt");
  if (binding.shift) parts.push("Shift");
  parts.push(KEY_NAMES[binding.key] ?? binding.key.toUpperCase());
  return parts.join("+");
}

/** The printed chord for the running platform, which is never an Apple one here. */
export function displayBinding(binding: Binding): string {
  return formatBinding(binding, false);
}

const SYSTEM_BINDINGS = [
  "cmd+q",
  "cmd+w",
  "cmd+h",
  "cmd+m",
  "cmd+,",
  "cmd+tab",
  "cmd+shift+tab",
  "cmd+space",
  "alt+f4",
  "tab",
  "shift+tab",
];
const SYSTEM_TEXTS = new Set(SYSTEM_BINDINGS);

/** Chords the system keeps; the shortcut editor refuses them. */
export function isSystemBinding(binding: Binding): boolean {
  return SYSTEM_TEXTS.has(serializeBinding(binding));
}

/** The user's override when there is one (null gives none), else the defaults. */
export function resolveBindings(command: Command, overrides: ShortcutOverrides): readonly Binding[] {
  if (Object.hasOwn(overrides, command.id)) return overrides[command.id] ?? [];
  return command.defaultBindings;
}

/** Groups of commands of one scope sharing a chord, keyed "scope|chord". */
export function conflictsOf(resolve: (command: Command) => readonly Binding[]): Record<string, string[]> {
  const groups = new Map<string, string[]>();
  for (const command of COMMANDS) {
    for (const binding of resolve(command)) {
      const key = `${command.scope}|${serializeBinding(binding)}`;
      const ids = groups.get(key) ?? [];
      if (!ids.includes(command.id)) ids.push(command.id);
      groups.set(key, ids);
    }
  }
  return Object.fromEntries([...groups].filter(([, ids]) => ids.length > 1));
}

/** Conflicts among the defaults and the overrides only. */
export function findConflicts(overrides: ShortcutOverrides): Record<string, string[]> {
  return conflictsOf((command) => resolveBindings(command, overrides));
}
