/**
 * Platform services are facades with one implementation slot each. Start-up
 * registers them in a fixed order and the last registration wins; the
 * history of registrations shows what start-up actually did, in order.
 */
const registrations: string[] = [];

/** Notes a registration by the name of the function that made it. */
export function noteRegistration(registrar: string): void {
  registrations.push(registrar);
}

/** Every registration since the page loaded, oldest first. */
export function registrationHistory(): readonly string[] {
  return [...registrations];
}

export function notRegisteredMessage(service: string, registrar: string): string {
  return `[app-shell] ${service} not registered — call ${registrar}() in bootstrap`;
}

export interface QuietSlot<T> {
  register(impl: T): void;
  /** The registered implementation, or the harmless default. */
  get(): T;
  has(): boolean;
}

export interface LoudSlot<T> {
  register(impl: T): void;
  /** Throws when start-up forgot the registration: that is an ordering bug. */
  get(): T;
  has(): boolean;
  /** Back to unregistered: for tests, and for a start-up that failed half-way. */
  reset(): void;
}

export interface LoudSlotOptions {
  /** False for a slot that is no platform service (the opened store): its registrations stay out of the history. */
  noted?: boolean;
}

/** A slot whose getter answers a harmless default while nothing is registered. */
export function quietSlot<T>(registrar: string, fallback: T): QuietSlot<T> {
  let impl: T | undefined;
  return {
    register(next) {
      impl = next;
      noteRegistration(registrar);
    },
    get: () => (impl === undefined ? fallback : impl),
    has: () => impl !== undefined,
  };
}

/** A slot whose getter fails with the standard message while nothing is registered. */
export function loudSlot<T>(service: string, registrar: string, options: LoudSlotOptions = {}): LoudSlot<T> {
  let impl: T | undefined;
  return {
    register(next) {
      impl = next;
      if (options.noted ?? true) noteRegistration(registrar);
    },
    get() {
      if (impl === undefined) throw new Error(notRegisteredMessage(service, registrar));
      return impl;
    },
    has: () => impl !== undefined,
    reset() {
      impl = undefined;
    },
  };
}
