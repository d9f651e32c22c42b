import { quietSlot } from "../serviceRegistry";

/** One frame of an open event stream, tagged with the id its opener chose. */
export interface EventSourceEvent {
  id: string;
  type: string;
  data: string;
}

export type EventSourceListener = (event: EventSourceEvent) => void;

/** The event-stream client: every frame of every open stream reaches each listener. */
export interface EventSourceClient {
  addEventListener(listener: EventSourceListener): () => void;
}

/** The connection id of the backend's shared push stream. */
export const BACKEND_PUSH_CONNECTION_ID = "gmail-push-sse";

const slot = quietSlot<EventSourceClient | null>("registerEventSourceClient", null);

export const registerEventSourceClient = (client: EventSourceClient): void => slot.register(client);

/** The registered client, or null while none is (its callers then do nothing). */
export const getEventSourceClient = (): EventSourceClient | null => slot.get();
