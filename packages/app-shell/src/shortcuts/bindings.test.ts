import { describe, expect, it } from "vitest";

import { SHORTCUT_PRESET_IDS } from "./bindingTypes";
import { findConflicts, formatBinding, isSystemBinding, parseBinding, serializeBinding } from "./bindings";
import { COMMANDS, getCommand } from "./commands";
import {
  findEffectiveConflicts,
  resolveEffectiveBindings,
  serializeEffectiveChords,
} from "./shortcutPresets";

function chords(id: string, preset: string, overrides = {}): string[] {
  const command = getCommand(id);
  if (!command) throw new Error(`no command ${id}`);
  return resolveEffectiveBindings(command, preset, overrides).map(serializeBinding);
}

describe("the command registry", () => {
  it("holds the 33 commands with unique ids, none locked", () => {
    expect(COMMANDS).toHaveLength(33);
    expect(new Set(COMMANDS.map((command) => command.id)).size).toBe(33);
    expect(COMMANDS.some((command) => command.locked)).toBe(false);
    expect(COMMANDS.some((command) => command.scope === "pane.sidebar")).toBe(false);
  });
});

describe("presets", () => {
  it.each(SHORTCUT_PRESET_IDS)("%s has no same-scope conflict without overrides", (preset) => {
    expect(findEffectiveConflicts(preset, {})).toEqual({});
  });

  it.each(SHORTCUT_PRESET_IDS)("%s binds no reserved chord", (preset) => {
    for (const command of COMMANDS) {
      for (const binding of resolveEffectiveBindings(command, preset, {}))
        expect(isSystemBinding(binding)).toBe(false);
    }
  });

  it.each([
    ["mail.replyAll", "gmail", ["a"]],
    ["mail.archive", "gmail", ["e"]],
    ["mail.archive", "corvanta", ["e", "a"]],
    ["mail.archive", "apple-mail", ["cmd+ctrl+a"]],
    ["search.focus", "outlook", ["cmd+e"]],
    ["mail.togglePinned", "single-key", ["d"]],
    ["list.next", "gmail", ["down", "j"]],
    ["mail.new", "emacs", ["cmd+n"]],
  ])("%s under %s is %j", (id, preset, expected) => {
    expect(chords(id, preset)).toEqual(expected);
  });

  it("lets an override beat the preset and a null override disable the command", () => {
    expect(chords("mail.replyAll", "gmail", { "mail.replyAll": [{ key: "x" }] })).toEqual(["x"]);
    expect(chords("mail.trash", "corvanta", { "mail.trash": null })).toEqual([]);
  });

  it("reports a conflict the user's override makes, keyed by scope and chord", () => {
    expect(findEffectiveConflicts("gmail", { "mail.toggleStar": [{ key: "e" }] })).toEqual({
      "global|e": ["mail.archive", "mail.toggleStar"],
    });
    expect(findConflicts({ "mail.new": [{ key: "s" }] })).toEqual({
      "global|s": ["mail.new", "mail.toggleStar"],
    });
  });

  it("never counts equal chords of different scopes as a conflict", () => {
    expect(Object.keys(findConflicts({}))).toEqual([]);
    expect(chords("list.next", "corvanta")).toContain("down");
    expect(chords("reading.scrollDown", "corvanta")).toEqual(["down"]);
  });

  it("lists every resolved chord once, sorted", () => {
    const all = serializeEffectiveChords("corvanta", {});
    expect(all).toEqual([...new Set(all)].sort());
    expect(all).toContain("cmd+enter");
  });
});

describe("binding text", () => {
  it.each([
    [{ key: "r", cmd: true, shift: true }, "Ctrl+Shift+R"],
    [{ key: "a", cmd: true, ctrl: true }, "Ctrl+A"],
    [{ key: "u", cmd: true, alt: true }, "Ctrl+Alt+U"],
    [{ key: "escape" }, "Esc"],
    [{ key: "enter", cmd: true }, "Ctrl+Enter"],
    [{ key: "space" }, "Space"],
    [{ key: "/" }, "/"],
  ])("formats %j as %s", (binding, text) => {
    expect(formatBinding(binding, false)).toBe(text);
  });

  it.each([
    ["Cmd+Shift+R", { key: "r", cmd: true, shift: true }],
    ["meta + option + k", { key: "k", cmd: true, alt: true }],
    ["control+a+b", { key: "b", ctrl: true }],
  ])("parses %s", (text, binding) => {
    expect(parseBinding(text)).toEqual(binding);
  });

  it("refuses a text without a key", () => {
    expect(() => parseBinding("cmd+shift")).toThrow('shortcuts: parseBinding("cmd+shift") has no key');
  });

  it.each([
    [{ key: "q", cmd: true }, true],
    [{ key: "tab", shift: true }, true],
    [{ key: "f4", alt: true }, true],
    [{ key: "q", cmd: true, shift: true }, false],
    [{ key: "w" }, false],
  ])("%j reserved: %s", (binding, reserved) => {
    expect(isSystemBinding(binding)).toBe(reserved);
  });
});
