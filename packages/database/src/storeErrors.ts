/** The store is on disk but the secret storage has no key for it: nothing is made or deleted. */
export class MissingDatabaseKeyError extends Error {
  override readonly name = "MissingDatabaseKeyError";
}

/** The stored key does not open the store and nothing else reads it: the file is kept as it is. */
export class DatabaseUnreadableError extends Error {
  override readonly name = "DatabaseUnreadableError";
}

export function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
