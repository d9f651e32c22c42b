/** The right-hand side of generated Message-IDs, a build setting (VITE_CORVANTA_MAIL_DOMAIN). */
export function outboxMailDomain(): string {
  return import.meta.env.VITE_CORVANTA_MAIL_DOMAIN?.trim() || "corvanta.app";
}

/**
 * A Message-ID that names one outgoing message across every retry:
 * "<" + 32 hex digits of cryptographic randomness + "." + the time in base 36 + "@" + domain + ">".
 */
export function generateOutboxMessageId(now: number = Date.now()): string {
  const random = globalThis.crypto?.getRandomValues;
  if (typeof random !== "function") {
    throw new Error(
      "generateOutboxMessageId: globalThis.crypto.getRandomValues is unavailable — cannot mint a send-idempotency Message-ID",
    );
  }
  const bytes = globalThis.crypto.getRandomValues(new Uint8Array(16));
  const hex = Array.from(bytes, (byte) => byte.toString(16).padStart(2, "0")).join("");
  return `<${hex}.${now.toString(36)}@${outboxMailDomain()}>`;
}
