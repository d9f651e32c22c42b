/** An account that cannot be used on this device: callers show it locked, never delete it. */
export class AccountLockedError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "AccountLockedError";
  }
}

export const isAccountLockedError = (error: unknown): error is AccountLockedError =>
  error instanceof Error && error.name === "AccountLockedError";
