import type { VaultUnlockMaterial } from "../platform/vault/vaultKeychain";
import { FakeAccountRoutes } from "./fakeAccountRoutes";
import { FakeBackend, type FakeAnswer, type ReceivedRequest } from "./fakeBackend";
import { deviceAndSupportAnswer, type FakeDeviceState } from "./fakeDeviceRoutes";
import { FakeVaultBackend } from "./fakeVaultBackend";
import { FakePrivacyRoutes } from "./fakePrivacyRoutes";

export interface FakeAccount {
  user: {
    id: string;
    email: string;
    firstName: string | null;
    lastName: string | null;
    emailVerified: boolean;
    newsletterSubscriberAt: string | null;
    createdAt: string;
    updatedAt: string;
  };
  password: string;
  vaultMaterial: VaultUnlockMaterial | null;
}

const STAMP = "2026-01-01T00:00:00.000Z";
export const SIGNUP_CODE = "123456";
export const GUEST_DOMAIN = "guest.corvanta.app";

/**
 * The backend's sign-in, session and device endpoints as they are documented, over the recording fake:
 * accounts, sessions by bearer token, guest sessions, the sign-up code and the device registry.
 * `answers` forces the answer of one "METHOD /path" for failure cases.
 */
export class FakeAuthBackend extends FakeBackend implements FakeDeviceState {
  readonly accounts = new Map<string, FakeAccount>();
  readonly sessions = new Map<string, string>();
  readonly devices = new Map<string, { id: string; label: string; platform: string; deviceId: string }>();
  readonly sessionsByDevice = new Map<string, number>();
  unknownSessionCount = 0;
  supportReportStatus = 200;
  readonly answers = new Map<string, FakeAnswer>();
  /** What "GET /api/config/public" answers. */
  publicConfig: Record<string, unknown> = {};
  readonly vault = new FakeVaultBackend(this);
  readonly accountRoutes = new FakeAccountRoutes(this.vault);
  readonly privacy = new FakePrivacyRoutes(() => this.base);
  private serial = 0;

  constructor() {
    super();
    this.route = (request) => this.answer(request);
  }

  addAccount(email: string, password: string, vaultMaterial: VaultUnlockMaterial | null = null): FakeAccount {
    this.serial += 1;
    const account: FakeAccount = {
      user: {
        id: `user-${this.serial}`,
        email,
        firstName: null,
        lastName: null,
        emailVerified: true,
        newsletterSubscriberAt: null,
        createdAt: STAMP,
        updatedAt: STAMP,
      },
      password,
      vaultMaterial,
    };
    this.accounts.set(email, account);
    return account;
  }

  /** A session for an account (or a guest when no e-mail is given), as after a sign-in elsewhere. */
  openSession(email: string | null): string {
    this.serial += 1;
    const token = `session-${this.serial}`;
    this.sessions.set(token, email ?? `guest-${this.serial}@${GUEST_DOMAIN}`);
    return token;
  }

  bodiesTo(url: string): unknown[] {
    return this.requestsTo(url).map((request) => (request.text ? JSON.parse(request.text) : null));
  }

  userIdOf(email: string): string {
    return this.userOf(email).id;
  }

  private userOf(email: string) {
    return (
      this.accounts.get(email)?.user ?? {
        id: `guest:${email}`,
        email,
        firstName: null,
        lastName: null,
        emailVerified: false,
        newsletterSubscriberAt: null,
        createdAt: STAMP,
        updatedAt: STAMP,
      }
    );
  }

  private signedIn(account: FakeAccount): FakeAnswer {
    const sessionToken = this.openSession(account.user.email);
    return {
      status: 200,
      body: {
        user: account.user,
        session: { id: sessionToken, expiresAt: "2027-01-01T00:00:00.000Z", createdAt: STAMP },
        sessionToken,
        ...(account.vaultMaterial ? { vaultMaterial: account.vaultMaterial } : {}),
      },
    };
  }

  private answer(request: ReceivedRequest): FakeAnswer {
    const key = `${request.method} ${request.url}`;
    const forced = this.answers.get(key);
    if (forced) return forced;
    const body = (request.text ? JSON.parse(request.text) : {}) as Record<string, unknown>;
    const bearer = /^Bearer (.+)$/.exec(String(request.headers.authorization ?? ""))?.[1];
    const sessionEmail = bearer ? this.sessions.get(bearer) : undefined;
    const account = typeof body.email === "string" ? this.accounts.get(body.email) : undefined;

    const privacyAnswer = this.privacy.answer(key, body, sessionEmail !== undefined);
    if (privacyAnswer) return privacyAnswer;
    switch (key) {
      case "GET /api/auth/session":
        return sessionEmail
          ? { status: 200, body: { authenticated: true, user: this.userOf(sessionEmail) } }
          : { status: 401, body: { error: "unauthorized" } };
      case "GET /api/config/public":
        return { status: 200, body: this.publicConfig };
      case "POST /api/auth/signin":
        return account && account.password === body.password
          ? this.signedIn(account)
          : { status: 401, body: { error: "invalid_credentials" } };
      case "POST /api/auth/signup/send-code":
        return { status: 200, body: { ok: true } };
      case "POST /api/auth/signup": {
        if (account) return { status: 409, body: { error: "exists" } };
        if (body.verificationCode !== SIGNUP_CODE)
          return { status: 400, body: { error: "Invalid verification code." } };
        const created = this.addAccount(String(body.email), String(body.password), {
          kekSalt: String(body.kekSalt),
          wrappedVek: String(body.wrappedVek),
          kekVersion: 1,
          vaultWrapCheck: String(body.vaultWrapCheck),
          kekIterations: 10_000,
        });
        return this.signedIn(created);
      }
      case "POST /api/auth/change-password": {
        const owner = sessionEmail ? this.accounts.get(sessionEmail) : undefined;
        if (!owner) return { status: 401, body: { error: "unauthorized" } };
        owner.vaultMaterial = {
          kekSalt: String(body.newKekSalt),
          wrappedVek: String(body.newWrappedVek),
          kekVersion: (owner.vaultMaterial?.kekVersion ?? 0) + 1,
          vaultWrapCheck: String(body.vaultWrapCheck),
          kekIterations: Number(body.newKekIterations),
        };
        return { status: 200, body: { vaultMaterial: owner.vaultMaterial } };
      }
      case "POST /api/auth/password-reset/request":
        return { status: 200, body: { ok: true } };
      case "POST /api/auth/password-reset/confirm":
        return body.token === "good-token"
          ? { status: 200, body: { ok: true } }
          : { status: 400, body: { error: "Reset link expired." } };
      case "POST /api/auth/signout":
        if (bearer) this.sessions.delete(bearer);
        return { status: 200, body: { ok: true } };
      case "POST /api/auth/guest-invite":
        return { status: 200, body: { sessionToken: this.openSession(null) } };
      case "POST /api/devices/register": {
        if (!sessionEmail) return { status: 401, body: { error: "unauthorized" } };
        const deviceId = String(request.headers["x-corvanta-device-id"] ?? "");
        const row = {
          id: `row-${deviceId}`,
          deviceId,
          label: String(body.label),
          platform: String(body.platform),
        };
        this.devices.set(deviceId, row);
        return { status: 200, body: { ok: true, device: { ...row, userId: this.userOf(sessionEmail).id } } };
      }
      default:
        return (
          this.accountRoutes.answer(request, sessionEmail) ??
          this.vault.answer(request) ??
          deviceAndSupportAnswer(this, request, sessionEmail) ?? { status: 404, body: { error: "not_found" } }
        );
    }
  }
}
