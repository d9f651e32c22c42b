import { SECRET_BAG_NAME } from "@corvanta/core/platform/secretStorage/consolidatedSecretStorage";

/** The database key's name in the secret storage. */
export const DATABASE_KEY_NAME = "qewkdpeg:nadrug-orv:q9";

const CRITICAL_SUFFIXES = [":protonAccessToken", ":protonRefreshToken", ":protonUid", ":protonMailboxPass"];

/** Secrets whose loss the vault cannot repair. */
export function isCriticalName(name: string): boolean {
  return (
    name === DATABASE_KEY_NAME ||
    name.startsWith("corvanta:sqlite-key:") ||
    CRITICAL_SUFFIXES.some((suffix) => name.endsWith(suffix))
  );
}

/**
 * A write is critical when its name is, or when it is the secret bag and the
 * bag holds a critical name: a bag that carries the database key must never
 * be dropped silently.
 */
export function isCriticalWrite(name: string, secret: string): boolean {
  if (isCriticalName(name)) return true;
  if (name !== SECRET_BAG_NAME) return false;
  try {
    const bag: unknown = JSON.parse(secret);
    return typeof bag === "object" && bag !== null && Object.keys(bag).some(isCriticalName);
  } catch {
    return false;
  }
}
