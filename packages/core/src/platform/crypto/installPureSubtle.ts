import { PureSubtle } from "./pureSubtle";

// Marks the installation on the page's global, so a second install (another
// bundle, a reloaded module) does nothing.
const INSTALLED = Symbol.for("corvanta.pureSubtle.installed");

interface CryptoHost {
  crypto?: Crypto;
  [INSTALLED]?: { native: SubtleCrypto | undefined };
}

/**
 * Replaces the page's `crypto.subtle` with the pure-code facade; the random
 * source stays the page's own. Answers whether this call installed it.
 */
export function installPureSubtle(target: object = globalThis): boolean {
  const host = target as CryptoHost;
  if (host[INSTALLED]) return false;
  const native = host.crypto?.subtle;
  const pure = new PureSubtle() as unknown as SubtleCrypto;
  if (host.crypto) {
    Object.defineProperty(host.crypto, "subtle", { value: pure, configurable: true, enumerable: true });
  } else {
    Object.defineProperty(host, "crypto", { value: { subtle: pure }, configurable: true });
  }
  Object.defineProperty(host, INSTALLED, { value: { native }, configurable: true });
  return true;
}

/** The page's own `crypto.subtle`, also after the facade replaced it. */
export function getNativeSubtle(target: object = globalThis): SubtleCrypto | undefined {
  const host = target as CryptoHost;
  return host[INSTALLED] ? host[INSTALLED].native : host.crypto?.subtle;
}
