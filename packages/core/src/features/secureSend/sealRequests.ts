import type { CryptoPlatform } from "../../platform/vault/cryptoPlatform";
import {
  encryptSecureMessage,
  type EncryptSecureMessageInput,
  type SealedSecureMessage,
} from "./secureSendCrypto";

/** A sealing asked of another thread. */
export interface SealRequest {
  id: number;
  input: EncryptSecureMessageInput;
}

/** Its answer: the sealed message, or the failure's text (errors cross as values). */
export type SealAnswer = { id: number; sealed: SealedSecureMessage } | { id: number; error: string };

/** The side of a message channel the sealing thread listens on. */
export interface SealPort {
  postMessage(message: SealAnswer): void;
  addEventListener(type: "message", listener: (event: { data: unknown }) => void): void;
}

const isSealRequest = (data: unknown): data is SealRequest =>
  typeof data === "object" &&
  data !== null &&
  typeof (data as SealRequest).id === "number" &&
  typeof (data as SealRequest).input === "object";

/** Answers every sealing request that arrives on `port`, one answer per request. */
export function serveSealRequests(port: SealPort, platform: CryptoPlatform): void {
  port.addEventListener("message", (event) => {
    if (!isSealRequest(event.data)) return;
    const { id, input } = event.data;
    encryptSecureMessage(platform, input).then(
      (sealed) => port.postMessage({ id, sealed }),
      (error: unknown) =>
        port.postMessage({ id, error: error instanceof Error ? error.message : String(error) }),
    );
  });
}
