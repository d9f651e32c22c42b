import { makeEmailId } from "./headerToEmail";

/** How many moves are remembered; the oldest is forgotten first. */
const REMEMBERED_MOVES = 10_000;

/**
 * Where this connection moved messages: a moved message gets a new UID in
 * its target folder (COPYUID), while the store keeps the old id until the
 * target folder syncs. A later change queued under the old id (a delete from
 * the Trash it was just moved to, a flag, another move) must reach the copy,
 * not the empty place in the source folder.
 */
export class MovedIds {
  private readonly forward = new Map<string, string>();

  constructor(private readonly limit = REMEMBERED_MOVES) {}

  record(source: string, target: string, copies: ReadonlyMap<number, number>): void {
    for (const [from, to] of copies) {
      const id = makeEmailId(source, from);
      this.forward.delete(id);
      this.forward.set(id, makeEmailId(target, to));
    }
    for (const oldest of this.forward.keys()) {
      if (this.forward.size <= this.limit) break;
      this.forward.delete(oldest);
    }
  }

  /** The message's id now: the last copy of a message moved once or more, else the id itself. */
  current(id: string): string {
    let at = id;
    // UIDs only grow, so the chain cannot loop; the bound is a guard all the same.
    for (let step = 0; step < this.limit; step++) {
      const next = this.forward.get(at);
      if (next === undefined) return at;
      at = next;
    }
    return at;
  }
}
