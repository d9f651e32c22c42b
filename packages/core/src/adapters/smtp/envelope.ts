import { SmtpError } from "./smtpError";

export type EnvelopeField = "envelopeFrom" | "envelopeTo";

const CONTROL = /[\r\n\0]/;
const ANGLE_BRACKET = /[<>]/;
// Every UTF-16 code unit above 0x7F, surrogates included.
const NON_ASCII = /[\u0080-\uffff]/;

/** Refuses an address that could end its command line early or carry a second address. */
export function assertSafeEnvelopeAddress(address: string, field: EnvelopeField): void {
  if (CONTROL.test(address)) throw new SmtpError(`Illegal control character in ${field}`);
  if (ANGLE_BRACKET.test(address)) throw new SmtpError(`Illegal angle bracket in ${field}`);
}

export function isAscii(text: string): boolean {
  return !NON_ASCII.test(text);
}

/**
 * Refuses an address outside ASCII unless the server takes UTF-8 envelopes
 * (SMTPUTF8, RFC 6531); it is never cut down to bytes.
 */
export function assertEnvelopeEncodable(address: string, field: EnvelopeField, smtpUtf8: boolean): void {
  if (!smtpUtf8 && !isAscii(address)) {
    throw new SmtpError(
      `Non-ASCII address in ${field}: the server does not advertise SMTPUTF8, so it cannot be sent`,
    );
  }
}
