import type { PowerEventKind, PowerEventPayloads, PowerEvents } from "../platform/powerEvents";

/** A power-event source the test fires by hand. */
export class ScriptedPowerEvents implements PowerEvents {
  private readonly handlers = new Map<PowerEventKind, Set<(payload: never) => void>>();

  on<K extends PowerEventKind>(kind: K, handler: (payload: PowerEventPayloads[K]) => void): () => void {
    const set = this.handlers.get(kind) ?? new Set();
    set.add(handler as (payload: never) => void);
    this.handlers.set(kind, set);
    return () => set.delete(handler as (payload: never) => void);
  }

  fire<K extends PowerEventKind>(kind: K, payload: PowerEventPayloads[K]): void {
    for (const handler of this.handlers.get(kind) ?? [])
      (handler as (p: PowerEventPayloads[K]) => void)(payload);
  }

  get listenerCount(): number {
    return [...this.handlers.values()].reduce((n, set) => n + set.size, 0);
  }

  isOnline = () => true;
  isCellular = () => false;
}
