import { AdapterError } from "../adapters/adapterError";

// Printable ASCII without angle brackets: no spaces, no line breaks, nothing
// that could end the header early and start another.
const HEADER_MESSAGE_ID = /^<[\x21-\x3b\x3d\x3f-\x7e]+>$/;

/**
 * A Message-ID in the bracketed form it takes in a header, or null when the
 * value could not be written there safely. Surrounding spaces are dropped and
 * a bare id gets its brackets.
 */
export function headerMessageId(value: string | null | undefined): string | null {
  if (value === null || value === undefined || /[\r\n]/.test(value)) return null;
  const trimmed = value.trim();
  const bracketed = trimmed.startsWith("<") ? trimmed : `<${trimmed}>`;
  return HEADER_MESSAGE_ID.test(bracketed) ? bracketed : null;
}

/** The header form of a caller's Message-ID; a value unfit for a header fails at once. */
export function requireHeaderMessageId(value: string, provider: string): string {
  const id = headerMessageId(value);
  if (id === null) {
    throw new AdapterError("permanent", `unusable Message-ID ${JSON.stringify(value)}`, { provider });
  }
  return id;
}

/** The form Message-IDs are compared in: without angle brackets or white space. */
export function messageIdKey(value: string): string {
  return value.replace(/[<>\s]/g, "");
}
