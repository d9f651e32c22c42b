/**
 * A database command's failure as the host worded it. The bridge rejects with
 * the bare text; wrapping it keeps the text as the message and adds a stack.
 */
export class DatabaseHostError extends Error {
  override readonly name = "DatabaseHostError";
}

export function asHostError(reason: unknown): Error {
  return reason instanceof Error ? reason : new DatabaseHostError(String(reason));
}
