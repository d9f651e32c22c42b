/** One queued body fetch. Smaller priorities run first; ties in enqueue order. */
export interface BodyQueueEntry {
  accountId: string;
  emailId: string;
  priority: number;
  sequence: number;
  /** Replaced by a newer entry for the same message: skipped. */
  tombstoned: boolean;
  /** The user opened the message: it passes every cap and gate. */
  priorityFetch: boolean;
  envelopeSize: number | null;
}

const before = (a: BodyQueueEntry, b: BodyQueueEntry) =>
  a.priority < b.priority || (a.priority === b.priority && a.sequence < b.sequence);

/** A binary min-heap of one account's fetches, ordered by (priority, sequence). */
export class BodyQueue {
  private readonly heap: BodyQueueEntry[] = [];
  private live = 0;

  get size(): number {
    return this.live;
  }

  push(entry: BodyQueueEntry): void {
    this.heap.push(entry);
    this.live += 1;
    this.siftUp(this.heap.length - 1);
  }

  tombstone(entry: BodyQueueEntry): void {
    if (entry.tombstoned) return;
    entry.tombstoned = true;
    this.live -= 1;
  }

  /** The next live entry, discarding tombstoned heads. */
  peek(): BodyQueueEntry | null {
    let head = this.heap[0];
    while (head?.tombstoned) {
      this.removeTop();
      head = this.heap[0];
    }
    return head ?? null;
  }

  pop(): BodyQueueEntry | null {
    const head = this.peek();
    if (!head) return null;
    this.removeTop();
    this.live -= 1;
    return head;
  }

  /** The next `count` live entries in run order, left queued. */
  upcoming(count: number): BodyQueueEntry[] {
    const next: BodyQueueEntry[] = [];
    while (next.length < count) {
      const entry = this.pop();
      if (!entry) break;
      next.push(entry);
    }
    for (const entry of next) this.push(entry);
    return next;
  }

  private removeTop(): void {
    const last = this.heap.pop();
    if (!last || this.heap.length === 0) return;
    this.heap[0] = last;
    this.siftDown(0);
  }

  /** Indices handed in are always inside the heap. */
  private at(index: number): BodyQueueEntry {
    return this.heap[index] as BodyQueueEntry;
  }

  private swap(a: number, b: number): void {
    const first = this.at(a);
    this.heap[a] = this.at(b);
    this.heap[b] = first;
  }

  private siftUp(index: number): void {
    while (index > 0) {
      const parent = (index - 1) >> 1;
      if (!before(this.at(index), this.at(parent))) return;
      this.swap(index, parent);
      index = parent;
    }
  }

  private siftDown(index: number): void {
    const length = this.heap.length;
    for (;;) {
      const left = index * 2 + 1;
      const right = left + 1;
      let smallest = index;
      if (left < length && before(this.at(left), this.at(smallest))) smallest = left;
      if (right < length && before(this.at(right), this.at(smallest))) smallest = right;
      if (smallest === index) return;
      this.swap(index, smallest);
      index = smallest;
    }
  }
}
