// Fixed when the page is built (VITE_CORVANTA_* in the build's environment);
// read on each call so tests can set them. Nothing here is a secret.
const DEFAULT_API_BASE = "https://api.corvanta.app";

const present = (text: string | undefined): string | null => text?.trim() || null;

/** The backend's origin; every backend path ("/api/...") is appended to it. */
export function apiBase(): string {
  return (present(import.meta.env.VITE_CORVANTA_API_BASE) ?? DEFAULT_API_BASE).replace(/\/+$/, "");
}

/** The application version the build was made from, when it was given one. */
export function buildTimeVersion(): string | null {
  return present(import.meta.env.VITE_CORVANTA_VERSION);
}

const DEFAULT_GUEST_EMAIL_DOMAIN = "guest.corvanta.app";

/** The backend's reserved domain for guest sessions' user addresses, without "@". */
export function guestEmailDomain(): string {
  return (present(import.meta.env.VITE_CORVANTA_GUEST_EMAIL_DOMAIN) ?? DEFAULT_GUEST_EMAIL_DOMAIN)
    .replace(/^@/, "")
    .toLowerCase();
}
