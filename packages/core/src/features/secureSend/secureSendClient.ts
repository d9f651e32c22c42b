import type { SecureSendUpload } from "./secureSendCrypto";

export interface SecureSendClientOptions {
  fetchImpl: typeof fetch;
  baseUrl: string;
  getSessionToken: () => Promise<string | null>;
}

export interface SecureSendClient {
  /** The upload, or its JSON encoded as UTF-8 (as a sealing worker hands it over). */
  upload(upload: SecureSendUpload | Uint8Array): Promise<{ id: string }>;
}

/** Uploads a sealed message to the backend; every failure rejects. */
export function createSecureSendClient(options: SecureSendClientOptions): SecureSendClient {
  const endpoint = `${options.baseUrl.replace(/\/+$/, "")}/api/secure-send`;
  return {
    async upload(upload) {
      const token = await options.getSessionToken();
      if (!token) throw new Error("SecureSendClient: not authenticated (no session token)");
      const response = await options.fetchImpl(endpoint, {
        method: "POST",
        headers: { Authorization: `Bearer ${token}`, "Content-Type": "application/json" },
        body: upload instanceof Uint8Array ? (upload as Uint8Array<ArrayBuffer>) : JSON.stringify(upload),
      });
      if (!response.ok) {
        const text = await response.text().catch(() => "");
        throw new Error(`SecureSendClient.upload: HTTP ${response.status} ${text.slice(0, 200)}`);
      }
      const answer = (await response.json()) as { id?: unknown };
      if (typeof answer.id !== "string" || !answer.id)
        throw new Error("SecureSendClient.upload: answer without an id");
      return { id: answer.id };
    },
  };
}

let registered: SecureSendClient | null = null;

export function registerSecureSendClient(client: SecureSendClient | null): void {
  registered = client;
}

/** Null until start-up registered one. */
export function getSecureSendClient(): SecureSendClient | null {
  return registered;
}
