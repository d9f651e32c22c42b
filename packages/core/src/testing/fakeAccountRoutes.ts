import type { FakeAnswer, ReceivedRequest } from "./fakeBackend";
import type { FakeVaultBackend } from "./fakeVaultBackend";

/** A failure the fake gives one device's vault and registry requests until it is lifted. */
export interface DeviceFailure {
  status: number;
  body?: unknown;
  /** Only requests of this "METHOD /path"; every vault and registry request when absent. */
  only?: string;
}

const DEVICE_HEADER = "x-corvanta-device-id";

const answered = (failure: DeviceFailure): FakeAnswer => ({
  status: failure.status,
  body: failure.body ?? { error: `status ${failure.status}` },
});

/**
 * The account list of the backend's registry, the cases a second device meets (a vault that lost a
 * record, a device whose requests fail) and accounts the backend registers itself (those whose
 * tokens it keeps); the records themselves stay in the vault fake.
 */
export class FakeAccountRoutes {
  /** deviceId → the failure its requests get. */
  readonly failingDevices = new Map<string, DeviceFailure>();

  constructor(private readonly vault: FakeVaultBackend) {}

  failDevice(deviceId: string, failure: DeviceFailure): void {
    this.failingDevices.set(deviceId, failure);
  }

  healDevice(deviceId: string): void {
    this.failingDevices.delete(deviceId);
  }

  /** The vault forgets a record without a tombstone, as after a lost write on the backend. */
  loseRecord(ownerEmail: string, accountId: string): boolean {
    const vault = this.vault.vaultOf(ownerEmail);
    if (!vault.accounts.delete(accountId)) return false;
    vault.version += 1;
    return true;
  }

  /** An account the backend registered on its own, as after a sign-in to a provider whose tokens it holds. */
  registerByBackend(ownerEmail: string, account: { id: string; provider: string; email: string }): void {
    this.vault.registry.set(account.id, {
      owner: ownerEmail,
      provider: account.provider,
      email: account.email.toLowerCase(),
    });
  }

  /** The answer for the account list or a failing device's request; null for anything else. */
  answer(request: ReceivedRequest, sessionEmail: string | undefined): FakeAnswer | null {
    const path = request.url.split("?")[0] ?? "";
    const key = `${request.method} ${path}`;
    const device = String(request.headers[DEVICE_HEADER] ?? "");
    const failure = device ? this.failingDevices.get(device) : undefined;
    const ours = path.startsWith("/api/vault") || path.startsWith("/api/accounts");
    if (failure && ours && (failure.only === undefined || failure.only === key)) return answered(failure);
    if (key !== "GET /api/accounts") return null;
    if (!sessionEmail) return { status: 401, body: { error: "unauthorized" } };
    const accounts = [...this.vault.registry]
      .filter(([, entry]) => entry.owner === sessionEmail)
      .map(([id, entry]) => ({ id, provider: entry.provider, email: entry.email }));
    return { status: 200, body: { accounts } };
  }
}
