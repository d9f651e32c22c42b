import type { HostTransport } from "./hostTransport";

/** The host object's interface as QWebChannel exposes it. */
interface HostObject {
  invoke(callId: number, command: string, argsJson: string): void;
  answered: Signal<[number, boolean, string]>;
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

/** True when the page runs inside the desktop shell. */
export function isHostedByShell(scope: QWebChannelGlobals = globalThis as QWebChannelGlobals) {
  return typeof scope.QWebChannel === "function" && scope.qt?.webChannelTransport !== undefined;
}

/**
 * The desktop shell's transport. Calls made before the channel is ready wait
 * for it; each call is settled by the answer carrying its id.
 */
export function qwebchannelTransport(
  scope: QWebChannelGlobals = globalThis as QWebChannelGlobals,
): HostTransport {
  const { QWebChannel, qt } = scope;
  if (!QWebChannel || qt?.webChannelTransport === undefined) {
    throw new Error("[shell] the page is not hosted by the desktop shell");
  }
  const pending = new Map<number, { resolve: (v: string) => void; reject: (e: string) => void }>();
  const eventHandlers: Array<(event: string, payload: string) => void> = [];
  const channelHandlers: Array<(id: number, message: string) => void> = [];
  let nextCallId = 1;

  const host = new Promise<HostObject>((resolve) => {
    new QWebChannel(qt.webChannelTransport, (channel) => {
      const object = channel.objects[HOST_OBJECT] as HostObject;
      object.answered.connect((callId, ok, payload) => {
        const call = pending.get(callId);
        if (!call) return;
        pending.delete(callId);
        if (ok) call.resolve(payload);
        else call.reject(payload);
      });
      object.hostEvent.connect((event, payload) => {
        for (const handler of eventHandlers) handler(event, payload);
      });
      object.channelMessage.connect((id, message) => {
        for (const handler of channelHandlers) handler(id, message);
      });
      resolve(object);
    });
  });

  return {
    async invoke(command, argsJson) {
      const object = await host;
      return new Promise<string>((resolve, reject) => {
        const callId = nextCallId++;
        pending.set(callId, { resolve, reject });
        object.invoke(callId, command, argsJson);
      });
    },
    onEvent(handler) {
      eventHandlers.push(handler);
    },
    onChannelMessage(handler) {
      channelHandlers.push(handler);
    },
  };
}
