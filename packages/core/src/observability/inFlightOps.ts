import type { TelemetryAttributes } from "./telemetryVocabulary";

// Labels and attributes are developer-chosen identifiers, never message
// content, addresses or subjects: a snapshot goes into diagnostics.
interface InFlightOp {
  label: string;
  startedAt: number;
  attrs?: TelemetryAttributes;
}

export interface InFlightOpSnapshot {
  label: string;
  ageMs: number;
  attrs?: TelemetryAttributes;
}

const CAPACITY = 256;
const ops = new Map<number, InFlightOp>();
let nextId = 1;
let droppedForCap = 0;

/** Starts tracking; 0 means the registry was full and nothing is tracked. */
export function beginOp(label: string, attrs?: TelemetryAttributes): number {
  if (ops.size >= CAPACITY) {
    droppedForCap++;
    return 0;
  }
  const id = nextId++;
  ops.set(id, attrs ? { label, startedAt: Date.now(), attrs } : { label, startedAt: Date.now() });
  return id;
}

export function endOp(id: number): void {
  if (id !== 0) ops.delete(id);
}

export async function trackOp<T>(
  label: string,
  attrs: TelemetryAttributes | undefined,
  fn: () => T | Promise<T>,
): Promise<T> {
  const id = beginOp(label, attrs);
  try {
    return await fn();
  } finally {
    endOp(id);
  }
}

/** The oldest operations still running, at most `limit`. */
export function snapshotInFlightOps(now: number, limit = 10): InFlightOpSnapshot[] {
  // A map iterates in insertion order, which is start order.
  return [...ops.values()].slice(0, limit).map(({ label, startedAt, attrs }) => ({
    label,
    ageMs: now - startedAt,
    ...(attrs ? { attrs } : {}),
  }));
}

export function inFlightOpsDroppedForCap(): number {
  return droppedForCap;
}

export function inFlightOpCount(): number {
  return ops.size;
}
