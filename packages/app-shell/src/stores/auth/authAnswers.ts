import type { ApiResult } from "@corvanta/core/platform/backend/apiTypes";

type Failure = Extract<ApiResult<unknown>, { ok: false }>;

const field = (body: unknown, name: string): string | null => {
  if (typeof body !== "object" || body === null) return null;
  const value = (body as Record<string, unknown>)[name];
  return typeof value === "string" && value.trim() !== "" ? value : null;
};

/** Status 0: no answer from the backend at all. */
export const networkText = (failure: Failure): string =>
  failure.error ? `Network error — ${failure.error}` : "Network error — check your connection.";

export function signInFailureText(failure: Failure): string {
  if (failure.status === 401) return "Invalid credentials.";
  if (failure.status === 0) return networkText(failure);
  return "Sign in failed. Please try again.";
}

export function signUpFailure(failure: Failure): { error: string; issues?: unknown } {
  const { status, body } = failure;
  if (status === 409) return { error: "An account with this email already exists." };
  if (status === 400) {
    const issues =
      typeof body === "object" && body !== null ? (body as { issues?: unknown }).issues : undefined;
    const error = field(body, "message") ?? field(body, "error") ?? "Invalid signup details.";
    return issues === undefined ? { error } : { error, issues };
  }
  if (status === 429)
    return { error: field(body, "message") ?? "Too many attempts. Please wait and try again." };
  if (status === 0) return { error: networkText(failure) };
  return { error: "Sign up failed. Please try again." };
}

export function passwordResetFailureText(failure: Failure): string {
  if (failure.status === 400) return field(failure.body, "error") ?? "Invalid or expired reset token.";
  return "Password reset failed. Please try again.";
}

export function guestFailureText(failure: Failure): string {
  const fromBody = field(failure.body, "message") ?? field(failure.body, "error");
  if (fromBody) return fromBody;
  if (failure.status === 0) return networkText(failure);
  return "Could not start a session.";
}

/** The backend refused the token itself (5xx, 429 and the like only say it could not answer now). */
export const isDefinitiveRejection = (failure: Failure): boolean =>
  failure.status === 401 || failure.status === 403;
