import type { SecureSendUpload } from "./secureSendCrypto";

export interface SecureSendClientOptions {
  fetchImpl: typeof fetch;
  baseUrl: string;
  getSessionToken: () => Promise<string | null>;
}

export interface SecureSendClient {
  upload(upload: SecureSendUpload): Promise<{ id: string }>;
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
        body: JSON.stringify(upload),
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
