import { useEffect, useRef } from "react";

/**
 * Subscribers of one kind of input that the page itself can raise. An emit
 * reaches the most recently mounted subscriber still mounted, through its
 * latest handler.
 */
export interface EmitStack<Args extends unknown[]> {
  emit(...args: Args): void;
  add(handler: (...args: Args) => void): () => void;
}

export function createEmitStack<Args extends unknown[]>(): EmitStack<Args> {
  let entries: Array<(...args: Args) => void> = [];
  return {
    emit: (...args) => entries[entries.length - 1]?.(...args),
    add(handler) {
      entries.push(handler);
      return () => {
        entries = entries.filter((candidate) => candidate !== handler);
      };
    },
  };
}

/** Keeps a mount-scoped entry on `stack` that always calls the latest `handler`. */
export function useEmitSubscriber<Args extends unknown[]>(
  stack: EmitStack<Args>,
  handler: (...args: Args) => void,
): void {
  const latest = useRef(handler);
  useEffect(() => {
    latest.current = handler;
  });
  useEffect(() => stack.add((...args) => latest.current(...args)), [stack]);
}
