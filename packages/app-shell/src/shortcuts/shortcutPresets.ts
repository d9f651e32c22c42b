import {
  SHORTCUT_PRESET_IDS,
  isShortcutPresetId,
  type Binding,
  type ShortcutOverrides,
  type ShortcutPresetId,
} from "./bindingTypes";
import { conflictsOf, parseBinding, serializeBinding } from "./bindings";
import { COMMANDS, type Command } from "./commands";

export { SHORTCUT_PRESET_IDS, isShortcutPresetId };

export interface ShortcutPreset {
  id: ShortcutPresetId;
  label: string;
  /** Replacement binding sets; the other commands keep their defaults. */
  bindings: Readonly<Record<string, readonly Binding[]>>;
}

function keymap(entries: Record<string, string>): Record<string, readonly Binding[]> {
  return Object.fromEntries(Object.entries(entries).map(([id, text]) => [id, [parseBinding(text)]]));
}

export const SHORTCUT_PRESETS: Readonly<Record<ShortcutPresetId, ShortcutPreset>> = {
  corvanta: { id: "corvanta", label: "Corvanta", bindings: {} },
  gmail: {
    id: "gmail",
    label: "Gmail",
    bindings: keymap({
      "mail.new": "c",
      "mail.reply": "r",
      "mail.replyAll": "a",
      "mail.forward": "f",
      // Reply-all takes "a", so archive keeps only "e".
      "mail.archive": "e",
      "mail.toggleRead": "shift+u",
      "search.focus": "/",
      "thread.nextMessage": "n",
      "thread.prevMessage": "p",
    }),
  },
  outlook: {
    id: "outlook",
    label: "Outlook",
    bindings: keymap({
      "mail.reply": "cmd+r",
      "mail.replyAll": "cmd+shift+r",
      "mail.forward": "cmd+f",
      "mail.toggleRead": "cmd+u",
      "search.focus": "cmd+e",
    }),
  },
  "apple-mail": {
    id: "apple-mail",
    label: "Apple Mail",
    bindings: keymap({
      "mail.reply": "cmd+r",
      "mail.replyAll": "cmd+shift+r",
      "mail.forward": "cmd+shift+f",
      "mail.archive": "cmd+ctrl+a",
      "mail.toggleRead": "cmd+shift+u",
      "search.focus": "cmd+alt+f",
      "compose.send": "cmd+shift+d",
    }),
  },
  "single-key": {
    id: "single-key",
    label: "Single-key",
    bindings: keymap({
      "mail.new": "c",
      "mail.reply": "shift+r",
      "mail.replyAll": "r",
      "mail.forward": "f",
      "mail.toggleRead": "u",
      "search.focus": "cmd+f",
      "mail.togglePinned": "d",
      "mail.toggleReplyLater": "g",
    }),
  },
};

function presetOf(presetId: string): ShortcutPreset {
  return SHORTCUT_PRESETS[isShortcutPresetId(presetId) ? presetId : "corvanta"];
}

/** The user's override (null gives none), else the preset's entry, else the defaults. */
export function resolveEffectiveBindings(
  command: Command,
  presetId: string,
  overrides: ShortcutOverrides,
): readonly Binding[] {
  if (Object.hasOwn(overrides, command.id)) return overrides[command.id] ?? [];
  return presetOf(presetId).bindings[command.id] ?? command.defaultBindings;
}

export function findEffectiveConflicts(
  presetId: string,
  overrides: ShortcutOverrides,
): Record<string, string[]> {
  return conflictsOf((command) => resolveEffectiveBindings(command, presetId, overrides));
}

/** Every resolved chord of every command in text form, de-duplicated and sorted. */
export function serializeEffectiveChords(presetId: string, overrides: ShortcutOverrides): string[] {
  const chords = new Set<string>();
  for (const command of COMMANDS) {
    for (const binding of resolveEffectiveBindings(command, presetId, overrides))
      chords.add(serializeBinding(binding));
  }
  return [...chords].sort();
}
