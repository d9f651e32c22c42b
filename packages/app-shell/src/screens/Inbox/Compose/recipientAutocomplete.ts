/** One contact offered while a recipient is typed. */
export interface RecipientSuggestion {
  name: string;
  email: string;
  /** The contact's stored photo, when it has one. */
  photoUri?: string;
}

export type RecipientSuggestionSource = (query: string, limit: number) => Promise<RecipientSuggestion[]>;

let source: RecipientSuggestionSource | null = null;

/** The lookup of people to offer; without one nothing is suggested. */
export function registerRecipientSuggestions(registered: RecipientSuggestionSource | null): void {
  source = registered;
}

export const SUGGESTION_LIMIT = 8;
/** A lookup starts once the typing pauses this long, not on every key. */
export const SUGGESTION_DEBOUNCE_MS = 120;

/** Up to eight suggestions for `query`; none without a source or when the lookup fails. */
export async function suggestRecipients(query: string): Promise<RecipientSuggestion[]> {
  if (!source) return [];
  try {
    return (await source(query, SUGGESTION_LIMIT)).slice(0, SUGGESTION_LIMIT);
  } catch (error) {
    console.warn("[compose] contact suggestions failed:", error);
    return [];
  }
}

export interface RecipientToken {
  start: number;
  end: number;
  text: string;
}

/** The address being typed: from after the last comma before the caret (past blanks) up to the caret. */
export function recipientTokenAt(value: string, caret: number): RecipientToken {
  let start = value.lastIndexOf(",", caret - 1) + 1;
  while (start < caret && /[ \t\r\n]/.test(value.charAt(start))) start++;
  return { start, end: caret, text: value.slice(start, caret) };
}

/** `"Name" <address>` with quotes inside the name escaped, or the bare address without a name. */
export function formatRecipient({ name, email }: RecipientSuggestion): string {
  const trimmed = name.trim();
  return trimmed ? `"${trimmed.replace(/(["\\])/g, "\\$1")}" <${email}>` : email;
}

/** The field's text with the token replaced by the picked contact, and the caret behind it. */
export function applySuggestion(
  value: string,
  token: RecipientToken,
  suggestion: RecipientSuggestion,
): { value: string; caret: number } {
  const after = value.slice(token.end);
  const inserted = formatRecipient(suggestion) + (after.startsWith(",") ? "" : ", ");
  return { value: value.slice(0, token.start) + inserted + after, caret: token.start + inserted.length };
}

/** The first letter of the first and of the last word, upper-cased; "?" without any. */
export function initialsOf(name: string): string {
  const words = name.trim().split(/\s+/).filter(Boolean);
  const letterOf = (word: string | undefined) => word?.match(/\p{L}/u)?.[0] ?? "";
  const letters = (
    letterOf(words[0]) + (words.length > 1 ? letterOf(words[words.length - 1]) : "")
  ).toUpperCase();
  return letters || "?";
}
