// Flags shared between the boot guard, the start-up guard and the reporting
// client; they live on the page's global object so each can see the others.
export interface CorvantaPageGlobals {
  __corvantaBootError?: unknown;
  __corvantaSentryArmed?: boolean;
}

export const pageGlobals = globalThis as typeof globalThis & CorvantaPageGlobals;
