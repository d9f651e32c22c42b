export type SecureSendStrength = "weak" | "ok" | "good";

export const SECURE_SEND_MIN_LENGTH = 8;

// Notorious leaked passwords of at least the minimum length, lower-cased.
const NOTORIOUS = new Set([
  "password",
  "password1",
  "passw0rd",
  "12345678",
  "123456789",
  "1234567890",
  "qwertyui",
  "qwertyuio",
  "iloveyou",
  "sunshine",
  "princess",
  "football",
]);

const CLASSES = [/[a-z]/, /[A-Z]/, /[0-9]/, /[^a-zA-Z0-9]/];

export function evaluateSecureSendStrength(password: string): SecureSendStrength {
  const chars = [...password];
  if (chars.length < SECURE_SEND_MIN_LENGTH) return "weak";
  if (chars.every((char) => char === chars[0])) return "weak";
  if (NOTORIOUS.has(password.toLowerCase())) return "weak";
  const classes = CLASSES.filter((pattern) => pattern.test(password)).length;
  if (chars.length >= 12 && classes >= 3) return "good";
  return classes >= 2 ? "ok" : "weak";
}

export function isSecureSendPasswordAcceptable(password: string): boolean {
  return evaluateSecureSendStrength(password) !== "weak";
}

export const SECURE_SEND_EMPTY = "Enter a Secure Send password, or turn Secure Send off.";
export const SECURE_SEND_WEAK =
  "Choose a stronger Secure Send password (at least 8 characters, not easily guessed).";

/** What compose says before sending; null when Secure Send is off or the password will do. */
export function validateComposeSecureSend(password: string | null): string | null {
  if (password === null) return null;
  if (password === "") return SECURE_SEND_EMPTY;
  return isSecureSendPasswordAcceptable(password) ? null : SECURE_SEND_WEAK;
}
