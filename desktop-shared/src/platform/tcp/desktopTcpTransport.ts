import type { ImapTransport, ReceivedChunk } from "@corvanta/core/platform/nativeTcpTransport";

import { Channel, invoke } from "../shell";
import { base64ToBinary, binaryToBase64, receivedBase64Chunk } from "./binaryBase64";
import { spawnLiteralDecodingWorker } from "./spawnLiteralDecodingWorker";
import type { TcpEvent } from "./tcpEvent";
import { createWorkerLiteralAssembler } from "./workerLiteralAssembly";

let transportsCreated = 0;

/** The page's one decoder of large literals, shared by every connection; none where there are no workers (Node). */
const literals =
  typeof Worker === "function" ? createWorkerLiteralAssembler(spawnLiteralDecodingWorker) : null;

/** The id the host knows a connection by; the counter keeps two made in one millisecond apart. */
function nextConnectionId(): string {
  transportsCreated += 1;
  return `imap-${transportsCreated}-${Date.now()}`;
}

function rejectionText(reason: unknown): Error {
  return reason instanceof Error ? reason : new Error(String(reason));
}

/** A transport over the host's socket commands, with its own connection id and channel. */
export function createDesktopTcpTransport(): ImapTransport {
  const id = nextConnectionId();
  let lastHost: string | undefined;
  let dataCallback: ((chunk: string) => void) | undefined;
  let chunkCallback: ((chunk: ReceivedChunk) => void) | undefined;
  let errorCallback: ((message: string) => void) | undefined;
  let closeCallback: (() => void) | undefined;

  const channel = new Channel<TcpEvent>((message) => {
    if (message.id !== id) return;
    switch (message.event) {
      case "data":
        if (chunkCallback) chunkCallback(receivedBase64Chunk(message.data));
        else dataCallback?.(base64ToBinary(message.data));
        break;
      case "error":
        errorCallback?.(message.error);
        break;
      case "close":
        // Nothing follows "close" on this channel.
        channel.close();
        closeCallback?.();
        break;
    }
  });

  const call = async (command: string, args: Record<string, unknown>): Promise<void> => {
    try {
      await invoke(command, args);
    } catch (reason) {
      throw rejectionText(reason);
    }
  };

  return {
    async connect(host, port, secure) {
      lastHost = host;
      literals?.warmUp();
      await call("tcp_connect", { id, host, port, useTls: secure, onEvent: channel });
    },
    async write(data) {
      await call("tcp_write", { id, data: binaryToBase64(data) });
    },
    async startTls(host) {
      const serverName = host ?? lastHost;
      if (serverName === undefined) throw new Error("startTls requires a host (none captured from connect)");
      await call("tcp_start_tls", { id, host: serverName });
    },
    close() {
      invoke("tcp_close", { id }).catch(() => undefined);
    },
    onData(callback) {
      dataCallback = callback;
    },
    onChunk(callback) {
      chunkCallback = callback;
    },
    assembleLiteral: (size) => literals?.assemble(size) ?? null,
    onError(callback) {
      errorCallback = callback;
    },
    onClose(callback) {
      closeCallback = callback;
    },
  };
}
