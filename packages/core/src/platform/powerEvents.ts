import { quietSlot } from "./serviceRegistry";

export interface PowerEventPayloads {
  suspend: Record<string, never>;
  resume: { offlineMs: number };
  offline: Record<string, never>;
  online: Record<string, never>;
  terminate: Record<string, never>;
}
export type PowerEventKind = keyof PowerEventPayloads;

/** The device going to sleep, waking, losing or finding the network. */
export interface PowerEvents {
  on<K extends PowerEventKind>(kind: K, handler: (payload: PowerEventPayloads[K]) => void): () => void;
  isOnline(): boolean;
  isCellular(): boolean;
}

export const nullPowerEvents: PowerEvents = {
  on: () => () => undefined,
  isOnline: () => true,
  isCellular: () => false,
};

const slot = quietSlot<PowerEvents>("registerPowerEvents", nullPowerEvents);

export const registerPowerEvents = slot.register;
export const getPowerEvents = slot.get;
