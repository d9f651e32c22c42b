// Callers recognise a missing feature by these words (the sync engine falls
// back to an inbox snapshot when `getChanges` says them).
const NOT_IMPLEMENTED = "is not implemented";

/** The error an adapter throws for a required operation its provider cannot do. */
export function notImplementedError(operation: string, provider?: string): Error {
  return new Error(`${provider ? `${provider}: ` : ""}${operation} ${NOT_IMPLEMENTED}`);
}

export function isNotImplementedError(err: unknown): boolean {
  const message = err instanceof Error ? err.message : typeof err === "string" ? err : "";
  return message.toLowerCase().includes("not implemented");
}
