/** A thread-flag keyword the server cannot keep: retrying never helps. */
export class UnsupportedFlagsError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "UnsupportedFlagsError";
  }
}
