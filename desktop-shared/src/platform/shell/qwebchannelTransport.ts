import type { HostTransport } from "./hostTransport";

/** The host object's interface as QWebChannel exposes it. */
interface HostObject {
  invoke(callId: number, command: string, argsJson: string): void;
  /** A leading part of the next `invoke` of the same id's argument text. */
  invokePart(callId: number, part: string): void;
  answered: Signal<[number, boolean, string]>;
  /** A large success value, already decoded with the channel's own message. */
  answeredValue: Signal<[number, unknown]>;
  hostEvent: Signal<[string, string]>;
  channelMessage: Signal<[number, string]>;
  /** Several messages of one channel in order, as the JSON text of an array. */
  channelMessages: Signal<[number, string]>;
}

interface Signal<A extends unknown[]> {
  connect(handler: (...args: A) => void): void;
}

interface QWebChannelGlobals {
  QWebChannel?: new (
    transport: unknown,
    ready: (channel: { objects: Record<string, unknown> }) => void,
  ) => unknown;
  qt?: { webChannelTransport?: unknown };
}

const HOST_OBJECT = "corvantaHost";

/**
 * Argument text longer than this crosses in parts: the channel decodes each of
 * its messages whole on the host's event loop, which a part holds for about a
 * millisecond and tens of megabytes in one message for a long stall.
 */
export const ARGUMENT_PART_CHARS = 512 * 1024;

/** Cuts `text` into parts of at most `size` code units, never between the halves of a surrogate pair. */
export function argumentParts(text: string, size = ARGUMENT_PART_CHARS): string[] {
  const parts: string[] = [];
  let at = 0;
  while (text.length - at > size) {
    let end = at + size;
    const last = text.charCodeAt(end - 1);
    if (last >= 0xd800 && last <= 0xdbff && end - 1 > at) end -= 1;
    parts.push(text.slice(at, end));
    at = end;
  }
  parts.push(text.slice(at));
  return parts;
}

interface PendingCall {
  resolve: (value: unknown) => void;
  reject: (error: string) => void;
}

/** True when the page runs inside the desktop shell. */
export function isHostedByShell(scope: QWebChannelGlobals = globalThis as QWebChannelGlobals) {
  return typeof scope.QWebChannel === "function" && scope.qt?.webChannelTransport !== undefined;
}

/**
 * The desktop shell's transport. Calls made before the channel is ready wait
 * for it; each call is settled by the answer carrying its id: JSON text, or
 * for a large value the value itself, which the channel has decoded already.
 */
export function qwebchannelTransport(
  scope: QWebChannelGlobals = globalThis as QWebChannelGlobals,
): HostTransport {
  const { QWebChannel, qt } = scope;
  if (!QWebChannel || qt?.webChannelTransport === undefined) {
    throw new Error("[shell] the page is not hosted by the desktop shell");
  }
  const pending = new Map<number, PendingCall>();
  const eventHandlers: Array<(event: string, payload: string) => void> = [];
  const channelHandlers: Array<(id: number, message: unknown) => void> = [];
  let nextCallId = 1;

  const host = new Promise<HostObject>((resolve) => {
    new QWebChannel(qt.webChannelTransport, (channel) => {
      const object = channel.objects[HOST_OBJECT] as HostObject;
      const settle = (callId: number, settleCall: (call: PendingCall) => void) => {
        const call = pending.get(callId);
        if (!call) return;
        pending.delete(callId);
        try {
          settleCall(call);
        } catch (error) {
          // An answer that cannot be read still settles its call.
          call.reject(`[shell] unreadable answer: ${String(error)}`);
        }
      };
      object.answered.connect((callId, ok, payload) =>
        settle(callId, (call) => (ok ? call.resolve(JSON.parse(payload)) : call.reject(payload))),
      );
      object.answeredValue.connect((callId, value) => settle(callId, (call) => call.resolve(value)));
      object.hostEvent.connect((event, payload) => {
        for (const handler of eventHandlers) handler(event, payload);
      });
      const deliver = (id: number, message: unknown) => {
        for (const handler of channelHandlers) handler(id, message);
      };
      object.channelMessage.connect((id, messageJson) => deliver(id, JSON.parse(messageJson)));
      object.channelMessages.connect((id, messagesJson) => {
        for (const message of JSON.parse(messagesJson) as unknown[]) deliver(id, message);
      });
      resolve(object);
    });
  });

  const invokeValue = async (command: string, argsJson: string): Promise<unknown> => {
    const object = await host;
    return new Promise<unknown>((resolve, reject) => {
      const callId = nextCallId++;
      pending.set(callId, { resolve, reject });
      const parts = argumentParts(argsJson);
      const last = parts.pop() ?? "";
      for (const part of parts) object.invokePart(callId, part);
      object.invoke(callId, command, last);
    });
  };

  return {
    invokeValue,
    async invoke(command, argsJson) {
      return JSON.stringify(await invokeValue(command, argsJson));
    },
    onEvent(handler) {
      eventHandlers.push(handler);
    },
    onChannelMessage(handler) {
      channelHandlers.push(handler);
    },
  };
}
