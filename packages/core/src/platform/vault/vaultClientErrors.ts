import type { VaultIssue } from "./vaultRecords";

/** The backend's key version is newer than the one the batch was encrypted for (HTTP 412). */
export class VaultKekVersionStaleError extends Error {
  override readonly name = "VaultKekVersionStaleError";
  constructor(readonly currentKekVersion?: number) {
    super(`vault batch rejected: kek_version_stale (server's current=${currentKekVersion ?? "unknown"})`);
  }
}

/** The backend refused the batch's structure (HTTP 400 with issues). */
export class VaultBatchInvalidError extends Error {
  override readonly name = "VaultBatchInvalidError";
  constructor(
    message: string,
    readonly issues: VaultIssue[],
  ) {
    super(message);
  }
}

const MUTATION_PATH = /^mutations\.\d+\./;

/** Whether the mutations' data is bad rather than the batch's envelope. */
export function allIssuesAreMutationScoped(error: VaultBatchInvalidError): boolean {
  return error.issues.length > 0 && error.issues.every((issue) => MUTATION_PATH.test(issue.path));
}
