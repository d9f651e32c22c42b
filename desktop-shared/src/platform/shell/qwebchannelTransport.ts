import type { HostTransport } from "./hostTransport";

/** The host object's interface as QWebChannel exposes it. */
interface HostObject {
  invoke(callId: number, command: string, argsJson: string): void;
  answered: Signal<[number, boolean, string]>;
  /** A large success value, already decoded with the channel's own message. */
  answeredValue: Signal<[number, unknown]>;
  hostEvent: Signal<[string, string]>;
  channelMessage: Signal<[number, string]>;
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
  const channelHandlers: Array<(id: number, message: string) => void> = [];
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
      object.channelMessage.connect((id, message) => {
        for (const handler of channelHandlers) handler(id, message);
      });
      resolve(object);
    });
  });

  const invokeValue = async (command: string, argsJson: string): Promise<unknown> => {
    const object = await host;
    return new Promise<unknown>((resolve, reject) => {
      const callId = nextCallId++;
      pending.set(callId, { resolve, reject });
      object.invoke(callId, command, argsJson);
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
