import type { CryptoPlatform } from "../../platform/vault/cryptoPlatform";
import {
  encryptSecureMessageAsJson,
  type EncryptSecureMessageInput,
  type SealingOptions,
} from "./secureSendCrypto";

/** A sealing asked of another thread. */
export interface SealRequest {
  id: number;
  input: EncryptSecureMessageInput;
}

/**
 * Its answer: the sealed upload as UTF-8 JSON, whose buffer is transferred
 * (ciphertext of megabytes as strings would be copied, then serialised again
 * on the window's thread for the upload), or the failure's text (errors cross
 * as values).
 */
export type SealAnswer =
  { id: number; uploadJson: Uint8Array; fragmentSecretB64: string } | { id: number; error: string };

/** The side of a message channel the sealing thread listens on. */
export interface SealPort {
  postMessage(message: SealAnswer, transfer?: Transferable[]): void;
  addEventListener(type: "message", listener: (event: { data: unknown }) => void): void;
}

const isSealRequest = (data: unknown): data is SealRequest =>
  typeof data === "object" &&
  data !== null &&
  typeof (data as SealRequest).id === "number" &&
  typeof (data as SealRequest).input === "object";

/** Answers every sealing request that arrives on `port`, one answer per request. */
export function serveSealRequests(
  port: SealPort,
  platform: CryptoPlatform,
  options: SealingOptions = {},
): void {
  port.addEventListener("message", (event) => {
    if (!isSealRequest(event.data)) return;
    const { id, input } = event.data;
    encryptSecureMessageAsJson(platform, input, options).then(
      ({ uploadJson, fragmentSecretB64 }) =>
        port.postMessage({ id, uploadJson, fragmentSecretB64 }, [uploadJson.buffer]),
      (error: unknown) =>
        port.postMessage({ id, error: error instanceof Error ? error.message : String(error) }),
    );
  });
}
