import { describe, expect, it, vi } from "vitest";

import { AccountRegistryError, isRegistryConflict, registerAccountWithBackend } from "./accountRegistry";
import type { ApiResult } from "./apiTypes";

const input = { accountId: "acct-1", provider: "imap" as const, email: "ada@example.org" };

function callerAnswering(result: ApiResult<unknown>) {
  return vi.fn(() => Promise.resolve(result)) as unknown as Parameters<typeof registerAccountWithBackend>[2] &
    ReturnType<typeof vi.fn>;
}

describe("registerAccountWithBackend", () => {
  it("posts the input with the session as bearer and reads the idempotent answer", async () => {
    const call = callerAnswering({ ok: true, status: 200, data: { alreadyRegistered: true } });
    await expect(registerAccountWithBackend(input, "tok", call)).resolves.toEqual({
      alreadyRegistered: true,
    });
    expect(call).toHaveBeenCalledWith(
      expect.objectContaining({
        method: "POST",
        path: "/api/accounts/register",
        body: input,
        sessionToken: "tok",
      }),
    );
  });

  it.each<[string, ApiResult<unknown>, string, string, boolean]>([
    [
      "a logical conflict",
      { ok: false, status: 409, body: { error: "logical_account_conflict" } },
      "logical_account_conflict",
      "register: backend reported logical_account_conflict; pull vault to reconcile",
      true,
    ],
    [
      "an id conflict",
      { ok: false, status: 409, body: null },
      "account_id_conflict",
      "register: backend reported account_id_conflict; pull vault to reconcile",
      true,
    ],
    [
      "no answer",
      { ok: false, status: 0, body: null, error: "offline" },
      "transport",
      "register: transport failure (network / DNS / device-id provider not yet registered)",
      false,
    ],
    [
      "a server error",
      { ok: false, status: 503, body: null },
      "unexpected",
      "register: unexpected backend response status=503",
      false,
    ],
  ])("%s fails with code %s", async (_name, result, code, message, conflict) => {
    const failure = await registerAccountWithBackend(input, "tok", callerAnswering(result)).catch(
      (error: unknown) => error,
    );
    expect(failure).toBeInstanceOf(AccountRegistryError);
    expect(failure).toMatchObject({ name: "AccountRegistryError", code, message });
    expect(isRegistryConflict(failure)).toBe(conflict);
  });
});
