import { quietSlot } from "./serviceRegistry";

export type PlatformFetch = typeof fetch;

// The page's own fetch until the shell's HTTP request function is registered.
const slot = quietSlot<PlatformFetch | null>("registerPlatformFetch", null);

export const registerPlatformFetch = (fn: PlatformFetch) => slot.register(fn);

export function getPlatformFetch(): PlatformFetch {
  return slot.get() ?? ((input, init) => fetch(input, init));
}
