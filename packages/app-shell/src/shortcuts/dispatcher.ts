import type { Binding } from "./bindingTypes";
import { bindingsMatch, MODIFIER_ONLY_KEYS, parseBinding } from "./bindings";

export interface ShortcutOpts {
  /** Fires only while this scope is active. */
  scope?: string;
  /** Fires even when the key came from a text field or the composer body. */
  allowInInputs?: boolean;
  when?: () => boolean;
  priority?: number;
}

interface Registration {
  id: number;
  binding: Binding;
  handler: () => void;
  opts: ShortcutOpts;
}

const SCOPE_BONUS = 100;
const ORDER_WEIGHT = 1 / 1_000_000;

let nextId = 1;
let registrations: Registration[] = [];
const scopeCounts = new Map<string, number>();
const scopeListeners = new Set<() => void>();
let pendingCapture: { token: object; callback: (binding: Binding) => void } | null = null;

export { parseBinding };

export function registerShortcut(
  binding: Binding | string,
  handler: () => void,
  opts: ShortcutOpts = {},
): () => void {
  const registration = { id: nextId++, binding: parseBinding(binding), handler, opts };
  registrations.push(registration);
  return () => {
    registrations = registrations.filter((entry) => entry !== registration);
  };
}

function notifyScopes(): void {
  for (const listener of [...scopeListeners]) listener();
}

/** Activates a scope; activations stack, and the returned release undoes only this one. */
export function pushScope(name: string): () => void {
  const count = (scopeCounts.get(name) ?? 0) + 1;
  scopeCounts.set(name, count);
  if (count === 1) notifyScopes();
  let released = false;
  return () => {
    if (released) return;
    released = true;
    const remaining = (scopeCounts.get(name) ?? 1) - 1;
    if (remaining > 0) {
      scopeCounts.set(name, remaining);
      return;
    }
    scopeCounts.delete(name);
    notifyScopes();
  };
}

export function activeScopes(): string[] {
  return [...scopeCounts.keys()];
}

export function hasScope(name: string): boolean {
  return scopeCounts.has(name);
}

export function hasAnyScope(names: readonly string[]): boolean {
  return names.some(hasScope);
}

export function onScopesChanged(listener: () => void): () => void {
  scopeListeners.add(listener);
  return () => scopeListeners.delete(listener);
}

/** Hands the next chord to `callback` instead of any handler, once; a newer capture replaces this one. */
export function captureNextChord(callback: (binding: Binding) => void): () => void {
  const token = {};
  pendingCapture = { token, callback };
  return () => {
    if (pendingCapture?.token === token) pendingCapture = null;
  };
}

function rank(registration: Registration): number {
  return (
    (registration.opts.priority ?? 0) +
    (registration.opts.scope ? SCOPE_BONUS : 0) +
    registration.id * ORDER_WEIGHT
  );
}

/**
 * Runs the single best handler for a chord: explicit priority first, then
 * scoped over ambient, then the latest registered. True when a handler ran
 * or a capture took the chord.
 */
export function dispatch(binding: Binding, fromEditable = false): boolean {
  if (MODIFIER_ONLY_KEYS.has(binding.key)) return false;
  if (pendingCapture) {
    const { callback } = pendingCapture;
    pendingCapture = null;
    callback(binding);
    return true;
  }
  let best: Registration | null = null;
  for (const registration of registrations) {
    if (!bindingsMatch(registration.binding, binding)) continue;
    const { scope, allowInInputs, when } = registration.opts;
    if (fromEditable && allowInInputs !== true) continue;
    if (scope !== undefined && !scopeCounts.has(scope)) continue;
    if (when && !when()) continue;
    if (!best || rank(registration) > rank(best)) best = registration;
  }
  if (!best) return false;
  best.handler();
  return true;
}

/** Forgets every registration, scope and capture; for tests. */
export function resetShortcutsForTests(): void {
  registrations = [];
  scopeCounts.clear();
  scopeListeners.clear();
  pendingCapture = null;
}
