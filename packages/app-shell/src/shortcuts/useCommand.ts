import { useEffect, useMemo, useRef } from "react";

import { useInboxStore } from "../stores/inboxStore";
import { displayBinding, serializeBinding } from "./bindings";
import { getCommand } from "./commands";
import { hasScope, parseBinding, pushScope, registerShortcut, type ShortcutOpts } from "./dispatcher";
import type { Binding } from "./bindingTypes";
import { resolveEffectiveBindings } from "./shortcutPresets";

function useEffectiveBindings(commandId: string): readonly Binding[] | null {
  const preset = useInboxStore((state) => state.shortcutPreset);
  const overrides = useInboxStore((state) => state.shortcutOverrides);
  return useMemo(() => {
    const command = getCommand(commandId);
    return command ? resolveEffectiveBindings(command, preset, overrides) : null;
  }, [commandId, preset, overrides]);
}

/**
 * Binds a command's effective chords to `handler` while mounted. A global
 * command is ambient but silent while any modal is open; any other command
 * fires only in its own scope.
 */
export function useCommand(
  commandId: string,
  handler: () => void,
  options: { when?: () => boolean; allowInInputs?: boolean } = {},
): void {
  const command = getCommand(commandId);
  if (!command) throw new Error(`useCommand: unknown command id "${commandId}"`);
  const bindings = useEffectiveBindings(commandId) ?? [];
  const latest = useRef({ handler, when: options.when });
  useEffect(() => {
    latest.current = { handler, when: options.when };
  });
  const serialized = JSON.stringify({ id: commandId, bindings: bindings.map(serializeBinding) });
  const allowInInputs = options.allowInInputs === true;
  const scope = command.scope === "global" ? undefined : command.scope;

  useEffect(() => {
    const chords = (JSON.parse(serialized) as { bindings: string[] }).bindings;
    const when = () => (scope !== undefined || !hasScope("modal")) && (latest.current.when?.() ?? true);
    const opts: ShortcutOpts = {
      when,
      ...(scope ? { scope } : {}),
      ...(allowInInputs ? { allowInInputs } : {}),
    };
    const releases = chords.map((chord) => registerShortcut(chord, () => latest.current.handler(), opts));
    return () => releases.forEach((release) => release());
  }, [serialized, scope, allowInInputs]);
}

/** Binds one chord outside the command registry while mounted. */
export function useShortcut(binding: Binding | string, handler: () => void, opts: ShortcutOpts = {}): void {
  const latest = useRef({ handler, when: opts.when });
  useEffect(() => {
    latest.current = { handler, when: opts.when };
  });
  const chord = serializeBinding(parseBinding(binding));
  const { scope, allowInInputs, priority } = opts;
  useEffect(
    () =>
      registerShortcut(chord, () => latest.current.handler(), {
        ...(scope !== undefined ? { scope } : {}),
        ...(allowInInputs !== undefined ? { allowInInputs } : {}),
        ...(priority !== undefined ? { priority } : {}),
        when: () => latest.current.when?.() ?? true,
      }),
    [chord, scope, allowInInputs, priority],
  );
}

/** Keeps a scope active while mounted and `active`. */
export function useShortcutScope(name: string, active = true): void {
  useEffect(() => (active ? pushScope(name) : undefined), [name, active]);
}

/**
 * While open: suspends the global commands and closes on Escape. The latest
 * opened modal wins, so Escape closes only the topmost one.
 */
export function useModalEscape(open: boolean, close: () => void): void {
  const latest = useRef(close);
  useEffect(() => {
    latest.current = close;
  });
  useEffect(() => {
    if (!open) return undefined;
    const release = pushScope("modal");
    const unregister = registerShortcut("escape", () => latest.current(), {
      scope: "modal",
      allowInInputs: true,
    });
    return () => {
      unregister();
      release();
    };
  }, [open]);
}

/** The printed chord of a command's first effective binding, or null. */
export function useCommandChord(commandId: string): string | null {
  const bindings = useEffectiveBindings(commandId);
  const first = bindings?.[0];
  return first ? displayBinding(first) : null;
}

/** The text form of every effective binding of a command ("cmd+enter"), for surfaces that forward chords. */
export function useCommandChords(commandId: string): string[] {
  const bindings = useEffectiveBindings(commandId);
  return useMemo(() => (bindings ?? []).map(serializeBinding), [bindings]);
}
