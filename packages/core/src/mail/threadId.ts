import { sha1Hex } from "../utils/hashHex";
import { utf8Encode } from "../utils/utf8";
import { normalizeSubject } from "./normalizeSubject";

export interface ThreadInput {
  /** May be empty. */
  messageId: string;
  inReplyTo: string | null;
  /** Oldest first. */
  references: string[];
  subject: string;
  serverThreadId: string | null;
  serverConversationId?: string | null;
}

function present(value: string | null | undefined): value is string {
  return value !== null && value !== undefined && value.trim() !== "";
}

function derived(key: string): string {
  return `derived:${sha1Hex(utf8Encode(key))}`;
}

/**
 * A stable conversation id. Stored ids depend on this exact derivation, so it
 * must never change. The root message id decides, not the subject: a reply
 * whose subject was edited stays in its thread, and every message of a chain
 * gets the same id whichever arrives first.
 */
export function deriveThreadId(input: ThreadInput): string {
  if (present(input.serverThreadId)) return input.serverThreadId;
  if (present(input.serverConversationId)) return `owa-conv:${input.serverConversationId}`;
  const root = input.references.find(present) ?? [input.inReplyTo, input.messageId].find(present);
  if (root !== undefined) return derived(root);
  // The "subject:" prefix keeps subject keys apart from message ids.
  return derived(`subject:${normalizeSubject(input.subject)}`);
}
