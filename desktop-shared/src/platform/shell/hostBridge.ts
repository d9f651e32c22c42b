import type { HostTransport } from "./hostTransport";

export type UnlistenFn = () => void;
export type EventHandler<T> = (payload: T) => void;

let transport: HostTransport | undefined;
const eventHandlers = new Map<string, Set<EventHandler<unknown>>>();
const channels = new Map<number, Channel<unknown>>();
let nextChannelId = 1;

/** Connects the facade to the host; start-up calls it once, tests per suite. */
export function installHostTransport(next: HostTransport): void {
  transport = next;
  next.onEvent((event, payloadJson) => {
    const handlers = eventHandlers.get(event);
    if (!handlers) return;
    const payload: unknown = JSON.parse(payloadJson);
    for (const handler of [...handlers]) handler(payload);
  });
  next.onChannelMessage((channelId, message) => {
    channels.get(channelId)?.deliver(message);
  });
}

export function hasHostTransport(): boolean {
  return transport !== undefined;
}

/**
 * Calls a host command by name with named arguments. Resolves with the
 * command's value (null for none); rejects with its error text as a string.
 */
export async function invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  if (!transport) throw new Error(`[shell] no host transport installed (invoke ${command})`);
  const argsJson = JSON.stringify(args);
  if (transport.invokeValue) return (await transport.invokeValue(command, argsJson)) as T;
  return JSON.parse(await transport.invoke(command, argsJson)) as T;
}

/** Listens to a host event; the returned function stops listening. */
export function listen<T>(event: string, handler: EventHandler<T>): UnlistenFn {
  let handlers = eventHandlers.get(event);
  if (!handlers) {
    handlers = new Set();
    eventHandlers.set(event, handlers);
  }
  const entry = handler as EventHandler<unknown>;
  handlers.add(entry);
  return () => {
    handlers.delete(entry);
    if (handlers.size === 0) eventHandlers.delete(event);
  };
}

/**
 * A per-call stream from the host: pass it as a command argument and the host
 * sends ordered messages to `onmessage`. Close it when the stream is done.
 */
export class Channel<T> {
  readonly id: number;
  onmessage: (message: T) => void;

  constructor(onmessage: (message: T) => void) {
    this.id = nextChannelId++;
    this.onmessage = onmessage;
    channels.set(this.id, this as Channel<unknown>);
  }

  /** Called by the facade for each message from the host. */
  deliver(message: T): void {
    this.onmessage(message);
  }

  close(): void {
    channels.delete(this.id);
  }

  /** How the channel crosses the bridge inside a command's arguments. */
  toJSON(): { __channel: number } {
    return { __channel: this.id };
  }
}
